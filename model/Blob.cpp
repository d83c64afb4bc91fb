// BLOB documents: the path rule, and the file contents inside the stored record, copied in
// chunks between the file and the stream.
#include "model/Blob.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <iterator>
#include <limits>
#include <new>

#include "base/DataStream.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/FileReplacement.h"
#include "platform/OutputSinks.h"
#include "platform/ProgramFolder.h"
#include "platform/UserInterface.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;

// The innermost live folder scope; scopes live on the stack of the one thread that reads.
CBlobFolderScope* g_innermostScope = nullptr;

bool HasDriveLetter(const std::string& path) {
  if (path.size() < 2 || path[1] != ':') return false;
  const char c = path[0];
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Every folder from folder down along inside must be a real folder (no link), and the last
// piece, when it exists, a plain file.
bool IsPlainWayDown(const fs::path& folder, const fs::path& inside) {
  fs::path walk = folder;
  const auto last = std::prev(inside.end());
  for (auto piece = inside.begin(); piece != inside.end(); ++piece) {
    walk /= *piece;
    std::error_code ignored;
    const fs::file_type type = fs::symlink_status(walk, ignored).type();
    if (piece != last) {
      if (type != fs::file_type::directory) return false;
    } else if (type != fs::file_type::not_found && type != fs::file_type::regular) {
      return false;
    }
  }
  return true;
}

void WriteDword(CDataStream& stream, std::uint32_t value) {
  stream.WriteInt(static_cast<std::int32_t>(value));
}

bool StartsWithDot(const fs::path& part) { return part.native().starts_with('.'); }

enum class FileMatch { kAbsent, kSame, kDiffers };

// How the file at path compares with bytes; one that cannot be read counts as different.
FileMatch CompareWithFile(const std::string& path, const std::vector<char>& bytes) {
  std::error_code ignored;
  if (fs::symlink_status(path, ignored).type() == fs::file_type::not_found)
    return FileMatch::kAbsent;
  try {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite) ||
        file.GetLength() != bytes.size()) {
      return FileMatch::kDiffers;
    }
    std::array<char, CBlob::kChunkSize> chunk;
    for (std::size_t done = 0; done < bytes.size();) {
      const std::size_t step = std::min(chunk.size(), bytes.size() - done);
      if (file.Read(chunk.data(), step) != step ||
          !std::equal(chunk.begin(), chunk.begin() + step, bytes.begin() + done)) {
        return FileMatch::kDiffers;
      }
      done += step;
    }
  } catch (const CFileException&) {
    return FileMatch::kDiffers;
  }
  return FileMatch::kSame;
}

}  // namespace

// --- The folder rule -----------------------------------------------------------------------

CBlobFolderScope::CBlobFolderScope(const CDataStream& stream, std::string projectFilePath,
                                   BlobMissingFile missingFile)
    : stream_(&stream),
      projectFilePath_(std::move(projectFilePath)),
      missingFile_(missingFile),
      outer_(g_innermostScope) {
  g_innermostScope = this;
}

CBlobFolderScope::~CBlobFolderScope() {
  for (CBlobFolderScope** link = &g_innermostScope; *link; link = &(*link)->outer_) {
    if (*link == this) {
      *link = outer_;
      break;
    }
  }
}

const CBlobFolderScope* CBlobFolderScope::Find(const CDataStream& stream) {
  for (const CBlobFolderScope* scope = g_innermostScope; scope; scope = scope->outer_) {
    if (scope->stream_ == &stream) return scope;
  }
  return nullptr;
}

const std::string* CBlobFolderScope::ProjectFileOf(const CDataStream& stream) {
  const CBlobFolderScope* scope = Find(stream);
  return scope ? &scope->projectFilePath_ : nullptr;
}

BlobMissingFile CBlobFolderScope::MissingFileOf(const CDataStream& stream) {
  const CBlobFolderScope* scope = Find(stream);
  return scope ? scope->missingFile_ : BlobMissingFile::kFail;
}

