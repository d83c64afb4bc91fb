// Navigation step specs and running steps: what a simple step walks over and which result
// each element gives; the step keywords and the collection check.

#include "base/NamedObList.h"
#include "base/ObjectRefSet.h"
#include "base/Tree.h"
#include "model/Instance.h"
#include "model/nav/NavQuery.h"

namespace zarn {
namespace {

class NoCollections final : public INavCollectionCheck {
 public:
  bool IsLiveCollection(const CObject*) const override { return false; }
};

const NoCollections g_noCollections;
const INavCollectionCheck* g_collectionCheck = &g_noCollections;

struct Keyword {
  const char* word;
  nav_step_kind_t kind;
};

constexpr Keyword kKeywords[] = {
    {"child", NAV_CHILDREN},
    {"parent", NAV_PARENT},
    {"source", NAV_SOURCES},
};

// An instance being deleted is no longer part of the model, unless the walk runs inside the
// deleted subtree itself.
CInstance* LiveResult(CObject* object, bool walkInDeleted) {
  CInstance* instance = AsLiveInstance(object);
  if (instance == nullptr || (instance->IsDeleted() && !walkInDeleted)) return nullptr;
  return instance;
}

}  // namespace

bool ParseNavStepKeyword(std::string_view word, nav_step_kind_t& kind) {
  for (const Keyword& keyword : kKeywords) {
    if (!StrEqual(word, keyword.word)) continue;
    kind = keyword.kind;
    return true;
  }
  return false;
}

CInstance* AsLiveInstance(const CObject* result) {
  // Instances have CObject as their first base, so the registry's address is the object's.
  if (!CInstance::IsValidPointer(result)) return nullptr;
  return static_cast<CInstance*>(const_cast<CObject*>(result));
}

const INavCollectionCheck& NavCollectionCheck() { return *g_collectionCheck; }

const INavCollectionCheck* SetNavCollectionCheck(const INavCollectionCheck* check) {
  const INavCollectionCheck* previous =
      g_collectionCheck == &g_noCollections ? nullptr : g_collectionCheck;
  g_collectionCheck = check ? check : &g_noCollections;
  return previous;
}

// --- Specs ----------------------------------------------------------------------------------

CNavStepSpec::CNavStepSpec(nav_step_kind_t kind, const CMetaType* filter,
                           const CNamedObList* nestedSteps, const CMetaType* relationshipType,
                           const CTree* collection)
    : kind_(kind),
      filter_(filter),
      nestedSteps_(nestedSteps),
      relationshipType_(relationshipType),
      collection_(collection) {}

bool CNavStepSpec::Passes(const CObject* result) const {
  if (filter_ == nullptr) return true;
  const CInstance* instance = AsLiveInstance(result);
  return instance != nullptr && instance->GetMetaType()->IsKindOf(filter_);
}

// --- Running steps --------------------------------------------------------------------------

CNavStep::CNavStep(const CNavStepSpec& spec, CInstance* start, CNavStep* pusher,
                   CNavStep* below)
    : CNavStepSpec(spec),
      start_(start),
      pusher_(pusher),
      below_(below),
      depth_((pusher ? pusher->depth_ : 0) + (spec.IsExpansion() ? 1 : 0)) {}

CNavStep::CNavStep(const CNavStep& other, CNavStep* pusher, CNavStep* below)
    : CNavStepSpec(other),
      start_(other.start_),
      specCursor_(other.specCursor_),
      candidates_(other.candidates_),
      next_(other.next_),
      pusher_(pusher),
      below_(below),
      depth_(other.depth_) {}

CNavStep::~CNavStep() {
  // One at a time: the stack of a deep recursion is far taller than the call stack allows.
  CNavStep* step = below_;
  while (step) {
    CNavStep* next = step->below_;
    step->below_ = nullptr;
    delete step;
    step = next;
  }
}

CObject* CNavStep::Begin(bool walkInDeleted) {
  CollectCandidates();
  next_ = 0;
  return NextResult(walkInDeleted);
}

CObject* CNavStep::NextResult(bool walkInDeleted) {
  while (next_ < candidates_.size()) {
    CObject* result = ResultOf(candidates_[next_++], walkInDeleted);
    if (result && Passes(result)) return result;
  }
  candidates_.clear();
  next_ = 0;
  return nullptr;
}

void CNavStep::CollectCandidates() {
  candidates_.clear();
  if (GetKind() == NAV_COLLECTION) {
    const CTree* collection = GetCollection();
    if (collection == nullptr) return;
    for (CTreeNode* position = collection->GetFirstPosition(); position;)
      candidates_.push_back(collection->GetNext(position));
    return;
  }
  if (!CInstance::IsValidPointer(start_)) return;
  switch (GetKind()) {
    case NAV_PARENT:
      if (start_->GetParent()) candidates_.push_back(start_->GetParent());
      break;
    case NAV_CHILDREN:
    case NAV_TARGETS:
      for (POSITION position = start_->GetHeadPosition(); position;)
        candidates_.push_back(start_->GetNext(position));
      break;
    case NAV_TYPED_SOURCES:
    case NAV_SOURCES: {
      const CObjectRefSet& referrers = start_->GetReferrers();
      for (CTreeNode* position = referrers.FirstActive(); position;)
        candidates_.push_back(referrers.NextActive(position));
      break;
    }
    default:
      break;
  }
}

CObject* CNavStep::ResultOf(CObject* element, bool walkInDeleted) const {
  switch (GetKind()) {
    case NAV_PARENT:
    case NAV_CHILDREN:
      return LiveResult(element, walkInDeleted);
    case NAV_COLLECTION:
      if (CInstance::IsValidPointer(element)) return LiveResult(element, walkInDeleted);
      return NavCollectionCheck().IsLiveCollection(element) ? element : nullptr;
    case NAV_TARGETS: {
      CInstance* relationship = LiveResult(element, walkInDeleted);
      if (relationship == nullptr || relationship->GetMetaType() != GetRelationshipType())
        return nullptr;
      // A remote relationship's target lives only as long as the record of its project.
      if (relationship->IsRemoteRelationship() && relationship->GetLinkedDocument() == nullptr)
        return nullptr;
      return LiveResult(relationship->GetRelationshipTarget(), walkInDeleted);
    }
    case NAV_TYPED_SOURCES:
    case NAV_SOURCES: {
      CInstance* relationship = AsLiveInstance(element);
      if (relationship == nullptr || !IsActiveReferrer(relationship)) return nullptr;
      if (GetKind() == NAV_TYPED_SOURCES && relationship->GetMetaType() != GetRelationshipType())
        return nullptr;
      return LiveResult(relationship->GetParent(), walkInDeleted);
    }
    default:
      return nullptr;
  }
}

// A relationship stops being a referrer when it is re-targeted or deleted, and the start's
// whole set goes when the start is deleted or freed.
bool CNavStep::IsActiveReferrer(CInstance* relationship) const {
  if (!CInstance::IsValidPointer(start_)) return false;
  CObjectRefKey probe(relationship);
  CTreeNode* node = start_->GetReferrers().Find(&probe);
  return node && static_cast<const CObjectRefKey*>(node->item)->IsActive();
}

}  // namespace zarn
