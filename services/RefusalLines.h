// The Message Window lines of the message server's refusals, so that a flood of refused
// connections writes a few lines instead of one each: the first refusal of a kind writes its
// line at once, later ones of that kind are only counted until a quiet spell (or the server's
// stop) ends them with one line for the count.
#pragma once

#include <array>
#include <chrono>
#include <mutex>

namespace zarn {

class IMessageServerPoster;

enum class Refusal {
  kOtherUser,       // the peer's socket belongs to another user
  kOwnerUnknown,    // no established socket of the peer names its owner
  kTooManyClients,  // every client place is taken
  kNoMessage,       // the first byte was no message kind (a web page's request)
};

class CRefusalLines {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kQuietSpell{5};

  explicit CRefusalLines(IMessageServerPoster& poster) : poster_(poster) {}

  // Any thread: a connection was refused at now.
  void Refused(Refusal kind, Clock::time_point now = Clock::now());
  // Ends each kind whose last refusal lies a quiet spell or more before now.
  void Flush(Clock::time_point now = Clock::now());
  // Ends every kind at once.
  void FlushAll();

 private:
  struct Kind {
    bool counting = false;  // a line was written and the quiet spell has not passed
    int more = 0;           // refusals since that line
    Clock::time_point last;
  };
  // Under lock_: writes the count of kind, if any, and starts it afresh.
  void End(Refusal kind);

  IMessageServerPoster& poster_;
  std::mutex lock_;
  std::array<Kind, 4> kinds_{};
};

}  // namespace zarn
