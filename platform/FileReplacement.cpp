// Replacing a file's contents whole: the target found through its links, a temporary file
// renamed over it, or, where a rename would lose something, the bytes written over it in place.
#include "platform/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/Uuid.h"

namespace zarn {
namespace {

// As many links as the system itself follows before it gives up with ELOOP.
constexpr int kMaxLinkHops = 40;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The path that path's chain of symbolic links ends at, whether or not a file is there; path
// itself when it is no link. A chain too long is left where it stops, and opening it fails.
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    const auto size = static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255);
    std::vector<char> buffer(size + 1);
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0 || static_cast<std::size_t>(length) >= buffer.size()) return path;
    std::string next(buffer.data(), static_cast<std::size_t>(length));
    path = next.starts_with('/') ? next : FolderOf(path) + "/" + next;
  }
  return path;
}

// A name no other replacement picks: the temporary file is never an existing file or link.
std::string TemporaryPathBeside(const std::string& target) {
  return FolderOf(target) + "/.zarn-save-" + NewUuidText() + ".tmp";
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

[[noreturn]] void ThrowErrno(int error, const std::string& path) {
  throw CFileException(CFileException::ErrnoToCause(error), error, path);
}

}  // namespace

CFileReplacement::~CFileReplacement() { Discard(); }

bool CFileReplacement::Begin(const std::string& path) {
  Discard();
  target_ = FollowLinks(path);
  struct stat old {};
  const bool existed = ::stat(target_.c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode)) return false;
  // Held while the new bytes are written: a file we could not have written in place (read-only,
  // or kept by another open of ours) is refused, and nobody of ours opens it meanwhile.
  if (!held_.Open(target_, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate |
                               CFile::shareExclusive)) {
    return false;
  }
  begun_ = true;
  createdTarget_ = !existed;
  permissions_ = static_cast<unsigned>(old.st_mode & 07777);
  inPlace_ = existed && old.st_nlink > 1;
  if (inPlace_) return true;
  temporary_ = TemporaryPathBeside(target_);
  if (!output_.Open(temporary_, CFile::modeWrite | CFile::modeCreate | CFile::shareExclusive)) {
    // A folder that takes no new file, around a file that may still be written.
    temporary_.clear();
    inPlace_ = true;
  }
  return true;
}

CFile& CFileReplacement::Output() {
  if (inPlace_) return memory_;
  return output_;
}

void CFileReplacement::Commit() {
  if (!begun_) throw CFileException(CFileException::invalidFile, EBADF, target_);
  if (inPlace_)
    CommitInPlace();
  else
    CommitTemporary();
  Release();
}

void CFileReplacement::CommitTemporary() {
  output_.Sync();
  output_.Close();
  if (!createdTarget_ && ::chmod(temporary_.c_str(), permissions_) != 0)
    ThrowErrno(errno, temporary_);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) ThrowErrno(errno, target_);
  temporary_.clear();
  createdTarget_ = false;  // the new file is the user's now
  // The new name is durable only once the folder's entry is.
  SyncFolder(FolderOf(target_));
}

void CFileReplacement::CommitInPlace() {
  const std::uint64_t length = memory_.GetLength();
  // Not emptied first: the bytes beyond the new length go only once every new byte is there.
  held_.SeekToBegin();
  held_.Write(memory_.Data(), static_cast<std::size_t>(length));
  held_.SetLength(length);
  held_.Sync();
  createdTarget_ = false;
}

void CFileReplacement::Release() {
  held_.Abort();  // its bytes, if any were written, are on disk already
  memory_.Close();
  begun_ = false;
  createdTarget_ = false;
  inPlace_ = false;
}

void CFileReplacement::Discard() {
  output_.Abort();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  if (begun_ && createdTarget_) ::unlink(target_.c_str());
  held_.Abort();
  memory_.Close();
  begun_ = false;
  createdTarget_ = false;
  inPlace_ = false;
}

}  // namespace zarn
