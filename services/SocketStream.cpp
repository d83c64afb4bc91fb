// CSocketStream over CRARemoteConnection; the data stream's factory for it.
#include "services/SocketStream.h"

#include <cstring>
#include <new>

#include "base/TextBuffer.h"
#include "base/zARNPLError.h"
#include "platform/LittleEndian.h"
#include "services/RASocket.h"

namespace zarn {

// Only the pointer is dropped; the connection belongs to someone else and stays open.
CSocketStream::~CSocketStream() { connection_ = nullptr; }

// Clearing the pointer first means that a failed call leaves the stream detached and not on its
// earlier connection. The string limit is kept across calls.
bool CSocketStream::Attach(CRARemoteConnection* connection) {
  connection_ = nullptr;
  if (connection == nullptr || !connection->IsOpen()) return false;
  connection_ = connection;
  measureOnly_ = false;
  return true;
}

bool CSocketStream::Detach() {
  const bool had = connection_ != nullptr;
  connection_ = nullptr;
  return had;
}

// Counting starts from zero each time the mode is switched on, and the total survives switching it
// off. An int and a three-byte string measure 4 + (4 + 3) = 11.
void CSocketStream::SetMeasureOnly(bool on) {
  measureOnly_ = on;
  if (on) count_ = 0;
}

// The write methods return before this point while measuring, so a measuring pass needs no
// connection.
void CSocketStream::Send(const void* data, int length) {
  if (connection_ == nullptr) throw CzARNPLError(ERR_REMOTE_CONNECTION_CLOSED);
  int sent = length;
  const error_t error = connection_->Send(data, sent);
  if (error != ERR_NONE) throw CzARNPLError(error);
}

void CSocketStream::Receive(void* buffer, int length) {
  if (connection_ == nullptr) throw CzARNPLError(ERR_REMOTE_CONNECTION_CLOSED);
  int received = length;
  const error_t error = connection_->Receive(buffer, received);
  if (error != ERR_NONE) throw CzARNPLError(error);
}

void CSocketStream::WriteDouble(double value) {
  if (measureOnly_) {
    count_ += 8;
    return;
  }
  // The bits are copied into an integer so that they can be stored in a fixed byte order whatever
  // the host's own is.
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  unsigned char bytes[8];
  StoreLittleEndian(bits, bytes);
  Send(bytes, 8);
}

void CSocketStream::WriteInt(std::int32_t value) {
  if (measureOnly_) {
    count_ += 4;
    return;
  }
  unsigned char bytes[4];
  StoreLittleEndian(value, bytes);
  Send(bytes, 4);
}

void CSocketStream::WriteByte(int value) {
  if (measureOnly_) {
    count_ += 1;
    return;
  }
  const unsigned char byte = static_cast<unsigned char>(value);
  Send(&byte, 1);
}

int CSocketStream::Write(const void* data, int length) {
  if (measureOnly_) {
    count_ += length;
    return length;
  }
  Send(data, length);
  return 0;
}

void CSocketStream::WriteString(std::string_view text) {
  const auto length = static_cast<std::int32_t>(text.size());
  if (measureOnly_) {
    count_ += 4 + length;
    return;
  }
  WriteInt(length);
  // An empty text is its four-byte length alone, which matches what the measuring branch counts.
  if (length != 0) Send(text.data(), length);
}

void CSocketStream::ReadDouble(double& value) {
  unsigned char bytes[8];
  Receive(bytes, 8);
  const auto bits = LoadLittleEndian<std::uint64_t>(bytes);
  std::memcpy(&value, &bits, sizeof value);
}

void CSocketStream::ReadInt(std::int32_t& value) {
  unsigned char bytes[4];
  Receive(bytes, 4);
  value = LoadLittleEndian<std::int32_t>(bytes);
}

void CSocketStream::ReadByte(std::uint8_t& value) { Receive(&value, 1); }

int CSocketStream::Read(void* buffer, int length) {
  // A length of zero or less reads nothing and does not touch the connection, so it succeeds even
  // when detached.
  if (length <= 0) return 0;
  Receive(buffer, length);
  return length;
}

std::int32_t CSocketStream::ReadStringLength() {
  std::int32_t length = 0;
  ReadInt(length);
  // A length from the peer sizes a buffer: a wrong one ends the connection unallocated.
  if (length < 0 || length > maxStringLength_) {
    connection_->Close();
    throw CzARNPLError(ERR_REMOTE_RECEIVE_FAILED);
  }
  return length;
}

void CSocketStream::ReadString(CTextBuffer& text) {
  const std::int32_t length = ReadStringLength();
  // The text is resized before its bytes arrive, so a failed receive does not leave it as it was.
  char* bytes = text.Resize(static_cast<std::uint32_t>(length));
  if (length != 0) Receive(bytes, length);
}

void CSocketStream::ReadStringAlloc(char*& text) {
  // Set to null first and assigned only at the end, so after an exception the caller holds no
  // pointer to free.
  text = nullptr;
  const std::int32_t length = ReadStringLength();
  // One extra byte holds the terminator: a length of 5 allocates 6 and writes it at index 5. The
  // nothrow form lets a failed allocation be reported as CzARNPLError.
  char* bytes = new (std::nothrow) char[static_cast<std::size_t>(length) + 1];
  if (bytes == nullptr) throw CzARNPLError(ERR_CREATION);
  if (length != 0) {
    // The buffer is a raw pointer until it is handed over, so it has to be freed here before the
    // error goes on.
    try {
      Receive(bytes, length);
    } catch (...) {
      delete[] bytes;
      throw;
    }
  }
  bytes[length] = '\0';
  text = bytes;
}

// Reports a connection that is not open with null where AttachedStream raises, and keeps the
// default string limit.
std::unique_ptr<ISocketStreamPort> MakeSocketStream(CRARemoteConnection* connection) {
  auto stream = std::make_unique<CSocketStream>();
  if (!stream->Attach(connection)) return nullptr;
  return stream;
}

}  // namespace zarn
