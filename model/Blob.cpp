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

}  // namespace

// --- The folder rule -----------------------------------------------------------------------

CBlobFolderScope::CBlobFolderScope(const CDataStream& stream, std::string projectFilePath)
    : stream_(&stream), projectFilePath_(std::move(projectFilePath)), outer_(g_innermostScope) {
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

const std::string* CBlobFolderScope::ProjectFileOf(const CDataStream& stream) {
  for (const CBlobFolderScope* scope = g_innermostScope; scope; scope = scope->outer_) {
    if (scope->stream_ == &stream) return &scope->projectFilePath_;
  }
  return nullptr;
}

bool AcceptBlobPath(const std::string& projectFile, const std::string& storedPath,
                    std::string& resolved) {
  if (projectFile.empty() || storedPath.empty()) return false;
  if (storedPath.find('\0') != std::string::npos) return false;
  const std::string path = NormalizePath(storedPath);
  if (HasDriveLetter(path)) return false;
  const fs::path stored(path);
  if (std::any_of(stored.begin(), stored.end(), [](const fs::path& p) { return p == ".."; }))
    return false;

  std::error_code error;
  const fs::path project = fs::absolute(NormalizePath(projectFile), error).lexically_normal();
  if (error || !project.has_filename()) return false;
  const fs::path folder = project.parent_path();
  const fs::path candidate = (stored.is_absolute() ? stored : folder / stored).lexically_normal();
  if (!candidate.has_filename() || candidate == project) return false;
  const fs::path inside = candidate.lexically_relative(folder);
  if (inside.empty() || inside == "." || *inside.begin() == "..") return false;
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
  openPath_ = NormalizePath(path);
  pathAccepted_ = !path.empty();
  keptBytes_.clear();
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
  CFile file;
  if (!file.Open(openPath_, CFile::modeRead | CFile::shareDenyWrite))
    throw CzARNPLError(ERR_BLOB_PATH_INVALID);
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

void CBlob::ReadContents(CDataStream& stream) {
  std::string path;
  stream.ReadString(path);
  SetStoredFilePath(path, CBlobFolderScope::ProjectFileOf(stream));
  const std::uint32_t length = stream.ReadDword();
  if (length == 0) return;
  if (pathAccepted_) {
    ReadIntoFile(stream, length);
    if (pathAccepted_) return;
  }
  ReportRefused();
  ReadIntoMemory(stream, length);
}

void CBlob::ReadIntoFile(CDataStream& stream, std::uint32_t length) {
  // The file changes only once every byte has arrived: a short or damaged record leaves the
  // user's file as it was.
  CFileReplacement replacement;
  if (!replacement.Begin(openPath_)) {
    // Inside the folder but not creatable: kept like a refused path, the load goes on.
    pathAccepted_ = false;
    return;
  }
  std::array<char, kChunkSize> chunk;
  bool writing = true;
  for (std::uint32_t done = 0; done < length;) {
    const std::size_t step = std::min<std::size_t>(kChunkSize, length - done);
    if (stream.Read(chunk.data(), step) != step) throw CzARNPLError(ERR_REMOTE_RECEIVE_FAILED);
    done += static_cast<std::uint32_t>(step);
    if (!writing) continue;
    try {
      replacement.Output().Write(chunk.data(), step);
    } catch (const CFileException&) {
      // The rest is still read, so the stream stays at the end of the record.
      writing = false;
      replacement.Discard();
    }
  }
  if (!writing) throw CzARNPLError(ERR_FILE_WRITE_FAILED);
  replacement.Commit();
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
