// Bitmaps through each of their stored forms in memory, for the bitmap tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/DataStream.h"
#include "base/XmlStream.h"
#include "diagram/Dib.h"
#include "platform/LittleEndian.h"
#include "platform/MemFile.h"

namespace zarn::testing {

using Bytes = std::vector<unsigned char>;

inline Bytes ContentOf(CMemFile& file) {
  return Bytes(file.Data(), file.Data() + file.GetLength());
}

inline Bytes BmpFileOf(const CDib& dib) {
  CMemFile file;
  EXPECT_EQ(dib.WriteBmp(file), ERR_NONE);
  return ContentOf(file);
}

inline error_t ReadBmpBytes(CDib& dib, Bytes bytes) {
  CMemFile file;
  file.Attach(std::move(bytes));
  return dib.ReadBmp(file);
}

inline Bytes BinaryOf(CDib& dib) {
  CMemFile file;
  {
    CDataStream stream;
    stream.OpenFile(&file, CArchive::store, false, 4096);
    dib.SerializeBinary(stream);
    stream.Close();
  }
  return ContentOf(file);
}

// The error number the binary reader raises, 0 when it reads.
inline int ReadBinaryBytes(CDib& dib, Bytes bytes) {
  CMemFile file;
  file.Attach(std::move(bytes));
  CDataStream stream;
  stream.OpenFile(&file, CArchive::load, false, 4096);
  try {
    dib.SerializeBinary(stream);
  } catch (const CzARNPLError& error) {
    return error.code;
  }
  return 0;
}

inline std::string XmlOf(CDib& dib) {
  CMemFile file;
  {
    CXmlStream stream;
    stream.Open(&file, CArchive::store);
    dib.SerializeXml(stream);
    stream.Close();
  }
  const Bytes bytes = ContentOf(file);
  return std::string(bytes.begin(), bytes.end());
}

inline int ReadXmlText(CDib& dib, const std::string& text) {
  CMemFile file;
  file.Attach(Bytes(text.begin(), text.end()));
  CXmlStream stream;
  stream.Open(&file, CArchive::load);
  try {
    dib.SerializeXml(stream);
  } catch (const CzARNPLError& error) {
    return error.code;
  }
  return 0;
}

// The XML element that holds the bytes of a BMP file, however malformed they are: the file
// header, the bytes up to the offset of the bits, then lines of 256 bytes.
inline std::string XmlOfFileBytes(const Bytes& bmp) {
  const std::size_t headerEnd = std::min<std::size_t>(14, bmp.size());
  std::size_t bitsAt = bmp.size();
  if (bmp.size() >= 14) bitsAt = std::min<std::size_t>(LoadLittleEndian<std::uint32_t>(&bmp[10]), bmp.size());
  bitsAt = std::max(bitsAt, headerEnd);
  std::string xml = "<bmp_image file_header=\"" + HexEncode(bmp.data(), headerEnd) +
                    "\" info_header=\"" + HexEncode(bmp.data() + headerEnd, bitsAt - headerEnd) +
                    "\">\n<image_data>\n";
  for (std::size_t at = bitsAt; at < bmp.size(); at += 256) {
    xml += "<data>" + HexEncode(bmp.data() + at, std::min<std::size_t>(256, bmp.size() - at)) +
           "</data>\n";
  }
  return xml + "</image_data>\n</bmp_image>\n";
}

}  // namespace zarn::testing
