// A list that owns its members, which are named lists, and finds them by name.
#pragma once

#include <string>

#include "base/NamedObList.h"
#include "platform/ObList.h"

namespace zarn {

// Deletes its members when it is destroyed. Its members are named lists (CNamedObList, menu
// definitions); a member of another kind is owned too but never found by name.
class COwningObList : public CObList {
 public:
  COwningObList() = default;
  ~COwningObList() override;

  // The first member, in list order, whose name equals name byte for byte; null when none.
  CNamedList* FindByName(const std::string& name) const;
};

}  // namespace zarn
