// Bitmap headers: their stored forms, the checks of outside headers, and the conversion of
// bit-field, run-length and long-header bitmaps into our layout.
#include "platform/DibFormat.h"

#include <bit>
#include <climits>
#include <cstdlib>
#include <utility>

#include "platform/LittleEndian.h"

namespace zarn {
namespace {

// Takes a bitmap from its stored header block to pixels ready for drawing. ParseDibHeaderBlock
// checks the block and fills a DibLayout with the place of the colour table, its length and the
// size of the stored bits. NormalizeDib then needs that layout, the same block and those bits to
// produce an uncompressed bitmap with a 40-byte header; it checks nothing again, so parsing must
// have succeeded first. DecodeDibRow reads single rows of an uncompressed bitmap and relies on
// what IsDrawableDib tests. Sizes are computed in 64 bits throughout, so that large dimensions
// cannot wrap before they are compared with a limit.
bool IsBitCount(int bitCount) {
  return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
         bitCount == 32;
}

// The full table of an indexed format: 4 bits give 16 colours. Above 8 bits the pixels hold their
// own colours, so the answer is 0.
std::uint32_t DefaultColours(int bitCount) {
  return bitCount <= 8 && IsBitCount(bitCount) ? std::uint32_t{1} << bitCount : 0;
}

// The height is widened before its sign is dropped, because the magnitude of INT32_MIN does not
// fit in 32 bits. Top-down bitmaps have a negative height.
std::uint64_t RowCount(const BITMAPINFOHEADER& header) {
  return static_cast<std::uint64_t>(std::llabs(static_cast<long long>(header.biHeight)));
}

std::uint32_t Load32(const unsigned char* in) { return LoadLittleEndian<std::uint32_t>(in); }

// Reads exactly 40 bytes, field by field at fixed offsets, so neither the host's byte order nor
// the padding of the struct matters. StoreInfoHeader must keep the same offsets.
BITMAPINFOHEADER LoadInfoHeader(const unsigned char* in) {
  BITMAPINFOHEADER header;
  header.biSize = Load32(in);
  header.biWidth = LoadLittleEndian<std::int32_t>(in + 4);
  header.biHeight = LoadLittleEndian<std::int32_t>(in + 8);
  header.biPlanes = LoadLittleEndian<std::uint16_t>(in + 12);
  header.biBitCount = LoadLittleEndian<std::uint16_t>(in + 14);
  header.biCompression = Load32(in + 16);
  header.biSizeImage = Load32(in + 20);
  header.biXPelsPerMeter = LoadLittleEndian<std::int32_t>(in + 24);
  header.biYPelsPerMeter = LoadLittleEndian<std::int32_t>(in + 28);
  header.biClrUsed = Load32(in + 32);
  header.biClrImportant = Load32(in + 36);
  return header;
}

void StoreInfoHeader(const BITMAPINFOHEADER& header, unsigned char* out) {
  StoreLittleEndian(header.biSize, out);
  StoreLittleEndian(header.biWidth, out + 4);
  StoreLittleEndian(header.biHeight, out + 8);
  StoreLittleEndian(header.biPlanes, out + 12);
  StoreLittleEndian(header.biBitCount, out + 14);
  StoreLittleEndian(header.biCompression, out + 16);
  StoreLittleEndian(header.biSizeImage, out + 20);
  StoreLittleEndian(header.biXPelsPerMeter, out + 24);
  StoreLittleEndian(header.biYPelsPerMeter, out + 28);
  StoreLittleEndian(header.biClrUsed, out + 32);
  StoreLittleEndian(header.biClrImportant, out + 36);
}

// Masks stand inside headers of 52 bytes or more, else right after the 40-byte header.
bool ReadMasks(const unsigned char* block, std::size_t size, DibLayout& layout) {
  const int count = layout.header.biCompression == BI_ALPHABITFIELDS ? 4 : 3;
  std::size_t at = kDibHeaderSize;
  if (layout.header.biSize >= 52) {
    // A header of 52 to 55 bytes has room for three masks, one of 56 or more for the alpha mask
    // too. The caller has already checked that biSize lies within the block, so these reads stay
    // inside it.
    const int inside = layout.header.biSize >= 56 ? 4 : 3;
    for (int i = 0; i < inside; ++i) layout.masks[i] = Load32(block + at + 4 * i);
    layout.tableOffset = layout.header.biSize;
    return true;
  }
  // Masks after the header push the colour table back: three need a block of 52 bytes, four need
  // 56.
  if (size < at + 4 * static_cast<std::size_t>(count)) return false;
  for (int i = 0; i < count; ++i) layout.masks[i] = Load32(block + at + 4 * i);
  layout.tableOffset = at + 4 * static_cast<std::size_t>(count);
  return true;
}

// Run-length codes are tied to their own bit count and to a positive height, since their rows are
// built from the bottom up; bit fields need whole 16-bit or 32-bit pixels.
bool CompressionFits(const DibLayout& layout) {
  const BITMAPINFOHEADER& header = layout.header;
  switch (header.biCompression) {
    case BI_RGB:
      return true;
    case BI_RLE8:
      return header.biBitCount == 8 && header.biHeight > 0;
    case BI_RLE4:
      return header.biBitCount == 4 && header.biHeight > 0;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS:
      return header.biBitCount == 16 || header.biBitCount == 32;
    default:
      return false;
  }
}

bool IsRunLength(std::uint32_t compression) {
  return compression == BI_RLE8 || compression == BI_RLE4;
}

// The longest code a writer needs for the picture: a run of one for every pixel, a line end for
// every row and the end mark, rounded up to whole 32-bit words.
std::uint64_t LongestRunLengthCode(const BITMAPINFOHEADER& header) {
  const std::uint64_t width = static_cast<std::uint64_t>(header.biWidth);
  // For 3 by 2 pixels: 2 * (6 + 2) + 2 = 18 bytes, rounded up to 20.
  return (RowCount(header) * (2 * width + 2) + 2 + 3) / 4 * 4;
}

// A channel of a bit-field pixel scaled to 8 bits.
std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask) {
  // An absent channel must leave here: with a mask of 0 the shift would be 32 and the division
  // below would be by zero.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const std::uint64_t top = mask >> shift;
  const std::uint64_t value = (pixel & mask) >> shift;
  if (top == 0xFF) return static_cast<std::uint8_t>(value);
  // Rounds to the nearest step. With the mask 0x07E0, top is 63, and a value of 32 becomes (8160 +
  // 31) / 63 = 130. The value cannot exceed top, so the result stays within 255.
  return static_cast<std::uint8_t>((value * 255 + top / 2) / top);
}

// True when the masks describe the very layout that DecodeDibRow reads, 5-5-5 or 8-8-8, so the
// bits can be kept as they are. The alpha mask is not considered.
bool IsPlainMasks(const DibLayout& layout) {
  const std::uint32_t* m = layout.masks;
  if (layout.header.biBitCount == 16) return m[0] == 0x7C00 && m[1] == 0x03E0 && m[2] == 0x001F;
  return m[0] == 0xFF0000 && m[1] == 0x00FF00 && m[2] == 0x0000FF;
}

// Bit-field pixels as plain pixels: 16 bits into 24 so that no precision is lost, 32 into 32.
std::vector<unsigned char> ConvertBitFields(const DibLayout& layout,
                                            const std::vector<unsigned char>& stored,
                                            BITMAPINFOHEADER& header) {
  const int inBits = header.biBitCount;
  const int outBits = inBits == 16 ? 24 : 32;
  const std::uint64_t width = static_cast<std::uint64_t>(header.biWidth);
  const std::uint64_t inStride = DibStride(header.biWidth, inBits);
  const std::uint64_t outStride = DibStride(header.biWidth, outBits);
  const std::uint64_t rows = RowCount(header);
  // Starting from zero leaves the row padding and the fourth byte of 32-bit pixels at 0; alpha is
  // not carried over.
  std::vector<unsigned char> out(static_cast<std::size_t>(outStride * rows), 0);
  for (std::uint64_t row = 0; row < rows; ++row) {
    const unsigned char* in = stored.data() + row * inStride;
    unsigned char* to = out.data() + row * outStride;
    for (std::uint64_t x = 0; x < width; ++x) {
      const std::uint32_t pixel = inBits == 16 ? LoadLittleEndian<std::uint16_t>(in + 2 * x)
                                               : Load32(in + 4 * x);
      unsigned char* p = to + x * static_cast<std::uint64_t>(outBits / 8);
      // Pixels are stored blue, green, red, while the masks stand in the order red, green, blue.
      p[0] = Channel(pixel, layout.masks[2]);
      p[1] = Channel(pixel, layout.masks[1]);
      p[2] = Channel(pixel, layout.masks[0]);
    }
  }
  header.biBitCount = static_cast<std::uint16_t>(outBits);
  // The old size belonged to the old layout; 0 makes DibImageSize work it out from the rows.
  header.biSizeImage = 0;
  return out;
}

// Rows of colour indexes written by a run-length code, bottom row first as stored.
class RunLengthRows {
 public:
  RunLengthRows(const BITMAPINFOHEADER& header)
      : width_(static_cast<std::uint64_t>(header.biWidth)),
        rows_(RowCount(header)),
        stride_(DibStride(header.biWidth, header.biBitCount)),
        four_(header.biBitCount == 4),
        bits_(static_cast<std::size_t>(stride_ * rows_), 0) {}

