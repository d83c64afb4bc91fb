// Embedded-relationship meta types: the formatting defaults with their set marks, which new runs
// and derived types take, the run rows on an instance, and a target deletion that leaves the
// run in place.
#include "model/MetaEmbeddedRel.h"

#include <gtest/gtest.h>

#include <limits>

#include "KindInstancesFixture.h"
#include "KindTypeFakes.h"

namespace zarn::testing {
namespace {

// Checks the formatting of embedded relationships on the type, where it serves as a default, and
// on the runs made from it. Besides bold, italic and the like, the style word holds marks telling
// whether a font, size or colour was given, so most tests compare the whole word. Sizes are kept
// in tenths of a point but read and written as whole points through the property. The deletion
// test registers a run with its target and then follows the notifications until the target is
// freed.
class MetaEmbeddedRelTest : public KindInstancesFixture {
 protected:
  MetaEmbeddedRelTest() : runType(Adopt<CMetaEmbeddedRel>("Mention", EMBEDDED_REL)) {}

  std::int32_t ReadInteger(CInstance& instance, const char* name) {
    CScriptValue value;
    EXPECT_EQ(instance.GetPropertyValue(name, value), ERR_NONE) << name;
    return value.GetInteger();
  }

  CMetaEmbeddedRel* runType;
};

TEST_F(MetaEmbeddedRelTest, ATypeWithoutAParentHasTheBuiltInFormatting) {
  EXPECT_EQ(runType->GetKind(), EMBEDDED_REL);
  EXPECT_EQ(runType->GetDefaultFont(), "Arial");
  EXPECT_EQ(runType->GetDefaultStyle(), 0);
  // Tenths of a point, so the built-in size is 12 points.
  EXPECT_EQ(runType->GetDefaultFontSize(), 120);
  EXPECT_EQ(runType->GetDefaultColour(), 0u);
  EXPECT_EQ(runType->GetOnRefDelete(), CMetaRelationship::kDefaultOnRefDelete);
}

TEST_F(MetaEmbeddedRelTest, TypeLevelWritesSetTheDefaultsAndMarkFontSizeAndColour) {
  // Font, size and colour writes leave a mark in the style word, while the switches set their own
  // bit for any non-zero number, as with 7 for Underline. Start and End are accepted on a type but
  // leave the style at 0.
  const struct {
    const char* row;
    CScriptValue value;
    std::int32_t style;  // the style word after the write, starting from 0 each time
  } cases[] = {
      {"Font", Text("Courier New"), CEmbeddedRel::kFontGiven},
      {"FontSize", Integer(10), CEmbeddedRel::kSizeGiven},
      {"Fg", Integer(0xFF0000), CEmbeddedRel::kColourGiven},
      {"Bold", Integer(1), CEmbeddedRel::kBold},
      {"Underline", Integer(7), CEmbeddedRel::kUnderline},
      {"Italic", Integer(1), CEmbeddedRel::kItalic},
      {"Strike", Integer(1), CEmbeddedRel::kStrikeOut},
      {"Start", Integer(5), 0},
      {"End", Integer(9), 0},
  };
  int index = 0;
  for (const auto& c : cases) {
    // A new type for each row, since the marks would otherwise add up from one write to the next.
    auto* type = Adopt<CMetaEmbeddedRel>(("Run" + std::to_string(index++)).c_str(), EMBEDDED_REL);
    ASSERT_EQ(type->SetTypeProperty(c.row, c.value), ERR_NONE) << c.row;
    EXPECT_EQ(type->GetDefaultStyle(), c.style) << c.row;
  }
  // Ten points are stored as 10 * 10 = 100 tenths.
  ASSERT_EQ(runType->SetTypeProperty("FontSize", Integer(10)), ERR_NONE);
  EXPECT_EQ(runType->GetDefaultFontSize(), 100);
  ASSERT_EQ(runType->SetTypeProperty("Fg", Integer(0x00FF00)), ERR_NONE);
  EXPECT_EQ(runType->GetDefaultColour(), 0x00FF00u);
  ASSERT_EQ(runType->SetTypeProperty("Bold", Integer(1)), ERR_NONE);
  ASSERT_EQ(runType->SetTypeProperty("Bold", Integer(0)), ERR_NONE);
  // Clearing bold removes that bit alone. The marks left by the size and colour writes above must
  // survive.
  EXPECT_EQ(runType->GetDefaultStyle(), CEmbeddedRel::kSizeGiven | CEmbeddedRel::kColourGiven);
}

TEST_F(MetaEmbeddedRelTest, NewRunsAndDerivedTypesCarryTheWholeStyleWordWithItsMarks) {
  ASSERT_EQ(runType->SetTypeProperty("FontSize", Integer(10)), ERR_NONE);
  ASSERT_EQ(runType->SetTypeProperty("Italic", Integer(1)), ERR_NONE);
  ASSERT_EQ(runType->SetTypeProperty("Font", Text("Courier New")), ERR_NONE);
  // Three writes, three bits: the italic switch itself and the marks for size and font.
  const std::int32_t style =
      CEmbeddedRel::kItalic | CEmbeddedRel::kSizeGiven | CEmbeddedRel::kFontGiven;

  auto* run = Add<CEmbeddedRel>(runType, project.get());
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->GetFontSize(), 100);
  EXPECT_EQ(run->GetFont(), "Courier New");
  EXPECT_EQ(run->GetStyle(), style);
  // The stored 100 tenths are divided by ten again on reading.
  EXPECT_EQ(ReadInteger(*run, "FontSize"), 10);

