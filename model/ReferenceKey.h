// CReferenceKey: the key by which a remote relationship names the project it points into
// (project id, project version, root type name), with its stored form.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Object.h"

namespace zarn {

class CDataStream;

// Names one project of the repository: its number, the version wanted (0 = any) and the meta
// type of its root document.
class CReferenceKey : public CObject {
 public:
  CReferenceKey() = default;
  CReferenceKey(std::uint32_t projectId, std::uint32_t projectVersion, std::string rootTypeName)
      : projectId_(projectId),
        projectVersion_(projectVersion),
        rootTypeName_(std::move(rootTypeName)) {}
  CReferenceKey(const CReferenceKey&) = default;
  CReferenceKey& operator=(const CReferenceKey&) = default;

  std::uint32_t GetProjectId() const { return projectId_; }
  void SetProjectId(std::uint32_t id) { projectId_ = id; }
  std::uint32_t GetProjectVersion() const { return projectVersion_; }
  void SetProjectVersion(std::uint32_t version) { projectVersion_ = version; }
  const std::string& GetRootTypeName() const { return rootTypeName_; }
  void SetRootTypeName(std::string name) { rootTypeName_ = std::move(name); }

  // The order of keys: by project id, unsigned, and nothing else; -1, 0 or 1.
  int CompareProjectId(const CReferenceKey& other) const;

  // Writes or reads, by the stream's direction: u32 project id, u32 project version, string
  // root type name. The stream's exceptions pass through.
  void Serialize(CDataStream& stream);

 private:
  std::uint32_t projectId_ = 0;
  std::uint32_t projectVersion_ = 0;
  std::string rootTypeName_;
};

}  // namespace zarn