  // Pixels outside the picture are dropped, yet x_ still advances: a run that is too long does not
  // spill into the next row, which only EndLine or Move can reach.
  void Put(std::uint8_t index) {
    if (x_ < width_ && y_ < rows_) {
      unsigned char& byte = bits_[static_cast<std::size_t>(y_ * stride_ + (four_ ? x_ / 2 : x_))];
      if (!four_) {
        byte = index;
      } else if (x_ % 2 == 0) {
        // The left pixel of a pair sits in the high half of the byte; the other half is preserved.
        byte = static_cast<unsigned char>((byte & 0x0F) | (index << 4));
      } else {
        byte = static_cast<unsigned char>((byte & 0xF0) | (index & 0x0F));
      }
    }
    ++x_;
  }
  void EndLine() {
    x_ = 0;
    ++y_;
  }
  // Moves only right and up. The pixels passed over keep colour 0, and a jump beyond the last row
  // makes Done true.
  void Move(std::uint8_t dx, std::uint8_t dy) {
    x_ += dx;
    y_ += dy;
  }
  bool Done() const { return y_ >= rows_; }
  bool IsFour() const { return four_; }
  // Gives the buffer away, so it must be the last call on the object.
  std::vector<unsigned char> Take() { return std::move(bits_); }

 private:
  // Members are initialised in this order, and bits_ is sized from rows_ and stride_, so it has to
  // stay after them.
  std::uint64_t width_, rows_, stride_;
  bool four_;
  std::vector<unsigned char> bits_;
  std::uint64_t x_ = 0;
  std::uint64_t y_ = 0;
};

// A code that runs out early leaves the rest of the picture at colour 0, as a display would.
std::vector<unsigned char> ExpandRunLength(const std::vector<unsigned char>& in,
                                           BITMAPINFOHEADER& header) {
  RunLengthRows rows(header);
  const std::size_t n = in.size();
  std::size_t i = 0;
  // Every command starts with two bytes, so a lone last byte is ignored.
  while (i + 1 < n && !rows.Done()) {
    const std::uint8_t count = in[i];
    const std::uint8_t value = in[i + 1];
    i += 2;
    if (count > 0) {
      for (int k = 0; k < count; ++k) {
        // A 4-bit run alternates the two halves of its byte: count 5 with value 0x12 writes 1, 2,
        // 1, 2, 1.
        rows.Put(rows.IsFour() ? static_cast<std::uint8_t>(k % 2 == 0 ? value >> 4 : value & 15)
                               : value);
      }
    } else if (value == 0) {
      rows.EndLine();
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      // A move needs two more bytes; without them the code counts as ended.
      if (i + 1 >= n) break;
      rows.Move(in[i], in[i + 1]);
      i += 2;
    } else {
      // Absolute run: value pixels, their bytes padded to a 16-bit boundary.
      const std::size_t bytes = rows.IsFour() ? (value + 1u) / 2 : value;
      for (std::size_t k = 0; k < value; ++k) {
        const std::size_t at = i + (rows.IsFour() ? k / 2 : k);
        if (at >= n) break;
        rows.Put(rows.IsFour() ? static_cast<std::uint8_t>(k % 2 == 0 ? in[at] >> 4 : in[at] & 15)
                               : in[at]);
      }
      // Five 4-bit pixels take 3 bytes and one of padding, so i advances by 4.
      i += bytes + (bytes & 1);
    }
  }
  header.biCompression = BI_RGB;
  header.biSizeImage = 0;
  return rows.Take();
}

// Repeats the top bits at the bottom so that the ends of the range are met: 31 becomes 248 | 7 =
// 255, and 0 stays 0.
std::uint8_t Expand5(unsigned value) {
  return static_cast<std::uint8_t>((value << 3) | (value >> 2));
}

}  // namespace

