// Navigation queries: the step machine that expands paths and alternatives on the step stack
// and backs up through them, the snapshot mode, and taking over another query's walk.
#include "model/nav/NavQuery.h"

#include <new>
#include <unordered_map>
#include <utility>

#include "base/NamedObList.h"
#include "model/Instance.h"

namespace zarn {
namespace {

// The members of a nested step list are step specs; the list belongs to a meta type and does
// not change while projects are open.
const CNavStepSpec& SpecAt(const CNamedObList& list, POSITION position) {
  return *static_cast<const CNavStepSpec*>(list.GetAt(position));
}

POSITION NextSpec(const CNamedObList& list, POSITION position) {
  list.GetNext(position);
  return position;
}

POSITION PreviousSpec(const CNamedObList& list, POSITION position) {
  list.GetPrev(position);
  return position;
}

}  // namespace

CNavQuery::~CNavQuery() { FreeSteps(); }

void CNavQuery::FreeSteps() {
  delete top_;  // and every step below it
  top_ = nullptr;
  bottom_ = nullptr;
}

void CNavQuery::Reset() {
  FreeSteps();
  current_ = nullptr;
  snapshotMode_ = 0;
  snapshot_.clear();
  snapshot_.shrink_to_fit();
  snapshotIndex_ = -1;
}

CObject* CNavQuery::Restart(nav_step_kind_t kind, CInstance* start, const CMetaType* filter,
                            const CNamedObList* nestedSteps,
                            const CMetaType* relationshipType, const CTree* collection) {
  Reset();
  reachedDepthBound_ = false;
  CInstance* live = AsLiveInstance(start);
  walkInDeleted_ = live != nullptr && live->IsDeleted();
  try {
    CNavStepSpec spec(kind, filter, nestedSteps, relationshipType, collection);
    top_ = bottom_ = new CNavStep(spec, start, nullptr, nullptr);
    Drive(Event::kStarted, top_, nullptr);
  } catch (const std::bad_alloc&) {
    Reset();
    throw;
  }
  return current_;
}

CObject* CNavQuery::RestartFrom(const CNavQuery& other) {
  if (&other == this) return current_;
  Reset();
  try {
    CopyStepsOf(other);
    snapshot_ = other.snapshot_;
  } catch (const std::bad_alloc&) {
    Reset();
    throw;
  }
  current_ = other.current_;
  snapshotMode_ = other.snapshotMode_;
  snapshotIndex_ = other.snapshotIndex_;
  walkInDeleted_ = other.walkInDeleted_;
  reachedDepthBound_ = other.reachedDepthBound_;
  return current_;
}

// Copies bottom first, so that every step's pusher (always lower on the stack) is already
// copied when the step is.
void CNavQuery::CopyStepsOf(const CNavQuery& other) {
  std::vector<const CNavStep*> steps;
  for (const CNavStep* step = other.top_; step; step = step->GetBelow()) steps.push_back(step);
  std::unordered_map<const CNavStep*, CNavStep*> copies;
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    const CNavStep* step = *it;
    CNavStep* pusher = step->GetPusher() ? copies.at(step->GetPusher()) : nullptr;
    auto* copy = new CNavStep(*step, pusher, top_);
    top_ = copy;
    if (bottom_ == nullptr) bottom_ = copy;
    copies.emplace(step, copy);
  }
}

CObject* CNavQuery::Next() {
  DropStaleResult();
  CObject* result = current_;
  if (result == nullptr) return nullptr;
  if (snapshotMode_) {
    AdvanceSnapshot();
  } else {
    AdvanceWalk();
  }
  return result;
}

bool CNavQuery::HasResult() {
  DropStaleResult();
  if (current_) return true;
  Reset();
  return false;
}

std::vector<CObject*>* CNavQuery::RunToSnapshot() {
  try {
    // Collected apart: in snapshot mode Next still reads the old snapshot.
    std::vector<CObject*> results;
    while (CObject* result = Next()) results.push_back(result);
    FreeSteps();
    snapshot_ = std::move(results);
  } catch (const std::bad_alloc&) {
    Reset();
    return nullptr;
  }
  snapshotMode_ = 1;
  snapshotIndex_ = -1;
  current_ = nullptr;
  return &snapshot_;
}

void CNavQuery::Rewind() {
  if (!snapshotMode_ || snapshot_.empty()) return;
  snapshotIndex_ = 0;
  AdvanceSnapshot();
}

