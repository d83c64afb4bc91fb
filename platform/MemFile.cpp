// CMemFile: the byte vector behind a memory file and its growth in steps.
#include "platform/MemFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace zarn {

CMemFile::CMemFile(std::size_t growBytes) : growBytes_(growBytes) {
  SetOpenState(modeReadWrite, {});
}

CMemFile::~CMemFile() = default;

bool CMemFile::Open(const std::string& path, unsigned, CFileException* error) {
  // A memory file has no path to open; it is open from construction.
  if (error) *error = CFileException(CFileException::invalidFile, EINVAL, path);
  return false;
}

void CMemFile::Reserve(std::uint64_t needed) {
  if (needed <= bytes_.size()) return;
  if (growBytes_ == 0 || needed > bytes_.max_size()) throw CMemoryException();
  std::uint64_t steps = (needed + growBytes_ - 1) / growBytes_;
  std::uint64_t capacity = steps * growBytes_;
  if (capacity / growBytes_ != steps || capacity > bytes_.max_size()) capacity = needed;
  try {
    bytes_.resize(static_cast<std::size_t>(capacity));
  } catch (const std::bad_alloc&) {
    throw CMemoryException();
  } catch (const std::length_error&) {
    throw CMemoryException();
  }
}

std::size_t CMemFile::Read(void* buffer, std::size_t count) {
  if (position_ >= length_) return 0;
  std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, length_ - position_));
  if (n) std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

void CMemFile::Write(const void* buffer, std::size_t count) {
  if (count == 0) return;
  std::uint64_t end = position_ + count;
  if (end < position_) throw CMemoryException();
  Reserve(end);
  if (position_ > length_)
    std::memset(bytes_.data() + length_, 0, static_cast<std::size_t>(position_ - length_));
  std::memcpy(bytes_.data() + position_, buffer, count);
  position_ = end;
  length_ = std::max(length_, end);
}

std::uint64_t CMemFile::Seek(std::int64_t offset, SeekPosition from) {
  std::int64_t base = from == begin     ? 0
                      : from == current ? static_cast<std::int64_t>(position_)
                                        : static_cast<std::int64_t>(length_);
  if ((offset < 0 && base + offset < 0) ||
      (offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset))
    ThrowCause(CFileException::badSeek, EINVAL);
  position_ = static_cast<std::uint64_t>(base + offset);
  return position_;
}

void CMemFile::SetLength(std::uint64_t length) {
  if (length > length_) {
    Reserve(length);
    std::memset(bytes_.data() + length_, 0, static_cast<std::size_t>(length - length_));
  }
  length_ = length;
  position_ = std::min(position_, length_);
}

void CMemFile::Close() {
  std::vector<unsigned char>().swap(bytes_);
  length_ = 0;
  position_ = 0;
}

void CMemFile::Attach(std::vector<unsigned char> bytes, std::size_t growBytes) {
  bytes_ = std::move(bytes);
  length_ = bytes_.size();
  position_ = 0;
  growBytes_ = growBytes;
}

std::vector<unsigned char> CMemFile::Detach() {
  bytes_.resize(static_cast<std::size_t>(length_));
  std::vector<unsigned char> out;
  out.swap(bytes_);
  length_ = 0;
  position_ = 0;
  return out;
}

}  // namespace zarn
