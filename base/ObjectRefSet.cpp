// Back-reference sets and the registered relationship notifier.
#include "base/ObjectRefSet.h"

#include <cstdint>
#include <memory>

namespace zarn {
namespace {

// Records which relationships refer to an instance and reports its change or deletion to them
// through one shared notifier, silent until another is registered. Add, Deactivate and Activate
// look entries up by relationship address, while both notifications go through TellActive in
// insertion order. A notification can call back into the same set, so walks nest, and walks_ and
// clearPending_ hold back the freeing of nodes until the outermost one ends.
class SilentRefNotifier final : public IRefNotifier {
 public:
  void FireRefDelete(CInstance*) override {}
  void FireRefUpdate(CInstance*) override {}
};

SilentRefNotifier g_silent;
IRefNotifier* g_notifier = &g_silent;

const CObjectRefKey* KeyOf(const CObject* item) { return static_cast<const CObjectRefKey*>(item); }

}  // namespace

IRefNotifier& RefNotifier() { return *g_notifier; }

IRefNotifier* SetRefNotifier(IRefNotifier* notifier) {
  // The silent default is reported as null, so passing the result back to SetRefNotifier restores
  // the earlier state.
  IRefNotifier* previous = g_notifier == &g_silent ? nullptr : g_notifier;
  g_notifier = notifier ? notifier : &g_silent;
  return previous;
}

int CObjectRefSet::Compare(const CObject* a, const CObject* b) const {
  auto x = reinterpret_cast<std::uintptr_t>(KeyOf(a)->GetRelationship());
  auto y = reinterpret_cast<std::uintptr_t>(KeyOf(b)->GetRelationship());
  return x < y ? -1 : (x > y ? 1 : 0);
}

CObjectRefKey* CObjectRefSet::Entry(CInstance* relationship) const {
  // A temporary key is enough, since Compare uses just the address it holds and never dereferences
  // the relationship.
  CObjectRefKey probe(relationship);
  CTreeNode* node = Find(&probe);
  return node ? static_cast<CObjectRefKey*>(node->item) : nullptr;
}

CTreeNode* CObjectRefSet::Add(CInstance* relationship) {
  if (relationship == nullptr) return nullptr;
  auto entry = std::make_unique<CObjectRefKey>(relationship);
  CTreeNode* node = InsertOrThrow(entry.get(), true);  // the entry dies with a throw
  // A refused duplicate leaves ownership here, and the new entry is freed. An inactive entry
  // refuses too; Activate revives it.
  if (node) entry.release();
  return node;
}

void CObjectRefSet::Deactivate(CInstance* relationship) {
  if (CObjectRefKey* entry = Entry(relationship)) entry->SetActive(false);
}

CObjectRefKey* CObjectRefSet::Activate(CInstance* relationship) {
  CObjectRefKey* entry = Entry(relationship);
  if (entry) entry->SetActive(true);
  return entry;
}

// Walks the active entries while tell runs scripts. Those scripts may add referrers (appended
// nodes are met by this walk) or notify this set again; a nested deletion deactivates every
// entry and leaves the freeing to the outermost walk.
template <typename Tell>
void CObjectRefSet::TellActive(Tell tell) {
  ++walks_;
  for (CTreeNode* pos = GetFirstPosition(); pos; pos = pos->next) {
    auto* entry = static_cast<CObjectRefKey*>(pos->item);
    if (entry->IsActive()) tell(entry->GetRelationship());
  }
  // For a deletion inside a change walk, walks_ goes 1, 2, 1 and the nodes stay; the outer walk's
  // drop to 0 frees them.
  if (--walks_ == 0 && clearPending_) {
    clearPending_ = false;
    RemoveAll();
  }
}

void CObjectRefSet::NotifyDeleted() {
  TellActive([](CInstance* relationship) { RefNotifier().FireRefDelete(relationship); });
  if (walks_ == 0) {
    RemoveAll();
    return;
  }
  for (CTreeNode* pos = GetFirstPosition(); pos; pos = pos->next)
    static_cast<CObjectRefKey*>(pos->item)->SetActive(false);
  clearPending_ = true;
}

int CObjectRefSet::NotifyChanged() {
  TellActive([](CInstance* relationship) { RefNotifier().FireRefUpdate(relationship); });
  return 0;
}

CTreeNode* CObjectRefSet::FirstActive() const {
  CTreeNode* pos = GetFirstPosition();
  while (pos && !KeyOf(pos->item)->IsActive()) pos = pos->next;
  return pos;
}

CInstance* CObjectRefSet::NextActive(CTreeNode*& position) const {
  if (position == nullptr) return nullptr;
  // The activity test covers the nodes after position, so an entry deactivated since position was
  // obtained is still returned.
  CInstance* relationship = KeyOf(position->item)->GetRelationship();
  do {
    position = position->next;
  } while (position && !KeyOf(position->item)->IsActive());
  return relationship;
}

}  // namespace zarn
