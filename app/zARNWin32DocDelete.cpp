// Deleting instances through the document: the checks, the walk that runs the delete events,
// the removal of attached links, and putting back what a failed walk changed.
#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "app/zARNWin32Doc.h"
#include "diagram/Drawable.h"
#include "diagram/Link.h"
#include "model/Instance.h"
#include "model/Relationship.h"

namespace zarn {
namespace {

std::vector<CInstance*> ChildrenOf(CInstance& instance) {
  std::vector<CInstance*> children;
  children.reserve(static_cast<std::size_t>(instance.GetCount()));
  for (POSITION position = instance.GetHeadPosition(); position;)
    children.push_back(instance.GetNextChild(position));
  return children;
}

}  // namespace

// What one delete walk changed that a failure gives back: the marks it set and the local
// relationships it took out of their targets' referrers.
struct CzARNWin32Doc::DeleteJournal {
  std::vector<CInstance*> marked;
  std::vector<std::pair<CRelationship*, CInstance*>> detached;  // relationship, its target
};

// Marks instance and its subtree, depth first; 1 when a delete event fails.
error_t CzARNWin32Doc::WalkDeleteEvents(CInstance* instance, DeleteJournal& journal) {
  if (!CInstance::IsValidPointer(instance) || instance->IsDeleted()) return ERR_NONE;
  journal.marked.push_back(instance);
  instance->NotifyDeleted();
  if (auto* relationship = dynamic_cast<CRelationship*>(instance)) {
    if (auto* remote = dynamic_cast<CRemoteRelationship*>(instance)) {
      remote->DetachLinkRecord();
    } else if (CInstance* target = relationship->GetTarget()) {
      journal.detached.emplace_back(relationship, target);
      relationship->DetachFromTarget();
    }
  }
  // A copy: the scripts below may change the list.
  for (CInstance* child : ChildrenOf(*instance)) {
    if (WalkDeleteEvents(child, journal) != ERR_NONE) return ERR_MEMORY;
  }
  if (!CInstance::IsValidPointer(instance)) return ERR_NONE;
  return instance->FireEvent(instance->GetMetaType()->GetOnDelete()) != 0 ? ERR_MEMORY
                                                                         : ERR_NONE;
}

namespace {

// One end of a link is the instance or lies in it, within the diagram.
bool EndIsIn(CInstance* end, const CInstance& instance) {
  if (end == nullptr || !CInstance::IsValidPointer(end)) return false;
  return end == &instance || end->IsDescendantOf(&instance, true);
}

}  // namespace

error_t CzARNWin32Doc::DeleteInstance(CInstance* instance, bool announce) {
  if (instance != nullptr && instance == rootLink_.get()) return ERR_IS_ABS_ROOT;
  if (ValidateInstance(store_, instance, 255) != ERR_NONE) return ERR_ILLEGAL_INSTANCE;
  if (instance->IsTopLevelDocument()) return ERR_IS_LOADED_ROOT;
  if (instance->IsReferenced()) return ERR_DELETE_PROPERTY_INSTANCE;
  if (instance->IsDocumentReadOnly()) return ERR_PERMISSION_DENIED;
  if (announce) {
    NotifyInstanceDeleted(instance);
    // A receiver may have deleted it meanwhile.
    if (!CInstance::IsValidPointer(instance)) return ERR_NONE;
  }
  const error_t result = RemoveInstance(instance);
  DocumentNavigator().RefreshAll();
  return result;
}

error_t CzARNWin32Doc::DeleteChildren(CInstance* instance, bool announce) {
  if (instance != nullptr && instance == rootLink_.get()) return ERR_IS_ABS_ROOT;
  if (ValidateInstance(store_, instance, 255) != ERR_NONE) return ERR_ILLEGAL_INSTANCE;
  if (instance->IsDocumentReadOnly()) return ERR_PERMISSION_DENIED;
  std::vector<CInstance*> children;
  try {
    children = ChildrenOf(*instance);
  } catch (const std::bad_alloc&) {
    return ERR_MEMORY;
  }
  error_t result = ERR_NONE;
  for (CInstance* child : children) {
    // A script of an earlier child may have deleted this one already.
    if (!CInstance::IsValidPointer(child) || child->IsReferenced()) continue;
    if (announce) {
      NotifyInstanceDeleted(child);
      if (!CInstance::IsValidPointer(child)) continue;
    }
    if ((result = RemoveInstance(child)) != ERR_NONE) break;
  }
  DocumentNavigator().RefreshAll();
  if (CInstance::IsValidPointer(instance)) {
    instance->SetDocumentModified(true);
    instance->NotifyChanged();
  }
  return result;
}

error_t CzARNWin32Doc::FireDeleteEvents(CInstance* instance) {
  DeleteJournal journal;
  error_t result;
  try {
    result = WalkDeleteEvents(instance, journal);
  } catch (const std::bad_alloc&) {
    result = ERR_MEMORY;
  }
  if (result != ERR_NONE) UndoDeleteWalk(journal);
  return result;
}

error_t CzARNWin32Doc::RemoveInstance(CInstance* instance) {
  if (instance == nullptr) return ERR_ILLEGAL_INSTANCE;
  // Being deleted by a walk under way, or deleted already: a failed walk leaves no mark.
  if (instance->IsDeleted()) return ERR_NONE;
  CInstance* parent = instance->GetParent();
  // Only a child can be taken out; a project's root goes through the store.
  if (parent == nullptr) return ERR_IS_LOADED_ROOT;
  DeleteJournal journal;
  error_t result;
  try {
    result = WalkDeleteEvents(instance, journal);
    if (result == ERR_NONE) result = RemoveAttachedLinks(instance);
  } catch (const std::bad_alloc&) {
    result = ERR_MEMORY;
  }
  if (result != ERR_NONE) {
    UndoDeleteWalk(journal);
    return result;
  }
  if (!CInstance::IsValidPointer(instance) || !CInstance::IsValidPointer(parent)) return ERR_NONE;
  if (POSITION position = parent->Find(instance)) parent->RemoveAt(position);
  // Parked, not deleted: a diagram forgets the z values it may have counted of it.
  CDrawable::NoteZOrderChange();
  parent->SetDocumentModified(true);
  parent->NotifyChanged();
  ParkDeletedInstance(instance);
  return ERR_NONE;
}

// Deleted for good by a script meanwhile: the instance or an ancestor waits for the purge.
bool CzARNWin32Doc::IsParked(const CInstance* instance) const {
  for (const CInstance* i = instance; i != nullptr && CInstance::IsValidPointer(i);
       i = i->GetParent()) {
    if (std::find(deleted_.begin(), deleted_.end(), i) != deleted_.end()) return true;
  }
  return false;
}

// The instance stays where it is, as it was, so that it can be deleted again later; what the
// scripts did stays done. A relationship left out of its target's referrers would not hear of
// the target's deletion and would then point at freed memory.
void CzARNWin32Doc::UndoDeleteWalk(DeleteJournal& journal) {
  for (auto [relationship, target] : journal.detached) {
    if (!CInstance::IsValidPointer(relationship)) continue;
    if (CInstance::IsValidPointer(target) && !target->IsDeleted() &&
        target->AddReferrer(relationship)) {
      continue;
    }
    relationship->SetTarget(nullptr);
  }
  for (CInstance* marked : journal.marked) {
    if (CInstance::IsValidPointer(marked) && !IsParked(marked)) marked->ClearDeletedMark();
  }
}

error_t CzARNWin32Doc::RemoveAttachedLinks(CInstance* instance) {
  if (instance == nullptr || instance->GetKind() == LINK) return ERR_NONE;
  CInstance* diagram = instance->GetEnclosingDocument();
  if (diagram == nullptr || diagram == instance) return ERR_NONE;
  std::vector<CInstance*> links;
  try {
    for (CInstance* child : ChildrenOf(*diagram)) {
      if (child->GetKind() != LINK || child->IsDeleted()) continue;
      const CLink* link = CLink::From(child);
      if (link == nullptr) continue;
      if (EndIsIn(link->GetLinkSource(), *instance) ||
          EndIsIn(link->GetLinkDestination(), *instance)) {
        links.push_back(child);
      }
    }
  } catch (const std::bad_alloc&) {
    return ERR_MEMORY;
  }
  bool removed = false;
  for (CInstance* link : links) {
    if (!CInstance::IsValidPointer(link) || link->IsDeleted()) continue;
    NotifyInstanceDeleted(link);
    if (!CInstance::IsValidPointer(link) || link->IsDeleted()) continue;
    if (const error_t failed = RemoveInstance(link); failed != ERR_NONE) return failed;
    removed = true;
  }
  if (removed) {
    if (CInstance::IsValidPointer(diagram)) DocumentNavigator().RefreshInstance(*diagram);
    DocumentNavigator().RefreshAll();
  }
  return ERR_NONE;
}

}  // namespace zarn
