// CDataStream: the binary serialiser of the model over a file archive, a memory file or a
// socket stream. Its primitives fix the byte layout of project files, undo snapshots,
// clipboard records and repository requests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/SocketStreamPort.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Object.h"
#include "script/zARNPLError.h"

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

  CDataStream& WriteByte(std::uint8_t value);
  // Any non-zero value is written as 1.
  CDataStream& WriteBool(int value);
  CDataStream& WriteInt(std::int32_t value);
  CDataStream& WriteDouble(double value);
  // An int32 length and the bytes; the bytes alone in raw-strings mode.
  CDataStream& WriteString(const std::string& text);
  CDataStream& WriteText(const char* text);
  CDataStream& Write(const void* data, std::size_t count);
  // The text and CR LF; nothing at all for an empty text.
  CDataStream& WriteLine(const char* text);
  CDataStream& WriteLineString(const std::string& text);
  CDataStream& WriteDwordArray(const std::vector<std::uint32_t>& values);
  CDataStream& WriteStringArray(const std::vector<std::string>& values);

  std::uint8_t ReadByte();
  char ReadChar();
  bool ReadBool();
  std::int32_t ReadInt();
  std::uint32_t ReadDword();
  double ReadDouble();
  // Strings are always read with their length, raw-strings mode or not.
  void ReadString(std::string& text);
  // A stored string into a new block of length + 1 bytes ending in NUL (85 when it cannot be
  // had); `length` receives the stored length when given.
  std::unique_ptr<char[]> ReadNewBuffer(std::uint32_t* length = nullptr);
  // Up to `count` bytes; the number read.
  std::size_t Read(void* buffer, std::size_t count);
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
  CArchive* archive_ = nullptr;
  int release_ = 0;
  int major_ = 0;
  int minor_ = 0;
  bool versionKnown_ = false;
};

}  // namespace zarn
