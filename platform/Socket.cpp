// CTcpSocket over POSIX sockets, poll and a wake pipe; the peer's uid from the kernel's socket
// diagnostics or /proc/net/tcp.
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace zarn {
namespace {

// Both values arrive in network order and are stored as they are, without htonl or htons.
sockaddr_in MakeAddress(std::uint32_t address, std::uint16_t port) {
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_addr.s_addr = address;
  in.sin_port = port;
  return in;
}

// Adds the flag to those already set, so the descriptor's other status flags survive.
bool SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool Endpoints(int fd, sockaddr_in& local, sockaddr_in& peer) {
  socklen_t size = sizeof local;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) return false;
  size = sizeof peer;
  return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0 &&
         local.sin_family == AF_INET && peer.sin_family == AF_INET;
}

// Asks the kernel for the socket whose source is the peer's end and whose destination is ours.
std::optional<uid_t> DiagnosticsUid(const sockaddr_in& local, const sockaddr_in& peer) {
  const int link = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (link < 0) return std::nullopt;
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  // The ends are swapped on purpose: the socket looked up is the peer's own, so its source is our
  // peer and its destination our local end. Ports and addresses stay in network order, as the
  // request wants them.
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST;
  message.request.sdiag_family = AF_INET;
  message.request.sdiag_protocol = IPPROTO_TCP;
  // Only a connected socket still names its owner: once the peer closed its end, the kernel
  // reports the orphaned or time-wait socket as root's.
  message.request.idiag_states = 1u << TCP_ESTABLISHED;
  message.request.id.idiag_sport = peer.sin_port;
  message.request.id.idiag_dport = local.sin_port;
  message.request.id.idiag_src[0] = peer.sin_addr.s_addr;
  message.request.id.idiag_dst[0] = local.sin_addr.s_addr;
  // Without a cookie the kernel matches by the addresses and ports alone.
  message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  std::optional<uid_t> uid;
  if (send(link, &message, sizeof message, 0) == static_cast<ssize_t>(sizeof message)) {
    alignas(nlmsghdr) char reply[8192];
    const ssize_t got = recv(link, reply, sizeof reply, 0);
    int left = static_cast<int>(got);
    for (auto* header = reinterpret_cast<nlmsghdr*>(reply); got > 0 && NLMSG_OK(header, left);
         header = NLMSG_NEXT(header, left)) {
      // An error reply has another type and leaves uid empty, so that LoopbackPeerUid goes on to
      // the /proc table.
      if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY) break;
      if (header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) break;
      const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
      if (found->idiag_state == TCP_ESTABLISHED && found->id.idiag_sport == peer.sin_port &&
          found->id.idiag_dport == local.sin_port &&
          found->id.idiag_src[0] == peer.sin_addr.s_addr) {
        uid = found->idiag_uid;
        break;
      }
    }
  }
  close(link);
  return uid;
}

// "ADDR:PORT" as /proc/net/tcp prints an IPv4 end: the address's stored bytes as one hex word.
std::string ProcEndpoint(const sockaddr_in& end) {
  char text[32];
  std::snprintf(text, sizeof text, "%08X:%04X", static_cast<unsigned>(end.sin_addr.s_addr),
                static_cast<unsigned>(ntohs(end.sin_port)));
  return text;
}

// The state column of an established connection.
constexpr const char* kProcEstablished = "01";

std::optional<uid_t> ProcNetUid(const sockaddr_in& local, const sockaddr_in& peer) {
  std::ifstream table("/proc/net/tcp");
  const std::string peerEnd = ProcEndpoint(peer), localEnd = ProcEndpoint(local);
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, source, destination, state, queues, timer, retransmits;
    unsigned long uid = 0;
    if (!(fields >> slot >> source >> destination >> state >> queues >> timer >> retransmits >>
          uid))
      continue;
    // The row wanted is the peer's, so its source column holds the peer's end; our own socket's
    // row has the two the other way round.
    if (source == peerEnd && destination == localEnd && state == kProcEstablished)
      return static_cast<uid_t>(uid);
  }
  return std::nullopt;
}

ISocketCalls g_systemCalls;
// Never null: SetSocketCalls puts g_systemCalls in place of null, so Accept and Close can call
// through it unchecked.
std::atomic<ISocketCalls*> g_calls{&g_systemCalls};

}  // namespace

// On Linux the new descriptor does not inherit the listener's O_NONBLOCK, so an accepted
// connection starts out blocking.
int ISocketCalls::Accept(int listener) { return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC); }

int ISocketCalls::Close(int fd) { return ::close(fd); }

