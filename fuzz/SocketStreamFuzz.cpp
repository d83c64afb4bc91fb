// Fuzz target for the socket stream's readers: the input arrives on a real loopback connection
// and is read by a sequence of primitives that its own bytes choose. A bad length or a cut
// value may only end in the stream's error with the connection closed.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzCheck.h"
#include "LoopbackConnection.h"
#include "base/TextBuffer.h"
#include "base/zARNPLError.h"
#include "services/SocketStream.h"

using namespace zarn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<CRARemoteConnection> connection = fuzz::ConnectionHolding(data, size);
  if (!connection) return 0;
  CSocketStream stream;
  Check(stream.Attach(connection.get()));
  stream.SetMaxStringLength(1 << 16);
  try {
    for (;;) {
      std::uint8_t op = 0;
      stream.ReadByte(op);
      switch (op % 6) {
        case 0: {
          std::int32_t value;
          stream.ReadInt(value);
          break;
        }
        case 1: {
          double value;
          stream.ReadDouble(value);
          break;
        }
        case 2: {
          CTextBuffer text;
          stream.ReadString(text);
          Check(text.Length() <= (1u << 16));
          break;
        }
        case 3: {
          char* text = nullptr;
          stream.ReadStringAlloc(text);
          Check(text != nullptr && std::strlen(text) <= (1u << 16));
          delete[] text;
          break;
        }
        case 4: {
          char buffer[64];
          Check(stream.Read(buffer, op % 64) == op % 64);
          break;
        }
        default: {
          std::uint8_t byte;
          stream.ReadByte(byte);
        }
      }
    }
  } catch (const CzARNPLError& error) {
    Check(error.code == ERR_REMOTE_CONNECTION_CLOSED || error.code == ERR_REMOTE_RECEIVE_FAILED);
    Check(!connection->IsOpen());
  }
  return 0;
}
