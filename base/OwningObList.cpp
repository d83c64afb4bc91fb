// The owning list of named lists.
#include "base/OwningObList.h"

namespace zarn {

COwningObList::~COwningObList() { DeleteMembers(*this); }

CNamedList* COwningObList::FindByName(const std::string& name) const {
  for (POSITION pos = GetHeadPosition(); pos;) {
    auto* member = dynamic_cast<CNamedList*>(GetNext(pos));
    if (member && member->GetName() == name) return member;
  }
  return nullptr;
}

}  // namespace zarn
