// The shared identifier table: ids in order of appearance, prefixes, the length and count limits.
#include "script/NameTable.h"

#include <string>

#include <gtest/gtest.h>

namespace zarn {
namespace {

// Checks the table that turns the identifier at the start of a text into a number and back.
// LookupOrAdd stores a new name or finds the old one, and reports through its second argument how
// many characters it read. Ids count up from one above the base id, and GetName gives null for ids
// not handed out.
TEST(NameTableTest, IdsFollowFirstAppearanceAndRepeatForTheSameName) {
  CNameTable names;
  std::size_t length = 99;
  EXPECT_EQ(names.LookupOrAdd("alpha", length), 1);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(names.LookupOrAdd("beta", length), 2);
  EXPECT_EQ(names.LookupOrAdd("alpha", length), 1);
  EXPECT_EQ(names.GetCount(), 2);
  EXPECT_STREQ(names.GetName(2), "beta");
}

TEST(NameTableTest, CaseMattersSoXAndUpperXDiffer) {
  CNameTable names;
  std::size_t length = 0;
  int lower = names.LookupOrAdd("x", length);
  int upper = names.LookupOrAdd("X", length);
  EXPECT_NE(lower, upper);
}

TEST(NameTableTest, TakesTheLongestPrefixOfNameCharacters) {
  CNameTable names;
  std::size_t length = 0;
  int id = names.LookupOrAdd("a_9Z:=1;", length);
  // Reading stops at the colon, so four characters are used up.
  EXPECT_EQ(length, 4u);
  EXPECT_STREQ(names.GetName(id), "a_9Z");
}

TEST(NameTableTest, BaseIdShiftsEveryId) {
  CNameTable names(100);
  std::size_t length = 0;
  EXPECT_EQ(names.LookupOrAdd("first", length), 101);
  EXPECT_STREQ(names.GetName(101), "first");
  // The base id itself belongs to no name.
  EXPECT_EQ(names.GetName(100), nullptr);
}

TEST(NameTableTest, SixtyFourCharactersAreANameAndSixtyFiveAreNot) {
  CNameTable names;
  std::size_t length = 7;
  std::string longest(64, 'n');
  EXPECT_EQ(names.LookupOrAdd(longest.c_str(), length), 1);
  EXPECT_EQ(length, 64u);
  std::string tooLong(65, 'n');
  // A name that is too long is refused, not shortened: the id is 0, the length is set to 0 and
  // nothing is stored.
  EXPECT_EQ(names.LookupOrAdd(tooLong.c_str(), length), 0);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(names.GetCount(), 1);
}

TEST(NameTableTest, UnknownIdsHaveNoName) {
  CNameTable names;
  std::size_t length = 0;
  names.LookupOrAdd("only", length);
  EXPECT_EQ(names.GetName(0), nullptr);
  EXPECT_EQ(names.GetName(2), nullptr);
  EXPECT_EQ(names.GetName(-5), nullptr);
}

TEST(NameTableTest, AFullTableStoresNoFurtherNameAndAnswersAnIdPastTheLimit) {
  CNameTable names;
  std::size_t length = 0;
  for (int i = 0; i < CNameTable::kMaxNames; ++i) {
    std::string name = "n" + std::to_string(i);
    ASSERT_EQ(names.LookupOrAdd(name.c_str(), length), i + 1);
  }
  EXPECT_EQ(names.LookupOrAdd("one_more", length), CNameTable::kMaxNames + 1);
  // Different new names get the same id here, so kMaxNames + 1 tells that the table is full and
  // identifies no name.
  EXPECT_EQ(names.LookupOrAdd("another", length), CNameTable::kMaxNames + 1);
  EXPECT_EQ(names.GetCount(), CNameTable::kMaxNames);
  // Names already there are still found.
  EXPECT_EQ(names.LookupOrAdd("n5", length), 6);
}

}  // namespace
}  // namespace zarn
