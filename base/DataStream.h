// CDataStream: the binary serialiser of the model over a file archive, a memory file or a
// socket stream. Its primitives fix the byte layout of project files, undo snapshots,
// clipboard records and repository requests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/SocketStreamPort.h"
#include "base/zARNPLError.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Object.h"

namespace zarn {

// Little-endian, no padding. Over an archive, stored lengths and counts are checked against
// the bytes that remain before anything is allocated: a bad string or buffer length raises
// CzARNPLError 82, a bad array count the archive's end-of-file exception. Archive, file and
// memory exceptions pass up to whoever opened the stream.
class CDataStream : public CObject {
 public:
  CDataStream();
  // Closes; failures of the final flush are dropped (call Close first to see them).
  ~CDataStream() override;
  CDataStream(const CDataStream&) = delete;
  CDataStream& operator=(const CDataStream&) = delete;

  // An owned archive over `file` (CArchive::load or CArchive::store) with that buffer size.
  error_t OpenFile(CFile* file, unsigned archiveMode, bool import, int bufferSize);
  // The caller's archive, not owned; storing follows it.
  error_t Attach(CArchive* archive, bool import);
  // An owned socket stream on `connection` from the registered factory; 201 when the socket
  // layer has registered none.
  error_t OpenRemote(CRARemoteConnection* connection, bool sending);
  // An owned socket stream given by the caller.
  error_t OpenRemote(std::unique_ptr<ISocketStreamPort> socketStream, bool sending);
  // Closes and deletes an owned archive (flushing it; its failures are thrown after the stream
  // is closed), drops a borrowed one, deletes a socket stream. The version stays.
  void Close();

  // The fixed-size primitives go straight to an archive; a socket stream, or a stream that is
  // not open, takes the general path.
  CDataStream& WriteByte(std::uint8_t value) {
    if (!archive_) return WriteByteToPort(value);
    *archive_ << value;
    return *this;
  }
  // Any non-zero value is written as 1.
  CDataStream& WriteBool(int value) { return WriteByte(value != 0 ? 1 : 0); }
  CDataStream& WriteInt(std::int32_t value) {
    if (!archive_) return WriteIntToPort(value);
    *archive_ << value;
    return *this;
  }
  CDataStream& WriteDouble(double value) {
    if (!archive_) return WriteDoubleToPort(value);
    *archive_ << value;
    return *this;
  }
  // An int32 length and the bytes; the bytes alone in raw-strings mode.
  CDataStream& WriteString(const std::string& text) {
    if (!archive_ || rawStrings_ || text.size() > INT32_MAX) return WriteStringGeneral(text);
    *archive_ << static_cast<std::int32_t>(text.size());
    archive_->Write(text.data(), text.size());
    return *this;
  }
  CDataStream& WriteText(const char* text);
  CDataStream& Write(const void* data, std::size_t count) {
    if (!archive_) return WriteToPort(data, count);
    archive_->Write(data, count);
    return *this;
  }
  // Room for the next `count` bytes in the archive's buffer, taken as written (the caller
  // fills it before the next write); null where there is none, and nothing taken.
  unsigned char* TakeWriteRoom(std::size_t count) {
    return archive_ ? archive_->TakeRoom(count) : nullptr;
  }
  // The room the archive's buffer has for the next bytes (`count` receives its size), written
  // only once TakeFreeWriteRoom takes them; null where there is none.
  unsigned char* FreeWriteRoom(std::size_t& count) const {
    if (archive_ == nullptr) {
      count = 0;
      return nullptr;
    }
    return archive_->FreeRoom(count);
  }
  // Takes `count` bytes of that room, filled, as written; nothing may be written in between.
  void TakeFreeWriteRoom(std::size_t count) { archive_->TakeFreeRoom(count); }
  // The text and CR LF; nothing at all for an empty text.
  CDataStream& WriteLine(const char* text);
  CDataStream& WriteLineString(const std::string& text);
  CDataStream& WriteDwordArray(const std::vector<std::uint32_t>& values);
  CDataStream& WriteStringArray(const std::vector<std::string>& values);

