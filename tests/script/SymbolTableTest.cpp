// Scopes: definition by id, redeclaration, the mark with DropAdded, removal and by-reference
// binding.
#include "script/SymbolTable.h"

#include <gtest/gtest.h>

namespace zarn {
namespace {

// Lookup reports an absent id as ERR_NONE with a null pointer, so the tests read null as "not
// defined" and any other code fails here. The check does not stop the test, so callers assert that
// the pointer is not null before they use it.
CScriptValue* ValueOf(const CSymbolTable& scope, int id) {
  CScriptValue* value = nullptr;
  EXPECT_EQ(scope.Lookup(id, value), ERR_NONE);
  return value;
}

TEST(SymbolTableTest, DefineGivesAValueOfTheShape) {
  CSymbolTable scope;
  ASSERT_EQ(scope.Define(200, SV_INTEGER << SV_ARRAY_SHIFT, 5, 0), ERR_NONE);
  CScriptValue* value = ValueOf(scope, 200);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->Type(), SV_INTEGER << SV_ARRAY_SHIFT);
  EXPECT_EQ(value->Count(), 5u);
  EXPECT_EQ(scope.GetAddedCount(), 1);
}

TEST(SymbolTableTest, LookupOfAnAbsentIdGivesNull) {
  CSymbolTable scope;
  scope.Define(3, SV_INTEGER, 0, 0);
  EXPECT_EQ(ValueOf(scope, 4), nullptr);
}

TEST(SymbolTableTest, RedefiningAnIdGives29AndKeepsTheFirstValue) {
  CSymbolTable scope;
  // The value comes before the id here, the reverse of Define: id 300 holds 7. The refused Define
  // below must leave type, value and added count as they are.
  ASSERT_EQ(scope.DefineConstant(7, 300), ERR_NONE);
  EXPECT_EQ(scope.Define(300, SV_REAL, 0, 0), ERR_REDECLARED_VARIABLE);
  CScriptValue* value = ValueOf(scope, 300);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->Type(), SV_INTEGER);
  EXPECT_EQ(value->GetInteger(), 7);
  EXPECT_EQ(scope.GetAddedCount(), 1);
}

TEST(SymbolTableTest, DropAddedRemovesWhatCameAfterTheMark) {
  CSymbolTable scope;
  scope.Define(10, SV_INTEGER, 0, 0);
  scope.Define(20, SV_INTEGER, 0, 0);
  // Resetting the count sets the mark: 10 and 20 no longer count as added, so DropAdded takes only
  // the three ids defined below and leaves two of five.
  scope.SetAddedCount(0);
  // Ids out of order, so that the newest entry is not the largest.
  scope.Define(15, SV_INTEGER, 0, 0);
  scope.Define(30, SV_INTEGER, 0, 0);
  scope.Define(5, SV_INTEGER, 0, 0);
  scope.DropAdded();
  EXPECT_EQ(scope.GetAddedCount(), 0);
  EXPECT_EQ(scope.GetCount(), 2);
  EXPECT_NE(ValueOf(scope, 10), nullptr);
  EXPECT_NE(ValueOf(scope, 20), nullptr);
  EXPECT_EQ(ValueOf(scope, 15), nullptr);
  EXPECT_EQ(ValueOf(scope, 30), nullptr);
  EXPECT_EQ(ValueOf(scope, 5), nullptr);
}

TEST(SymbolTableTest, ManyDefinitionsInIdOrderStayFindable) {
  CSymbolTable scope;
  // Values are twice their ids, so a lookup that lands on a neighbouring entry shows up as a wrong
  // number.
  for (int id = 1; id <= 2000; ++id) ASSERT_EQ(scope.DefineConstant(id * 2, id), ERR_NONE);
  for (int id = 1; id <= 2000; ++id) {
    CScriptValue* value = ValueOf(scope, id);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetInteger(), id * 2);
  }
}

TEST(SymbolTableTest, RemoveTakesOutOneEntry) {
  CSymbolTable scope;
  scope.Define(1, SV_INTEGER, 0, 0);
  scope.Define(2, SV_INTEGER, 0, 0);
  EXPECT_TRUE(scope.Remove(1));
  EXPECT_FALSE(scope.Remove(1));
  EXPECT_EQ(ValueOf(scope, 1), nullptr);
  EXPECT_NE(ValueOf(scope, 2), nullptr);
}

TEST(SymbolTableTest, ABorrowedValueOutlivesTheScopeThatBoundIt) {
  CScriptValue callers;
  callers.SetInteger(41);
  {
    CSymbolTable local;
    local.Define(9, SV_INTEGER, 0, 0);
    CSymbol* parameter = local.FindSymbol(9);
    ASSERT_NE(parameter, nullptr);
    // False leaves ownership with the caller. The value lives on the stack, so the scope must not
    // delete it when the block ends.
    parameter->SetValue(&callers, false);
    parameter->value->SetInteger(42);
  }
  EXPECT_EQ(callers.GetInteger(), 42);
}

}  // namespace
}  // namespace zarn
