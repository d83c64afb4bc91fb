// CDib: construction, palette and bitmaps, drawing, the BMP file form, picture loading and the
// binary form.
#include "diagram/Dib.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "base/DataStream.h"
#include "platform/MemFile.h"
#include "platform/PictureLoader.h"

namespace zarn {
namespace {

// Reads count bytes; false when the file ends first.
bool ReadFully(CFile& file, void* buffer, std::size_t count) {
  return file.Read(buffer, count) == count;
}

// A short read of a stored bitmap is reported as the stream's receive failure.
void ReadStored(CDataStream& stream, std::vector<unsigned char>& out, std::uint64_t count) {
  try {
    stream.ReadBlock(out, count);
  } catch (const CArchiveException& error) {
    // Only running out of data is translated; other archive errors pass through unchanged.
    if (error.cause != CArchiveException::endOfFile) throw;
    throw CzARNPLError(ERR_REMOTE_RECEIVE_FAILED);
  }
}

// Pictures larger than any bitmap we keep are refused before they are read whole.
constexpr std::uint64_t kMaxPictureFile = kMaxDibBytes + kMaxDibHeaderBlock;

}  // namespace

CDib::CDib() = default;

CDib::CDib(int width, int height, int bitCount) {
  DibInfo info;
  BITMAPINFOHEADER& header = info.header;
  header.biSize = kDibHeaderSize;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<std::uint16_t>(std::clamp(bitCount, 0, 0xFFFF));
  // The comparison catches a bit count that the clamp changed: 65537 becomes 65535 and is refused,
  // where a plain cast would wrap it to 1. A refused request leaves the object without a header,
  // which the other methods treat as no bitmap.
  if (header.biBitCount != bitCount || !IsDrawableDibHeader(header)) return;
  header.biClrUsed = DibColourCount(header);
  header.biClrImportant = header.biClrUsed;
  info.colours.assign(header.biClrUsed, RGBQUAD{});
  colours_ = header.biClrUsed;
  // Only the header and a zeroed colour table are set up here; pixel memory comes later from
  // CreateDibSection.
  imageSize_ = static_cast<std::uint32_t>(DibImageSize(header));
  info_ = std::make_unique<DibInfo>(std::move(info));
}

CDib::~CDib() { Free(); }

void CDib::Free() {
  info_.reset();
  // Swapping with a temporary releases the memory, which clear() could keep. bits_ points into
  // this vector or into bitmap_, so all three are reset together.
  std::vector<unsigned char>().swap(ownBits_);
  bits_ = nullptr;
  imageSize_ = 0;
  colours_ = 0;
  palette_.reset();
  bitmap_.reset();
}

bool CDib::CreatePalette() {
  if (info_ && !info_->colours.empty()) {
    std::vector<PALETTEENTRY> entries;
    entries.reserve(info_->colours.size());
    for (const RGBQUAD& colour : info_->colours) {
      entries.push_back(PALETTEENTRY{colour.rgbRed, colour.rgbGreen, colour.rgbBlue, 0});
    }
    palette_ = std::make_unique<CPalette>(std::move(entries));
    return true;
  }
  // Without a colour table of its own the bitmap takes the display's palette; if there is none,
  // palette_ keeps its former value.
  std::vector<PALETTEENTRY> system;
  if (!GetDisplayPalette(system)) return false;
  palette_ = std::make_unique<CPalette>(std::move(system));
  return true;
}

CBitmap* CDib::CreateDibSection(CDC*) {
  // Works only while there are no pixels, so a loaded bitmap or an earlier section is not
  // replaced.
  if (!info_ || bits_ != nullptr) return nullptr;
  std::unique_ptr<CBitmap> section = CBitmap::CreateDibSection(*info_);
  if (!section) return nullptr;
  bitmap_ = std::move(section);
  // The pixels now belong to bitmap_, which must live as long as bits_ is used. The caller gets a
  // pointer that this object still owns.
  bits_ = bitmap_->GetDibBits();
  return bitmap_.get();
}

CSize CDib::GetDimensions() const {
  if (!info_) return CSize{};
  // A negative height marks rows stored top down: -480 is reported as 480.
  return CSize{info_->header.biWidth,
               static_cast<int>(std::llabs(static_cast<long long>(info_->header.biHeight)))};
}

int CDib::GetBitCount() const { return info_ ? info_->header.biBitCount : 0; }

CBitmap* CDib::GetDeviceBitmap(CDC*) const {
  if (imageSize_ == 0 || bits_ == nullptr) return nullptr;
  // Made on the first call and kept. After CreateDibSection, bitmap_ is the section itself and is
  // returned as it stands.
  if (!bitmap_) bitmap_ = CBitmap::CreateDeviceBitmap(View());
  return bitmap_.get();
}

DibView CDib::View() const {
  if (!info_) return DibView{};
  // The view borrows its pointers, so it must not outlive the next Free or load.
  return DibView{&info_->header, info_->colours.data(), info_->colours.size(), bits_,
                 bits_ != nullptr ? imageSize_ : 0};
}

bool CDib::Draw(CDC& dc, int x, int y, int width, int height) {
  if (!info_) return false;
  CPalette* previous = nullptr;
  if (palette_) {
    previous = dc.SelectPalette(palette_.get(), true);
    dc.RealizePalette();
  }
  dc.SetStretchBltMode(COLORONCOLOR);
  const CSize size = GetDimensions();
  const int drawn = dc.StretchDIBits(x, y, width, height, DibSourceRect{0, 0, size.cx, size.cy},
                                     View());
  // The context must not keep a palette that this bitmap may free before it.
  if (palette_) dc.SelectPalette(previous, true);
  return drawn != 0;
}

void CDib::Adopt(const DibLayout& layout, const unsigned char* block,
                 std::vector<unsigned char> storedBits) {
  auto info = std::make_unique<DibInfo>();
  // Both callers have called Free first. bits_ is set only after this call has filled ownBits_,
  // since filling a vector can move its storage, and the sizes below are taken from the normalized
  // header rather than from the layout.
  NormalizeDib(layout, block, std::move(storedBits), *info, ownBits_);
  info_ = std::move(info);
  bits_ = ownBits_.data();
  imageSize_ = static_cast<std::uint32_t>(DibImageSize(info_->header));
  colours_ = static_cast<std::uint32_t>(info_->colours.size());
  CreatePalette();
}

void CDib::StoredHeaders(unsigned char* fileHeader, std::vector<unsigned char>& block) const {
  StoreBmpFileHeader(colours_, imageSize_, fileHeader);
  // info_ must be set; WriteBmp and SerializeBinary check it before they get here.
  block = StoreDibInfo(*info_);
}

template <typename Sink>
void CDib::WriteFileForm(Sink& sink) const {
  unsigned char fileHeader[kBmpFileHeaderSize];
  std::vector<unsigned char> block;
  StoredHeaders(fileHeader, block);
  sink.Write(fileHeader, sizeof fileHeader);
  sink.Write(block.data(), block.size());
  if (bits_ != nullptr) {
    sink.Write(bits_, imageSize_);
    return;
  }
  // A bitmap without pixels is written as zeros, so the output still has the length its header
  // announces: 10000 bytes go out as 4096, 4096 and 1808.
  static const unsigned char kZeros[4096] = {};
  for (std::uint32_t left = imageSize_; left > 0;) {
    const std::uint32_t n = std::min<std::uint32_t>(left, sizeof kZeros);
    sink.Write(kZeros, n);
    left -= n;
  }
}

// --- BMP files -------------------------------------------------------------------------------

error_t CDib::ReadBmp(CFile& file) {
  Free();
  try {
    unsigned char fileHeader[kBmpFileHeaderSize];
    if (!ReadFully(file, fileHeader, sizeof fileHeader)) return ERR_FILE_READ;
    std::uint32_t offset = 0;
    std::size_t blockSize = 0;
    if (!LoadBmpFileHeader(fileHeader, offset) || !DibHeaderBlockSize(offset, blockSize)) {
      return ERR_BAD_IMAGE_FORMAT;
    }
    std::vector<unsigned char> block(blockSize);
    if (!ReadFully(file, block.data(), block.size())) return ERR_FILE_READ;
    DibLayout layout;
    if (!ParseDibHeaderBlock(block.data(), block.size(), layout)) return ERR_BAD_IMAGE_FORMAT;
    // The announced size is compared with what is left of the file before memory is reserved for
    // it. The min keeps the difference from dropping below zero when the position is past the end.
    if (file.HasKnownLength() &&
        file.GetLength() - std::min(file.GetLength(), file.GetPosition()) < layout.storedBitsSize) {
      return ERR_FILE_READ;
    }
    std::vector<unsigned char> bits(static_cast<std::size_t>(layout.storedBitsSize));
    if (!ReadFully(file, bits.data(), bits.size())) return ERR_FILE_READ;
    Adopt(layout, block.data(), std::move(bits));
    return ERR_NONE;
  } catch (const CFileException&) {
    Free();
    return ERR_FILE_READ;
  } catch (const std::bad_alloc&) {
    // Memory can run out inside Adopt after some members are set, so the partial bitmap is
    // dropped.
    Free();
    return ERR_MEMORY;
  }
}

error_t CDib::WriteBmp(CFile& file) const {
  // Having no bitmap counts as success and writes nothing, whereas SerializeBinary throws in the
  // same case.
  if (!info_) return ERR_NONE;
  try {
    WriteFileForm(file);
    return ERR_NONE;
  } catch (const CFileException&) {
    return ERR_FILE_WRITE;
  } catch (const std::bad_alloc&) {
    return ERR_MEMORY;
  }
}

error_t CDib::LoadPicture(CFile& file) {
  Free();
  try {
    std::vector<unsigned char> bytes;
    unsigned char chunk[64 * 1024];
    for (;;) {
      const std::size_t n = file.Read(chunk, sizeof chunk);
      if (n == 0) break;
      // Tested before the chunk is appended, so the buffer never grows past the limit.
      if (bytes.size() + n > kMaxPictureFile) return ERR_BAD_IMAGE_FORMAT;
      bytes.insert(bytes.end(), chunk, chunk + n);
    }
    std::vector<unsigned char> bmp;
    if (!LoadPictureAsBmp(std::move(bytes), bmp)) return ERR_BAD_IMAGE_FORMAT;
    CMemFile memory;
    memory.Attach(std::move(bmp));
    // The picture, now a BMP in memory, takes the same path and the same checks as a BMP file.
    return ReadBmp(memory);
  } catch (const CFileException&) {
    Free();
    return ERR_FILE_READ;
  } catch (const std::bad_alloc&) {
    Free();
    return ERR_MEMORY;
  }
}

// --- Binary form -----------------------------------------------------------------------------

void CDib::SerializeBinary(CDataStream& stream) {
  if (stream.IsStoring()) {
    if (!info_) throw CzARNPLError(ERR_IMAGE_NOT_LOADED);
    // The stored form is the same byte sequence that WriteBmp produces, with no length in front;
    // the reader below learns the sizes from the headers.
    WriteFileForm(stream);
    return;
  }
  Free();
  unsigned char fileHeader[kBmpFileHeaderSize];
  if (stream.Read(fileHeader, sizeof fileHeader) != sizeof fileHeader) {
    throw CzARNPLError(ERR_REMOTE_RECEIVE_FAILED);
  }
  std::uint32_t offset = 0;
  std::size_t blockSize = 0;
  if (!LoadBmpFileHeader(fileHeader, offset) || !DibHeaderBlockSize(offset, blockSize)) {
    throw CzARNPLError(ERR_BAD_IMAGE_FORMAT);
  }
  std::vector<unsigned char> block;
  ReadStored(stream, block, blockSize);
  DibLayout layout;
  if (!ParseDibHeaderBlock(block.data(), block.size(), layout)) {
    throw CzARNPLError(ERR_BAD_IMAGE_FORMAT);
  }
  std::vector<unsigned char> bits;
  ReadStored(stream, bits, layout.storedBitsSize);
  // Reached only once every part has been read, so an exception before this leaves the object
  // empty from the Free above.
  Adopt(layout, block.data(), std::move(bits));
}

}  // namespace zarn
