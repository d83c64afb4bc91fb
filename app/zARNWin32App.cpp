// The application object's members, start-up, idle time, help and web pages, and page size.
#include "app/zARNWin32App.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <new>
#include <utility>

#include "app/HelpPages.h"
#include "app/ShellErrors.h"
#include "app/TmlBuiltins.h"
#include "app/zARNWin32Doc.h"
#include "base/zARNPLError.h"
#include "diagram/DiagramDisplay.h"
#include "diagram/DrawableTypeFactories.h"
#include "diagram/ImageDefinitions.h"
#include "diagram/ShapeDefinitions.h"
#include "forms/FormDefinitions.h"
#include "forms/Report.h"
#include "model/InstanceSeams.h"
#include "model/define/TdlBuiltins.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/UserInterface.h"
#include "platform/Url.h"

namespace zarn {
namespace {

CzARNWin32App* g_current = nullptr;

// The settings that hold the web pages' addresses, by page number.
const char* WebPageKey(int page) {
  switch (page) {
    case WEB_HOME: return "HomePage";
    case WEB_FREE_STUFF: return "FreeStuffPage";
    case WEB_FAQ: return "FaqPage";
    case WEB_NEWS: return "NewsPage";
    default: return nullptr;
  }
}

// The diagram views' page breaks follow the printer's page.
CSize ApplicationPageSize() {
  const CzARNWin32App* app = CzARNWin32App::Current();
  return app != nullptr ? CSize{app->GetPageWidth(), app->GetPageHeight()} : CSize{};
}

}  // namespace

CommandLineInfo ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLineInfo info;
  for (const std::string& argument : arguments) {
    if (argument.empty() || argument.front() == '-') continue;
    info.kind = CommandLineInfo::kOpen;
    info.file = argument;
    break;
  }
  return info;
}

std::vector<std::string> ListMetaModelFolders(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    std::error_code kindError;
    if (name.empty() || name.front() == '.' || !entry->is_directory(kindError)) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

std::vector<ServiceRegistration>& ServiceRegistrations() {
  static std::vector<ServiceRegistration> registrations;
  return registrations;
}

}  // namespace

void AddServiceRegistration(ServiceRegistration registration) {
  std::vector<ServiceRegistration>& registrations = ServiceRegistrations();
  if (std::find(registrations.begin(), registrations.end(), registration) == registrations.end())
    registrations.push_back(registration);
}

// --- Members -------------------------------------------------------------------------------

CzARNWin32App::CzARNWin32App(IApplicationWindows& windows, std::string programFolder)
    : registry_(&interpreter_), repository_(MakeRepositoryClient()), windows_(windows) {
  programFolder_ = programFolder.empty() ? ProgramFolder() : std::move(programFolder);
  if (!programFolder_.empty() && programFolder_.back() != '/') programFolder_ += '/';
  registry_.SetMetaModelsFolder(GetMetaModelsDir());
  g_current = this;
}

CzARNWin32App::~CzARNWin32App() {
  DropDocument();
  repository_->SignOff();
  UnregisterServices();
  if (g_current == this) g_current = nullptr;
}

CzARNWin32App* CzARNWin32App::Current() { return g_current; }

void CzARNWin32App::RegisterServices() {
  SetEventInterpreter(&interpreter_);
  interpreter_.SetRunObserver(&navigatorHold_);
  RegisterTdlBuiltins(interpreter_);
  RegisterTmlBuiltins(interpreter_);
  // The diagram layer's kinds, instances, shapes and images; the forms layer's form items, and
  // the forms' way to the document of the object a form shows.
  RegisterDrawableTypeFactories(registry_);
  RegisterDrawableInstanceFactories();
  RegisterShapeDefinitions();
  RegisterImageDefinitions();
  SetFormDefinitions(&FormItemDefinitions());
  SetReportDefinitions(&ReportItemDefinitions());
  SetFormDocumentFinder(&CzARNWin32Doc::OfFormObject);
  SetPageSizeSource(&ApplicationPageSize);
  for (ServiceRegistration registration : ServiceRegistrations()) registration();
  registered_ = true;
}

void CzARNWin32App::UnregisterServices() {
  if (!registered_) return;
  if (EventInterpreter() == &interpreter_) SetEventInterpreter(nullptr);
  interpreter_.SetRunObserver(nullptr);
  if (FormDefinitions() == &FormItemDefinitions()) SetFormDefinitions(nullptr);
  if (ReportDefinitions() == &ReportItemDefinitions()) SetReportDefinitions(nullptr);
  SetFormDocumentFinder(nullptr);
  SetPageSizeSource(nullptr);
  registered_ = false;
}

bool CzARNWin32App::HasUserProject() const { return document_ != nullptr && !startupShown_; }

// --- Start-up ------------------------------------------------------------------------------

