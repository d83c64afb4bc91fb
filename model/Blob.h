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

// Names the project file whose data a stream reads while the scope lives, so that BLOB
// records read from it may recreate their files in that file's folder. A stream without one,
// or with an empty name (a project never saved, records from elsewhere, sockets), accepts no
// stored path.
class CBlobFolderScope {
 public:
  CBlobFolderScope(const CDataStream& stream, std::string projectFilePath);
  ~CBlobFolderScope();
  CBlobFolderScope(const CBlobFolderScope&) = delete;
  CBlobFolderScope& operator=(const CBlobFolderScope&) = delete;

  // The project file named for stream by the innermost live scope; null when none.
  static const std::string* ProjectFileOf(const CDataStream& stream);

 private:
  const CDataStream* stream_;
  std::string projectFilePath_;
  CBlobFolderScope* outer_;
};

// Whether a stored BLOB path may be used beside the project file projectFile: it must lie
// inside that file's folder (a relative path is taken from there; "\" counts as a separator),
// with no drive letter, no "..", no symbolic link on the way, every folder on the way present,
// and must not name the project file itself or a folder. resolved receives the path to open.
bool AcceptBlobPath(const std::string& projectFile, const std::string& storedPath,
                    std::string& resolved);

// BLOB: a document holding a file. The file's bytes travel inside the stored project: writing
// the project reads the file, reading the project recreates it. Only paths that a script set,
// or that lie inside the open project's folder, are ever opened; the bytes of any other path
// stay in the instance and are written back unchanged.
class CBlob : public CDocumentInstance {
 public:
  static constexpr std::size_t kChunkSize = 4096;

  CBlob(CMetaType* metaType, CInstance* parent, CInstance* home, IInstanceOwner* owner);
  ~CBlob() override;

  const std::string& GetFilePath() const { return filePath_; }
  // A path chosen by a script or the user: its file is read when the project is written.
  void SetFilePath(const std::string& path);
  // A path from stored data: accepted only beside projectFile (null: no project file); a
  // refused path is kept but never opened. True when accepted.
  bool SetStoredFilePath(const std::string& path, const std::string* projectFile);
  // Whether writing the project reads the file at the path.
  bool IsPathAccepted() const { return pathAccepted_; }
  // The bytes of a refused path, kept for the next write.
  const std::vector<char>& GetKeptBytes() const { return keptBytes_; }

  // The document part, file_path (string), then the contents: u32 length and the bytes.
  // Writing: 138 when an accepted path's file cannot be opened. Reading: 207 when the stream
  // ends inside the bytes, 80 on a file error, 85 when memory runs out.
  void SerializeBinary(CDataStream& stream) override;
  // file_path, then the document's; the contents are not written. A path read is a stored one.
  void SerializeXml(CXmlStream& stream) override;

 private:
  void WriteContents(CDataStream& stream);
  void ReadContents(CDataStream& stream);
  void ReadIntoFile(CDataStream& stream, std::uint32_t length);
  void ReadIntoMemory(CDataStream& stream, std::uint32_t length);
  void ReportRefused() const;

  std::string filePath_;
  std::string openPath_;  // where the file is opened when the path is accepted
  bool pathAccepted_ = false;
  std::vector<char> keptBytes_;
};

}  // namespace zarn