void CNavQuery::AdvanceWalk() {
  current_ = nullptr;
  try {
    Drive(Event::kResume, nullptr, nullptr);
  } catch (const std::bad_alloc&) {
    Reset();
    throw;
  }
}

void CNavQuery::AdvanceSnapshot() {
  const int size = static_cast<int>(snapshot_.size());
  while (snapshotIndex_ >= 0 && snapshotIndex_ < size) {
    CObject* element = snapshot_[static_cast<std::size_t>(snapshotIndex_++)];
    if (!IsAdmissible(element)) continue;
    current_ = element;
    return;
  }
  snapshot_.clear();
  snapshotIndex_ = -1;
  current_ = nullptr;
}

void CNavQuery::DropStaleResult() {
  while (current_ && !IsAdmissible(current_)) {
    if (snapshotMode_) {
      AdvanceSnapshot();
    } else {
      AdvanceWalk();
    }
  }
}

bool CNavQuery::IsAdmissible(const CObject* result) const {
  if (const CInstance* instance = AsLiveInstance(result))
    return !instance->IsDeleted() || walkInDeleted_;
  return NavCollectionCheck().IsLiveCollection(result);
}

// --- The step machine -----------------------------------------------------------------------
//
// The stack holds the running steps in the order they resume: the top is always the innermost
// simple step. A result climbs from the step that found it through the expansions that pushed
// it: a path pushes its next spec from the result until its last spec's results come out; an
// alternatives step passes every result on. A step without further results leaves the stack;
// a path then backs up one spec (asking the steps below for their next result), and an
// alternatives step starts its next spec.

void CNavQuery::Drive(Event event, CNavStep* step, CObject* result) {
  for (;;) {
    switch (event) {
      case Event::kStarted:
        if (!step->IsExpansion()) {
          result = step->Begin(walkInDeleted_);
          event = result ? Event::kResult : Event::kExhausted;
          break;
        }
        if (step->GetDepth() > kMaxExpansionDepth) {
          EndAtDepthBound();
          return;
        }
        step->specCursor_ =
            step->GetNestedSteps() ? step->GetNestedSteps()->GetHeadPosition() : nullptr;
        if (step->specCursor_ == nullptr) {
          event = Event::kExhausted;
          break;
        }
        step = PushNested(step, step->GetStart());
        break;

      case Event::kResume:
        step = top_;
        if (step == nullptr) return;
        result = step->NextResult(walkInDeleted_);
        event = result ? Event::kResult : Event::kExhausted;
        break;

      case Event::kResult: {
        CNavStep* expansion = step->GetPusher();
        if (expansion == nullptr) {
          current_ = result;
          return;
        }
        POSITION following = NextSpec(*expansion->GetNestedSteps(), expansion->specCursor_);
        if (expansion->GetKind() == NAV_PATH && following != nullptr) {
          expansion->specCursor_ = following;
          step = PushNested(expansion, AsLiveInstance(result));
          event = Event::kStarted;
        } else if (expansion->Passes(result)) {
          step = expansion;
        } else {
          event = Event::kResume;
        }
        break;
      }

      case Event::kExhausted: {
        CNavStep* expansion = step->GetPusher();
        PopTop();  // step is the top
        if (expansion == nullptr) return;
        const CNamedObList& specs = *expansion->GetNestedSteps();
        if (expansion->GetKind() == NAV_PATH) {
          POSITION previous = PreviousSpec(specs, expansion->specCursor_);
          if (previous == nullptr) {
            step = expansion;
          } else {
            expansion->specCursor_ = previous;
            event = Event::kResume;
          }
        } else if (POSITION following = NextSpec(specs, expansion->specCursor_); !following) {
          step = expansion;
        } else {
          expansion->specCursor_ = following;
          step = PushNested(expansion, expansion->GetStart());
          event = Event::kStarted;
        }
        break;
      }
    }
  }
}

CNavStep* CNavQuery::PushNested(CNavStep* expansion, CInstance* start) {
  top_ = new CNavStep(SpecAt(*expansion->GetNestedSteps(), expansion->specCursor_), start,
                      expansion, top_);
  return top_;
}

void CNavQuery::PopTop() {
  CNavStep* step = top_;
  top_ = step->below_;
  step->below_ = nullptr;
  delete step;
  if (top_ == nullptr) bottom_ = nullptr;
}

void CNavQuery::EndAtDepthBound() {
  reachedDepthBound_ = true;
  FreeSteps();
  current_ = nullptr;
}

}  // namespace zarn
