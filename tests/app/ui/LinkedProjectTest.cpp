// A linked project file in the running program offscreen: opened from its relationship's
// Navigator menu, its form, whose entry writes into the project, disabled while the project is
// read-only and enabled once it is editable.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/GrantingRepository.h"
#include "app/ui/MainFrame.h"
#include "app/ui/NavigatorBar.h"
#include "app/ui/NavigatorMenu.h"
#include "app/ui/RunningProgram.h"
#include "app/ui/Startup.h"
#include "app/zARNWin32App.h"
#include "app/zARNWin32Doc.h"
#include "forms/FormNode.h"
#include "forms/view/FormWindows.h"
#include "model/Instance.h"
#include "model/MetaModel.h"
#include "model/MetaType.h"
#include "model/Relationship.h"
#include "model/files/LinkRecord.h"
#include "script/ScriptValue.h"

namespace zarn {
namespace {

// A card whose entry writes the project's name back at each keystroke.
constexpr const char* kDefinition =
    "VAR\n"
    "  OID f, e;\n"
    "  INTEGER r;\n"
    "BEGIN\n"
    "  f := create_form(\"Card\");\n"
    "  r := set_form_geometry(f, 100, 100, 300, 100);\n"
    "  e := create_form_item(f, \"Name\", \"ENTRY\");\n"
    "  r := set_item_geometry(e, 10, 10, 200, 24);\n"
    "  r := set_item_DX(e, \"Text\", \"Name\", 'b');\n"
    "  r := item_property(e, \"FromDX\", \"CONTROL_UPDATE\");\n"
    "END;\n";

class LinkedProjectTest : public ::testing::Test {
 protected:
  LinkedProjectTest() {
    folder.WriteProgram("Test", kDefinition);
    program = std::make_unique<CProgramShell>(folder.path);
    EXPECT_TRUE(program->Start({{}, 0}));
    repository = std::make_unique<GrantingRepository>();
    program->MainFrame().setGeometry(0, 0, 800, 500);
  }
  CzARNWin32App& App() { return program->Application(); }
  CzARNWin32Doc& Document() { return *App().GetCurrentDocument(); }
  // A project of its own saved to the file far and closed again.
  void SaveFarProject(const std::string& name) {
    ASSERT_TRUE(App().NewProject("Test", false));
    Document().GetProjectRoot()->SetName(name);
    ChooseFile(far);
    App().OnSaveProjectAs();
    ASSERT_TRUE(std::filesystem::exists(far));
    App().OnCloseProject();
    Settle();
  }
  // A new project holding a relationship to the file far, shown in the Navigator.
  CRemoteRelationship* NewProjectLinkedToFar() {
    EXPECT_TRUE(App().NewProject("Test", false));
    return LinkTo(far);
  }
  // A relationship of the open project to the file path, shown in the Navigator.
  CRemoteRelationship* LinkTo(const std::string& path) {
    CInstance* home = Document().GetProjectRoot();
    CInstance* made = nullptr;
    EXPECT_EQ(Document().CreateInstance("REMOTE_HOMO_REL", home, made, false, false), ERR_NONE);
    auto* remote = dynamic_cast<CRemoteRelationship*>(made);
    if (remote == nullptr) return nullptr;
    remote->SetRemoteTarget(0, home->GetMetaType()->GetTypeName());
    remote->SetName(path);
    // A project's root has oid 1.
    remote->SetTargetOid(1);
    // As a script's create tells it.
    EXPECT_EQ(Document().NotifyInstanceChanged(home, true, nullptr), ERR_NONE);
    Settle();
    return remote;
  }
  QTreeView& Tree() {
    auto* navigator = qobject_cast<CNavigatorBar*>(program->MainFrame().NavigatorBar()->widget());
    return *navigator->TreeView();
  }
  // The Navigator's item texted text, searched depth first.
  QModelIndex Item(const QString& text, const QModelIndex& under = {}) {
    QAbstractItemModel& model = *Tree().model();
    for (int row = 0; row < model.rowCount(under); ++row) {
      const QModelIndex index = model.index(row, 0, under);
      if (index.data().toString() == text) return index;
      Tree().expand(index);
      if (const QModelIndex found = Item(text, index); found.isValid()) return found;
    }
    return {};
  }
  void Choose(const QString& item, const std::string& choice) {
    const QModelIndex index = Item(item);
    ASSERT_TRUE(index.isValid()) << item.toStdString();
    Tree().scrollTo(index);
    QApplication::processEvents();
    const std::vector<std::string> texts = ChooseFromContextMenu(Tree(), index, choice);
    EXPECT_NE(std::find(texts.begin(), texts.end(), choice), texts.end()) << choice;
    Settle();
  }
  // A project of its own holding a relationship named child, saved to the file far and closed.
  void SaveFarProjectHolding(const std::string& child) {
    ASSERT_TRUE(App().NewProject("Test", false));
    CInstance* made = nullptr;
    ASSERT_EQ(Document().CreateInstance("LOCAL_REL", Document().GetProjectRoot(), made, false,
                                        false),
              ERR_NONE);
    made->SetName(child);
    ChooseFile(far);
    App().OnSaveProjectAs();
    ASSERT_TRUE(std::filesystem::exists(far));
    App().OnCloseProject();
    Settle();
  }
  // The entries of item's context menu with whether each can be chosen; nothing is chosen.
  std::vector<std::pair<std::string, bool>> MenuOf(const QString& item) {
    std::vector<std::pair<std::string, bool>> entries;
    const QModelIndex index = Item(item);
    if (!index.isValid()) return entries;
    Tree().scrollTo(index);
    QApplication::processEvents();
    CNavigatorBar::SetContextMenuTracker([&](CIconMenu& menu, const QPoint&) -> unsigned {
      for (QAction* action : menu.Menu().actions()) {
        if (!action->isSeparator())
          entries.emplace_back(action->text().toStdString(), action->isEnabled());
      }
      return 0;
    });
    const QPoint at = Tree().visualRect(index).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, Tree().viewport()->mapToGlobal(at));
    QApplication::sendEvent(Tree().viewport(), &event);
    CNavigatorBar::SetContextMenuTracker(nullptr);
    return entries;
  }
  // The names of the Navigator's items right under item.
  std::vector<std::string> ItemsUnder(const QString& item) {
    std::vector<std::string> names;
    const QModelIndex index = Item(item);
    if (!index.isValid()) return names;
    Tree().expand(index);
    for (int row = 0; row < Tree().model()->rowCount(index); ++row)
      names.push_back(Tree().model()->index(row, 0, index).data().toString().toStdString());
    return names;
  }
  static std::vector<std::string> ChildNames(const CInstance& instance) {
    std::vector<std::string> names;
    for (POSITION position = instance.GetHeadPosition(); position;)
      names.push_back(instance.GetNextChild(position)->GetName());
    return names;
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  // The project type's name, as the Navigator's entries carry it.
  std::string Type() { return Document().GetProjectRoot()->GetMetaType()->GetTypeName(); }
  // Makes a relationship named name in the opened project root, which marks it changed.
  void ChangeLinked(CInstance& root, const std::string& name) {
    CInstance* made = nullptr;
    ASSERT_EQ(Document().CreateInstance("LOCAL_REL", &root, made, false, false), ERR_NONE);
    made->SetName(name);
    ASSERT_TRUE(root.IsDocumentModified());
  }

  // Answers the message boxes that show next, one button each in order, while the returned
  // timer lives; record gets each box's text, and with a picture path the first box as shown
  // is saved there.
  static std::unique_ptr<QTimer> Answer(std::vector<QMessageBox::StandardButton> buttons,
                                        std::function<void(const std::string&)> record,
                                        const QString& picture) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(10);
    QTimer* raw = timer.get();
    auto answered = std::make_shared<std::size_t>(0);
    QObject::connect(raw, &QTimer::timeout, [raw, buttons, record, picture, answered] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      const std::size_t index = (*answered)++;
      if (*answered == buttons.size()) raw->stop();
      record(box->text().toStdString());
      if (index == 0 && !picture.isEmpty()) box->grab().save(picture);
      if (QAbstractButton* chosen = box->button(buttons[index])) {
        chosen->click();
      } else {
        box->reject();
      }
    });
    timer->start();
    return timer;
  }
  static std::unique_ptr<QTimer> AnswerBoxes(std::vector<QMessageBox::StandardButton> buttons,
                                             std::vector<std::string>& asked) {
    return Answer(
        std::move(buttons), [&asked](const std::string& text) { asked.push_back(text); }, {});
  }
  // For a single box; asked stays empty when none shows.
  static std::unique_ptr<QTimer> AnswerBox(QMessageBox::StandardButton button, std::string& asked,
                                           const QString& picture = {}) {
    return Answer({button}, [&asked](const std::string& text) { asked = text; }, picture);
  }
  // Closes the application's project, its changes and those of its linked projects unsaved.
  void CloseHome() {
    std::string asked;
    const std::unique_ptr<QTimer> answer = AnswerBox(QMessageBox::No, asked);
    App().OnCloseProject();
    Settle();
  }

