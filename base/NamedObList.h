// Object lists with a name: the common base that owning lists find their members by, and the
// owning named list with an int value (a meta type's computed relationships).
#pragma once

#include <string>

#include "platform/ObList.h"

namespace zarn {

// An object list that carries a name. Lists of named lists (COwningObList) find members by it.
class CNamedList : public CObList {
 public:
  explicit CNamedList(std::string name = {}) : name_(std::move(name)) {}

  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

 private:
  std::string name_;
};

// A named list with an int value that deletes its members when it is destroyed. A computed
// relationship is one: its navigation steps, its flag as the value.
class CNamedObList : public CNamedList {
 public:
  CNamedObList(std::string name, int value) : CNamedList(std::move(name)), value_(value) {}
  ~CNamedObList() override;

  int GetValue() const { return value_; }
  void SetValue(int value) { value_ = value; }

 private:
  int value_;
};

}  // namespace zarn
