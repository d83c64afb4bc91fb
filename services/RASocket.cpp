// CRASocket and CRARemoteConnection over the platform's TCP socket, with their trace lines.
#include "services/RASocket.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace zarn {
namespace {

// Carries a remote connection over TCP in two layers, tracing each step to standard output and
// flushing at once so that the lines show even if the process then blocks. CRARemoteConnection
// owns a heap-allocated CRASocket, which wraps the platform socket and turns its status into an
// error_t. A passive object listens and hands out active ones through Accept; only active
// connections send and receive. Most failures close both layers, so a caller must open again
// before going on. A mutex guards the socket pointer, so that Interrupt can run while another
// thread closes the connection.
void Trace(const char* line) {
  std::fputs(line, stdout);
  std::fflush(stdout);
}

template <typename... Args>
void TraceFormat(const char* format, Args... args) {
  // The arguments must match the format by hand. Outside text such as a host name goes in only as
  // an argument, never as the format.
  std::printf(format, args...);
  std::fflush(stdout);
}

// The port in network order; 0 for a text that is not a whole decimal number from 1 to 65535.
std::uint16_t ParsePort(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  const char* end = text + std::strlen(text);
  unsigned value = 0;
  const auto [stop, error] = std::from_chars(text, end, value);
  // "8080" passes; "80x" stops before the end, "-1" is not read as unsigned, and "70000" is out of
  // range, so each gives 0. No valid port becomes 0 in network order, so 0 can stand for failure.
  if (error != std::errc() || stop != end || value == 0 || value > 65535) return 0;
  return htons(static_cast<std::uint16_t>(value));
}

// The error of a failed send or receive: broken, timed out, or other.
error_t TransferError(SocketStatus status, error_t other) {
  switch (status) {
    case SocketStatus::kBroken:
    case SocketStatus::kInterrupted: return ERR_REMOTE_CONNECTION_BROKEN;
    case SocketStatus::kTimedOut: return ERR_REMOTE_TIMEOUT;
    default: return other;
  }
}

}  // namespace

// --- CRASocket ---------------------------------------------------------------------------------

CRASocket::CRASocket(bool passive) : passive_(passive) {}

CRASocket::~CRASocket() {
  if (open_) Close();
}

// An object that is already open is closed and opened anew. open_ is set only after the last step,
// which is why the two helpers close socket_ directly on failure: Close would return early while
// open_ is false.
error_t CRASocket::Open(const char* port, const char* host) {
  Trace("CRASocket::Open() called\n");
  if (open_) Close();
  const std::uint16_t networkPort = ParsePort(port);
  // This check also stops a null port before the helpers print it with %s.
  if (networkPort == 0) {
    Trace("CRASocket::Open() Invalid port number\n");
    return ERR_INCORRECT_CONNECTION_TYPE;
  }
  if (socket_.Create() != SocketStatus::kDone) {
    Trace("CRASocket::Open() Socket creation failed\n");
    return ERR_REMOTE_OPEN_FAILED;
  }
  Trace("CRASocket::Open() Socket created\n");
  const error_t opened = passive_ ? OpenPassive(port, networkPort, host)
                                  : OpenActive(port, networkPort, host);
  if (opened != ERR_NONE) return opened;
  open_ = true;
  Trace("CRASocket::Open() Connection opened\n");
  return ERR_NONE;
}

error_t CRASocket::OpenPassive(const char* port, std::uint16_t networkPort, const char* host) {
  TraceFormat("CRASocket::Open() Opening passive socket to listen on port %s\n", port);
  // Without a host the socket listens on the loopback address only, so other machines can connect
  // only when a host is given. The host must be a dotted address; one that does not parse is
  // reported as a failed bind.
  std::optional<std::uint32_t> address =
      host == nullptr || *host == '\0' ? kLoopbackAddress : ParseDottedAddress(host);
  if (!address || socket_.Bind(*address, networkPort) != SocketStatus::kDone) {
    Trace("CRASocket::Open() Socket bind failed\n");
    socket_.Close();
    return ERR_REMOTE_OPEN_FAILED;
  }
  if (socket_.Listen() != SocketStatus::kDone) {
    Trace("CRASocket::Open() Socket listen failed\n");
    socket_.Close();
    return ERR_REMOTE_OPEN_FAILED;
  }
  return ERR_NONE;
}

error_t CRASocket::OpenActive(const char* port, std::uint16_t networkPort, const char* host) {
  // Printing a null pointer with %s is undefined, so a null host becomes an empty name before it
  // is traced and resolved.
  const char* name = host != nullptr ? host : "";
  TraceFormat("CRASocket::Open() Opening active socket to '%s' on port %s\n", name, port);
  const std::optional<std::uint32_t> address = ResolveHost(name);
  if (!address) {
    TraceFormat("CRASocket::Open() Can't resolve host addr %s\n", name);
    socket_.Close();
    return ERR_REMOTE_ADDRESS;
  }
  const SocketStatus connected = socket_.Connect(*address, networkPort);
  if (connected != SocketStatus::kDone) {
    Trace("CRASocket::Open() Unable to connect\n");
    socket_.Close();
    // A timeout and an address in use keep errors of their own; all other connect failures share
    // ERR_REMOTE_OPEN_FAILED.
    if (connected == SocketStatus::kTimedOut) return ERR_REMOTE_TIMEOUT;
    if (connected == SocketStatus::kAddressInUse) return ERR_INCORRECT_CONNECTION_TYPE;
    return ERR_REMOTE_OPEN_FAILED;
  }
  return ERR_NONE;
}

