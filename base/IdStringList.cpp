// The id-string list.
#include "base/IdStringList.h"

namespace zarn {

// Keeps texts and ids in two parallel vectors; only SetAtId grows the ids, so a text appended by
// Add may have none yet.
int CIdStringList::Add(const std::string& text) {
  strings_.push_back(text);
  return GetSize() - 1;
}

int CIdStringList::GetIdAt(int index) const {
  if (index < 0 || index >= static_cast<int>(ids_.size())) return -1;
  return static_cast<int>(ids_[index]);
}

const std::string* CIdStringList::GetStringAt(int index) const {
  if (index < 0 || index >= GetSize()) return nullptr;
  return &strings_[index];
}

int CIdStringList::Find(const std::string& text) const {
  for (int index = GetSize() - 1; index >= 0; --index) {
    if (strings_[index] == text) return index;
  }
  return -1;
}

int CIdStringList::SetAtId(const std::string& text, unsigned id) {
  int index = Find(text);
  if (index < 0) {
    strings_.push_back(text);
    index = GetSize() - 1;
  }
  // Entries skipped by the resize get id 0: after three Add calls, setting the third text makes
  // GetIdAt(0) return 0, no longer -1.
  if (index >= static_cast<int>(ids_.size())) ids_.resize(index + 1, 0);
  ids_[index] = id;
  return index;
}

void CIdStringList::RemoveAll() {
  strings_.clear();
  ids_.clear();
}

}  // namespace zarn