  static QLineEdit* Entry(CUserFormView& view) {
    auto* window = dynamic_cast<CQtWidgetWindow*>(view.FindNodeByName("Name")->GetControl());
    return qobject_cast<QLineEdit*>(window->Widget());
  }

  TempFolder folder;
  std::string far = folder.path + "/far.zarn";
  std::unique_ptr<CProgramShell> program;
  // Registered over the program's own client, which has no connection.
  std::unique_ptr<GrantingRepository> repository;
};

TEST_F(LinkedProjectTest, AFormOnAProjectOpenedToViewWritesNothingUntilTheProjectIsEditable) {
  ASSERT_NO_FATAL_FAILURE(SaveFarProject("Far"));
  CRemoteRelationship* link = NewProjectLinkedToFar();
  ASSERT_NE(link, nullptr);
  CInstance* home = Document().GetProjectRoot();
  ASSERT_TRUE(CInstance::IsValidPointer(link)) << "before";
  Choose(QString::fromStdString(far), "Open " + home->GetMetaType()->GetTypeName() + " to view");
  ASSERT_TRUE(CInstance::IsValidPointer(link));
  CInstance* opened = link->GetLinkedDocument();
  ASSERT_NE(opened, nullptr);
  ASSERT_NE(opened, home) << "the file's project, not the one holding the link";
  EXPECT_TRUE(opened->IsDocumentReadOnly());
  EXPECT_FALSE(home->IsDocumentReadOnly());

  IFormView* out = nullptr;
  ASSERT_EQ(Document().ShowForm(opened, "Card", out, false), ERR_NONE);
  auto* view = dynamic_cast<CUserFormView*>(out);
  ASSERT_NE(view, nullptr);
  QLineEdit* entry = Entry(*view);
  EXPECT_FALSE(entry->isEnabled());
  const std::string name = opened->GetName();
  QTest::keyClicks(entry, "Zed");
  EXPECT_EQ(opened->GetName(), name);

  CInstance* reopened = nullptr;
  ASSERT_EQ(Document().SetProjectMode(opened, true, reopened), ERR_NONE);
  ASSERT_EQ(reopened, opened);
  EXPECT_FALSE(opened->IsDocumentReadOnly());
  EXPECT_TRUE(entry->isEnabled());
  entry->setFocus();
  QTest::keyClick(entry, Qt::Key_End);
  QTest::keyClicks(entry, "Zed");
  EXPECT_EQ(opened->GetName(), far + "Zed");
  view->Widget()->window()->grab().save("/tmp/zarn-linked-form.png");
  // The root's name is its file's path: given back before the project is saved.
  for (int i = 0; i < 3; ++i) QTest::keyClick(entry, Qt::Key_Backspace);
  EXPECT_EQ(opened->GetName(), far);

  // Back to view: the changed project is saved first; the entry is disabled again.
  std::string asked;
  WhenModal<QMessageBox>([&](QMessageBox& box) {
    asked = box.text().toStdString();
    box.button(QMessageBox::Yes)->click();
  });
  ASSERT_EQ(Document().SetProjectMode(opened, false, reopened), ERR_NONE);
  EXPECT_NE(asked, "");
  EXPECT_TRUE(opened->IsDocumentReadOnly());
  EXPECT_FALSE(entry->isEnabled());
}

