// The bitmap and palette objects of the device context: a DIB section whose bits a bitmap
// owns, a device bitmap converted once into the device's pixel form, and a logical palette.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/DibFormat.h"

namespace zarn {

struct PALETTEENTRY {
  std::uint8_t peRed = 0;
  std::uint8_t peGreen = 0;
  std::uint8_t peBlue = 0;
  std::uint8_t peFlags = 0;
};

// A logical palette. Our displays are true-colour, so selecting one never changes a pixel; it
// is kept for the devices that would map through it.
class CPalette {
 public:
  static constexpr std::uint16_t kVersion = 0x300;

  explicit CPalette(std::vector<PALETTEENTRY> entries) : entries_(std::move(entries)) {}
  std::uint16_t GetVersion() const { return kVersion; }
  const std::vector<PALETTEENTRY>& GetEntries() const { return entries_; }

 private:
  std::vector<PALETTEENTRY> entries_;
};

// The display's system palette, for bitmaps without a colour table: false when the display is
// not palette-based, which holds for every display this program draws on.
bool GetDisplayPalette(std::vector<PALETTEENTRY>& entries);

class CBitmap {
 public:
  // A DIB section of info (our layout): zeroed bits that the caller may write, laid out as
  // the header says. Null when the header is not one a device can draw.
  static std::unique_ptr<CBitmap> CreateDibSection(const DibInfo& info);
  // A device bitmap made from a drawable DIB; null when it is not one.
  static std::unique_ptr<CBitmap> CreateDeviceBitmap(const DibView& dib);

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  bool IsDibSection() const { return section_ != nullptr; }
  // A DIB section's layout (null for a device bitmap).
  const DibInfo* GetSectionInfo() const { return section_.get(); }
  // A DIB section's bits (null for a device bitmap) and their size.
  unsigned char* GetDibBits() { return section_ ? sectionBits_.data() : nullptr; }
  std::size_t GetDibBitsSize() const { return sectionBits_.size(); }
  // The pixels as 0xFFRRGGBB, top row first, width by height.
  std::vector<std::uint32_t> GetPixels() const;

 private:
  CBitmap() = default;

  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<DibInfo> section_;       // the layout of a DIB section's bits
  std::vector<unsigned char> sectionBits_;
  std::vector<std::uint32_t> pixels_;      // a device bitmap's pixels
};

}  // namespace zarn
