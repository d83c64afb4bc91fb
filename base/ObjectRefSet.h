// The back-references of one instance: the relationships that point at it, each with an active
// byte, and the seam through which their meta types hear of the instance's change or deletion.
#pragma once

#include "base/Tree.h"

namespace zarn {

class CInstance;

// What a back-reference set tells the meta type of each active referring relationship. The
// relationship meta types register the implementation; until then nothing is told.
class IRefNotifier {
 public:
  virtual ~IRefNotifier() = default;
  // The referenced instance is being deleted.
  virtual void FireRefDelete(CInstance* relationship) = 0;
  // The referenced instance has changed.
  virtual void FireRefUpdate(CInstance* relationship) = 0;
};

IRefNotifier& RefNotifier();
// Registers notifier (not owned; null restores the silent default); returns the previous one.
IRefNotifier* SetRefNotifier(IRefNotifier* notifier);

// One entry of a back-reference set.
class CObjectRefKey : public CObject {
 public:
  explicit CObjectRefKey(CInstance* relationship) : relationship_(relationship) {}

  CInstance* GetRelationship() const { return relationship_; }
  bool IsActive() const { return active_ != 0; }
  void SetActive(bool active) { active_ = active ? 1 : 0; }

 private:
  CInstance* relationship_;
  unsigned char active_ = 1;
};

// The set of relationships that refer to one instance, ordered by relationship address and
// walked in the order they were added. Entries are never removed one by one: a relationship
// that stops pointing here is deactivated, so a walk that runs scripts never meets a freed node.
// An inactive entry's relationship may be gone and is never dereferenced.
class CObjectRefSet : public CTree {
 public:
  CObjectRefSet() : CTree(false, true, true) {}

  int Compare(const CObject* a, const CObject* b) const override;

  // A new active entry at the end; null when the relationship is already present (or null).
  // Memory exhaustion throws std::bad_alloc, leaving the set unchanged.
  CTreeNode* Add(CInstance* relationship);
  void Deactivate(CInstance* relationship);
  // The entry, now active; null when the relationship has none.
  CObjectRefKey* Activate(CInstance* relationship);

  // Tells every active referrer, in the order added, that the instance is deleted, then empties
  // the set.
  void NotifyDeleted();
  // Tells every active referrer, in the order added, that the instance has changed; returns 0.
  int NotifyChanged();

  // The first node, in the order added, whose entry is active; null when none.
  CTreeNode* FirstActive() const;
  // The relationship at position; position moves to the next active node (null when none).
  CInstance* NextActive(CTreeNode*& position) const;

 private:
  CObjectRefKey* Entry(CInstance* relationship) const;
  template <typename Tell>
  void TellActive(Tell tell);

  int walks_ = 0;            // notification walks in progress
  bool clearPending_ = false;  // emptied during a walk: free the nodes when the last walk ends
};

}  // namespace zarn
