// BMP file bytes made in tests: any header size, compression, masks and colour table, so that
// readers meet the layouts other programs write.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/DibFormat.h"
#include "platform/LittleEndian.h"

namespace zarn::testing {

struct BmpSpec {
  int width = 2;
  int height = 2;
  int bitCount = 24;
  std::uint32_t headerSize = 40;   // 40, or 108 and 124 for the V4 and V5 headers
  std::uint32_t compression = BI_RGB;
  std::uint32_t clrUsed = 0;
  std::uint32_t sizeImage = 0;
  std::vector<std::uint32_t> masks;  // inside a long header, else after the 40 bytes
  std::vector<RGBQUAD> colours;      // the whole table as written
  std::vector<unsigned char> bits;   // empty: zeroed rows of the plain size
};

inline void Put32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
  StoreLittleEndian(value, bytes.data() + at);
}

inline std::vector<unsigned char> MakeBmp(const BmpSpec& spec) {
  const bool masksAfter = spec.headerSize < 52;
  const std::size_t tableAt = 14 + spec.headerSize + (masksAfter ? 4 * spec.masks.size() : 0);
  const std::size_t offset = tableAt + 4 * spec.colours.size();
  std::vector<unsigned char> bits = spec.bits;
  if (bits.empty()) {
    BITMAPINFOHEADER plain;
    plain.biWidth = spec.width;
    plain.biHeight = spec.height;
    plain.biBitCount = static_cast<std::uint16_t>(spec.bitCount);
    bits.assign(static_cast<std::size_t>(DibRowsSize(plain)), 0);
  }
  std::vector<unsigned char> bytes(offset + bits.size(), 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  Put32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
  Put32(bytes, 10, static_cast<std::uint32_t>(offset));
  Put32(bytes, 14, spec.headerSize);
  Put32(bytes, 18, static_cast<std::uint32_t>(spec.width));
  Put32(bytes, 22, static_cast<std::uint32_t>(spec.height));
  StoreLittleEndian(std::uint16_t{1}, bytes.data() + 26);
  StoreLittleEndian(static_cast<std::uint16_t>(spec.bitCount), bytes.data() + 28);
  Put32(bytes, 30, spec.compression);
  Put32(bytes, 34, spec.sizeImage);
  Put32(bytes, 46, spec.clrUsed);
  const std::size_t masksAt = masksAfter ? 14 + spec.headerSize : 14 + 40;
  for (std::size_t i = 0; i < spec.masks.size(); ++i) Put32(bytes, masksAt + 4 * i, spec.masks[i]);
  for (std::size_t i = 0; i < spec.colours.size(); ++i) {
    const RGBQUAD& c = spec.colours[i];
    unsigned char* p = bytes.data() + tableAt + 4 * i;
    p[0] = c.rgbBlue;
    p[1] = c.rgbGreen;
    p[2] = c.rgbRed;
    p[3] = c.rgbReserved;
  }
  std::memcpy(bytes.data() + offset, bits.data(), bits.size());
  return bytes;
}

}  // namespace zarn::testing