  std::uint8_t ReadByte() {
    if (!archive_) return ReadByteFromPort();
    std::uint8_t value;
    *archive_ >> value;
    return value;
  }
  char ReadChar() { return static_cast<char>(ReadByte()); }
  bool ReadBool() { return ReadByte() != 0; }
  std::int32_t ReadInt() {
    if (!archive_) return ReadIntFromPort();
    std::int32_t value;
    *archive_ >> value;
    return value;
  }
  std::uint32_t ReadDword() { return static_cast<std::uint32_t>(ReadInt()); }
  double ReadDouble() {
    if (!archive_) return ReadDoubleFromPort();
    double value;
    *archive_ >> value;
    return value;
  }
  // Strings are always read with their length, raw-strings mode or not.
  void ReadString(std::string& text);
  // The same string, seen in place where the stream's buffer holds it whole (valid until the
  // next read), else read into scratch.
  std::string_view ReadStringView(std::string& scratch);
  // A stored string into a new block of length + 1 bytes ending in NUL (85 when it cannot be
  // had); `length` receives the stored length when given.
  std::unique_ptr<char[]> ReadNewBuffer(std::uint32_t* length = nullptr);
  // Up to `count` bytes; the number read.
  std::size_t Read(void* buffer, std::size_t count) {
    if (!archive_) return ReadFromPort(buffer, count);
    return archive_->Read(buffer, count);
  }
  // The next `count` bytes where the archive's buffer holds them all, read past; else null
  // and nothing read. Valid until the next read.
  const unsigned char* TakeBuffered(std::size_t count) {
    if (!archive_) return nullptr;
    return reinterpret_cast<const unsigned char*>(archive_->TakeBuffered(count));
  }
  // As TakeBuffered, but nothing is read past.
  const unsigned char* PeekBuffered(std::size_t count) const {
    return archive_ ? archive_->PeekBuffered(count) : nullptr;
  }
  // Every byte the archive's buffer holds from the next one on (`count` receives how many),
  // nothing read past; they stay valid while TakeBuffered reads past them. Null, with a count of
  // 0, where there are none.
  const unsigned char* PeekAllBuffered(std::size_t& count) const {
    if (archive_ == nullptr) {
      count = 0;
      return nullptr;
    }
    return archive_->PeekAllBuffered(count);
  }
  // Exactly `count` bytes, or the end-of-file exception that a fixed-size read would raise
  // there (over an archive, the archive's, naming its file).
  void ReadBlock(void* buffer, std::size_t count);
  // Exactly `count` bytes into `out`, as ReadBlock. A count beyond the bytes the stream is
  // known to hold raises that exception before anything is allocated for it; where the size
  // is unknown, `out` grows only with the bytes that arrive.
  void ReadBlock(std::vector<unsigned char>& out, std::uint64_t count);
  void ReadDwordArray(std::vector<std::uint32_t>& values);
  void ReadStringArray(std::vector<std::string>& values);

  // The version triple of the data read; false, outputs untouched, before a header was read.
  bool GetVersion(int& release, int& major, int& minor) const;
  void SetVersion(int release, int major, int minor);

  // Only on an open socket stream; false and nothing changed otherwise.
  bool SetMeasureOnly(bool on);
  int GetMeasuredLength() const;

  bool IsOpen() const { return open_; }
  bool IsRemote() const { return remote_; }
  bool IsStoring() const { return storing_; }
  bool IsImport() const { return import_; }
  bool IsRawStrings() const { return rawStrings_; }
  void SetRawStrings(bool on) { rawStrings_ = on; }

 protected:
  // The archive when the stream runs over one, else null.
  CArchive* GetArchive() const { return archive_; }

 private:
  void RequireOpen() const;
  // Every form of WriteString: raw strings, socket streams, refused lengths, a closed stream.
  CDataStream& WriteStringGeneral(const std::string& text);
  CDataStream& WriteByteToPort(std::uint8_t value);
  CDataStream& WriteIntToPort(std::int32_t value);
  CDataStream& WriteDoubleToPort(double value);
  CDataStream& WriteToPort(const void* data, std::size_t count);
  std::uint8_t ReadByteFromPort();
  std::int32_t ReadIntFromPort();
  double ReadDoubleFromPort();
  std::size_t ReadFromPort(void* buffer, std::size_t count);
  void ReadExact(void* buffer, std::size_t count);
  std::uint32_t ReadStoredLength();
  void ReadBytesInto(std::string& out, std::uint64_t length);
  void CheckCount(std::uint64_t count, std::uint64_t minimumBytesEach);
  void WriteLibraryString(const std::string& text);
  void ReadLibraryString(std::string& text);

  bool remote_ = false;
  bool storing_ = false;
  bool open_ = false;
  bool import_ = false;
  bool rawStrings_ = false;
  bool ownsArchive_ = true;
  std::unique_ptr<ISocketStreamPort> socketStream_;
  CArchive* archive_ = nullptr;  // set exactly while open over an archive
  int release_ = 0;
  int major_ = 0;
  int minor_ = 0;
  bool versionKnown_ = false;
};

}  // namespace zarn
