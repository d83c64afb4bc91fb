// CBlob, a document that carries a file inside the project, and the rule that decides which
// stored file paths a BLOB may write to or read from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/DocumentInstance.h"

namespace zarn {

class CDataStream;
class CXmlStream;

// What writing a BLOB does when the file of its path cannot be read (it is gone, say).
enum class BlobMissingFile {
  kFail,        // 138: the write stops
  kWriteEmpty,  // the BLOB goes out with length 0, its path kept (an undo state)
  kAsk,         // a save: the user is asked whether to save it empty, else 138
};

// Names, while the scope lives, the project file whose data a stream carries. Reading: BLOB
// records may recreate their files in that file's folder; a stream without one, or with an
// empty name (a project never saved, records from elsewhere, sockets), accepts no stored path.
// Both ways: a relative path that a script set means that folder (none without a project
// file). Writing: what a BLOB whose file cannot be read does.
class CBlobFolderScope {
 public:
  CBlobFolderScope(const CDataStream& stream, std::string projectFilePath,
                   BlobMissingFile missingFile = BlobMissingFile::kFail);
  ~CBlobFolderScope();
  CBlobFolderScope(const CBlobFolderScope&) = delete;
  CBlobFolderScope& operator=(const CBlobFolderScope&) = delete;

  // The project file named for stream by the innermost live scope; null when none.
  static const std::string* ProjectFileOf(const CDataStream& stream);
  // The innermost live scope's rule for stream; kFail without one.
  static BlobMissingFile MissingFileOf(const CDataStream& stream);

 private:
  static const CBlobFolderScope* Find(const CDataStream& stream);

  const CDataStream* stream_;
  std::string projectFilePath_;
  BlobMissingFile missingFile_;
  CBlobFolderScope* outer_;
};

// Whether a stored BLOB path may be used beside the project file projectFile: it must lie
// inside that file's folder (a relative path is taken from there; "\" counts as a separator),
// with no drive letter, no "." or "..", no part inside the folder that starts with a dot (a
// hidden file or folder), no symbolic link on the way, every folder on the way present, and
// must not name the project file itself or a folder. resolved receives the path to open.
bool AcceptBlobPath(const std::string& projectFile, const std::string& storedPath,
                    std::string& resolved);

// BLOB: a document holding a file. The file's bytes travel inside the stored project: writing
// the project reads the file, reading the project recreates it. Only paths that a script set,
// or that lie inside the open project's folder, are ever opened; the bytes of any other path
// stay in the instance and are written back unchanged. An existing file with other bytes is
// replaced only when the user says so; without a user to ask it stays, and so do the bytes.
class CBlob : public CDocumentInstance {
 public:
  static constexpr std::size_t kChunkSize = 4096;

  CBlob(CMetaType* metaType, CInstance* parent, CInstance* home, IInstanceOwner* owner);
  ~CBlob() override;

  const std::string& GetFilePath() const { return filePath_; }
  // A path chosen by a script or the user: its file is read when the project is written, a
  // relative one in the project file's folder.
  void SetFilePath(const std::string& path);
  // The file the path names for a project kept in projectFile (empty while it has none): an
  // accepted stored path where it was accepted, a script's absolute path as it stands, a
  // script's relative one in projectFile's folder. Empty when it names none: a refused or empty
  // path, or a relative one without a project file.
  std::string FileLocation(const std::string& projectFile) const;
  // A path from stored data: accepted only beside projectFile (null: no project file); a
  // refused path is kept but never opened. True when accepted.
  bool SetStoredFilePath(const std::string& path, const std::string* projectFile);
  // Whether writing the project reads the file at the path.
  bool IsPathAccepted() const { return pathAccepted_; }
  // The bytes of a refused path, kept for the next write.
  const std::vector<char>& GetKeptBytes() const { return keptBytes_; }

  // The document part, file_path (string), then the contents: u32 length and the bytes.
  // Writing: when an accepted path's file cannot be opened, the stream's BlobMissingFile rule
  // (138 by default). Reading: 207 when the stream ends inside the bytes, 80 on a file error,
  // 85 when memory runs out.
  void SerializeBinary(CDataStream& stream) override;
  // file_path, then the document's; the contents are not written. A path read is a stored one.
  void SerializeXml(CXmlStream& stream) override;

 private:
  void WriteContents(CDataStream& stream);
  // A file that cannot be read: whether the BLOB goes out empty, by the stream's rule.
  bool MayWriteEmpty(const CDataStream& stream, const std::string& location) const;
  void ReadContents(CDataStream& stream);
  // Puts the kept bytes into the file at openPath_; false when they stay in the instance.
  bool PutKeptBytesInFile();
  void ReadIntoMemory(CDataStream& stream, std::uint32_t length);
  void ReportRefused() const;

  std::string filePath_;
  // Where the file is opened when the path is accepted; empty for a script's relative path,
  // which means the project's folder of the moment.
  std::string openPath_;
  bool pathAccepted_ = false;
  std::vector<char> keptBytes_;
};

}  // namespace zarn
