// The reference key's order and stored form.
#include "model/ReferenceKey.h"

#include "base/DataStream.h"

namespace zarn {

int CReferenceKey::CompareProjectId(const CReferenceKey& other) const {
  if (projectId_ == other.projectId_) return 0;
  // Compared, not subtracted: the unsigned difference 0 - 4294967295 wraps to 1 and would order 0
  // last.
  return projectId_ < other.projectId_ ? -1 : 1;
}

void CReferenceKey::Serialize(CDataStream& stream) {
  if (stream.IsStoring()) {
    stream.WriteInt(static_cast<std::int32_t>(projectId_));
    stream.WriteInt(static_cast<std::int32_t>(projectVersion_));
    stream.WriteString(rootTypeName_);
    return;
  }
  // The fields must be read in the order they are written above.
  projectId_ = stream.ReadDword();
  projectVersion_ = stream.ReadDword();
  stream.ReadString(rootTypeName_);
}

}  // namespace zarn
