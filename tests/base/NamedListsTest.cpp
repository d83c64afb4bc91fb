/*
 * Checks that lists owning their members delete them in list order and that a lookup by name meets
 * only named members. Step and Menu append their id to a shared vector when destroyed, so its
 * content tells who was deleted and when. That vector must be declared before the list, because
 * the members still write to it while the list is being destroyed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/NamedObList.h"
#include "base/OwningObList.h"

namespace zarn {
namespace {

struct Step : CObject {
  Step(int id, std::vector<int>* deaths) : id(id), deaths(deaths) {}
  ~Step() override { deaths->push_back(id); }
  int id;
  std::vector<int>* deaths;
};

// A named list that is not a CNamedObList, as menu definitions are.
struct Menu : CNamedList {
  Menu(std::string name, std::vector<int>* deaths, int id)
      : CNamedList(std::move(name)), deaths(deaths), id(id) {}
  ~Menu() override { deaths->push_back(id); }
  std::vector<int>* deaths;
  int id;
};

TEST(NamedObList, KeepsNameAndValueAndDeletesItsMembers) {
  std::vector<int> deaths;
  {
    CNamedObList list("parents", 7);
    EXPECT_EQ(list.GetName(), "parents");
    EXPECT_EQ(list.GetValue(), 7);
    list.AddTail(new Step(1, &deaths));
    list.AddTail(new Step(2, &deaths));
  }
  EXPECT_EQ(deaths, (std::vector<int>{1, 2}));
}

TEST(OwningObList, FindsTheFirstMemberOfANameByteForByte) {
  std::vector<int> deaths;
  COwningObList list;
  auto* first = new CNamedObList("targets", 1);
  auto* second = new CNamedObList("targets", 2);
  auto* menu = new Menu("Targets", &deaths, 9);
  list.AddTail(new Step(5, &deaths));  // not named: owned, never found
  list.AddTail(menu);
  list.AddTail(first);
  list.AddTail(second);
  // "Targets" stands earlier in the list but differs in one byte, so the lookup passes it by and
  // takes the first exact match.
  EXPECT_EQ(list.FindByName("targets"), first);
  EXPECT_EQ(list.FindByName("Targets"), menu);
  EXPECT_EQ(list.FindByName("TARGETS"), nullptr);
  EXPECT_EQ(list.FindByName(""), nullptr);
}

TEST(OwningObList, DeletesItsMembersAndTheirMembers) {
  std::vector<int> deaths;
  {
    COwningObList list;
    auto* relationship = new CNamedObList("r", 0);
    relationship->AddTail(new Step(1, &deaths));
    list.AddTail(relationship);
    list.AddTail(new Menu("m", &deaths, 2));
    ASSERT_NE(AddTailNoThrow(list, new Step(3, &deaths)), nullptr);
  }
  // Step 1 sits in the nested list, which is the first member, so it goes before 2 and 3.
  EXPECT_EQ(deaths, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace zarn
