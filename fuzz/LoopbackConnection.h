// A loopback connection per fuzz input: the input sent by a raw client that then closes, and
// the accepted connection that the target reads it from.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "services/RASocket.h"

namespace zarn::fuzz {

// The accepted connection holding data followed by the peer's end; null when the input is
// larger than the loopback buffers take without a reader.
inline std::unique_ptr<CRARemoteConnection> ConnectionHolding(const std::uint8_t* data,
                                                              std::size_t size) {
  static CRARemoteConnection listener(true);
  static std::string port;
  if (!listener.IsOpen()) {
    for (int attempt = 0; attempt < 100 && !listener.IsOpen(); ++attempt) {
      port = std::to_string(20000 + (getpid() * 7 + attempt) % 40000);
      listener.Open(port.c_str(), "127.0.0.1");
    }
    Check(listener.IsOpen());
  }
  if (size > 60000) return nullptr;
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(port)));
  Check(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
  for (std::size_t sent = 0; sent < size;) {
    const ssize_t n = send(client, data + sent, size - sent, MSG_NOSIGNAL);
    Check(n > 0);
    sent += static_cast<std::size_t>(n);
  }
  close(client);
  bool pending = false;
  Check(listener.DataAvailable(5000, pending) == ERR_NONE && pending);
  CRARemoteConnection* accepted = nullptr;
  Check(listener.Accept(accepted, 1) == ERR_NONE);
  return std::unique_ptr<CRARemoteConnection>(accepted);
}

}  // namespace zarn::fuzz