using Strings = std::vector<std::string>;

// An opened project's item shows its file's name, its relationship's the whole path.
const QString kOpened = QStringLiteral("far.zarn");

TEST_F(LinkedProjectTest, ALinkedProjectOpensUnderItsRelationshipInTheModeItsEntryNames) {
  ASSERT_NO_FATAL_FAILURE(SaveFarProjectHolding("Inside"));
  const QString item = QString::fromStdString(far);
  const struct {
    const char* entry;
    bool readOnly;
  } cases[] = {{" to Edit", false}, {" to view", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    CRemoteRelationship* link = NewProjectLinkedToFar();
    ASSERT_NE(link, nullptr);
    CInstance* home = Document().GetProjectRoot();
    // Not expanded first: the user opens it from its menu.
    ASSERT_TRUE(Item(item).isValid());
    std::string asked;
    {
      const std::unique_ptr<QTimer> answer = AnswerBox(QMessageBox::Ok, asked);
      Choose(item, "Open " + Type() + c.entry);
    }
    EXPECT_EQ(asked, "");
    CInstance* opened = link->GetLinkedDocument();
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened, home);
    EXPECT_EQ(opened->GetName(), far);
    EXPECT_EQ(opened->IsDocumentReadOnly(), c.readOnly);
    EXPECT_FALSE(home->IsDocumentReadOnly());
    // The relationship's item stands for the opened root now: its children and its menu.
    EXPECT_EQ(ItemsUnder(kOpened), Strings{"Inside"});
    const std::vector<std::pair<std::string, bool>> menu = {
        {"Close " + Type(), true}, {"Save " + Type(), !c.readOnly}, {"Save Project As", true}};
    EXPECT_EQ(MenuOf(kOpened), menu);
    if (!c.readOnly) program->MainFrame().grab().save("/tmp/zarn-linked-navigator.png");
    CloseHome();
  }
}

