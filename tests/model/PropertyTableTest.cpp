// Property definitions, property tables and the value-type names.
#include "model/PropertyTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zarn {
namespace {

// One name to parse; type is compared only when accepted is true, since a refused name must leave
// the output as it was.
struct TypeNameCase {
  const char* name;
  bool allowOid;
  bool accepted;
  value_type_t type;
};

TEST(ValueTypeNameTest, AcceptsExactlyTheListedNames) {
  // An array type is 0x10000 plus the element type shifted left by eight bits: bool is 0x40, so
  // bool[] is 0x10000 + 0x4000 = 0x14000. By the same rule char[] is 0x10400, which string shares.
  // The name oid counts only where the caller allows it, and it has no array form.
  const TypeNameCase cases[] = {
      {"int", false, true, 0x1},          {"int[]", false, true, 0x10100},
      {"bool", false, true, 0x40},        {"bool[]", false, true, 0x14000},
      {"real", false, true, 0x2},         {"real[]", false, true, 0x10200},
      {"date", false, true, 0x10},        {"date[]", false, true, 0x11000},
      {"char", false, true, 0x4},         {"string", false, true, 0x10400},
      {"char[]", false, true, 0x10400},   {"oid", true, true, 0x8},
      {"oid", false, false, 0},           {"OID", true, false, 0},
      {"Int", false, false, 0},           {"int ", false, false, 0},
      {" int", false, false, 0},          {"int[3]", false, false, 0},
      {"int[][]", false, false, 0},       {"string[]", false, false, 0},
      {"pos", true, false, 0},            {"", true, false, 0},
      {"oid[]", true, false, 0},
  };
  for (const TypeNameCase& c : cases) {
    // A start value that no listed name yields, so a refused name that still wrote to the output
    // would be noticed.
    value_type_t out = 0xDEAD;
    EXPECT_EQ(ParseValueTypeName(c.name, out, c.allowOid), c.accepted) << '"' << c.name << '"';
    EXPECT_EQ(out, c.accepted ? c.type : 0xDEADu) << '"' << c.name << '"';
  }
}

// Bit 1 marks a built-in definition, bit 2 one that holds a value, and bit 4 one that cannot be
// written: 1 + 4 = 5 for the read-only built-in and 2 + 4 = 6 for the constant. IsConstant is true
// for 6 but not for 5, so bit 4 alone does not make a constant.
TEST(PropertyDefTest, FlagsOfTheTwoForms) {
  const CPropertyDef builtin("X", 0x1, PropertyAccessor{7}, false);
  const CPropertyDef readOnly("Z", 0x1, PropertyAccessor{8}, true);
  const CPropertyDef value("v", 3, false);
  const CPropertyDef constant("k", 0, true);
  EXPECT_EQ(builtin.GetFlags(), 1u);
  EXPECT_EQ(readOnly.GetFlags(), 5u);
  EXPECT_EQ(value.GetFlags(), 2u);
  EXPECT_EQ(constant.GetFlags(), 6u);
  EXPECT_EQ(builtin.GetAccessor(), PropertyAccessor{7});
  EXPECT_EQ(builtin.GetValue(), nullptr);
  EXPECT_TRUE(constant.IsConstant());
  EXPECT_FALSE(readOnly.IsConstant());
  ASSERT_NE(value.GetValue(), nullptr);
  EXPECT_EQ(value.GetValue()->Type(), 0u);  // typed by the table, not the constructor
  EXPECT_EQ(value.GetSlot(), 3);
}

TEST(PropertyDefTest, NamesCompareAsUnsignedBytes) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  // The byte 0xE9 is 233 and sorts after z, which is 122; compared as signed char it would be -23
  // and sort before it. A name that is the beginning of another comes first.
  const Case cases[] = {
      {"abc", "abc", 0}, {"ab", "abc", -1}, {"abd", "abc", 1},
      {"Z", "a", -1},    {"\xE9", "z", 1},  {"", "a", -1},
  };
  for (const Case& c : cases) {
    const CPropertyDef a(c.a, 0, false);
    const CPropertyDef b(c.b, 0, false);
    const int order = a.CompareName(b);
    // Reduces the result to -1, 0 or 1, so that the test depends on its sign and not on its size.
    EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.a << " vs " << c.b;
  }
}

// Names in the order they were added. GetNext moves pos on itself, which is why the loop has no
// step of its own.
std::vector<std::string> InsertionOrder(const CPropertyTable& table) {
  std::vector<std::string> names;
  for (CTreeNode* pos = table.GetFirstPosition(); pos;)
    names.push_back(static_cast<const CPropertyDef*>(table.GetNext(pos))->GetName());
  return names;
}

