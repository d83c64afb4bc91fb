// CFileReplacement: the new contents of a file, put in place only once they are complete, so
// that a writer failing at any point leaves the old file as it was.
#pragma once

#include <cstdint>
#include <string>

#include "platform/File.h"
#include "platform/MemFile.h"

namespace zarn {

// Begin, write everything into Output, then Commit. The new bytes go to a temporary file in the
// target's folder, which Commit flushes to disk and renames over the target with the target's
// permissions. Where that would lose something the user keeps, the bytes are gathered in
// memory instead and Commit writes them over the target's own bytes: when the folder takes no
// new file although the target is writable, and when the target has further names (hard
// links), which a rename would leave with the old contents. Whatever is not committed is
// discarded when the replacement goes: no temporary file stays, nor a target Begin created.
class CFileReplacement {
 public:
  CFileReplacement() = default;
  ~CFileReplacement();
  CFileReplacement(const CFileReplacement&) = delete;
  CFileReplacement& operator=(const CFileReplacement&) = delete;

  // Prepares the replacement of the file at path, which is created when absent. A symbolic
  // link is followed to the file it names, and a dangling one to the path it names, so the
  // link stays and its file is written. The target is held against our other opens until the
  // replacement ends. False, nothing changed, when the target is no plain file or cannot be
  // opened for writing (nor created).
  bool Begin(const std::string& path);
  // Where the new contents go until Commit.
  CFile& Output();
  // Whether Commit writes over the target's bytes rather than renaming a new file over it.
  bool IsInPlace() const { return inPlace_; }
  // The file that is replaced, links followed.
  const std::string& GetTargetPath() const { return target_; }

  // Puts what Output received in place, on disk. Throws CFileException on failure; a failed
  // rename leaves the old file whole, a failed write in place may leave it partly written.
  void Commit();
  // Drops the new contents; the target stays as it was (a target Begin created goes).
  void Discard();

 private:
  static constexpr std::size_t kMemoryGrowBytes = 64 * 1024;

  void CommitTemporary();
  void CommitInPlace();
  void Release();

  std::string target_;
  std::string temporary_;   // empty when writing in place
  CFile held_;              // the target, held open for writing
  CFile output_;            // the temporary file
  CMemFile memory_{kMemoryGrowBytes};  // the bytes to write in place
  bool begun_ = false;
  bool createdTarget_ = false;
  bool inPlace_ = false;
  unsigned permissions_ = 0;  // the replaced file's, given to the new one
};

}  // namespace zarn
