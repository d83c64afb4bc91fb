// CDataStream: opening over archives and socket streams, the primitives in both modes, and
// the two array layouts (the class library's over archives, counted blocks over sockets).
#include "base/DataStream.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "base/TextBuffer.h"
#include "platform/LittleEndian.h"

namespace zarn {

namespace {

// Shared by all streams and null until SetSocketStreamFactory is called. While it is null, opening
// by connection fails, but a socket stream handed over directly still opens.
SocketStreamFactory g_socketStreamFactory = nullptr;

// Reads of outside lengths proceed in steps of this size when the remaining size is unknown,
// so memory grows only with the bytes that actually arrive.
constexpr std::size_t kReadStep = 64 * 1024;
// Lengths up to this are read without asking the file how much it holds.
constexpr std::size_t kShortRead = 4096;

[[noreturn]] void ThrowCorruptLength() { throw CzARNPLError(ERR_END_OF_FILE); }

}  // namespace

// Returns the factory it replaces, so a caller can install one for a while and put the former
// back. Passing null unregisters.
SocketStreamFactory SetSocketStreamFactory(SocketStreamFactory factory) {
  SocketStreamFactory previous = g_socketStreamFactory;
  g_socketStreamFactory = factory;
  return previous;
}

CDataStream::CDataStream() = default;

// Close can throw when the final flush fails. An exception leaving a destructor would end the
// program, so it is swallowed here.
CDataStream::~CDataStream() {
  try {
    Close();
  } catch (...) {
  }
}

// The previous stream is closed first, so a failure to flush it is thrown before anything new is
// opened, and a null file still leaves the stream closed. open_ is set last: if creating the
// archive throws, the stream stays closed.
error_t CDataStream::OpenFile(CFile* file, unsigned archiveMode, bool import, int bufferSize) {
  Close();
  if (!file) return ERR_FILE;
  archive_ = new CArchive(file, archiveMode,
                          bufferSize > 0 ? static_cast<std::size_t>(bufferSize) : 4096);
  ownsArchive_ = true;
  storing_ = archive_->IsStoring();
  import_ = import;
  remote_ = false;
  open_ = true;
  return ERR_NONE;
}

error_t CDataStream::Attach(CArchive* archive, bool import) {
  Close();
  if (!archive) return ERR_FILE;
  archive_ = archive;
  ownsArchive_ = false;
  storing_ = archive->IsStoring();
  import_ = import;
  remote_ = false;
  open_ = true;
  return ERR_NONE;
}

// With a factory registered, the new socket stream is made before the old stream is closed, since
// the overload below does the closing. If the factory returns null, the result is the same error
// as having no factory.
error_t CDataStream::OpenRemote(CRARemoteConnection* connection, bool sending) {
  if (!g_socketStreamFactory) {
    Close();
    return ERR_REMOTE_CONNECTION_CLOSED;
  }
  return OpenRemote(g_socketStreamFactory(connection), sending);
}

// Takes ownership in every case. A stream opened here has no archive, and that is what sends the
// inline primitives of the header down their ...ToPort and ...FromPort paths.
error_t CDataStream::OpenRemote(std::unique_ptr<ISocketStreamPort> socketStream, bool sending) {
  Close();
  if (!socketStream) return ERR_REMOTE_CONNECTION_CLOSED;
  socketStream_ = std::move(socketStream);
  remote_ = true;
  storing_ = sending;
  import_ = false;
  open_ = true;
  return ERR_NONE;
}

// The members are reset before the archive is closed, so if CloseOrThrow throws, the object is
// already closed and can be opened again. The raw-strings setting and the storing and import flags
// are left as they were. Calling it on a closed stream does nothing harmful: there is no archive
// to flush.
void CDataStream::Close() {
  CArchive* archive = archive_;
  bool owned = ownsArchive_;
  archive_ = nullptr;
  ownsArchive_ = true;
  socketStream_.reset();
  remote_ = false;
  open_ = false;
  if (archive && owned) {
    // The holder deletes the archive even when CloseOrThrow throws.
    std::unique_ptr<CArchive> holder(archive);
    holder->CloseOrThrow();
  }
}

// Guards the socket paths. An open stream has either an archive or a socket stream, so once this
// passes and archive_ is null, socketStream_ can be used without a test.
void CDataStream::RequireOpen() const {
  if (!open_) throw CArchiveException(CArchiveException::generic);
}

// --- writing ---------------------------------------------------------------------------------

// Without an archive the stream is either closed or over a socket stream.
CDataStream& CDataStream::WriteByteToPort(std::uint8_t value) {
  RequireOpen();
  socketStream_->WriteByte(value);
  return *this;
}

CDataStream& CDataStream::WriteIntToPort(std::int32_t value) {
  RequireOpen();
  socketStream_->WriteInt(value);
  return *this;
}

CDataStream& CDataStream::WriteDoubleToPort(double value) {
  RequireOpen();
  socketStream_->WriteDouble(value);
  return *this;
}

CDataStream& CDataStream::WriteStringGeneral(const std::string& text) {
  // Raw mode comes before the open check because Write makes that check itself when there is no
  // archive. No length is written, so the size limit below does not apply to it.
  if (rawStrings_) return Write(text.data(), text.size());
  RequireOpen();
  if (text.size() > INT32_MAX) throw CArchiveException(CArchiveException::generic);
  if (socketStream_) {
    socketStream_->WriteString(text);
  } else {
    *archive_ << static_cast<std::int32_t>(text.size());
    archive_->Write(text.data(), text.size());
  }
  return *this;
}

CDataStream& CDataStream::WriteText(const char* text) { return WriteString(text ? text : ""); }

// The port takes its counts as int, so larger blocks are split. 3,000,000,000 bytes go out as
// 2,147,483,647 and then 852,516,353. A count of 0 writes nothing, but the stream must still be
// open.
CDataStream& CDataStream::WriteToPort(const void* data, std::size_t count) {
  RequireOpen();
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (count > 0) {
    int n = static_cast<int>(std::min<std::size_t>(count, INT_MAX));
    socketStream_->Write(bytes, n);
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return *this;
}

CDataStream& CDataStream::WriteLine(const char* text) {
  if (!text || !*text) return *this;
  Write(text, std::strlen(text));
  return Write("\r\n", 2);
}

// Unlike WriteLine, which stops at the first NUL, this writes the whole string, including NULs
// inside it.
CDataStream& CDataStream::WriteLineString(const std::string& text) {
  if (text.empty()) return *this;
  Write(text.data(), text.size());
  return Write("\r\n", 2);
}

CDataStream& CDataStream::WriteDwordArray(const std::vector<std::uint32_t>& values) {
  RequireOpen();
  if (values.size() > INT32_MAX) throw CArchiveException(CArchiveException::generic);
  if (socketStream_) {
    socketStream_->WriteInt(static_cast<std::int32_t>(values.size()));
    // Packed into one block so that the port gets a single write instead of one for each value.
    // {1, 258} is sent as the count 2 and then the bytes 01 00 00 00 02 01 00 00. An empty array
    // sends its count alone.
    std::vector<unsigned char> block(values.size() * 4);
    for (std::size_t i = 0; i < values.size(); ++i) StoreLittleEndian(values[i], &block[i * 4]);
    if (!block.empty()) Write(block.data(), block.size());
  } else {
    archive_->WriteCount(static_cast<std::uint32_t>(values.size()));
    for (std::uint32_t value : values) *archive_ << value;
  }
  return *this;
}

CDataStream& CDataStream::WriteStringArray(const std::vector<std::string>& values) {
  RequireOpen();
  if (values.size() > INT32_MAX) throw CArchiveException(CArchiveException::generic);
  if (socketStream_) {
    if (!rawStrings_) socketStream_->WriteInt(static_cast<std::int32_t>(values.size()));
    // Sockets carry the last element first, and ReadStringArray turns the list round again.
    // Changing the order on one side alone would reverse the arrays that are read.
    for (auto it = values.rbegin(); it != values.rend(); ++it) socketStream_->WriteString(*it);
  } else if (rawStrings_) {
    // Raw strings run together, last element first, with neither count nor lengths: {"a", "bc"}
    // gives "bca".
    for (auto it = values.rbegin(); it != values.rend(); ++it) archive_->Write(it->data(), it->size());
  } else {
    archive_->WriteCount(static_cast<std::uint32_t>(values.size()));
    for (const std::string& value : values) WriteLibraryString(value);
  }
  return *this;
}

// The class library's string: one length byte below 255, else 0xFF and a 16-bit length below
// 0xFFFE, else 0xFF, 0xFFFF and a 32-bit length; then the bytes.
void CDataStream::WriteLibraryString(const std::string& text) {
  std::size_t n = text.size();
  if (n > 0xFFFFFFFEu) throw CArchiveException(CArchiveException::generic);
  if (n < 0xFF) {
    *archive_ << static_cast<std::uint8_t>(n);
  } else {
    *archive_ << std::uint8_t{0xFF};
    if (n < 0xFFFE) {
      *archive_ << static_cast<std::uint16_t>(n);
    } else {
      *archive_ << std::uint16_t{0xFFFF};
      *archive_ << static_cast<std::uint32_t>(n);
    }
  }
  archive_->Write(text.data(), n);
}

// --- reading ---------------------------------------------------------------------------------

std::uint8_t CDataStream::ReadByteFromPort() {
  RequireOpen();
  std::uint8_t value = 0;
  socketStream_->ReadByte(value);
  return value;
}

std::int32_t CDataStream::ReadIntFromPort() {
  RequireOpen();
  std::int32_t value = 0;
  socketStream_->ReadInt(value);
  return value;
}

double CDataStream::ReadDoubleFromPort() {
  RequireOpen();
  double value = 0;
  socketStream_->ReadDouble(value);
  return value;
}

// Lengths are stored signed, so a negative one can only be corrupt and is refused before the
// conversion would turn it into a huge unsigned value.
std::uint32_t CDataStream::ReadStoredLength() {
  std::int32_t length;
  *archive_ >> length;
  if (length < 0) ThrowCorruptLength();
  return static_cast<std::uint32_t>(length);
}

// Replaces the contents of `out` with exactly `length` bytes. When fewer arrive, `out` is emptied
// before the exception, so no partial text is left in it.
void CDataStream::ReadBytesInto(std::string& out, std::uint64_t length) {
  out.clear();
  if (length <= kShortRead) {
    // Too short to matter as an allocation: read at once, and a short stream is the same 82.
    out.resize(static_cast<std::size_t>(length));
    if (length != 0 && archive_->Read(out.data(), out.size()) != out.size()) {
      out.clear();
      ThrowCorruptLength();
    }
    return;
  }
  std::uint64_t remaining = 0;
  bool known = archive_->GetRemaining(remaining);
  if (known && length > remaining) ThrowCorruptLength();
  // With the remaining size known, the length has just been checked and one read fetches it all.
  // Otherwise the string grows by steps: 100,000 bytes are read as 65,536 and then 34,464, and a
  // false length fails at the first short step instead of claiming its full size.
  std::size_t step = known ? static_cast<std::size_t>(length) : kReadStep;
  while (out.size() < length) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(step, length - out.size()));
    std::size_t old = out.size();
    out.resize(old + n);
    if (archive_->Read(out.data() + old, n) != n) {
      out.clear();
      ThrowCorruptLength();
    }
  }
}