  auto* derived = Adopt<CMetaEmbeddedRel>("Quote", EMBEDDED_REL, runType);
  EXPECT_EQ(derived->GetDefaultStyle(), style);
  EXPECT_EQ(derived->GetDefaultFontSize(), 100);
  EXPECT_EQ(derived->GetDefaultFont(), "Courier New");
}

TEST_F(MetaEmbeddedRelTest, OnARunTheRowsReadAndWriteTheRun) {
  auto* run = Add<CEmbeddedRel>(runType, project.get());
  ASSERT_NE(run, nullptr);
  ASSERT_EQ(run->SetPropertyValue("Start", Integer(4)), ERR_NONE);
  ASSERT_EQ(run->SetPropertyValue("End", Integer(11)), ERR_NONE);
  EXPECT_EQ(run->GetStartPos(), 4);
  EXPECT_EQ(ReadInteger(*run, "End"), 11);

  // Sizes read in whole points, truncated.
  run->SetFontSize(125);
  // 125 tenths are 12.5 points, and the half is dropped.
  EXPECT_EQ(ReadInteger(*run, "FontSize"), 12);
  // Emptied so that the size mark checked below can only come from the property write.
  run->SetStyle(0);
  ASSERT_EQ(run->SetPropertyValue("FontSize", Integer(14)), ERR_NONE);
  EXPECT_EQ(run->GetFontSize(), 140);
  EXPECT_EQ(run->GetStyle(), CEmbeddedRel::kSizeGiven);

  ASSERT_EQ(run->SetPropertyValue("Fg", Integer(0x123456)), ERR_NONE);
  ASSERT_EQ(run->SetPropertyValue("Bold", Integer(1)), ERR_NONE);
  ASSERT_EQ(run->SetPropertyValue("Strike", Integer(1)), ERR_NONE);
  ASSERT_EQ(run->SetPropertyValue("Strike", Integer(0)), ERR_NONE);
  EXPECT_EQ(run->GetColour(), 0x123456u);
  // Strike was set and cleared again, so its bit is missing, while the earlier size mark is still
  // there.
  EXPECT_EQ(run->GetStyle(),
            CEmbeddedRel::kSizeGiven | CEmbeddedRel::kColourGiven | CEmbeddedRel::kBold);
  EXPECT_EQ(ReadInteger(*run, "Bold"), 1);
  EXPECT_EQ(ReadInteger(*run, "Strike"), 0);
  // None of it reaches the type.
  EXPECT_EQ(runType->GetDefaultStyle(), 0);
  EXPECT_EQ(runType->GetDefaultFontSize(), 120);
}

TEST_F(MetaEmbeddedRelTest, AFontSizeTooLargeForTenthsSaturates) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  auto* run = Add<CEmbeddedRel>(runType, project.get());
  ASSERT_NE(run, nullptr);
  ASSERT_EQ(run->SetPropertyValue("FontSize", Integer(kMax)), ERR_NONE);
  // The largest integer is 2147483647, and ten times that would overflow. The size is held at
  // 214748364 points, which is 2147483640 tenths.
  EXPECT_EQ(run->GetFontSize(), kMax / 10 * 10);
  ASSERT_EQ(runType->SetTypeProperty("FontSize", Integer(kMin)), ERR_NONE);
  // The lower limit mirrors the upper one, so the smallest integer ends at -2147483640.
  EXPECT_EQ(runType->GetDefaultFontSize(), -(kMax / 10) * 10);
}

TEST_F(MetaEmbeddedRelTest, DeletingTheTargetRunsNoScriptAndKeepsTheRun) {
  // Each script counts its own runs in a global, which shows afterwards which of the two was
  // executed.
  runType->SetOnRefDelete("deleted := deleted + 1;");
  runType->SetOnRefUpdate("updated := updated + 1;");
  CInstance* source = Add(textType, project.get());
  CInstance* target = Add(thingType, project.get());
  auto* run = Add<CEmbeddedRel>(runType, source);
  ASSERT_NE(run, nullptr);
  run->SetTarget(target);
  // The target can only notify runs registered with it, so setting the target is not enough for
  // this test.
  ASSERT_TRUE(target->AddReferrer(run));
  // Kept now because the target is freed before the test ends.
  const std::uint32_t oid = target->GetOid();

  // A change still reaches the run as any relationship's.
  EXPECT_EQ(target->NotifyChanged(), 0);
  EXPECT_EQ(GlobalInteger("updated"), 1);

  // The run must stay in its source and remember the target's id, but let go of the pointer. The
  // count of 0 shows that the deletion script was skipped.
  target->NotifyDeleted();
  EXPECT_EQ(GlobalInteger("deleted"), 0);
  EXPECT_NE(source->Find(run), nullptr);
  EXPECT_EQ(run->GetTargetOid(), oid);
  // The instance about to be freed is no longer pointed at.
  EXPECT_EQ(run->GetTarget(), nullptr);
  // Taken out of the project before it is freed, so that the project does not keep a pointer to a
  // dead instance.
  project->RemoveAt(project->Find(target));
  delete target;
  CScriptValue value;
  // Read after the delete, so the row must answer with null and not reach for the freed target.
  ASSERT_EQ(run->GetPropertyValue("Instance", value), ERR_NONE);
  EXPECT_EQ(value.GetOid(), nullptr);
}

TEST_F(MetaEmbeddedRelTest, TheRunRowsRefuseAnInstanceOfAnotherClass) {
  // It has the run type but is no run, so the rows are found and then refused.
  FakeInstance stranger(runType, nullptr, nullptr, nullptr);
  CScriptValue value;
  for (const char* row : {"Start", "End", "Font", "FontSize", "Fg", "Bold", "Italic"})
    EXPECT_EQ(stranger.GetPropertyValue(row, value), ERR_ILLEGAL_TYPE) << row;
}

}  // namespace
}  // namespace zarn::testing
