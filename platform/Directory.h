// Directories that scripts create.
#pragma once

#include <string>

namespace zarn {

// Creates the directory `path` (its parents must exist; "\" counts as a separator). True when
// it was created or already exists as a directory.
bool MakeDirectory(const std::string& path);

}  // namespace zarn
