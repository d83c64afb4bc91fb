// Device-independent bitmaps as files and streams hold them: the file header, the info header
// and its colour table, the checks that guard every reader of outside bytes, and the conversion
// of what other writers produce into the one layout ours write (a 40-byte header without
// compression, the colour table, the rows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zarn {

inline constexpr std::uint16_t kBmpSignature = 0x4D42;  // "BM"
inline constexpr std::size_t kBmpFileHeaderSize = 14;
inline constexpr std::size_t kDibHeaderSize = 40;

// Bounds that stop a hostile header from asking for more than any picture of ours needs.
inline constexpr std::uint64_t kMaxDibPixels = std::uint64_t{1} << 26;
inline constexpr std::uint64_t kMaxDibBytes = std::uint64_t{1} << 28;
inline constexpr std::size_t kMaxDibHeaderBlock = 64 * 1024;

enum : std::uint32_t {
  BI_RGB = 0,
  BI_RLE8 = 1,
  BI_RLE4 = 2,
  BI_BITFIELDS = 3,
  BI_ALPHABITFIELDS = 6,
};

// In the machine's byte order; the stored forms are little-endian (Store/Load below).
struct BITMAPINFOHEADER {
  std::uint32_t biSize = 0;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;  // negative: the first row is the top one
  std::uint16_t biPlanes = 0;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = 0;
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};

struct RGBQUAD {
  std::uint8_t rgbBlue = 0;
  std::uint8_t rgbGreen = 0;
  std::uint8_t rgbRed = 0;
  std::uint8_t rgbReserved = 0;
};

// A 40-byte header and its colour table: what every bitmap of ours holds.
struct DibInfo {
  BITMAPINFOHEADER header;
  std::vector<RGBQUAD> colours;
};

// A bitmap to draw or convert, borrowed from its owner.
struct DibView {
  const BITMAPINFOHEADER* header = nullptr;
  const RGBQUAD* colours = nullptr;
  std::size_t colourCount = 0;
  const unsigned char* bits = nullptr;
  std::size_t bitsSize = 0;
};

// The used-colours count when it is set, else 2, 16 or 256 for 1, 4 or 8 bits, else 0.
std::uint32_t DibColourCount(const BITMAPINFOHEADER& header);
// Bytes of one row: the row's bits rounded up to whole 32-bit words.
std::uint64_t DibStride(std::int64_t width, int bitCount);
// Bytes of all rows without compression.
std::uint64_t DibRowsSize(const BITMAPINFOHEADER& header);
// The header's image size when set, else the rows' size.
std::uint64_t DibImageSize(const BITMAPINFOHEADER& header);

// The 14-byte file header of a bitmap with that table and image size.
void StoreBmpFileHeader(std::uint32_t colours, std::uint32_t imageSize, unsigned char* out);
// False when the bytes do not start with "BM"; offset receives the offset of the bits.
bool LoadBmpFileHeader(const unsigned char* in, std::uint32_t& offset);
// The size of the header block before the bits at offset; false when that leaves no room for a
// 40-byte header or is more than a header block may hold.
bool DibHeaderBlockSize(std::uint32_t offset, std::size_t& size);
// The 40-byte header and the colour table in their stored form.
std::vector<unsigned char> StoreDibInfo(const DibInfo& info);

// What a stored header block (file header offset - 14 bytes) says.
struct DibLayout {
  BITMAPINFOHEADER header;        // the first 40 bytes as stored; biSize may be larger
  std::uint32_t masks[4] = {};    // red, green, blue, alpha of a bit-field bitmap
  std::size_t tableOffset = 0;    // where the colour table starts in the block
  std::uint32_t colours = 0;
  std::uint64_t storedBitsSize = 0;  // bytes of bits that follow the block
};

// Checks a header block: header size 40 or more and inside the block, one plane, 1, 4, 8, 16, 24
// or 32 bits, a width above 0 and a height other than 0, a bounded pixel count, a compression
// that fits the bit count, a colour table inside the block, an image size that the picture can
// use (the rows, padded by a row at most, or a run-length code no longer than its longest). False for anything
// else (the readers' 107).
bool ParseDibHeaderBlock(const unsigned char* block, std::size_t size, DibLayout& layout);

// The bitmap of a checked block and its stored bits in our layout: V4 and V5 headers cut to 40
// bytes, bit fields turned into plain 16-, 24- or 32-bit pixels, run-length rows expanded. The
// picture stays the same. Bits that a run-length code leaves out are colour 0.
void NormalizeDib(const DibLayout& layout, const unsigned char* block,
                  std::vector<unsigned char> storedBits, DibInfo& info,
                  std::vector<unsigned char>& bits);

// Whether header is one of our layout that a device can draw.
bool IsDrawableDibHeader(const BITMAPINFOHEADER& header);
// Whether view is a bitmap of our layout whose bits hold every row.
bool IsDrawableDib(const DibView& view);
// One row of a drawable bitmap, counted from the top, as 0xFFRRGGBB pixels; out holds the
// width. A colour index beyond the table is black.
void DecodeDibRow(const DibView& view, int rowFromTop, std::uint32_t* out);

}  // namespace zarn
