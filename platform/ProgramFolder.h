// The folder of the running executable, where "MetaModels/" and "help/" are looked for.
#pragma once

#include <string>
#include <string_view>

namespace zarn {

// Without a trailing separator; the working folder when the executable cannot be found.
std::string ProgramFolder();

// Joins two path pieces with "/", accepting "\" as a separator in either (meta-model scripts
// are written with Windows paths).
std::string JoinPath(const std::string& folder, const std::string& name);
// `path` with every "\" turned into "/".
std::string NormalizePath(std::string path);
// out := path (words between "/") with its "." and ".." words resolved by their text alone, each
// word after a "/"; "/" for none. False when a ".." climbs above the start (out then stops
// there).
bool ResolveDotWords(std::string_view path, std::string& out);
// Whether the file of page (a path below folder starting with "/", maybe with an "#anchor")
// opens for reading. Only a "#" of the page starts its anchor: one in the folder's name is
// part of the folder.
bool PageFileExists(const std::string& folder, const std::string& page);

}  // namespace zarn