// A biClrUsed of 0 stands for the format's full table, which is empty above 8 bits.
std::uint32_t DibColourCount(const BITMAPINFOHEADER& header) {
  return header.biClrUsed != 0 ? header.biClrUsed : DefaultColours(header.biBitCount);
}

// Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which take 16 bytes. A
// width or bit count that is not positive gives 0.
std::uint64_t DibStride(std::int64_t width, int bitCount) {
  if (width <= 0 || bitCount <= 0) return 0;
  return (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitCount) + 31) / 32 * 4;
}

std::uint64_t DibRowsSize(const BITMAPINFOHEADER& header) {
  return DibStride(header.biWidth, header.biBitCount) * RowCount(header);
}

std::uint64_t DibImageSize(const BITMAPINFOHEADER& header) {
  return header.biSizeImage != 0 ? header.biSizeImage : DibRowsSize(header);
}

// Fills 14 bytes. The bits start after this header, the 40-byte header and the table, so 256
// colours give an offset of 1078.
void StoreBmpFileHeader(std::uint32_t colours, std::uint32_t imageSize, unsigned char* out) {
  const std::uint32_t offset = colours * 4 + 54;
  StoreLittleEndian(kBmpSignature, out);
  StoreLittleEndian(offset + imageSize, out + 2);
  StoreLittleEndian(std::uint16_t{0}, out + 6);
  StoreLittleEndian(std::uint16_t{0}, out + 8);
  StoreLittleEndian(offset, out + 10);
}

