// A socket stream for tests, over two byte strings: what was sent and what is there to
// receive. Running out of received bytes is the peer closing the connection.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/SocketStreamPort.h"
#include "base/TextBuffer.h"
#include "base/zARNPLError.h"

namespace zarn::testing {

// Stands in for a socket stream by appending what is written to one byte string and reading from
// another. Numbers are copied as they lie in memory, and a string is its 32-bit length followed by
// its characters, so "Plan" takes 8 bytes. In measuring mode writes only add to a count: switch it
// on, write, read the count, switch it off and write again to send. The target string is not owned
// and must outlive the stream.
template <class Bytes>
class FakeSocketStream final : public ISocketStreamPort {
 public:
  FakeSocketStream(Bytes* sent, Bytes received) : sent_(sent), received_(std::move(received)) {}

  void WriteDouble(double value) override { Put(&value, 8); }
  void WriteInt(std::int32_t value) override { Put(&value, 4); }
  void WriteByte(int value) override {
    unsigned char byte = static_cast<unsigned char>(value);
    Put(&byte, 1);
  }
  // Returns the length only while measuring; a real write returns 0, so the result is no count of
  // bytes sent.
  int Write(const void* data, int length) override {
    Put(data, length);
    return measureOnly_ ? length : 0;
  }
  void WriteString(std::string_view text) override {
    WriteInt(static_cast<std::int32_t>(text.size()));
    if (!text.empty()) Put(text.data(), static_cast<int>(text.size()));
  }
  void ReadDouble(double& value) override { Take(&value, 8); }
  void ReadInt(std::int32_t& value) override { Take(&value, 4); }
  void ReadByte(std::uint8_t& value) override { Take(&value, 1); }
  int Read(void* buffer, int length) override {
    Take(buffer, length);
    return length;
  }
  void ReadString(CTextBuffer& text) override {
    std::int32_t length;
    ReadInt(length);
    if (length < 0) throw CzARNPLError(ERR_REMOTE_RECEIVE_FAILED);
    // Checked before the buffer is resized, so a length larger than the remaining bytes cannot
    // cause a huge allocation.
    if (static_cast<std::size_t>(length) > received_.size() - offset_)
      throw CzARNPLError(ERR_REMOTE_CONNECTION_CLOSED);
    Take(text.Resize(static_cast<std::uint32_t>(length)), length);
  }
  // Switching on starts a new count, while switching off keeps the last one readable.
  void SetMeasureOnly(bool on) override {
    measureOnly_ = on;
    if (on) count_ = 0;
  }
  int GetCount() const override { return count_; }

 private:
  void Put(const void* data, int length) {
    if (measureOnly_)
      count_ += length;
    else
      sent_->insert(sent_->end(), static_cast<const char*>(data),
                    static_cast<const char*>(data) + length);
  }
  void Take(void* data, int length) {
    // All or nothing: a short rest throws and leaves the position where it was. The position never
    // passes the end, so the subtraction cannot wrap, and a negative length becomes a huge number
    // and throws too.
    if (static_cast<std::size_t>(length) > received_.size() - offset_)
      throw CzARNPLError(ERR_REMOTE_CONNECTION_CLOSED);
    std::memcpy(data, received_.data() + offset_, static_cast<std::size_t>(length));
    offset_ += static_cast<std::size_t>(length);
  }

  Bytes* sent_;
  Bytes received_;
  std::size_t offset_ = 0;
  bool measureOnly_ = false;
  int count_ = 0;
};

}  // namespace zarn::testing
