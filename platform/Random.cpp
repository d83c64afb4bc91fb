// The 15-bit linear congruential generator and its seconds clock.
#include "platform/Random.h"

#include <ctime>

namespace zarn {
namespace {

std::int64_t SystemSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

SecondsClock& RegisteredClock() {
  static SecondsClock clock = &SystemSeconds;
  return clock;
}

}  // namespace

int FirstRandomAfterSeed(std::uint32_t seed) {
  // Unsigned arithmetic wraps modulo 2^32 by definition; the high bits are the better ones.
  std::uint32_t state = seed * 1103515245u + 12345u;
  return static_cast<int>((state >> 16) & 0x7FFFu);
}

SecondsClock SetSecondsClock(SecondsClock clock) {
  SecondsClock previous = RegisteredClock();
  RegisteredClock() = clock != nullptr ? clock : &SystemSeconds;
  return previous;
}

int DrawRandomForCurrentSecond() {
  return FirstRandomAfterSeed(static_cast<std::uint32_t>(RegisteredClock()()));
}

}  // namespace zarn
