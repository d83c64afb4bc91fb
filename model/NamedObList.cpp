// The owning named list.
#include "model/NamedObList.h"

namespace zarn {

CNamedObList::~CNamedObList() { DeleteMembers(*this); }

}  // namespace zarn