TEST_F(LinkedProjectTest, SavingALinkedRootWritesItsFileAndNotTheHomeProjectsFile) {
  ASSERT_NO_FATAL_FAILURE(SaveFarProjectHolding("Inside"));
  CRemoteRelationship* link = NewProjectLinkedToFar();
  ASSERT_NE(link, nullptr);
  const std::string home = folder.path + "/home.zarn";
  ChooseFile(home);
  App().OnSaveProjectAs();
  Settle();
  ASSERT_TRUE(std::filesystem::exists(home));
  const std::string homeBytes = Bytes(home);
  const std::string farBytes = Bytes(far);
  const QString item = QString::fromStdString(far);
  Choose(item, "Open " + Type() + " to Edit");
  CInstance* opened = link->GetLinkedDocument();
  ASSERT_NE(opened, nullptr);
  ASSERT_NO_FATAL_FAILURE(ChangeLinked(*opened, "Added"));

  std::string asked;
  {
    const std::unique_ptr<QTimer> answer = AnswerBox(QMessageBox::Ok, asked);
    Choose(kOpened, "Save " + Type());
  }
  EXPECT_EQ(asked, "");
  EXPECT_FALSE(opened->IsDocumentModified());
  EXPECT_NE(Bytes(far), farBytes);
  EXPECT_EQ(Bytes(home), homeBytes);

  // Read back: closed, with nothing to ask, and opened again from the file.
  {
    const std::unique_ptr<QTimer> answer = AnswerBox(QMessageBox::Cancel, asked);
    Choose(kOpened, "Close " + Type());
  }
  EXPECT_EQ(asked, "");
  ASSERT_EQ(link->GetLinkedDocument(), nullptr);
  Choose(item, "Open " + Type() + " to view");
  ASSERT_NE(link->GetLinkedDocument(), nullptr);
  EXPECT_EQ(ChildNames(*link->GetLinkedDocument()), (Strings{"Help", "Inside", "Added"}));
  EXPECT_EQ(Bytes(home), homeBytes);
}

TEST_F(LinkedProjectTest, ClosingAChangedLinkedRootAsksWhetherToSaveItFirst) {
  ASSERT_NO_FATAL_FAILURE(SaveFarProjectHolding("Inside"));
  const std::string original = Bytes(far);
  const QString item = QString::fromStdString(far);
  const struct {
    QMessageBox::StandardButton answer;
    const char* name;
    bool saved;
    bool open;
  } cases[] = {{QMessageBox::Yes, "Yes", true, false},
               {QMessageBox::No, "No", false, false},
               {QMessageBox::Cancel, "Cancel", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRemoteRelationship* link = NewProjectLinkedToFar();
    ASSERT_NE(link, nullptr);
    Choose(item, "Open " + Type() + " to Edit");
    CInstance* opened = link->GetLinkedDocument();
    ASSERT_NE(opened, nullptr);
    ASSERT_NO_FATAL_FAILURE(ChangeLinked(*opened, "Added"));
    std::string asked;
    {
      const std::unique_ptr<QTimer> answer =
          AnswerBox(c.answer, asked, "/tmp/zarn-linked-save-question.png");
      Choose(kOpened, "Close " + Type());
    }
    EXPECT_EQ(asked, "Save '" + far + "' before closing ?");
    EXPECT_EQ(Bytes(far) != original, c.saved);
    if (c.open) {
      ASSERT_EQ(link->GetLinkedDocument(), opened);
      EXPECT_TRUE(opened->IsDocumentModified());
      EXPECT_EQ(ChildNames(*opened), (Strings{"Help", "Inside", "Added"}));
      EXPECT_EQ(ItemsUnder(kOpened), (Strings{"Inside", "Added"}));
    } else {
      EXPECT_EQ(link->GetLinkedDocument(), nullptr);
      // The relationship shows as itself again, and opens again.
      const std::vector<std::pair<std::string, bool>> menu = MenuOf(item);
      ASSERT_FALSE(menu.empty());
      EXPECT_EQ(menu.front().first, "Open " + Type() + " to Edit");
      Choose(item, "Open " + Type() + " to view");
      ASSERT_NE(link->GetLinkedDocument(), nullptr);
      EXPECT_EQ(ChildNames(*link->GetLinkedDocument()),
                (c.saved ? Strings{"Help", "Inside", "Added"} : Strings{"Help", "Inside"}));
    }
    CloseHome();
    std::ofstream(far, std::ios::binary | std::ios::trunc) << original;
  }
}

// The relationship's tree menu opens its project as a script does when it names no mode.
constexpr const char* kLinkMenuDefinition =
    "VAR\n"
    "  OID m;\n"
    "  INTEGER r;\n"
    "BEGIN\n"
    "  m := create_menu(\"LinkMenu\");\n"
    "  create_menu_opt(m, 0, \"Open linked project\", \"open_project(this);\");\n"
    "  r := property(get_type_id(\"REMOTE_HOMO_REL\"), \"TreeMenu\", \"LinkMenu\");\n"
    "END;\n";

class LinkedProjectMenuTest : public LinkedProjectTest {
 protected:
  // The meta-model is read with the first project, after the program has started.
  LinkedProjectMenuTest() { folder.WriteProgram("Test", kLinkMenuDefinition); }
};

TEST_F(LinkedProjectMenuTest, AScriptNamingNoModeOpensTheLinkedProjectInItsHomesMode) {
  ASSERT_NO_FATAL_FAILURE(SaveFarProjectHolding("Inside"));
  const std::string home = folder.path + "/home.zarn";
  for (const bool homeReadOnly : {false, true}) {
    SCOPED_TRACE(homeReadOnly ? "read-only home" : "editable home");
    CRemoteRelationship* link = NewProjectLinkedToFar();
    ASSERT_NE(link, nullptr);
    CInstance* root = Document().GetProjectRoot();
    if (homeReadOnly) {
      // Saved first, so that going to view mode has nothing to ask.
      ChooseFile(home);
      App().OnSaveProjectAs();
      Settle();
      CInstance* none = nullptr;
      ASSERT_EQ(Document().SetProjectMode(root, false, none), ERR_NONE);
      ASSERT_TRUE(root->IsDocumentReadOnly());
    }
    std::string asked;
    {
      const std::unique_ptr<QTimer> answer = AnswerBox(QMessageBox::Ok, asked);
      Choose(QString::fromStdString(far), "Open linked project");
    }
    EXPECT_EQ(asked, "");
    CInstance* opened = link->GetLinkedDocument();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->IsDocumentReadOnly(), homeReadOnly);
    EXPECT_EQ(ItemsUnder(kOpened), Strings{"Inside"});
    CloseHome();
  }
}

