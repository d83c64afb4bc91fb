// CFile: an unbuffered file on a POSIX descriptor with the class library's open modes and
// share modes. Share modes are advisory locks (flock), honoured by our own opens only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Exceptions.h"

namespace zarn {

// A file opened by path. Failures raise CFileException with the cause mapped from errno;
// `Open` reports them through its out parameter instead.
class CFile {
 public:
  enum OpenFlags : unsigned {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoTruncate = 0x1000,  // with modeCreate: keep an existing file's bytes
    modeCreate = 0x2000,      // create a missing file; empty an existing one unless NoTruncate
  };
  enum SeekPosition { begin = 0, current = 1, end = 2 };

  CFile() = default;
  // Opens or throws CFileException.
  CFile(const std::string& path, unsigned flags);
  // Closes an open file; errors are dropped.
  virtual ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Closes what was open, then opens `path`. On failure returns false and fills `error` when
  // given. A file held by another share-denying open of ours fails with sharingViolation;
  // such a failure never empties the file.
  virtual bool Open(const std::string& path, unsigned flags, CFileException* error = nullptr);

  // Reads up to `count` bytes; fewer only at the end of the file.
  virtual std::size_t Read(void* buffer, std::size_t count);
  // Writes all `count` bytes or throws (diskFull when the disk is full).
  virtual void Write(const void* buffer, std::size_t count);
  // Moves the position and returns it; badSeek before the beginning or on an unseekable file.
  virtual std::uint64_t Seek(std::int64_t offset, SeekPosition from);
  std::uint64_t SeekToBegin() { return Seek(0, begin); }
  std::uint64_t SeekToEnd() { return Seek(0, end); }
  virtual std::uint64_t GetPosition() const;
  virtual std::uint64_t GetLength() const;
  virtual void SetLength(std::uint64_t length);
  // Hands written bytes to the system; this layer keeps no buffer of its own.
  virtual void Flush();
  // Waits until the system has the written bytes on disk.
  virtual void Sync();
  // Releases the file; a failure reported by the system on closing is thrown after release.
  virtual void Close();
  // Releases the file without reporting anything.
  virtual void Abort();

  virtual bool IsOpen() const { return fd_ >= 0; }
  // Whether GetLength and GetPosition tell how many bytes remain to be read.
  virtual bool HasKnownLength() const { return regular_; }
  bool CanRead() const;
  bool CanWrite() const;
  const std::string& GetFilePath() const { return path_; }

 protected:
  // For derived files that keep their bytes elsewhere.
  void SetOpenState(unsigned flags, std::string path);
  [[noreturn]] void ThrowCause(CFileException::Cause cause, int osError = 0) const;
  [[noreturn]] void ThrowErrno(int error) const;
  unsigned flags_ = 0;

 private:
  int fd_ = -1;
  bool regular_ = false;
  std::string path_;
};

}  // namespace zarn
