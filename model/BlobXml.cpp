// The XML element body of a BLOB: its file path, never the file's contents.
#include "base/XmlStream.h"
#include "model/Blob.h"
#include "model/InstanceXml.h"

namespace zarn {

void CBlob::SerializeXml(CXmlStream& stream) {
  if (stream.IsStoring()) {
    WriteXmlAttribute(stream, "file_path", filePath_);
    CDocumentInstance::SerializeXml(stream);
    return;
  }
  // A path from a file is outside input: it is opened only where the folder rule allows,
  // which without a project file named for this stream is nowhere.
  SetStoredFilePath(ReadXmlStringAttribute(stream, "file_path"),
                    CBlobFolderScope::ProjectFileOf(stream));
  CDocumentInstance::SerializeXml(stream);
}

}  // namespace zarn
