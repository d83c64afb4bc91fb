// The application object: start-up, the project lifecycle (new, open, import, close) with its
// questions and failures, help pages, web pages, idle time and the page size.
#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ApplicationFixture.h"
#include "model/Instance.h"
#include "model/MetaModel.h"
#include "diagram/DiagramDisplay.h"
#include "forms/FormDefinitions.h"
#include "forms/FormDocument.h"
#include "forms/Report.h"
#include "model/files/XmlProject.h"

namespace zarn::testing {
namespace {

using ApplicationTest = ApplicationFixture;

// Exercises the application object against the fixture's fakes, which record boxes, window calls
// and posted commands for the tests to read. A typical test calls Start, makes or opens a project,
// and then compares the records and the current document with what is expected. Document() and
// Root() are read again after a step that replaces the project, since pointers from before it may
// be stale. Posted commands wait for RunPosted, and answers to questions are queued before the
// action that asks them. Records pile up within a test, so they are cleared or counted before the
// step under test.
bool Contains(const std::vector<std::string>& texts, const std::string& part) {
  return std::any_of(texts.begin(), texts.end(),
                     [&](const std::string& text) { return text.find(part) != std::string::npos; });
}

// The number includes the entries "." and ".." and the descriptor that opendir itself uses, so it
// means something only when compared with another call: equal before and after an action shows
// that the action left no file open.
int OpenDescriptors() {
  int count = 0;
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (readdir(fds) != nullptr) ++count;
    closedir(fds);
  }
  return count;
}

// --- Start-up --------------------------------------------------------------------------------

TEST_F(ApplicationTest, APlainStartShowsTheStartupProjectWithBarsHiddenAndItsHelpPage) {
  ASSERT_TRUE(Start());
  ASSERT_NE(Document(), nullptr);
  EXPECT_TRUE(app->IsStarted());
  EXPECT_TRUE(app->IsStartupShown());
  EXPECT_FALSE(app->HasUserProject());
  EXPECT_EQ(Root()->GetMetaType()->GetMetaModel()->GetName(), "__Startup");
  EXPECT_EQ(navigator.root, Document()->GetRootLink());
  // barsShown is an optional, so an unset value would not equal false: the bars must really have
  // been told to hide.
  EXPECT_EQ(windows.barsShown, false);
  EXPECT_EQ(windows.posted, std::vector<unsigned>{ID_GENERAL_HELP});
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"frame", "show"})) << "no splash in tests";
  EXPECT_EQ(app->GetClipboardFormat(), "CF_ZARN_OSTRAVINE");
  // Start-up just posts the help command. The page is looked up when the command runs, so the
  // address can be checked only after this.
  RunPosted();
  EXPECT_EQ(HelpUrl(), "file://" + folder + "/help/startup.htm");
  EXPECT_EQ(windows.barsShown, false) << "the page was found";
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ApplicationTest, StartUpRegistersTheFormItemsAndTheWayToTheDocumentUntilTheEnd) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(FormDefinitions(), &FormItemDefinitions());
  EXPECT_EQ(ReportDefinitions(), &ReportItemDefinitions());
  ASSERT_NE(Root(), nullptr);
  EXPECT_EQ(FormDocumentOf(*Root()), static_cast<IFormDocument*>(Document()));
  EXPECT_EQ(FormDocumentOf(*Root())->GetUserName(), "") << "nobody is signed on";
  // Destroying the application must take its registrations back. They are reached through free
  // functions and would otherwise outlast it.
  app.reset();
  EXPECT_EQ(FormDefinitions(), nullptr);
  EXPECT_EQ(ReportDefinitions(), nullptr);
}

// Reports a fixed user name, so the test can tell that the name came through the client made by
// the factory.
class SignedOnClient final : public IRepositoryClient {
 public:
  void SignOff() override {}
  std::string GetUserName() const override { return "kim"; }
  static std::unique_ptr<IRepositoryClient> Make() { return std::make_unique<SignedOnClient>(); }
};