ISocketCalls* SetSocketCalls(ISocketCalls* calls) {
  return g_calls.exchange(calls != nullptr ? calls : &g_systemCalls);
}

SocketStatus StatusOfErrno(int error) {
  switch (error) {
    case ETIMEDOUT: return SocketStatus::kTimedOut;
    case EADDRINUSE: return SocketStatus::kAddressInUse;
    case ECONNRESET:
    case ECONNABORTED:
    case ENETRESET:
    case EPIPE: return SocketStatus::kBroken;
    default: return SocketStatus::kFailed;
  }
}

std::optional<std::uint32_t> ParseDottedAddress(const std::string& text) {
  in_addr address{};
  if (inet_pton(AF_INET, text.c_str(), &address) != 1) return std::nullopt;
  return address.s_addr;
}

std::optional<std::uint32_t> ResolveHost(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (!host.empty() && getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found) {
    const std::uint32_t address =
        reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return address;
  }
  return ParseDottedAddress(host);
}

// --- CTcpSocket --------------------------------------------------------------------------------

SocketStatus CTcpSocket::OpenWakePipe() {
  // Non-blocking, so that the write in Interrupt, made with lock_ held, can never stall.
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) == 0) return SocketStatus::kDone;
  wake_[0] = wake_[1] = -1;
  return StatusOfErrno(errno);
}

SocketStatus CTcpSocket::Create() {
  Close();
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return StatusOfErrno(errno);
  return Attach(fd);
}

// Owns fd from the call on, even on failure: when no wake pipe can be made, fd is closed here and
// the caller must not close it again. The old socket is closed before the pipe is opened, because
// Close would otherwise close the new pipe. fd_ is set last, under lock_, so an Interrupt that
// sees an open descriptor also finds a pipe to write to.
SocketStatus CTcpSocket::Attach(int fd) {
  Close();
  const SocketStatus piped = OpenWakePipe();
  if (piped != SocketStatus::kDone) {
    ::close(fd);
    return piped;
  }
  std::lock_guard<std::mutex> hold(lock_);
  fd_ = fd;
  interrupted_ = false;
  return SocketStatus::kDone;
}

SocketStatus CTcpSocket::Bind(std::uint32_t address, std::uint16_t port) {
  // A port left in TIME_WAIT by the last server can be listened on again at once.
  const int on = 1;
  setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in in = MakeAddress(address, port);
  if (bind(fd_, reinterpret_cast<const sockaddr*>(&in), sizeof in) != 0) return StatusOfErrno(errno);
  return SocketStatus::kDone;
}

SocketStatus CTcpSocket::Listen() {
  if (listen(fd_, SOMAXCONN) != 0 || !SetNonBlocking(fd_)) return StatusOfErrno(errno);
  return SocketStatus::kDone;
}

SocketStatus CTcpSocket::Connect(std::uint32_t address, std::uint16_t port) {
  const sockaddr_in in = MakeAddress(address, port);
  while (connect(fd_, reinterpret_cast<const sockaddr*>(&in), sizeof in) != 0) {
    if (errno != EINTR) return StatusOfErrno(errno);
  }
  return SocketStatus::kDone;
}

// Uses neither the receive deadline nor the wake pipe; a send blocked here is ended by the
// shutdown in Interrupt. On failure sent still tells how many bytes the kernel took before it.
SocketStatus CTcpSocket::Send(const void* data, std::size_t length, std::size_t& sent) {
  sent = 0;
  const char* bytes = static_cast<const char*>(data);
  while (sent < length) {
    // MSG_NOSIGNAL turns a lost peer into EPIPE, which StatusOfErrno reports as kBroken.
    const ssize_t n = send(fd_, bytes + sent, length - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return StatusOfErrno(errno);
    }
    sent += static_cast<std::size_t>(n);
  }
  return SocketStatus::kDone;
}

int CTcpSocket::RemainingMilliseconds() const {
  if (!deadline_) return -1;
  // Rounded up, so that 0.4 ms left becomes 1 and not 0, which would end the wait before the
  // deadline.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - SocketClock::now());
  if (left.count() <= 0) return 0;
  return left.count() > INT_MAX ? INT_MAX : static_cast<int>(left.count());
}

