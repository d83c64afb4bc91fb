#include "services/DbServices.h"

#include "services/DbInstance.h"

namespace zarn {

void RegisterDbServices() { RegisterDbInstanceFactories(); }

}  // namespace zarn
