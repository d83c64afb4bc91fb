// CMemFile: the byte vector behind a memory file and its growth in steps.
#include "platform/MemFile.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace zarn {

namespace {

// Keeps a file's content in one malloc block with a length, a capacity and a position. Write and
// StoreWindow both go through Reserve, which alone enlarges the block, and both zero any gap
// between the length and the position. An archive can work in the block itself: StoreWindow
// followed by TakeStored for storing, LoadWindow for loading. Growing may move the block, so
// pointers into it do not outlast a growing call.
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

// A large file's bytes are mostly written once, straight after they are had: in huge pages
// they take a fault for each 2 MB instead of for each 4 KB. The whole pages within the block
// only, since the block's ends may share pages with other blocks.
void AdviseHugePages(unsigned char* bytes, std::size_t size) {
  // The start is rounded up and the end down: a block of 5 MB at address 3 MB is advised from 4 MB
  // to 8 MB. A small block may have no whole page, and then to is not above from.
  const auto from = (reinterpret_cast<std::uintptr_t>(bytes) + kHugePage - 1) & ~(kHugePage - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(bytes) + size) & ~(kHugePage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);  // only advice
}

}  // namespace

CMemFile::CMemFile(std::size_t growBytes) : growBytes_(growBytes) {
  SetOpenState(modeReadWrite, {});
}

CMemFile::~CMemFile() = default;

bool CMemFile::Open(const std::string& path, unsigned, CFileException* error) {
  // A memory file has no path to open; it is open from construction.
  if (error) *error = CFileException(CFileException::invalidFile, EINVAL, path);
  return false;
}

void CMemFile::FreeBytes::operator()(unsigned char* bytes) const { std::free(bytes); }

void CMemFile::Reserve(std::uint64_t needed) {
  if (needed <= capacity_) return;
  constexpr std::uint64_t kMost = std::numeric_limits<std::size_t>::max() / 2;
  // This also keeps a grow size of 0 away from the division below.
  if (growBytes_ == 0 || needed > kMost) throw CMemoryException();
  const std::uint64_t wanted = std::max<std::uint64_t>(needed, std::uint64_t{capacity_} * 2);
  // Rounds up to whole steps: with steps of 1024, an empty file needing 3000 bytes gets 3072, and
  // one of 1024 needing 1025 doubles to 2048.
  std::uint64_t capacity = (wanted + growBytes_ - 1) / growBytes_ * growBytes_;
  // Where doubling or rounding goes past the limit or wraps, the exact need is tried instead.
  if (capacity < needed || capacity > kMost) capacity = needed;
  void* grown = std::realloc(bytes_.get(), static_cast<std::size_t>(capacity));
  // A failed realloc leaves the old block alone and bytes_ still owns it, so the content survives
  // the exception.
  if (grown == nullptr) throw CMemoryException();
  (void)bytes_.release();
  // realloc has already disposed of the old block, so bytes_ had to let go of it first; otherwise
  // reset would free it again.
  bytes_.reset(static_cast<unsigned char*>(grown));
  if (capacity >= 2 * kHugePage) AdviseHugePages(bytes_.get(), static_cast<std::size_t>(capacity));
  capacity_ = static_cast<std::size_t>(capacity);
}

std::size_t CMemFile::Read(void* buffer, std::size_t count) {
  if (position_ >= length_) return 0;
  std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, length_ - position_));
  if (n) std::memcpy(buffer, bytes_.get() + position_, n);
  position_ += n;
  return n;
}

void CMemFile::Write(const void* buffer, std::size_t count) {
  if (count == 0) return;
  std::uint64_t end = position_ + count;
  if (end < position_) throw CMemoryException();
  Reserve(end);
  // Fresh capacity holds arbitrary bytes. With length 10 and position 16, bytes 10 to 15 are
  // cleared here.
  if (position_ > length_)
    std::memset(bytes_.get() + length_, 0, static_cast<std::size_t>(position_ - length_));
  std::memcpy(bytes_.get() + position_, buffer, count);
  position_ = end;
  length_ = std::max(length_, end);
}

unsigned char* CMemFile::StoreWindow(std::size_t count, std::size_t& room) {
  const std::uint64_t end = position_ + count;
  if (end < position_) throw CMemoryException();
  Reserve(end);
  if (position_ > length_)
    std::memset(bytes_.get() + length_, 0, static_cast<std::size_t>(position_ - length_));
  // This may be more than count, since it runs to the end of the capacity; the length does not
  // change until TakeStored.
  room = capacity_ - static_cast<std::size_t>(position_);
  return bytes_.get() + position_;
}

// Nothing is checked here: count must not exceed the room that StoreWindow gave.
void CMemFile::TakeStored(std::size_t count) {
  position_ += count;
  length_ = std::max(length_, position_);
}

const unsigned char* CMemFile::LoadWindow(std::size_t& count) {
  if (position_ >= length_) {
    count = 0;
    return nullptr;
  }
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, length_ - position_));
  const unsigned char* at = bytes_.get() + position_;
  position_ += count;
  return at;
}

std::uint64_t CMemFile::Seek(std::int64_t offset, SeekPosition from) {
  std::int64_t base = from == begin     ? 0
                      : from == current ? static_cast<std::int64_t>(position_)
                                        : static_cast<std::int64_t>(length_);
  // Tested before the position changes, so a refused seek leaves it alone: from 10, an offset of
  // -11 is refused.
  if ((offset < 0 && base + offset < 0) ||
      (offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset))
    ThrowCause(CFileException::badSeek, EINVAL);
  position_ = static_cast<std::uint64_t>(base + offset);
  return position_;
}

void CMemFile::SetLength(std::uint64_t length) {
  if (length > length_) {
    Reserve(length);
    // Needed even without growth, as an earlier, longer content may still lie past the length.
    std::memset(bytes_.get() + length_, 0, static_cast<std::size_t>(length - length_));
  }
  length_ = length;
  position_ = std::min(position_, length_);
}

void CMemFile::Close() {
  bytes_.reset();
  capacity_ = 0;
  length_ = 0;
  position_ = 0;
}

void CMemFile::Attach(std::vector<unsigned char> bytes, std::size_t growBytes) {
  Close();
  if (!bytes.empty()) {
    // The bytes are copied because the block must come from malloc, to suit free and realloc. With
    // the default grow size of 0 the file then keeps this capacity.
    bytes_.reset(static_cast<unsigned char*>(std::malloc(bytes.size())));
    if (!bytes_) throw CMemoryException();
    std::memcpy(bytes_.get(), bytes.data(), bytes.size());
    capacity_ = bytes.size();
  }
  length_ = capacity_;
  growBytes_ = growBytes;
}

std::vector<unsigned char> CMemFile::Detach() {
  std::vector<unsigned char> out(bytes_.get(), bytes_.get() + length_);
  Close();
  return out;
}

}  // namespace zarn
