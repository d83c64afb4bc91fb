// The program's private temporary folder over mkdtemp, removed at exit.
#include "platform/TemporaryFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace zarn {
namespace {

// Removes the folder when the program ends, so that the composer can read an attachment for
// as long as the program runs.
class FolderKeeper {
 public:
  ~FolderKeeper() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  std::string Get() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!path_.empty()) return path_;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = (base && *base ? std::string(base) : std::string("/tmp")) +
                          "/zarn-tandrel-XXXXXX";
    // mkdtemp makes the folder with mode 0700.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    return path_;
  }

 private:
  std::mutex mutex_;
  std::string path_;
};

FolderKeeper& Keeper() {
  static FolderKeeper keeper;
  return keeper;
}

}  // namespace

std::string PrivateTemporaryFolder() { return Keeper().Get(); }

}  // namespace zarn
