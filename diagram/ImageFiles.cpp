// Loading and saving the own bitmaps of nodes and pictures.
#include "diagram/ImageFiles.h"

#include <new>

#include "platform/File.h"
#include "platform/ProgramFolder.h"

namespace zarn {

error_t LoadImageFile(const std::string& fileName, std::unique_ptr<CDib>& image) {
  CFile file;
  // Other readers may have the file open during decoding, but no writer may.
  if (!file.Open(NormalizePath(fileName), CFile::modeRead | CFile::shareDenyWrite))
    return ERR_CANT_OPEN_FILE;
  std::unique_ptr<CDib> loaded;
  try {
    loaded = std::make_unique<CDib>();
  } catch (const std::bad_alloc&) {
    return ERR_MEMORY;
  }
  if (const error_t status = loaded->LoadPicture(file); status != ERR_NONE) return status;
  // The assignment destroys the bitmap held before, so raw pointers to it must not be used after a
  // successful load.
  image = std::move(loaded);
  return ERR_NONE;
}

error_t SaveImageFile(const CDib* image, const std::string& fileName) {
  // Tested before the file is opened, because modeCreate would empty an existing file even with
  // nothing to write.
  if (image == nullptr) return ERR_IMAGE_NOT_LOADED;
  CFile file;
  if (!file.Open(NormalizePath(fileName),
                 CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) {
    return ERR_CANT_OPEN_FILE;
  }
  return image->WriteBmp(file);
}

}  // namespace zarn