TEST_F(ApplicationTest, ReportsReadTheUserNameOfTheApplicationsRepositoryClient) {
  // The fixture's application goes first. The form registrations are shared by the process and are
  // cleared when an application ends, so ending it later would take away those of signedOn.
  app.reset();
  const RepositoryClientFactory previous = SetRepositoryClientFactory(&SignedOnClient::Make);
  CzARNWin32App signedOn(windows, folder + "/");
  // The factory can be put back before InitInstance because the application asks for its client
  // while it is constructed. Restoring it at once also keeps later tests from getting this client.
  SetRepositoryClientFactory(previous);
  ASSERT_TRUE(signedOn.InitInstance({{}, 0}));
  CzARNWin32Doc* document = signedOn.GetCurrentDocument();
  ASSERT_NE(document, nullptr);
  ASSERT_NE(document->GetProjectRoot(), nullptr);
  IFormDocument* forms = FormDocumentOf(*document->GetProjectRoot());
  ASSERT_NE(forms, nullptr);
  EXPECT_EQ(forms->GetUserName(), "kim");
}

TEST_F(ApplicationTest, TheSplashPausesBeforeTheMainWindowShows) {
  // The second value is the splash time. With 1800 the splash comes before the frame and ends
  // before the window shows; with the 0 of the plain start there is no splash at all.
  ASSERT_TRUE(app->InitInstance({{}, 1800}));
  EXPECT_EQ(windows.calls,
            (std::vector<std::string>{"splash", "frame", "end splash 1800", "show"}));
}

TEST_F(ApplicationTest, AMainFrameThatCannotBeMadeEndsTheProgram) {
  windows.canMakeFrame = false;
  EXPECT_FALSE(Start());
  EXPECT_EQ(Document(), nullptr);
}

TEST_F(ApplicationTest, AMissingStartupPageShowsTheBars) {
  // Start still succeeds without the page, since it is missed only when the posted help command
  // runs. The bars then appear, so the user is not left with an empty window.
  std::filesystem::remove(folder + "/help/startup.htm");
  ASSERT_TRUE(Start());
  RunPosted();
  EXPECT_EQ(windows.barsShown, true);
}

TEST(CommandLine, NamesTheFileToOpenOrNothing) {
  struct Case {
    std::vector<std::string> arguments;
    CommandLineInfo::Kind kind;
    std::string file;
  };
  // In the third case "-style" is passed over as an option, "plan.zarn" is taken as the first
  // plain argument and "other.zarn" is ignored. Options alone count as no file.
  const Case cases[] = {
      {{}, CommandLineInfo::kNew, ""},
      {{"plan.zarn"}, CommandLineInfo::kOpen, "plan.zarn"},
      {{"-style", "plan.zarn", "other.zarn"}, CommandLineInfo::kOpen, "plan.zarn"},
      {{"--reverse"}, CommandLineInfo::kNew, ""},
  };
  for (const Case& c : cases) {
    const CommandLineInfo info = ParseCommandLine(c.arguments);
    EXPECT_EQ(info.kind, c.kind) << c.file;
    EXPECT_EQ(info.file, c.file);
  }
}

TEST_F(ApplicationTest, AFileOnTheCommandLineOpensOrEndsTheProgram) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app->NewProject("Plan", false));
  const std::string path = folder + "/saved.zarn";
  SaveTo(path);
  ASSERT_TRUE(app->CloseCurrentProject());

  CzARNWin32App second(windows, folder + "/");
  // Both applications share the fixture's windows, so commands posted by the first are dropped
  // before the second starts.
  windows.posted.clear();
  ASSERT_TRUE(second.InitInstance({{path}, 0}));
  ASSERT_NE(second.GetCurrentDocument(), nullptr);
  EXPECT_FALSE(second.IsStartupShown());
  EXPECT_EQ(second.GetCurrentDocument()->GetPathName(), path);
  // The posted command tells the three ways in apart: general help for the start-up project, tool
  // help for a new project, context help for an opened or imported one.
  EXPECT_EQ(windows.posted, std::vector<unsigned>{ID_CONTEXT_HELP});
  EXPECT_EQ(windows.barsShown, true);
  ASSERT_TRUE(second.CloseCurrentProject());

  CzARNWin32App third(windows, folder + "/");
  // A file that cannot be opened ends the start with false; there is no fall-back to the start-up
  // project.
  EXPECT_FALSE(third.InitInstance({{folder + "/missing.zarn"}, 0}));
  EXPECT_EQ(third.GetCurrentDocument(), nullptr);
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes.back().text,
            "Unable to open project\n" + std::string(GetErrorText(ERR_CANT_OPEN_FILE)));
}

