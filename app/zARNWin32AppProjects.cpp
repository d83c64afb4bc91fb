// The project lifecycle of the application object: new, open, import and close. Every path
// that opens a project first closes the open one with its windows, so at most one is open, and
// a failed open or import leaves none.
#include <cstdio>
#include <new>

#include "app/MessageLines.h"
#include "app/zARNWin32App.h"
#include "app/zARNWin32Doc.h"
#include "base/DataStream.h"
#include "base/XmlStream.h"
#include "model/InstanceSeams.h"
#include "model/MetaModel.h"
#include "model/Relationship.h"
#include "model/files/ProjectFile.h"
#include "model/files/XmlProject.h"
#include "platform/File.h"
#include "platform/OpenFileDialog.h"
#include "platform/UserInterface.h"

namespace zarn {
namespace {

// The class library's text for a document it cannot create.
constexpr const char* kCannotCreateDocument = "Failed to create empty document.";

// Only the first "%s" is replaced, and the name goes in as plain text, so a percent sign inside it
// is never read as a format. The format must contain "%s": without one, find returns npos and
// replace throws.
std::string Formatted(const char* format, const std::string& name) {
  std::string text(format);
  text.replace(text.find("%s"), 2, name);
  return text;
}

// A document that holds no project goes with the meta-model use taken for it.
void DiscardDocument(std::unique_ptr<CzARNWin32Doc>& document, CMetaModel& metaModel, bool created,
                     CMetaModelRegistry& registry) {
  // MakeDocument pointed the script program at this document only when created was set. The
  // pointer is raw, so it is cleared before the document is destroyed.
  if (created) metaModel.GetScriptProgram().SetModel(nullptr);
  metaModel.Release();
  document.reset();
  registry.PurgeReleasedMetaModels();
}

}  // namespace

// --- Documents -----------------------------------------------------------------------------

CMetaModel* CzARNWin32App::TakeMetaModel(const std::string& name, bool& created) {
  // A non-null result is a use of the meta-model that the caller owes back through Release.
  // MakeDocument gives it back itself when it fails, and DiscardDocument does so for later
  // failures.
  created = false;
  CWaitCursorScope wait;
  return registry_.CreateMetaModel(name, created);
}

// Null means the user has been told and the meta-model use is already released, so callers just
// return; a second Release would give back a use they don't hold.
std::unique_ptr<CzARNWin32Doc> CzARNWin32App::MakeDocument(CMetaModel& metaModel, bool created) {
  std::unique_ptr<CzARNWin32Doc> document;
  try {
    document = std::make_unique<CzARNWin32Doc>(*this);
  } catch (const std::bad_alloc&) {
    AppMessageBox(kCannotCreateDocument, MB_OK | MB_ICONSTOP);
    metaModel.Release();
    return nullptr;
  }
  if (created) metaModel.GetScriptProgram().SetModel(document.get());
  return document;
}

void CzARNWin32App::InstallDocument(std::unique_ptr<CzARNWin32Doc> document, bool startup) {
  // The assignment would destroy a document still held here without the window closing and form
  // release of DropDocument, so document_ must be empty by now.
  document_ = std::move(document);
  DocumentNavigator().SetRoot(document_->GetRootLink());
  startupShown_ = startup;
}

void CzARNWin32App::FinishOpening(std::unique_ptr<CzARNWin32Doc> document) {
  InstallDocument(std::move(document), false);
  windows_.ShowBars(true);
  windows_.PostCommand(ID_CONTEXT_HELP);
}

void CzARNWin32App::DropDocument() {
  if (document_ == nullptr) return;
  // Order matters: the windows close and the forms let go while the document is still alive, then
  // it is handed over, and the purge of released meta-models comes last.
  windows_.CloseDocumentWindows(*document_);
  document_->LetGoOfForms();
  windows_.DisposeDocument(std::move(document_));
  startupShown_ = false;
  registry_.PurgeReleasedMetaModels();
}

bool CzARNWin32App::CloseCurrentProject() {
  if (document_ == nullptr) return true;
  // A refused or failed save, or a script still waiting, leaves the document installed, so callers
  // must give up when this returns false.
  if (!document_->CloseProject()) return false;
  DropDocument();
  return true;
}

// --- New -----------------------------------------------------------------------------------

bool CzARNWin32App::NewProject(const char* metaModelName, bool startup) {
  std::string chosen;
  if (metaModelName == nullptr) {
    // Leaving the dialog with false ends quietly; only an accepted dialog without a name is
    // reported as an error.
    if (!windows_.RunNewProjectDialog(GetMetaModelsDir(), chosen)) return false;
    if (chosen.empty()) {
      ShowErrorWithMessage(ERR_MISSING_META_MODEL, kCreateFailure);
      return false;
    }
  } else {
    chosen = metaModelName;
  }
  // A meta-model whose projects cannot be initialised would otherwise ask for ever.
  for (int attempt = 0; attempt < kNewProjectAttempts; ++attempt) {
    const int outcome = TryNewProject(chosen, startup);
    // 1 is success and 0 gives up at once; only -1, a failed initialisation, goes round again.
    // Each such failure has shown its own message, so running out of attempts adds none.
    if (outcome >= 0) return outcome == 1;
  }
  return false;
}

int CzARNWin32App::TryNewProject(const std::string& metaModelName, bool startup) {
  // The old project goes before the meta-model is taken, so a later failure leaves none open. On a
  // repeated attempt nothing is open and this succeeds at once.
  if (!CloseCurrentProject()) return 0;
  bool created = false;
  CMetaModel* metaModel = TakeMetaModel(metaModelName, created);
  if (metaModel == nullptr) return 0;
  std::unique_ptr<CzARNWin32Doc> document = MakeDocument(*metaModel, created);
  if (document == nullptr) return 0;
  if (const error_t failed =
          document->InitNewProject(kNewProjectName, metaModel, kRootTypeName, 0, true);
      failed != ERR_NONE) {
    ShowErrorWithMessage(failed, kCreateFailure);
    DiscardDocument(document, *metaModel, created, registry_);
    return -1;
  }
  ClearMessageLines();
  InstallDocument(std::move(document), startup);
  windows_.ShowBars(!startup);
  windows_.PostCommand(startup ? ID_GENERAL_HELP : ID_TOOL_HELP);
  return 1;
}

// --- Open ----------------------------------------------------------------------------------

error_t CzARNWin32App::ReadHeader(const std::string& path, std::string& metaModelName,
                                  int& version) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return ERR_CANT_OPEN_FILE;
  CDataStream stream;
  // Two results are kept apart: what RunProjectFileWork reports and what OpenFile returns inside
  // it. The first takes precedence, and the header is read only when both are ERR_NONE.
  error_t opened = ERR_NONE;
  error_t result = RunProjectFileWork(
      [&] { opened = stream.OpenFile(&file, CArchive::load, false, kProjectFileBufferSize); });
  if (result == ERR_NONE) result = opened;
  if (result == ERR_NONE) result = ReadProjectHeader(stream, metaModelName, version);
  // Reading only: whatever closing reports changes nothing read.
  RunProjectFileWork([&] { stream.Close(); });
  file.Close();
  return result;
}

