// Directories that scripts create, and names looked up as meta-models written on Windows spell
// them.
#pragma once

#include <string>

namespace zarn {

// Creates the directory `path` (its parents must exist; "\" counts as a separator). True when
// it was created or already exists as a directory.
bool MakeDirectory(const std::string& path);

// The path of folder followed directly by name ("\\" counting as a separator) when that names an
// existing entry; else one whose parts after folder differ from name's only in letter case (the
// first in byte order where several do); else the joined path as it is.
std::string ResolvePathIgnoringCase(const std::string& folder, const std::string& name);

}  // namespace zarn
