// A repository server for tests on 127.0.0.1: a thread accepts one client, sends the reply it
// was given, and keeps everything the client sends until the client closes. A client over a
// connection opened to it sends and reads through the real socket layer.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "SocketFixture.h"
#include "diagram/Dib.h"
#include "platform/MemFile.h"
#include "services/RASocket.h"
#include "services/RepositoryClient.h"

namespace zarn::testing {

// Reply bytes in the socket encoding.
class Wire {
 public:
  Wire& Int(std::int32_t value) {
    bytes_ += Int32Bytes(value);
    return *this;
  }
  Wire& Byte(std::uint8_t value) {
    bytes_ += static_cast<char>(value);
    return *this;
  }
  Wire& String(const std::string& text) {
    Int(static_cast<std::int32_t>(text.size()));
    bytes_ += text;
    return *this;
  }
  Wire& Raw(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
  }
  const std::string& Bytes() const { return bytes_; }
  operator std::string() const { return bytes_; }

 private:
  std::string bytes_;
};

// The BMP file form of a 2 by 2 picture, as a server sends it.
inline std::string PictureBytes() {
  CDib dib(2, 2, 24);
  CMemFile file;
  EXPECT_EQ(dib.WriteBmp(file), ERR_NONE);
  const std::vector<unsigned char> bytes = file.Detach();
  return std::string(bytes.begin(), bytes.end());
}

class FakeRepositoryServer {
 public:
  // closeAfterReply: the server ends its sending side after the reply (the client then meets
  // the end of the connection); otherwise it stays open until the client closes.
  explicit FakeRepositoryServer(std::string reply, bool closeAfterReply = false)
      : reply_(std::move(reply)), closeAfterReply_(closeAfterReply) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size), 0);
    EXPECT_EQ(listen(listener_, 1), 0);
    port_ = std::to_string(ntohs(address.sin_port));
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakeRepositoryServer() { Join(); }

  // An active connection opened to this server.
  std::unique_ptr<CRARemoteConnection> Connect() {
    auto connection = std::make_unique<CRARemoteConnection>(false);
    EXPECT_EQ(connection->Open(port_.c_str(), "127.0.0.1"), ERR_NONE);
    return connection;
  }
  // Waits until the client has closed; everything it sent.
  const std::string& Received() {
    Join();
    return received_;
  }

 private:
  void Join() {
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
  }
  // Each wait is bounded, so that a client that never connects or closes fails the test
  // rather than hanging it.
  static bool Ready(int fd) {
    pollfd wait{fd, POLLIN, 0};
    return poll(&wait, 1, 10000) == 1;
  }
  void Serve() {
    if (!Ready(listener_)) return;
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    SendRaw(client, reply_);
    if (closeAfterReply_) shutdown(client, SHUT_WR);
    char buffer[4096];
    while (Ready(client)) {
      const ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      received_.append(buffer, static_cast<std::size_t>(n));
    }
    close(client);
  }

  std::string reply_;
  bool closeAfterReply_;
  int listener_ = -1;
  std::string port_;
  std::string received_;
  std::thread thread_;
};

// A client whose connection the test opened to a fake server.
class ConnectedRepositoryClient : public CRepositoryClient {
 public:
  explicit ConnectedRepositoryClient(std::unique_ptr<CRARemoteConnection> connection)
      : CRepositoryClient(std::move(connection)) {}
  using CRepositoryClient::Connection;
  // What a finished request leaves: the client closes, and the server sees the end.
  void Hang() { Connection().Close(); }
};

// Dialogs that record what they were asked and answer as the test says.
class ScriptedRepositoryDialogs final : public IRepositoryDialogs {
 public:
  ScriptedRepositoryDialogs() : previous_(SetRepositoryDialogs(this)) {}
  ~ScriptedRepositoryDialogs() override { SetRepositoryDialogs(previous_); }

  bool ChooseProjectToLink(CRARemoteConnection&, const std::string&, std::int32_t,
                           RepositoryProjectChoice& out) override {
    ++linkShown;
    if (!choice) return false;
    out = *choice;
    return true;
  }
  bool EditProjectProperties(CRARemoteConnection&, std::int32_t, const CReferenceKey& key,
                             RepositoryPermissions& out) override {
    ++propertiesShown;
    shownProjectId = key.GetProjectId();
    if (!permissions) return false;
    out = *permissions;
    return true;
  }
  void ShowProjectLocked(CDib* picture, const std::string& title,
                         const std::string& holder) override {
    ++lockedShown;
    lockedPicture = picture != nullptr && picture->HasHeader();
    lockedTitle = title;
    lockedHolder = holder;
  }

  std::optional<RepositoryProjectChoice> choice;
  std::optional<RepositoryPermissions> permissions;
  int linkShown = 0;
  int propertiesShown = 0;
  int lockedShown = 0;
  std::uint32_t shownProjectId = 0;
  bool lockedPicture = false;
  std::string lockedTitle;
  std::string lockedHolder;

 private:
  IRepositoryDialogs* previous_;
};

}  // namespace zarn::testing
