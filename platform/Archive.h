// CArchive: a buffered, one-directional byte stream over a CFile, with little-endian
// fixed-size values, the class library's count encoding, and text lines.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/LittleEndian.h"
#include "platform/OpenFile.h"

namespace zarn {

class CMemFile;

// Loads or stores, never both. Writing to a loading archive raises CArchiveException
// readOnly, reading from a storing one writeOnly; fixed-size reads past the end raise
// endOfFile, while Read and ReadString report the end by their results. File failures pass
// through as CFileException. As an IOpenFile, a script program can own a text archive and
// its file.
class CArchive final : public IOpenFile {
 public:
  // inPlace, when storing over a memory file, writes straight into the file's bytes without a
  // buffer of the archive's own: they reach the file only on Flush or Close, and the file must
  // not be used while the archive is open. A store over any other file ignores it. A load
  // over a memory file always reads the file's own bytes, a buffer's size at a time as it
  // would read them into its buffer, so the file must not be changed while it is open.
  enum Mode : unsigned { store = 0, load = 1, inPlace = 2 };

  // Over a file the caller keeps.
  CArchive(CFile* file, unsigned mode, std::size_t bufferSize = 4096);
  // Over a file the archive owns and closes and deletes with itself.
  CArchive(std::unique_ptr<CFile> file, unsigned mode, std::size_t bufferSize = 4096);
  // Closes as Close does.
  ~CArchive() override;
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  bool IsLoading() const { return loading_; }
  bool IsStoring() const { return !loading_; }
  bool IsOpen() const { return file_ != nullptr; }
  // The file under the archive; null once closed.
  CFile* GetFile() const { return file_; }

  // Up to `count` bytes; fewer only at the end.
  std::size_t Read(void* buffer, std::size_t count) {
    if (count != 0 && cursor_ + count <= end_) {
      std::memcpy(buffer, data_ + cursor_, count);
      cursor_ += count;
      return count;
    }
    return ReadBuffered(buffer, count);
  }
  // The next `count` bytes where the buffer holds them all, read past; else null and nothing
  // read. Valid until the next read.
  const char* TakeBuffered(std::size_t count) {
    if (count == 0 || count > end_ - cursor_) return nullptr;
    const char* at = reinterpret_cast<const char*>(data_ + cursor_);
    cursor_ += count;
    return at;
  }
  // As TakeBuffered, but nothing is read past.
  const unsigned char* PeekBuffered(std::size_t count) const {
    return count == 0 || count > end_ - cursor_ ? nullptr : data_ + cursor_;
  }
  // All the bytes the buffer holds from the next one on (`count` receives how many), nothing
  // read past: they stay where they are while TakeBuffered reads past them. Null, with a count
  // of 0, where it holds none.
  const unsigned char* PeekAllBuffered(std::size_t& count) const {
    count = end_ > cursor_ ? end_ - cursor_ : 0;
    return count != 0 ? data_ + cursor_ : nullptr;
  }
  // Exactly `count` bytes; endOfFile, as a fixed-size read raises, when fewer are left.
  void ReadExact(void* buffer, std::size_t count) {
    if (Read(buffer, count) != count) ThrowEndOfFile();
  }
  void Write(const void* buffer, std::size_t count) {
    // What fits in the buffer's room goes there, as the general path would put it.
    if (count != 0 && count < bufferSize_ && cursor_ + count <= storeEnd_) {
      std::memcpy(data_ + cursor_, buffer, count);
      cursor_ += count;
      return;
    }
    WriteBuffered(buffer, count);
  }

  // Room for the next `count` bytes where the buffer has it, taken as stored: the caller fills
  // it before the archive is used again. Null, and nothing taken, where it has not.
  unsigned char* TakeRoom(std::size_t count) {
    if (count == 0 || count >= bufferSize_ || cursor_ + count > storeEnd_) return nullptr;
    unsigned char* at = data_ + cursor_;
    cursor_ += count;
    return at;
  }

  // The room the buffer (or the window) has from the next byte on, `count` receiving its size:
  // bytes put there are stored only once TakeFreeRoom takes them. Null, with a count of 0,
  // where it has none.
  unsigned char* FreeRoom(std::size_t& count) const {
    count = storeEnd_ > cursor_ ? storeEnd_ - cursor_ : 0;
    return count != 0 ? data_ + cursor_ : nullptr;
  }
  // Takes the first `count` bytes of what FreeRoom gave as stored; the archive must not have
  // been used in between.
  void TakeFreeRoom(std::size_t count) { cursor_ += count; }

