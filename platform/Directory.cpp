// One-level directory creation over POSIX.
#include "platform/Directory.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/ProgramFolder.h"

namespace zarn {

bool MakeDirectory(const std::string& path) {
  std::string native = NormalizePath(path);
  if (native.empty()) return false;
  if (::mkdir(native.c_str(), 0777) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat info {};
  return ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace zarn
