// Content meta types: default texts, text sizes and visibility, the value type of VALUE types
// and the retyping of their new instances.
#include "model/MetaContentTypes.h"

#include <gtest/gtest.h>

#include <memory>

#include "KindTypeFakes.h"

namespace zarn {
namespace {

using testing::FakeInstance;
using testing::FakeOwner;
using testing::FakeText;
using testing::FakeValue;
using testing::Integer;
using testing::MakeFake;
using testing::ScopedFactory;
using testing::Text;
using testing::ToolBarMetaModel;

// Checks content meta types by writing a property on a type and then reading it back from that
// type, from a type derived from it, or from a fake instance. Types come from the fixture's model,
// while instances are mostly locals of the test body, so they are gone before the model is. Where
// creation is tested, a factory is first put in the slot of the kind, because CreateInstance gets
// its instance there.
class MetaContentTypesTest : public ::testing::Test {
 protected:
  // A failed read is reported with the row's name but does not stop the test, so the caller then
  // compares whatever the value holds.
  CScriptValue Read(CInstance& instance, const char* name) {
    CScriptValue value;
    EXPECT_EQ(instance.GetPropertyValue(name, value), ERR_NONE) << name;
    return value;
  }

  ToolBarMetaModel model;
  FakeOwner owner;
};

TEST_F(MetaContentTypesTest, ATextTypesDefaultTextIsSetByPropertyAndInherited) {
  auto& note = model.Make<CMetaText>("Note", TEXT);
  EXPECT_EQ(note.GetKind(), TEXT);
  EXPECT_EQ(note.GetDefaultText(), "");
  ASSERT_EQ(note.SetTypeProperty("Text", Text("hello")), ERR_NONE);
  EXPECT_EQ(note.GetDefaultText(), "hello");
  // The third argument is the parent type. Nothing is written on this type, so its text can only
  // come from the parent.
  auto& remark = model.Make<CMetaText>("Remark", TEXT, &note);
  EXPECT_EQ(remark.GetDefaultText(), "hello");
  // Size is read-only and kept nowhere on the type.
  EXPECT_EQ(note.SetTypeProperty("Size", Integer(9)), ERR_NONE);
}

TEST_F(MetaContentTypesTest, OnATextTheTextIsTheInstancesAndSizeCountsItsBytes) {
  auto& note = model.Make<CMetaText>("Note", TEXT);
  FakeText text(&note, nullptr, nullptr, &owner);
  EXPECT_STREQ(Read(text, "Text").GetString(), "");
  EXPECT_EQ(Read(text, "Size").GetInteger(), 0);
  // The two accented letters take two bytes each in UTF-8, so the text is 1 + 2 + 1 + 2 = 6 bytes
  // long. A count of characters would give 4.
  ASSERT_EQ(text.SetPropertyValue("Text", Text("d\xC3\xA9j\xC3\xA0")), ERR_NONE);
  EXPECT_EQ(text.text, "d\xC3\xA9j\xC3\xA0");
  EXPECT_EQ(Read(text, "Size").GetInteger(), 6);
  EXPECT_EQ(text.SetPropertyValue("Size", Integer(1)), ERR_SET_CONSTANT_PROPERTY);
  // Writing the default after the instance exists must leave the instance's own text alone.
  ASSERT_EQ(note.SetTypeProperty("Text", Text("default")), ERR_NONE);
  EXPECT_EQ(text.text, "d\xC3\xA9j\xC3\xA0");
}

TEST_F(MetaContentTypesTest, ATextTagStartsVisibleAndStoresAnyNonZeroAsOne) {
  auto& tag = model.Make<CMetaTextTag>("Tag", TEXT_TAG);
  EXPECT_EQ(tag.GetKind(), TEXT_TAG);
  EXPECT_TRUE(tag.IsVisible());
  EXPECT_EQ(tag.GetDefaultText(), "");
  ASSERT_EQ(tag.SetTypeProperty("Visible", Integer(0)), ERR_NONE);
  ASSERT_EQ(tag.SetTypeProperty("Text", Text("label")), ERR_NONE);
  // Derived only after both writes, so it has to start hidden and with the label.
  auto& sub = model.Make<CMetaTextTag>("SubTag", TEXT_TAG, &tag);
  EXPECT_FALSE(sub.IsVisible());
  EXPECT_EQ(sub.GetDefaultText(), "label");

  FakeText instance(&sub, nullptr, nullptr, &owner);
  EXPECT_EQ(Read(instance, "Visible").GetInteger(), 0);
  // Minus five is stored as true and reads back as 1, not as the number written.
  ASSERT_EQ(instance.SetPropertyValue("Visible", Integer(-5)), ERR_NONE);
  EXPECT_TRUE(instance.visible);
  EXPECT_EQ(Read(instance, "Visible").GetInteger(), 1);
  ASSERT_EQ(instance.SetPropertyValue("Text", Text("abc")), ERR_NONE);
  EXPECT_EQ(Read(instance, "Size").GetInteger(), 3);
  ASSERT_EQ(sub.SetTypeProperty("Visible", Integer(42)), ERR_NONE);
  EXPECT_TRUE(sub.IsVisible());
}

TEST_F(MetaContentTypesTest, TextRowsRefuseAnInstanceThatHoldsNoText) {
  auto& note = model.Make<CMetaText>("Note", TEXT);
  auto& tag = model.Make<CMetaTextTag>("Tag", TEXT_TAG);
  // The instance carries the right meta type but lacks the text fields. The row is therefore
  // found, and the refusal comes from the class of the instance.
  FakeInstance bare(&note, nullptr, nullptr, &owner);
  FakeInstance bareTag(&tag, nullptr, nullptr, &owner);
  CScriptValue value;
  EXPECT_EQ(bare.GetPropertyValue("Text", value), ERR_ILLEGAL_TYPE);
  EXPECT_EQ(bare.GetPropertyValue("Size", value), ERR_ILLEGAL_TYPE);
  EXPECT_EQ(bareTag.GetPropertyValue("Visible", value), ERR_ILLEGAL_TYPE);
  EXPECT_EQ(bareTag.SetPropertyValue("Text", Text("x")), ERR_ILLEGAL_TYPE);
}

TEST_F(MetaContentTypesTest, AValueTypeNamesItsValueTypeOnlyForTheFiveScalarNames) {
  struct Case {
    const char* given;
    error_t status;
    const char* readBack;
  };
  // A refused name leaves the type at its starting value type, so it reads back as int. Names
  // match by exact case, which is why Real is refused while real is taken. An accepted name need
  // not read back as written: char[] comes back as string, and bool and int[] as an empty text.
  const Case cases[] = {
      {"int", ERR_NONE, "int"},       {"real", ERR_NONE, "real"},
      {"date", ERR_NONE, "date"},     {"char", ERR_NONE, "char"},
      {"string", ERR_NONE, "string"}, {"char[]", ERR_NONE, "string"},
      {"bool", ERR_NONE, ""},         {"int[]", ERR_NONE, ""},
      {"oid", ERR_INVALID_VALUE_TYPE, "int"},
      {"Real", ERR_INVALID_VALUE_TYPE, "int"},
      {"", ERR_INVALID_VALUE_TYPE, "int"},
  };
  // The counter gives each case a type of its own, so no earlier write can influence the value
  // read back.
  int index = 0;
  for (const Case& c : cases) {
    auto& type = model.Make<CMetaValue>("V" + std::to_string(index++), VALUE);
    EXPECT_EQ(type.SetTypeProperty("ValueType", Text(c.given)), c.status) << c.given;
    FakeValue instance(&type, nullptr, nullptr, &owner);
    EXPECT_STREQ(Read(instance, "ValueType").GetString(), c.readBack) << c.given;
  }
}

TEST_F(MetaContentTypesTest, ANewValueIsRetypedToItsTypesValueType) {
  ScopedFactory values(VALUE, MakeFake<FakeValue>);
  auto& amount = model.Make<CMetaValue>("Amount", VALUE);
  EXPECT_EQ(amount.GetValueType(), SV_INTEGER);
  ASSERT_EQ(amount.SetTypeProperty("ValueType", Text("real")), ERR_NONE);
  auto& price = model.Make<CMetaValue>("Price", VALUE, &amount);
  EXPECT_EQ(price.GetValueType(), SV_REAL);

  // The caller owns what CreateInstance returns, hence the unique_ptr.
  std::unique_ptr<CInstance> made(price.CreateInstance(nullptr, nullptr));
  auto* value = dynamic_cast<FakeValue*>(made.get());
  ASSERT_NE(value, nullptr);
  // Exactly one retype is expected, with the value type inherited from the parent.
  EXPECT_EQ(value->retypes, (std::vector<value_type_t>{SV_REAL}));
  EXPECT_EQ(value->SetPropertyValue("ValueType", Text("int")), ERR_SET_CONSTANT_PROPERTY);
}

TEST_F(MetaContentTypesTest, AValueTypeDiscardsAnInstanceThatCannotHoldAValue) {
  // The factory succeeds here, but its product has no value fields to retype, so the caller must
  // get null instead of a half-prepared instance.
  ScopedFactory values(VALUE, MakeFake<FakeInstance>);
  auto& amount = model.Make<CMetaValue>("Amount", VALUE);
  EXPECT_EQ(amount.CreateInstance(nullptr, nullptr), nullptr);
}

TEST_F(MetaContentTypesTest, EachContentKindIsMadeByItsOwnFactory) {
  ScopedFactory texts(TEXT, MakeFake<FakeText>);
  ScopedFactory tags(TEXT_TAG, MakeFake<FakeText>);
  ScopedFactory rich(RICHTEXT, MakeFake<FakeInstance>);
  auto& note = model.Make<CMetaText>("LB_item", TEXT);
  auto& tag = model.Make<CMetaTextTag>("Tag", TEXT_TAG);
  auto& doc = model.Make<CMetaRichText>("Doc", RICHTEXT);
  EXPECT_EQ(doc.GetKind(), RICHTEXT);
  // New instances take their owner from this home instance, as the loop checks.
  FakeInstance home(&note, nullptr, nullptr, &owner);
  for (CMetaType* type : {static_cast<CMetaType*>(&note), static_cast<CMetaType*>(&tag),
                          static_cast<CMetaType*>(&doc)}) {
    std::unique_ptr<CInstance> made(type->CreateInstance(nullptr, &home));
    ASSERT_NE(made, nullptr) << type->GetTypeName();
    EXPECT_EQ(made->GetMetaType(), type);
    EXPECT_EQ(made->GetOwner(), &owner);
  }
  // An empty slot now takes the place of the RICHTEXT factory set above, so the same call yields
  // null.
  ScopedFactory none(RICHTEXT, nullptr);
  EXPECT_EQ(doc.CreateInstance(nullptr, &home), nullptr);
}

}  // namespace
}  // namespace zarn