bool CzARNWin32App::AcceptsMetaModelVersion(const CMetaModel& metaModel, int fileVersion) {
  const std::string& name = metaModel.GetName();
  // With the meta-model at version 5, a file of version 3 asks whether to upgrade, one of version
  // 7 is refused, and one of version 5 passes without a message.
  if (fileVersion < metaModel.GetVersion()) {
    const std::string question = Formatted(
        "This project was created using an earlier version of the '%s' meta-model\n"
        "Do you wish to attempt to upgrade the project",
        name);
    return AppMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
  }
  if (fileVersion > metaModel.GetVersion()) {
    char version[32];
    std::snprintf(version, sizeof version, "%d", fileVersion);
    std::string text = Formatted(
        "This project requires 'Version %d' or later of the '%s' meta-model\n"
        "Please upgrade your installation",
        name);
    // "%d" stands before "%s" in the text, so this finds the placeholder even when the name just
    // inserted contains "%d" itself.
    text.replace(text.find("%d"), 2, version);
    AppMessageBox(text, MB_OK | MB_ICONSTOP);
    return false;
  }
  return true;
}

CzARNWin32Doc* CzARNWin32App::OpenProject(const std::string& path) {
  std::string metaModelName;
  int version = 0;
  // The header comes first because it names the meta-model that the document needs. Nothing is
  // closed here: OpenDocumentFile has done that before calling.
  if (const error_t failed = ReadHeader(path, metaModelName, version); failed != ERR_NONE) {
    ShowErrorWithMessage(failed, kOpenFailure);
    return nullptr;
  }
  bool created = false;
  CMetaModel* metaModel = TakeMetaModel(metaModelName, created);
  if (metaModel == nullptr) return nullptr;
  if (!AcceptsMetaModelVersion(*metaModel, version)) {
    // No document exists yet and the script program was not touched, so releasing and purging is
    // all there is to undo.
    metaModel->Release();
    registry_.PurgeReleasedMetaModels();
    return nullptr;
  }
  std::unique_ptr<CzARNWin32Doc> document = MakeDocument(*metaModel, created);
  if (document == nullptr) return nullptr;
  bool notFound = false;
  // The 0 is passed as the version parameter; the version read from the header served only for the
  // check above.
  const error_t result =
      document->LoadProject(1, path.c_str(), metaModel, kRootTypeName, 0, true, notFound);
  if (result != ERR_NONE)
    ShowErrorWithMessage(result, ("Unable to open file: \"" + path + "\"").c_str());
  // notFound can come with ERR_NONE; the document is then discarded without a message from here.
  if (result != ERR_NONE || notFound) {
    DiscardDocument(document, *metaModel, created, registry_);
    return nullptr;
  }
  FinishOpening(std::move(document));
  // The local pointer was moved from and is empty, so the result comes from the member that now
  // owns the document.
  return document_.get();
}

