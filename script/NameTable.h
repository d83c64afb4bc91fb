// CNameTable: the one table of identifiers that every script program shares. The tokenizer
// turns each identifier into its id here, so the interpreter never handles names as text.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zarn {

// Identifiers in order of first appearance; an identifier's id is `base id` plus its 1-based
// position. The table never shrinks and compares names case-sensitively.
class CNameTable {
 public:
  // The token format has room for ids up to this; the table takes no name beyond it.
  static constexpr int kMaxNames = 8175;
  static constexpr std::size_t kMaxNameLength = 64;

  explicit CNameTable(int baseId = 0);
  virtual ~CNameTable();
  CNameTable(const CNameTable&) = delete;
  CNameTable& operator=(const CNameTable&) = delete;

  // Takes the longest prefix of `text` made of A-Z, a-z, 0-9 and '_' and returns its id,
  // adding it when it is new; `length` receives the prefix's length. A prefix of more than
  // 64 characters gives id 0 and length 0; memory exhaustion gives id 0 and length 1. When
  // the table is full a new name is not stored and the id is one past the last possible
  // one, which the tokenizer refuses.
  int LookupOrAdd(const char* text, std::size_t& length);
  // The name of `id`, or null when no name has that id.
  const char* GetName(int id) const;

  int GetCount() const { return static_cast<int>(names_.size()); }

 private:
  // A deque, so that the views of the index stay valid as names are added.
  std::deque<std::string> names_;
  // Speeds up the search; the ids stay those of the list.
  std::unordered_map<std::string_view, int> index_;
  int baseId_;
};

}  // namespace zarn
