// The script-level objects the document keeps for as long as the project is open: collections
// of instances, collections of collections, and the position iterators over navigation
// queries with their sorting; and the list from which a script lets the user pick.
#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "app/zARNWin32Doc.h"
#include "base/ObjectList.h"
#include "base/Tree.h"
#include "forms/DialogForm.h"
#include "model/Instance.h"
#include "model/MetaModel.h"
#include "model/MetaType.h"
#include "model/Relationship.h"
#include "model/nav/NavQuery.h"
#include "script/ScriptValueOrder.h"

namespace zarn {
namespace {

// The index in list of the object at pointer; -1 when none. Only addresses are compared.
template <typename T>
int IndexOf(const std::vector<std::unique_ptr<T>>& list, const void* pointer) {
  if (pointer == nullptr) return -1;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (static_cast<const void*>(list[i].get()) == pointer) return static_cast<int>(i);
  }
  return -1;
}

// A new collection of type T made of arguments, appended to list: 85 without memory.
template <class T, class... Arguments>
error_t Keep(std::vector<std::unique_ptr<CObject>>& list, T*& out, Arguments... arguments) {
  out = nullptr;
  try {
    auto collection = std::make_unique<T>(arguments...);
    T* made = collection.get();
    list.push_back(std::move(collection));
    out = made;
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
  return ERR_NONE;
}

// Removes from tree every node whose item satisfies drop.
template <typename Drop>
void RemoveItemsWhere(CTree& tree, Drop drop) {
  for (CTreeNode* position = tree.GetFirstPosition(); position;) {
    CTreeNode* node = position;
    position = node->next;
    if (drop(node->item)) tree.RemoveNode(node);
  }
}

// The live documents, for the navigation's question whether an object is a live collection.
class LiveDocumentCollections final : public INavCollectionCheck {
 public:
  bool IsLiveCollection(const CObject* object) const override {
    for (const CzARNWin32Doc* document : documents)
      if (document->GetCollectionKind(object) != 0) return true;
    return false;
  }
  std::vector<const CzARNWin32Doc*> documents;
};

LiveDocumentCollections g_liveCollections;

// Exchanges only neighbours that compare true, so equal values, and values that compare false
// both ways, keep the order of the walk. Kept for values among which one is unknown: the
// operators leave their left operand as it was then, which orders nothing consistently.
error_t BubbleSort(std::vector<CScriptValue>& values, std::vector<CObject*>& snapshot,
                   bool ascending) {
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (std::size_t j = 0; j + 1 < values.size(); ++j) {
      CScriptValue left;
      if (left.Copy(values[j]) != ERR_NONE) return ERR_CREATION;
      const int failed = ascending ? left.Greater(values[j + 1]) : left.Less(values[j + 1]);
      if (failed != ERR_NONE) return ERR_INVALID_ITERATOR_PROPERTY;
      if (!left.IsTrue()) continue;
      std::swap(values[j], values[j + 1]);
      std::swap(snapshot[j], snapshot[j + 1]);
      exchanged = true;
    }
  }
  return ERR_NONE;
}

// The bubble sort's order in n log n. Its first pass meets every change of type, so values
// that do not all compare with the first give its error. A value that compares false both
// ways with every other never moves in it and nothing crosses it, so the runs between such
// values are sorted each on its own, stably, by the comparison that decides its exchanges.
error_t MergeSort(const std::vector<CScriptValue>& values, std::vector<CObject*>& snapshot,
                  bool ascending) {
  const std::size_t count = values.size();
  bool holds = false;
  for (std::size_t i = 1; i < count; ++i) {
    if (TestLess(values[0], values[i], holds) != ERR_NONE) return ERR_INVALID_ITERATOR_PROPERTY;
  }
  // before(a, b): b exceeds a in the sort's direction, as the bubble sort asks of b then a.
  const auto before = [&](std::size_t a, std::size_t b) {
    bool exceeds = false;
    if (ascending) {
      TestGreater(values[b], values[a], exceeds);
    } else {
      TestLess(values[b], values[a], exceeds);
    }
    return exceeds;
  };
  try {
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = i;
    for (std::size_t start = 0; start < count;) {
      std::size_t end = start;
      while (end < count && !IsUnordered(values[end])) ++end;
      std::stable_sort(order.begin() + start, order.begin() + end, before);
      start = end + 1;
    }
    const std::vector<CObject*> walked = snapshot;
    for (std::size_t i = 0; i < count; ++i) snapshot[i] = walked[order[i]];
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
  return ERR_NONE;
}

}  // namespace

void CzARNWin32Doc::JoinCollectionCheck() {
  try {
    g_liveCollections.documents.push_back(this);
  } catch (const std::bad_alloc&) {
    return;  // its collections' members are then skipped by walks
  }
  if (g_liveCollections.documents.size() == 1) SetNavCollectionCheck(&g_liveCollections);
}

void CzARNWin32Doc::LeaveCollectionCheck() {
  auto& documents = g_liveCollections.documents;
  documents.erase(std::remove(documents.begin(), documents.end(), this), documents.end());
  if (documents.empty() && &NavCollectionCheck() == &g_liveCollections)
    SetNavCollectionCheck(nullptr);
}

// --- Collections ------------------------------------------------------------------------

error_t CzARNWin32Doc::CreateCollection(CTree*& out, bool allowDuplicates) {
  return Keep(collections_, out, allowDuplicates, false, true);
}

error_t CzARNWin32Doc::CreateCollectionOfCollections(CObjectList*& out, bool allowDuplicates) {
  return Keep(collectionsOfCollections_, out, allowDuplicates);
}

int CzARNWin32Doc::GetCollectionKind(const void* pointer) const {
  if (IndexOf(collectionsOfCollections_, pointer) >= 0) return 2;
  if (IndexOf(collections_, pointer) >= 0) return 1;
  return 0;
}

void CzARNWin32Doc::ForgetCollection(const CObject* collection) {
  // Comparing collections of collections reads their members, so none may keep a freed one.
  for (auto& list : {&collections_, &collectionsOfCollections_}) {
    for (const std::unique_ptr<CObject>& holder : *list) {
      if (holder.get() == collection) continue;
      RemoveItemsWhere(*static_cast<CTree*>(holder.get()),
                       [collection](const CObject* item) { return item == collection; });
    }
  }
  for (auto& list : {&collections_, &collectionsOfCollections_}) {
    const int index = IndexOf(*list, collection);
    if (index >= 0) list->erase(list->begin() + index);
  }
}

void CzARNWin32Doc::DeleteMemberCollections(CTree& collectionOfCollections) {
  std::vector<CObject*> members;
  for (CTreeNode* position = collectionOfCollections.GetFirstPosition(); position;)
    members.push_back(collectionOfCollections.GetNext(position));
  // Emptied first: the members are freed below, and the tree must not compare them then.
  collectionOfCollections.RemoveAll();
  for (CObject* member : members) {
    if (GetCollectionKind(member) == 1) ForgetCollection(member);
  }
}

bool CzARNWin32Doc::RemoveAllElements(void* collection, bool deleteMembers) {
  const int kind = GetCollectionKind(collection);
  if (kind == 0) return false;
  auto* tree = static_cast<CTree*>(static_cast<CObject*>(collection));
  if (kind == 2 && deleteMembers) DeleteMemberCollections(*tree);
  tree->RemoveAll();
  return true;
}

bool CzARNWin32Doc::DeleteCollection(void* collection, bool deleteMembers) {
  const int kind = GetCollectionKind(collection);
  if (kind == 0) return false;
  auto* object = static_cast<CObject*>(collection);
  if (kind == 2 && deleteMembers) DeleteMemberCollections(*static_cast<CTree*>(object));
  ForgetCollection(object);
  return true;
}

void CzARNWin32Doc::DropFreedMembers() {
  // A later instance may be made at a freed one's address: it must not pass for a member.
  const auto freed = [this](const CObject* item) {
    return !CInstance::IsValidPointer(item) && GetCollectionKind(item) == 0;
  };
  for (auto& list : {&collections_, &collectionsOfCollections_}) {
    for (const std::unique_ptr<CObject>& holder : *list)
      RemoveItemsWhere(*static_cast<CTree*>(holder.get()), freed);
  }
}

// --- Iterators --------------------------------------------------------------------------

CNavQuery* CzARNWin32Doc::KeptQuery(const CNavQuery* query) const {
  const int index = IndexOf(queries_, query);
  return index >= 0 ? queries_[static_cast<std::size_t>(index)].get() : nullptr;
}

void CzARNWin32Doc::DiscardQuery(CNavQuery* query) {
  const int index = IndexOf(queries_, query);
  if (index >= 0) queries_.erase(queries_.begin() + index);
}

error_t CzARNWin32Doc::RestartAlongStep(CNavQuery& query, CInstance* start, const char* step,
                                        const CMetaType* filter) {
  const std::string name = step != nullptr ? step : "";
  nav_step_kind_t kind{};
  if (ParseNavStepKeyword(name, kind)) {
    query.Restart(kind, start, filter, nullptr, nullptr, nullptr);
    return ERR_NONE;
  }
  if (const CNamedObList* computed = start->GetMetaType()->FindComputedRel(name)) {
    kind = computed->GetValue() != 0 ? NAV_ALTERNATIVES : NAV_PATH;
    query.Restart(kind, start, filter, computed, nullptr, nullptr);
    return ERR_NONE;
  }
  bool byInverse = false;
  const auto* metaModel = dynamic_cast<const CMetaModel*>(start->GetMetaType()->GetMetaModel());
  const CMetaType* relationshipType =
      metaModel != nullptr ? metaModel->FindRelationshipType(name, byInverse) : nullptr;
  if (relationshipType == nullptr) return ERR_UNKNOWN_REL_NAME;
  query.Restart(byInverse ? NAV_TYPED_SOURCES : NAV_TARGETS, start, filter, nullptr,
                relationshipType, nullptr);
  return ERR_NONE;
}

error_t CzARNWin32Doc::CreateIterator(CObject* start, const char* step, CMetaType* filter,
                                      const char* sortProperty, bool ascending,
                                      CNavQuery*& out) {
  out = nullptr;
  if (start != nullptr && start == rootLink_.get()) return ERR_IS_ABS_ROOT;
  const bool fromCollection = GetCollectionKind(start) != 0;
  if (!fromCollection && ValidateInstance(store_, start, 255) != ERR_NONE)
    return ERR_ILLEGAL_INSTANCE;
  try {
    auto query = std::make_unique<CNavQuery>();
    if (fromCollection) {
      query->Restart(NAV_COLLECTION, nullptr, filter, nullptr, nullptr,
                     static_cast<const CTree*>(start));
    } else if (const error_t failed =
                   RestartAlongStep(*query, static_cast<CInstance*>(start), step, filter);
               failed != ERR_NONE) {
      return failed;
    }
    if (sortProperty != nullptr) {
      if (const error_t failed = SortQuery(*query, sortProperty, ascending); failed != ERR_NONE)
        return failed;
    }
    queries_.push_back(std::move(query));
    out = queries_.back().get();
  } catch (const std::bad_alloc&) {
    out = nullptr;
    return ERR_CREATION;
  }
  return ERR_NONE;
}

error_t CzARNWin32Doc::GetNextInstance(CNavQuery* query, CObject*& out) {
  out = nullptr;
  CNavQuery* kept = KeptQuery(query);
  if (kept == nullptr) return ERR_ILLEGAL_POSITION_ITERATOR;
  try {
    out = kept->Next();
  } catch (const std::bad_alloc&) {
    DiscardQuery(kept);
    return ERR_CREATION;
  }
  return out != nullptr ? ERR_NONE : static_cast<error_t>(ERR_ILLEGAL_POSITION_ITERATOR);
}

error_t CzARNWin32Doc::GetNextInstance(CNavQuery* query, CInstance*& out) {
  out = nullptr;
  CObject* result = nullptr;
  do {
    if (const error_t failed = GetNextInstance(query, result); failed != ERR_NONE)
      return failed;
    out = AsLiveInstance(result);
  } while (out == nullptr);
  return ERR_NONE;
}

error_t CzARNWin32Doc::CountInstances(CNavQuery* query, int& count) {
  count = 0;
  CNavQuery* kept = KeptQuery(query);
  if (kept == nullptr) return ERR_ILLEGAL_POSITION_ITERATOR;
  try {
    if (!kept->HasResult()) return ERR_ILLEGAL_POSITION_ITERATOR;
    if (kept->IsSnapshotMode()) {
      count = static_cast<int>(kept->GetSnapshot().size());
      return ERR_NONE;
    }
    CNavQuery rest;
    rest.RestartFrom(*kept);
    while (rest.Next() != nullptr) ++count;
  } catch (const std::bad_alloc&) {
    count = 0;
    return ERR_CREATION;
  }
  return ERR_NONE;
}

error_t CzARNWin32Doc::IsPositionValid(CNavQuery* query, bool& valid) {
  valid = false;
  CNavQuery* kept = KeptQuery(query);
  if (kept == nullptr) return ERR_ILLEGAL_POSITION_ITERATOR;
  try {
    valid = kept->HasResult();
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
  return ERR_NONE;
}

error_t CzARNWin32Doc::DeleteIterator(CNavQuery* query) {
  CNavQuery* kept = KeptQuery(query);
  if (kept == nullptr) return ERR_ILLEGAL_POSITION_ITERATOR;
  DiscardQuery(kept);
  return ERR_NONE;
}

error_t CzARNWin32Doc::SortIterator(CNavQuery* query, const char* propertyPath, bool ascending) {
  CNavQuery* kept = KeptQuery(query);
  if (kept == nullptr) return ERR_ILLEGAL_POSITION_ITERATOR;
  return SortQuery(*kept, propertyPath, ascending);
}

error_t CzARNWin32Doc::SortQuery(CNavQuery& query, const char* propertyPath, bool ascending) {
  std::vector<CObject*>* snapshot = query.RunToSnapshot();
  if (snapshot == nullptr) return ERR_CREATION;
  const std::size_t count = snapshot->size();
  if (count < 1) return ERR_NONE;
  const std::string path = propertyPath != nullptr ? propertyPath : "";
  std::vector<CScriptValue> values;
  try {
    values.resize(count);
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
  for (std::size_t i = count; i-- > 0;) {
    CInstance* instance = AsLiveInstance((*snapshot)[i]);
    if (instance == nullptr || !GetPropertyByPath(instance, path, values[i]))
      return ERR_INVALID_ITERATOR_PROPERTY;
  }
  const bool unknown = std::any_of(values.begin(), values.end(),
                                   [](const CScriptValue& value) { return value.IsUnknown(); });
  const error_t sorted = unknown ? BubbleSort(values, *snapshot, ascending)
                                 : MergeSort(values, *snapshot, ascending);
  if (sorted != ERR_NONE) return sorted;
  query.Rewind();
  return ERR_NONE;
}

// --- Lists ------------------------------------------------------------------------------

error_t CzARNWin32Doc::ShowList(CObject* start, const char* title, const char* step,
                                const char* typeName, CInstance*& out) {
  out = nullptr;
  if (start != nullptr && start == rootLink_.get()) return ERR_IS_ABS_ROOT;
  CMetaType* filter = nullptr;
  if (GetCollectionKind(start) != 1) {
    if (ValidateInstance(store_, start, 255) != ERR_NONE) return ERR_ILLEGAL_INSTANCE;
    auto* instance = static_cast<CInstance*>(start);
    if (typeName != nullptr) {
      if (const error_t failed = FindMetaType(typeName, instance, filter); failed != ERR_NONE)
        return failed;
    }
  }
  DropClosedForms();
  CNavQuery* query = nullptr;
  if (const error_t failed = CreateIterator(start, step, filter, nullptr, true, query);
      failed != ERR_NONE) {
    return failed;
  }
  const error_t result = RunListSelection(title, *query, out);
  DeleteIterator(query);
  return result;
}

error_t CzARNWin32Doc::RunListSelection(const char* title, CNavQuery& query, CInstance*& out) {
  out = nullptr;
  try {
    CListDialogForm list(CListDialogForm::kSelectionFormName, title != nullptr ? title : "");
    out = list.RunSelection(*this, &query);
  } catch (const std::bad_alloc&) {
    out = nullptr;
    return ERR_CREATION;
  }
  return ERR_NONE;
}

}  // namespace zarn
