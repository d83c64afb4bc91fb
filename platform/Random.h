// The scripts' random numbers: a 15-bit generator of our own, reseeded from a clock of whole
// seconds at every draw, so that draws within one second repeat. The clock is replaceable so
// that tests can fix the second.
#pragma once

#include <cstdint>

namespace zarn {

inline constexpr int kRandomMaximum = 32767;

// The first number (0 to 32767) that the generator gives after being seeded with `seed`.
int FirstRandomAfterSeed(std::uint32_t seed);

// Seconds since the epoch as the registered clock tells them.
using SecondsClock = std::int64_t (*)();
// Registers `clock` (null restores the system clock) and returns the previous one.
SecondsClock SetSecondsClock(SecondsClock clock);

// A number from 0 to 32767 drawn after seeding with the current second.
int DrawRandomForCurrentSecond();

}  // namespace zarn
