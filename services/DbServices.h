// The database services' start-up: the schema instance classes and the extraction behind
// db_extract.
#pragma once

namespace zarn {

void RegisterDbServices();

}  // namespace zarn
