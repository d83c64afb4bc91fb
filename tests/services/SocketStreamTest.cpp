// CSocketStream over real loopback connections: the byte layout, measure-only counting, string
// lengths from the peer refused before allocation, a large string to a slow reader, and the data
// stream's socket mode running on it.
#include "services/SocketStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/DataStream.h"
#include "base/TextBuffer.h"
#include "services/RASocket.h"
#include "tests/services/SocketFixture.h"

namespace zarn {
namespace {

using testing::AcceptedPair;
using testing::Int32Bytes;
using testing::SendRaw;

// Every byte the raw client can read until the server side closes.
std::string DrainRaw(int fd) {
  std::string bytes;
  char buffer[65536];
  // recv gives 0 at an orderly end and -1 on an error such as a reset; either ends the loop, so
  // what arrived before is still returned. While the server side stays open this blocks, which is
  // why the tests close the server first.
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
  return bytes;
}

// Two connected socket streams: one on the accepted side, one on an active connection.
struct StreamPair {
  CRARemoteConnection listener{true};
  CRARemoteConnection client{false};
  std::unique_ptr<CRARemoteConnection> server;
  // Declared after the connections, so destroyed before them: the streams hold pointers to
  // connections they do not own.
  CSocketStream sending, receiving;

  StreamPair() {
    const std::string port = testing::FreeLoopbackPort();
    EXPECT_EQ(listener.Open(port.c_str(), "127.0.0.1"), ERR_NONE);
    // One thread can play both sides: the kernel completes the connect against the listening
    // socket before Accept is called.
    EXPECT_EQ(client.Open(port.c_str(), "127.0.0.1"), ERR_NONE);
    bool pending = false;
    EXPECT_EQ(listener.DataAvailable(5000, pending), ERR_NONE);
    CRARemoteConnection* accepted = nullptr;
    EXPECT_EQ(listener.Accept(accepted, 1), ERR_NONE);
    server.reset(accepted);
    EXPECT_TRUE(sending.Attach(&client));
    EXPECT_TRUE(receiving.Attach(server.get()));
  }
};

TEST(SocketStream, ValuesTravelLittleEndianInTheirOwnLayout) {
  AcceptedPair pair;
  ASSERT_NE(pair.server, nullptr);
  CSocketStream stream;
  ASSERT_TRUE(stream.Attach(pair.server.get()));
  stream.WriteInt(0x01020304);
  // Just the low byte travels: 0x1FF arrives as 0xFF.
  stream.WriteByte(0x1FF);
  stream.WriteDouble(1.0);
  stream.WriteString("abc");
  stream.WriteString("");
  // Raw bytes go without a length prefix. A real write returns 0 here, while the same call in
  // measure-only mode returns the byte count.
  EXPECT_EQ(stream.Write("xy", 2), 0);
  pair.server->Close();
  // Pieces holding zero bytes need an explicit size, or the string would end at the first zero.
  // 1.0 is 0x3FF0000000000000, hence F0 3F last. In all 4 + 1 + 8 + (4 + 3) + 4 + 2 = 26 bytes.
  const std::string expected = std::string("\x04\x03\x02\x01", 4) + "\xFF" +
                               std::string("\0\0\0\0\0\0\xF0\x3F", 8) + Int32Bytes(3) + "abc" +
                               Int32Bytes(0) + "xy";
  EXPECT_EQ(DrainRaw(pair.client), expected);
}

TEST(SocketStream, MeasureOnlyCountsAndSendsNothing) {
  AcceptedPair pair;
  ASSERT_NE(pair.server, nullptr);
  CSocketStream stream;
  ASSERT_TRUE(stream.Attach(pair.server.get()));
  stream.SetMeasureOnly(true);
  stream.WriteInt(7);
  stream.WriteDouble(2.5);
  stream.WriteString("abc");
  EXPECT_EQ(stream.Write("12345", 5), 5);
  // 4 for the int, 8 for the double, 4 + 3 for the string with its length, 5 raw: 24.
  EXPECT_EQ(stream.GetCount(), 24);
  // Leaving the mode keeps the total readable; entering it again is what starts from 0.
  stream.SetMeasureOnly(false);
  EXPECT_EQ(stream.GetCount(), 24);
  stream.SetMeasureOnly(true);
  EXPECT_EQ(stream.GetCount(), 0);
  pair.server->Close();
  EXPECT_EQ(DrainRaw(pair.client), "");
}

TEST(SocketStream, AttachTakesOnlyAnOpenConnection) {
  CSocketStream stream;
  CRARemoteConnection closed(false);
  EXPECT_FALSE(stream.Attach(&closed));
  EXPECT_FALSE(stream.Attach(nullptr));
  EXPECT_FALSE(stream.Detach());
  try {
    stream.WriteInt(1);
    FAIL() << "a stream without a connection wrote";
  } catch (const CzARNPLError& error) {
    EXPECT_EQ(error.code, ERR_REMOTE_CONNECTION_CLOSED);
  }
  AcceptedPair pair;
  ASSERT_NE(pair.server, nullptr);
  // Set before attaching to show that Attach puts the stream back into sending mode.
  stream.SetMeasureOnly(true);
  ASSERT_TRUE(stream.Attach(pair.server.get()));
  EXPECT_FALSE(stream.IsMeasureOnly());
  EXPECT_TRUE(stream.Detach());
  EXPECT_TRUE(pair.server->IsOpen());  // the stream never closes its connection
}

TEST(SocketStream, ReadsTakeWhatThePeerSent) {
  AcceptedPair pair;
  ASSERT_NE(pair.server, nullptr);
  CSocketStream stream;
  ASSERT_TRUE(stream.Attach(pair.server.get()));
  // Everything is sent up front, so the reads below find their bytes waiting and need no second
  // thread. -2.5 is 0xC004000000000000, hence 04 C0 at the end.
  ASSERT_TRUE(SendRaw(pair.client, Int32Bytes(-5) + std::string("\x07", 1) +
                                       std::string("\0\0\0\0\0\0\x04\xC0", 8) + Int32Bytes(0) +
                                       Int32Bytes(2) + "hi" + Int32Bytes(3) + "abc"));
  std::int32_t number = 0;
  std::uint8_t byte = 0;
  double real = 0;
  stream.ReadInt(number);
  stream.ReadByte(byte);
  stream.ReadDouble(real);
  EXPECT_EQ(number, -5);
  EXPECT_EQ(byte, 7);
  EXPECT_EQ(real, -2.5);
  CTextBuffer empty;
  // Old content makes the zero-length read prove that it replaces the text, not merely leaves it
  // alone.
  empty.AssignText("old");
  stream.ReadString(empty);
  EXPECT_STREQ(empty.Text(), "");
  CTextBuffer text;
  stream.ReadString(text);
  EXPECT_STREQ(text.Text(), "hi");
  char* allocated = nullptr;
  stream.ReadStringAlloc(allocated);
  ASSERT_NE(allocated, nullptr);
  EXPECT_STREQ(allocated, "abc");
  // The caller owns the array ReadStringAlloc hands out and frees it with delete[].
  delete[] allocated;
}

// Counts the text buffer's block requests, so that a refused length is seen to allocate nothing.
std::atomic<std::size_t> g_largestBlock{0};
char* CountingAllocator(std::size_t bytes) {
  if (bytes > g_largestBlock) g_largestBlock = bytes;
  return new char[bytes];
}

TEST(SocketStream, BadLengthsAreRefusedBeforeAllocationAndCloseTheConnection) {
  struct Case {
    std::int32_t length;
    bool alloc;
  };
  // 1025 is one above the limit of 1024 set below; the others are negative or the largest int32.
  for (const Case& c : {Case{-1, false}, Case{INT32_MIN, false}, Case{1025, false},
                        Case{INT32_MAX, false}, Case{-1, true}, Case{INT32_MAX, true}}) {
    AcceptedPair pair;
    ASSERT_NE(pair.server, nullptr);
    CSocketStream stream;
    ASSERT_TRUE(stream.Attach(pair.server.get()));
    stream.SetMaxStringLength(1024);
    ASSERT_TRUE(SendRaw(pair.client, Int32Bytes(c.length) + "abcd"));
    g_largestBlock = 0;
    // Swapped in just around the read. The catch below keeps the expected error from skipping the
    // restore.
    const TextBlockAllocator previous = SetTextBlockAllocator(&CountingAllocator);
    error_t raised = ERR_NONE;
    char* allocated = nullptr;
    try {
      if (c.alloc) {
        stream.ReadStringAlloc(allocated);
      } else {
        CTextBuffer text;
        stream.ReadString(text);
      }
    } catch (const CzARNPLError& error) {
      raised = error.code;
    }
    SetTextBlockAllocator(previous);
    EXPECT_EQ(raised, ERR_REMOTE_RECEIVE_FAILED) << c.length;
    EXPECT_EQ(allocated, nullptr);
    // The bound is 16, not 0, leaving room for a tiny block while still catching one sized by the
    // peer's length.
    EXPECT_LT(g_largestBlock.load(), 16u) << c.length;
    EXPECT_FALSE(pair.server->IsOpen()) << c.length;
  }
}

TEST(SocketStream, AStringCutShortByThePeerIsAnErrorAndFreesItsBuffer) {
  AcceptedPair pair;
  ASSERT_NE(pair.server, nullptr);
  CSocketStream stream;
  ASSERT_TRUE(stream.Attach(pair.server.get()));
  // Ten bytes are announced and three sent, so the read meets the peer's end midway. That gives
  // the closed error, unlike a bad length, which gives the receive error.
  ASSERT_TRUE(SendRaw(pair.client, Int32Bytes(10) + "abc"));
  pair.CloseClient();
  char* allocated = nullptr;
  try {
    stream.ReadStringAlloc(allocated);
    FAIL() << "a cut string was read";
  } catch (const CzARNPLError& error) {
    EXPECT_EQ(error.code, ERR_REMOTE_CONNECTION_CLOSED);
  }
  EXPECT_EQ(allocated, nullptr);
  EXPECT_FALSE(pair.server->IsOpen());
}

TEST(SocketStream, AMebibyteStringReachesASlowReaderWhole) {
  StreamPair streams;
  std::string big(1 << 20, '\0');
  // A period of 26 shares no alignment with power-of-two chunks, so a lost or repeated block of
  // such a size shows up in the comparison.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  // Needs its own thread: a blocked write on this one would keep the read that drains it from ever
  // starting.
  std::thread writer([&] { streams.sending.WriteString(big); });
  // The reader takes its time, so the writer's sends fill the buffers and come back partial.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  CTextBuffer text;
  streams.receiving.ReadString(text);
  // Joined before the ASSERT, which returns on failure; destroying a joinable thread would
  // terminate the program.
  writer.join();
  ASSERT_EQ(text.Length(), big.size());
  EXPECT_EQ(std::memcmp(text.Text(), big.data(), big.size()), 0);
}

TEST(SocketStream, TheDataStreamsSocketModeRunsOnIt) {
  StreamPair streams;
  // Installed before OpenRemote so that the data streams get their socket stream from
  // MakeSocketStream.
  const SocketStreamFactory previous = SetSocketStreamFactory(&MakeSocketStream);
  CDataStream out, in;
  ASSERT_EQ(out.OpenRemote(&streams.client, true), ERR_NONE);
  ASSERT_EQ(in.OpenRemote(streams.server.get(), false), ERR_NONE);
  const std::vector<std::uint32_t> dwords = {1, 0xFFFFFFFF, 42};
  const std::vector<std::string> strings = {"one", "", "three"};
  ASSERT_TRUE(out.SetMeasureOnly(true));
  // The same calls run twice, first measured and then sent. The reader below gets one copy, so the
  // measuring pass must put nothing on the wire.
  out.WriteDwordArray(dwords).WriteStringArray(strings);
  const int measured = out.GetMeasuredLength();
  ASSERT_TRUE(out.SetMeasureOnly(false));
  out.WriteDwordArray(dwords).WriteStringArray(strings);
  std::vector<std::uint32_t> readDwords;
  std::vector<std::string> readStrings;
  in.ReadDwordArray(readDwords);
  in.ReadStringArray(readStrings);
  EXPECT_EQ(readDwords, dwords);
  EXPECT_EQ(readStrings, strings);
  // Each array starts with a 4-byte count: 4 + 12 for three dwords, then 4 and the strings with
  // their own lengths, 7 + 4 + 9, making 40.
  EXPECT_EQ(measured, 4 + 12 + 4 + (4 + 3) + 4 + (4 + 5));
  out.Close();
  in.Close();
  CRARemoteConnection closed(false);
  // Reuses the closed out stream: a connection that is not open is reported by return code here,
  // not by an exception.
  EXPECT_EQ(out.OpenRemote(&closed, true), ERR_REMOTE_CONNECTION_CLOSED);
  SetSocketStreamFactory(previous);
}

}  // namespace
}  // namespace zarn
