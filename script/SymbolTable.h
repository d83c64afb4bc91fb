// CSymbol and CSymbolTable: the scopes of ZARN-PL. A scope maps identifier ids to the values
// of variables, constants, procedures and functions, and counts what was added since its mark.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/Tree.h"
#include "base/zARNPLError.h"
#include "script/ScriptValue.h"

namespace zarn {

// One entry of a scope. It owns its value unless it is a by-reference parameter bound to the
// caller's variable.
class CSymbol : public CObject {
 public:
  // Takes ownership of `value`.
  CSymbol(int id, CScriptValue* value);
  ~CSymbol() override;
  CSymbol(const CSymbol&) = delete;
  CSymbol& operator=(const CSymbol&) = delete;

  // Replaces the value, deleting the old one when it was owned.
  void SetValue(CScriptValue* value, bool owns);

  int id;
  CScriptValue* value;
  std::uint8_t owns;
};

// One scope: the global scope of a program or the local scope of one user call. Entries are
// ordered by id; the insertion order of the tree makes the newest entry the last one.
class CSymbolTable : public CTree {
 public:
  CSymbolTable();
  ~CSymbolTable() override;

  int Compare(const CObject* a, const CObject* b) const override;

  // Inserts a symbol owning a new value of that shape: 29 when the id is already in this
  // scope, 1 without memory. Counts the entry as added.
  error_t Define(int id, std::uint32_t type, std::uint32_t count, std::uint32_t rowLength);
  // Define of an INTEGER holding `value`.
  error_t DefineConstant(std::int32_t value, int id);
  // The value of `id` in `value`, or null when the id is not in this scope. Always 0: the
  // search allocates nothing.
  error_t Lookup(int id, CScriptValue*& value) const;
  // The entry of `id`, or null.
  CSymbol* FindSymbol(int id) const {
    const CacheSlot& slot = cache_[id & (kCacheSlots - 1)];
    if (slot.id == id && id != 0) return slot.symbol;
    return FindAndCache(id);
  }

  // Removes the newest entry as many times as the added count says, then clears the count.
  void DropAdded();
  // Removes the entry of `id` (and its owned value); false when there is none. Runs use it
  // to drop exactly what they declared when runs of one program nest.
  bool Remove(int id);
  // Removes every entry and clears the added count.
  void Clear();

  // Moves whenever an entry comes or goes in any scope, or a scope ends: what was learnt of
  // which symbol a name stands for holds while it stays the same.
  static std::uint64_t ChangeCount() { return changes_.load(std::memory_order_relaxed); }

  int GetAddedCount() const { return addedCount_; }
  // The mark: from here on, DropAdded removes only what is added after it.
  void SetAddedCount(int count) { addedCount_ = count; }

 private:
  // Loops look the same few ids up again and again: a small direct-mapped cache of answers
  // (absent ones included) in front of the tree, cleared whenever an entry comes or goes.
  struct CacheSlot {
    int id = 0;
    CSymbol* symbol = nullptr;
  };
  static constexpr int kCacheSlots = 16;
  void ClearCache() const;
  static void Changed() { changes_.fetch_add(1, std::memory_order_relaxed); }
  CSymbol* FindAndCache(int id) const;
  // Entries come and go through Define, Remove and DropAdded only, which keep the cache right.
  using CTree::Insert;
  using CTree::RemoveAll;
  using CTree::RemoveNode;

  int addedCount_ = 0;
  mutable CacheSlot cache_[kCacheSlots];
  static std::atomic<std::uint64_t> changes_;
};

}  // namespace zarn
