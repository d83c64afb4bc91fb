// Reading a named image from its meta-model's folder.
#include "diagram/NamedImage.h"

#include "model/MetaModel.h"
#include "platform/Directory.h"
#include "platform/File.h"

namespace zarn {

// Reads a bitmap file into the image under its stored name, and finds images in the meta-model's
// list by that name.
error_t CNamedImage::Load(const std::string& folder) {
  CFile file;
  if (!file.Open(ResolvePathIgnoringCase(folder, name_), CFile::modeRead | CFile::shareDenyWrite)) {
    return ERR_CANT_OPEN_FILE;
  }
  return dib_.ReadBmp(file);
}

CNamedImage* FindNamedImage(CMetaModel& metaModel, std::string_view name) {
  COwningObList& images = metaModel.GetNamedImages();
  // GetNext returns the element and moves position on, so the loop has no step of its own. The
  // first match wins.
  for (POSITION position = images.GetHeadPosition(); position != nullptr;) {
    auto* image = dynamic_cast<CNamedImage*>(images.GetNext(position));
    if (image != nullptr && image->GetName() == name) return image;
  }
  return nullptr;
}

}  // namespace zarn
