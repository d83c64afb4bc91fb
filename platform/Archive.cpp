// CArchive: buffering in both directions, the little-endian value forms and the line reader.
#include "platform/Archive.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/MemFile.h"

namespace zarn {

namespace {

// Moves bytes between callers and a CFile through one window, data_, that is either the archive's
// own buffer or a stretch of a memory file's bytes. When loading, the unread bytes lie between
// cursor_ and end_; when storing, cursor_ is the fill and storeEnd_ the room. The inline calls in
// the header work inside that window and come here when it is drained or full. Every way of
// closing ends with file_ null, after which reads and writes throw.
constexpr std::size_t kMinimumBuffer = 16;

}  // namespace

CArchive::CArchive(CFile* file, unsigned mode, std::size_t bufferSize)
    : file_(file),
      loading_((mode & load) != 0),
      bufferSize_(std::max(bufferSize, kMinimumBuffer)),
      fileName_(file ? file->GetFilePath() : std::string()) {
  if ((mode & inPlace) && !loading_) inPlace_ = dynamic_cast<CMemFile*>(file);
  if (inPlace_) return;  // a store's first window opens with its first write
  // Undo states, clipboard records and copies are read back from memory: copying their bytes
  // into a buffer first would cost a pass over them all.
  if (loading_) loadFrom_ = dynamic_cast<CMemFile*>(file);
  if (loadFrom_) return;  // the window opens with the first read
  buffer_.reset(new unsigned char[bufferSize_]);
  data_ = buffer_.get();
  if (file_ && !loading_) storeEnd_ = bufferSize_;
}

CArchive::CArchive(std::unique_ptr<CFile> file, unsigned mode, std::size_t bufferSize)
    : CArchive(file.get(), mode, bufferSize) {
  // The delegated constructor runs first, so if it throws, the parameter still owns the file and
  // deletes it.
  ownedFile_ = std::move(file);
}

CArchive::~CArchive() { Close(); }

// The inline paths skip this check: end_ stays 0 while storing and storeEnd_ stays 0 while
// loading, so a call in the wrong direction always falls through to here.
void CArchive::Require(bool forLoading) {
  if (!file_) throw CArchiveException(CArchiveException::generic, fileName_);
  if (forLoading && !loading_) throw CArchiveException(CArchiveException::writeOnly, fileName_);
  if (!forLoading && loading_) throw CArchiveException(CArchiveException::readOnly, fileName_);
}

bool CArchive::Fill() {
  cursor_ = 0;
  if (loadFrom_) {
    end_ = bufferSize_;
    data_ = const_cast<unsigned char*>(loadFrom_->LoadWindow(end_));
    return end_ != 0;
  }
  end_ = file_->Read(data_, bufferSize_);
  return end_ != 0;
}

void CArchive::OpenStoreWindow(std::size_t count) {
  Flush();
  data_ = inPlace_->StoreWindow(std::max(count, bufferSize_), storeEnd_);
}

std::size_t CArchive::ReadBuffered(void* buffer, std::size_t count) {
  Require(true);
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    if (cursor_ == end_) {
      // Large reads bypass the buffer once it is drained.
      if (count - done >= bufferSize_) {
        std::size_t n = file_->Read(out + done, count - done);
        done += n;
        break;
      }
      if (!Fill()) break;
    }
    std::size_t n = std::min(count - done, end_ - cursor_);
    std::memcpy(out + done, data_ + cursor_, n);
    cursor_ += n;
    done += n;
  }
  return done;
}

void CArchive::ThrowEndOfFile() const {
  throw CArchiveException(CArchiveException::endOfFile, fileName_);
}

void CArchive::WriteBuffered(const void* buffer, std::size_t count) {
  Require(false);
  const auto* in = static_cast<const unsigned char*>(buffer);
  if (inPlace_) {
    // An empty write must not open a window or copy through a null data_.
    if (count == 0) return;
    if (cursor_ + count > storeEnd_) OpenStoreWindow(count);
    std::memcpy(data_ + cursor_, in, count);
    cursor_ += count;
    return;
  }
  if (count >= bufferSize_) {
    // Buffered bytes go out first, or the large block would land ahead of them in the file.
    Flush();
    file_->Write(in, count);
    return;
  }
  while (count > 0) {
    // A full buffer is written only when more bytes arrive: with 4000 of 4096 filled, a write of
    // 200 stores 96, flushes, then stores 104.
    if (cursor_ == bufferSize_) Flush();
    std::size_t n = std::min(count, bufferSize_ - cursor_);
    std::memcpy(data_ + cursor_, in, n);
    cursor_ += n;
    in += n;
    count -= n;
  }
}