TEST_F(ApplicationTest, TheDefaultFolderComesFromTheSettings) {
  // Comment and section lines are passed over, and blanks around the key and value are cut:
  // "DefaultDir = /srv/models " gives "/srv/models".
  WriteSettings("# the user's\n[Settings]\nDefaultDir = /srv/models \nHomePage=\n");
  ASSERT_TRUE(Start());
  EXPECT_EQ(app->GetDefaultFolder(), "/srv/models");
}

// --- New Project -----------------------------------------------------------------------------

TEST_F(ApplicationTest, TheNewProjectDialogChoosesTheMetaModel) {
  ASSERT_TRUE(Start());
  CzARNWin32Doc* startup = Document();

  // An unset choice means that the dialog was cancelled, while an empty string means that it was
  // accepted with nothing chosen. The first just returns false; the second also shows an error.
  windows.dialogChoice.reset();
  EXPECT_FALSE(app->NewProject(nullptr, false)) << "cancelled";
  EXPECT_EQ(Document(), startup);

  windows.dialogChoice = "";
  EXPECT_FALSE(app->NewProject(nullptr, false));
  EXPECT_EQ(BoxTexts().back(),
            std::string("Unable to create project\n") + GetErrorText(ERR_MISSING_META_MODEL));
  EXPECT_EQ(Document(), startup) << "nothing was closed for an empty choice";

  windows.dialogChoice = "Plan";
  windows.posted.clear();
  // Puts a line in the message window so that the count of 0 at the end shows that the new project
  // cleared it.
  messages.lines.AddMessage("from the start-up project", nullptr, nullptr);
  ASSERT_TRUE(app->NewProject(nullptr, false));
  EXPECT_EQ(windows.dialogFolders.back(), folder + "/MetaModels");
  EXPECT_EQ(Root()->GetName(), "untitled");
  EXPECT_EQ(Root()->GetMetaType()->GetMetaModel()->GetName(), "Plan");
  EXPECT_TRUE(app->HasUserProject());
  EXPECT_EQ(windows.barsShown, true);
  EXPECT_EQ(windows.posted, std::vector<unsigned>{ID_TOOL_HELP});
  // One closing after three calls: the cancelled and the empty choice must not have closed any
  // windows.
  EXPECT_EQ(windows.windowClosings, 1) << "the start-up project's windows went with it";
  EXPECT_EQ(messages.lines.GetCount(), 0);
}

TEST_F(ApplicationTest, NewProjectGivesUpAfterThreeFailedInitialisations) {
  ASSERT_TRUE(Start());
  // The help instance, a TEXTBOX, cannot be made, so no project can be initialised.
  const InstanceFactory textBoxes = GetInstanceFactory(TEXTBOX);
  // The factory table is shared by the process, so the old factory is put back right after the
  // call and before the checks, whatever their outcome.
  SetInstanceFactory(TEXTBOX, nullptr);
  const std::size_t before = ui.boxes.size();
  EXPECT_FALSE(app->NewProject("Plan", false));
  SetInstanceFactory(TEXTBOX, textBoxes);
  const std::vector<std::string> all = BoxTexts();
  // Keeps just the boxes shown by this call. Three equal texts stand for three attempts, after
  // which the program gives up with no document, not even the start-up project.
  const std::vector<std::string> texts(all.begin() + static_cast<long>(before), all.end());
  EXPECT_EQ(texts, std::vector<std::string>(
                       3, std::string("Unable to create project\n") + GetErrorText(ERR_CREATION)));
  EXPECT_EQ(Document(), nullptr);
  EXPECT_EQ(app->GetMetaModelRegistry().GetMetaModels().GetCount(), 0)
      << "each attempt gave its meta-model back";
}

// --- Open ------------------------------------------------------------------------------------

struct VersionCase {
  // The version the meta-model has when the project is saved. By the time the file is opened the
  // loaded one is version 3, so 2 is older, 3 equal and 4 newer.
  int fileVersion;
  // Queued in every case, even where no question is expected; the number of boxes shows whether
  // one was asked.
  int answer;
  bool opened;
  std::string box;
  // Compared only when a box is expected, so the 0 of the equal version stands for nothing.
  unsigned style;
};

