// The project file's header, the writer and reader of a whole project, and the replacement of
// a file whole.
#include "model/files/ProjectFile.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "base/DataStream.h"
#include "model/Blob.h"
#include "model/Instance.h"
#include "model/MetaModel.h"
#include "model/OidIndex.h"
#include "model/PreorderWalk.h"
#include "model/RecordNesting.h"
#include "platform/File.h"
#include "platform/FileReplacement.h"

namespace zarn {
namespace {

// Compares two version triples field by field, release first: -1, 0 or 1.
int CompareTriples(int release, int major, int minor, int release2, int major2, int minor2) {
  if (release != release2) return release < release2 ? -1 : 1;
  if (major != major2) return major < major2 ? -1 : 1;
  if (minor != minor2) return minor < minor2 ? -1 : 1;
  return 0;
}

using Entry = COidIndex::Entry;
static_assert(std::is_same_v<Entry, CReadOrder::Entry>, "the read order is the walk order");

// The program hands out each oid once per tree and the XML reader refuses a repeated one, so a
// file that holds one is damaged (its export could not be imported). Where every oid is above
// the one before, as in a tree built in its order, none can repeat. Otherwise: oids come from a
// counter, so they mostly lie below a small multiple of their number; then a bit for each
// possible oid finds a repeat, else a sort does; a hash set cost a tenth of a read.
bool HasRepeatedOid(const std::vector<Entry>& walk) {
  std::uint32_t highest = 0;
  bool rising = true;
  for (const Entry& entry : walk) {
    rising = rising && entry.oid > highest;
    highest = std::max(highest, entry.oid);
  }
  if (rising) return false;
  if (highest / 16 <= walk.size()) {
    std::vector<std::uint64_t> seen(std::size_t{highest} / 64 + 1);
    for (const Entry& entry : walk) {
      const std::uint32_t oid = entry.oid;
      std::uint64_t& word = seen[oid / 64];
      const std::uint64_t bit = std::uint64_t{1} << (oid % 64);
      if (word & bit) return true;
      word |= bit;
    }
    return false;
  }
  std::vector<std::uint32_t> oids;
  oids.reserve(walk.size());
  for (const Entry& entry : walk) oids.push_back(entry.oid);
  std::sort(oids.begin(), oids.end());
  return std::adjacent_find(oids.begin(), oids.end()) != oids.end();
}

// Whether walk lists root's tree in pre-order, each instance with its oid.
[[maybe_unused]] bool ListsTree(CInstance& root, const std::vector<Entry>& walk) {
  std::size_t at = 0;
  const bool differs = FindPreorder(root, [&](CInstance* instance) {
    return at == walk.size() || walk[at].instance != instance ||
           walk[at++].oid != instance->GetOid();
  });
  return !differs && at == walk.size();
}

error_t ReadProjectInto(CFile& file, CInstance& root, const std::string& projectFilePath,
                        std::vector<Entry>& walk) {
  walk.clear();
  CDataStream stream;
  error_t opened = ERR_NONE;
  error_t result = RunProjectFileWork(
      [&] { opened = stream.OpenFile(&file, CArchive::load, false, kProjectFileBufferSize); });
  if (result == ERR_NONE) result = opened;
  std::string metaModelName;
  int metaModelVersion = 0;
  if (result == ERR_NONE) result = ReadProjectHeader(stream, metaModelName, metaModelVersion);
  if (result != ERR_NONE) return result;
  result = RunProjectFileWork([&] {
    // BLOB records read from the file may recreate their files beside it, and only there.
    CBlobFolderScope blobFolder(stream, projectFilePath);
    // The read lists the tree as it makes it, in place of a walk after it.
    const std::uint64_t length = file.HasKnownLength() ? file.GetLength() : 0;
    CReadOrder::ReadListed(root, stream, walk, length);
    assert(ListsTree(root, walk));
    if (HasRepeatedOid(walk)) throw CzARNPLError(ERR_INVALID_FILE_FORMAT);
    stream.Close();
  });
  if (result != ERR_NONE) walk.clear();
  return result;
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
  return ReadProject(file, root, file.GetFilePath());
}

error_t ReadProject(CFile& file, CInstance& root, const std::string& projectFilePath) {
  std::vector<Entry> walk;
  return ReadProjectInto(file, root, projectFilePath, walk);
}

error_t ReadProject(CFile& file, CInstance& root, std::vector<COidIndex::Entry>& walkOrder) {
  return ReadProjectInto(file, root, file.GetFilePath(), walkOrder);
}

error_t ReplaceFile(const std::string& path, const std::function<void(CFile&)>& write) {
  CFileReplacement replacement;
  if (!replacement.Begin(path)) return ERR_CANT_OPEN_FILE;
  return RunProjectFileWork([&] {
    write(replacement.Output());
    replacement.Commit();
  });
}

}  // namespace zarn
