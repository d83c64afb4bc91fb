// The class library's exceptions as the model sees them: memory exhaustion, file failures
// with their causes, and archive failures. Callers catch them by reference and turn them into
// error numbers where they arise.
#pragma once

#include <exception>
#include <new>
#include <string>

namespace zarn {

// The common base of the file and archive failures.
class CException : public std::exception {
 public:
  const char* what() const noexcept override { return "class library exception"; }
};

// An allocation failed. It is a std::bad_alloc, so one handler of exhausted memory catches
// both this and the standard library's failures.
class CMemoryException : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "out of memory"; }
};

// A file operation failed; `cause` says why in the library's terms, `osError` keeps errno.
class CFileException : public CException {
 public:
  enum Cause {
    none = 0,
    generic,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile,
  };

  CFileException() = default;
  CFileException(Cause cause, int osError, std::string fileName)
      : cause(cause), osError(osError), fileName(std::move(fileName)) {}

  // The cause that an errno value stands for; `generic` for anything without a better match.
  static Cause ErrnoToCause(int error);

  const char* what() const noexcept override;

  Cause cause = none;
  int osError = 0;
  std::string fileName;
};

// An archive was used against its direction, ran out of data, or met data it cannot take.
class CArchiveException : public CException {
 public:
  enum Cause {
    none = 0,
    generic,
    readOnly,   // a write to an archive that is loading
    endOfFile,  // a read past the end
    writeOnly,  // a read from an archive that is storing
    badIndex,
    badClass,
    badSchema,
  };

  CArchiveException() = default;
  explicit CArchiveException(Cause cause, std::string fileName = {})
      : cause(cause), fileName(std::move(fileName)) {}

  const char* what() const noexcept override;

  Cause cause = none;
  std::string fileName;
};

}  // namespace zarn