CzARNWin32Doc* CzARNWin32App::OpenDocumentFile(const std::string& path) {
  // Null has two meanings for the caller: a refused close keeps the old project open, while a
  // failed open leaves none.
  if (!CloseCurrentProject()) return nullptr;
  return OpenProject(path);
}

void CzARNWin32App::OnOpenProject() {
  OpenFileRequest request;
  request.defaultExtension = kProjectFileExtension;
  request.filter = kProjectFileFilter;
  std::string path;
  // The dialog runs before anything closes, so cancelling it leaves the current project untouched.
  if (!OpenFileDialog().Run(request, path)) return;
  OpenDocumentFile(path);
}

// --- Import --------------------------------------------------------------------------------

void CzARNWin32App::OnImportProject() {
  CFile file;
  CXmlStream stream;
  std::string metaModelName;
  // The header is read before the current project closes, so a file that fails here costs the user
  // nothing.
  if (!ImportProjectXmlHeader(file, stream, metaModelName)) return;
  // The stream and its file close on every way out, a refused close included.
  struct Closer {
    CXmlStream& stream;
    CFile& file;
    ~Closer() {
      // The stream closes before the file it reads from. Closer is declared after both, so it is
      // destroyed first and its references still hold.
      RunProjectFileWork([&] { stream.Close(); });
      file.Close();
    }
  } closer{stream, file};
  if (!CloseCurrentProject()) return;
  bool created = false;
  CMetaModel* metaModel = TakeMetaModel(metaModelName, created);
  if (metaModel == nullptr) return;
  std::unique_ptr<CzARNWin32Doc> document = MakeDocument(*metaModel, created);
  if (document == nullptr) return;
  const error_t result =
      document->ImportProject(stream, kImportedProjectName, metaModel, kRootTypeName, 0);
  if (result != ERR_NONE) {
    ShowErrorWithMessage(result, kXmlImportFailureText);
    DiscardDocument(document, *metaModel, created, registry_);
    return;
  }
  // The title shows the name the project was exported with, the one a first save proposes;
  // no file of that name was opened, so the recent files keep theirs.
  document->SetPathName(document->GetProjectRoot()->GetName(), false);
  FinishOpening(std::move(document));
}

}  // namespace zarn