TEST_F(LinkedProjectTest, WithoutARepositoryALinkedProjectOpensToEditAndSaves) {
  // Only the program's own client, which has no connection.
  repository.reset();
  ASSERT_NO_FATAL_FAILURE(SaveFarProjectHolding("Inside"));
  CRemoteRelationship* link = NewProjectLinkedToFar();
  ASSERT_NE(link, nullptr);
  const QString item = QString::fromStdString(far);
  const std::string farBytes = Bytes(far);
  std::string asked;
  {
    const std::unique_ptr<QTimer> answer = AnswerBox(QMessageBox::Ok, asked);
    Choose(item, "Open " + Type() + " to Edit");
  }
  EXPECT_EQ(asked, "");
  CInstance* opened = link->GetLinkedDocument();
  ASSERT_NE(opened, nullptr);
  EXPECT_FALSE(opened->IsDocumentReadOnly());
  ASSERT_NO_FATAL_FAILURE(ChangeLinked(*opened, "Added"));
  {
    const std::unique_ptr<QTimer> answer = AnswerBox(QMessageBox::Ok, asked);
    Choose(kOpened, "Save " + Type());
  }
  EXPECT_EQ(asked, "");
  EXPECT_NE(Bytes(far), farBytes);
  EXPECT_FALSE(opened->IsDocumentModified());

  // Closing the home project with its changes saved: the save reaches the changed linked
  // project, which it hands to the repository, and that is not connected.
  ASSERT_NO_FATAL_FAILURE(ChangeLinked(*opened, "Again"));
  const std::string home = folder.path + "/home.zarn";
  ChooseFile(home);
  App().OnSaveProjectAs();
  Settle();
  ASSERT_TRUE(std::filesystem::exists(home));
  std::vector<std::string> boxes;
  {
    const std::unique_ptr<QTimer> answer = AnswerBoxes({QMessageBox::Yes, QMessageBox::Ok}, boxes);
    Choose("home.zarn", "Close " + Type());
  }
  EXPECT_EQ(boxes, (Strings{"Save '" + home + "' before closing ?",
                            "Unable to save and close project\nRemote Connection Closed"}));
  ASSERT_NE(App().GetCurrentDocument(), nullptr);
  ASSERT_EQ(link->GetLinkedDocument(), opened);
  EXPECT_TRUE(opened->IsDocumentModified());
  EXPECT_EQ(ChildNames(*opened), (Strings{"Help", "Inside", "Added", "Again"}));
  CloseHome();
}

}  // namespace
}  // namespace zarn

// --- Scripts on linked project files --------------------------------------------------------

