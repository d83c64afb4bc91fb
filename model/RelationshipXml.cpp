// The XML element bodies of relationships: the target's oid, a remote one's target version and
// a hetero one's meta-model name. The reference key of remote relationships is not exported.
#include "base/XmlStream.h"
#include "model/InstanceXml.h"
#include "model/Relationship.h"

namespace zarn {

void CRelationship::SerializeXml(CXmlStream& stream) {
  if (stream.IsStoring()) {
    WriteXmlUnsigned(stream, "dest_oid", targetOid_);
    CInstance::SerializeXml(stream);
    return;
  }
  ReadXmlUnsignedAttribute(stream, "dest_oid", targetOid_);
  CInstance::SerializeXml(stream);
  DropTarget();
}

void CRemoteRelationship::SerializeXml(CXmlStream& stream) {
  if (stream.IsStoring()) {
    WriteXmlUnsigned(stream, "dest_version", targetVersion_);
    CRelationship::SerializeXml(stream);
    return;
  }
  ReadXmlUnsignedAttribute(stream, "dest_version", targetVersion_);
  CRelationship::SerializeXml(stream);
  ReleaseRecord();
}

void CRemoteHeteroRel::SerializeXml(CXmlStream& stream) {
  if (stream.IsStoring()) {
    WriteXmlAttribute(stream, "meta_model", metaModelName_);
    CRemoteRelationship::SerializeXml(stream);
    return;
  }
  // Only a name; loading the meta-model it names checks that it is a plain folder name.
  metaModelName_ = ReadXmlStringAttribute(stream, "meta_model");
  CRemoteRelationship::SerializeXml(stream);
}

}  // namespace zarn
