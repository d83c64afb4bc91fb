// CzARNWin32App: the one application object. It owns the long-lived services (the interpreter,
// the meta-model registry, the repository client), starts the program and keeps the one open
// project document, and sequences the project lifecycle: new, open, import, close, the help
// pages, the web pages and the page size. The windows it needs are reached through
// IApplicationWindows, which the window layer implements and tests fake.
// Files: zARNWin32App.cpp (members, start-up, idle, help, web pages, page size),
// zARNWin32AppProjects.cpp (new, open, import and close), zARNWin32AppCommands.cpp (the project
// commands on the open project and the rules that enable them).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/DocumentSeams.h"
#include "model/MetaModelRegistry.h"
#include "platform/Command.h"
#include "script/ScriptInterpreter.h"

namespace zarn {

class CFile;
class CLinkRecord;
class CMetaModel;
class CXmlStream;
class CzARNWin32Doc;

// The project commands of the menus (with the class library's in platform/Command.h), the tool
// help that the application posts to itself, the four commands that nothing sends, and the one
// that the message server posts to the main window.
enum : unsigned {
  ID_SAVE_PROJECT = 32809,
  ID_SAVE_PROJECT_AS = 32810,
  ID_CLOSE_PROJECT = 32811,
  ID_PUBLISH_PROJECT = 32812,
  ID_EXPORT_PROJECT = 32813,
  ID_DELETE_PROJECT = 32814,
  ID_CHANGE_PERMISSIONS = 32815,
  ID_EXPORT_XMI = 32816,
  ID_IMPORT_PROJECT = 32820,
  ID_VIEW_NAVIGATOR = 32821,
  ID_VIEW_MESSAGE_WINDOW = 32824,
  ID_COMMS_MESSAGE = 32825,
  ID_HOME_PAGE = 32852,
  ID_NEWS_PAGE = 32853,
  ID_FAQ_PAGE = 32854,
  ID_FREE_STUFF_PAGE = 32855,
  ID_TOOL_HELP = 32856,
  ID_GENERAL_HELP = 32880,
};

// The two docking bars.
enum : int { BAR_NAVIGATOR = 0, BAR_MESSAGE_WINDOW = 1 };

// A registration of the services layer (its instance classes, the handlers it puts in the
// application's slots), which lies above this one: the program hands each over before
// start-up, and the application's start-up runs them in that order. Adding one twice adds it
// once.
using ServiceRegistration = void (*)();
void AddServiceRegistration(ServiceRegistration registration);

// The web pages of the Help menu, by number.
enum web_page_t : int { WEB_HOME = 1, WEB_FREE_STUFF = 2, WEB_FAQ = 3, WEB_NEWS = 4 };

// The windows that the application drives. The window layer implements them; until then (and
// in core tests) a fake stands in.
class IApplicationWindows {
 public:
  virtual ~IApplicationWindows() = default;
  // The splash screen, modeless; then, after pauseMilliseconds during which events are handled
  // (never a sleep), its end.
  virtual void ShowSplash() = 0;
  virtual void EndSplash(int pauseMilliseconds) = 0;
  // The main frame (menu 128); false when it cannot be made.
  virtual bool CreateMainFrame() = 0;
  virtual void ShowMainFrame() = 0;
  virtual bool IsPrintPreview() const = 0;
  // Shows or hides the Navigator and the Message Window together.
  virtual void ShowBars(bool show) = 0;
  // The command runs later on the user-interface thread, through the application's OnCommand.
  // Any thread may post.
  virtual void PostCommand(unsigned id) = 0;
  // call runs later on the user-interface thread; any thread may post.
  virtual void PostCall(std::function<void()> call) = 0;
  // The New Project dialog over the meta-model folder: true on OK, with the chosen name ("" for
  // none), false when cancelled.
  virtual bool RunNewProjectDialog(const std::string& metaModelsFolder, std::string& choice) = 0;
  virtual void RunAboutBox() = 0;
  virtual void RunPrintSetup() = 0;
  // The Navigator and the Message Window one at a time.
  virtual bool IsBarVisible(int bar) const = 0;
  virtual void ShowBar(int bar, bool show) = 0;
  // Closes every window that shows the document.
  virtual void CloseDocumentWindows(CzARNWin32Doc& document) = 0;
  // Deletes a document whose windows were closed, once those windows are gone: their views
  // let go of it when they go.
  virtual void DisposeDocument(std::unique_ptr<CzARNWin32Doc> document) = 0;
  // The default printer's printable area in 0.1 mm; 0 by 0 without a printer.
  virtual void GetPrintableArea(int& width, int& height) = 0;
};

// What start-up is told.
struct StartupOptions {
  // The program's arguments after its name.
  std::vector<std::string> arguments;
  // The splash's pause; 0 shows no splash.
  int splashMilliseconds = 1800;
};

// How the command line asks the program to start.
struct CommandLineInfo {
  enum Kind { kNew, kOpen };
  Kind kind = kNew;
  std::string file;
};

// `zarn [file]`: no argument starts a new (the start-up) project, a first argument that is no
// option names the file to open; options (starting with "-") are the toolkit's and skipped.
CommandLineInfo ParseCommandLine(const std::vector<std::string>& arguments);

// The New Project dialog's entries: the sub-folders of folder whose names do not begin with
// ".", in byte order.
std::vector<std::string> ListMetaModelFolders(const std::string& folder);

class CzARNWin32App final : public IProjectApplication, public ICommandTarget {
 public:
  static constexpr const char* kStartupProjectName = "__Startup";
  static constexpr const char* kNewProjectName = "untitled";
  static constexpr const char* kImportedProjectName = "imported_project";
  static constexpr const char* kRootTypeName = "Project";
  static constexpr const char* kClipboardFormatName = "CF_ZARN_OSTRAVINE";
  static constexpr const char* kProjectFileFilter = "zARN Files (*.zarn)|*.zarn||";
  static constexpr const char* kCreateFailure = "Unable to create project";
  static constexpr const char* kOpenFailure = "Unable to open project";
  static constexpr const char* kUrlFailure = "Unable to access URL";
  static constexpr const char* kSaveFailure = "Unable to save file";
  static constexpr const char* kMailFailure = "Unable to mail the project";
  static constexpr const char* kExportFailure = "Unable to export project";
  static constexpr const char* kPublishFailure = "Unable to publish the project";
  static constexpr const char* kDeleteFailure = "Unable to delete the project";
  static constexpr const char* kPermissionsFailure = "Unable to change permissions";
  // Attempts of one New Project while the new document's initialisation keeps failing.
  static constexpr int kNewProjectAttempts = 3;