bool CzARNWin32App::InitInstance(const StartupOptions& options) {
  const CommandLineInfo commandLine = ParseCommandLine(options.arguments);
  const bool splash = options.splashMilliseconds > 0;
  if (splash) windows_.ShowSplash();
  RegisterServices();
  clipboardFormat_ = kClipboardFormatName;
  StartWinSock();
  // The shell learns of project files from the desktop entry and MIME type installed with the
  // program: nothing is registered here.
  started_ = true;
  helpFolder_ = programFolder_ + "help";
  if (!windows_.CreateMainFrame()) {
    if (splash) windows_.EndSplash(0);
    return false;
  }
  if (splash) windows_.EndSplash(options.splashMilliseconds);
  windows_.ShowMainFrame();
  if (commandLine.kind == CommandLineInfo::kOpen) {
    if (OpenProject(commandLine.file) == nullptr) return false;
  } else {
    NewProject(kStartupProjectName, true);
  }
  UpdatePageSize();
  if (const std::optional<std::string> folder = ReadSetting("DefaultDir")) defaultFolder_ = *folder;
  return true;
}

// --- Idle time and the message server ----------------------------------------

void CzARNWin32App::NavigatorHold::RunBegins() {
  held_ = &DocumentNavigator();
  held_->HoldRefreshes();
}

void CzARNWin32App::NavigatorHold::RunEnded() noexcept {
  IDocumentNavigator* held = std::exchange(held_, nullptr);
  // A Navigator that went during the run is not reached; its successor was never held.
  if (held != &DocumentNavigator()) return;
  try {
    held->ReleaseRefreshes();
  } catch (const std::bad_alloc&) {
    // The items stay as they were; the next refresh or rebuild brings them up to date.
  }
}

bool CzARNWin32App::OnIdle(long count) {
  // Refreshes held by a script that waits in a modal loop are done while the user looks.
  DocumentNavigator().FlushRefreshes();
  // The first pass is the window layer's own (the bars' update), which wants more time.
  if (count <= 0) return true;
  if (document_ != nullptr && !windows_.IsPrintPreview()) return document_->IdleWork(count);
  return false;
}

void CzARNWin32App::DispatchServerMessages() {
  if (document_ != nullptr && !windows_.IsPrintPreview()) document_->ProcessServerMessages();
}

// --- Help ----------------------------------------------------------------------------------

bool CzARNWin32App::MakeHelpUrl(std::string& page, bool mustExist) const {
  return zarn::MakeHelpUrl(helpFolder_, page, mustExist);
}

void CzARNWin32App::OnGeneralHelp() {
  if (document_ == nullptr) return;
  const error_t shown = startupShown_ ? document_->ShowHelp("/startup.htm", true)
                                      : document_->ShowHelp("/help.htm", false);
  if (shown != ERR_NONE) windows_.ShowBars(true);
}

void CzARNWin32App::ShowHelpPage(const char* metaModelPage, bool maximise) {
  if (document_ == nullptr) return;
  if (startupShown_ && document_->ShowHelp("/startup.htm", true) != ERR_NONE)
    windows_.ShowBars(true);
  // The document may have gone meanwhile: a help page's scripts can close the project.
  if (document_ == nullptr) return;
  if (CInstance* root = document_->GetProjectRoot())
    document_->ShowMetaModelHelp(root, metaModelPage, maximise);
}

void CzARNWin32App::OnToolSpecificHelp() { ShowHelpPage("/startup.htm", true); }

void CzARNWin32App::OnContextSensitiveHelp() { ShowHelpPage("/tool.htm", false); }

// --- Web pages, the About box, the page size -----------------------------------------------

namespace {

// The box of a web page whose setting is empty: which line of which file gives its address.
void ShowUnsetWebPage(const std::string& key) {
  std::string file = SettingsFilePath();
  if (file.empty()) file = "settings.ini";
  UserInterface().MessageBox(std::string(CzARNWin32App::kUrlFailure) +
                                 "\nNo address is set for this page: add a line " + key +
                                 "=<address> to " + file,
                             kApplicationTitle, MB_ICONSTOP | MB_OK, BoxOwner::MainWindow);
}

}  // namespace

void CzARNWin32App::OpenWebPage(int page) {
  const char* key = WebPageKey(page);
  const std::optional<std::string> address = key ? ReadSetting(key) : std::nullopt;
  // The settings file holds the addresses in place of the program's own, and ships with none.
  if (key != nullptr && address.value_or("").empty()) {
    ShowUnsetWebPage(key);
    return;
  }
  error_t result = ERR_URL_NOT_FOUND;
  // A settings file must not make the Help menu start programs.
  if (address && IsWebAddress(*address)) result = ShellExecuteErrorToCode(Shell().Open(*address));
  if (result != ERR_NONE) ShowErrorWithMessage(result, kUrlFailure);
}

void CzARNWin32App::OnAppAbout() { windows_.RunAboutBox(); }

void CzARNWin32App::UpdatePageSize() {
  int width = 0;
  int height = 0;
  windows_.GetPrintableArea(width, height);
  if (width == pageWidth_ && height == pageHeight_) return;
  pageWidth_ = width;
  pageHeight_ = height;
  if (document_ != nullptr) document_->UpdateAllViews(nullptr, HINT_PAGE_SIZE, nullptr);
}

}  // namespace zarn