// The text is cleared before the open check, so it is empty when the stream turns out to be
// closed. Over an archive, a string lying whole in the buffer is copied straight from there; other
// strings go through ReadBytesInto.
void CDataStream::ReadString(std::string& text) {
  text.clear();
  RequireOpen();
  if (socketStream_) {
    CTextBuffer buffer;
    socketStream_->ReadString(buffer);
    text.assign(buffer.Text(), buffer.Length());
    return;
  }
  const std::uint32_t length = ReadStoredLength();
  if (const char* buffered = archive_->TakeBuffered(length)) {
    text.assign(buffered, length);
    return;
  }
  ReadBytesInto(text, length);
}

// The result may point into the archive's buffer or into `scratch`, so the caller must keep
// `scratch` alive and unchanged while using it. Over a socket it is always `scratch`.
std::string_view CDataStream::ReadStringView(std::string& scratch) {
  RequireOpen();
  if (!socketStream_) {
    // The length is read once: the bytes are either in the buffer or read into scratch.
    const std::uint32_t length = ReadStoredLength();
    if (const char* buffered = archive_->TakeBuffered(length)) return {buffered, length};
    ReadBytesInto(scratch, length);
    return scratch;
  }
  ReadString(scratch);
  return scratch;
}

// When the archive knows its remaining size, the bytes are read straight into the final block.
// Otherwise they are gathered in a string first and copied, so the block is allocated only after
// all of them have arrived. `length` is set only on success.
std::unique_ptr<char[]> CDataStream::ReadNewBuffer(std::uint32_t* length) {
  RequireOpen();
  std::string bytes;
  std::unique_ptr<char[]> block;
  std::uint32_t n;
  if (socketStream_) {
    CTextBuffer buffer;
    socketStream_->ReadString(buffer);
    n = buffer.Length();
    bytes.assign(buffer.Text(), n);
  } else {
    n = ReadStoredLength();
    std::uint64_t remaining = 0;
    if (archive_->GetRemaining(remaining)) {
      if (n > remaining) ThrowCorruptLength();
      // The one extra byte is for the NUL, and the sum is made in size_t. The nothrow form lets a
      // failed allocation be reported as the program's own error instead of std::bad_alloc.
      block.reset(new (std::nothrow) char[std::size_t{n} + 1]);
      if (!block) throw CzARNPLError(ERR_CREATION);
      if (archive_->Read(block.get(), n) != n) ThrowCorruptLength();
    } else {
      ReadBytesInto(bytes, n);
    }
  }
  if (!block) {
    block.reset(new (std::nothrow) char[std::size_t{n} + 1]);
    if (!block) throw CzARNPLError(ERR_CREATION);
    if (n) std::memcpy(block.get(), bytes.data(), n);
  }
  // An empty string therefore gives a block of one byte holding just the NUL. The stored bytes may
  // contain NULs too, so only `length` tells the true size.
  block[n] = '\0';
  if (length) *length = n;
  return block;
}

