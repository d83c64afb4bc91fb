/*
 * Swaps the document's command view and instance in the constructor and swaps them back in the
 * destructor, so that scopes nest like the stack frames that hold them. The option run in between
 * may close views and delete instances, so the saved pair is tested before it goes back.
 */
#include "app/DocumentCommandScope.h"

#include <algorithm>

#include "app/zARNWin32Doc.h"
#include "model/Instance.h"

namespace zarn {

CDocumentCommandScope::CDocumentCommandScope(CzARNWin32Doc* document, IDocumentView* view,
                                             CInstance* instance)
    : document_(document) {
  if (document_ == nullptr) return;
  savedView_ = document_->GetCommandView();
  savedInstance_ = document_->GetCommandInstance();
  // Read now, because the destructor may not follow the pointer: the oid goes with the address
  // into its liveness test.
  if (savedInstance_ != nullptr) savedOid_ = savedInstance_->GetOid();
  document_->SetCommandView(view);
  document_->SetCommandInstance(instance);
}

CDocumentCommandScope::~CDocumentCommandScope() {
  if (document_ == nullptr) return;
  // Compares addresses only, since the saved view may be destroyed by now.
  auto holds = [this](const auto& views) {
    return std::find(views.begin(), views.end(), savedView_) != views.end();
  };
  if (savedView_ != nullptr && !holds(document_->GetViews()) &&
      !holds(document_->GetScriptFormViews()) && !holds(document_->GetDrawableFormViews())) {
    savedView_ = nullptr;
    savedInstance_ = nullptr;
  }
  if (savedInstance_ != nullptr && !CInstance::IsStillLive(savedInstance_, savedOid_))
    savedInstance_ = nullptr;
  document_->SetCommandView(savedView_);
  document_->SetCommandInstance(savedInstance_);
}

}  // namespace zarn
