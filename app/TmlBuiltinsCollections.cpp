// The TML builtins over position iterators and collections. A script holds both by handle; the
// document checks every handle against its own lists before anything reads through it.
#include <vector>

#include "app/TmlBuiltins.h"
#include "app/TmlBuiltinsSupport.h"
#include "base/ObjectList.h"
#include "base/Tree.h"

namespace zarn {
namespace {

using namespace tml;

constexpr std::uint32_t kOidArray = SV_OPEN | (SV_OID << SV_ARRAY_SHIFT);

// --- Iterators

// create_iterator (start [, step [, type [, sort property [, ascending]]]]): the step is
// "child" and the order ascending unless given; a type is looked up on the start first, so a
// typed iterator over a collection gives 86.
void CreateIterator(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1, 5);
  std::size_t position = 0;
  void* start = interpreter.GetArgOid(arguments, position);
  const char* step = OptionalString(interpreter, arguments, position);
  const char* typeName = OptionalString(interpreter, arguments, position);
  const char* sortProperty = OptionalString(interpreter, arguments, position);
  const std::int32_t ascending = OptionalInt(interpreter, arguments, position, 1);
  if (CheckOnly(interpreter, result, SV_POS)) return;
  CzARNWin32Doc& document = Document(interpreter);
  CMetaType* filter = nullptr;
  CNavQuery* query = nullptr;
  error_t status = ERR_NONE;
  if (typeName != nullptr && *typeName != '\0')
    status = document.FindMetaType(typeName, AsInstance(start), filter);
  if (status == ERR_NONE) {
    status = document.CreateIterator(AsObject(document, start), step ? step : "child", filter,
                                     sortProperty, ascending != 0, query);
  }
  Require(result.SetPos(status == ERR_NONE ? query : nullptr));
  interpreter.SetErrorCode(status);
}

// delete_iterator (iterator)
void DeleteIterator(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  auto* query = static_cast<CNavQuery*>(interpreter.GetArgPos(arguments, position));
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  SetStatusResult(interpreter, result, Document(interpreter).DeleteIterator(query));
}

// pos_valid (iterator): whether it has a current result.
void PosValid(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  auto* query = static_cast<CNavQuery*>(interpreter.GetArgPos(arguments, position));
  if (CheckOnly(interpreter, result, SV_BOOL)) return;
  bool valid = false;
  const error_t status = Document(interpreter).IsPositionValid(query, valid);
  Require(result.SetBool(status == ERR_NONE && valid ? 1 : 0));
  interpreter.SetErrorCode(status);
}

// get_next_instance (iterator): the current result, the iterator moving on; null at the end.
void GetNextInstance(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  auto* query = static_cast<CNavQuery*>(interpreter.GetArgPos(arguments, position));
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CzARNWin32Doc& document = Document(interpreter);
  CObject* next = nullptr;
  const error_t status = document.GetNextInstance(query, next);
  SetHandleResult(interpreter, result, status, AsHandle(document, next));
}

// count_instances (iterator): the results from the current one on.
void CountInstances(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  auto* query = static_cast<CNavQuery*>(interpreter.GetArgPos(arguments, position));
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  int count = 0;
  const error_t status = Document(interpreter).CountInstances(query, count);
  Require(result.SetInteger(status == ERR_NONE ? count : 0));
  interpreter.SetErrorCode(status);
}

// --- Collections

// create_collection and create_collection_collection ([allow duplicates])
template <bool kOfCollections>
void CreateCollection(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 0, 1);
  std::size_t position = 0;
  const bool duplicates = OptionalBool(interpreter, arguments, position);
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CzARNWin32Doc& document = Document(interpreter);
  CObject* made = nullptr;
  error_t status = ERR_NONE;
  if constexpr (kOfCollections) {
    CObjectList* list = nullptr;
    status = document.CreateCollectionOfCollections(list, duplicates);
    made = list;
  } else {
    CTree* tree = nullptr;
    status = document.CreateCollection(tree, duplicates);
    made = tree;
  }
  SetHandleResult(interpreter, result, status, made);
}

// The collection a handle names, with its kind (1 plain, 2 of collections); null and 0 for
// anything that is no collection of the document.
struct Collection {
  CTree* tree = nullptr;
  int kind = 0;
};

Collection CollectionOf(const CzARNWin32Doc& document, void* handle) {
  const int kind = document.GetCollectionKind(handle);
  if (kind == 0) return {};
  return {static_cast<CTree*>(static_cast<CObject*>(handle)), kind};
}

