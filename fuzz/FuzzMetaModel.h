// What the project-reading fuzz targets share: their small meta-models' pieces and a project's
// stored forms in memory.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "base/DataStream.h"
#include "base/XmlStream.h"
#include "diagram/Drawable.h"
#include "model/Blob.h"
#include "model/MetaModel.h"
#include "model/MetaType.h"
#include "model/files/ProjectFile.h"
#include "model/files/XmlProject.h"
#include "platform/MemFile.h"

namespace zarn {

// Nodes as plain drawables, the form the seed corpora were written in (the registration of the
// drawable kinds gives them the node class, which these seeds do not describe).
inline CInstance* MakePlainNode(CMetaType& type, CInstance* parent, CInstance*,
                                IInstanceOwner* owner) {
  return new CDrawable(&type, parent, owner);
}

// A new type named name on base, which every target's model can make.
inline CMetaType* MakeFuzzType(CMetaModel& metaModel, const char* base, const char* name) {
  CMetaType* type = nullptr;
  metaModel.CreateType(base, name, type);
  Check(type != nullptr);
  return type;
}

// root written as a project file, in memory; a BLOB's relative path is taken beside
// projectFile when one is named, and names no file otherwise.
inline std::vector<unsigned char> ProjectFileBytes(CInstance& root,
                                                   const std::string& projectFile = {}) {
  CMemFile file;
  CDataStream stream;
  stream.OpenFile(&file, CArchive::store, false, kProjectFileBufferSize);
  std::optional<CBlobFolderScope> blobs;
  if (!projectFile.empty()) blobs.emplace(stream, projectFile);
  WriteProject(root, stream);
  stream.Close();
  return file.Detach();
}

// root exported as an XML project, in memory.
inline std::string ProjectXmlText(CInstance& root) {
  CMemFile file;
  CXmlStream xml;
  Check(xml.Open(&file, CArchive::store) == ERR_NONE);
  WriteProjectXml(root, xml);
  xml.Close();
  return std::string(reinterpret_cast<const char*>(file.Data()),
                     static_cast<std::size_t>(file.GetLength()));
}

}  // namespace zarn