namespace zarn {
namespace {

// The card of the fixture's meta-model, a note type to change the projects with, and the
// globals that the scripts leave their results in.
constexpr const char* kNotesDefinition =
    "VAR\n"
    "  OID f, e, t;\n"
    "  INTEGER r;\n"
    "BEGIN\n"
    "  t := create_type(\"Note\", \"OBJECT\");\n"
    "  f := create_form(\"Card\");\n"
    "  r := set_form_geometry(f, 100, 100, 300, 100);\n"
    "  e := create_form_item(f, \"Name\", \"ENTRY\");\n"
    "  r := set_item_geometry(e, 10, 10, 200, 24);\n"
    "  r := set_item_DX(e, \"Text\", \"Name\", 'b');\n"
    "  r := item_property(e, \"FromDX\", \"CONTROL_UPDATE\");\n"
    "END;\n";
constexpr const char* kGlobals =
    "VAR\n"
    "  OID opened, note;\n"
    "  INTEGER code, done;\n"
    "BEGIN\n"
    "END;\n";

class LinkedProjectScriptTest : public LinkedProjectTest {
 protected:
  LinkedProjectScriptTest() {
    // Read when the meta-model is first loaded, by the first project made below.
    folder.Write("MetaModels/Test/Def.tdl", kNotesDefinition);
    folder.Write("MetaModels/Test/OnInit.tml", kGlobals);
  }
  // A project holding one note, noteName, saved to path and closed again.
  void SaveProjectWithNote(const std::string& path, const std::string& noteName) {
    ASSERT_TRUE(App().NewProject("Test", false));
    CInstance* note = nullptr;
    ASSERT_EQ(Document().CreateInstance("Note", Document().GetProjectRoot(), note, false, false),
              ERR_NONE);
    note->SetName(noteName);
    ChooseFile(path);
    App().OnSaveProjectAs();
    ASSERT_TRUE(std::filesystem::exists(path));
    App().OnCloseProject();
    Settle();
  }
  // Runs text on instance as an event handler; the globals keep what it found, errors the
  // texts of the error boxes it showed, each answered as the user would.
  void Run(CInstance* instance, const std::string& text) {
    errors.clear();
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->text().startsWith("ZARN-PL Error")) return;
      errors.push_back(box->text().toStdString());
      box->accept();
    });
    timer->start();
    Document().ExecScript(instance, text + " error_code := 0;");
    delete timer;
  }
  CScriptValue Global(const char* name) {
    CScriptValue value;
    auto* metaModel =
        dynamic_cast<CMetaModel*>(Document().GetProjectRoot()->GetMetaType()->GetMetaModel());
    EXPECT_NE(metaModel, nullptr);
    if (metaModel != nullptr) {
      EXPECT_EQ(App().GetInterpreter().EvaluateText(name, metaModel->GetScriptProgram(), value),
                ERR_NONE);
    }
    return value;
  }
  int Code() { return Global("code").GetInteger(); }
  CInstance* Opened() { return static_cast<CInstance*>(Global("opened").GetOid()); }
  // The names of the notes of root, in order.
  static std::vector<std::string> Notes(const CInstance* root) {
    std::vector<std::string> names;
    if (root == nullptr || !CInstance::IsValidPointer(root)) return names;
    for (POSITION position = root->GetHeadPosition(); position;) {
      const CInstance* child = root->GetNextChild(position);
      if (child->GetMetaType()->GetTypeName() == "Note") names.push_back(child->GetName());
    }
    return names;
  }
  static std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> errors;
  // The open records that hold a document.
  int OpenProjects() {
    int open = 0;
    for (const CLinkRecord* record : Document().GetStore().GetRecords())
      open += record->GetTargetDocument() != nullptr ? 1 : 0;
    return open;
  }
};

TEST_F(LinkedProjectScriptTest, AScriptOpensALinkedFileInEachModeSavesItToItsFileAndClosesIt) {
  ASSERT_NO_FATAL_FAILURE(SaveProjectWithNote(far, "first"));
  ASSERT_TRUE(App().NewProject("Test", false));
  CInstance* home = Document().GetProjectRoot();
  CRemoteRelationship* link = LinkTo(far);
  ASSERT_NE(link, nullptr);

  struct Mode {
    const char* call;
    bool editable;
  };
  // The notes the file holds, as each editable pass adds and saves one.
  std::vector<std::string> saved{"first"};
  // Without the INT the project takes the mode of the relationship's editable project.
  for (const Mode& mode : {Mode{"open_project(this, 0)", false}, Mode{"open_project(this)", true},
                           Mode{"open_project(this, 1)", true}}) {
    SCOPED_TRACE(mode.call);
    Run(link, std::string("opened := ") + mode.call + "; code := error_code;");
    ASSERT_EQ(Code(), ERR_NONE);
    EXPECT_EQ(errors, std::vector<std::string>{});
    CInstance* opened = Opened();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened, link->GetLinkedDocument());
    EXPECT_NE(opened, home);
    EXPECT_EQ(opened->GetName(), far);
    EXPECT_EQ(Notes(opened), saved);
    EXPECT_EQ(opened->IsDocumentReadOnly(), !mode.editable);
    EXPECT_EQ(OpenProjects(), 2);

    // Opening it again, and handing the builtins what is no project root, is refused with the
    // script's error box and changes nothing.
    struct Refusal {
      const char* text;
      const char* box;
      int code;
    };
    constexpr const char* kIllegal = "86 Illegal instance object value";
    for (const Refusal& refusal :
         {Refusal{"note := this; note := open_project(this); code := error_code;"
                  " done := is_null(note);",
                  "101 Project Already Open", ERR_PROJECT_ALREADY_OPEN},
          Refusal{"done := save_project(this); code := error_code;", kIllegal,
                  ERR_ILLEGAL_INSTANCE},
          Refusal{"done := close_project(this); code := error_code;", kIllegal,
                  ERR_ILLEGAL_INSTANCE},
          Refusal{"done := close_project(null()); code := error_code;", kIllegal,
                  ERR_ILLEGAL_INSTANCE}}) {
      SCOPED_TRACE(refusal.text);
      Run(link, std::string("done := 1; code := 0; ") + refusal.text);
      EXPECT_EQ(Code(), refusal.code);
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find(refusal.box), std::string::npos) << errors[0];
      // open_project's null result gives is_null 1.
      EXPECT_EQ(Global("done").GetInteger(), refusal.code == ERR_PROJECT_ALREADY_OPEN ? 1 : 0);
      EXPECT_EQ(link->GetLinkedDocument(), opened);
      EXPECT_EQ(Notes(opened), saved);
      EXPECT_EQ(opened->IsDocumentReadOnly(), !mode.editable);
      EXPECT_EQ(Document().GetProjectRoot(), home);
      EXPECT_EQ(OpenProjects(), 2);
    }

    if (mode.editable) {
      // A change saved by the script is in the file.
      const std::string note = "saved " + std::to_string(saved.size());
      Run(link, "note := create(opened, \"Note\"); note.Name := \"" + note +
                    "\"; done := save_project(opened); code := error_code;");
      EXPECT_EQ(Code(), ERR_NONE);
      EXPECT_EQ(errors, std::vector<std::string>{});
      EXPECT_EQ(Global("done").GetInteger(), 1);
      EXPECT_FALSE(opened->IsDocumentModified());
      EXPECT_NE(FileText(far).find(note), std::string::npos);
      EXPECT_EQ(opened->GetName(), far);
      saved.push_back(note);
    }

    Run(link, "done := close_project(opened); code := error_code;");
    EXPECT_EQ(Code(), ERR_NONE);
    EXPECT_EQ(Global("done").GetInteger(), 1);
    EXPECT_EQ(link->GetLinkedDocument(), nullptr);
    EXPECT_EQ(link->GetTargetRecord(), nullptr);
    EXPECT_EQ(OpenProjects(), 1);
    EXPECT_EQ(Document().GetProjectRoot(), home);
    EXPECT_FALSE(home->IsDocumentReadOnly());
    Settle();
    Document().PurgeDeletedInstances();
    EXPECT_FALSE(CInstance::IsValidPointer(opened));
  }
  // Read back, the file holds what the script saved.
  Run(link, "opened := open_project(this, 0); code := error_code;");
  ASSERT_EQ(Code(), ERR_NONE);
  EXPECT_EQ(Notes(Opened()), saved);
  EXPECT_EQ(saved.size(), 3u);
}