// Each pass polls first, so Interrupt can end the wait, and works out the time left afresh, so the
// deadline covers the whole length and not each piece. A deadline already past still polls once
// with 0, which lets bytes that have arrived be read. When it ends early, the first received bytes
// of the buffer are valid.
SocketStatus CTcpSocket::Receive(void* buffer, std::size_t length, std::size_t& received) {
  received = 0;
  char* bytes = static_cast<char*>(buffer);
  while (received < length) {
    bool readable = false;
    const int timeout = RemainingMilliseconds();
    const SocketStatus waited = Poll(timeout, readable);
    if (waited != SocketStatus::kDone) return waited;
    if (!readable) return SocketStatus::kTimedOut;
    const ssize_t n = recv(fd_, bytes + received, length - received, 0);
    if (n == 0) return SocketStatus::kPeerClosed;
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return StatusOfErrno(errno);
    }
    received += static_cast<std::size_t>(n);
  }
  return SocketStatus::kDone;
}

// A timeout is kDone with readable false; Receive turns that into kTimedOut, while Wait passes it
// on. The wake byte is never read, so after an Interrupt each later poll ends with kInterrupted
// until the socket is closed or replaced.
SocketStatus CTcpSocket::Poll(int timeoutMilliseconds, bool& readable) {
  readable = false;
  pollfd watched[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
  const auto until = SocketClock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  for (;;) {
    const int n = poll(watched, 2, timeoutMilliseconds);
    if (n < 0 && errno == EINTR) {
      if (timeoutMilliseconds >= 0) {
        // A signal must not restart the full wait: of 100 ms, one after 40 ms leaves 60. An
        // endless wait keeps its -1.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - SocketClock::now());
        timeoutMilliseconds = left.count() > 0 ? static_cast<int>(left.count()) : 0;
      }
      continue;
    }
    if (n < 0) return StatusOfErrno(errno);
    // Checked before the socket, which the shutdown makes readable too; the other order would
    // report an interrupt as data or a closed peer.
    if (watched[1].revents != 0) return SocketStatus::kInterrupted;
    if (watched[0].revents & POLLNVAL) return SocketStatus::kFailed;
    // An error or hang-up is readable too: the next read reports it.
    readable = watched[0].revents != 0;
    return SocketStatus::kDone;
  }
}

SocketStatus CTcpSocket::Wait(int milliseconds, bool& readable) {
  // A negative time becomes 0, as -1 would make Poll wait without end.
  return Poll(milliseconds < 0 ? 0 : milliseconds, readable);
}

SocketStatus CTcpSocket::Accept(int& fd) {
  fd = -1;
  const int accepted = g_calls.load()->Accept(fd_);
  if (accepted >= 0) {
    fd = accepted;
    return SocketStatus::kDone;
  }
  // These errors concern one client or a passing shortage, not the listener, so the caller may try
  // again. ECONNABORTED is therefore transient here, though StatusOfErrno calls it kBroken.
  switch (errno) {
    case EAGAIN:
#if EAGAIN != EWOULDBLOCK
    // Where the two numbers are equal, a second case label would not compile.
    case EWOULDBLOCK:
#endif
    case ECONNABORTED:
    case EINTR:
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
    case EPROTO: return SocketStatus::kTransient;
    default: return StatusOfErrno(errno);
  }
}

// Holding lock_ keeps Close from releasing the descriptor between the check and the shutdown, when
// its number might already belong to something else. Later calls on the same descriptor do
// nothing, so its pipe gets at most one byte.
void CTcpSocket::Interrupt() {
  std::lock_guard<std::mutex> hold(lock_);
  if (fd_ < 0 || interrupted_) return;
  interrupted_ = true;
  // The wake byte first: a poll that the shutdown wakes must already see it.
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(wake_[1], &byte, 1);
  shutdown(fd_, SHUT_RDWR);
}

// May be called again at will: a closed socket returns true. Whatever close reports, fd_ becomes
// -1 and is not retried.
bool CTcpSocket::Close() {
  std::lock_guard<std::mutex> hold(lock_);
  if (fd_ < 0) return true;
  // Linux has released the descriptor even when close ends with EINTR, so that counts as closed; a
  // retry could hit a reused number.
  const bool closed = g_calls.load()->Close(fd_) == 0 || errno == EINTR;
  for (int& end : wake_) {
    if (end >= 0) ::close(end);
    end = -1;
  }
  fd_ = -1;
  interrupted_ = false;
  return closed;
}

// After a bind to port 0 this is the port the kernel picked.
std::uint16_t CTcpSocket::LocalPort() const {
  sockaddr_in local{};
  socklen_t size = sizeof local;
  if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
  return ntohs(local.sin_port);
}

std::optional<uid_t> CTcpSocket::LoopbackPeerUid() const {
  sockaddr_in local{}, peer{};
  if (fd_ < 0 || !Endpoints(fd_, local, peer)) return std::nullopt;
  if (std::optional<uid_t> uid = DiagnosticsUid(local, peer)) return uid;
  return ProcNetUid(local, peer);
}

}  // namespace zarn
