// Reading a named image from its meta-model's folder.
#include "diagram/NamedImage.h"

#include "platform/Directory.h"
#include "platform/File.h"

namespace zarn {

error_t CNamedImage::Load(const std::string& folder) {
  CFile file;
  if (!file.Open(ResolvePathIgnoringCase(folder, name_), CFile::modeRead | CFile::shareDenyWrite)) {
    return ERR_CANT_OPEN_FILE;
  }
  return dib_.ReadBmp(file);
}

}  // namespace zarn
