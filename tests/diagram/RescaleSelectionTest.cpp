// The rescale dialog's logic: limits, units and their texts, what typing into and leaving an
// axis edit does to the new size, and the OK check.
#include "diagram/RescaleSelection.h"

#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <optional>
#include <string>

#include "support/RecordingUserInterface.h"

namespace zarn {
namespace {

using Axis = CRescaleSelection::Axis;

// The four edits as texts by id; an axis edit holds what the user typed until the logic
// writes it.
struct Edits final : IRescaleFields {
  void SetFieldText(int id, const std::string& text) override {
    texts[id] = text;
    // Counts only what the logic writes; Type puts its text straight into the map. A test can
    // therefore tell a rewritten edit from an untouched one.
    ++writes;
  }
  std::map<int, std::string> texts;
  int writes = 0;
};

struct Sizes {
  // In hundredths of a centimetre, as 400 is shown as 4.00. A page size of 0 stands for unknown.
  std::uint32_t current_width, current_height, page_width, page_height;
};

class RescaleSelectionTest : public ::testing::Test {
 protected:
  void Open(Sizes sizes) {
    selection.emplace(sizes.current_width, sizes.current_height, sizes.page_width, sizes.page_height);
    // The fields must be set before ShowFields, which writes its texts into them. The edits
    // outlive a reopened selection, so their texts and write count carry over from one case to the
    // next.
    selection->SetFields(&edits);
    selection->ShowFields();
  }
  void Type(Axis axis, const std::string& text) {
    // The text is in the edit before the logic hears of it, as with real typing, and it stays as
    // typed unless the logic writes to that edit.
    edits.texts[axis == CRescaleSelection::kWidth ? kRescaleXAxisId : kRescaleYAxisId] = text;
    selection->AxisTextChanged(axis, text);
  }
  // Looking up an id that was never written adds an empty text, which is why the method is not
  // const.
  std::string Text(int id) { return edits.texts[id]; }

