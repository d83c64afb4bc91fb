// The owning named list.
#include "base/NamedObList.h"

namespace zarn {

CNamedObList::~CNamedObList() { DeleteMembers(*this); }

}  // namespace zarn
