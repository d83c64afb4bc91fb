// The XML form of a bitmap: the "bmp_image" element with its headers in hexadecimal and the
// bits in "data" lines of 256 bytes.
#include <algorithm>
#include <string>

#include "base/XmlStream.h"
#include "diagram/Dib.h"

namespace zarn {
namespace {

constexpr std::size_t kChunkBytes = 256;

void ExpectTag(CXmlStream& stream, const char* expected) {
  std::string tag;
  stream.ReadTag(tag);
  if (tag != expected) throw CzARNPLError(ERR_INVALID_XML);
}

// Exactly count bytes in hexadecimal digits: a stored bitmap that holds more, fewer or other
// characters than its header asks for is damaged.
void DecodeExactly(const std::string& text, unsigned char* out, std::size_t count) {
  const auto isHexDigit = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
  };
  if (text.size() != 2 * count || !std::all_of(text.begin(), text.end(), isHexDigit)) {
    throw CzARNPLError(ERR_BAD_IMAGE_FORMAT);
  }
  HexDecode(text.c_str(), out, count);
}

void WriteLine(CXmlStream& stream, const std::string& text) {
  stream.WriteIndent();
  stream.WriteString(text);
  stream.WriteString("\n");
}

}  // namespace

void CDib::SerializeXml(CXmlStream& stream) {
  if (stream.IsStoring()) {
    if (!info_) throw CzARNPLError(ERR_IMAGE_NOT_LOADED);
    WriteXml(stream);
  } else {
    ReadXml(stream);
  }
}

void CDib::WriteXml(CXmlStream& stream) const {
  unsigned char fileHeader[kBmpFileHeaderSize];
  std::vector<unsigned char> block;
  StoredHeaders(fileHeader, block);
  stream.WriteString("\n");
  stream.Indent();
  WriteLine(stream, "<bmp_image file_header=\"" + HexEncode(fileHeader, sizeof fileHeader) +
                        "\" info_header=\"" + HexEncode(block.data(), block.size()) + "\">");
  stream.Indent();
  WriteLine(stream, "<image_data>");
  stream.Indent();
  static const unsigned char kZeros[kChunkBytes] = {};
  for (std::size_t at = 0; at < imageSize_; at += kChunkBytes) {
    const std::size_t n = std::min<std::size_t>(kChunkBytes, imageSize_ - at);
    WriteLine(stream, "<data>" + HexEncode(bits_ != nullptr ? bits_ + at : kZeros, n) + "</data>");
  }
  stream.Outdent();
  WriteLine(stream, "</image_data>");
  stream.Outdent();
  WriteLine(stream, "</bmp_image>");
  stream.Outdent();
}

void CDib::ReadXml(CXmlStream& stream) {
  Free();
  ExpectTag(stream, "bmp_image");
  std::string text;
  stream.ReadExpectedAttribute("file_header", text);
  unsigned char fileHeader[kBmpFileHeaderSize];
  DecodeExactly(text, fileHeader, sizeof fileHeader);
  std::uint32_t offset = 0;
  std::size_t blockSize = 0;
  if (!LoadBmpFileHeader(fileHeader, offset) || !DibHeaderBlockSize(offset, blockSize)) {
    throw CzARNPLError(ERR_BAD_IMAGE_FORMAT);
  }
  stream.ReadExpectedAttribute("info_header", text);
  std::vector<unsigned char> block(blockSize);
  DecodeExactly(text, block.data(), block.size());
  DibLayout layout;
  if (!ParseDibHeaderBlock(block.data(), block.size(), layout)) {
    throw CzARNPLError(ERR_BAD_IMAGE_FORMAT);
  }
  ExpectTag(stream, "image_data");
  // The bits the binary form would read for this header, in lines as written: never more, and
  // never made up where lines are missing.
  std::vector<unsigned char> bits(static_cast<std::size_t>(layout.storedBitsSize));
  std::string tag;
  std::size_t at = 0;
  for (stream.ReadTag(tag); tag == "data"; stream.ReadTag(tag)) {
    if (at >= bits.size()) throw CzARNPLError(ERR_BAD_IMAGE_FORMAT);
    const std::size_t n = std::min(kChunkBytes, bits.size() - at);
    stream.ReadText(text);
    DecodeExactly(text, bits.data() + at, n);
    at += n;
    ExpectTag(stream, "/data");
  }
  if (tag != "/image_data") throw CzARNPLError(ERR_INVALID_XML);
  if (at != bits.size()) throw CzARNPLError(ERR_BAD_IMAGE_FORMAT);
  ExpectTag(stream, "/bmp_image");
  Adopt(layout, block.data(), std::move(bits));
}

}  // namespace zarn