  Edits edits;
  std::optional<CRescaleSelection> selection;
};

constexpr Axis X = CRescaleSelection::kWidth;
constexpr Axis Y = CRescaleSelection::kHeight;

TEST_F(RescaleSelectionTest, LimitsUnitsAndTheShownSizes) {
  struct Case {
    const char* name;
    Sizes sizes;
    std::uint32_t maximum_width, maximum_height;
    bool pages;
    const char* current_width;  // as "Current Size" shows them
    const char* current_height;
  };
  // The longer side may grow to 20000 and the other follows in proportion, cut to a whole number:
  // for 3800 by 2700 it is 20000 * 2700 / 3800 = 14210. Pages need both page sizes. The last case
  // only comes out right if the products are formed in more than 32 bits.
  const Case cases[] = {
      {"wider than high, in cm", {400, 200, 0, 0}, 20000, 10000, false, "4.00", "2.00"},
      {"higher than wide", {200, 400, 0, 0}, 10000, 20000, false, "2.00", "4.00"},
      {"square", {300, 300, 0, 0}, 20000, 20000, false, "3.00", "3.00"},
      {"one page size unknown", {400, 200, 1900, 0}, 20000, 10000, false, "4.00", "2.00"},
      {"in pages", {3800, 2700, 1900, 2700}, 20000, 14210, true, "2.00", "1.00"},
      {"no height", {400, 0, 0, 0}, 20000, 0, false, "4.00", "0.00"},
      {"nothing at all", {0, 0, 0, 0}, 20000, 20000, false, "0.00", "0.00"},
      {"products beyond 32 bits", {4000000000u, 3000000000u, 0, 0}, 20000, 15000, false,
       "40000000.00", "30000000.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.sizes);
    EXPECT_EQ(selection->MaximumWidth(), c.maximum_width);
    EXPECT_EQ(selection->MaximumHeight(), c.maximum_height);
    EXPECT_EQ(selection->InPages(), c.pages);
    EXPECT_EQ(selection->PagesAvailable(), c.pages);
    EXPECT_EQ(Text(kRescaleCurrentWidthId), c.current_width);
    EXPECT_EQ(Text(kRescaleCurrentHeightId), c.current_height);
    // The new size starts as the current one.
    EXPECT_EQ(Text(kRescaleXAxisId), c.current_width);
    EXPECT_EQ(Text(kRescaleYAxisId), c.current_height);
    EXPECT_EQ(selection->NewWidth(), c.sizes.current_width);
    EXPECT_EQ(selection->NewHeight(), c.sizes.current_height);
  }
}

TEST_F(RescaleSelectionTest, TypingIntoAnAxisSetsBothSizes) {
  const Sizes cm{400, 200, 0, 0};
  const Sizes pages{400, 200, 1900, 2700};
  struct Case {
    const char* name;
    Sizes sizes;
    Axis axis;
    const char* typed;
    std::uint32_t new_width, new_height;
    const char* x_axis;  // the edits' texts afterwards
    const char* y_axis;
  };
  // The typed number times the unit gives one size, and the current proportion gives the other: 8
  // * 100 = 800 wide, then 800 * 200 / 400 = 400 high. In pages, 10.6 * 1900 = 20140 exceeds
  // 20000, so the width is limited and its edit rewritten as 20000 / 1900 = 10.53. Within the
  // limit the typed edit stays untouched, even "8.", and only the other is written. A negative
  // number ends at the maximum, nan at 0.
  const Case cases[] = {
      {"a width in cm", cm, X, "8", 800, 400, "8", "4.00"},
      {"a height in cm", cm, Y, "3", 600, 300, "6.00", "3"},
      {"a fraction", cm, X, "8.5", 850, 425, "8.5", "4.25"},
      {"a trailing point", cm, X, "8.", 800, 400, "8.", "4.00"},
      {"beyond the maximum", cm, X, "300", 20000, 10000, "200.00", "100.00"},
      {"just the maximum", cm, X, "200", 20000, 10000, "200", "100.00"},
      {"beyond the height's maximum", cm, Y, "101", 20000, 10000, "200.00", "100.00"},
      {"a pasted negative", cm, X, "-5", 20000, 10000, "200.00", "100.00"},
      {"zero", cm, X, "0", 0, 0, "0", "0.00"},
      {"a pasted nan", cm, X, "nan5", 0, 0, "nan5", "0.00"},
      {"pages", pages, X, "2", 3800, 1900, "2", "0.70"},
      {"a fraction of pages that fits", pages, X, "10.3", 19570, 9785, "10.3", "3.62"},
      {"more pages than fit", pages, X, "10.6", 20000, 10000, "10.53", "3.70"},
      {"a width without height", {400, 0, 0, 0}, X, "8", 800, 0, "8", "0.00"},
      {"a height without width", {0, 200, 0, 0}, Y, "3", 0, 300, "0.00", "3"},
      {"products beyond 32 bits", {4000000000u, 3000000000u, 0, 0}, X, "150", 15000, 11250, "150",
       "112.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.sizes);
    Type(c.axis, c.typed);
    EXPECT_EQ(selection->NewWidth(), c.new_width);
    EXPECT_EQ(selection->NewHeight(), c.new_height);
    EXPECT_EQ(Text(kRescaleXAxisId), c.x_axis);
    EXPECT_EQ(Text(kRescaleYAxisId), c.y_axis);
  }
}

TEST_F(RescaleSelectionTest, OnlyTheLastCharacterTypedIsFiltered) {
  struct Case {
    const char* typed;
    const char* left;  // what the edit holds afterwards
  };
  // Only the end of the text is looked at, so "ab" keeps its "a", and a text such as "nan5" from
  // the test above passes because it ends in a digit. A character of several bytes is removed
  // whole, or broken UTF-8 would stay in the edit.
  const Case cases[] = {
      {"8a", "8"},
      {"x", ""},
      {"8,", "8"},
      {"1e", "1"},
      {"8\xC3\xA9", "8"},              // a whole two-byte character
      {"8\xF0\x9F\x98\x80", "8"},      // and a four-byte one
      {"ab", "a"},                     // a pasted text keeps what precedes its end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Open({400, 200, 0, 0});
    const int writes = edits.writes;
    Type(X, c.typed);
    EXPECT_EQ(Text(kRescaleXAxisId), c.left);
    EXPECT_EQ(edits.writes, writes + 1);
    // A text that had its end removed sets no size in the same call: the edit shows 8 while the
    // new width is still 400.
    EXPECT_EQ(selection->NewWidth(), 400u);
    EXPECT_EQ(selection->NewHeight(), 200u);
  }

  Open({400, 200, 0, 0});
  const int writes = edits.writes;
  // An emptied edit is left alone, with neither a write nor a new size, so the user can clear it
  // and type a new number.
  Type(X, "");
  EXPECT_EQ(edits.writes, writes);
  EXPECT_EQ(selection->NewWidth(), 400u);
}

TEST_F(RescaleSelectionTest, LeavingAnAxisDerivesItAgainFromTheOther) {
  Open({300, 701, 0, 0});
  Type(X, "1.5");
  EXPECT_EQ(selection->NewHeight(), 350u);  // 150 * 701 / 300 = 350.5
  // Typing derived the height from the width, and leaving now derives the width from that height.
  // Both divisions drop the fraction, so 150 comes back as 149 and the edit changes from 1.5 to
  // 1.49.
  selection->AxisLeft(X);
  EXPECT_EQ(selection->NewWidth(), 149u);  // 350 * 300 / 701 = 149.8
  EXPECT_EQ(selection->NewHeight(), 350u);
  EXPECT_EQ(Text(kRescaleXAxisId), "1.49");

  Type(Y, "7.5");
  EXPECT_EQ(selection->NewWidth(), 320u);  // 750 * 300 / 701 = 320.97
  selection->AxisLeft(Y);
  EXPECT_EQ(selection->NewHeight(), 747u);  // 320 * 701 / 300 = 747.7
  EXPECT_EQ(Text(kRescaleYAxisId), "7.47");
}

TEST_F(RescaleSelectionTest, ChangingTheUnitShowsEverySizeAgain) {
  Open({400, 200, 1900, 2700});
  Type(X, "8");
  // 8 pages of 1900 each; the height follows as 15200 * 200 / 400 = 7600.
  EXPECT_EQ(selection->NewWidth(), 15200u);
  // Changing the unit rewrites the texts and leaves the sizes as they are: 15200 / 100 gives
  // 152.00.
  selection->SetUnit(false);
  EXPECT_EQ(Text(kRescaleCurrentWidthId), "4.00");
  EXPECT_EQ(Text(kRescaleCurrentHeightId), "2.00");
  EXPECT_EQ(Text(kRescaleXAxisId), "152.00");
  EXPECT_EQ(Text(kRescaleYAxisId), "76.00");
  EXPECT_EQ(selection->Unit(X), 100u);
  selection->SetUnit(true);
  EXPECT_EQ(Text(kRescaleXAxisId), "8.00");
  // The same height of 7600 counted in pages: 7600 / 2700 = 2.81.
  EXPECT_EQ(Text(kRescaleYAxisId), "2.81");
  EXPECT_EQ(selection->Unit(Y), 2700u);

  // Without page sizes there is no page to count in.
  Open({400, 200, 0, 0});
  selection->SetUnit(true);
  EXPECT_FALSE(selection->InPages());
  EXPECT_EQ(Text(kRescaleXAxisId), "4.00");
}

TEST_F(RescaleSelectionTest, SettingBothSizesSetsTheWidthThenTheHeight) {
  Open({300, 7, 0, 0});
  // Setting the width to 20000 makes the height 20000 * 7 / 300 = 466. Setting the height to 466
  // then derives the width anew, so the width asked for is not kept.
  selection->SetNewSize(20000, 466);
  EXPECT_EQ(selection->NewHeight(), 466u);
  EXPECT_EQ(selection->NewWidth(), 19971u);  // 466 * 300 / 7, after the width set the height
  EXPECT_EQ(Text(kRescaleXAxisId), "199.71");
  EXPECT_EQ(Text(kRescaleYAxisId), "4.66");
}

TEST_F(RescaleSelectionTest, NumbersAreReadAndWrittenWithAPointWhateverTheLocale) {
  // Copied into a string, because a later setlocale call may overwrite the text the returned
  // pointer refers to.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  const char* chosen = nullptr;
  // The names of locales differ between systems; the first one installed is used, and without any
  // the test is skipped.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
    if (std::setlocale(LC_ALL, name)) {
      chosen = name;
      break;
    }
  if (!chosen) GTEST_SKIP() << "no locale with a decimal comma is installed";
  Open({400, 200, 0, 0});
  Type(X, "8.5");
  // Put back before the checks, so other tests are not affected. The texts and sizes checked below
  // were already formed under the chosen locale.
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(selection->NewWidth(), 850u);
  EXPECT_EQ(Text(kRescaleCurrentWidthId), "4.00");
  EXPECT_EQ(Text(kRescaleYAxisId), "4.25");
}

TEST_F(RescaleSelectionTest, OkRefusesAZeroAxisWithAStopBox) {
  struct Case {
    const char* name;
    Sizes sizes;
    const char* typed;  // into X-Axis, or none
    bool accepted;
  };
  const Case cases[] = {
      {"a new size", {400, 200, 0, 0}, "8", true},
      {"the current size", {400, 200, 0, 0}, nullptr, true},
      {"a zero width typed", {400, 200, 0, 0}, "0", false},
      {"a height that truncates to 0", {400, 1, 0, 0}, "1", false},
      {"a selection without height", {400, 0, 0, 0}, "8", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new one for each case, so boxes holds only what this Accept showed.
    testing::RecordingUserInterface ui;
    Open(c.sizes);
    // With nothing typed, the new size is still the current one from Open.
    if (c.typed) Type(X, c.typed);
    EXPECT_EQ(selection->Accept(), c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(ui.boxes.empty());
    } else {
      ASSERT_EQ(ui.boxes.size(), 1u);
      EXPECT_EQ(ui.boxes[0].text, "Both axis must be more than 0");
      EXPECT_EQ(ui.boxes[0].caption, kApplicationTitle);
      EXPECT_EQ(ui.boxes[0].style, unsigned{MB_OK | MB_ICONSTOP});
    }
  }
}

}  // namespace
}  // namespace zarn