error_t CRASocket::Close() {
  Trace("CRASocket::Close() called\n");
  if (!open_) return ERR_NONE;
  // Cleared before the platform close, so a failed close is reported once and not tried again by
  // the destructor.
  open_ = false;
  return socket_.Close() ? ERR_NONE : ERR_REMOTE_CLOSE_FAILED;
}

// Drops the result of Close, so the caller sees the error that started the failure and not one
// from the cleanup.
error_t CRASocket::FailWith(error_t error) {
  Close();
  return error;
}

// length is the number of bytes to send on entry and the number sent on return. Zero or less
// succeeds without touching the socket and returns 0. After a failure it is 0, even if part of the
// data had gone out, and the socket is closed.
error_t CRASocket::Send(const void* data, int& length) {
  Trace("CRASocket::Send() called\n");
  std::size_t sent = 0;
  const SocketStatus status =
      length > 0 ? socket_.Send(data, static_cast<std::size_t>(length), sent) : SocketStatus::kDone;
  length = static_cast<int>(sent);
  if (status == SocketStatus::kDone) return ERR_NONE;
  Trace("CRASocket::Send() has failed\n");
  length = 0;
  return FailWith(TransferError(status, ERR_REMOTE_SEND_FAILED));
}

error_t CRASocket::Receive(void* buffer, int& length) {
  Trace("CRASocket::Receive() called\n");
  std::size_t received = 0;
  const SocketStatus status = length > 0
                                  ? socket_.Receive(buffer, static_cast<std::size_t>(length), received)
                                  : SocketStatus::kDone;
  // Unlike Send, a failure leaves here the count of bytes that socket_ reported before it failed.
  length = static_cast<int>(received);
  if (status == SocketStatus::kDone) return ERR_NONE;
  if (status == SocketStatus::kPeerClosed) {
    Trace("CRASocket::Receive() connection closed by remote site\n");
    return FailWith(ERR_REMOTE_CONNECTION_CLOSED);
  }
  Trace("CRASocket::Receive() has failed\n");
  return FailWith(TransferError(status, ERR_REMOTE_RECEIVE_FAILED));
}

error_t CRASocket::DataAvailable(int milliseconds, bool& available) {
  available = false;
  // Running out of time without data is not told apart here: the answer is in available, and any
  // status but kDone closes the socket as broken.
  if (socket_.Wait(milliseconds, available) == SocketStatus::kDone) return ERR_NONE;
  Trace("CRASocket::DataAvailable() has failed\n");
  return FailWith(ERR_REMOTE_CONNECTION_BROKEN);
}

error_t CRASocket::Accept(CRASocket*& accepted) {
  accepted = nullptr;
  Trace("CRASocket::Accept() called, waiting for incomming connection\n");
  int handle = -1;
  const SocketStatus status = socket_.Accept(handle);
  if (status != SocketStatus::kDone) {
    Trace("CRASocket::Accept() failed to accept connection\n");
    // A transient failure concerns one incoming connection, so the listening socket stays open for
    // the next Accept; any other status closes it.
    if (status == SocketStatus::kTransient) return ERR_REMOTE_ACCEPT_FAILED;
    return FailWith(ERR_REMOTE_ACCEPT_FAILED);
  }
  accepted = new (std::nothrow) CRASocket(false);
  if (accepted == nullptr) {
    // The accepted handle has no owner yet, so a local CTcpSocket takes it over instead of leaving
    // it open with nobody to close it. The listening socket is not affected.
    CTcpSocket orphan;
    orphan.Attach(handle);
    return ERR_CREATION;
  }
  accepted->Attach(handle);
  if (!accepted->IsOpen()) {
    delete accepted;
    accepted = nullptr;
    return ERR_REMOTE_ACCEPT_FAILED;
  }
  Trace("CRASocket::Accept() accepted connection\n");
  return ERR_NONE;
}

void CRASocket::Attach(int handle) {
  if (open_) Close();
  // An attached handle is an established connection, so the object becomes active whatever it was
  // built as.
  passive_ = false;
  open_ = socket_.Attach(handle) == SocketStatus::kDone;
}

// --- CRARemoteConnection -----------------------------------------------------------------------

CRARemoteConnection::CRARemoteConnection(bool passive) : passive_(passive) {}

CRARemoteConnection::~CRARemoteConnection() {
  if (open_) Close();
  Trace("CRARemoteConnection::~CRARemoteConnection() called\n");
}

