// Whole-file reads of script files and the scrambling of ".enc" files.
#include "script/ScriptFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <stdexcept>

namespace zarn {

namespace {

// The sum is cut to its low byte: position 0 gives 0x5D and position 1 gives 0xE0. The term in
// position >> 8 keeps the key from repeating every 256 bytes, so position 256 gives 0x7A, not 0x5D
// again.
std::uint8_t KeyAt(std::size_t position) {
  return static_cast<std::uint8_t>(0x5D + 131 * position + 29 * (position >> 8));
}

// Closes the descriptor on every way out of ReadFromFileSystem; a negative one, from a failed
// open, is left alone.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

ScriptFileStatus ReadFromFileSystem(const std::string& path, std::string& bytes);

ScriptFileReader reader = &ReadFromFileSystem;

ScriptFileStatus ReadFromFileSystem(const std::string& path, std::string& bytes) {
  // Non-blocking, so that opening a pipe does not wait for a writer.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return ScriptFileStatus::kCannotOpen;
  struct stat status {};
  // Asking the open descriptor, not the path, ties size and kind to the very file that is read
  // below.
  if (::fstat(file.get(), &status) != 0) return ScriptFileStatus::kNoSize;
  if (!S_ISREG(status.st_mode)) return ScriptFileStatus::kCannotOpen;
  try {
    bytes.assign(static_cast<std::size_t>(status.st_size), '\0');
  } catch (const std::bad_alloc&) {
    return ScriptFileStatus::kNoMemory;
  } catch (const std::length_error&) {
    return ScriptFileStatus::kNoMemory;
  }
  std::size_t done = 0;
  // A read may deliver less than asked, so each round goes on from done, and an interrupted one is
  // tried again. Bytes appended after the fstat are not read.
  while (done < bytes.size()) {
    ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ScriptFileStatus::kReadFailed;
    if (got == 0) break;  // the file shrank while it was read
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return ScriptFileStatus::kRead;
}

}  // namespace

ScriptFileStatus ReadScriptFile(const std::string& path, std::string& bytes) {
  return reader(path, bytes);
}

ScriptFileReader SetScriptFileReader(ScriptFileReader given) {
  ScriptFileReader previous = reader;
  reader = given != nullptr ? given : &ReadFromFileSystem;
  return previous;
}

bool ScriptFileExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Sums wrap at 256, which subtraction undoes: 'A' (65) at position 0 becomes 158, and 158 - 93 is
// 65 again.
void ScrambleScriptBytes(std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(static_cast<std::uint8_t>(bytes[i]) + KeyAt(i));
  }
}

// The key depends on the index, so bytes must start at the first byte of the file; a piece from
// its middle would come out wrong.
void UnscrambleScriptBytes(std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(static_cast<std::uint8_t>(bytes[i]) - KeyAt(i));
  }
}

}  // namespace zarn
