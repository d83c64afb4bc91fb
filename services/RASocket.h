// CRASocket wraps one TCP socket and CRARemoteConnection is a connection with an open state and
// a fixed role (passive: listens and accepts; active: sends and receives). Both return the
// remote-connection error numbers and trace every operation on standard output.
#pragma once

#include <chrono>
#include <optional>

#include "base/zARNPLError.h"
#include "platform/Socket.h"

namespace zarn {

class CRASocket {
 public:
  explicit CRASocket(bool passive);
  virtual ~CRASocket();
  CRASocket(const CRASocket&) = delete;
  CRASocket& operator=(const CRASocket&) = delete;

  // Passive: listens on port at host, a dotted local address (empty: 127.0.0.1; never every
  // address unless the caller names 0.0.0.0). Active: connects to port at host.
  error_t Open(const char* port, const char* host);
  error_t Close();
  // Sends all length bytes; length becomes the number sent.
  error_t Send(const void* data, int& length);
  // Receives length bytes; length becomes the number received.
  error_t Receive(void* buffer, int& length);
  error_t DataAvailable(int milliseconds, bool& available);
  // A pending client's socket, owned by the caller; null unless 0 is returned. A failure that
  // the next attempt may not see (the client went, descriptors ran out) leaves this open.
  error_t Accept(CRASocket*& accepted);
  // Takes handle (an accepted descriptor) as an open active socket.
  void Attach(int handle);

  // Any thread: a waiting or blocked call on this socket ends at once; the owner closes it.
  void Interrupt() { socket_.Interrupt(); }
  void SetReceiveDeadline(std::optional<SocketClock::time_point> deadline) {
    socket_.SetReceiveDeadline(deadline);
  }
  bool IsOpen() const { return open_; }
  bool IsPassive() const { return passive_; }
  int Handle() const { return socket_.Descriptor(); }
  const CTcpSocket& Socket() const { return socket_; }

 private:
  error_t OpenPassive(const char* port, std::uint16_t networkPort, const char* host);
  error_t OpenActive(const char* port, std::uint16_t networkPort, const char* host);
  // Closes after a failed call (with the close trace) and gives error.
  error_t FailWith(error_t error);

  CTcpSocket socket_;
  bool passive_;
  bool open_ = false;
};

class CRARemoteConnection {
 public:
  explicit CRARemoteConnection(bool passive);
  virtual ~CRARemoteConnection();
  CRARemoteConnection(const CRARemoteConnection&) = delete;
  CRARemoteConnection& operator=(const CRARemoteConnection&) = delete;

  error_t Open(const char* port, const char* host);
  error_t Close();
  error_t Send(const void* data, int& length);
  error_t Receive(void* buffer, int& length);
  error_t DataAvailable(int milliseconds, bool& available);
  // A new open active connection numbered number, owned by the caller; null on failure.
  error_t Accept(CRARemoteConnection*& accepted, int number);

  // Any thread: a call waiting or blocked on this connection ends at once (it fails and the
  // connection's own thread closes it).
  void Interrupt();
  void SetReceiveDeadline(std::optional<SocketClock::time_point> deadline);

  bool IsOpen() const { return open_; }
  bool IsPassive() const { return passive_; }
  int GetNumber() const { return number_; }
  // The open socket; null while closed.
  const CRASocket* Socket() const { return socket_; }

 private:
  // Closes after a failed call and gives error.
  error_t FailWith(const char* trace, error_t error);

  int number_ = 0;
  bool open_ = false;
  CRASocket* socket_ = nullptr;
  bool passive_;
  // Interrupt may come from another thread while this one opens or closes.
  std::mutex socketLock_;
};

}  // namespace zarn
