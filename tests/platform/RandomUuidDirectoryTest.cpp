/*
 * Checks the random draw, identifier text, directory creation and text conversion of the platform
 * layer against fixed expectations. The clock test swaps in a clock that reads a variable, so time
 * moves only when the test sets it. The directory tests work in a temporary folder made before and
 * removed after each of them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/DesktopText.h"
#include "platform/Directory.h"
#include "platform/Random.h"
#include "platform/Uuid.h"

namespace zarn {
namespace {

TEST(Random, StaysWithinFifteenBitsForEverySeed) {
  std::set<int> seen;
  for (std::uint32_t seed : {0u, 1u, 2u, 12345u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    int draw = FirstRandomAfterSeed(seed);
    EXPECT_GE(draw, 0);
    EXPECT_LE(draw, kRandomMaximum);
    seen.insert(draw);
  }
  // Seven seeds must give at least five different draws: a constant result fails, a chance match
  // or two does not.
  EXPECT_GT(seen.size(), 4u);
  // The generator's first step from seed 1: (1103515245 + 12345) / 65536 % 32768.
  EXPECT_EQ(FirstRandomAfterSeed(1), 16838);
}

// FixedClock takes no arguments, so the time it returns has to live outside it.
std::int64_t g_second = 0;
std::int64_t FixedClock() { return g_second; }

TEST(Random, DrawsFollowTheRegisteredClock) {
  SecondsClock previous = SetSecondsClock(&FixedClock);
  g_second = 1700000000;
  int first = DrawRandomForCurrentSecond();
  // The same second gives the same seed, so the draw repeats instead of moving on in a sequence.
  EXPECT_EQ(DrawRandomForCurrentSecond(), first);
  EXPECT_EQ(first, FirstRandomAfterSeed(1700000000u));
  g_second = 1700000001;
  EXPECT_EQ(DrawRandomForCurrentSecond(), FirstRandomAfterSeed(1700000001u));
  // Without this, later tests in the same process would go on reading g_second.
  SetSecondsClock(previous);
}

TEST(Uuid, IsThirtySixLowerCaseCharactersInFiveGroups) {
  std::string id = NewUuidText();
  ASSERT_EQ(id.size(), 36u);
  for (std::size_t i = 0; i < id.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      EXPECT_EQ(id[i], '-') << id;
    } else {
      EXPECT_TRUE((id[i] >= '0' && id[i] <= '9') || (id[i] >= 'a' && id[i] <= 'f')) << id;
    }
  }
  EXPECT_NE(NewUuidText(), id);
}

class MakeDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zarn-mkdir-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder_;
};

TEST_F(MakeDirectoryTest, CreatesOneLevelAndAcceptsAnExistingDirectory) {
  std::string path = folder_ + "/new";
  EXPECT_TRUE(MakeDirectory(path));
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_TRUE(MakeDirectory(path));
}

TEST_F(MakeDirectoryTest, RefusesMissingParentsFilesAndEmptyPaths) {
  // Only the last folder of a path is created, and a refusal must not leave the parent behind.
  EXPECT_FALSE(MakeDirectory(folder_ + "/a/b"));
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/a"));
  std::ofstream(folder_ + "/file") << "x";
  EXPECT_FALSE(MakeDirectory(folder_ + "/file"));
  EXPECT_FALSE(MakeDirectory(""));
}

TEST_F(MakeDirectoryTest, BackslashesSeparateFolders) {
  ASSERT_TRUE(MakeDirectory(folder_ + "/outer"));
  // Taken literally, this would name a single folder beside folder_, and creating it could
  // succeed; the next check therefore looks for the nested one.
  EXPECT_TRUE(MakeDirectory(folder_ + "\\outer\\inner"));
  EXPECT_TRUE(std::filesystem::is_directory(folder_ + "/outer/inner"));
}

TEST(DesktopText, KeepsUtf8AndReadsOtherBytesAsWindows1252) {
  // A text is kept whole if it is valid UTF-8, otherwise each byte is read as Windows-1252. The
  // cut sequence E2 82 thus becomes U+00E2 and U+201A, and 81, which has no character there, comes
  // out as U+0081.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"caf\xE9", "caf\xC3\xA9"},
      {"\x80\x81\x9F", "\xE2\x82\xAC\xC2\x81\xC5\xB8"},
      {"\xC0\x80", "\xC3\x80\xE2\x82\xAC"},           // overlong NUL is no UTF-8
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // nor is a surrogate
      {"\xE2\x82", "\xC3\xA2\xE2\x80\x9A"},           // nor a cut sequence
  };
  for (const Case& c : cases) EXPECT_EQ(ToDesktopUtf8(c.in), c.out) << c.in;
  EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x98\x80"));
  // These bytes would encode U+110000, one past the last code point.
  EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));
}

}  // namespace
}  // namespace zarn