class OpenVersionTest : public ApplicationFixture,
                        public ::testing::WithParamInterface<VersionCase> {};

TEST_P(OpenVersionTest, TheFilesMetaModelVersionIsCheckedAgainstTheLoadedOne) {
  const VersionCase& c = GetParam();
  DefineMetaModel("Plan", "  version(" + std::to_string(c.fileVersion) + ");\n");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app->NewProject("Plan", false));
  const std::string path = folder + "/versioned.zarn";
  SaveTo(path);
  // The project has to be closed before the meta-model is defined anew, so that opening the file
  // loads version 3 and not the definition still in use.
  ASSERT_TRUE(app->CloseCurrentProject());
  DefineMetaModel("Plan", "  version(3);\n");

  ui.Answer(c.answer);
  EXPECT_EQ(app->OpenProject(path) != nullptr, c.opened);
  EXPECT_EQ(Document() != nullptr, c.opened);
  if (c.box.empty()) {
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
  } else {
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, c.box);
    EXPECT_EQ(ui.boxes[0].style, c.style);
  }
  if (!c.opened) {
    // A refused open must also release the meta-model that it loaded for the version check.
    EXPECT_EQ(app->GetMetaModelRegistry().GetMetaModels().GetCount(), 0);
  }
}

// Shared by the IDNO and IDYES cases: the question is the same, and the answer alone decides
// whether a version 2 file opens.
const std::string kUpgrade =
    "This project was created using an earlier version of the 'Plan' meta-model\n"
    "Do you wish to attempt to upgrade the project";

INSTANTIATE_TEST_SUITE_P(
    Versions, OpenVersionTest,
    ::testing::Values(VersionCase{2, IDNO, false, kUpgrade, MB_YESNO | MB_ICONQUESTION},
                      VersionCase{2, IDYES, true, kUpgrade, MB_YESNO | MB_ICONQUESTION},
                      VersionCase{3, IDOK, true, "", 0},
                      VersionCase{
                          4, IDOK, false,
                          "This project requires 'Version 4' or later of the 'Plan' meta-model\n"
                          "Please upgrade your installation",
                          MB_OK | MB_ICONSTOP}));

TEST_F(ApplicationTest, AFailedOpenLeavesNoProjectAndNoFileOpen) {
  ASSERT_TRUE(Start());
  // Three ways to fail: a file that starts like a project and then breaks off, one with a foreign
  // start, and one that does not exist.
  Write("damaged.zarn", "zARN and then nothing that makes sense");
  Write("stranger.zarn", "PK\x03\x04 not a project at all");
  for (const char* name : {"damaged.zarn", "stranger.zarn", "missing.zarn"}) {
    const int descriptors = OpenDescriptors();
    ui.boxes.clear();
    EXPECT_EQ(app->OpenDocumentFile(folder + "/" + name), nullptr) << name;
    // The project that was open before is not brought back after a failure, so there is no
    // document at all.
    EXPECT_EQ(Document(), nullptr) << name;
    ASSERT_EQ(ui.boxes.size(), 1u) << name;
    EXPECT_EQ(ui.boxes[0].text.rfind("Unable to open project\n", 0), 0u) << ui.boxes[0].text;
    EXPECT_EQ(OpenDescriptors(), descriptors) << name;
  }
}

TEST_F(ApplicationTest, OpenProjectAsksForAFileAndReplacesTheProjectWithItsWindows) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app->NewProject("Plan", false));
  const std::string path = folder + "/orders.zarn";
  SaveTo(path);
  ASSERT_TRUE(app->NewProject("Plan", false));
  // Counted here because Start and the two new projects may have closed windows already; opening
  // the file must add exactly one closing.
  const int closings = windows.windowClosings;

  ScriptedOpenDialog dialog;
  dialog.answer = path;
  app->OnOpenProject();
  ASSERT_EQ(dialog.asked.size(), 1u);
  EXPECT_EQ(dialog.asked[0].filter, "zARN Files (*.zarn)|*.zarn||");
  EXPECT_EQ(dialog.asked[0].defaultExtension, "zarn");
  ASSERT_NE(Root(), nullptr);
  EXPECT_EQ(Document()->GetPathName(), path) << "the untitled project is gone";
  EXPECT_EQ(windows.windowClosings, closings + 1);
  EXPECT_EQ(navigator.root, Document()->GetRootLink());
  EXPECT_EQ(Document()->GetUndoHistory().GetCount(), 0) << "nothing to undo after opening";
}