TEST_F(LinkedProjectScriptTest, TwoFilesWithoutRepositoryNumberEachOpenAsTheirOwnProject) {
  const std::string near = folder.path + "/near.zarn";
  ASSERT_NO_FATAL_FAILURE(SaveProjectWithNote(far, "first"));
  ASSERT_NO_FATAL_FAILURE(SaveProjectWithNote(near, "other"));
  ASSERT_TRUE(App().NewProject("Test", false));
  CRemoteRelationship* farLink = LinkTo(far);
  CRemoteRelationship* nearLink = LinkTo(near);
  ASSERT_NE(farLink, nullptr);
  ASSERT_NE(nearLink, nullptr);
  ASSERT_EQ(farLink->GetKey().GetProjectId(), nearLink->GetKey().GetProjectId());

  // Opened from the Navigator, the first leaves the second closed, shown under its own path.
  ASSERT_TRUE(Item(QString::fromStdString(near)).isValid()) << "before";
  Choose(QString::fromStdString(far), "Open Project to Edit");
  EXPECT_EQ(Notes(farLink->GetLinkedDocument()), std::vector<std::string>{"first"});
  EXPECT_EQ(nearLink->GetTargetRecord(), nullptr);
  ASSERT_TRUE(Item(QString::fromStdString(near)).isValid());
  Choose(QString::fromStdString(near), "Open Project to Edit");
  CInstance* farRoot = farLink->GetLinkedDocument();
  CInstance* nearRoot = nearLink->GetLinkedDocument();
  EXPECT_EQ(Notes(farRoot), std::vector<std::string>{"first"});
  EXPECT_EQ(Notes(nearRoot), std::vector<std::string>{"other"});
  EXPECT_EQ(OpenProjects(), 3);
  EXPECT_TRUE(Item("far.zarn").isValid());
  EXPECT_TRUE(Item("near.zarn").isValid());
  Tree().window()->grab().save("/tmp/zarn-linked-two-files.png");

  // The mode of the second is changed and its own root given back.
  Run(nearRoot, "note := set_project_mode(this, 0); code := error_code;");
  EXPECT_EQ(Code(), ERR_NONE);
  EXPECT_TRUE(nearRoot->IsDocumentReadOnly());
  EXPECT_FALSE(farRoot->IsDocumentReadOnly());
  Run(nearRoot, "opened := set_project_mode(this, 1); code := error_code;");
  EXPECT_EQ(Code(), ERR_NONE);
  EXPECT_EQ(Opened(), nearRoot);
  EXPECT_FALSE(nearRoot->IsDocumentReadOnly());

  // Each saved by a script goes to its own file; both closed, each opens again as its own.
  for (CRemoteRelationship* link : {farLink, nearLink}) {
    Run(link, "opened := open_project(this); code := error_code;");
    EXPECT_EQ(Code(), ERR_PROJECT_ALREADY_OPEN);
    Run(link->GetLinkedDocument(),
        "note := create(this, \"Note\"); note.Name := \"saved\"; done := save_project(this);"
        " code := error_code;");
    EXPECT_EQ(Code(), ERR_NONE);
  }
  for (CRemoteRelationship* link : {nearLink, farLink}) {
    Run(link->GetLinkedDocument(), "done := close_project(this); code := error_code;");
    EXPECT_EQ(Code(), ERR_NONE);
    Settle();
  }
  EXPECT_EQ(OpenProjects(), 1);
  for (CRemoteRelationship* link : {nearLink, farLink}) {
    Run(link, "opened := open_project(this, 0); code := error_code;");
    EXPECT_EQ(Code(), ERR_NONE);
  }
  EXPECT_EQ(Notes(farLink->GetLinkedDocument()), (std::vector<std::string>{"first", "saved"}));
  EXPECT_EQ(Notes(nearLink->GetLinkedDocument()), (std::vector<std::string>{"other", "saved"}));
  EXPECT_EQ(farLink->GetLinkedDocument()->GetName(), far);
  EXPECT_EQ(nearLink->GetLinkedDocument()->GetName(), near);
}

