// CImageList: the meta-model's icon list, images of one size cut from bitmaps with a mask
// colour, counted across every bitmap added, which menus, toolbars and the Navigator show.
#pragma once

#include <cstdint>
#include <vector>

#include "diagram/Dib.h"
#include "platform/Object.h"

namespace zarn {

class CImageList : public CObject {
 public:
  // Images of width by height from bitmaps of bitCount bits, with room for initialCount.
  CImageList(int width, int height, int bitCount, int initialCount);

  int GetImageWidth() const { return width_; }
  int GetImageHeight() const { return height_; }
  int GetBitCount() const { return bitCount_; }
  int GetImageCount() const { return static_cast<int>(images_.size()); }

  // Cuts the bitmap's device form into images left to right after those already here; pixels
  // of maskColour (0x00BBGGRR) become transparent. False, with nothing added, when the bitmap
  // has no bits or is not a row of whole images of this list's size.
  bool AddMasked(const CDib& dib, std::uint32_t maskColour);
  // The pixels of image index as 0xAARRGGBB, width by height, top row first, transparent ones
  // 0; empty for an index out of range.
  const std::vector<std::uint32_t>& GetImagePixels(int index) const;

 private:
  int width_;
  int height_;
  int bitCount_;
  std::vector<std::vector<std::uint32_t>> images_;
};

}  // namespace zarn
