// The shared identifier table: lookup by text, registration in order of first appearance.
#include "script/NameTable.h"

#include <new>

namespace zarn {

namespace {

// Turns identifier text into stable numeric ids and back. LookupOrAdd scans with this ASCII test,
// which ignores the locale and fails on the terminating null, so a scan stops at the string's end.
bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

CNameTable::CNameTable(int baseId) : baseId_(baseId) {}

CNameTable::~CNameTable() = default;

int CNameTable::LookupOrAdd(const char* text, std::size_t& length) {
  std::size_t n = 0;
  while (IsNameCharacter(text[n])) {
    if (++n > kMaxNameLength) {
      length = 0;
      return 0;
    }
  }
  length = n;
  std::string_view name(text, n);
  if (auto found = index_.find(name); found != index_.end()) return found->second;
  int id = baseId_ + static_cast<int>(names_.size()) + 1;
  // Known names were returned above, so a full table still resolves them; with base 0 a new one
  // gets 8175 + 1 = 8176.
  if (static_cast<int>(names_.size()) >= kMaxNames) return id;
  try {
    std::string& stored = names_.emplace_back(name);
    try {
      index_.emplace(std::string_view(stored), id);
    } catch (...) {
      // Without this, the name would stay unindexed and get a second id on its next lookup.
      names_.pop_back();
      throw;
    }
  } catch (const std::bad_alloc&) {
    length = 1;
    return 0;
  }
  return id;
}

const char* CNameTable::GetName(int id) const {
  int position = id - baseId_;
  if (position < 1 || position > static_cast<int>(names_.size())) return nullptr;
  return names_[position - 1].c_str();
}

}  // namespace zarn