void CArchive::WriteCount(std::uint32_t count) {
  // 0xFFFF itself marks the long form, so 65534 takes two bytes and 65535 takes six.
  if (count < 0xFFFF) {
    *this << static_cast<std::uint16_t>(count);
  } else {
    *this << static_cast<std::uint16_t>(0xFFFF);
    *this << count;
  }
}

std::uint32_t CArchive::ReadCount() {
  std::uint16_t shortCount;
  *this >> shortCount;
  if (shortCount != 0xFFFF) return shortCount;
  std::uint32_t count;
  *this >> count;
  return count;
}

bool CArchive::ReadString(std::string& line) {
  Require(true);
  line.clear();
  bool readAny = false;
  for (;;) {
    // A last line without a line end still counts as read; only a call that finds no byte at all
    // returns false.
    if (cursor_ == end_ && !Fill()) return readAny;
    readAny = true;
    const unsigned char* start = data_ + cursor_;
    const void* found = std::memchr(start, '\n', end_ - cursor_);
    if (!found) {
      line.append(reinterpret_cast<const char*>(start), end_ - cursor_);
      cursor_ = end_;
      continue;
    }
    std::size_t n = static_cast<const unsigned char*>(found) - start;
    line.append(reinterpret_cast<const char*>(start), n);
    cursor_ += n + 1;
    // Tested on the assembled line, so a CR that ended the previous buffer is removed too.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
}

bool CArchive::ReadLine(std::string_view& line, std::string& spill) {
  if (file_ && loading_ && cursor_ != end_) {
    const unsigned char* start = data_ + cursor_;
    const void* found = std::memchr(start, '\n', end_ - cursor_);
    if (found) {
      std::size_t n = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - start);
      cursor_ += n + 1;
      if (n != 0 && start[n - 1] == '\r') --n;
      line = std::string_view(reinterpret_cast<const char*>(start), n);
      return true;
    }
  }
  const bool read = ReadString(spill);
  line = read ? std::string_view(spill) : std::string_view();
  return read;
}

void CArchive::WriteString(std::string_view text) { Write(text.data(), text.size()); }

bool CArchive::GetRemaining(std::uint64_t& remaining) const {
  if (!file_ || !loading_ || !file_->HasKnownLength()) return false;
  std::uint64_t length = file_->GetLength();
  std::uint64_t position = file_->GetPosition();
  // The file's position is already past the buffered bytes: at length 10000, position 4096 and
  // cursor_ 1000, 3096 + 5904 = 9000 remain.
  remaining = (end_ - cursor_) + (length > position ? length - position : 0);
  return true;
}

void CArchive::Flush() {
  if (!file_ || loading_ || cursor_ == 0) return;
  // The buffer is emptied first, so that a failed write is reported once, not again on close.
  std::size_t n = cursor_;
  cursor_ = 0;
  if (inPlace_) {
    // The window ends here: the file may move its bytes before the next write.
    data_ = nullptr;
    // Zero room sends the next write through WriteBuffered, which opens a new window.
    storeEnd_ = 0;
    inPlace_->TakeStored(n);
    return;
  }
  file_->Write(data_, n);
}

void CArchive::Release(bool reportFailures) {
  if (!file_) return;
  std::exception_ptr failure;
  try {
    Flush();
  } catch (...) {
    failure = std::current_exception();
  }
  CFile* file = file_;
  // Cleared before the file is closed, so a later Close, the destructor's included, returns at
  // once.
  file_ = nullptr;
  cursor_ = end_ = storeEnd_ = 0;
  if (ownedFile_) {
    try {
      file->Close();
    } catch (...) {
      // A failed flush does not stop the close, and the earlier failure is the one kept.
      if (!failure) failure = std::current_exception();
    }
    ownedFile_.reset();
  }
  if (failure && reportFailures) std::rethrow_exception(failure);
}

void CArchive::CloseOrThrow() { Release(true); }

void CArchive::Close() { Release(false); }

void CArchive::Abort() {
  if (!file_) return;
  cursor_ = 0;
  storeEnd_ = 0;
  if (loading_) end_ = 0;
  if (ownedFile_) ownedFile_->Abort();
  ownedFile_.reset();
  file_ = nullptr;
}

}  // namespace zarn