  // programFolder: where "MetaModels" and "help" are looked for, with its trailing "/"; empty
  // takes the running program's folder.
  explicit CzARNWin32App(IApplicationWindows& windows, std::string programFolder = {});
  // Closes what is open without asking, signs the repository client off and takes back what
  // start-up registered.
  ~CzARNWin32App() override;
  CzARNWin32App(const CzARNWin32App&) = delete;
  CzARNWin32App& operator=(const CzARNWin32App&) = delete;

  // The application object while it lives; null before and after.
  static CzARNWin32App* Current();

  // --- Start-up, idle time and the message server

  // The start-up steps; false ends the program (no main frame, or a file that cannot be opened).
  bool InitInstance(const StartupOptions& options);
  // With a current document and no print preview, the document's idle work decides.
  bool OnIdle(long count);
  void DispatchServerMessages();

  // --- The command table: the end of the routing chain

  bool HandlesCommand(unsigned id) const override;
  void OnCommand(unsigned id) override;
  // Enables and checks each command of the table by its rule; Mail is removed without a
  // composer.
  bool OnUpdateCommand(CCmdUI& ui) override;

  // --- The project lifecycle

  // name null: the New Project dialog chooses. Returns whether a project was made.
  bool NewProject(const char* metaModelName, bool startup);
  // The project file at path, with the meta-model its header names; null on any failure, and
  // then no project is open.
  CzARNWin32Doc* OpenProject(const std::string& path);
  // The shell's open: the open project is closed first (null when that is refused).
  CzARNWin32Doc* OpenDocumentFile(const std::string& path);
  // The file dialog, then OpenDocumentFile on the chosen path.
  void OnOpenProject();
  void OnImportProject();
  // True when no project is open afterwards; a refused save question gives false.
  bool CloseCurrentProject();

  // --- Commands on the open project (errors shown with their action texts)

  // Closes the project, then opens the start-up project.
  void OnCloseProject();
  // A failure is shown under failureText (the Navigator gives its own).
  void OnSaveProject(const char* failureText = kSaveFailure);
  void OnSaveProjectAs(const char* failureText = kSaveFailure);
  void OnMailProject();
  void OnExportProject();
  void OnPublishProject();
  // Asks first; on success the project is closed and no other opened.
  void OnDeleteProject();
  void OnChangePermissions();
  void OnExportXmi();
  void OnUndo();
  void OnRedo();
  void OnPrintSetup();
  // Shows the bar when hidden, hides it when shown.
  void ToggleBar(int bar);
  // Shows the bar when hidden.
  void ShowBar(int bar);

