/*
 * Checks that a list pairing texts with integer ids updates and finds entries by exact text, and
 * that lookups without a result give -1 or null.
 */
#include "base/IdStringList.h"

#include <gtest/gtest.h>

namespace zarn {
namespace {

TEST(IdStringList, EqualTextsShareAnEntryAndTheLastIdWins) {
  CIdStringList list;
  EXPECT_EQ(list.SetAtId("Open", 3), 0);
  EXPECT_EQ(list.SetAtId("Save", 4), 1);
  EXPECT_EQ(list.SetAtId("Open", 9), 0);
  EXPECT_EQ(list.GetSize(), 2);
  EXPECT_EQ(list.GetIdAt(0), 9);
  EXPECT_EQ(list.GetIdAt(1), 4);
  EXPECT_EQ(*list.GetStringAt(1), "Save");
}

TEST(IdStringList, FindAnswersTheLastOfEqualTextsAndComparesBytes) {
  CIdStringList list;
  list.Add("Edit");
  list.Add("edit");
  list.Add("Edit");
  EXPECT_EQ(list.Find("Edit"), 2);
  EXPECT_EQ(list.Find("edit"), 1);
  EXPECT_EQ(list.Find("EDIT"), -1);
  EXPECT_EQ(list.SetAtId("Edit", 5), 2);
  EXPECT_EQ(list.GetIdAt(2), 5);
  EXPECT_EQ(list.GetIdAt(0), 0);  // the id array grew over the texts added without one
}

TEST(IdStringList, IndexesOutOfRangeAnswerMinusOneOrNull) {
  CIdStringList list;
  list.Add("no id yet");
  // No id was ever set here, so the id array has no slot for this text and -1 comes back. An
  // earlier text without an id gives 0 once a later one has stored its own.
  EXPECT_EQ(list.GetIdAt(0), -1);
  EXPECT_NE(list.GetStringAt(0), nullptr);
  for (int index : {-1, 1, 100}) {
    EXPECT_EQ(list.GetIdAt(index), -1);
    EXPECT_EQ(list.GetStringAt(index), nullptr);
  }
  list.RemoveAll();
  EXPECT_EQ(list.GetSize(), 0);
  EXPECT_EQ(list.Find("no id yet"), -1);
}

}  // namespace
}  // namespace zarn
