// CFile over POSIX descriptors, and the texts and errno mapping of the library's exceptions.
#include "platform/File.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace zarn {

// Several errno values share one cause, so the exact failure is only told by the osError that
// callers store beside it: ENOSPC, EDQUOT and EFBIG, for instance, come out alike as diskFull.
CFileException::Cause CFileException::ErrnoToCause(int error) {
  switch (error) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ETXTBSY: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY: return removeCurrentDir;
    case EMLINK: return directoryFull;
    case ESPIPE:
    case EOVERFLOW: return badSeek;
    case EIO: return hardIO;
    case EWOULDBLOCK: return sharingViolation;
    case ENOLCK:
    case EDEADLK: return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;
    default: return generic;
  }
}

const char* CFileException::what() const noexcept {
  // Indexed by the value of Cause, so the texts must keep the order of the enum: badSeek is 9 and
  // finds "bad seek". A cause added in the middle needs its text at the same place.
  static const char* const kTexts[] = {
      "no error",           "file error",          "file not found",
      "bad path",           "too many open files", "access denied",
      "invalid file",       "current directory",   "directory full",
      "bad seek",           "hardware I/O error",  "sharing violation",
      "lock violation",     "disk full",           "end of file",
  };
  // As an unsigned number a negative cause becomes a huge index, so the one comparison below
  // catches values off both ends.
  unsigned index = static_cast<unsigned>(cause);
  return index < std::size(kTexts) ? kTexts[index] : "file error";
}

const char* CArchiveException::what() const noexcept {
  // In the order of CArchiveException::Cause. The text names the archive's state rather than the
  // refused operation: readOnly (2) gives "archive is loading".
  static const char* const kTexts[] = {
      "no error",   "archive error", "archive is loading", "end of archive",
      "archive is storing", "bad index", "bad class",    "bad schema",
  };
  unsigned index = static_cast<unsigned>(cause);
  return index < std::size(kTexts) ? kTexts[index] : "archive error";
}

namespace {

int AccessFlags(unsigned flags) {
  // Read-write is tested first and so wins when both bits are set. modeRead is 0 and can't be
  // tested for, which makes it what remains.
  if (flags & CFile::modeReadWrite) return O_RDWR;
  if (flags & CFile::modeWrite) return O_WRONLY;
  return O_RDONLY;
}

// The advisory lock that stands for a share mode: denying writers takes the shared lock for a
// reader and the exclusive one for a writer, so two writers, or a writer and a denying reader,
// exclude each other while denying readers share.
int LockFor(unsigned flags) {
  // The share modes are values of one field, not separate bits: shareDenyRead (0x30) contains the
  // bits of both shareExclusive (0x10) and shareDenyWrite (0x20). Hence the masked field is
  // compared whole.
  unsigned share = flags & 0x70;
  if (share == CFile::shareExclusive || share == CFile::shareDenyRead) return LOCK_EX;
  if (share == CFile::shareDenyWrite)
    return (flags & (CFile::modeWrite | CFile::modeReadWrite)) ? LOCK_EX : LOCK_SH;
  // shareCompat and shareDenyNone take no lock, so such an open is neither refused by another
  // holder's lock nor in the way of one.
  return 0;
}

}  // namespace

// During construction the virtual call reaches CFile::Open, never an override. When this throws,
// the destructor does not run, so Open itself must have closed its descriptor on each failing
// path.
CFile::CFile(const std::string& path, unsigned flags) {
  CFileException error;
  if (!Open(path, flags, &error)) throw error;
}

// Runs CFile's own Abort even for a derived object, whose part is already destroyed by then.
CFile::~CFile() { Abort(); }

// The new descriptor stays in a local until every check has passed. A failed open therefore leaves
// the object closed, with flags_ and path_ as they were before.
bool CFile::Open(const std::string& path, unsigned flags, CFileException* error) {
  Abort();
  // Without O_CLOEXEC a program started by this process would inherit the descriptor, and with it
  // keep the flock alive after our close.
  int oflags = AccessFlags(flags) | O_CLOEXEC;
  if (flags & modeCreate) oflags |= O_CREAT;
  auto fail = [&](int osError, CFileException::Cause cause) {
    if (error) *error = CFileException(cause, osError, path);
    return false;
  };
  int fd;
  do {
    fd = ::open(path.c_str(), oflags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(errno, CFileException::ErrnoToCause(errno));

  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    // Saved first because close may overwrite errno.
    int saved = errno;
    ::close(fd);
    return fail(saved, CFileException::ErrnoToCause(saved));
  }
  // The system lets a directory be opened for reading, so that case has to be refused here.
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return fail(EISDIR, CFileException::accessDenied);
  }
  // LOCK_NB makes a held lock fail at once instead of waiting. The lock belongs to this open, not
  // to the process, so a second open in the same process conflicts too; closing the descriptor
  // releases it.
  if (int lock = LockFor(flags); lock != 0 && ::flock(fd, lock | LOCK_NB) != 0) {
    int saved = errno;
    ::close(fd);
    return fail(saved, saved == EWOULDBLOCK ? CFileException::sharingViolation
                                            : CFileException::ErrnoToCause(saved));
  }
  // Emptying waits for the lock so that a refused open leaves the other holder's bytes alone.
  if ((flags & modeCreate) && !(flags & modeNoTruncate) && S_ISREG(info.st_mode) &&
      ::ftruncate(fd, 0) != 0) {
    int saved = errno;
    ::close(fd);
    return fail(saved, CFileException::ErrnoToCause(saved));
  }
  fd_ = fd;
  flags_ = flags;
  path_ = path;
  regular_ = S_ISREG(info.st_mode);
  return true;
}

