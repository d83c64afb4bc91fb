// Fuzz target for the bitmap readers: the first byte picks the BMP file reader, the binary
// form, the XML form or the picture loader, the rest are the bytes read. Only the readers' own
// numbers may come back, and a bitmap that reads is stored, read again and stored the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzCheck.h"
#include "base/DataStream.h"
#include "base/XmlStream.h"
#include "diagram/Dib.h"
#include "platform/MemFile.h"

namespace {

using namespace zarn;
using Bytes = std::vector<unsigned char>;

int ReadStream(CDib& dib, Bytes bytes, bool xml) {
  CMemFile file;
  file.Attach(std::move(bytes));
  try {
    if (xml) {
      CXmlStream stream;
      stream.Open(&file, CArchive::load);
      dib.SerializeXml(stream);
    } else {
      CDataStream stream;
      stream.OpenFile(&file, CArchive::load, false, 4096);
      dib.SerializeBinary(stream);
    }
  } catch (const CzARNPLError& error) {
    return error.code;
  }
  return 0;
}

Bytes FileForm(const CDib& dib) {
  CMemFile file;
  Check(dib.WriteBmp(file) == ERR_NONE);
  return Bytes(file.Data(), file.Data() + file.GetLength());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Bytes bytes(data + 1, data + size);
  CDib dib;
  int code = 0;
  switch (data[0] % 4) {
    case 0: {
      CMemFile file;
      file.Attach(bytes);
      code = dib.ReadBmp(file);
      Check(code == 0 || code == ERR_FILE_READ || code == ERR_BAD_IMAGE_FORMAT);
      break;
    }
    case 1:
      code = ReadStream(dib, bytes, false);
      Check(code == 0 || code == ERR_REMOTE_RECEIVE_FAILED || code == ERR_BAD_IMAGE_FORMAT);
      break;
    case 2:
      code = ReadStream(dib, bytes, true);
      Check(code == 0 || code == ERR_INVALID_XML || code == ERR_BAD_IMAGE_FORMAT);
      break;
    default: {
      CMemFile file;
      file.Attach(bytes);
      code = dib.LoadPicture(file);
      Check(code == 0 || code == ERR_FILE_READ || code == ERR_BAD_IMAGE_FORMAT);
      break;
    }
  }
  Check(dib.HasHeader() == (code == 0));
  if (code != 0) return 0;
  // Every pixel decodes, and what is stored reads back as the same bytes.
  CBitmap* bitmap = dib.GetDeviceBitmap();
  Check(bitmap != nullptr);
  const CSize dimensions = dib.GetDimensions();
  Check(bitmap->GetPixels().size() == static_cast<std::size_t>(dimensions.cx) * dimensions.cy);
  const Bytes stored = FileForm(dib);
  CDib back;
  CMemFile again;
  again.Attach(stored);
  Check(back.ReadBmp(again) == ERR_NONE);
  Check(FileForm(back) == stored);
  return 0;
}
