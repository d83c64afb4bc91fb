// Link records: their order and keys, and the walks over a record's document that resolve,
// bind, check and detach its relationships.
#include "model/files/LinkRecord.h"

#include <utility>
#include <vector>

#include "model/Instance.h"
#include "model/MetaRelationshipTypes.h"
#include "model/OidIndex.h"
#include "model/Relationship.h"
#include "model/files/LinkedDocuments.h"
#include "model/PreorderWalk.h"
#include "platform/Uuid.h"

namespace zarn {
namespace {

// Visits start and its subtree, each instance before its children. Nothing these walks do
// changes the tree: those that run handlers collect first.
template <class Visit>
void VisitSubtree(CInstance* start, Visit&& visit) {
  VisitPreorder(*start, visit);
}

CRemoteRelationship* AsRemote(CInstance* instance) {
  return instance->IsRemoteRelationship() ? dynamic_cast<CRemoteRelationship*>(instance)
                                          : nullptr;
}

// The remote relationships of root's tree that pass keep, in walk order. Walks that run
// handlers or close documents work on such a list, never on the live child lists.
template <class Keep>
std::vector<CInstance*> CollectRemote(CInstance* root, Keep&& keep) {
  std::vector<CInstance*> found;
  // Most projects link no other: then the walk, through a tree mostly out of the cache, would
  // find nothing.
  if (CRemoteRelationship::LiveBelowRoots() == 0) return found;
  VisitSubtree(root, [&](CInstance* instance) {
    if (CRemoteRelationship* remote = AsRemote(instance); remote && keep(*remote))
      found.push_back(instance);
  });
  return found;
}

// A collected relationship that is still alive; null when a handler or a release freed it.
CRemoteRelationship* StillRemote(CInstance* collected) {
  return CInstance::IsValidPointer(collected) ? AsRemote(collected) : nullptr;
}

bool LoadsAutomatically(const CRemoteRelationship& relationship) {
  const auto* type = dynamic_cast<const CMetaRemoteRel*>(relationship.GetMetaType());
  return type != nullptr && type->IsAutoLoad();
}

// Whether relationship is an active entry of target's referrers already: entering it again
// would make and drop an entry.
bool IsActiveReferrer(CInstance& target, CInstance* relationship) {
  const CObjectRefKey probe(relationship);
  const CTreeNode* node = target.GetReferrers().Find(&probe);
  return node != nullptr && static_cast<const CObjectRefKey*>(node->item)->IsActive();
}

void KeepFirst(error_t& first, error_t result) {
  if (first == ERR_NONE) first = result;
}

}  // namespace

CLinkRecord::CLinkRecord(CLinkedDocuments& registry, const CReferenceKey& key, CInstance* root,
                         bool flag)
    : key_(key), target_(root), flag_(flag ? 1 : 0), guid_(NewUuidText()), registry_(&registry) {}

CLinkRecord::CLinkRecord(ProbeTag, const CReferenceKey& key) : key_(key) {}

CLinkRecord::~CLinkRecord() { delete target_; }

error_t CLinkRecord::ReleaseReference() {
  return registry_ ? registry_->ReleaseRecord(*this) : ERR_NONE;
}

bool CLinkRecord::IsDocumentReadOnly() const {
  IDocumentRole* role = target_ ? target_->GetDocumentRole() : nullptr;
  return role == nullptr || role->IsReadOnly();
}

bool CLinkRecord::SetProjectVersion(std::uint32_t version) {
  return registry_ != nullptr && registry_->ChangeProjectVersion(*this, version);
}

int CLinkRecord::Compare(const CLinkRecord& a, const CLinkRecord& b) {
  const int byId = a.key_.CompareProjectId(b.key_);
  if (byId != 0) return byId;
  const std::uint32_t va = a.key_.GetProjectVersion();
  const std::uint32_t vb = b.key_.GetProjectVersion();
  if (va != vb) return va < vb ? -1 : 1;
  // Two projects without file still compare equal: of those only one is open at a time.
  if (!IsFileProject(a.key_) || (a.file_.empty() && b.file_.empty())) return 0;
  if (const int byFile = a.file_.compare(b.file_); byFile != 0) return byFile < 0 ? -1 : 1;
  const int byGuid = a.guid_.compare(b.guid_);
  return byGuid == 0 ? 0 : (byGuid < 0 ? -1 : 1);
}

bool CLinkRecord::MatchesKey(const CReferenceKey& key) const {
  if (key.GetProjectId() != key_.GetProjectId()) return false;
  if (key.GetProjectVersion() == key_.GetProjectVersion()) return true;
  return key.GetProjectVersion() == 0 && flag_ != 0;
}

// --- Walks ----------------------------------------------------------------------------------

std::vector<CInstance*> CLinkRecord::ResolveReferences() {
  if (target_ == nullptr) return {};
  // One walk lists the instances for both the pass and its index (a walk of the document per
  // relationship would be quadratic); the list is read in order, the tree's nodes are not.
  std::vector<COidIndex::Entry> walkOrder;
  VisitSubtree(target_,
               [&](CInstance* instance) { walkOrder.push_back(COidIndex::Entry::Of(*instance)); });
  return ResolveReferences(walkOrder);
}

std::vector<CInstance*> CLinkRecord::ResolveReferences(
    const std::vector<COidIndex::Entry>& walkOrder) {
  std::vector<CInstance*> remote;
  if (target_ == nullptr) return remote;
  // The instances listed are visited without walking the tree again, and the index comes from
  // the same list. Resolution never changes which remote relationships the tree holds, so the
  // ones met here are those a walk after it would find.
  CResolvePassScope pass(*target_, walkOrder);
  // Only the instances with something to resolve are visited; the list says which, without
  // reaching the instances, which in a large tree are mostly out of the cache by now.
  std::vector<CInstance*> visit;
  for (const COidIndex::Entry& entry : walkOrder)
    if (entry.resolves) visit.push_back(entry.instance);
  // So the instances to come are known: each is fetched ahead, and halfway there, with its type
  // in, its type fetches what resolving it will change.
  constexpr std::size_t kAhead = 16;
  const std::size_t count = visit.size();
  for (std::size_t at = 0; at < count; ++at) {
    if (at + kAhead < count) visit[at + kAhead]->PrefetchTypeAndLinks();
    if (at + kAhead / 2 < count) {
      CInstance* soon = visit[at + kAhead / 2];
      soon->GetMetaType()->PrefetchReferences(soon);
    }
    CInstance* instance = visit[at];
    instance->GetMetaType()->ResolveReferences(instance, CRelationship::kResolveByOid);
    if (instance->IsRemoteRelationship()) remote.push_back(instance);
  }
  return remote;
}

error_t CLinkRecord::AutoLoadLinkedDocuments() {
  CInstance* root = target_;
  if (root == nullptr) return ERR_NONE;
  return AutoLoadLinkedDocuments(CollectRemote(root, [](CRemoteRelationship&) { return true; }));
}

error_t CLinkRecord::AutoLoadLinkedDocuments(const std::vector<CInstance*>& remote) {
  ILinkedDocumentsOwner* owner = registry_ ? registry_->GetOwner() : nullptr;
  CInstance* root = target_;
  if (owner == nullptr || root == nullptr) return ERR_NONE;
  std::vector<CInstance*> pending;
  for (CInstance* instance : remote) {
    auto* relationship = static_cast<CRemoteRelationship*>(AsRemote(instance));
    if (relationship && relationship->GetTargetRecord() == nullptr &&
        LoadsAutomatically(*relationship)) {
      pending.push_back(instance);
    }
  }
  for (CInstance* collected : pending) {
    // Opening runs start-up scripts, which may close this project or change its tree.
    if (target_ != root) break;
    CRemoteRelationship* relationship = StillRemote(collected);
    if (relationship == nullptr || relationship->IsDeleted() ||
        relationship->GetTargetRecord() != nullptr) {
      continue;
    }
    const error_t result = owner->OpenLinkedProject(*relationship);
    if (result != ERR_NONE) return result;
  }
  return ERR_NONE;
}

void CLinkRecord::BindRelationships(CInstance* start, std::vector<CInstance*>* bound) {
  CInstance* from = start ? start : target_;
  if (from == nullptr || registry_ == nullptr) return;
  VisitSubtree(from, [&](CInstance* instance) {
    if (!instance->IsRelationship()) return;
    CRemoteRelationship* remote = AsRemote(instance);
    if (remote && remote->GetTargetRecord() == nullptr) {
      if (CLinkRecord* record = registry_->FindForFile(remote->GetKey(), remote->GetName())) {
        remote->SetLinkRecord(record);  // takes its reference itself
        remote->ResolveInRecord();
      }
    }
    if (bound && remote && remote->GetTargetRecord() != nullptr) bound->push_back(instance);
    CInstance* target = instance->GetRelationshipTarget();
    if (target && !IsActiveReferrer(*target, instance)) target->AddReferrer(instance);
  });
}

void CLinkRecord::CheckTargets() {
  CInstance* root = target_;
  if (root == nullptr) return;
  CheckCollected(root, CollectRemote(root, [](CRemoteRelationship& r) {
                   return r.GetTargetRecord() != nullptr;
                 }));
}

bool CLinkRecord::CheckTargets(const std::vector<CInstance*>& bound) {
  return target_ != nullptr && CheckCollected(target_, bound);
}

bool CLinkRecord::CheckCollected(CInstance* root, const std::vector<CInstance*>& bound) {
  bool handled = false;
  for (CInstance* collected : bound) {
    // A handler that released this project has detached the rest already.
    if (target_ != root) break;
    CRemoteRelationship* relationship = StillRemote(collected);
    if (relationship == nullptr || relationship->GetTargetRecord() == nullptr) continue;
    CInstance* target = relationship->GetTarget();
    if (target == nullptr) {
      handled = true;
      relationship->LoseTarget();
    } else if (target->GetVersion() != relationship->GetTargetVersion()) {
      handled = true;
      relationship->TargetChanged();
    }
  }
  return handled;
}

error_t CLinkRecord::DetachRelationshipsTo(const CInstance* root) {
  if (target_ == nullptr || root == nullptr) return ERR_NONE;
  const std::vector<CInstance*> into = CollectRemote(
      target_, [&](CRemoteRelationship& r) { return r.GetLinkedDocument() == root; });
  error_t first = ERR_NONE;
  for (CInstance* collected : into) {
    CRemoteRelationship* relationship = StillRemote(collected);
    if (relationship == nullptr || relationship->GetLinkedDocument() != root) continue;
    KeepFirst(first, relationship->DetachLinkRecord());
  }
  return first;
}

error_t CLinkRecord::DetachRelationships() {
  if (target_ == nullptr) return ERR_NONE;
  const std::vector<CInstance*> remote =
      CollectRemote(target_, [](CRemoteRelationship&) { return true; });
  error_t first = ERR_NONE;
  for (CInstance* collected : remote) {
    CRemoteRelationship* relationship = StillRemote(collected);
    if (relationship == nullptr) continue;
    relationship->DetachFromTarget();
    KeepFirst(first, relationship->DetachLinkRecord());
  }
  return first;
}

bool CLinkRecord::ContainsInstance(const void* pointer, bool strict) const {
  if (target_ == nullptr || pointer == nullptr) return false;
  if (pointer == target_) return true;
  if (strict) return target_->HasDescendant(static_cast<const CInstance*>(pointer));
  // A parent freed under a detached child is never read: each step is checked first.
  const auto* instance = static_cast<const CInstance*>(pointer);
  for (const CInstance* parent = instance->GetParent(); parent; parent = parent->GetParent()) {
    if (!CInstance::IsValidPointer(parent)) return false;
    if (parent == target_) return true;
  }
  return false;
}

}  // namespace zarn
