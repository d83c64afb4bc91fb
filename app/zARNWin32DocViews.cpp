// The document's windows: opening and finding the views of document instances, showing
// instances in them, and the help pages shown in the project's help instance.
#include <algorithm>

#include "app/HelpPages.h"
#include "app/zARNWin32Doc.h"
#include "model/Instance.h"
#include "model/KindInstanceSeams.h"
#include "model/MetaModel.h"
#include "model/MetaType.h"

namespace zarn {

bool CzARNWin32Doc::HasView(const IDocumentView* view) const {
  if (view == nullptr) return false;
  const std::vector<IDocumentView*>& views = GetViews();
  return std::find(views.begin(), views.end(), view) != views.end();
}

IDocumentView* CzARNWin32Doc::OpenInstanceWindow(CInstance* documentInstance, bool maximise) {
  if (documentInstance == nullptr) return nullptr;
  IDocumentTemplate* documentTemplate = DocumentTemplate(documentInstance->GetKind());
  return documentTemplate ? documentTemplate->OpenWindow(*this, *documentInstance, maximise)
                          : nullptr;
}

IDocumentView* CzARNWin32Doc::FindInstanceView(CInstance* documentInstance, bool viewsOnly) {
  const long only = viewsOnly ? long{HINT_VIEWS_ONLY} : 0L;
  // The active view clears the slot when it shows the instance. With no active view the hint
  // still goes out, the slot empty, so that every search shows the views the same hints.
  IDocumentView* active = DocumentFrames().GetActiveView();
  foundView_ = active;
  BroadcastHint(nullptr, HINT_FIND_ACTIVE_VIEW | only, documentInstance);
  if (active != nullptr && foundView_ == nullptr) return HasView(active) ? active : nullptr;
  foundView_ = nullptr;
  BroadcastHint(nullptr, HINT_FIND_VIEW | only, documentInstance);
  IDocumentView* found = foundView_;
  foundView_ = nullptr;
  return found;
}

error_t CzARNWin32Doc::ShowView(CInstance* instance, IDocumentView*& view, int mode,
                                bool maximise) {
  view = nullptr;
  if (const error_t invalid = ValidateInstance(store_, instance, 255); invalid != ERR_NONE)
    return invalid;
  CInstance* document = instance->GetEnclosingDocument();
  if (document == nullptr) return ERR_IS_ABS_ROOT;
  if (mode == 2) {
    view = OpenInstanceWindow(document, maximise);
  } else {
    view = FindInstanceView(document, false);
    if (view != nullptr && maximise) DocumentFrames().MaximiseFrame(*view);
    if (view == nullptr && mode == 1) view = OpenInstanceWindow(document, maximise);
  }
  if (view != nullptr && instance != document) BringIntoView(instance, view);
  return ERR_NONE;
}

void CzARNWin32Doc::BringIntoView(CInstance* instance, IDocumentView* view) {
  CInstance* document = instance ? instance->GetEnclosingDocument() : nullptr;
  if (document == nullptr || document->GetKind() != DIAGRAM) return;
  if (auto* window = dynamic_cast<IDiagramWindow*>(view)) window->ShowInstance(instance);
}

// --- Help pages ------------------------------------------------------------------------------

namespace {

// A page given as it stands; one beginning with "/" lies in a help folder and must exist.
bool IsHelpFolderPage(const std::string& page) { return !page.empty() && page.front() == '/'; }

}  // namespace

error_t CzARNWin32Doc::ShowHelp(const std::string& page, bool maximise) {
  if (page.empty()) return ERR_NONE;
  std::string url = page;
  if (IsHelpFolderPage(page) && !MakeHelpUrl(application_.GetHelpFolder(), url, true))
    return ERR_CREATION;
  CInstance* help = FindHelpInstance();
  auto* fields = dynamic_cast<ITextBoxFields*>(help);
  if (fields == nullptr) return ERR_CREATION;
  fields->SetUrl(url);
  IDocumentView* view = nullptr;
  ShowView(help, view, 1, maximise);
  // The view may have run scripts: the help instance is told only while it is still there.
  if (ValidateInstance(store_, help, 255) == ERR_NONE) BroadcastHint(nullptr, HINT_CHANGED, help);
  return ERR_NONE;
}

error_t CzARNWin32Doc::ShowMetaModelHelp(CInstance* instance, const char* page, bool maximise) {
  if (const error_t invalid = ValidateInstance(store_, instance, 255); invalid != ERR_NONE)
    return invalid;
  std::string url = page != nullptr ? page : instance->GetMetaType()->GetHelpUrl();
  if (url.empty()) return ERR_NONE;
  if (IsHelpFolderPage(url)) {
    auto* metaModel = dynamic_cast<CMetaModel*>(instance->GetMetaType()->GetMetaModel());
    if (metaModel == nullptr || !metaModel->GetHelpPath(url, true)) return ERR_CREATION;
  }
  // A resolved page is a "file://" address, which ShowHelp takes as it stands.
  return ShowHelp(url, maximise);
}

}  // namespace zarn