error_t CRARemoteConnection::Open(const char* port, const char* host) {
  Trace("CRARemoteConnection::Open() Called\n");
  // Unlike CRASocket::Open, which replaces an open connection, this refuses and leaves the
  // existing one alone.
  if (open_) return ERR_REMOTE_CONNECTION_OPEN;
  auto* socket = new (std::nothrow) CRASocket(passive_);
  if (socket == nullptr) return ERR_CREATION;
  const error_t opened = socket->Open(port, host);
  if (opened != ERR_NONE) {
    Trace("CRARemoteConnection::Open has failed\n");
    delete socket;
    return opened;
  }
  Trace("CRARemoteConnection::Open has succeeded\n");
  // The socket is published only once fully open. Until then Interrupt finds a null pointer and
  // does nothing.
  std::lock_guard<std::mutex> hold(socketLock_);
  socket_ = socket;
  open_ = true;
  return ERR_NONE;
}

error_t CRARemoteConnection::Close() {
  TraceFormat("CRARemoteConnection::Close() Called, connection %d\n", number_);
  if (!open_) return ERR_REMOTE_CONNECTION_CLOSED;
  CRASocket* socket = nullptr;
  {
    // The pointer is detached under the lock and the socket closed and deleted after it. An
    // Interrupt already running finishes first, and a later one sees null, so neither touches a
    // deleted socket.
    std::lock_guard<std::mutex> hold(socketLock_);
    socket = socket_;
    socket_ = nullptr;
    open_ = false;
  }
  // If the socket already closed itself after a failure, this returns ERR_NONE.
  const error_t closed = socket->Close();
  delete socket;
  return closed;
}

error_t CRARemoteConnection::FailWith(const char* trace, error_t error) {
  Trace(trace);
  // The CRASocket has usually closed itself by now; this Close frees the object and marks the
  // connection closed.
  if (open_) Close();
  return error;
}

error_t CRARemoteConnection::Send(const void* data, int& length) {
  Trace("CRARemoteConnection::Send() Called\n");
  if (!open_) return ERR_REMOTE_CONNECTION_CLOSED;
  // A listening connection carries no data itself; that goes through the connections it accepts.
  // The refusal leaves it open.
  if (passive_) return ERR_REMOTE_CONNECTION_TYPE;
  const error_t sent = socket_->Send(data, length);
  if (sent == ERR_NONE) return ERR_NONE;
  return FailWith("CRARemoteConnection::Send() has failed\n", sent);
}

error_t CRARemoteConnection::Receive(void* buffer, int& length) {
  Trace("CRARemoteConnection::Receive() Called\n");
  if (!open_) return ERR_REMOTE_CONNECTION_CLOSED;
  if (passive_) return ERR_REMOTE_CONNECTION_TYPE;
  const error_t received = socket_->Receive(buffer, length);
  if (received == ERR_NONE) return ERR_NONE;
  return FailWith("CRARemoteConnection::Receive() has failed\n", received);
}

error_t CRARemoteConnection::DataAvailable(int milliseconds, bool& available) {
  available = false;
  if (!open_) return ERR_REMOTE_CONNECTION_CLOSED;
  const error_t waited = socket_->DataAvailable(milliseconds, available);
  if (waited == ERR_NONE) return ERR_NONE;
  return FailWith("CRARemoteConnection::DataAvailable() has failed\n", waited);
}

// On success the caller owns accepted and must delete it; on failure it is null. number only
// labels the new connection, for instance in the trace of its Close.
error_t CRARemoteConnection::Accept(CRARemoteConnection*& accepted, int number) {
  TraceFormat("CRARemoteConnection::Accept() Called connection %d\n", number);
  accepted = nullptr;
  if (!open_) return ERR_REMOTE_CONNECTION_CLOSED;
  if (!passive_) return ERR_REMOTE_CONNECTION_TYPE;
  CRASocket* socket = nullptr;
  const error_t result = socket_->Accept(socket);
  if (result != ERR_NONE) {
    Trace("CRARemoteConnection::Accept() failed to accept\n");
    // A transient failure leaves the listening socket open, and so this connection.
    if (!socket_->IsOpen()) Close();
    return result;
  }
  Trace("CRARemoteConnection::Accept() accepted connection\n");
  auto* connection = new (std::nothrow) CRARemoteConnection(false);
  if (connection == nullptr) {
    // Deleting the socket also closes the connection just accepted, through its destructor.
    delete socket;
    return ERR_CREATION;
  }
  // No lock is needed, as no other thread can know the new object yet.
  connection->socket_ = socket;
  connection->open_ = socket->IsOpen();
  connection->number_ = number;
  accepted = connection;
  return ERR_NONE;
}

void CRARemoteConnection::Interrupt() {
  // Holding the lock during the call keeps Close from deleting the socket in the middle of it.
  std::lock_guard<std::mutex> hold(socketLock_);
  if (socket_ != nullptr) socket_->Interrupt();
}

void CRARemoteConnection::SetReceiveDeadline(std::optional<SocketClock::time_point> deadline) {
  // Reads the pointer without the lock, so this belongs on the thread that opens and closes the
  // connection. Without a socket the deadline is dropped, not kept for a later Open.
  if (socket_ != nullptr) socket_->SetReceiveDeadline(deadline);
}

}  // namespace zarn
