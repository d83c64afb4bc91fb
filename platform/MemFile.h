// CMemFile: a file held in memory that grows as it is written, used for undo snapshots,
// clones and clipboard records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/File.h"

namespace zarn {

// Open for reading and writing from construction; rewinding with SeekToBegin and reading
// back what was stored is the normal use. Growth is in steps of the grow size; a file whose
// grow size is 0 cannot grow and raises CMemoryException, as does exhausted memory.
class CMemFile : public CFile {
 public:
  explicit CMemFile(std::size_t growBytes = 1024);
  ~CMemFile() override;

  bool Open(const std::string& path, unsigned flags, CFileException* error = nullptr) override;
  std::size_t Read(void* buffer, std::size_t count) override;
  void Write(const void* buffer, std::size_t count) override;
  // Positions past the end are allowed; writing there fills the gap with zeros.
  std::uint64_t Seek(std::int64_t offset, SeekPosition from) override;
  std::uint64_t GetPosition() const override { return position_; }
  std::uint64_t GetLength() const override { return length_; }
  void SetLength(std::uint64_t length) override;
  void Flush() override {}
  void Sync() override {}
  // Frees the bytes; the file is then empty and open again.
  void Close() override;
  void Abort() override { Close(); }
  bool IsOpen() const override { return true; }
  bool HasKnownLength() const override { return true; }

  // Room for at least `needed` bytes, as writing up to there would make it (CMemoryException
  // where it cannot be had), so that writing them grows the file no more.
  void Reserve(std::uint64_t needed);

  // Takes `bytes` as the file's content (position 0) with a new grow size.
  void Attach(std::vector<unsigned char> bytes, std::size_t growBytes = 0);
  // Gives the content up to its length away; the file is left empty.
  std::vector<unsigned char> Detach();
  // The content, valid until the next write or detach.
  const unsigned char* Data() const { return bytes_.get(); }

  // For an archive that stores in the file's own bytes. StoreWindow gives room for at least
  // `count` bytes at the position (`room` receives all there is), grown as Write would grow
  // it, and lasting until the next call on the file; TakeStored then makes `count` bytes put
  // there part of the file, past the position.
  unsigned char* StoreWindow(std::size_t count, std::size_t& room);
  void TakeStored(std::size_t count);
  // For an archive that loads from the file's own bytes: as Read of up to `count` bytes would
  // read them (`count` receives how many), but in place; valid until the file is next changed.
  const unsigned char* LoadWindow(std::size_t& count);

 private:
  struct FreeBytes {
    void operator()(unsigned char* bytes) const;
  };

  // Capacity in grow steps, doubling at least, never zeroed ahead of writing: a large state
  // is written once, and a block moved by realloc is mostly remapped, not copied.
  std::unique_ptr<unsigned char[], FreeBytes> bytes_;
  std::size_t capacity_ = 0;
  std::uint64_t length_ = 0;
  std::uint64_t position_ = 0;
  std::size_t growBytes_;
};

}  // namespace zarn
