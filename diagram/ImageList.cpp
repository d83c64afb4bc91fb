// Cutting bitmaps into the icon list's masked images.
#include "diagram/ImageList.h"

#include <algorithm>

namespace zarn {

CImageList::CImageList(int width, int height, int bitCount, int initialCount)
    : width_(width), height_(height), bitCount_(bitCount) {
  // Only a hint, as the vector grows past it. The lower bound matters because a negative count
  // would turn into a huge size_t.
  images_.reserve(static_cast<std::size_t>(std::clamp(initialCount, 0, 4096)));
}

bool CImageList::AddMasked(const CDib& dib, std::uint32_t maskColour) {
  const CSize size = dib.GetDimensions();
  // The width is tested first because it is the divisor. A 16 by 16 list takes a 48 by 16 bitmap
  // as three images and refuses 40 by 16, where 8 columns are left over.
  if (width_ <= 0 || size.cx < width_ || size.cx % width_ != 0 || size.cy != height_) return false;
  CBitmap* bitmap = dib.GetDeviceBitmap();
  if (bitmap == nullptr) return false;
  const std::vector<std::uint32_t> pixels = bitmap->GetPixels();
  // Swaps red and blue to match the pixel order and sets full alpha, so only opaque pixels can
  // match: 0x00FF8000 becomes 0xFF0080FF.
  const std::uint32_t mask = 0xFF000000u | ((maskColour & 0xFF) << 16) | (maskColour & 0xFF00) |
                             ((maskColour >> 16) & 0xFF);
  for (int left = 0; left < size.cx; left += width_) {
    std::vector<std::uint32_t> image;
    image.reserve(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    for (int y = 0; y < height_; ++y) {
      const std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * size.cx + left;
      for (int x = 0; x < width_; ++x) image.push_back(row[x] == mask ? 0 : row[x]);
    }
    images_.push_back(std::move(image));
  }
  return true;
}

const std::vector<std::uint32_t>& CImageList::GetImagePixels(int index) const {
  static const std::vector<std::uint32_t> kNone;
  if (index < 0 || index >= GetImageCount()) return kNone;
  return images_[static_cast<std::size_t>(index)];
}

}  // namespace zarn
