// Real loopback sockets for the socket layer's tests: a port the kernel chose, raw clients, and
// a connection accepted from one. Nothing leaves 127.0.0.1.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "services/RASocket.h"

namespace zarn::testing {

// A port the kernel handed out and that is free again.
inline std::string FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return std::to_string(ntohs(address.sin_port));
}

// A client socket connected to 127.0.0.1:port; -1 when it cannot connect.
inline int ConnectRaw(const std::string& port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(port)));
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

inline bool SendRaw(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Closes the socket so that the peer sees a reset, not an orderly end.
inline void ResetRaw(int fd) {
  linger hard{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  close(fd);
}

// The little-endian bytes of an int32.
inline std::string Int32Bytes(std::int32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i)
    bytes[static_cast<std::size_t>(i)] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
  return bytes;
}

// A message of the message server's wire format: the kind byte 1, the length, the text.
inline std::string Message(const std::string& text) {
  return std::string(1, '\x01') + Int32Bytes(static_cast<std::int32_t>(text.size())) + text;
}

// Whether the server closed the client: a read sees the end (or a reset) within timeout.
inline bool ClosedByServer(int fd, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  timeval limit{static_cast<time_t>(timeout.count() / 1000),
                static_cast<suseconds_t>(timeout.count() % 1000 * 1000)};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  char byte;
  const ssize_t n = recv(fd, &byte, 1, 0);
  return n == 0 || (n < 0 && errno == ECONNRESET);
}

// The socket layer's accept and close, made to fail or to wait on purpose while this lives.
// Whatever uses a socket is to stop before this goes.
class ScriptedSocketCalls final : public ISocketCalls {
 public:
  ScriptedSocketCalls() : previous_(SetSocketCalls(this)) {}
  ~ScriptedSocketCalls() override { SetSocketCalls(previous_); }
  ScriptedSocketCalls(const ScriptedSocketCalls&) = delete;
  ScriptedSocketCalls& operator=(const ScriptedSocketCalls&) = delete;

  // The next count accepts fail with error and take no client.
  void FailAccepts(int error, int count = 1) {
    std::lock_guard<std::mutex> hold(lock_);
    acceptError_ = error;
    acceptFailures_ = count;
  }
  // Accepts wait until ReleaseAccepts.
  void HoldAccepts() {
    std::lock_guard<std::mutex> hold(lock_);
    held_ = true;
  }
  void ReleaseAccepts() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      held_ = false;
    }
    released_.notify_all();
  }
  // The next count closes close their descriptor and report error all the same.
  void FailCloses(int error, int count = 1) {
    std::lock_guard<std::mutex> hold(lock_);
    closeError_ = error;
    closeFailures_ = count;
  }
  int AcceptsFailed() {
    std::lock_guard<std::mutex> hold(lock_);
    return acceptsFailed_;
  }
  int ClosesFailed() {
    std::lock_guard<std::mutex> hold(lock_);
    return closesFailed_;
  }

  int Accept(int listener) override {
    {
      std::unique_lock<std::mutex> hold(lock_);
      released_.wait(hold, [&] { return !held_; });
      if (acceptFailures_ > 0) {
        --acceptFailures_;
        ++acceptsFailed_;
        errno = acceptError_;
        return -1;
      }
    }
    return ISocketCalls::Accept(listener);
  }
  int Close(int fd) override {
    const int closed = ISocketCalls::Close(fd);
    std::lock_guard<std::mutex> hold(lock_);
    if (closed != 0 || closeFailures_ == 0) return closed;
    --closeFailures_;
    ++closesFailed_;
    errno = closeError_;
    return -1;
  }

 private:
  ISocketCalls* previous_;
  std::mutex lock_;
  std::condition_variable released_;
  bool held_ = false;
  int acceptError_ = 0, acceptFailures_ = 0, acceptsFailed_ = 0;
  int closeError_ = 0, closeFailures_ = 0, closesFailed_ = 0;
};

// A listening connection on a free loopback port, a raw client, and the connection the
// listener accepted from it.
struct AcceptedPair {
  CRARemoteConnection listener{true};
  std::unique_ptr<CRARemoteConnection> server;
  std::string port;
  int client = -1;

  AcceptedPair() {
    port = FreeLoopbackPort();
    EXPECT_EQ(listener.Open(port.c_str(), "127.0.0.1"), ERR_NONE);
    client = ConnectRaw(port);
    EXPECT_GE(client, 0);
    bool pending = false;
    EXPECT_EQ(listener.DataAvailable(5000, pending), ERR_NONE);
    CRARemoteConnection* accepted = nullptr;
    EXPECT_EQ(listener.Accept(accepted, 1), ERR_NONE);
    server.reset(accepted);
  }
  ~AcceptedPair() { CloseClient(); }
  void CloseClient() {
    if (client >= 0) close(client);
    client = -1;
  }
};

}  // namespace zarn::testing
