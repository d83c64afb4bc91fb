// Fuzz target for the binary data stream's readers: any bytes as a stream, read by a sequence
// of primitives that the bytes themselves choose, over a memory file or a socket stream.
// Damaged input may only end in the stream's own errors; exhausted memory is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "base/DataStream.h"
#include "base/TextBuffer.h"
#include "platform/MemFile.h"

namespace {

using namespace zarn;

// Receives from the input as the socket layer would: a short read is the peer closing.
class InputSocketStream final : public ISocketStreamPort {
 public:
  // Keeps only a pointer to the input, which must outlive the stream.
  InputSocketStream(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  void WriteDouble(double) override {}
  void WriteInt(std::int32_t) override {}
  void WriteByte(int) override {}
  int Write(const void*, int) override { return 0; }
  void WriteString(std::string_view) override {}
  void ReadDouble(double& value) override { Take(&value, 8); }
  void ReadInt(std::int32_t& value) override { Take(&value, 4); }
  void ReadByte(std::uint8_t& value) override { Take(&value, 1); }
  int Read(void* buffer, int length) override {
    Take(buffer, static_cast<std::size_t>(length));
    return length;
  }
  void ReadString(CTextBuffer& text) override {
    std::int32_t length;
    ReadInt(length);
    // Tested before Resize, so a damaged length cannot ask for a huge buffer: a length of 1000000
    // with 10 bytes left throws without allocating.
    if (length < 0 || static_cast<std::size_t>(length) > size_ - offset_)
      throw CzARNPLError(ERR_REMOTE_CONNECTION_CLOSED);
    Take(text.Resize(static_cast<std::uint32_t>(length)), static_cast<std::size_t>(length));
  }
  void SetMeasureOnly(bool) override {}
  int GetCount() const override { return 0; }

 private:
  void Take(void* out, std::size_t n) {
    // offset_ never passes size_, so the subtraction cannot wrap, as offset_ + n could. A negative
    // length given to Read arrives as a huge n and throws here too.
    if (n > size_ - offset_) throw CzARNPLError(ERR_REMOTE_CONNECTION_CLOSED);
    std::memcpy(out, data_ + offset_, n);
    offset_ += n;
  }
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

void ReadAll(CDataStream& stream) {
  // Each pass uses up at least its selector byte, so a short input ends the loop by an exception;
  // the bound limits the work on a long one.
  for (int step = 0; step < 4096; ++step) {
    std::string text;
    std::vector<std::string> strings;
    std::vector<std::uint32_t> dwords;
    char block[64];
    // A selector of 25 gives 3 and reads a dword. The remainder 10 falls to default, which
    // switches the raw string mode for the reads that follow.
    switch (stream.ReadByte() % 11) {
      case 0: stream.ReadChar(); break;
      case 1: stream.ReadBool(); break;
      case 2: stream.ReadInt(); break;
      case 3: stream.ReadDword(); break;
      case 4: stream.ReadDouble(); break;
      case 5: stream.ReadString(text); break;
      case 6: {
        std::uint32_t length = 0;
        std::unique_ptr<char[]> buffer = stream.ReadNewBuffer(&length);
        Check(buffer[length] == '\0');
        break;
      }
      case 7: Check(stream.Read(block, sizeof block) <= sizeof block); break;
      case 8: stream.ReadDwordArray(dwords); break;
      case 9: stream.ReadStringArray(strings); break;
      default: stream.SetRawStrings(!stream.IsRawStrings()); break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The lowest bit of the first byte picks the source, and that byte is then dropped from the
  // stream's data.
  bool overSocket = data[0] & 1;
  ++data;
  --size;
  // Declared before the stream, so that it is destroyed after the stream that was given its
  // address.
  CMemFile file;
  CDataStream stream;
  if (overSocket) {
    stream.OpenRemote(std::make_unique<InputSocketStream>(data, size), false);
  } else {
    file.Attach(std::vector<unsigned char>(data, data + size));
    stream.OpenFile(&file, CArchive::load, false, 4096);
  }
  try {
    ReadAll(stream);
  } catch (const CzARNPLError& e) {
    // Another code aborts through Check, and an exception of another type leaves the function
    // uncaught, so both end the run.
    Check(e.code == ERR_END_OF_FILE || e.code == ERR_REMOTE_CONNECTION_CLOSED);
  } catch (const CArchiveException& e) {
    Check(e.cause == CArchiveException::endOfFile);
  }
  return 0;
}