// Reads up to byte 14 of in, which must be there. Only the signature is checked, and offset is
// left alone when it does not match.
bool LoadBmpFileHeader(const unsigned char* in, std::uint32_t& offset) {
  if (LoadLittleEndian<std::uint16_t>(in) != kBmpSignature) return false;
  offset = Load32(in + 10);
  return true;
}

bool DibHeaderBlockSize(std::uint32_t offset, std::size_t& size) {
  // Checked before the subtraction, which would otherwise wrap for a small offset.
  if (offset < kBmpFileHeaderSize + kDibHeaderSize) return false;
  size = offset - kBmpFileHeaderSize;
  return size <= kMaxDibHeaderBlock;
}

// Places the table straight after the 40-byte header with no room for masks, so it suits headers
// as NormalizeDib leaves them.
std::vector<unsigned char> StoreDibInfo(const DibInfo& info) {
  std::vector<unsigned char> out(kDibHeaderSize + 4 * info.colours.size());
  StoreInfoHeader(info.header, out.data());
  unsigned char* table = out.data() + kDibHeaderSize;
  for (const RGBQUAD& colour : info.colours) {
    *table++ = colour.rgbBlue;
    *table++ = colour.rgbGreen;
    *table++ = colour.rgbRed;
    *table++ = colour.rgbReserved;
  }
  return out;
}

