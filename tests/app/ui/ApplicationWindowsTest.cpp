// The running program offscreen: start-up with the start-up project and its help page, the New
// Project dialog, saving, closing and opening through the real file dialogs, the command line,
// and the main window's state while the mail composer is waited for.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFontMetrics>
#include <QHeaderView>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>

#include "app/ui/ChildFrame.h"
#include "diagram/view/MxDiagramView.h"
#include "model/MenuDef.h"
#include "app/ui/MenuBars.h"
#include "app/ui/MessageWindow.h"
#include "app/ui/NewProjectDialog.h"
#include "app/ui/RunningProgram.h"
#include "app/ui/Startup.h"
#include "app/zARNWin32Doc.h"
#include "model/Instance.h"
#include "model/KindInstanceSeams.h"
#include "model/MetaType.h"
#include "diagram/DiagramDisplay.h"
#include "platform/Mailer.h"
#include "platform/qt/CommandRouter.h"
#include "platform/qt/QtFileDialogs.h"
#include "support/qt/Settle.h"

namespace zarn {
namespace {

// Both the list and the self-answering are checked here. The entries come out sorted, without the
// hidden folder and without the plain file. With one folder or none, exec() returns Accepted
// without a dialog having been shown.
TEST(NewProjectDialog, ListsTheMetaModelFoldersAndPressesOkWithFewerThanTwo) {
  struct Case {
    std::vector<std::string> folders;
    bool shown;
    std::string choice;
  };
  const Case cases[] = {
      {{"Zoo", "Flow"}, true, "Flow"},
      {{"Flow"}, false, "Flow"},
      {{}, false, ""},
  };
  // Each case gets its own temporary folder. It is filled before the dialog is built, because the
  // combo box is read right after construction.
  for (const Case& c : cases) {
    TempFolder models;
    for (const std::string& name : c.folders) models.Folder(name);
    models.Folder(".hidden");
    models.Write("notes.txt", "a plain file");
    CNewProjectDialog dialog(models.path);
    QStringList listed;
    for (int i = 0; i < dialog.Combo()->count(); ++i) listed << dialog.Combo()->itemText(i);
    QStringList expected;
    for (const std::string& name : c.folders) expected << QString::fromStdString(name);
    // The first case creates Zoo before Flow, so sorting the expected names turns {"Zoo", "Flow"}
    // into {"Flow", "Zoo"}. That is also why entry 0, the preselected one, gives the choice
    // "Flow".
    expected.sort();
    EXPECT_EQ(listed, expected);
    bool shown = false;
    // A handler is set up only where a dialog is expected, and before exec(), which does not
    // return until the dialog is answered. In the other two cases nothing presses OK, so a dialog
    // that did open would stay unanswered.
    if (c.shown) {
      WhenModal<QDialog>([&](QDialog& open) {
        shown = true;
        EXPECT_EQ(open.windowTitle(), "Create New Project");
        EXPECT_EQ(dialog.Combo()->currentIndex(), 0) << "the first entry is selected";
        open.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
      });
    }
    // Accepted is the result even for an empty folder. A caller tells that case apart by the empty
    // Choice(), not by the return code.
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(dialog.Choice(), c.choice);
  }
}

// The input is a run of description|patterns pairs closed by an extra bar, with semicolons between
// patterns. "Pictures|*.bmp;*.png|All|*.*||" gives two Qt filters joined by ";;", their patterns
// separated by spaces. A description that already ends with its pattern, like "zARN Files
// (*.zarn)", does not get it a second time.
TEST(FileDialogFilters, BecomeQtNameFilters) {
  EXPECT_EQ(ToQtNameFilters("zARN Files (*.zarn)|*.zarn||"), "zARN Files (*.zarn)");
  EXPECT_EQ(ToQtNameFilters("Pictures|*.bmp;*.png|All|*.*||"),
            "Pictures (*.bmp *.png);;All (*)");
  // "*.*" means every file, also where the description names it.
  EXPECT_EQ(ToQtNameFilters("All Files (*.*)|*.*||"), "All Files (*)");
  // An empty list gives an empty string, not an entry with empty parentheses.
  EXPECT_EQ(ToQtNameFilters(""), "");
}

// The program over a folder holding one meta-model and the help pages.
class RunningProgram : public ::testing::Test {
 protected:
  // The one meta-model, Test, has scripts that do nothing, so a project of it starts without
  // types. Tests that need types add a further folder under MetaModels before they build the
  // program, and then name the meta-model they want when calling NewProject.
  RunningProgram() {
    folder.Write("MetaModels/Test/Def.tdl", "BEGIN\nEND;\n");
    folder.Write("MetaModels/Test/OnInit.tml", "BEGIN\nEND;\n");
    folder.Write("MetaModels/Test/OnLoad.tml", "BEGIN\nEND;\n");
    folder.Write("help/startup.htm", "<html><body>Welcome</body></html>");
    folder.Write("help/help.htm", "<html><body>Help</body></html>");
  }
  // Every call builds a new shell over the same folder, so a later program in one test finds the
  // files an earlier one saved.
  std::unique_ptr<CProgramShell> Program() {
    return std::make_unique<CProgramShell>(folder.path);
  }
  // Needs a current document. A missing help instance, or one without text box fields, makes the
  // cast null and the result an empty string, so a comparison fails instead of crashing.
  static std::string HelpUrl(CzARNWin32App& app) {
    auto* help = dynamic_cast<ITextBoxFields*>(app.GetCurrentDocument()->FindHelpInstance());
    return help ? help->GetUrl() : "";
  }
  // Needs a current document with a project root, as the chain is followed without checks. The
  // start-up project answers "__Startup", which is how the tests tell it from a user's project.
  static std::string MetaModelOf(CzARNWin32App& app) {
    return app.GetCurrentDocument()->GetProjectRoot()->GetMetaType()->GetMetaModel()->GetName();
  }
  // As a fixture member the folder outlives every program a test body creates, so the files are
  // still there while a shell is being torn down.
  TempFolder folder;
};

// One program goes through start, new, save, close and open, and each step builds on the one
// before. The saved path in particular is what the later open reads back.
TEST_F(RunningProgram, StartsWithTheStartupProjectAndRunsTheProjectCommands) {
  auto program = Program();
  ASSERT_TRUE(program->Start({{}, 0}));
  CzARNWin32App& app = program->Application();
  ASSERT_NE(app.GetCurrentDocument(), nullptr);
  EXPECT_EQ(MetaModelOf(app), "__Startup");
  // The help page is shown by a posted command, so the event loop has to run before the URL can be
  // read.
  Settle();
  EXPECT_EQ(HelpUrl(app), "file://" + folder.path + "/help/startup.htm");
  EXPECT_FALSE(program->MainFrame().MessageWindow()->isVisible()) << "the bars are hidden";
  program->MainFrame().grab().save("/tmp/zarn-startup.png");

  // One meta-model: the dialog creates its project without asking.
  ASSERT_TRUE(app.NewProject(nullptr, false));
  EXPECT_EQ(MetaModelOf(app), "Test");
  EXPECT_TRUE(program->MainFrame().MessageWindow()->isVisible());
  Settle();

  const std::string saved = folder.path + "/first.zarn";
  // The answer to the file dialog is arranged before the command is called, because the command
  // itself waits in that dialog.
  ChooseFile(saved);
  app.OnSaveProject();
  ASSERT_TRUE(std::filesystem::exists(saved));

  // Closing a project does not leave the program without a document: the start-up project takes
  // its place, and IsStartupShown() turns true until a project is opened again.
  app.OnCloseProject();
  EXPECT_EQ(MetaModelOf(app), "__Startup");
  EXPECT_TRUE(app.IsStartupShown());

  ChooseFile(saved);
  app.OnOpenProject();
  EXPECT_EQ(MetaModelOf(app), "Test");
  EXPECT_EQ(app.GetCurrentDocument()->GetPathName(), saved);
  EXPECT_FALSE(app.IsStartupShown());
  Settle();
  program->MainFrame().grab().save("/tmp/zarn-project.png");
}

// Three programs run in turn: the first makes the file, the second is started with it, the third
// with a name that does not exist. The first two sit in blocks of their own so that each is gone
// before the next starts.
TEST_F(RunningProgram, OpensTheFileNamedOnTheCommandLineOrEnds) {
  std::string saved = folder.path + "/named.zarn";
  {
    auto program = Program();
    ASSERT_TRUE(program->Start({{}, 0}));
    ASSERT_TRUE(program->Application().NewProject("Test", false));
    ChooseFile(saved);
    program->Application().OnSaveProjectAs();
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(program->Application().GetCurrentDocument()->GetPathName(), saved);
  }
  {
    auto program = Program();
    ASSERT_TRUE(program->Start({{saved}, 0}));
    EXPECT_EQ(program->Application().GetCurrentDocument()->GetPathName(), saved);
  }
  auto program = Program();
  QString seen;
  // The error box opens inside Start(), so its answer must be waiting before Start() is called.
  WhenModal<QMessageBox>([&](QMessageBox& box) {
    seen = box.text();
    box.button(QMessageBox::Ok)->click();
  });
  // A file that cannot be opened ends the start: Start() returns false and no document is left,
  // not even the start-up project.
  EXPECT_FALSE(program->Start({{folder.path + "/missing.zarn"}, 0}));
  EXPECT_TRUE(seen.startsWith("Unable to open project")) << seen.toStdString();
  EXPECT_EQ(program->Application().GetCurrentDocument(), nullptr);
}

TEST_F(RunningProgram, TheMainWindowTakesNoInputDuringAModalCall) {
  auto program = Program();
  ASSERT_TRUE(program->Start({{}, 0}));
  // Starts as true so that the check below also fails if the callback is never run.
  bool enabledInside = true;
  UserInterface().RunModalCall([&] { enabledInside = program->MainFrame().isEnabled(); });
  EXPECT_FALSE(enabledInside);
  EXPECT_TRUE(program->MainFrame().isEnabled());
}

// --- The menu bars and the command table ----------------------------------------------------

QStringList Titles(CzARNWin32MainFrame& frame) {
  // The titles keep their ampersands, which mark the access keys, so expected lists have to spell
  // them the same way.
  QStringList titles;
  for (QAction* action : frame.menuBar()->actions()) titles << action->text();
  return titles;
}

// The item of the shown bar that sends id, after its menu's update pass.
QAction* Item(CzARNWin32MainFrame& frame, unsigned id) {
  // Searches only the bar shown at the moment, which depends on the active window. Every title is
  // expected to own a menu.
  for (QAction* title : frame.menuBar()->actions()) {
    QMenu* menu = title->menu();
    // Emitting the signal by hand runs the update handlers without opening a popup. Without it the
    // enabled, checked and visible states read from the item could be those of an earlier moment.
    emit menu->aboutToShow();
    for (QAction* action : menu->actions())
      if (CCommandRouter::CommandOf(*action) == id) return action;
  }
  // Null means the shown bar has no such command. Several callers use the result directly, so a
  // test should ask only for commands of the bar it expects.
  return nullptr;
}

// Clicks the item of id in the menu titled title, as a user does.
void ChooseItem(CzARNWin32MainFrame& frame, const QString& title, unsigned id) {
  // If no item comes back, nothing is clicked and the test goes on, so the caller has to check an
  // effect of the command. The assertion inside likewise leaves only this helper, not the test
  // that called it.
  if (QAction* item = OpenMenuAt(frame, title, id)) {
    QMenu* menu = qobject_cast<QMenu*>(item->parent());
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
  }
}

// Puts itself in as the program's mailer for its lifetime and then restores the one it replaced.
// Because each object remembers only its predecessor, nested ones have to end in reverse order,
// which local variables do by themselves.
class NoComposer final : public IMailer {
 public:
  NoComposer() : previous_(SetMailer(this)) {}
  ~NoComposer() override { SetMailer(previous_); }
  MailResult Send(const MailMessage&) override { return MailResult::Unavailable; }
  bool IsAvailable() const override { return false; }