// Names in sorted order, walking from the smallest node; NextInOrder moves pos on in the same way.
std::vector<std::string> TreeOrder(const CPropertyTable& table) {
  std::vector<std::string> names;
  for (CTreeNode* pos = table.GetMinNode(); pos;)
    names.push_back(static_cast<const CPropertyDef*>(table.NextInOrder(pos))->GetName());
  return names;
}

// Adds a value definition that is expected to succeed. The pointer starts as null, so a failed
// addition does not hand back an undefined one.
CPropertyDef* AddValueOrFail(CPropertyTable& table, const char* name, value_type_t type,
                             bool constant) {
  CPropertyDef* def = nullptr;
  EXPECT_EQ(table.AddValue(name, type, constant, def), ERR_NONE) << name;
  return def;
}

// Three tables in a chain, with Both defined in the lower two, so that a hit shows which table
// answered. The nearest table wins, and the search compares names with their case.
TEST(PropertyTableTest, FindFallsThroughToTheParentChain) {
  CPropertyTable grandparent;
  CPropertyTable parent(&grandparent);
  CPropertyTable table(&parent);
  CPropertyDef* far = grandparent.AddBuiltin("Far", 0x1, PropertyAccessor{1}, false);
  CPropertyDef* inParent = parent.AddBuiltin("Both", 0x1, PropertyAccessor{2}, false);
  CPropertyDef* own = table.AddBuiltin("Both", 0x10400, PropertyAccessor{3}, true);
  ASSERT_TRUE(far && inParent && own);
  EXPECT_EQ(table.Find("Both"), own);
  EXPECT_EQ(parent.Find("Both"), inParent);
  EXPECT_EQ(table.Find("Far"), far);
  EXPECT_EQ(table.Find("far"), nullptr);
  EXPECT_EQ(table.Find("Neither"), nullptr);
  EXPECT_EQ(grandparent.Find("Both"), nullptr);  // lookups never go down the chain
}

TEST(PropertyTableTest, AddBuiltinRefusesANameAlreadyInTheTable) {
  CPropertyTable table;
  ASSERT_NE(table.AddBuiltin("Name", 0x10400, PropertyAccessor{1}, false), nullptr);
  // The second call differs in type, accessor and constness, so the accessor read below shows that
  // the first definition was left alone.
  EXPECT_EQ(table.AddBuiltin("Name", 0x1, PropertyAccessor{2}, true), nullptr);
  EXPECT_EQ(table.GetCount(), 1);
  EXPECT_EQ(table.Find("Name")->GetAccessor(), PropertyAccessor{1});
  EXPECT_EQ(table.GetValueSlotCount(), 0);  // built-in definitions take no slot
}

// A slot number is handed out per changeable value: c, a and b get 0, 1 and 2, while k, added
// between a and b, leaves no gap.
TEST(PropertyTableTest, SlotsFollowTheOrderOfAdditionAndConstantsTakeNone) {
  CPropertyTable table;
  CPropertyDef* c = AddValueOrFail(table, "c", 0x1, false);
  CPropertyDef* a = AddValueOrFail(table, "a", 0x1, false);
  CPropertyDef* k = AddValueOrFail(table, "k", 0x1, true);
  CPropertyDef* b = AddValueOrFail(table, "b", 0x1, false);
  ASSERT_TRUE(c && a && k && b);
  EXPECT_EQ(c->GetSlot(), 0);
  EXPECT_EQ(a->GetSlot(), 1);
  // The same number as the slot of c. For a constant 0 names no slot, so code that uses GetSlot as
  // an index has to ask IsConstant first.
  EXPECT_EQ(k->GetSlot(), 0);
  EXPECT_TRUE(k->IsConstant());
  EXPECT_EQ(b->GetSlot(), 2);
  EXPECT_EQ(table.GetValueSlotCount(), 3);
  // The table keeps two orders at once, and slots follow this one, not the sorted one.
  EXPECT_EQ(InsertionOrder(table), (std::vector<std::string>{"c", "a", "k", "b"}));
  EXPECT_EQ(TreeOrder(table), (std::vector<std::string>{"a", "b", "c", "k"}));
}

TEST(PropertyTableTest, AddValueGivesTheValueItsType) {
  struct Case {
    value_type_t type;
    std::uint32_t count;
  };
  // Types with the 0x10000 bit start with a count of 1, the plain ones with 0.
  const Case cases[] = {{0x1, 0}, {0x10, 0}, {0x8, 0}, {0x10400, 1}, {0x10100, 1}, {0x11000, 1}};
  CPropertyTable table;
  int n = 0;
  for (const Case& c : cases) {
    // The running number gives the names p0 to p5, each in a case of its own.
    CPropertyDef* def = AddValueOrFail(table, ("p" + std::to_string(n++)).c_str(), c.type, false);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->GetValue()->Type(), c.type);
    EXPECT_EQ(def->GetValue()->Count(), c.count);
  }
  // p3 is the fourth case, 0x10400, whose fresh value reads as empty text and not as null.
  EXPECT_STREQ(table.Find("p3")->GetValue()->GetString(), "");
}