// --- The save question cancels what would close the project ----------------------------------

TEST_F(ApplicationTest, CancellingTheSaveQuestionKeepsTheProjectOpen) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app->NewProject("Plan", false));
  const std::string saved = folder + "/other.zarn";
  // The saved file and the export are valid, so in the actions below nothing but the cancelled
  // question can stop the open or the import.
  SaveTo(saved);
  const std::string exported = folder + "/other.xml";
  ASSERT_EQ(WriteProjectXmlFile(*Root(), exported), ERR_NONE);
  ScriptedOpenDialog dialog;
  dialog.answer = exported;

  const std::vector<std::pair<const char*, std::function<void()>>> actions = {
      {"new", [&] { app->NewProject("Plan", false); }},
      {"open", [&] { app->OpenDocumentFile(saved); }},
      {"import", [&] { app->OnImportProject(); }},
      {"close", [&] { EXPECT_FALSE(app->CloseCurrentProject()); }},
  };
  for (const auto& [name, action] : actions) {
    CzARNWin32Doc* document = Document();
    CInstance* root = Root();
    // Set again in each round, since the question is expected for a project with changes. The
    // answer is queued for each round too, because one action uses up one answer.
    root->SetDocumentModified(true);
    ui.boxes.clear();
    ui.Answer(IDCANCEL);
    const int descriptors = OpenDescriptors();
    action();
    // Comparing the pointers shows that the same project stayed open, not that an equal one was
    // loaded again.
    EXPECT_EQ(Document(), document) << name;
    EXPECT_EQ(Root(), root) << name;
    ASSERT_EQ(ui.boxes.size(), 1u) << name;
    EXPECT_EQ(ui.boxes[0].text, "Save '" + root->GetName() + "' before closing ?") << name;
    EXPECT_EQ(OpenDescriptors(), descriptors) << name << ": the import's file is closed";
  }
}

// --- Import ----------------------------------------------------------------------------------

TEST_F(ApplicationTest, ImportReadsTheExportIntoANewProject) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app->NewProject("Plan", false));
  // A name other than the default "untitled", so that finding it after the import proves that it
  // came from the file.
  Root()->SetName("Orders");
  const std::string exported = folder + "/orders.xml";
  ASSERT_EQ(WriteProjectXmlFile(*Root(), exported), ERR_NONE);
  ASSERT_TRUE(app->CloseCurrentProject());
  EXPECT_EQ(Document(), nullptr);

  ScriptedOpenDialog dialog;
  dialog.answer = exported;
  windows.posted.clear();
  app->OnImportProject();
  ASSERT_NE(Root(), nullptr);
  EXPECT_EQ(Root()->GetName(), "Orders");
  // The link gets a name of its own, "imported_project", while the root object keeps the "Orders"
  // of the file.
  EXPECT_EQ(Document()->GetRootLink()->GetName(), "imported_project");
  EXPECT_FALSE(app->IsStartupShown());
  EXPECT_EQ(windows.posted, std::vector<unsigned>{ID_CONTEXT_HELP});

  // A file cut off after its header: an error, and no project stays open.
  std::ifstream in(exported, std::ios::binary);
  // The extra parentheses around the first iterator are needed: without them C++ would read the
  // line as the declaration of a function.
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Cuts 20 characters after the start of the first child element, so the header is whole and the
  // failure comes while the children are read, when a project has already been begun.
  Write("broken.xml", whole.substr(0, whole.find("<child") + 20));
  dialog.answer = folder + "/broken.xml";
  ui.boxes.clear();
  app->OnImportProject();
  EXPECT_EQ(Document(), nullptr);
  EXPECT_TRUE(Contains(BoxTexts(), "Unable to import project"));
}

// --- Idle time, the message server, the page size ---------------------------------------------

TEST_F(ApplicationTest, IdleTimeAndServerMessagesGoToTheDocumentUnlessPreviewing) {
  EXPECT_FALSE(app->OnIdle(1)) << "no document";
  ASSERT_TRUE(Start());
  EXPECT_TRUE(app->OnIdle(1));
  // The document is still there, so the false below comes from the print preview alone.
  windows.printPreview = true;
  EXPECT_FALSE(app->OnIdle(1));
}

