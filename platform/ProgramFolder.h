// The folder of the running executable, where "MetaModels/" and "help/" are looked for.
#pragma once

#include <string>

namespace zarn {

// Without a trailing separator; the working folder when the executable cannot be found.
std::string ProgramFolder();

// Joins two path pieces with "/", accepting "\" as a separator in either (meta-model scripts
// are written with Windows paths).
std::string JoinPath(const std::string& folder, const std::string& name);
// `path` with every "\" turned into "/".
std::string NormalizePath(std::string path);

}  // namespace zarn
