// CRefusalLines: the first line of each kind of refusal, and the count of the rest.
#include "services/RefusalLines.h"

#include <string>

#include "services/MessageServer.h"

namespace zarn {
namespace {

struct RefusalText {
  const char* line;    // the refusal's own line
  const char* reason;  // what the count of the later ones says
};

constexpr RefusalText kTexts[] = {
    {"Remote commands: refused a connection from another user", "from another user"},
    {"Remote commands: refused a connection whose owner could not be established",
     "owner could not be established"},
    {"Remote commands: refused a connection, 8 clients are connected", "8 clients are connected"},
    {"Remote commands: closed a connection that did not start with a message",
     "did not start with a message"},
};
static_assert(CMessageServer::kMaxClients == 8, "the refusal's line names the number");

std::size_t Index(Refusal kind) { return static_cast<std::size_t>(kind); }

}  // namespace

void CRefusalLines::Refused(Refusal kind, Clock::time_point now) {
  std::lock_guard<std::mutex> hold(lock_);
  Kind& state = kinds_[Index(kind)];
  if (state.counting && now - state.last >= kQuietSpell) End(kind);
  if (state.counting) {
    ++state.more;
  } else {
    poster_.PostMessageLine(kTexts[Index(kind)].line);
    state.counting = true;
  }
  state.last = now;
}

void CRefusalLines::Flush(Clock::time_point now) {
  std::lock_guard<std::mutex> hold(lock_);
  for (std::size_t i = 0; i < kinds_.size(); ++i)
    if (kinds_[i].counting && now - kinds_[i].last >= kQuietSpell) End(static_cast<Refusal>(i));
}

void CRefusalLines::FlushAll() {
  std::lock_guard<std::mutex> hold(lock_);
  for (std::size_t i = 0; i < kinds_.size(); ++i)
    if (kinds_[i].counting) End(static_cast<Refusal>(i));
}

void CRefusalLines::End(Refusal kind) {
  Kind& state = kinds_[Index(kind)];
  if (state.more > 0) {
    poster_.PostMessageLine("Remote commands: refused " + std::to_string(state.more) +
                            " more connections (" +
                            kTexts[Index(kind)].reason + ")");
  }
  state = Kind{};
}

}  // namespace zarn
