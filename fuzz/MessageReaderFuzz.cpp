// Fuzz target for the message server's connection reader: the input is what a client sent
// before closing. Every text taken must fit the server's bound, and the reading must end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "LoopbackConnection.h"
#include "services/MessageServer.h"

using namespace zarn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<CRARemoteConnection> connection = fuzz::ConnectionHolding(data, size);
  if (!connection) return 0;
  std::size_t taken = 0, bytes = 0;
  CMessageServer::ReadMessages(
      *connection, [] { return true; },
      [&](const char* text) {
        const std::size_t length = std::strlen(text);
        Check(length <= static_cast<std::size_t>(CMessageServer::kMaxTextLength));
        ++taken;
        bytes += length + 5;
        return true;
      });
  // Each text took its kind byte, its length and its bytes from the input.
  Check(bytes <= size);
  return 0;
}