bool AcceptBlobPath(const std::string& projectFile, const std::string& storedPath,
                    std::string& resolved) {
  if (projectFile.empty() || storedPath.empty()) return false;
  if (storedPath.find('\0') != std::string::npos) return false;
  const std::string path = NormalizePath(storedPath);
  if (HasDriveLetter(path)) return false;
  const fs::path stored(path);
  if (std::any_of(stored.begin(), stored.end(),
                  [](const fs::path& p) { return p == "." || p == ".."; })) {
    return false;
  }

  std::error_code error;
  const fs::path project = fs::absolute(NormalizePath(projectFile), error).lexically_normal();
  if (error || !project.has_filename()) return false;
  const fs::path folder = project.parent_path();
  const fs::path candidate = (stored.is_absolute() ? stored : folder / stored).lexically_normal();
  if (!candidate.has_filename() || candidate == project) return false;
  const fs::path inside = candidate.lexically_relative(folder);
  if (inside.empty() || inside == "." || *inside.begin() == "..") return false;
  // Hidden files are the user's settings (".bashrc", ".ssh/"), never a project's attachment.
  if (std::any_of(inside.begin(), inside.end(), StartsWithDot)) return false;
  if (!IsPlainWayDown(folder, inside)) return false;
  resolved = candidate.string();
  return true;
}

// --- CBlob ---------------------------------------------------------------------------------

CBlob::CBlob(CMetaType* metaType, CInstance* parent, CInstance* home, IInstanceOwner* owner)
    : CDocumentInstance(metaType, parent, home, owner) {}

CBlob::~CBlob() = default;

void CBlob::SetFilePath(const std::string& path) {
  filePath_ = path;
  const std::string normal = NormalizePath(path);
  // A relative path is found where the project is kept, which is known only at each use.
  openPath_ = fs::path(normal).is_absolute() ? normal : std::string();
  pathAccepted_ = !path.empty();
  keptBytes_.clear();
}

std::string CBlob::FileLocation(const std::string& projectFile) const {
  if (!pathAccepted_) return {};
  if (!openPath_.empty()) return openPath_;
  if (projectFile.empty()) return {};
  std::error_code error;
  const fs::path project = fs::absolute(NormalizePath(projectFile), error);
  if (error) return {};
  return (project.parent_path() / NormalizePath(filePath_)).lexically_normal().string();
}

bool CBlob::SetStoredFilePath(const std::string& path, const std::string* projectFile) {
  filePath_ = path;
  openPath_.clear();
  keptBytes_.clear();
  pathAccepted_ = projectFile != nullptr && AcceptBlobPath(*projectFile, path, openPath_);
  return pathAccepted_;
}

void CBlob::SerializeBinary(CDataStream& stream) {
  CDocumentInstance::SerializeBinary(stream);
  try {
    if (stream.IsStoring())
      WriteContents(stream);
    else
      ReadContents(stream);
  } catch (const CFileException&) {
    throw CzARNPLError(ERR_FILE_WRITE_FAILED);
  } catch (const std::bad_alloc&) {
    throw CzARNPLError(ERR_CREATION);
  }
}

