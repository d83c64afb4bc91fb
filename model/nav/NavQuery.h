// Navigation queries: the step kinds and their specs, the running steps of a walk, and the
// query that computes one result at a time over the instance tree, relationships and
// collections, or freezes its remaining results into a snapshot to be sorted.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/ObList.h"
#include "platform/Object.h"

namespace zarn {

class CInstance;
class CMetaType;
class CNamedObList;
class CTree;

enum nav_step_kind_t : int {
  NAV_PARENT = 0,
  NAV_CHILDREN = 1,
  NAV_TARGETS = 2,        // of the start's child relationships of one type
  NAV_TYPED_SOURCES = 3,  // of the relationships of one type that point at the start
  NAV_SOURCES = 4,        // of every relationship that points at the start
  NAV_COLLECTION = 5,     // the members of a script collection
  NAV_PATH = 6,           // nested steps, each from the results of the one before
  NAV_ALTERNATIVES = 7,   // nested steps, each from the start, one after another
};

// "child" 1, "parent" 0, "source" 4 (exact, case-sensitive); false for any other word, with
// kind untouched.
bool ParseNavStepKeyword(std::string_view word, nav_step_kind_t& kind);

// The instance a result names while it is a live instance; null for anything else (a member
// of a collection of collections is a collection).
CInstance* AsLiveInstance(const CObject* result);

// Answers whether an object that is no instance is a live collection, for walks over the
// members of a collection of collections. The document registers the implementation; until
// then no such member is returned.
class INavCollectionCheck {
 public:
  virtual ~INavCollectionCheck() = default;
  virtual bool IsLiveCollection(const CObject* object) const = 0;
};

const INavCollectionCheck& NavCollectionCheck();
// Registers check (not owned; null restores the default); returns the previous one.
const INavCollectionCheck* SetNavCollectionCheck(const INavCollectionCheck* check);

// One step of a navigation: its kind with a type filter, and what the kind walks over. The
// nested steps are those of a computed relationship (a list of CNavStepSpec); nothing here is
// owned by the step spec, nor by the steps and queries that run it.
class CNavStepSpec : public CObject {
 public:
  CNavStepSpec(nav_step_kind_t kind, const CMetaType* filter, const CNamedObList* nestedSteps,
               const CMetaType* relationshipType, const CTree* collection);

  nav_step_kind_t GetKind() const { return kind_; }
  const CMetaType* GetFilter() const { return filter_; }
  const CNamedObList* GetNestedSteps() const { return nestedSteps_; }
  const CMetaType* GetRelationshipType() const { return relationshipType_; }
  const CTree* GetCollection() const { return collection_; }

  bool IsExpansion() const { return kind_ == NAV_PATH || kind_ == NAV_ALTERNATIVES; }
  // Without a filter everything passes; with one, an instance of the filter or a type
  // derived from it.
  bool Passes(const CObject* result) const;

 private:
  nav_step_kind_t kind_;
  const CMetaType* filter_;
  const CNamedObList* nestedSteps_;
  const CMetaType* relationshipType_;
  const CTree* collection_;
};

// A spec running from one start instance, on a query's step stack. A simple step copies what
// it walks over when it begins (children, active referrers, members) and checks each element
// again when it reaches it, so that a script changing the model between two results never
// sends it into a removed node. A step owns the steps below it.
class CNavStep : public CNavStepSpec {
 public:
  CNavStep(const CNavStepSpec& spec, CInstance* start, CNavStep* pusher, CNavStep* below);
  // A copy of other's state with other links, for a query taking over another's walk.
  CNavStep(const CNavStep& other, CNavStep* pusher, CNavStep* below);
  ~CNavStep() override;
  CNavStep(const CNavStep&) = delete;
  CNavStep& operator=(const CNavStep&) = delete;

  CInstance* GetStart() const { return start_; }
  // The path or alternatives step whose nested spec this step runs; null for a query's own.
  CNavStep* GetPusher() const { return pusher_; }
  CNavStep* GetBelow() const { return below_; }
  // Path and alternatives steps on the way from the query's own step, this one included.
  int GetDepth() const { return depth_; }

 private:
  friend class CNavQuery;