// Of the two access bits, only modeWrite alone rules out reading; modeRead is 0 and passes.
bool CFile::CanRead() const { return (flags_ & (modeWrite | modeReadWrite)) != modeWrite; }

bool CFile::CanWrite() const { return (flags_ & (modeWrite | modeReadWrite)) != 0; }

// Leaves fd_ untouched, so this call alone does not make the base IsOpen return true.
void CFile::SetOpenState(unsigned flags, std::string path) {
  flags_ = flags;
  path_ = std::move(path);
}

void CFile::ThrowCause(CFileException::Cause cause, int osError) const {
  throw CFileException(cause, osError, path_);
}

void CFile::ThrowErrno(int error) const { ThrowCause(CFileException::ErrnoToCause(error), error); }

std::size_t CFile::Read(void* buffer, std::size_t count) {
  if (!IsOpen()) ThrowCause(CFileException::invalidFile, EBADF);
  if (!CanRead()) ThrowCause(CFileException::accessDenied, EBADF);
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  // One read may deliver less than asked, as from a pipe: with a count of 100, 60 bytes and then
  // 40 take two rounds. Only a return of 0 ends the loop early. If a later round throws, the bytes
  // already in the buffer go uncounted.
  while (done < count) {
    ssize_t n = ::read(fd_, out + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void CFile::Write(const void* buffer, std::size_t count) {
  if (!IsOpen()) ThrowCause(CFileException::invalidFile, EBADF);
  if (!CanWrite()) ThrowCause(CFileException::accessDenied, EBADF);
  const auto* in = static_cast<const unsigned char*>(buffer);
  std::size_t done = 0;
  // When a later round throws, the earlier bytes are already written and the position has moved
  // past them.
  while (done < count) {
    ssize_t n = ::write(fd_, in + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno);
    }
    // No progress without an error would repeat this loop forever, so it is reported as a full
    // disk.
    if (n == 0) ThrowCause(CFileException::diskFull, ENOSPC);
    done += static_cast<std::size_t>(n);
  }
}

std::uint64_t CFile::Seek(std::int64_t offset, SeekPosition from) {
  if (!IsOpen()) ThrowCause(CFileException::invalidFile, EBADF);
  int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
  // A position beyond the end is accepted and does not lengthen the file by itself.
  off_t position = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (position < 0) ThrowCause(CFileException::badSeek, errno);
  return static_cast<std::uint64_t>(position);
}

std::uint64_t CFile::GetPosition() const {
  if (!IsOpen()) ThrowCause(CFileException::invalidFile, EBADF);
  off_t position = ::lseek(fd_, 0, SEEK_CUR);
  if (position < 0) ThrowCause(CFileException::badSeek, errno);
  return static_cast<std::uint64_t>(position);
}

std::uint64_t CFile::GetLength() const {
  if (!IsOpen()) ThrowCause(CFileException::invalidFile, EBADF);
  struct stat info {};
  if (::fstat(fd_, &info) != 0) ThrowErrno(errno);
  return static_cast<std::uint64_t>(info.st_size);
}

void CFile::SetLength(std::uint64_t length) {
  if (!IsOpen()) ThrowCause(CFileException::invalidFile, EBADF);
  if (!CanWrite()) ThrowCause(CFileException::accessDenied, EBADF);
  // Checked before the cast, since off_t is signed and could not hold a larger value.
  if (length > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
    ThrowCause(CFileException::badSeek, EINVAL);
  // Growing the file fills the new part with zeros; the position stays where it was either way.
  if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) ThrowErrno(errno);
}

void CFile::Flush() {
  if (!IsOpen()) ThrowCause(CFileException::invalidFile, EBADF);
}

void CFile::Sync() {
  if (!IsOpen()) ThrowCause(CFileException::invalidFile, EBADF);
  if (::fsync(fd_) != 0) ThrowErrno(errno);
}

void CFile::Close() {
  if (fd_ < 0) return;
  int fd = fd_;
  // Cleared before closing, so that a throw below leaves the object closed and the destructor does
  // not close the same number again, which another open may have been given meanwhile.
  fd_ = -1;
  regular_ = false;
  // The descriptor is gone whatever close says; only the failure is passed on.
  if (::close(fd) != 0 && errno != EINTR) ThrowErrno(errno);
}

// Does nothing on a closed file, so Open and the destructor call it unconditionally. flags_ and
// path_ survive it.
void CFile::Abort() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  regular_ = false;
}

}  // namespace zarn
