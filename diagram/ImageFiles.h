// The picture files behind the bitmaps that nodes and pictures own: loading one so that a
// failure never takes away the bitmap already shown, and saving it as a BMP file.
#pragma once

#include <memory>
#include <string>

#include "base/zARNPLError.h"
#include "diagram/Dib.h"

namespace zarn {

// Decodes the picture file (any format the picture loader reads; "\" separators taken as
// "/") into a new bitmap, which replaces image only once it has decoded: 0, 38 when the file
// cannot be opened, 1 when memory runs out, else the loader's number.
error_t LoadImageFile(const std::string& fileName, std::unique_ptr<CDib>& image);
// Writes image as a BMP file, created or emptied: 0, 108 without an image, 38 when the file
// cannot be opened, else the writer's number.
error_t SaveImageFile(const CDib* image, const std::string& fileName);

}  // namespace zarn
