// What the data stream needs of a socket stream: the typed primitives over a connection and
// the measure-only count. The socket layer implements it and registers a factory at start-up.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace zarn {

class CTextBuffer;
class CRARemoteConnection;

// Typed values on a TCP connection, in the data stream's byte layout. Every failure raises
// CzARNPLError with the connection's error number (201 when there is no connection).
class ISocketStreamPort {
 public:
  virtual ~ISocketStreamPort() = default;

  virtual void WriteDouble(double value) = 0;
  virtual void WriteInt(std::int32_t value) = 0;
  virtual void WriteByte(int value) = 0;  // the low byte
  // Sends the bytes; in measure-only mode only counts them (and returns the length), else 0.
  virtual int Write(const void* data, int length) = 0;
  // An int32 length, then the bytes.
  virtual void WriteString(std::string_view text) = 0;

  virtual void ReadDouble(double& value) = 0;
  virtual void ReadInt(std::int32_t& value) = 0;
  virtual void ReadByte(std::uint8_t& value) = 0;
  // Receives exactly `length` bytes and returns the number received.
  virtual int Read(void* buffer, int length) = 0;
  // An int32 length, then that many bytes; a negative length is refused before anything is
  // allocated.
  virtual void ReadString(CTextBuffer& text) = 0;

  // While on, writes send nothing and only add their size to the count; switching on resets it.
  virtual void SetMeasureOnly(bool on) = 0;
  virtual int GetCount() const = 0;
};

// Makes a socket stream attached to `connection`; registered by the socket layer.
using SocketStreamFactory = std::unique_ptr<ISocketStreamPort> (*)(CRARemoteConnection* connection);
// Registers `factory` (null removes it) and returns the previous one.
SocketStreamFactory SetSocketStreamFactory(SocketStreamFactory factory);

}  // namespace zarn