TEST_F(LinkedProjectScriptTest, ARenamedLinkedRootBackToViewWithoutSavingComesBackFromItsFile) {
  ASSERT_NO_FATAL_FAILURE(SaveProjectWithNote(far, "first"));
  ASSERT_TRUE(App().NewProject("Test", false));
  CRemoteRelationship* link = LinkTo(far);
  ASSERT_NE(link, nullptr);
  Run(link,
      "opened := open_project(this, 1); opened.Name := \"" + folder.path +
          "/renamed.zarn\"; note := create(opened, \"Note\"); note.Name := \"unsaved\";"
          " code := error_code;");
  ASSERT_EQ(Code(), ERR_NONE);
  ASSERT_EQ(Notes(Opened()), (std::vector<std::string>{"first", "unsaved"}));

  std::string asked;
  WhenModal<QMessageBox>([&](QMessageBox& box) {
    asked = box.text().toStdString();
    box.button(QMessageBox::No)->click();
  });
  Run(link, "note := set_project_mode(opened, 0); code := error_code;");
  EXPECT_NE(asked, "");
  EXPECT_EQ(Code(), ERR_NONE);
  CInstance* reopened = link->GetLinkedDocument();
  ASSERT_NE(reopened, nullptr) << "the project is lost";
  EXPECT_TRUE(reopened->IsDocumentReadOnly());
  EXPECT_EQ(Notes(reopened), std::vector<std::string>{"first"});
  EXPECT_EQ(reopened->GetName(), far);
  EXPECT_FALSE(std::filesystem::exists(folder.path + "/renamed.zarn"));
  EXPECT_EQ(OpenProjects(), 2);
}

TEST_F(LinkedProjectScriptTest, AModeChangeThatWouldReadAGoneFileAgainKeepsTheProject) {
  struct Change {
    const char* name;
    std::string file;
    bool editable;  // the mode opened in
    const char* text;
  };
  const Change changes[] = {
      {"to view, the changes not saved", far, true, "note := set_project_mode(opened, 0);"},
      {"to edit, a newer version on the server", folder.path + "/near.zarn", false,
       "note := set_project_mode(opened, 1);"}};
  for (const Change& change : changes)
    ASSERT_NO_FATAL_FAILURE(SaveProjectWithNote(change.file, "first"));
  ASSERT_TRUE(App().NewProject("Test", false));
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    CRemoteRelationship* link = LinkTo(change.file);
    ASSERT_NE(link, nullptr);
    GrantingRepository newer;
    newer.newerOnServer = true;
    Run(link, std::string("opened := open_project(this, ") + (change.editable ? "1" : "0") +
                  "); code := error_code;");
    ASSERT_EQ(Code(), ERR_NONE);
    CInstance* opened = Opened();
    if (change.editable) {
      Run(link, "note := create(opened, \"Note\"); note.Name := \"unsaved\";");
      WhenModal<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::No)->click(); });
    }
    const std::vector<std::string> notes = Notes(opened);
    // Moved away while the project is open.
    std::filesystem::rename(change.file, change.file + ".moved");

    Run(link, std::string(change.text) + " code := error_code;");
    EXPECT_EQ(Code(), ERR_CANT_OPEN_FILE);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("38 Can't Open File"), std::string::npos) << errors[0];
    ASSERT_EQ(link->GetLinkedDocument(), opened) << "the project is lost";
    EXPECT_EQ(Notes(opened), notes);
    EXPECT_EQ(opened->IsDocumentReadOnly(), !change.editable);
    EXPECT_EQ(opened->IsDocumentModified(), change.editable);
    EXPECT_EQ(newer.returned, change.editable ? 0 : 1) << "the lock asked for goes back";
    // Back where it was, the file is read again.
    std::filesystem::rename(change.file + ".moved", change.file);
    if (change.editable)
      WhenModal<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::No)->click(); });
    Run(link, std::string(change.text) + " code := error_code;");
    EXPECT_EQ(Code(), ERR_NONE);
    CInstance* reopened = link->GetLinkedDocument();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(Notes(reopened), std::vector<std::string>{"first"});
    EXPECT_EQ(reopened->IsDocumentReadOnly(), change.editable);
  }
  EXPECT_EQ(OpenProjects(), 3);
}

}  // namespace
}  // namespace zarn