// A short or failed read from the port is taken as the end of the data and is not tried again. The
// caller learns of it only from the returned count, which ReadExact turns into an exception.
std::size_t CDataStream::ReadFromPort(void* buffer, std::size_t count) {
  RequireOpen();
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    int want = static_cast<int>(std::min<std::size_t>(count - done, INT_MAX));
    int got = socketStream_->Read(bytes + done, want);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
    if (got < want) break;
  }
  return done;
}

void CDataStream::ReadExact(void* buffer, std::size_t count) {
  if (Read(buffer, count) != count) throw CArchiveException(CArchiveException::endOfFile);
}

void CDataStream::ReadBlock(void* buffer, std::size_t count) {
  if (archive_)
    archive_->ReadExact(buffer, count);
  else
    ReadExact(buffer, count);
}

void CDataStream::ReadBlock(std::vector<unsigned char>& out, std::uint64_t count) {
  out.clear();
  RequireOpen();
  std::uint64_t remaining = 0;
  // The size can be known only over an archive. A socket stream always takes the stepwise path.
  const bool known = archive_ && archive_->GetRemaining(remaining);
  if (known && count > remaining) {
    CFile* file = archive_->GetFile();
    throw CArchiveException(CArchiveException::endOfFile, file ? file->GetFilePath() : "");
  }
  const std::uint64_t step = known ? count : kReadStep;
  while (out.size() < count) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(step, count - out.size()));
    const std::size_t old = out.size();
    out.resize(old + n);
    // If this throws in a later step, `out` keeps its enlarged size and is not cleared, unlike the
    // string in ReadBytesInto.
    ReadBlock(out.data() + old, n);
  }
}

