// POSIX TCP over IPv4 for the socket layer: a descriptor that holds -1 while closed, waits that
// another thread can cut short, sends that never raise SIGPIPE, and what each call ended with
// in the terms the socket layer reports. Nothing here writes traces.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace zarn {

// How a socket call ended.
enum class SocketStatus {
  kDone,
  kPeerClosed,    // the peer ended the connection (a read of 0 bytes)
  kTimedOut,      // ETIMEDOUT, or a receive deadline passed
  kAddressInUse,  // EADDRINUSE
  kBroken,        // ECONNRESET, ECONNABORTED, ENETRESET, EPIPE
  kInterrupted,   // another thread shut the socket down (Interrupt)
  kTransient,     // an accept that may succeed next time: the client went, no descriptors
  kFailed,        // anything else
};

// The status of a failed call's errno.
SocketStatus StatusOfErrno(int error);

// The IPv4 address (network order) of a dotted text; nullopt when it is none.
std::optional<std::uint32_t> ParseDottedAddress(const std::string& text);
// The first IPv4 address of a host name, or of a dotted text; nullopt when neither resolves.
std::optional<std::uint32_t> ResolveHost(const std::string& host);
inline constexpr std::uint32_t kLoopbackAddress = 0x0100007F;  // 127.0.0.1, network order

using SocketClock = std::chrono::steady_clock;

// The system's accept and close under every CTcpSocket, which tests replace to meet failures
// (and delays) that the system cannot be made to give on purpose. Until one is registered the
// system's own calls run.
class ISocketCalls {
 public:
  virtual ~ISocketCalls() = default;
  // accept4 on listener with SOCK_CLOEXEC: the new descriptor, or -1 with errno set.
  virtual int Accept(int listener);
  // close: 0, or -1 with errno set.
  virtual int Close(int fd);
};
// Registers calls (not owned; null restores the system's) before any socket thread runs;
// returns the previous one.
ISocketCalls* SetSocketCalls(ISocketCalls* calls);

// One TCP socket. Every operation belongs to the owning thread except Interrupt, which any
// thread may call: it shuts the connection down and wakes a waiter, but leaves the descriptor
// for its owner to close, so that a number the system reuses is never closed twice.
class CTcpSocket {
 public:
  CTcpSocket() = default;
  ~CTcpSocket() { Close(); }
  CTcpSocket(const CTcpSocket&) = delete;
  CTcpSocket& operator=(const CTcpSocket&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }

  // A new IPv4 stream socket in place of a closed one.
  SocketStatus Create();
  // Takes fd (an accepted connection) as this socket's descriptor.
  SocketStatus Attach(int fd);
  // Binds address and port (both network order).
  SocketStatus Bind(std::uint32_t address, std::uint16_t port);
  // Listens, non-blocking, so that an accept after a wait never blocks when the client has
  // gone meanwhile.
  SocketStatus Listen();
  SocketStatus Connect(std::uint32_t address, std::uint16_t port);

  // Sends every byte, looping over partial sends; sent is what went out.
  SocketStatus Send(const void* data, std::size_t length, std::size_t& sent);
  // Receives length bytes, looping until all arrived, the peer closes, a call fails or the
  // deadline (when one is set) passes; received is what arrived.
  SocketStatus Receive(void* buffer, std::size_t length, std::size_t& received);
  // Waits up to milliseconds for data or, while listening, a client.
  SocketStatus Wait(int milliseconds, bool& readable);
  // A pending client's connection; fd is -1 unless it succeeded.
  SocketStatus Accept(int& fd);
  // Receives must complete before deadline; nullopt lifts it.
  void SetReceiveDeadline(std::optional<SocketClock::time_point> deadline) {
    deadline_ = deadline;
  }

  // Any thread: the socket's reads, waits and sends end at once with kInterrupted or as if
  // the peer had closed.
  void Interrupt();
  // Closes the descriptor (and the wake pipe); false when close failed.
  bool Close();

  // The local port (host order) of a bound socket; 0 when unknown.
  std::uint16_t LocalPort() const;
  // The uid owning the peer's end of a loopback connection while that end is still
  // established, from the kernel's socket diagnostics or, failing those, /proc/net/tcp;
  // nullopt when it cannot be found (a peer that closed its end has no owner to find).
  std::optional<uid_t> LoopbackPeerUid() const;

 private:
  SocketStatus OpenWakePipe();
  // Polls the socket and the wake pipe; timeout -1 waits without end.
  SocketStatus Poll(int timeoutMilliseconds, bool& readable);
  int RemainingMilliseconds() const;

  int fd_ = -1;
  int wake_[2] = {-1, -1};
  bool interrupted_ = false;  // guarded by lock_
  std::optional<SocketClock::time_point> deadline_;
  mutable std::mutex lock_;  // Interrupt against Close
};

}  // namespace zarn