// The element a handle names for a collection of that kind: a live instance for a plain
// collection, a plain collection of the document for a collection of collections; null for
// anything else.
CObject* ElementFor(const CzARNWin32Doc& document, int kind, void* handle) {
  if (kind == 2) return document.GetCollectionKind(handle) == 1 ? static_cast<CObject*>(handle)
                                                                : nullptr;
  return CInstance::IsValidPointer(handle) ? AsInstance(handle) : nullptr;
}

// Adds element to the collection: 1 when added, 0 when refused as a duplicate; 1 in `error_code`
// when memory runs out.
error_t AddTo(CTree& tree, CObject* element, bool atFront, std::int32_t& added) {
  added = 0;
  if (!tree.AllowsDuplicates() && tree.Find(element) != nullptr) return ERR_NONE;
  if (tree.Insert(element, !atFront) == nullptr) return ERR_MEMORY;
  added = 1;
  return ERR_NONE;
}

// delete_collection (collection [, with members]) and remove_all_elements (collection
// [, delete members]): 86 for anything that is no collection of the document.
template <bool (CzARNWin32Doc::*kOperation)(void*, bool)>
void EndCollection(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1, 2);
  std::size_t position = 0;
  void* collection = interpreter.GetArgOid(arguments, position);
  const bool members = OptionalBool(interpreter, arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  const bool done = (Document(interpreter).*kOperation)(collection, members);
  SetStatusResult(interpreter, result, done ? ERR_NONE : ERR_ILLEGAL_INSTANCE);
}

// add_element (collection, element [, at front]): 1 when added, 0 when refused as a duplicate.
void AddElement(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2, 3);
  std::size_t position = 0;
  void* collection = interpreter.GetArgOid(arguments, position);
  void* element = interpreter.GetArgOid(arguments, position);
  const bool atFront = OptionalBool(interpreter, arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  const CzARNWin32Doc& document = Document(interpreter);
  const Collection target = CollectionOf(document, collection);
  CObject* member = target.tree ? ElementFor(document, target.kind, element) : nullptr;
  std::int32_t added = 0;
  const error_t status =
      member ? AddTo(*target.tree, member, atFront, added) : ERR_ILLEGAL_INSTANCE;
  SetCountResult(interpreter, result, status, added);
}

// add_all_elements (collection, other [, at front]): each element of other, in its order, as
// add_element adds it; the number added.
void AddAllElements(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2, 3);
  std::size_t position = 0;
  void* collection = interpreter.GetArgOid(arguments, position);
  void* other = interpreter.GetArgOid(arguments, position);
  const bool atFront = OptionalBool(interpreter, arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  const CzARNWin32Doc& document = Document(interpreter);
  const Collection target = CollectionOf(document, collection);
  const Collection source = CollectionOf(document, other);
  if (target.tree == nullptr || target.kind != source.kind) {
    SetCountResult(interpreter, result, ERR_ILLEGAL_INSTANCE, 0);
    return;
  }
  // Taken first: a collection added to itself would otherwise meet its own new elements.
  std::vector<CObject*> elements;
  elements.reserve(static_cast<std::size_t>(source.tree->GetCount()));
  for (CTreeNode* node = source.tree->GetFirstPosition(); node != nullptr;)
    elements.push_back(source.tree->GetNext(node));
  std::int32_t total = 0;
  error_t status = ERR_NONE;
  for (CObject* element : elements) {
    std::int32_t added = 0;
    status = AddTo(*target.tree, element, atFront, added);
    if (status != ERR_NONE) break;
    total += added;
  }
  Require(result.SetInteger(total));
  interpreter.SetErrorCode(status);
}

// remove_element (collection, element): 1 when removed, 0 when it was not there; and
// contains_element (collection, element): 1 or 0.
template <bool kRemove>
void FindElement(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2);
  std::size_t position = 0;
  void* collection = interpreter.GetArgOid(arguments, position);
  void* element = interpreter.GetArgOid(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  const CzARNWin32Doc& document = Document(interpreter);
  const Collection target = CollectionOf(document, collection);
  CObject* member = target.tree ? ElementFor(document, target.kind, element) : nullptr;
  if (member == nullptr) {
    SetCountResult(interpreter, result, ERR_ILLEGAL_INSTANCE, 0);
    return;
  }
  CTreeNode* node = target.tree->Find(member);
  if (kRemove && node != nullptr) target.tree->RemoveNode(node);
  SetCountResult(interpreter, result, ERR_NONE, node != nullptr ? 1 : 0);
}

