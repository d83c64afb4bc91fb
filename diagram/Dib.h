// CDib: the program's device-independent bitmap, with its BMP file form, its binary and XML
// stored forms, picture loading and drawing onto a device context.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/zARNPLError.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/DibFormat.h"
#include "platform/File.h"
#include "platform/Object.h"

namespace zarn {

class CDataStream;
class CXmlStream;

// A 40-byte header without compression and its colour table, the bits, a palette made from
// the table, and a DIB section or a cached device bitmap. Every reader checks what it reads
// and turns other layouts into this one, so whatever a bitmap holds its writers store as a
// picture that reads back the same. A failed read leaves the bitmap empty: a bitmap that
// holds a picture always has its header.
class CDib : public CObject {
 public:
  // Empty: no header, no bits.
  CDib();
  // A header for width by height pixels of bitCount bits with a zeroed colour table of the bit
  // count's size; no bits (CreateDibSection makes them). Arguments that no bitmap can have
  // leave it empty.
  CDib(int width, int height, int bitCount);
  ~CDib() override;
  CDib(const CDib&) = delete;
  CDib& operator=(const CDib&) = delete;

  // Frees header, bits, palette and bitmap.
  void Free();
  // A palette from the colour table; without one, the display's palette: false when the
  // display is not palette-based.
  bool CreatePalette();
  // A DIB section whose bits become this bitmap's; null without a header or when bits exist.
  // The device context adds nothing to a section of RGB colours.
  CBitmap* CreateDibSection(CDC* dc = nullptr);
  // Width and height in pixels (the height without the sign of a top-down bitmap); (0, 0)
  // without a header.
  CSize GetDimensions() const;
  // 0 without a header.
  int GetBitCount() const;
  // The bitmap in the device's form, made once and kept; null when there are no bits.
  CBitmap* GetDeviceBitmap(CDC* dc = nullptr) const;
  // The whole picture stretched into the logical rectangle, colour on colour. False without a
  // header or when nothing could be drawn. The palette is selected only while drawing.
  bool Draw(CDC& dc, int x, int y, int width, int height);

  // A BMP file: 0, 40 for a short or unreadable file, 107 for a bad signature or header, 1
  // when memory runs out.
  error_t ReadBmp(CFile& file);
  // 0, or 41 when the file cannot be written. Without a header nothing is written and 0 is
  // returned.
  error_t WriteBmp(CFile& file) const;
  // A picture file (BMP, JPEG, GIF, PNG): 0, 40 when the file cannot be read, 107 for any
  // other kind of file or one that does not decode, 1 when memory runs out.
  error_t LoadPicture(CFile& file);

  // The BMP file form as raw bytes. Reading raises 207 for a short read and 107 for a bad
  // signature or header. Storing a bitmap without a header raises 108 rather than write
  // bytes that no reader would take.
  void SerializeBinary(CDataStream& stream);
  // The "bmp_image" element: the file header and the header block in hexadecimal, the bits in
  // "data" lines of 256 bytes. Reading raises 106 for a wrong element, a missing closing tag or
  // a "data" line beyond the bits (lines that are missing leave zeros), and 107 for a bad or
  // short header. Storing a bitmap without a header raises 108.
  void SerializeXml(CXmlStream& stream);

  bool HasHeader() const { return info_ != nullptr; }
  const DibInfo* GetInfo() const { return info_.get(); }
  const unsigned char* GetBits() const { return bits_; }
  std::uint32_t GetImageSize() const { return imageSize_; }
  std::uint32_t GetColourCount() const { return colours_; }
  CPalette* GetPalette() const { return palette_.get(); }
  // The header and bits for drawing (all null without a header).
  DibView View() const;

 private:
  // Takes a checked header block and its stored bits, in our layout.
  void Adopt(const DibLayout& layout, const unsigned char* block,
             std::vector<unsigned char> storedBits);
  // The 14-byte file header and the header block with its table, as the writers store them.
  void StoredHeaders(unsigned char* fileHeader, std::vector<unsigned char>& block) const;
  // File header, header block and bits (zeros while there are none yet) to a file or stream.
  template <typename Sink>
  void WriteFileForm(Sink& sink) const;
  void ReadXml(CXmlStream& stream);
  void WriteXml(CXmlStream& stream) const;

  std::unique_ptr<DibInfo> info_;       // the header block, owned
  std::vector<unsigned char> ownBits_;  // the bits when the bitmap owns them
  unsigned char* bits_ = nullptr;       // ownBits_ or a DIB section's bits
  std::uint32_t imageSize_ = 0;
  std::uint32_t colours_ = 0;
  std::unique_ptr<CPalette> palette_;
  mutable std::unique_ptr<CBitmap> bitmap_;  // a cache once it is a device bitmap
};

}  // namespace zarn
