// Texts with a numeric id each, addressed by index: the texts of owner-drawn menu items.
#pragma once

#include <string>
#include <vector>

namespace zarn {

// An array of texts and an array of ids at the same indexes. Texts set with an id share one
// entry per text; the id array may be shorter than the text array.
class CIdStringList {
 public:
  int GetSize() const { return static_cast<int>(strings_.size()); }
  // Appends text without an id, even when an equal text is present; returns its index.
  int Add(const std::string& text);
  // -1 when index is out of range of the ids.
  int GetIdAt(int index) const;
  // Null when index is out of range.
  const std::string* GetStringAt(int index) const;
  // The index of the last entry whose text equals text byte for byte; -1 when none.
  int Find(const std::string& text) const;
  // Finds text (its last entry) or appends it, then stores id there; returns the index.
  int SetAtId(const std::string& text, unsigned id);
  void RemoveAll();

 private:
  std::vector<std::string> strings_;
  std::vector<unsigned> ids_;
};

}  // namespace zarn
