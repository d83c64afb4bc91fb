// The project file's header, the writer of a whole project, and the replacement of a file by
// a new one that never leaves a half-written file behind.
#include "model/files/ProjectFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/DataStream.h"
#include "model/Blob.h"
#include "model/Instance.h"
#include "model/MetaModel.h"
#include "platform/File.h"
#include "platform/Uuid.h"

namespace zarn {
namespace {

// Compares two version triples field by field, release first: -1, 0 or 1.
int CompareTriples(int release, int major, int minor, int release2, int major2, int minor2) {
  if (release != release2) return release < release2 ? -1 : 1;
  if (major != major2) return major < major2 ? -1 : 1;
  if (minor != minor2) return minor < minor2 ? -1 : 1;
  return 0;
}

// The file a symbolic link at path points to, so that saving replaces that file and keeps the
// link; path itself otherwise (also for a link that points nowhere).
std::string ResolveLink(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string target(resolved);
  std::free(resolved);
  return target;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A name no other save picks: the temporary file must never be an existing file or link.
std::string TemporaryPathBeside(const std::string& target) {
  return FolderOf(target) + "/.zarn-save-" + NewUuidText() + ".tmp";
}

bool SyncToDisk(const std::string& path, int extraFlags) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | extraFlags);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

}  // namespace

void WriteProject(CInstance& root, CDataStream& stream) {
  stream.Write(kProjectFileMagic, sizeof kProjectFileMagic);
  stream.WriteInt(kProjectFileRelease);
  stream.WriteInt(kProjectFileMajor);
  stream.WriteInt(kProjectFileMinor);
  stream.WriteInt(0);  // reserved
  IMetaModel* metaModel = root.GetMetaType()->GetMetaModel();
  stream.WriteString(metaModel ? metaModel->GetName() : std::string());
  const auto* loaded = dynamic_cast<const CMetaModel*>(metaModel);
  stream.WriteInt(loaded ? loaded->GetVersion() : 0);
  root.SerializeBinary(stream);
}

error_t ReadProjectHeader(CDataStream& stream, std::string& metaModelName,
                          int& metaModelVersion) {
  metaModelName.clear();
  metaModelVersion = 0;
  error_t refusal = ERR_NONE;
  const error_t failure = RunProjectFileWork([&] {
    char magic[sizeof kProjectFileMagic];
    if (stream.Read(magic, sizeof magic) != sizeof magic ||
        std::memcmp(magic, kProjectFileMagic, sizeof magic) != 0) {
      refusal = ERR_INVALID_FILE_FORMAT;
      return;
    }
    const int release = stream.ReadInt();
    const int major = stream.ReadInt();
    const int minor = stream.ReadInt();
    if (CompareTriples(release, major, minor, kProjectFileRelease, kProjectFileMajor,
                       kProjectFileMinor) > 0) {
      refusal = ERR_LATER_PROJECT_VERSION;
      return;
    }
    stream.SetVersion(release, major, minor);
    // Files before 1.0.1 have neither the reserved word nor the meta-model's version.
    const bool versioned = CompareTriples(release, major, minor, 1, 0, 1) >= 0;
    if (versioned) stream.ReadDword();
    stream.ReadString(metaModelName);
    if (versioned) metaModelVersion = stream.ReadInt();
  });
  if (failure == ERR_NONE) return refusal;
  metaModelName.clear();
  metaModelVersion = 0;
  return failure;
}

error_t ReadProject(CFile& file, CInstance& root) {
  CDataStream stream;
  error_t opened = ERR_NONE;
  error_t result = RunProjectFileWork(
      [&] { opened = stream.OpenFile(&file, CArchive::load, false, kProjectFileBufferSize); });
  if (result == ERR_NONE) result = opened;
  std::string metaModelName;
  int metaModelVersion = 0;
  if (result == ERR_NONE) result = ReadProjectHeader(stream, metaModelName, metaModelVersion);
  if (result != ERR_NONE) return result;
  // BLOB records read from the file may recreate their files beside it, and only there.
  std::unique_ptr<CBlobFolderScope> blobFolder;
  if (!file.GetFilePath().empty()) {
    result = RunProjectFileWork(
        [&] { blobFolder = std::make_unique<CBlobFolderScope>(stream, file.GetFilePath()); });
    if (result != ERR_NONE) return result;
  }
  return RunProjectFileWork([&] {
    root.SerializeBinary(stream);
    stream.Close();
  });
}

error_t ReplaceFile(const std::string& path, const std::function<void(CFile&)>& write) {
  const std::string target = ResolveLink(path);
  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode)) return ERR_CANT_OPEN_FILE;
  // Held while the new bytes are written: a file we could not have written in place (read-only,
  // or kept by another open of ours) is refused as before, and nobody of ours opens it meanwhile.
  CFile held;
  if (!held.Open(target, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate |
                             CFile::shareExclusive)) {
    return ERR_CANT_OPEN_FILE;
  }
  auto dropCreatedTarget = [&] {
    if (!existed) ::unlink(target.c_str());
  };
  const std::string temporary = TemporaryPathBeside(target);
  CFile file;
  if (!file.Open(temporary, CFile::modeWrite | CFile::modeCreate | CFile::shareExclusive)) {
    dropCreatedTarget();
    return ERR_CANT_OPEN_FILE;
  }
  error_t result = RunProjectFileWork([&] {
    write(file);
    file.Close();
  });
  if (result == ERR_NONE && !SyncToDisk(temporary, 0)) result = ERR_FILE;
  if (result == ERR_NONE && existed) ::chmod(temporary.c_str(), old.st_mode & 07777);
  if (result == ERR_NONE && ::rename(temporary.c_str(), target.c_str()) != 0)
    result = ERR_CANT_OPEN_FILE;
  if (result != ERR_NONE) {
    file.Abort();
    ::unlink(temporary.c_str());
    dropCreatedTarget();
    return result;
  }
  // The new name is durable only once the folder's entry is.
  SyncToDisk(FolderOf(target), O_DIRECTORY);
  return ERR_NONE;
}

}  // namespace zarn