 private:
  IMailer* previous_;
};

// The bar without any window lacks both Edit and Diagram. A text window adds Edit, and a diagram
// window adds Edit and Diagram.
const QStringList kNoWindowBar = {"&Project", "&View", "&Window", "&Help"};

TEST_F(RunningProgram, TheMenuBarFollowsTheActiveWindowsKind) {
  auto program = Program();
  ASSERT_TRUE(program->Start({{}, 0}));
  CzARNWin32MainFrame& frame = program->MainFrame();
  EXPECT_EQ(Titles(frame), kNoWindowBar);
  // The start-up page shows in a text window; once it is closed no window is left.
  Settle();
  const QStringList textBar = {"&Project", "&Edit", "&View", "&Window", "&Help"};
  EXPECT_EQ(Titles(frame), textBar);
  ASSERT_EQ(frame.MdiArea()->subWindowList().size(), 1);
  frame.MdiArea()->subWindowList().front()->close();
  Settle();
  // Qt holds back deletions asked for with deleteLater() until control returns to a suitable event
  // loop level, which a test body may not reach. Sending those events explicitly makes sure the
  // closed window is really gone before the list is checked.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame.MdiArea()->subWindowList().isEmpty());
  EXPECT_EQ(Titles(frame), kNoWindowBar);

  // This window has a plain widget and no shown instance, and it gets the diagram bar. The text
  // window further down differs only in being given the help instance, so it is the shown instance
  // that selects the bar.
  auto* window = new CzARNWin32ChildFrame(*frame.MdiArea());
  window->SetView(new QWidget);
  // The bar follows the active window, so setting the view alone is not enough.
  window->ActivateFrame();
  EXPECT_EQ(Titles(frame),
            (QStringList{"&Project", "&Edit", "&View", "&Diagram", "&Window", "&Help"}));
  ASSERT_NE(Item(frame, ID_PRINT_DIAGRAM), nullptr);
  EXPECT_EQ(Item(frame, ID_PRINT_DIAGRAM)->shortcut(), QKeySequence("Ctrl+P"));
  EXPECT_EQ(Item(frame, ID_EDIT_UNDO)->shortcut(), QKeySequence("Ctrl+Z"));

  auto* text = new CzARNWin32ChildFrame(*frame.MdiArea());
  text->SetView(new QWidget);
  // Set before the frame is activated, so that the kind is already known when the bar is chosen.
  text->SetShownInstance(program->Application().GetCurrentDocument()->FindHelpInstance());
  text->ActivateFrame();
  EXPECT_EQ(Titles(frame), textBar);
  ASSERT_NE(Item(frame, ID_BROWSER_FORWARD), nullptr);
  EXPECT_EQ(Item(frame, ID_BROWSER_FORWARD)->text(), "Go Forward");

  // The diagram window goes first, while the text window is the active one. Only when both are
  // gone may the bar fall back to the one for no window.
  window->DestroyFrame();
  text->DestroyFrame();
  Settle();
  EXPECT_TRUE(frame.MdiArea()->subWindowList().isEmpty());
  EXPECT_EQ(Titles(frame), kNoWindowBar);
}

TEST_F(RunningProgram, TheProjectCommandsFollowTheirRules) {
  // Declared before the program so that it is in place when the program starts and is removed only
  // after the program has gone.
  NoComposer noComposer;
  auto program = Program();
  ASSERT_TRUE(program->Start({{}, 0}));
  CzARNWin32MainFrame& frame = program->MainFrame();
  CzARNWin32App& app = program->Application();
  EXPECT_FALSE(Item(frame, ID_SAVE_PROJECT)->isEnabled()) << "the start-up project";
  EXPECT_FALSE(Item(frame, ID_CLOSE_PROJECT)->isEnabled());
  EXPECT_TRUE(Item(frame, ID_FILE_NEW)->isEnabled());
  EXPECT_FALSE(Item(frame, ID_FILE_SEND_MAIL)->isVisible()) << "no mail composer";
  // Two forms pass here: an item that is not checkable at all, or one that is checkable but
  // unchecked.
  EXPECT_TRUE(Item(frame, ID_VIEW_MESSAGE_WINDOW)->isCheckable() == false ||
              !Item(frame, ID_VIEW_MESSAGE_WINDOW)->isChecked())
      << "the start-up project hides the bars";

  ASSERT_TRUE(app.NewProject("Test", false));
  Settle();
  EXPECT_TRUE(Item(frame, ID_SAVE_PROJECT)->isEnabled());
  EXPECT_TRUE(Item(frame, ID_CLOSE_PROJECT)->isEnabled());
  EXPECT_TRUE(Item(frame, ID_VIEW_MESSAGE_WINDOW)->isChecked());
  // The check that follows comes without Settle(), so the command has to hide the window before
  // trigger() returns.
  Item(frame, ID_VIEW_MESSAGE_WINDOW)->trigger();
  EXPECT_FALSE(frame.MessageWindow()->isVisible());

  // Close Project through its menu item: back to the start-up project, whose page the
  // posted General Help shows.
  Item(frame, ID_CLOSE_PROJECT)->trigger();
  // The switch to the start-up project is complete when the command returns. Only its help page
  // arrives later, which is why the URL is read after Settle().
  EXPECT_TRUE(app.IsStartupShown());
  Settle();
  EXPECT_EQ(HelpUrl(app), "file://" + folder.path + "/help/startup.htm");
}

// The user hides the message window first, and a script's message must bring it back. The menu's
// check mark has to follow, and the line written while the window was hidden must be the only one
// in the list.
TEST_F(RunningProgram, AScriptsMessageShowsTheHiddenMessageWindow) {
  auto program = Program();
  ASSERT_TRUE(program->Start({{}, 0}));
  CzARNWin32MainFrame& frame = program->MainFrame();
  CzARNWin32App& app = program->Application();
  ASSERT_TRUE(app.NewProject("Test", false));
  Settle();
  Item(frame, ID_VIEW_MESSAGE_WINDOW)->trigger();
  Settle();
  // An assertion rather than an expectation, because the rest proves nothing if the window was
  // never hidden.
  ASSERT_FALSE(frame.MessageWindow()->isVisible());
  CzARNWin32Doc& document = *app.GetCurrentDocument();
  EXPECT_EQ(document.ExecScript(document.GetProjectRoot(), "message(\"written while hidden\");"),
            ERR_NONE);
  Settle();
  EXPECT_TRUE(frame.MessageWindow()->isVisible());
  EXPECT_TRUE(Item(frame, ID_VIEW_MESSAGE_WINDOW)->isChecked());
  const QAbstractItemModel& lines = *frame.MessageWindow()->List()->model();
  ASSERT_EQ(lines.rowCount(), 1);
  EXPECT_EQ(lines.index(0, 0).data().toString(), "written while hidden");
  frame.grab().save("/tmp/zarn-message-shown.png");
}

// Answers the next message boxes in turn with buttons; texts receives what each said.
void AnswerBoxes(std::vector<QMessageBox::StandardButton> buttons,
                 std::shared_ptr<QStringList> texts) {
  // Ends the recursion: {No, Ok} answers one box with No, then calls itself with {Ok}, then with
  // an empty list that sets up nothing.
  if (buttons.empty()) return;
  // The buttons and the shared text list are captured by value because the handler runs after this
  // function has returned. The next answer is set up inside the handler, right after the click, so
  // it is ready before the code that opened the first box can open a second.
  WhenModal<QMessageBox>([buttons, texts](QMessageBox& box) {
    texts->append(box.text());
    box.button(buttons.front())->click();
    AnswerBoxes({buttons.begin() + 1, buttons.end()}, texts);
  });
}

std::string ReadAll(const std::string& path) {
  // Opened in binary mode so that the project's bytes arrive unchanged. A file that cannot be
  // opened reads as an empty string, so a search that finds nothing does not by itself prove that
  // the file exists.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(RunningProgram, TheBlobFileQuestionsNameTheFileAndTheAnswerHolds) {
  folder.Write("MetaModels/Files/Def.tdl",
               "VAR\n  OID t;\nBEGIN\n  t := create_type(\"Attachment\", \"BLOB\");\nEND;\n");
  folder.Write("MetaModels/Files/OnInit.tml", "BEGIN\nEND;\n");
  folder.Write("MetaModels/Files/OnLoad.tml", "BEGIN\nEND;\n");
  auto program = Program();
  ASSERT_TRUE(program->Start({{}, 0}));
  CzARNWin32App& app = program->Application();
  ASSERT_TRUE(app.NewProject("Files", false));
  CzARNWin32Doc* document = app.GetCurrentDocument();
  CInstance* blob = nullptr;
  ASSERT_EQ(document->CreateInstance("Attachment", document->GetProjectRoot(), blob, false, false),
            ERR_NONE);
  blob->SetName("plan");
  // The property holds a relative name. The file is written to the temporary folder, where the
  // project file is saved too, and the questions below must show the full path there.
  ASSERT_EQ(document->ExecScript(blob, "set_property(this, \"FilePath\", \"plan.txt\");"),
            ERR_NONE);
  const std::string plan = folder.path + "/plan.txt";
  folder.Write("plan.txt", "as attached");
  const std::string saved = folder.path + "/files.zarn";
  ChooseFile(saved);
  app.OnSaveProject();
  // The attached text can be found as plain bytes in the project file, and the later checks rely
  // on this to tell whether a save wrote the content.
  ASSERT_NE(ReadAll(saved).find("as attached"), std::string::npos);

  // The file is gone: Save asks. No saves nothing (and says so); Yes saves the BLOB empty.
  std::filesystem::remove(plan);
  // Deleting the file on disk does not edit the project, so the modified flag is set by hand. It
  // then shows the outcome: still set after a refused save, cleared after one that went through.
  document->GetProjectRoot()->SetDocumentModified(true);
  auto texts = std::make_shared<QStringList>();
  AnswerBoxes({QMessageBox::No, QMessageBox::Ok}, texts);
  app.OnSaveProject();
  ASSERT_EQ(texts->size(), 2);
  EXPECT_TRUE(texts->at(0).contains("\"plan\"")) << texts->at(0).toStdString();
  EXPECT_TRUE(texts->at(0).contains(QString::fromStdString(plan))) << texts->at(0).toStdString();
  // After No the project file on disk is still the earlier one with the content in it.
  EXPECT_NE(ReadAll(saved).find("as attached"), std::string::npos);
  EXPECT_TRUE(document->GetProjectRoot()->IsDocumentModified());
  texts->clear();
  AnswerBoxes({QMessageBox::Yes}, texts);
  app.OnSaveProject();
  EXPECT_EQ(texts->size(), 1);
  // After Yes the BLOB is written without content, so the text is gone from the project file and
  // the project counts as saved.
  EXPECT_EQ(ReadAll(saved).find("as attached"), std::string::npos);
  EXPECT_FALSE(document->GetProjectRoot()->IsDocumentModified());

  // The project holds the file's bytes again. Opened where a file of that name holds other
  // bytes, No keeps that file and Yes puts the project's back.
  folder.Write("plan.txt", "as attached");
  document->GetProjectRoot()->SetDocumentModified(true);
  app.OnSaveProject();
  // Each round first puts the edited text back, since the previous answer may have replaced it,
  // and then opens the same project again. No must leave "edited by the user" and Yes must restore
  // "as attached".
  for (const auto& [button, expected] : {std::pair{QMessageBox::No, "edited by the user"},
                                         std::pair{QMessageBox::Yes, "as attached"}}) {
    folder.Write("plan.txt", "edited by the user");
    texts->clear();
    AnswerBoxes({button}, texts);
    ChooseFile(saved);
    app.OnOpenProject();
    Settle();
    ASSERT_EQ(texts->size(), 1);
    EXPECT_TRUE(texts->at(0).contains(QString::fromStdString(plan))) << texts->at(0).toStdString();
    EXPECT_EQ(ReadAll(plan), expected);
    // Opening a project replaces the current document, so the old pointer must not be used any
    // more and is fetched again.
    document = app.GetCurrentDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetPathName(), saved);
  }
  program->MainFrame().grab().save("/tmp/zarn-blob-question.png");
}

TEST_F(RunningProgram, ACancelledSaveQuestionKeepsTheMainWindowAndTheProject) {
  auto program = Program();
  ASSERT_TRUE(program->Start({{}, 0}));
  CzARNWin32App& app = program->Application();
  ASSERT_TRUE(app.NewProject("Test", false));
  // Without the flag there would be no unsaved change to ask about, and the window could close at
  // once.
  app.GetCurrentDocument()->GetProjectRoot()->SetDocumentModified(true);
  QString asked;
  WhenModal<QMessageBox>([&](QMessageBox& box) {
    asked = box.text();
    box.button(QMessageBox::Cancel)->click();
  });
  // close() returns false when the window refuses its close event, which is how Cancel reaches the
  // caller. The project must still be open afterwards.
  EXPECT_FALSE(program->MainFrame().close());
  EXPECT_TRUE(asked.startsWith("Save '")) << asked.toStdString();
  EXPECT_NE(app.GetCurrentDocument(), nullptr);
  EXPECT_TRUE(app.HasUserProject());
  Settle();
  program->MainFrame().grab().save("/tmp/zarn-menus.png");
}

// --- The main window's title and place, the About box, typed file names ----------------------

// The text of the Navigator's root item as its tree shows it.
QString NavigatorRootText(CzARNWin32MainFrame& frame) {
  // The lookup covers all descendants of the bar. An empty string means that there is no tree, or
  // that its model has no first row.
  auto* tree = frame.NavigatorBar()->findChild<QTreeView*>();
  return tree != nullptr ? tree->model()->index(0, 0).data().toString() : QString();
}

TEST_F(RunningProgram, TheTitleShowsTheProjectsTitleAndTheNavigatorItsName) {
  auto program = Program();
  ASSERT_TRUE(program->Start({{}, 0}));
  CzARNWin32MainFrame& frame = program->MainFrame();
  // Keyboard shortcuts are matched only in the active window, so the window has to be active
  // before Ctrl+N is sent.
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  QTest::keyClick(&frame, Qt::Key_N, Qt::ControlModifier);  // one meta-model: no dialog
  Settle();
  ASSERT_EQ(MetaModelOf(program->Application()), "Test");
  EXPECT_EQ(frame.windowTitle(), "untitled - ZARN-Tandrel");
  EXPECT_EQ(NavigatorRootText(frame), "untitled");

  // The name is typed without an extension, and the save has to add ".zarn". It is arranged before
  // the menu item is chosen because the command waits in the dialog.
  TypeFileName(folder.path, "plan");
  ChooseItem(frame, "&Project", ID_SAVE_PROJECT_AS);
  Settle();
  ASSERT_TRUE(std::filesystem::exists(folder.path + "/plan.zarn"));
  EXPECT_EQ(frame.windowTitle(), "plan.zarn - ZARN-Tandrel");
  EXPECT_EQ(NavigatorRootText(frame), "plan.zarn") << "not the file's whole path";
  frame.grab().save("/tmp/zarn-title.png");
}

// A project without a file asks for one when it is saved, and an imported project carries the
// name it was exported with: the title follows the file in each case, through keys and menus.
TEST_F(RunningProgram, TheTitleFollowsTheFileASaveOrAnImportGaveTheProject) {
  auto program = Program();
  ASSERT_TRUE(program->Start({{}, 0}));
  CzARNWin32MainFrame& frame = program->MainFrame();
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  QTest::keyClick(&frame, Qt::Key_N, Qt::ControlModifier);
  Settle();
  ASSERT_EQ(frame.windowTitle(), "untitled - ZARN-Tandrel");
  // The steps share one program and one folder, so their order matters: the import reads the
  // orders.xml written by the export, and the last save needs the file name given in the step
  // before it.
  const struct Step {
    const char* what;
    std::function<void()> input;
    const char* title;
  } steps[] = {
      {"an export leaves the title",
       [&] {
         TypeFileName(folder.path, "orders.xml");
         ChooseItem(frame, "&Project", ID_EXPORT_PROJECT);
       },
       "untitled - ZARN-Tandrel"},
      {"a first save asks for the file",
       [&] {
         TypeFileName(folder.path, "orders");
         QTest::keyClick(&frame, Qt::Key_S, Qt::ControlModifier);
       },
       "orders.zarn - ZARN-Tandrel"},
      {"an import shows the name it was exported with",
       [&] {
         // The export was made before the project had a file, so the imported project is called
         // "untitled", although orders.zarn was saved in between.
         TypeFileName(folder.path, "orders.xml");
         ChooseItem(frame, "&Project", ID_IMPORT_PROJECT);
       },
       "untitled - ZARN-Tandrel"},
      {"the imported project's first save asks for its file",
       [&] {
         // The import did not take over orders.zarn as its file. Ctrl+S therefore asks again, and
         // the new name goes to a second project file beside the first.
         TypeFileName(folder.path, "stock");
         QTest::keyClick(&frame, Qt::Key_S, Qt::ControlModifier);
       },
       "stock.zarn - ZARN-Tandrel"},
      {"a save to the same file keeps it",
       [&] { QTest::keyClick(&frame, Qt::Key_S, Qt::ControlModifier); },
       "stock.zarn - ZARN-Tandrel"},
  };
  for (const Step& step : steps) {
    // A window manager gives the main window back its activation after a dialog; offscreen
    // nothing does.
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame)) << step.what;
    step.input();
    Settle();
    EXPECT_EQ(frame.windowTitle().toStdString(), step.title) << step.what;
  }
  // Both files must exist, which shows that saving the imported project went to a file of its own.
  EXPECT_TRUE(std::filesystem::exists(folder.path + "/orders.zarn"));
  EXPECT_TRUE(std::filesystem::exists(folder.path + "/stock.zarn"));
  EXPECT_EQ(program->Application().GetCurrentDocument()->GetPathName(),
            folder.path + "/stock.zarn");
  frame.grab().save("/tmp/zarn-title-after-import.png");
}

