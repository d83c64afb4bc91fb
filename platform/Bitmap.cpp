// Bitmaps and palettes of the device context.
#include "platform/Bitmap.h"

#include <cstdlib>

namespace zarn {

bool GetDisplayPalette(std::vector<PALETTEENTRY>& entries) {
  // Emptied although the call fails, so the caller is not left with entries from an earlier use.
  entries.clear();
  return false;
}

std::unique_ptr<CBitmap> CBitmap::CreateDibSection(const DibInfo& info) {
  if (!IsDrawableDibHeader(info.header)) return nullptr;
  const std::uint64_t size = DibRowsSize(info.header);
  std::unique_ptr<CBitmap> bitmap(new CBitmap);
  bitmap->width_ = info.header.biWidth;
  // biHeight is negative for a top-down DIB; its magnitude is the row count, so -480 gives 480
  // rows.
  bitmap->height_ = static_cast<int>(std::llabs(static_cast<long long>(info.header.biHeight)));
  // The bitmap keeps its own copy of the layout for GetPixels to decode with; a non-null section_
  // is also what marks it as a DIB section.
  bitmap->section_ = std::make_unique<DibInfo>(info);
  bitmap->sectionBits_.assign(static_cast<std::size_t>(size), 0);
  return bitmap;
}

std::unique_ptr<CBitmap> CBitmap::CreateDeviceBitmap(const DibView& dib) {
  if (!IsDrawableDib(dib)) return nullptr;
  std::unique_ptr<CBitmap> bitmap(new CBitmap);
  bitmap->width_ = dib.header->biWidth;
  bitmap->height_ = static_cast<int>(std::llabs(static_cast<long long>(dib.header->biHeight)));
  bitmap->pixels_.resize(static_cast<std::size_t>(bitmap->width_) *
                         static_cast<std::size_t>(bitmap->height_));
  for (int row = 0; row < bitmap->height_; ++row) {
    // Rows are packed without padding: in a bitmap 100 wide, row 3 starts at pixel 300.
    DecodeDibRow(dib, row, bitmap->pixels_.data() + static_cast<std::size_t>(row) * bitmap->width_);
  }
  return bitmap;
}

std::vector<std::uint32_t> CBitmap::GetPixels() const {
  // A device bitmap was converted when it was made. A section is decoded anew on each call, since
  // its bits may have been written through GetDibBits in between.
  if (!section_) return pixels_;
  const DibView view{&section_->header, section_->colours.data(), section_->colours.size(),
                     sectionBits_.data(), sectionBits_.size()};
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width_) *
                                    static_cast<std::size_t>(height_));
  for (int row = 0; row < height_; ++row) {
    DecodeDibRow(view, row, pixels.data() + static_cast<std::size_t>(row) * width_);
  }
  return pixels;
}

}  // namespace zarn