// The order of the checks matters: the block must hold 40 bytes before the header is loaded, and
// biSize must fit in the block before masks or colours are looked up by it. When false is
// returned, layout may be partly filled and must not be used.
bool ParseDibHeaderBlock(const unsigned char* block, std::size_t size, DibLayout& layout) {
  if (block == nullptr || size < kDibHeaderSize || size > kMaxDibHeaderBlock) return false;
  layout = DibLayout{};
  BITMAPINFOHEADER& header = layout.header;
  header = LoadInfoHeader(block);
  if (header.biSize < kDibHeaderSize || header.biSize > size) return false;
  if (header.biPlanes != 1 || !IsBitCount(header.biBitCount)) return false;
  // INT32_MIN is refused because it has no positive counterpart in 32 bits.
  if (header.biWidth <= 0 || header.biHeight == 0 || header.biHeight == INT32_MIN) return false;
  if (static_cast<std::uint64_t>(header.biWidth) * RowCount(header) > kMaxDibPixels) return false;
  if (!CompressionFits(layout)) return false;
  // Holds for headers without masks; ReadMasks replaces it when masks are present.
  layout.tableOffset = header.biSize;
  if (header.biCompression == BI_BITFIELDS || header.biCompression == BI_ALPHABITFIELDS) {
    if (!ReadMasks(block, size, layout)) return false;
  }
  layout.colours = DibColourCount(header);
  if (header.biBitCount <= 8 && layout.colours > DefaultColours(header.biBitCount)) return false;
  // tableOffset is at most size by now, through the check of biSize or the one in ReadMasks, so
  // the subtraction cannot wrap. Above 8 bits this is the only limit on the table.
  if (layout.colours > (size - layout.tableOffset) / 4) return false;
  if (IsRunLength(header.biCompression)) {
    // The length of a run-length code does not follow from the dimensions, so the header has to
    // state it.
    if (header.biSizeImage == 0 || header.biSizeImage > LongestRunLengthCode(header)) return false;
    layout.storedBitsSize = header.biSizeImage;
    return true;
  }
  // Some writers pad the bits past the rows (by two bytes, commonly), and projects keep such
  // bitmaps as read; more than a row's worth is no picture's, and would let a header of a few
  // bytes claim megabytes.
  const std::uint64_t rows = DibRowsSize(header);
  // For 5 by 2 pixels of 24 bits the rows take 32 bytes and one row 16, so a stated size of 0 or
  // of 32 to 48 passes.
  if (header.biSizeImage != 0 &&
      (header.biSizeImage < rows ||
       header.biSizeImage - rows > DibStride(header.biWidth, header.biBitCount))) {
    return false;
  }
  layout.storedBitsSize = DibImageSize(header);
  return true;
}

