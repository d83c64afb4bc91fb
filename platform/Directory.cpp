// One-level directory creation and case-insensitive look-ups over POSIX.
#include "platform/Directory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/ProgramFolder.h"

namespace zarn {

// Both public functions pass their paths through NormalizePath before asking the file system.
// Creation makes one level only and counts an existing directory as success. The look-up tries the
// exact spelling first; failing that, it walks the name part by part and lists a folder only for a
// part that is not there as spelled.
bool MakeDirectory(const std::string& path) {
  std::string native = NormalizePath(path);
  if (native.empty()) return false;
  if (::mkdir(native.c_str(), 0777) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat info {};
  // EEXIST also comes back for a plain file, so the entry's type decides.
  return ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool EqualIgnoringCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    // Only ASCII letters fold; other bytes must match exactly.
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return i == a.size() && b[i] == '\0';
}

// The entry of folder spelled like part but for letter case; empty when none.
std::string MatchEntry(const std::string& folder, const std::string& part) {
  DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
  if (directory == nullptr) return {};
  std::vector<std::string> matches;
  while (const dirent* entry = ::readdir(directory)) {
    if (EqualIgnoringCase(part, entry->d_name)) matches.emplace_back(entry->d_name);
  }
  ::closedir(directory);
  if (matches.empty()) return {};
  // readdir promises no order, so the smallest name keeps the choice repeatable: "A.mdl" wins over
  // "a.mdl".
  return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

std::string ResolvePathIgnoringCase(const std::string& folder, const std::string& name) {
  const std::string joined = NormalizePath(folder + name);
  if (Exists(joined)) return joined;
  std::string resolved = NormalizePath(folder);
  const std::string rest = NormalizePath(name);
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    const std::string part = rest.substr(start, end - start);
    if (!part.empty()) {
      const std::string base = resolved.empty() || resolved.back() == '/' ? resolved : resolved + "/";
      std::string entry = Exists(base + part) ? part : MatchEntry(resolved, part);
      // One part without a match ends the walk, so the caller gets the name as asked and not a
      // half-resolved path.
      if (entry.empty()) return joined;
      resolved = base + entry;
    }
    start = end + 1;
  }
  return resolved;
}

}  // namespace zarn
