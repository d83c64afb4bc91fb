// The database services' start-up: the schema instance classes.
#pragma once

namespace zarn {

void RegisterDbServices();

}  // namespace zarn