// The Export and Import dialogs are titled with their commands and open wide enough for their
// list's Size, Type and Date columns, each as wide as what the folder's files show there.
TEST_F(RunningProgram, ExportAndImportDialogsAreTitledWithTheirCommandsAndShowTheirColumns) {
  auto program = Program();
  ASSERT_TRUE(program->Start({{}, 0}));
  CzARNWin32MainFrame& frame = program->MainFrame();
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  ASSERT_TRUE(program->Application().NewProject("Test", false));
  Settle();
  // What both dialogs list: a file they offer and a folder.
  folder.Write("export/plan.xml", std::string(3000, 'x'));
  folder.Folder("export/older plans");
  const struct {
    unsigned id;
    const char* title;
  } commands[] = {{ID_EXPORT_PROJECT, "Export Project"}, {ID_IMPORT_PROJECT, "Import Project"}};
  for (const auto& command : commands) {
    SCOPED_TRACE(command.title);
    QString title;
    bool checked = false;
    // The checks sit in a lambda of their own because a failed ASSERT returns only from the
    // function it is in. The handler can then still reject the dialog, which would otherwise stay
    // open and block the test. The checked flag is set last and so stays false after such an early
    // return.
    const auto look = [&](QFileDialog& dialog) {
      title = dialog.windowTitle();
      dialog.setDirectory(QString::fromStdString(folder.path + "/export"));
      auto* list = dialog.findChild<QTreeView*>("treeView");
      ASSERT_NE(list, nullptr);
      // Qt's file system model fills in the background, so the rows are waited for. Two are
      // expected: plan.xml and the folder "older plans".
      ASSERT_TRUE(QTest::qWaitFor([list] {
        return list->model()->rowCount(list->rootIndex()) == 2;
      })) << "the folder's file and folder listed";
      QApplication::processEvents();
      QHeaderView* header = list->header();
      // Column 0 is the name, so 1 to 3 are Size, Type and Date.
      for (int column = 1; column <= 3; ++column) {
        // QTreeView declares sizeHintForColumn() as protected while its base class has it public,
        // so the call goes through the base type. It gives the width the column's contents need.
        const int shown = static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column);
        EXPECT_GE(header->sectionSize(column), shown) << "column " << column << " cut";
      }
      // The right edge of the last column is its left position in the viewport plus its width.
      // With a left edge at 500 and a width of 120, the viewport must be at least 620 pixels wide.
      EXPECT_LE(header->sectionViewportPosition(3) + header->sectionSize(3),
                list->viewport()->width())
          << "the Date column ends inside the list";
      dialog.grab().save(QString("/tmp/zarn-file-dialog-%1.png").arg(command.id));
      checked = true;
    };
    WhenModal<QFileDialog>([&](QFileDialog& dialog) {
      look(dialog);
      dialog.reject();
    });
    ChooseItem(frame, "&Project", command.id);
    Settle();
    EXPECT_TRUE(checked);
    EXPECT_EQ(title, command.title);
  }
}