  // A simple step's first result, scanning from the beginning; null when there is none.
  CObject* Begin(bool walkInDeleted);
  // A simple step's next result; null when there is none (always for an expansion).
  CObject* NextResult(bool walkInDeleted);
  void CollectCandidates();
  // The result an element of the scan gives, or null when it gives none.
  CObject* ResultOf(CObject* element, bool walkInDeleted) const;
  bool IsActiveReferrer(CInstance* relationship) const;

  CInstance* start_;
  POSITION specCursor_ = nullptr;     // an expansion: its nested spec being run
  std::vector<CObject*> candidates_;  // a simple step: what its scan walks over
  std::size_t next_ = 0;
  CNavStep* pusher_;
  CNavStep* below_;
  int depth_;
};

// A navigation query. In walk mode each Next computes the following result from a stack of
// running steps; in snapshot mode results come from an array that the caller may sort. The
// results are not pinned: every result is checked against the live instances before it is
// handed out, so a walk interrupted by scripts that delete or move instances ends or goes on
// with live ones. Memory exhaustion in Restart, RestartFrom, Next and HasResult throws
// std::bad_alloc and leaves the query reset.
class CNavQuery : public CObject {
 public:
  // The deepest nesting of path and alternatives expansions. Reaching it ends the walk, which
  // bounds a recursive computed relationship running along a cycle of relationships and one
  // that begins with itself.
  static constexpr int kMaxExpansionDepth = 1000;

  CNavQuery() = default;
  ~CNavQuery() override;
  CNavQuery(const CNavQuery&) = delete;
  CNavQuery& operator=(const CNavQuery&) = delete;

  // Starts a new walk of one step from start; its first result (null when none).
  CObject* Restart(nav_step_kind_t kind, CInstance* start, const CMetaType* filter,
                   const CNamedObList* nestedSteps, const CMetaType* relationshipType,
                   const CTree* collection);
  // Takes over other's walk where it stands: this query then gives other's current result
  // and all that follow, while other does not move. Its current result.
  CObject* RestartFrom(const CNavQuery& other);
  // The current result, moving on to the next; null when there is none.
  CObject* Next();
  // Whether there is a current result; without one the query is reset.
  bool HasResult();
  // Collects the current and all following results into the snapshot and switches to
  // snapshot mode with no current result; null when memory runs out (the query is reset).
  std::vector<CObject*>* RunToSnapshot();
  // In snapshot mode, makes the snapshot's first element the current result.
  void Rewind();

  CObject* GetResult() const { return current_; }
  bool IsSnapshotMode() const { return snapshotMode_ != 0; }
  const std::vector<CObject*>& GetSnapshot() const { return snapshot_; }
  int GetSnapshotIndex() const { return snapshotIndex_; }
  CNavStep* GetTopStep() const { return top_; }
  CNavStep* GetBottomStep() const { return bottom_; }
  // The last walk was ended by the expansion bound.
  bool ReachedDepthBound() const { return reachedDepthBound_; }

 private:
  enum class Event { kStarted, kResume, kResult, kExhausted };

  void Reset();
  void FreeSteps();
  // Runs the step machine from event until a result reaches the query's own step or the
  // stack is empty.
  void Drive(Event event, CNavStep* step, CObject* result);
  CNavStep* PushNested(CNavStep* expansion, CInstance* start);
  void PopTop();
  void EndAtDepthBound();
  void AdvanceWalk();
  void AdvanceSnapshot();
  // Skips a current result that was freed or deleted since it was computed.
  void DropStaleResult();
  bool IsAdmissible(const CObject* result) const;
  void CopyStepsOf(const CNavQuery& other);

  CNavStep* top_ = nullptr;
  CNavStep* bottom_ = nullptr;
  CObject* current_ = nullptr;
  unsigned char snapshotMode_ = 0;
  std::vector<CObject*> snapshot_;
  int snapshotIndex_ = -1;
  // Started inside a subtree being deleted (from its delete handlers): instances that carry
  // the deleted mark are results too. Every other walk passes over them.
  bool walkInDeleted_ = false;
  bool reachedDepthBound_ = false;
};

}  // namespace zarn
