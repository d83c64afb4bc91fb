/*
 * Checks that printf-style formats written for a 32-bit long print correctly where long is wider,
 * and that long results are not cut.
 */
#include "platform/Format.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zarn {
namespace {

TEST(Format, WindowsLongIsThirtyTwoBits) {
  EXPECT_EQ(TranslateFormat("%li %lu %lx %ld"), "%i %u %x %d");
  EXPECT_EQ(TranslateFormat("%I64d %lf %%ld %-5ls"), "%lld %lf %%ld %-5ls");
  // 4000000000 is above 2147483647, so a signed conversion would print it as a negative number.
  EXPECT_EQ(Format("ZARN-PL Error: %i %s on or before line %lu", 13, "Type", uint32_t{4000000000u}),
            "ZARN-PL Error: 13 Type on or before line 4000000000");
  EXPECT_EQ(Format("%li|%I64d", int32_t{-7}, int64_t{1} << 40), "-7|1099511627776");
}

TEST(Format, LongTextsAreWhole) {
  std::string long_name(1000, 'x');
  EXPECT_EQ(Format("<%s>", long_name.c_str()), "<" + long_name + ">");
}

}  // namespace
}  // namespace zarn