TEST_F(ApplicationTest, APageSizeChangeIsToldToTheViewsOnce) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(app->GetPageWidth(), 0) << "no printer";
  std::vector<Told> log;
  // The view writes to log, so log is declared first and outlives it.
  FakeForm view("view", log);
  Document()->AddView(&view);
  windows.printerWidth = 1900;
  windows.printerHeight = 2770;
  app->UpdatePageSize();
  // The second call finds the size it already has and must tell the views nothing, which is why
  // the log holds a single entry.
  app->UpdatePageSize();
  EXPECT_EQ(app->GetPageWidth(), 1900);
  EXPECT_EQ(app->GetPageHeight(), 2770);
  EXPECT_EQ(PrintablePageSize(), (CSize{1900, 2770})) << "the diagram views' page breaks";
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].hint, HINT_PAGE_SIZE);
  // The view is a local object; it leaves the document here, before it goes out of scope, so the
  // document keeps no pointer to a dead view.
  Document()->RemoveView(&view);
}

// --- Help pages and web pages ----------------------------------------------------------------

TEST_F(ApplicationTest, GeneralHelpShowsTheProjectsHelpPage) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app->NewProject("Plan", false));
  app->OnGeneralHelp();
  EXPECT_EQ(HelpUrl(), "file://" + folder + "/help/help.htm");
  std::filesystem::remove(folder + "/help/help.htm");
  // Making the project has already shown the bars, so the record is emptied: the true below can
  // then come only from the help page that was not found.
  windows.barsShown.reset();
  app->OnGeneralHelp();
  EXPECT_EQ(windows.barsShown, true);
}

TEST_F(ApplicationTest, ContextHelpShowsTheMetaModelsToolPage) {
  // Placed in the help folder of the meta-model itself, unlike the general pages, which are in the
  // help folder of the program.
  Write("MetaModels/Plan/help/tool.htm", "<html>tool</html>");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app->NewProject("Plan", false));
  app->OnContextSensitiveHelp();
  EXPECT_EQ(HelpUrl(), "file://" + folder + "/MetaModels/Plan/help/tool.htm");
}

TEST_F(ApplicationTest, WebPagesOpenOnlyWebAddressesFromTheSettings) {
  WriteSettings(
      "HomePage=https://example.org/zarn\nNewsPage=mailto:news@example.org\n"
      "FaqPage=file:///etc/passwd\n");
  ASSERT_TRUE(Start());
  FakeShell shell;
  struct Case {
    int page;
    int shellResult;
    std::vector<std::string> opened;
    error_t error;
  };
  // Web and mail addresses are handed to the shell. In the third case the shell is reached but
  // finds no application, so there is both an opened address and an error; the file address is
  // refused before the shell sees it.
  const Case cases[] = {
      {WEB_HOME, SHELL_OPENED, {"https://example.org/zarn"}, ERR_NONE},
      {WEB_NEWS, SHELL_OPENED, {"mailto:news@example.org"}, ERR_NONE},
      {WEB_HOME, SHELL_NO_ASSOCIATION, {"https://example.org/zarn"}, ERR_NO_ASSOCIATED_APPLICATION},
      {WEB_FAQ, SHELL_OPENED, {}, ERR_URL_NOT_FOUND},
  };
  for (const Case& c : cases) {
    shell.opened.clear();
    shell.result = c.shellResult;
    ui.boxes.clear();
    app->OpenWebPage(c.page);
    EXPECT_EQ(shell.opened, c.opened) << c.page;
    if (c.error == ERR_NONE) {
      EXPECT_TRUE(ui.boxes.empty()) << c.page;
    } else {
      ASSERT_EQ(ui.boxes.size(), 1u) << c.page;
      EXPECT_EQ(ui.boxes[0].text, std::string("Unable to access URL\n") + GetErrorText(c.error));
    }
  }
}

