/*
 * Checks a comparison of version triples in which the first differing field decides and equality
 * counts as at least, and a release check that accepts 1.0.5 and 1.1.1 but refuses 1.1.2.
 */
#include <gtest/gtest.h>

#include "model/ProgramVersion.h"

namespace zarn {
namespace {

TEST(ProgramVersion, ComparesTriplesFieldByFieldFromTheFirst) {
  struct Case {
    int a, b, c, d, e, f;
    bool atLeast;
  };
  // With 2.0.0 against 1.9.9 the first field settles it.
  const Case cases[] = {
      {1, 1, 1, 1, 1, 1, true},  {1, 1, 2, 1, 1, 1, true},  {1, 1, 0, 1, 1, 1, false},
      {2, 0, 0, 1, 9, 9, true},  {1, 9, 9, 2, 0, 0, false}, {1, 2, 0, 1, 1, 9, true},
      {1, 0, 9, 1, 1, 0, false}, {0, 0, 0, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsVersionAtLeast(c.a, c.b, c.c, c.d, c.e, c.f), c.atLeast)
        << c.a << c.b << c.c << " against " << c.d << c.e << c.f;
  }
  EXPECT_TRUE(IsSupportedRelease(1, 1, 1));
  EXPECT_TRUE(IsSupportedRelease(1, 0, 5));
  EXPECT_FALSE(IsSupportedRelease(1, 1, 2));
  EXPECT_FALSE(IsSupportedRelease(2, 0, 0));
}

}  // namespace
}  // namespace zarn
