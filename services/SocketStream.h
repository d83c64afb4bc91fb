// CSocketStream: typed values over a remote connection in the data stream's byte layout
// (little-endian, strings counted by an int32), with the measure-only count the data stream
// sizes its blocks with. Every failure raises CzARNPLError with the connection's error number.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/SocketStreamPort.h"

namespace zarn {

class CRARemoteConnection;
class CTextBuffer;

class CSocketStream : public ISocketStreamPort {
 public:
  // The longest string a read accepts unless the owner sets another limit.
  static constexpr std::int32_t kDefaultMaxStringLength = 64 * 1024 * 1024;

  CSocketStream() = default;
  ~CSocketStream() override;
  CSocketStream(const CSocketStream&) = delete;
  CSocketStream& operator=(const CSocketStream&) = delete;

  // Forgets the previous connection; takes connection (not owned) when it is open, and turns
  // measure-only off. False, with no connection, otherwise.
  bool Attach(CRARemoteConnection* connection);
  // Forgets the connection without closing it; whether there was one.
  bool Detach();
  CRARemoteConnection* GetConnection() const { return connection_; }

  // A received string longer than this is refused (207) and the connection closed, before
  // anything is allocated.
  void SetMaxStringLength(std::int32_t length) { maxStringLength_ = length < 0 ? 0 : length; }

  void WriteDouble(double value) override;
  void WriteInt(std::int32_t value) override;
  void WriteByte(int value) override;
  int Write(const void* data, int length) override;
  void WriteString(std::string_view text) override;

  void ReadDouble(double& value) override;
  void ReadInt(std::int32_t& value) override;
  void ReadByte(std::uint8_t& value) override;
  int Read(void* buffer, int length) override;
  void ReadString(CTextBuffer& text) override;
  // A new NUL-terminated text of the received length, owned by the caller (delete[]).
  void ReadStringAlloc(char*& text);

  void SetMeasureOnly(bool on) override;
  int GetCount() const override { return count_; }
  bool IsMeasureOnly() const { return measureOnly_; }

 private:
  void Send(const void* data, int length);
  void Receive(void* buffer, int length);
  // The length of a received string, refused when negative or above the limit.
  std::int32_t ReadStringLength();

  CRARemoteConnection* connection_ = nullptr;
  bool measureOnly_ = false;
  int count_ = 0;
  std::int32_t maxStringLength_ = kDefaultMaxStringLength;
};

// The socket stream factory of the data stream: a stream on connection, or null when the
// connection is not open.
std::unique_ptr<ISocketStreamPort> MakeSocketStream(CRARemoteConnection* connection);

}  // namespace zarn
