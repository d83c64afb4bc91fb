// CTcpSocket on loopback: a closed socket holds -1, the peer's uid is found only while its
// end is connected, an interrupt wakes a waiter and stays in force until the owner closes.
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace zarn {
namespace {

// A listening socket on a kernel-chosen loopback port and a raw client connected to it.
struct Listening {
  CTcpSocket listener;
  int client = -1;
  Listening() {
    EXPECT_EQ(listener.Create(), SocketStatus::kDone);
    EXPECT_EQ(listener.Bind(kLoopbackAddress, 0), SocketStatus::kDone);
    EXPECT_EQ(listener.Listen(), SocketStatus::kDone);
    client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = kLoopbackAddress;
    address.sin_port = htons(listener.LocalPort());
    EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  ~Listening() {
    if (client >= 0) close(client);
  }
};

TEST(TcpSocket, AClosedSocketHoldsMinusOne) {
  CTcpSocket socket;
  EXPECT_EQ(socket.Descriptor(), -1);
  ASSERT_EQ(socket.Create(), SocketStatus::kDone);
  EXPECT_GE(socket.Descriptor(), 0);
  EXPECT_TRUE(socket.Close());
  EXPECT_EQ(socket.Descriptor(), -1);
  EXPECT_TRUE(socket.Close());
}

TEST(TcpSocket, AddressesParseAndResolve) {
  EXPECT_EQ(ParseDottedAddress("127.0.0.1"), kLoopbackAddress);
  EXPECT_FALSE(ParseDottedAddress("127.0.0"));
  EXPECT_FALSE(ParseDottedAddress("localhost"));
  EXPECT_EQ(ResolveHost("localhost"), kLoopbackAddress);
  EXPECT_FALSE(ResolveHost(""));
}

TEST(TcpSocket, ThePeerOfALoopbackConnectionIsOwnedByThisUser) {
  Listening listening;
  bool pending = false;
  ASSERT_EQ(listening.listener.Wait(5000, pending), SocketStatus::kDone);
  ASSERT_TRUE(pending);
  int fd = -1;
  ASSERT_EQ(listening.listener.Accept(fd), SocketStatus::kDone);
  CTcpSocket accepted;
  ASSERT_EQ(accepted.Attach(fd), SocketStatus::kDone);
  EXPECT_EQ(accepted.LoopbackPeerUid(), geteuid());
}

TEST(TcpSocket, APeerThatClosedItsEndHasNoOwnerToFind) {
  // The kernel keeps the closed end as an orphan that it reports as root's: taken as the
  // owner, it would let anybody's send-and-close client pass for root.
  Listening listening;
  ASSERT_EQ(close(listening.client), 0);
  listening.client = -1;
  bool pending = false;
  ASSERT_EQ(listening.listener.Wait(5000, pending), SocketStatus::kDone);
  int fd = -1;
  ASSERT_EQ(listening.listener.Accept(fd), SocketStatus::kDone);
  CTcpSocket accepted;
  ASSERT_EQ(accepted.Attach(fd), SocketStatus::kDone);
  EXPECT_EQ(accepted.LoopbackPeerUid(), std::nullopt);
}

TEST(TcpSocket, AnAcceptWithNobodyWaitingDoesNotBlock) {
  CTcpSocket listener;
  ASSERT_EQ(listener.Create(), SocketStatus::kDone);
  ASSERT_EQ(listener.Bind(kLoopbackAddress, 0), SocketStatus::kDone);
  ASSERT_EQ(listener.Listen(), SocketStatus::kDone);
  int fd = -1;
  EXPECT_EQ(listener.Accept(fd), SocketStatus::kTransient);
  EXPECT_EQ(fd, -1);
  EXPECT_TRUE(listener.IsOpen());
}

TEST(TcpSocket, AnInterruptWakesTheWaiterAndStaysUntilClosed) {
  Listening listening;
  int fd = -1;
  bool pending = false;
  ASSERT_EQ(listening.listener.Wait(5000, pending), SocketStatus::kDone);
  ASSERT_EQ(listening.listener.Accept(fd), SocketStatus::kDone);
  CTcpSocket accepted;
  ASSERT_EQ(accepted.Attach(fd), SocketStatus::kDone);
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    accepted.Interrupt();
  });
  bool readable = false;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(accepted.Wait(30000, readable), SocketStatus::kInterrupted);
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(accepted.Wait(0, readable), SocketStatus::kInterrupted);
  char byte;
  std::size_t got = 0;
  EXPECT_EQ(accepted.Receive(&byte, 1, got), SocketStatus::kInterrupted);
  EXPECT_GE(accepted.Descriptor(), 0);  // only the owner closes
  EXPECT_TRUE(accepted.Close());
}

}  // namespace
}  // namespace zarn