// remove_tail (collection): the element last in the order, removed; null when empty.
void RemoveTail(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  void* collection = interpreter.GetArgOid(arguments, position);
  if (CheckOnly(interpreter, result, SV_OID)) return;
  const CzARNWin32Doc& document = Document(interpreter);
  const Collection target = CollectionOf(document, collection);
  if (target.tree == nullptr) {
    SetHandleResult(interpreter, result, ERR_ILLEGAL_INSTANCE, nullptr);
    return;
  }
  CObject* last = nullptr;
  if (CTreeNode* node = target.tree->GetLastPosition(); node != nullptr)
    last = target.tree->RemoveNode(node);
  SetHandleResult(interpreter, result, ERR_NONE, AsHandle(document, last));
}

// all_elements (collection): an open OID array of the elements in order; an empty collection,
// or none, gives an array of one null element.
void AllElements(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  void* collection = interpreter.GetArgOid(arguments, position);
  if (CheckOnly(interpreter, result, kOidArray)) return;
  const CzARNWin32Doc& document = Document(interpreter);
  const Collection target = CollectionOf(document, collection);
  const std::uint32_t count =
      target.tree ? static_cast<std::uint32_t>(target.tree->GetCount()) : 0;
  const error_t status = target.tree ? ERR_NONE : ERR_ILLEGAL_INSTANCE;
  // An open array holds no more than its largest index allows.
  if (count > kMaxOpenIndex + 1 || result.SetType(kOidArray, count > 0 ? count : 1, 0) != 0) {
    Require(result.SetType(kOidArray, 1, 0));
    interpreter.SetErrorCode(ERR_CREATION);
    return;
  }
  void** handles = result.Handles();
  handles[0] = nullptr;  // an empty collection's one element
  for (CTreeNode* node = target.tree ? target.tree->GetFirstPosition() : nullptr; node;)
    *handles++ = AsHandle(document, target.tree->GetNext(node));
  interpreter.SetErrorCode(status);
}

// compare_collections (first, second): -1, 0 or 1 by the first difference in their orders,
// with the first collection's comparison; a collection that ends first is the smaller.
void CompareCollections(CScriptInterpreter& interpreter, CArgList& arguments,
                        CScriptValue& result) {
  RequireCount(arguments, 2);
  std::size_t position = 0;
  void* first = interpreter.GetArgOid(arguments, position);
  void* second = interpreter.GetArgOid(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  const CzARNWin32Doc& document = Document(interpreter);
  const Collection a = CollectionOf(document, first);
  const Collection b = CollectionOf(document, second);
  if (a.tree == nullptr || a.kind != b.kind) {
    SetCountResult(interpreter, result, ERR_ILLEGAL_INSTANCE, 0);
    return;
  }
  std::int32_t order = 0;
  CTreeNode* left = a.tree->GetFirstPosition();
  CTreeNode* right = b.tree->GetFirstPosition();
  while (order == 0 && (left != nullptr || right != nullptr)) {
    if (left == nullptr) {
      order = -1;
    } else if (right == nullptr) {
      order = 1;
    } else {
      const CObject* x = a.tree->GetNext(left);
      const CObject* y = b.tree->GetNext(right);
      order = a.tree->Compare(x, y);
    }
  }
  SetCountResult(interpreter, result, ERR_NONE, order < 0 ? -1 : (order > 0 ? 1 : 0));
}

constexpr BuiltinRegistration kCollectionBuiltins[] = {
    {"create_iterator", &CreateIterator},
    {"delete_iterator", &DeleteIterator},
    {"pos_valid", &PosValid},
    {"get_next_instance", &GetNextInstance},
    {"count_instances", &CountInstances},
    {"create_collection", &CreateCollection<false>},
    {"create_collection_collection", &CreateCollection<true>},
    {"delete_collection", &EndCollection<&CzARNWin32Doc::DeleteCollection>},
    {"add_element", &AddElement},
    {"add_all_elements", &AddAllElements},
    {"remove_element", &FindElement<true>},
    {"remove_all_elements", &EndCollection<&CzARNWin32Doc::RemoveAllElements>},
    {"remove_tail", &RemoveTail},
    {"all_elements", &AllElements},
    {"contains_element", &FindElement<false>},
    {"compare_collections", &CompareCollections},
};

}  // namespace

std::span<const BuiltinRegistration> CollectionTmlBuiltins() { return kCollectionBuiltins; }

}  // namespace zarn
