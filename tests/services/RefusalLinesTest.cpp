// CRefusalLines on a clock of its own: the first refusal of a kind writes its line, the rest
// are counted until a quiet spell or the stop, and each kind counts apart.
#include "services/RefusalLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/MessageServer.h"

namespace zarn {
namespace {

using namespace std::chrono_literals;
using Clock = CRefusalLines::Clock;

class LinePoster final : public IMessageServerPoster {
 public:
  void PostCommand(unsigned) override {}
  void PostMessageLine(std::string line) override { lines.push_back(std::move(line)); }
  std::vector<std::string> lines;
};

const std::string kOtherUser = "Remote commands: refused a connection from another user";
const std::string kUnknown =
    "Remote commands: refused a connection whose owner could not be established";

TEST(RefusalLines, TheFirstOfAKindIsWrittenAndTheRestCountedUntilAQuietSpell) {
  LinePoster poster;
  CRefusalLines refusals(poster);
  const Clock::time_point t0{};
  refusals.Refused(Refusal::kOtherUser, t0);
  for (int i = 1; i <= 40; ++i) refusals.Refused(Refusal::kOtherUser, t0 + i * 100ms);
  const Clock::time_point last = t0 + 4000ms;
  EXPECT_EQ(poster.lines, std::vector<std::string>{kOtherUser});
  // Each refusal starts the spell afresh: 5 seconds after the first is not enough.
  refusals.Flush(t0 + 5s);
  refusals.Flush(last + 4999ms);
  EXPECT_EQ(poster.lines.size(), 1u);
  refusals.Flush(last + 5s);
  ASSERT_EQ(poster.lines.size(), 2u);
  EXPECT_EQ(poster.lines[1], "Remote commands: refused 40 more connections (from another user)");
  // Once counted, the next refusal is a first again; a first alone leaves no count.
  refusals.Refused(Refusal::kOtherUser, last + 6s);
  refusals.Flush(last + 20s);
  EXPECT_EQ(poster.lines, (std::vector<std::string>{kOtherUser, poster.lines[1], kOtherUser}));
}

TEST(RefusalLines, ARefusalAfterTheSpellStartsAfreshEvenBeforeAFlush) {
  LinePoster poster;
  CRefusalLines refusals(poster);
  const Clock::time_point t0{};
  refusals.Refused(Refusal::kOwnerUnknown, t0);
  refusals.Refused(Refusal::kOwnerUnknown, t0 + 1s);
  refusals.Refused(Refusal::kOwnerUnknown, t0 + 7s);
  EXPECT_EQ(poster.lines,
            (std::vector<std::string>{
                kUnknown,
                "Remote commands: refused 1 more connections (owner could not be established)",
                kUnknown}));
}

TEST(RefusalLines, KindsCountApartAndTheStopEndsEveryCount) {
  LinePoster poster;
  CRefusalLines refusals(poster);
  const Clock::time_point t0{};
  const Refusal order[] = {Refusal::kTooManyClients, Refusal::kNoMessage, Refusal::kTooManyClients,
                           Refusal::kOtherUser,      Refusal::kNoMessage, Refusal::kTooManyClients};
  for (Refusal kind : order) refusals.Refused(kind, t0);
  refusals.FlushAll();
  EXPECT_EQ(poster.lines,
            (std::vector<std::string>{
                "Remote commands: refused a connection, 8 clients are connected",
                "Remote commands: closed a connection that did not start with a message",
                kOtherUser,
                "Remote commands: refused 2 more connections (8 clients are connected)",
                "Remote commands: refused 1 more connections (did not start with a message)"}));
  refusals.FlushAll();
  EXPECT_EQ(poster.lines.size(), 5u);
}

}  // namespace
}  // namespace zarn