// A name typed into a folder that does not exist is refused with a box, the dialog staying for
// the user to pick again.
TEST_F(RunningProgram, TheSaveDialogRefusesANameInAFolderThatDoesNotExist) {
  auto program = Program();
  ASSERT_TRUE(program->Start({{}, 0}));
  CzARNWin32App& app = program->Application();
  ASSERT_TRUE(app.NewProject("Test", false));
  QString warned;
  bool stayed = false;
  WhenModal<QFileDialog>([&](QFileDialog& dialog) {
    auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(buttons, nullptr);
    // Typed names are resolved against the dialog's directory, so it is set to the temporary
    // folder before anything is typed.
    dialog.setDirectory(QString::fromStdString(folder.path));
    const auto typeAndSave = [&](const QString& name) {
      edit->clear();
      QTest::keyClicks(edit, name);
      // The button is found by its role and not by its label, so the test does not depend on the
      // wording.
      for (QAbstractButton* button : buttons->buttons()) {
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
          QTest::mouseClick(button, Qt::LeftButton);
      }
    };
    // The second name has double quotes in its folder part, so that quoting cannot let a missing
    // folder slip through. Both names must be refused in the same way.
    for (const QString& name : {QString("missing/plan"), QString("my \"missing\"/plan")}) {
      warned.clear();
      // The warning opens during the click on the accept button, inside the file dialog's own
      // loop, so its answer is set up first.
      WhenModal<QMessageBox>([&](QMessageBox& box) {
        warned = box.text();
        box.grab().save("/tmp/zarn-save-missing-folder.png");
        box.button(QMessageBox::Ok)->click();
      });
      typeAndSave(name);
      EXPECT_TRUE(warned.contains("Path does not exist")) << warned.toStdString();
      EXPECT_TRUE(warned.contains(QString::fromStdString(folder.path))) << warned.toStdString();
    }
    // Read after both refusals and before the valid name, since that one closes the dialog.
    stayed = dialog.isVisible();
    // This name needs no new folder, so the dialog accepts it and OnSaveProjectAs() can return.
    typeAndSave("plan");
  });
  app.OnSaveProjectAs();
  EXPECT_TRUE(stayed) << "the dialog waited for another name";
  // A refused name must leave nothing behind, not even the folder it named.
  EXPECT_FALSE(std::filesystem::exists(folder.path + "/missing"));
  EXPECT_TRUE(std::filesystem::exists(folder.path + "/plan.zarn"));
  EXPECT_EQ(app.GetCurrentDocument()->GetPathName(), folder.path + "/plan.zarn");
}