// storedBits must hold all of layout.storedBitsSize, since ConvertBitFields reads whole rows
// without testing the length. Bits that need no conversion are moved, not copied, and keep the
// padding they came with.
void NormalizeDib(const DibLayout& layout, const unsigned char* block,
                  std::vector<unsigned char> storedBits, DibInfo& info,
                  std::vector<unsigned char>& bits) {
  info.header = layout.header;
  // The table is held separately in info and any masks are applied or dropped below, so the
  // shorter header suffices.
  info.header.biSize = kDibHeaderSize;
  info.colours.assign(layout.colours, RGBQUAD{});
  const unsigned char* table = block + layout.tableOffset;
  for (RGBQUAD& colour : info.colours) {
    colour = RGBQUAD{table[0], table[1], table[2], table[3]};
    table += 4;
  }
  switch (layout.header.biCompression) {
    case BI_RLE8:
    case BI_RLE4:
      bits = ExpandRunLength(storedBits, info.header);
      break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS:
      info.header.biCompression = BI_RGB;
      bits = IsPlainMasks(layout) ? std::move(storedBits)
                                  : ConvertBitFields(layout, storedBits, info.header);
      break;
    default:
      bits = std::move(storedBits);
      break;
  }
}

// Accepts both row orders, but only uncompressed pixels within the same limits that parsing sets.
bool IsDrawableDibHeader(const BITMAPINFOHEADER& header) {
  if (header.biCompression != BI_RGB || header.biPlanes != 1 || !IsBitCount(header.biBitCount)) {
    return false;
  }
  if (header.biWidth <= 0 || header.biHeight == 0 || header.biHeight == INT32_MIN) return false;
  return static_cast<std::uint64_t>(header.biWidth) * RowCount(header) <= kMaxDibPixels;
}

bool IsDrawableDib(const DibView& view) {
  if (view.header == nullptr || view.bits == nullptr || !IsDrawableDibHeader(*view.header)) {
    return false;
  }
  // A view without a table is allowed; DecodeDibRow then shows its indexed pixels as black.
  if (view.colourCount > 0 && view.colours == nullptr) return false;
  return view.bitsSize >= DibRowsSize(*view.header);
}

// rowFromTop must lie between 0 and the row count less 1, and out needs room for biWidth values.
// Each is written as 0xFFRRGGBB, always opaque.
void DecodeDibRow(const DibView& view, int rowFromTop, std::uint32_t* out) {
  const BITMAPINFOHEADER& header = *view.header;
  const std::uint64_t rows = RowCount(header);
  // Bottom-up bitmaps store their last row first: with 10 rows, the top one is stored row 9.
  const std::uint64_t row =
      header.biHeight > 0 ? rows - 1 - static_cast<std::uint64_t>(rowFromTop) : rowFromTop;
  const unsigned char* p = view.bits + row * DibStride(header.biWidth, header.biBitCount);
  auto rgb = [](unsigned r, unsigned g, unsigned b) {
    return 0xFF000000u | (r << 16) | (g << 8) | b;
  };
  auto indexed = [&](unsigned index) {
    // A short table is legal, so an index past its end gives black instead of a read beyond it.
    if (index >= view.colourCount) return rgb(0, 0, 0);
    const RGBQUAD& c = view.colours[index];
    return rgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
  };
  const int width = header.biWidth;
  for (int x = 0; x < width; ++x) {
    switch (header.biBitCount) {
      case 1:
        // The leftmost pixel is the highest bit: x = 10 reads bit 5 of the second byte.
        out[x] = indexed((p[x >> 3] >> (7 - (x & 7))) & 1);
        break;
      case 4:
        out[x] = indexed((p[x >> 1] >> ((x & 1) != 0 ? 0 : 4)) & 15);
        break;
      case 8:
        out[x] = indexed(p[x]);
        break;
      case 16: {
        const unsigned v = LoadLittleEndian<std::uint16_t>(p + 2 * x);
        out[x] = rgb(Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
        break;
      }
      case 24:
        out[x] = rgb(p[3 * x + 2], p[3 * x + 1], p[3 * x]);
        break;
      // IsDrawableDib leaves only 32 bits for this case; the fourth byte is ignored.
      default:
        out[x] = rgb(p[4 * x + 2], p[4 * x + 1], p[4 * x]);
        break;
    }
  }
}

}  // namespace zarn
