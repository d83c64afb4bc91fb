// The project document's members, its hints and housekeeping, its idle work, and undo and
// redo.
#include "app/zARNWin32Doc.h"

#include <algorithm>
#include <new>
#include <utility>

#include "app/MessageLines.h"
#include "model/DocumentInstance.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/Relationship.h"
#include "model/nav/NavQuery.h"
#include "script/ScriptRuns.h"

namespace zarn {
namespace {

// While undo or redo tells the views and forms of the restored tree, which each look their
// instance up by oid: the tree's instances by oid, listed at the first look-up.
struct ReloadLookup {
  CInstance* root;
  int lookups = 0;
  std::vector<COidIndex::Entry> walk;
  std::unique_ptr<COidIndex> index;
};
ReloadLookup* g_reloadLookup = nullptr;

template <class List, class Item>
bool Holds(const List& list, const Item* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Tells each form of forms but sender; a form that left the list meanwhile is not told.
void UpdateForms(std::vector<IFormView*>& forms, IDocumentView* sender, long hint,
                 CInstance* instance) {
  const std::vector<IFormView*> snapshot = forms;
  for (IFormView* form : snapshot) {
    if (form == sender || !Holds(forms, form)) continue;
    form->OnUpdate(sender, hint, instance);
  }
}

}  // namespace

CzARNWin32Doc::CzARNWin32Doc(IProjectApplication& application)
    : server_(MakeMessageServer()), application_(application) {
  store_.SetOwner(this);
  scriptForms_.reserve(10);
  drawableForms_.reserve(10);
  placementPoints_.reserve(2);
  JoinCollectionCheck();
}

void CzARNWin32Doc::LetGoOfForms() {
  // The forms still open outlive the document: none may reach it, or the objects it held.
  const std::vector<IFormView*> open = scriptForms_;
  const std::vector<IFormView*> shown = drawableForms_;
  scriptForms_.clear();
  drawableForms_.clear();
  for (IFormView* form : open) {
    form->ForgetDocument();
    form->DestroyIfClosed();
  }
  for (IFormView* form : shown) form->ForgetDocument();
}

CzARNWin32Doc::~CzARNWin32Doc() {
  rootLink_.reset();
  queries_.clear();
  collectionsOfCollections_.clear();
  collections_.clear();
  LeaveCollectionCheck();
  UpdateAllViews(nullptr, HINT_IDLE, nullptr);
  DropClosedForms();
  LetGoOfForms();
  server_->Stop();
  for (CInstance* instance : deleted_) delete instance;
  deleted_.clear();
}

CInstance* CzARNWin32Doc::GetProjectRoot() const {
  return rootLink_ ? rootLink_->GetLinkedDocument() : nullptr;
}

std::string CzARNWin32Doc::ProjectFileOf(const CInstance& instance) const {
  return store_.ProjectFileOf(instance);
}

CMetaModelRegistry* CzARNWin32Doc::GetMetaModelRegistry() const {
  return &application_.GetMetaModelRegistry();
}

// --- Hints -----------------------------------------------------------------------------------

void CzARNWin32Doc::BroadcastHint(IDocumentView* sender, long hint, CInstance* instance) {
  UpdateAllViews(sender, hint, instance);
  UpdateForms(drawableForms_, sender, hint, instance);
  if ((hint & HINT_VIEWS_ONLY) == 0) UpdateForms(scriptForms_, sender, hint, instance);
}

error_t CzARNWin32Doc::NotifyInstanceChanged(CInstance* instance, bool refreshNavigator,
                                             IDocumentView* sender) {
  if (const error_t invalid = ValidateInstance(store_, instance, 255); invalid != ERR_NONE)
    return invalid;
  BroadcastHint(sender, HINT_CHANGED, instance);
  // A handler told of the change may have deleted the instance: look again before reading it.
  if (refreshNavigator && ValidateInstance(store_, instance, 255) == ERR_NONE) {
    IDocumentNavigator& navigator = DocumentNavigator();
    if (navigator.GetRoot() != nullptr && instance->GetHomeDocument() == navigator.GetRoot())
      navigator.RefreshInstance(*instance);
  }
  return ERR_NONE;
}

error_t CzARNWin32Doc::NotifyInstanceChanged(void* instance, bool refreshNavigator) {
  if (!CInstance::IsValidPointer(instance)) return ERR_ILLEGAL_INSTANCE;
  return NotifyInstanceChanged(static_cast<CInstance*>(instance), refreshNavigator, nullptr);
}

void CzARNWin32Doc::NotifyClipboardChanged(IDocumentView* sender) {
  BroadcastHint(sender, HINT_VIEWS_ONLY | HINT_CLIPBOARD, nullptr);
}

void CzARNWin32Doc::NotifyInstanceDeleted(CInstance* instance) {
  if (!restoring_) BroadcastHint(nullptr, HINT_DELETED, instance);
}

void CzARNWin32Doc::NotifyChildrenDeleted(CInstance* instance) {
  if (instance == nullptr) return;
  std::vector<CInstance*> children;
  for (POSITION position = instance->GetHeadPosition(); position;)
    children.push_back(instance->GetNextChild(position));
  for (CInstance* child : children) NotifyInstanceDeleted(child);
}

// --- Housekeeping ----------------------------------------------------------------------------

void CzARNWin32Doc::ParkDeletedInstance(CInstance* instance) {
  if (instance == nullptr) return;
  try {
    deleted_.push_back(instance);
  } catch (const std::bad_alloc&) {
    // Leaking one detached instance is better than freeing what a walk may still read.
  }
  ForgetMessageLines(*instance);
  DocumentNavigator().ForgetInstance(*instance);
}

bool CzARNWin32Doc::IsScriptWaiting(int ownRuns) {
  return ScriptRunsInProgress() > ownRuns;
}

void CzARNWin32Doc::PurgeDeletedInstances() {
  if (IsScriptWaiting()) return;
  // Deleting runs no script, but take the list first all the same.
  // No item may still show a parked instance once it is freed.
  if (!deleted_.empty()) DocumentNavigator().FlushRefreshes();
  std::vector<CInstance*> parked = std::move(deleted_);
  deleted_.clear();
  for (CInstance* instance : parked) delete instance;
  if (!parked.empty()) DropFreedMembers();
  application_.GetMetaModelRegistry().PurgeReleasedMetaModels();
}

void CzARNWin32Doc::SetPlacementResult(const CPoint* point,
                                       const std::vector<std::int32_t>* bendPoints,
                                       CInstance* source, CInstance* target) {
  if (point == nullptr) {
    placementState_ = PLACEMENT_CANCELLED;
    return;
  }
  placementX_ = point->x;
  placementY_ = point->y;
  if (bendPoints != nullptr) {
    placementSource_ = source;
    placementTarget_ = target;
    try {
      placementPoints_.assign(bendPoints->begin(), bendPoints->end());
      placementPoints_.push_back(static_cast<std::uint32_t>(point->x));
      placementPoints_.push_back(static_cast<std::uint32_t>(point->y));
    } catch (const std::bad_alloc&) {
      placementPoints_.clear();
      placementState_ = PLACEMENT_CANCELLED;
      return;
    }
  }
  placementState_ = PLACEMENT_PLACED;
}

CInstance* CzARNWin32Doc::FindInstanceByOid(std::uint32_t oid) const {
  CInstance* root = GetProjectRoot();
  if (root == nullptr) return nullptr;
  if (ReloadLookup* lookup = g_reloadLookup; lookup != nullptr && lookup->root == root) {
    // A walk of the whole tree per view and form would make the reload quadratic in the
    // FORM drawables; one view alone is answered by one walk. The list is in the order
    // FindByOid walks the tree, so the first of an oid is the one found.
    if (++lookup->lookups == 1) return root->FindByOid(oid);
    if (lookup->index == nullptr) {
      std::vector<std::pair<CInstance*, POSITION>> way{{root, root->GetHeadPosition()}};
      lookup->walk.emplace_back(root->GetOid(), root, false);
      while (!way.empty()) {
        auto& [parent, next] = way.back();
        if (next == nullptr) {
          way.pop_back();
          continue;
        }
        CInstance* child = parent->GetNextChild(next);
        lookup->walk.emplace_back(child->GetOid(), child, false);
        way.emplace_back(child, child->GetHeadPosition());
      }
      lookup->index = std::make_unique<COidIndex>(lookup->walk);
    }
    // A receiver that changed the tree meanwhile is answered by a walk.
    CInstance* found = lookup->index->Find(oid);
    if (found == nullptr || CInstance::IsStillLive(found, oid)) return found;
  }
  return root->FindByOid(oid);
}

void CzARNWin32Doc::DropClosedForms() {
  // Destroying a form may close or destroy others: look again from the start each time.
  for (bool dropped = true; dropped;) {
    dropped = false;
    for (IFormView* form : scriptForms_) {
      if (std::find(modalWaits_.begin(), modalWaits_.end(), form) != modalWaits_.end()) continue;
      if (form->DestroyIfClosed()) {
        scriptForms_.erase(std::remove(scriptForms_.begin(), scriptForms_.end(), form),
                           scriptForms_.end());
        dropped = true;
        break;
      }
    }
  }
}

// --- Idle work -------------------------------------------------------------------------------

bool CzARNWin32Doc::IdleWork(long count) {
  if (count <= 2) {
    UpdateAllViews(nullptr, HINT_IDLE, nullptr);
    DropClosedForms();
    return true;
  }
  if (count == 3) StoreChangedState();
  return false;
}

bool CzARNWin32Doc::HasChangesSinceState() const {
  const auto* root = dynamic_cast<const CDocumentInstance*>(GetProjectRoot());
  return root != nullptr && root->IsTouched();
}

void CzARNWin32Doc::StoreChangedState() {
  auto* root = dynamic_cast<CDocumentInstance*>(GetProjectRoot());
  if (root != nullptr && root->IsTouched() && undo_.SaveState(*root, ProjectFileOf(*root)))
    root->SetTouched(false);
}

// --- Undo and redo ---------------------------------------------------------------------------

error_t CzARNWin32Doc::UndoRedo(bool redo) {
  CInstance* root = GetProjectRoot();
  auto* record = rootLink_ ? dynamic_cast<CLinkRecord*>(rootLink_->GetTargetRecord()) : nullptr;
  if (root == nullptr || record == nullptr) return ERR_NONE;
  // An undo pressed before idle work stored the last changes would otherwise go back past
  // them, and a redo would put a later state over them: either loses them for good.
  StoreChangedState();
  std::unique_ptr<CInstance> restored(root->GetMetaType()->CreateInstance(nullptr, rootLink_.get()));
  if (restored == nullptr) return ERR_CREATION;
  // A state is the project's own data: its BLOBs keep their files beside the project's file.
  const std::string projectFile = ProjectFileOf(*root);
  std::vector<COidIndex::Entry> walkOrder;
  const bool loaded = redo ? undo_.Redo(*restored, projectFile, &walkOrder)
                           : undo_.Undo(*restored, projectFile, &walkOrder);
  if (!loaded) return undo_.GetLastError();
  return RestoreState(*restored.release(), walkOrder);
}

// The old root goes only here, once the restored one is complete: swapping the record's
// document cannot fail halfway, so the project always keeps a root.
error_t CzARNWin32Doc::RestoreState(CInstance& restored,
                                    const std::vector<COidIndex::Entry>& walkOrder) {
  CLinkRecord& record = *dynamic_cast<CLinkRecord*>(rootLink_->GetTargetRecord());
  if (auto* document = dynamic_cast<CDocumentInstance*>(&restored)) document->SetReadOnly(false);
  restored.SetDocumentModified(true);
  restoring_ = true;
  store_.ReplaceDocument(record, &restored);
  restoring_ = false;
  DropClosedForms();
  ClearMessageLines();
  rootLink_->ResolveInRecord();
  // The state read back is a whole new tree, as a project file read is; nothing has changed
  // it since, so the read's walk still stands for it.
  if (record.ResolveReferences(walkOrder).empty()) store_.TakeAsBound(record);
  store_.ResolveAll();
  // Marking the root modified touched it: the next idle checkpoint would store this state
  // again and drop every redo state.
  if (auto* document = dynamic_cast<CDocumentInstance*>(&restored)) document->SetTouched(false);
  // The Navigator's items point into the released root: it is built again, not refreshed,
  // with the items the user had expanded expanded again.
  DocumentNavigator().ReloadRoot(rootLink_.get());
  {
    ReloadLookup lookup{&restored, 0, {}, nullptr};
    // Put back however the broadcast ends: the lookup dies with this block.
    struct Scope {
      ReloadLookup* outer;
      ~Scope() { g_reloadLookup = outer; }
    } scope{std::exchange(g_reloadLookup, &lookup)};
    BroadcastHint(nullptr, HINT_RELOADED, nullptr);
  }
  // Every view, form and item now holds the restored tree: the released one is freed now, or
  // each undo and redo would keep a whole project more until the next command purges.
  PurgeDeletedInstances();
  return ERR_NONE;
}

}  // namespace zarn