TEST_F(ApplicationTest, AWebPageWithoutAnAddressNamesTheSettingToFill) {
  // Covers three ways to have no address: HomePage is empty, NewsPage has just blanks, and
  // FreeStuffPage is not in the file at all.
  WriteSettings("HomePage=\nNewsPage =   \nFaqPage=https://example.org/faq\n");
  ASSERT_TRUE(Start());
  FakeShell shell;
  const std::pair<int, std::string> cases[] = {
      {WEB_HOME, "HomePage"}, {WEB_NEWS, "NewsPage"}, {WEB_FREE_STUFF, "FreeStuffPage"}};
  for (const auto& [page, key] : cases) {
    ui.boxes.clear();
    app->OpenWebPage(page);
    EXPECT_TRUE(shell.opened.empty()) << key;
    ASSERT_EQ(ui.boxes.size(), 1u) << key;
    EXPECT_EQ(ui.boxes[0].text, "Unable to access URL\nNo address is set for this page: add a "
                                "line " + key + "=<address> to " + folder +
                                "/config/zarn-tandrel/settings.ini");
    EXPECT_EQ(ui.boxes[0].caption, "ZARN-Tandrel");
  }
}

// --- When the project commands are enabled ---------------------------------------------------

TEST_F(ApplicationTest, SaveAndMailNeedAUserProjectAndMailAComposer) {
  FakeMailer mailer;
  ASSERT_TRUE(Start());
  EXPECT_FALSE(app->CanSaveProject()) << "the start-up project";
  EXPECT_FALSE(app->CanMailProject());
  ASSERT_TRUE(app->NewProject("Plan", false));
  EXPECT_TRUE(app->CanSaveProject());
  EXPECT_TRUE(app->CanMailProject());
  // Takes the composer away and leaves the project as it is, so the change in the answer comes
  // from the mailer alone.
  mailer.available = false;
  EXPECT_FALSE(app->CanMailProject());
  ASSERT_TRUE(app->CloseCurrentProject());
  EXPECT_FALSE(app->CanSaveProject());
}

TEST_F(ApplicationTest, UndoNeedsTwoStatesAndRedoAnUndo) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app->NewProject("Plan", false));
  auto* root = dynamic_cast<CDocumentInstance*>(Root());
  ASSERT_NE(root, nullptr);
  EXPECT_FALSE(app->CanUndo()) << "nothing stored yet";
  EXPECT_FALSE(app->CanRedo());
  for (const char* name : {"first", "second"}) {
    Root()->SetName(name);
    static_cast<CDocumentInstance*>(Root())->SetTouched(true);
    // The idle call stores the touched state in the history. After two rounds it holds "first" and
    // "second", the least that gives undo a state to go back to.
    app->OnIdle(3);
  }
  ASSERT_EQ(Document()->GetUndoHistory().GetCount(), 2);
  EXPECT_TRUE(app->CanUndo());
  EXPECT_FALSE(app->CanRedo());
  app->OnUndo();
  EXPECT_EQ(Root()->GetName(), "first");
  EXPECT_TRUE(app->CanRedo());
  EXPECT_FALSE(app->CanUndo()) << "one state before the current one is left: the first";

  // A change that idle work has not stored yet: the undo keys must take it back, and a redo
  // must not put the undone state over it.
  Root()->SetName("third");
  // Touched without an idle call, so "third" is not in the history yet. Undo must be offered
  // nevertheless, though a moment ago nothing was left to undo.
  static_cast<CDocumentInstance*>(Root())->SetTouched(true);
  EXPECT_TRUE(app->CanUndo());
  EXPECT_FALSE(app->CanRedo());
  // Must do nothing: a redo here would put "second" over the new name. The undo that follows goes
  // back to "first", and the redo after it brings "third", not "second".
  app->OnRedo();
  EXPECT_EQ(Root()->GetName(), "third");
  app->OnUndo();
  EXPECT_EQ(Root()->GetName(), "first");
  EXPECT_TRUE(app->CanRedo());
  app->OnRedo();
  EXPECT_EQ(Root()->GetName(), "third") << "the change came back; the state it replaced is gone";
  EXPECT_FALSE(app->CanRedo());
}

TEST_F(ApplicationTest, CloseProjectEndsWithTheStartupProject) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app->NewProject("Plan", false));
  // Unlike CloseCurrentProject, which leaves no document, this command goes on to show the
  // start-up project again.
  app->OnCloseProject();
  ASSERT_NE(Document(), nullptr);
  EXPECT_TRUE(app->IsStartupShown());
  EXPECT_EQ(app->GetMetaModelRegistry().FindMetaModel("Plan"), nullptr) << "released and purged";
}

}  // namespace
}  // namespace zarn::testing