  // --- When the commands are enabled

  // The root has a link record, and it or a linked document it reaches is editable.
  bool CanSaveProject();
  // The history holds more than one state.
  bool CanUndo() const;
  bool CanRedo() const;
  // Mail is offered only where there is a composer.
  static bool IsMailAvailable();
  bool CanMailProject() const { return HasUserProject() && IsMailAvailable(); }

  // --- Help, web pages, printing

  void OnGeneralHelp();
  void OnToolSpecificHelp();
  void OnContextSensitiveHelp();
  // Opens the web page's address from the settings ("HomePage", "FreeStuffPage", "FaqPage",
  // "NewsPage"); only http, https and mailto addresses are handed to the desktop. A page
  // whose setting is empty or missing gets a box naming the setting and the file.
  void OpenWebPage(int page);
  void OnAppAbout();
  void UpdatePageSize();
  std::string GetMetaModelsDir() const { return programFolder_ + "MetaModels"; }
  // page made the "file://" address of that page of the help folder; with mustExist, false
  // when its file cannot be read.
  bool MakeHelpUrl(std::string& page, bool mustExist) const;
  // The platform's sockets need no start: true.
  bool StartWinSock() { return true; }

  // --- What the members hold

  CScriptInterpreter& GetInterpreter() { return interpreter_; }
  CMetaModelRegistry& GetMetaModelRegistry() override { return registry_; }
  CzARNWin32Doc* GetCurrentDocument() const { return document_.get(); }
  bool IsStarted() const { return started_; }
  bool IsStartupShown() const { return startupShown_; }
  int GetPageWidth() const { return pageWidth_; }
  int GetPageHeight() const { return pageHeight_; }
  const std::string& GetClipboardFormat() const { return clipboardFormat_; }
  std::string GetHelpFolder() const override { return helpFolder_; }
  std::string GetUserName() const override { return repository_->GetUserName(); }
  const std::string& GetProgramFolder() const { return programFolder_; }
  std::string GetDefaultFolder() const override { return defaultFolder_; }
  void ClearDefaultFolder() override { defaultFolder_.clear(); }
  // A project other than the start-up project is open.
  bool HasUserProject() const;

 private:
  void RegisterServices();
  void UnregisterServices();
  // One attempt of NewProject with the chosen meta-model: 1 made, 0 ended, -1 initialisation
  // failed (another attempt may follow).
  int TryNewProject(const std::string& metaModelName, bool startup);
  // The registry's meta-model with one more use; null when there is none.
  CMetaModel* TakeMetaModel(const std::string& name, bool& created);
  // A new document for the meta-model; a new meta-model's program gets it as its model. Null,
  // with the meta-model's use given back, when none can be made.
  std::unique_ptr<CzARNWin32Doc> MakeDocument(CMetaModel& metaModel, bool created);
  // The document becomes the current one and the Navigator shows its project.
  void InstallDocument(std::unique_ptr<CzARNWin32Doc> document, bool startup);
  // Open and import end alike: the bars shown and the context help posted.
  void FinishOpening(std::unique_ptr<CzARNWin32Doc> document);
  error_t ReadHeader(const std::string& path, std::string& metaModelName, int& version);
  bool AcceptsMetaModelVersion(const CMetaModel& metaModel, int fileVersion);
  void DropDocument();
  // The open project's root record; null without a user project.
  CLinkRecord* UserRootRecord() const;
  // The document's path name (and so the title) becomes the root's name, the path of the file
  // it was last saved to.
  void FollowRootFile();
  // Tool and context help: the start-up page while the start-up project is shown, then the
  // meta-model's page for the project root.
  void ShowHelpPage(const char* metaModelPage, bool maximise);

  // The Navigator's refreshes wait while a script runs and are done once at its end.
  class NavigatorHold final : public IScriptRunObserver {
   public:
    void RunBegins() override;
    void RunEnded() noexcept override;

   private:
    IDocumentNavigator* held_ = nullptr;
  };

  // Built in this order, destroyed in reverse.
  NavigatorHold navigatorHold_;
  CScriptInterpreter interpreter_;
  CMetaModelRegistry registry_;
  std::unique_ptr<IRepositoryClient> repository_;

  IApplicationWindows& windows_;
  bool started_ = false;
  std::unique_ptr<CzARNWin32Doc> document_;
  bool startupShown_ = false;
  int pageWidth_ = 0;
  int pageHeight_ = 0;
  std::string clipboardFormat_;
  std::string helpFolder_;
  std::string programFolder_;
  std::string defaultFolder_;
  bool registered_ = false;
};

}  // namespace zarn