// Refuses a count whose elements could not fit in what is left, even at their smallest. With 100
// bytes remaining, 25 values of 4 bytes pass and 26 do not, as they would need 104. Where the
// remaining size is unknown it lets every count through, and the readers then rely on their capped
// reserves.
void CDataStream::CheckCount(std::uint64_t count, std::uint64_t minimumBytesEach) {
  std::uint64_t remaining = 0;
  if (archive_ && archive_->GetRemaining(remaining) && count * minimumBytesEach > remaining) {
    CFile* file = archive_->GetFile();
    throw CArchiveException(CArchiveException::endOfFile, file ? file->GetFilePath() : "");
  }
}

// Values are gathered in a local vector and swapped in at the end, so an exception leaves the
// caller's array untouched. They arrive in blocks of up to 1,024: 2,500 values take reads of
// 1,024, 1,024 and 452.
void CDataStream::ReadDwordArray(std::vector<std::uint32_t>& values) {
  RequireOpen();
  std::uint64_t count;
  if (socketStream_) {
    std::int32_t stored = ReadInt();
    if (stored < 0) throw CArchiveException(CArchiveException::endOfFile);
    count = static_cast<std::uint64_t>(stored);
  } else {
    count = archive_->ReadCount();
    CheckCount(count, 4);
  }
  std::vector<std::uint32_t> read;
  // kReadStep here caps a number of elements, not bytes. A larger array still loads, but the
  // vector grows as the values come in.
  read.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, kReadStep)));
  unsigned char block[4096];
  while (read.size() < count) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count - read.size(), sizeof block / 4));
    ReadExact(block, n * 4);
    for (std::size_t i = 0; i < n; ++i)
      read.push_back(LoadLittleEndian<std::uint32_t>(block + i * 4));
  }
  values.swap(read);
}