void CBlob::WriteContents(CDataStream& stream) {
  stream.WriteString(filePath_);
  if (!pathAccepted_) {
    // A path nobody vouched for is never read: what came with it goes back out.
    WriteDword(stream, static_cast<std::uint32_t>(keptBytes_.size()));
    if (!keptBytes_.empty()) stream.Write(keptBytes_.data(), keptBytes_.size());
    return;
  }
  const std::string* projectFile = CBlobFolderScope::ProjectFileOf(stream);
  const std::string location = FileLocation(projectFile ? *projectFile : std::string());
  CFile file;
  if (location.empty() || !file.Open(location, CFile::modeRead | CFile::shareDenyWrite)) {
    if (!MayWriteEmpty(stream, location)) throw CzARNPLError(ERR_BLOB_PATH_INVALID);
    // The path stays: the file may come back before the next write.
    WriteDword(stream, 0);
    return;
  }
  const std::uint64_t length = file.GetLength();
  if (length > std::numeric_limits<std::uint32_t>::max())
    throw CzARNPLError(ERR_FILE_WRITE_FAILED);
  WriteDword(stream, static_cast<std::uint32_t>(length));
  std::array<char, kChunkSize> chunk;
  for (std::uint64_t done = 0; done < length;) {
    const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkSize, length - done));
    // The length is already out: a file that shrinks meanwhile cannot be written truthfully.
    if (file.Read(chunk.data(), step) != step) throw CzARNPLError(ERR_FILE_WRITE_FAILED);
    stream.Write(chunk.data(), step);
    done += step;
  }
  file.Close();
}

bool CBlob::MayWriteEmpty(const CDataStream& stream, const std::string& location) const {
  switch (CBlobFolderScope::MissingFileOf(stream)) {
    case BlobMissingFile::kWriteEmpty:
      return true;
    case BlobMissingFile::kAsk:
      return AskUserYesNo("The file \"" + (location.empty() ? filePath_ : location) +
                          "\" of the BLOB \"" + GetName() +
                          "\" is missing or cannot be read.\n\nSave the project with the BLOB "
                          "empty? No leaves the project unsaved.");
    case BlobMissingFile::kFail:
      break;
  }
  return false;
}

void CBlob::ReadContents(CDataStream& stream) {
  std::string path;
  stream.ReadString(path);
  SetStoredFilePath(path, CBlobFolderScope::ProjectFileOf(stream));
  const std::uint32_t length = stream.ReadDword();
  if (length == 0) return;
  // Every byte is in before the file is touched: a short or damaged record leaves the user's
  // file as it was, and a file already there can be compared whole.
  ReadIntoMemory(stream, length);
  if (pathAccepted_ && PutKeptBytesInFile()) {
    keptBytes_.clear();
    keptBytes_.shrink_to_fit();
    return;
  }
  pathAccepted_ = false;
  ReportRefused();
}

bool CBlob::PutKeptBytesInFile() {
  switch (CompareWithFile(openPath_, keptBytes_)) {
    case FileMatch::kSame:
      return true;
    case FileMatch::kDiffers:
      // A project from elsewhere must not overwrite the user's file unasked.
      if (!AskUserYesNo("The file \"" + openPath_ +
                        "\" differs from the copy this project holds.\n\nReplace the file "
                        "with the project's copy? No keeps both as they are.")) {
        return false;
      }
      break;
    case FileMatch::kAbsent:
      break;
  }
  CFileReplacement replacement;
  // Inside the folder but not creatable: kept like a refused path, the load goes on.
  if (!replacement.Begin(openPath_)) return false;
  try {
    replacement.Output().Write(keptBytes_.data(), keptBytes_.size());
  } catch (const CFileException&) {
    replacement.Discard();
    throw CzARNPLError(ERR_FILE_WRITE_FAILED);
  }
  replacement.Commit();
  return true;
}

void CBlob::ReadIntoMemory(CDataStream& stream, std::uint32_t length) {
  // Grown as the bytes arrive: a stored length alone never decides how much is allocated.
  keptBytes_.clear();
  while (keptBytes_.size() < length) {
    const std::size_t old = keptBytes_.size();
    const std::size_t step = std::min<std::size_t>(kChunkSize, length - old);
    keptBytes_.resize(old + step);
    if (stream.Read(keptBytes_.data() + old, step) != step) {
      keptBytes_.clear();
      throw CzARNPLError(ERR_REMOTE_RECEIVE_FAILED);
    }
  }
}

void CBlob::ReportRefused() const {
  MessageSink().AppendToLastLine("BLOB file not written, its contents stay in the project: " +
                                 filePath_);
  MessageSink().NewLine();
}

}  // namespace zarn
