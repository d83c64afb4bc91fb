// Scopes: definition, lookup by id and dropping what a run added.
#include "script/SymbolTable.h"

#include <memory>
#include <new>

namespace zarn {

CSymbol::CSymbol(int id, CScriptValue* value) : id(id), value(value), owns(1) {}

CSymbol::~CSymbol() {
  if (owns) delete value;
}

// The old value is deleted only when it is owned and differs from the new one, so passing the
// current pointer again just changes who owns it.
void CSymbol::SetValue(CScriptValue* newValue, bool ownsValue) {
  if (owns && newValue != value) delete value;
  value = newValue;
  owns = ownsValue ? 1 : 0;
}

std::atomic<std::uint64_t> CSymbolTable::changes_{1};

CSymbolTable::CSymbolTable() : CTree(false, true, true) {}

CSymbolTable::~CSymbolTable() { Changed(); }

// Orders symbols by id alone. FindAndCache writes the same order out by hand, so the two must
// change together.
int CSymbolTable::Compare(const CObject* a, const CObject* b) const {
  int left = static_cast<const CSymbol*>(a)->id;
  int right = static_cast<const CSymbol*>(b)->id;
  return left < right ? -1 : (left > right ? 1 : 0);
}

error_t CSymbolTable::Define(int id, std::uint32_t type, std::uint32_t count,
                             std::uint32_t rowLength) {
  if (FindSymbol(id) != nullptr) return ERR_REDECLARED_VARIABLE;
  std::unique_ptr<CSymbol> symbol;
  try {
    auto value = std::make_unique<CScriptValue>();
    if (!value->Allocate(type, count, rowLength)) return ERR_MEMORY;
    symbol = std::make_unique<CSymbol>(id, value.release());
  } catch (const std::bad_alloc&) {
    return ERR_MEMORY;
  }
  // The unique_ptr keeps the symbol until the insert has succeeded, so a failed insert frees it
  // together with its value.
  if (Insert(symbol.get(), true) == nullptr) return ERR_MEMORY;
  symbol.release();
  // FindAndCache stores misses too; a null left in a slot would keep hiding the id just defined.
  ClearCache();
  ++addedCount_;
  return ERR_NONE;
}

error_t CSymbolTable::DefineConstant(std::int32_t value, int id) {
  error_t error = Define(id, SV_INTEGER, 0, 0);
  if (error == ERR_NONE) FindSymbol(id)->value->SetInteger(value);
  return error;
}

// An undefined id is not an error here: the result is still ERR_NONE and `value` is null, which
// callers must test.
error_t CSymbolTable::Lookup(int id, CScriptValue*& value) const {
  CSymbol* symbol = FindSymbol(id);
  value = symbol != nullptr ? symbol->value : nullptr;
  return ERR_NONE;
}

void CSymbolTable::ClearCache() const {
  Changed();
  for (CacheSlot& slot : cache_) slot = CacheSlot{};
}

// The low bits of the id pick the slot, which needs kCacheSlots to be a power of two. Ids that
// share those bits evict each other, so the slot keeps the id beside the symbol.
CSymbol* CSymbolTable::FindAndCache(int id) const {
  CacheSlot& slot = cache_[id & (kCacheSlots - 1)];
  // The descent of Find, with the comparison by id written out.
  CTreeNode* node = GetRoot();
  while (node != nullptr) {
    int nodeId = static_cast<const CSymbol*>(node->item)->id;
    if (nodeId == id) break;
    node = id < nodeId ? node->left : node->right;
  }
  CSymbol* symbol = node != nullptr ? static_cast<CSymbol*>(node->item) : nullptr;
  slot = CacheSlot{id, symbol};
  return symbol;
}

// The cache goes first, since its slots hold plain pointers to symbols about to be removed.
void CSymbolTable::DropAdded() {
  ClearCache();
  for (; addedCount_ > 0; --addedCount_) {
    CTreeNode* newest = GetLastPosition();
    if (newest == nullptr) break;
    RemoveNode(newest);
  }
  addedCount_ = 0;
}

void CSymbolTable::Clear() {
  ClearCache();
  RemoveAll();
  addedCount_ = 0;
}

bool CSymbolTable::Remove(int id) {
  ClearCache();
  // A key for the search only: Compare reads nothing but the id, so it needs no value.
  CSymbol key(id, nullptr);
  key.owns = 0;
  CTreeNode* node = Find(&key);
  if (node == nullptr) return false;
  RemoveNode(node);
  return true;
}

}  // namespace zarn