// Qt's file dialog reads double quotes as the separators of several names.
TEST_F(RunningProgram, AFileNameWithDoubleQuotesIsTakenAsTyped) {
  auto program = Program();
  ASSERT_TRUE(program->Start({{}, 0}));
  CzARNWin32App& app = program->Application();
  ASSERT_TRUE(app.NewProject("Test", false));
  const std::string typed = folder.path + "/my \"best\" plan";
  TypeFileName(folder.path, "my \"best\" plan");
  app.OnSaveProjectAs();
  ASSERT_TRUE(std::filesystem::exists(typed + ".zarn"));
  // If the quotes were read as separators, only the part between them would count as a name and
  // best.zarn would appear.
  EXPECT_FALSE(std::filesystem::exists(folder.path + "/best.zarn"));
  EXPECT_EQ(app.GetCurrentDocument()->GetPathName(), typed + ".zarn");

  app.OnCloseProject();
  ASSERT_TRUE(app.IsStartupShown());
  // The full name with its extension is typed here, as the open dialog must also find an existing
  // file whose name contains quotes.
  TypeFileName(folder.path, "my \"best\" plan.zarn");
  app.OnOpenProject();
  EXPECT_EQ(app.GetCurrentDocument()->GetPathName(), typed + ".zarn");
}

