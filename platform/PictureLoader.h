// The picture loader: JPEG, GIF and PNG files decoded into the bytes of a BMP file, which the
// bitmap reader then takes like any other BMP.
#pragma once

#include <cstddef>
#include <vector>

namespace zarn {

// A BMP stays as it is; a JPEG, a GIF (its first frame) or a PNG becomes a bottom-up 24-bit
// BMP without compression, transparent pixels laid over white. False for any other bytes, a
// picture that does not decode, or one of more pixels than a bitmap may hold.
bool LoadPictureAsBmp(std::vector<unsigned char> bytes, std::vector<unsigned char>& bmp);

}  // namespace zarn