// Reads what WriteLibraryString writes, with each marker leading to the next wider length. The
// bytes FF 2C 01 give a length of 300.
void CDataStream::ReadLibraryString(std::string& text) {
  std::uint8_t shortLength;
  *archive_ >> shortLength;
  std::uint64_t length = shortLength;
  if (shortLength == 0xFF) {
    std::uint16_t mediumLength;
    *archive_ >> mediumLength;
    length = mediumLength;
    // 0xFFFE marks a wide string, which this program never writes.
    if (mediumLength == 0xFFFE) ThrowCorruptLength();
    if (mediumLength == 0xFFFF) {
      std::uint32_t longLength;
      *archive_ >> longLength;
      length = longLength;
    }
  }
  ReadBytesInto(text, length);
}

void CDataStream::ReadStringArray(std::vector<std::string>& values) {
  RequireOpen();
  std::vector<std::string> read;
  if (socketStream_) {
    std::int32_t count = ReadInt();
    if (count < 0) throw CArchiveException(CArchiveException::endOfFile);
    // Sent last element first: collect in arrival order, then turn round.
    CTextBuffer buffer;
    for (std::int32_t i = 0; i < count; ++i) {
      socketStream_->ReadString(buffer);
      read.emplace_back(buffer.Text(), buffer.Length());
    }
    std::reverse(read.begin(), read.end());
  } else {
    std::uint32_t count = archive_->ReadCount();
    // Even an empty string takes its one length byte, hence the minimum of 1.
    CheckCount(count, 1);
    read.reserve(std::min<std::size_t>(count, kReadStep));
    for (std::uint32_t i = 0; i < count; ++i) {
      read.emplace_back();
      // Read in place in the new last element, which saves a copy. As in ReadDwordArray, the
      // caller's list changes only once every string has been read.
      ReadLibraryString(read.back());
    }
  }
  values.swap(read);
}

// --- other -----------------------------------------------------------------------------------

bool CDataStream::GetVersion(int& release, int& major, int& minor) const {
  if (!versionKnown_) return false;
  release = release_;
  major = major_;
  minor = minor_;
  return true;
}

// A separate flag records that a version was set, since 0, 0, 0 is also what the fields start
// with. Neither Close nor a later opening clears it, so a reused stream reports the old version
// until this is called again.
void CDataStream::SetVersion(int release, int major, int minor) {
  release_ = release;
  major_ = major;
  minor_ = minor;
  versionKnown_ = true;
}

bool CDataStream::SetMeasureOnly(bool on) {
  if (!open_ || !socketStream_) return false;
  socketStream_->SetMeasureOnly(on);
  return true;
}

// Returns 0 when there is no socket stream, which looks the same as a measured length of 0.
int CDataStream::GetMeasuredLength() const { return socketStream_ ? socketStream_->GetCount() : 0; }

}  // namespace zarn