TEST(PropertyTableTest, AddValueOfANameInThisTableGives178AndTakesNoSlot) {
  CPropertyTable parent;
  parent.AddBuiltin("Name", 0x10400, PropertyAccessor{1}, false);
  CPropertyTable table(&parent);
  CPropertyDef* first = AddValueOrFail(table, "x", 0x1, false);
  // Starts as a valid pointer, to show that a refused addition resets the output to null.
  CPropertyDef* out = first;
  EXPECT_EQ(table.AddValue("x", 0x10400, false, out), ERR_PROPERTY_EXISTS);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(table.GetValueSlotCount(), 1);
  EXPECT_EQ(table.Find("x"), first);
  // Only this table is searched: a name of the parent is the caller's to refuse.
  CPropertyDef* shadow = AddValueOrFail(table, "Name", 0x1, false);
  ASSERT_NE(shadow, nullptr);
  // Slot 1 directly follows x in slot 0, so the refused addition used up no number.
  EXPECT_EQ(shadow->GetSlot(), 1);
  EXPECT_EQ(table.Find("Name"), shadow);
}

// Refuses every request, which makes the creation of a string value fail.
bool FailingAllocator(std::size_t, std::size_t) { return false; }

TEST(PropertyTableTest, AddValueWhoseValueCannotBeAllocatedGives1AndAddsNothing) {
  CPropertyTable table;
  CPropertyDef* out = nullptr;
  const ValueBlockAllocator previous = SetValueBlockAllocator(FailingAllocator);
  const error_t result = table.AddValue("s", 0x10400, false, out);
  // Put back before the checks, because the allocator is set for the whole program and would
  // otherwise fail later tests too.
  SetValueBlockAllocator(previous);
  EXPECT_EQ(result, ERR_MEMORY);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(table.GetCount(), 0);
  // The slot may be counted only once the value exists; otherwise a failure would leave a gap in
  // the numbering.
  EXPECT_EQ(table.GetValueSlotCount(), 0);
}

TEST(PropertyTableTest, CopyFromKeepsValueDefinitionsSlotsDefaultsAndParent) {
  CPropertyTable parent;
  CPropertyTable source(&parent);
  AddValueOrFail(source, "x", 0x1, false)->GetValue()->SetInteger(7);
  AddValueOrFail(source, "k", 0x10400, true)->GetValue()->SetString("constant");
  AddValueOrFail(source, "y", 0x10400, false)->GetValue()->SetString("default");
  // Built-in definitions are not copied, so this name is missing from the expected order below.
  source.AddBuiltin("Builtin", 0x1, PropertyAccessor{5}, false);

  CPropertyTable copy;
  // Present before the copy, to show that copying replaces the table's content and does not add to
  // it.
  AddValueOrFail(copy, "old", 0x1, false);
  copy.CopyFrom(source);

  EXPECT_EQ(copy.GetParent(), &parent);
  EXPECT_EQ(InsertionOrder(copy), (std::vector<std::string>{"x", "k", "y"}));
  // x and y hold slots 0 and 1, and the constant k between them holds none.
  EXPECT_EQ(copy.GetValueSlotCount(), 2);
  const CPropertyDef* x = copy.Find("x");
  const CPropertyDef* k = copy.Find("k");
  const CPropertyDef* y = copy.Find("y");
  ASSERT_TRUE(x && k && y);
  // The copy has definition objects of its own, so pointers into the source do not stand for those
  // of the copy.
  EXPECT_NE(x, source.Find("x"));
  EXPECT_EQ(x->GetSlot(), 0);
  EXPECT_EQ(x->GetValue()->GetInteger(), 7);
  EXPECT_TRUE(k->IsConstant());
  EXPECT_STREQ(k->GetValue()->GetString(), "constant");
  EXPECT_EQ(y->GetSlot(), 1);
  EXPECT_STREQ(y->GetValue()->GetString(), "default");
  EXPECT_EQ(copy.Find("old"), nullptr);

  // The copy's own values are its own.
  source.Find("y")->GetValue()->SetString("changed");
  EXPECT_STREQ(y->GetValue()->GetString(), "default");
}

TEST(PropertyTableTest, CopyFromItselfKeepsTheTable) {
  CPropertyTable table;
  AddValueOrFail(table, "x", 0x1, false)->GetValue()->SetInteger(3);
  // Copying drops what the target held before, so without care for this case the table would empty
  // its own source.
  table.CopyFrom(table);
  ASSERT_NE(table.Find("x"), nullptr);
  EXPECT_EQ(table.Find("x")->GetValue()->GetInteger(), 3);
  EXPECT_EQ(table.GetValueSlotCount(), 1);
}

}  // namespace
}  // namespace zarn