  CArchive& operator<<(std::uint8_t value) { return Put(value); }
  CArchive& operator<<(std::int8_t value) { return Put(value); }
  CArchive& operator<<(std::uint16_t value) { return Put(value); }
  CArchive& operator<<(std::int16_t value) { return Put(value); }
  CArchive& operator<<(std::uint32_t value) { return Put(value); }
  CArchive& operator<<(std::int32_t value) { return Put(value); }
  CArchive& operator<<(std::uint64_t value) { return Put(value); }
  CArchive& operator<<(std::int64_t value) { return Put(value); }
  CArchive& operator<<(float value) { return Put(std::bit_cast<std::uint32_t>(value)); }
  CArchive& operator<<(double value) { return Put(std::bit_cast<std::uint64_t>(value)); }
  CArchive& operator>>(std::uint8_t& value) { return Get(value); }
  CArchive& operator>>(std::int8_t& value) { return Get(value); }
  CArchive& operator>>(std::uint16_t& value) { return Get(value); }
  CArchive& operator>>(std::int16_t& value) { return Get(value); }
  CArchive& operator>>(std::uint32_t& value) { return Get(value); }
  CArchive& operator>>(std::int32_t& value) { return Get(value); }
  CArchive& operator>>(std::uint64_t& value) { return Get(value); }
  CArchive& operator>>(std::int64_t& value) { return Get(value); }
  CArchive& operator>>(float& value) {
    std::uint32_t bits;
    Get(bits);
    value = std::bit_cast<float>(bits);
    return *this;
  }
  CArchive& operator>>(double& value) {
    std::uint64_t bits;
    Get(bits);
    value = std::bit_cast<double>(bits);
    return *this;
  }
  // Neither has a fixed size in the library's sense; write them as a sized integer.
  CArchive& operator<<(bool) = delete;
  CArchive& operator<<(char) = delete;

  // The library's element count: 16 bits below 0xFFFF, else 0xFFFF and 32 bits.
  void WriteCount(std::uint32_t count);
  std::uint32_t ReadCount();

  // The next line without its line end (LF, or CR LF); false at the end of the file when
  // nothing was left to read.
  bool ReadString(std::string& line);
  // As ReadString, but a line that lies whole in the buffer comes back as a view of it, valid
  // until the next read; any other is put together in `spill`, which the view then shows.
  bool ReadLine(std::string_view& line, std::string& spill);
  // The bytes as given; no line end is added.
  void WriteString(std::string_view text);

  // Bytes left to read when the file can tell; false when it cannot (or when storing).
  bool GetRemaining(std::uint64_t& remaining) const;

  // Writes the buffer to the file; failures are thrown.
  void Flush();
  // Flushes, then releases the file (closing and deleting an owned one); the first failure is
  // thrown after the archive is closed.
  void CloseOrThrow();
  // As CloseOrThrow, dropping failures. Idempotent.
  void Close() override;
  // Releases the file without writing what is buffered.
  void Abort();

  bool IsForReading() const override { return loading_; }

 private:
  template <typename T>
  CArchive& Put(T value) {
    unsigned char bytes[sizeof(T)];
    StoreLittleEndian(value, bytes);
    Write(bytes, sizeof bytes);
    return *this;
  }
  template <typename T>
  CArchive& Get(T& value) {
    unsigned char bytes[sizeof(T)];
    ReadExact(bytes, sizeof bytes);
    value = LoadLittleEndian<T>(bytes);
    return *this;
  }

  void Require(bool forLoading);
  bool Fill();
  // The next window of an in-place store, with room for at least `count` bytes.
  void OpenStoreWindow(std::size_t count);
  std::size_t ReadBuffered(void* buffer, std::size_t count);
  void WriteBuffered(const void* buffer, std::size_t count);
  [[noreturn]] void ThrowEndOfFile() const;
  void Release(bool reportFailures);

  CFile* file_;
  std::unique_ptr<CFile> ownedFile_;
  bool loading_;
  std::size_t bufferSize_;
  std::unique_ptr<unsigned char[]> buffer_;  // the archive's own; none in place
  CMemFile* inPlace_ = nullptr;              // the memory file stored into in place
  CMemFile* loadFrom_ = nullptr;             // the memory file loaded from in place
  // The buffer, or the window of inPlace_'s bytes (or of loadFrom_'s, never written then).
  unsigned char* data_ = nullptr;
  std::size_t cursor_ = 0;  // next byte to read, or the fill when storing
  std::size_t end_ = 0;     // bytes held when loading; 0 when storing or closed
  // The room of the buffer (or the window) while open for storing, else 0.
  std::size_t storeEnd_ = 0;
  std::string fileName_;
};

}  // namespace zarn
