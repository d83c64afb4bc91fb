// The diagram view's clipboard: Copy, Cut and Paste with their command states, the metafile
// picture and the record that a copy offers, the paste of a record, and saving the diagram as
// an image.
#include <QPointer>
#include <algorithm>
#include <cctype>

#include "app/zARNWin32Doc.h"
#include "diagram/ClipboardRecord.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramDisplay.h"
#include "diagram/Drawable.h"
#include "diagram/PaintContext.h"
#include "diagram/view/MxDiagramView.h"
#include "model/MetaType.h"
#include "model/files/ProjectFile.h"
#include "platform/Clipboard.h"
#include "platform/EmfDC.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/SaveFileDialog.h"
#include "platform/ScreenScale.h"
#include "platform/UserInterface.h"

namespace zarn {
namespace {

constexpr std::int32_t kPasteStep = 100;
constexpr const char* kImageFilter =
    "Bitmap Files (*.bmp)|*.bmp|Enhanced Meta File (*.emf)|*.emf||";
constexpr const char* kSaveImageFailure = "Unable to save image";

// The extension of path's file name in upper case; empty without one.
std::string UpperExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension;
}

bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return false;
  try {
    file.Write(bytes.data(), bytes.size());
    file.Close();
  } catch (const CException&) {
    return false;
  }
  return true;
}

}  // namespace

// --- Commands

bool CMxDiagramView::IsClipboardCommand(unsigned id) {
  return id == ID_EDIT_COPY || id == ID_EDIT_CUT || id == ID_EDIT_PASTE;
}

void CMxDiagramView::OnClipboardCommand(unsigned id) {
  if (!diagram_) return;
  switch (id) {
    case ID_EDIT_COPY:
      if (!selection_.IsEmpty()) CopyToClipboard();
      break;
    case ID_EDIT_CUT:
      // A cut whose record never reached the clipboard would lose the drawables.
      if (!selection_.IsEmpty() && CopyToClipboard()) DeleteSelection(false);
      break;
    case ID_EDIT_PASTE:
      if (HasWritableDiagram()) {
        if (auto record = Clipboard().GetData(kDiagramClipboardFormat)) PasteFromClipboard(*record);
      }
      break;
    default:
      break;
  }
}

bool CMxDiagramView::UpdateClipboardCommand(CCmdUI& ui) {
  switch (ui.GetID()) {
    case ID_EDIT_COPY:
      ui.Enable(diagram_ && !selection_.IsEmpty());
      return true;
    case ID_EDIT_CUT:
    case ID_RESCALE_SELECTION:
      ui.Enable(HasWritableDiagram() && !selection_.IsEmpty());
      return true;
    case ID_EDIT_PASTE:
      ui.Enable(HasWritableDiagram() && Clipboard().IsFormatAvailable(kDiagramClipboardFormat));
      return true;
    default:
      return false;
  }
}

bool CMxDiagramView::HasWritableDiagram() const {
  return diagram_ && !diagram_->IsDocumentReadOnly();
}

bool CMxDiagramView::CopyToClipboard() {
  CClipboardSource source;
  CopySelectionAsMetafile(&source, nullptr);
  const bool offered = CopySelectionToClipboard(source);
  Clipboard().SetSource(source);
  return offered;
}

// --- What a copy offers

error_t CMxDiagramView::CopySelectionAsMetafile(CClipboardSource* source, const std::string* file) {
  if (!diagram_) return ERR_NONE;
  CClientDC reference(*this);
  CEmfDC metafile(reference, GetScreenScale());
  metafile.SetMapMode(MM_LOMETRIC);
  const CIntRect canvas{0, 0, kCanvasSize, kCanvasSize};
  CPaintContext context(metafile, &canvas, 1.0f, &selection_, nullptr);
  diagram_->RedrawSelection(context, false);
  std::vector<unsigned char> picture = metafile.Close();
  if (file) return WriteBytes(*file, picture) ? ERR_NONE : ERR_CANT_OPEN_FILE;
  if (source) source->SetData(kMetafileClipboardFormat, std::move(picture));
  return ERR_NONE;
}

bool CMxDiagramView::CopySelectionToClipboard(CClipboardSource& source) {
  if (!diagram_) return false;
  std::vector<unsigned char> record;
  bool reported = false;
  const error_t failure = RunProjectFileWork([&] {
    try {
      record = WriteClipboardRecord(*diagram_, ClipboardEntries(selection_));
    } catch (const CzARNPLError& error) {
      error.ReportError();  // with its detail text
      reported = true;
      throw;
    }
  });
  if (failure != ERR_NONE) {
    if (!reported) ShowScriptError(failure, nullptr, 0, MB_ICONEXCLAMATION);
    return false;
  }
  source.SetData(kDiagramClipboardFormat, std::move(record));
  pasteOffset_ = kPasteOffset;
  if (document_) document_->NotifyClipboardChanged(this);
  return true;
}

// --- Paste

void CMxDiagramView::PasteFromClipboard(const std::vector<unsigned char>& record) {
  if (!diagram_) return;
  // Scripts run by the paste (the copies' OnMove and OnPaste) may close the window and go on
  // into a loop of their own, which frees the view; so may the document's refresh.
  const QPointer<CMxDiagramView> alive(this);
  PasteOutcome outcome = ReadClipboardRecord(record, *diagram_);
  if (!outcome.refusal.empty()) {
    UserInterface().MessageBox(outcome.refusal, kPasteAbortedCaption, MB_OK | MB_ICONEXCLAMATION,
                               BoxOwner::MainWindow);
    return;
  }
  if (outcome.error != ERR_NONE) {
    ShowScriptError(outcome.error, nullptr, 0, MB_ICONEXCLAMATION);
    return;
  }
  ClearSelection();
  for (CInstance* instance : outcome.pasted) selection_.Add(instance);
  draggedLink_ = nullptr;
  if (document_) {
    document_->RefreshInstance(diagram_, outcome.sameProject);
    if (!alive) return;
  } else {
    CzARNWin32Doc::ResolveReferencesTree(diagram_, outcome.sameProject);
    diagram_->ClearOldOids();
  }
  if (!ApplyMove(pasteOffset_, pasteOffset_)) return;
  pasteOffset_ += kPasteStep;
  // The OnMove scripts may have deleted some of the copies, or the diagram.
  for (CInstance* instance : outcome.pasted) {
    if (!CInstance::IsValidPointer(instance) || instance->IsDeleted()) continue;
    instance->FireEvent(instance->GetMetaType()->GetOnPaste());
    if (!alive) return;
  }
  Invalidate(true);
}

// --- Image export

void CMxDiagramView::SaveImageAs() {
  if (!diagram_) return;
  SaveFileRequest request;
  request.defaultExtension = "bmp";
  request.fileName = diagram_->GetName();
  request.filter = kImageFilter;
  request.hideReadOnly = true;
  request.overwritePrompt = true;
  std::string path;
  // The window may be closed while the dialog waits, and the view freed in its loop.
  const QPointer<CMxDiagramView> alive(this);
  if (!SaveFileDialog().Run(request, path) || !alive) return;
  error_t result = ERR_NONE;
  if (UpperExtension(path) == "EMF") {
    OnEditSelectAll();  // its error box is a loop too
    if (!alive) return;
    result = CopySelectionAsMetafile(nullptr, &path);
    ClearSelection();
  } else if (document_) {
    result = document_->OutputDiagram(diagram_, path, 1.0f);
  }
  if (result != ERR_NONE) ShowErrorWithMessage(result, kSaveImageFailure);
}

}  // namespace zarn