// The screens' free areas: a large one, a 1366 x 768 one under a 28-px panel, and a small one.
TEST_F(RunningProgram, TheMainWindowStartsWithinTheScreensFreeArea) {
  auto program = Program();
  ASSERT_TRUE(program->Start({{}, 0}));
  CzARNWin32MainFrame& frame = program->MainFrame();
  // frameGeometry() includes the window's decoration, so this covers the whole window and not just
  // its contents.
  EXPECT_TRUE(frame.screen()->availableGeometry().contains(frame.frameGeometry()));
  for (const QRect free : {QRect(0, 0, 1920, 1050), QRect(0, 28, 1366, 740),
                           QRect(40, 0, 760, 600)}) {
    frame.PlaceWithin(free);
    EXPECT_TRUE(free.contains(frame.frameGeometry())) << "the status bar shows";
    EXPECT_EQ(frame.frameGeometry().topLeft(), free.topLeft());
    // Only the first area, 1050 high, has room for the usual 1024 x 768. The others are 740 and
    // 600 high, so there the window has to shrink and only the fit is checked.
    if (free.height() > 1000) {
      EXPECT_EQ(frame.size(), QSize(1024, 768));
    }
  }
}

TEST_F(RunningProgram, TheAboutBoxIsWideEnoughForItsTitle) {
  auto program = Program();
  ASSERT_TRUE(program->Start({{}, 0}));
  CzARNWin32MainFrame& frame = program->MainFrame();
  bool shown = false;
  WhenModal<QDialog>([&](QDialog& about) {
    shown = true;
    EXPECT_EQ(about.windowTitle(), "About ZARN-Tandrel");
    // The title in a bold title bar font half as large again as the dialog's, beside the
    // window's icon and three buttons.
    QFont bold = about.font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.5);
    // The icon and the three buttons are each counted as a square as high as the title bar. A
    // height of 24 would reserve 4 * 24 = 96 pixels beside the text.
    const int buttons = 4 * about.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    EXPECT_GE(about.width(), QFontMetrics(bold).horizontalAdvance(about.windowTitle()) + buttons);
    about.grab().save("/tmp/zarn-about.png");
    about.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  ChooseItem(frame, "&Help", ID_APP_ABOUT);
  EXPECT_TRUE(shown);
}

// The settings file read from folder while it lives, the user's own again afterwards.
class SettingsFolderScope {
 public:
  explicit SettingsFolderScope(const std::string& folder) {
    // The value is copied into a string at once, because the pointer from getenv() may not survive
    // the setenv() that follows. A variable that was not set leaves previous_ empty.
    if (const char* previous = std::getenv("XDG_CONFIG_HOME")) previous_ = previous;
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  }
  ~SettingsFolderScope() {
    // Unset and set to an empty string are different states for the environment, and the optional
    // keeps them apart so that each is restored as it was.
    if (previous_) {
      setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }

 private:
  std::optional<std::string> previous_;
};

// A web page of the Help menu whose setting is empty says which line of which file to fill.
TEST_F(RunningProgram, AnEmptyWebPageSettingIsNamedInTheHelpMenusBox) {
  // Comes before the program, so the variable is already changed when the program starts and is
  // restored only after the program is gone.
  const SettingsFolderScope settings(folder.path + "/config");
  // The key is present but has no value, the case in which the box must name both the line to add
  // and the file to add it to.
  folder.Write("config/zarn-tandrel/settings.ini", "HomePage=\n");
  auto program = Program();
  ASSERT_TRUE(program->Start({{}, 0}));
  CzARNWin32MainFrame& frame = program->MainFrame();
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  QString text;
  WhenModal<QMessageBox>([&](QMessageBox& box) {
    text = box.text();
    box.grab().save("/tmp/zarn-web-page-setting.png");
    box.button(QMessageBox::Ok)->click();
  });
  ChooseItem(frame, "&Help", ID_HOME_PAGE);
  Settle();
  EXPECT_EQ(text, QString::fromStdString("Unable to access URL\nNo address is set for this page: "
                                         "add a line HomePage=<address> to " +
                                         folder.path + "/config/zarn-tandrel/settings.ini"));
}

// A view that leaves its document when it goes, as the document's views do.
class LeavingView final : public QWidget, public IDocumentView {
 public:
  // Both references must outlive the view: the destructor calls into the document and then writes
  // to the flag.
  LeavingView(CzARNWin32Doc& document, bool& gone) : document_(document), gone_(gone) {
    document_.AddView(this);
  }
  ~LeavingView() override {
    // This call reaches into the document, so a document destroyed before its windows would be
    // used after its end. The flag is set afterwards and tells the test that the destructor got
    // through the call.
    document_.RemoveView(this);
    gone_ = true;
  }
  void OnUpdate(IDocumentView*, long, CObject*) override {}

 private:
  CzARNWin32Doc& document_;
  bool& gone_;
};

TEST_F(RunningProgram, AClosedProjectsDocumentOutlivesItsWindows) {
  // The project is closed once directly and once from inside a running event loop, where the
  // window may have to stay alive until its handler has returned.
  for (bool closeFromItsOwnHandler : {false, true}) {
    auto program = Program();
    ASSERT_TRUE(program->Start({{}, 0}));
    CzARNWin32App& app = program->Application();
    ASSERT_TRUE(app.NewProject("Test", false));
    bool gone = false;
    auto* window = new CzARNWin32ChildFrame(*program->MainFrame().MdiArea());
    window->SetView(new LeavingView(*app.GetCurrentDocument(), gone));
    window->ActivateFrame();
    if (closeFromItsOwnHandler) {
      // As a handler of the window's own view would: inside a nested loop.
      QTimer::singleShot(0, [&] { app.OnCloseProject(); });
      Settle();
    } else {
      app.OnCloseProject();
    }
    EXPECT_TRUE(app.IsStartupShown());
    // The start-up project shows at once, but the old window may go later, so the events have to
    // run before the flag is checked.
    Settle();
    EXPECT_TRUE(gone) << "the window went, and its view let go of the live document";
  }
}

TEST_F(RunningProgram, WindowsOpenAtExitLetGoOfTheirDocumentFirst) {
  // Declared outside the block, because the view writes to it while the program is torn down at
  // the block's closing brace.
  bool gone = false;
  {
    auto program = Program();
    ASSERT_TRUE(program->Start({{}, 0}));
    auto* window = new CzARNWin32ChildFrame(*program->MainFrame().MdiArea());
    window->SetView(new LeavingView(*program->Application().GetCurrentDocument(), gone));
    window->ActivateFrame();
  }
  EXPECT_TRUE(gone);
}

TEST_F(RunningProgram, APaletteButtonPlacesANodeWhereTheDiagramIsClicked) {
  // The sheet type names the toolbar "Palette" as its root toolbar, which ties the buttons to
  // windows showing a Sheet. The first button's script calls create_via_diagram for the type Box,
  // so Box needs a shape and a geometry before it can be placed.
  folder.Write("MetaModels/Shapes/Def.tdl", R"(VAR
  OID sheet, box, shape, outline, palette;
BEGIN
  palette := create_toolbar("Palette");
  create_toolbar_opt(palette, 2, "New box", "create_via_diagram(this, \"Box\");");
  create_toolbar_opt(palette);
  create_toolbar_opt(palette, 3, "Nothing to do", "", 1, "error_code := 1;");
  sheet := create_type("Sheet", "DIAGRAM");
  property(sheet, "RootToolBar", "Palette");
  property(sheet, "Caption", 1);
  property(sheet, "Resize", 1);
  property(sheet, "MinMax", 1);
  shape := create_shape("BoxShape", 0);
  outline := create_sub_shape(shape, "RBOX1");
  sub_shape_style(outline, "SOLID", "FILL");
  box := create_type("Box", "NODE");
  property(box, "Shape", "BoxShape");
  set_geometry(box, 400, 250, 2000, 1000, 100, 50);
END;
)");
  folder.Write("MetaModels/Shapes/OnInit.tml", "BEGIN\nEND;\n");
  folder.Write("MetaModels/Shapes/OnLoad.tml", "BEGIN\nEND;\n");
  auto program = Program();
  ASSERT_TRUE(program->Start({{}, 0}));
  CzARNWin32App& app = program->Application();
  ASSERT_TRUE(app.NewProject("Shapes", false));
  CzARNWin32Doc& document = *app.GetCurrentDocument();
  CInstance* sheet = nullptr;
  ASSERT_EQ(document.CreateInstance("Sheet", document.GetProjectRoot(), sheet, true, false),
            ERR_NONE);
  sheet->SetName("Plan");
  IDocumentView* shown = nullptr;
  // Gives back the view as the document's interface. The cast below reaches the real diagram view,
  // whose viewport takes the mouse events.
  ASSERT_EQ(document.ShowView(sheet, shown, 1, false), ERR_NONE);
  auto* view = dynamic_cast<CMxDiagramView*>(shown);
  ASSERT_NE(view, nullptr);
  CzARNWin32ChildFrame* frame = view->GetParentFrame();
  ASSERT_NE(frame, nullptr);
  Settle();
  QAction* button = nullptr;
  // The palette belongs to the child frame of the view. Its first button is found by command
  // number, as the palette holds further entries.
  for (QAction* action : frame->GetPalette()->actions())
    if (CCommandRouter::CommandOf(*action) == kFirstPaletteCommand) button = action;
  ASSERT_NE(button, nullptr);

  // The click is scheduled before the button is triggered, because trigger() returns only after
  // the script has waited for a place in the diagram. The timer fires inside that wait.
  QTimer::singleShot(50, [&] {
    const QPoint at(150, 120);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), view->viewport()->mapToGlobal(QPointF(at)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // The move is sent first and without a button, so the view has seen the pointer at the spot
    // before it is pressed there, as with a real mouse.
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  });
  button->trigger();
  std::vector<std::string> placed;
  // GetNextChild() moves the position on as it returns the child, and the loop ends when the
  // position becomes null.
  for (POSITION position = sheet->GetHeadPosition(); position;)
    placed.push_back(sheet->GetNextChild(position)->GetMetaType()->GetTypeName());
  // Comparing the whole list shows that exactly one child was made and that it is a Box.
  EXPECT_EQ(placed, std::vector<std::string>{"Box"});
  Settle();
  program->MainFrame().grab().save("/tmp/zarn-palette.png");
}

}  // namespace
}  // namespace zarn
