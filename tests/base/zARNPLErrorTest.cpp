/*
 * Checks how an error code becomes a text, how an error object carries a code with its own copy of
 * a detail string, and how both end up in a message box. The box tests create a
 * RecordingUserInterface first, so that each box shown afterwards is kept in its list with text,
 * caption, style and owner. Script errors put the code and its text first and the detail below,
 * while ShowErrorWithMessage puts the caller's message first and leaves the number out.
 */
#include "base/zARNPLError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/RecordingUserInterface.h"

namespace zarn {
namespace {

struct TextCase {
  int code;
  const char* text;
};

// Codes may share a text, as 3 and 54 do, so a text does not identify its code. The comparison is
// exact, including spelling and capitals.
TEST(GetErrorText, GivesTheTableTextsByteForByte) {
  const TextCase cases[] = {
      {0, "No Error"},
      {3, "Expected ')'"},
      {54, "Expected ')'"},
      {35, "Missing Double Quote (\") at End of String"},
      {44, "Attempt to reference (using .property) non Object Type Varable"},
      {55, "Incorrect Number of Parameters Specified"},
      {63, "Incorrect Number of Parameters Specified"},
      {73, "Attempt to Duel Index (using [<index>][<index>]) non Multi-Dimensional Array Type "
           "Variable"},
      {83, "Attempt to use TDL command in TML mode"},
      {85, "Unable to create instance"},
      {116, "Attempt to connect LINK to illegal instance"},
      {117, "Attempt to connect LINK to illegal instance"},
      {122, "Illegal Form ID"},
      {170, "Illegal Form ID"},
      {132, "Attempt to load project data created with a later version of ZARN-Tandrel, please "
            "upgrade your installation"},
      {211, "Remote Connection Broken"},
  };
  for (const TextCase& c : cases) EXPECT_STREQ(GetErrorText(c.code), c.text) << c.code;
}

TEST(GetErrorText, FileErrorsAndNumbersOutsideTheTableAreOneBlank) {
  // The codes are samples from inside the range 76 to 82, the first one past the table's end at
  // 211, and extreme values of both signs. Each gives a string of one space and not null, so
  // callers can print the result unchecked.
  for (int code : {76, 80, 82, 212, 256, -1, -212, 0x7fffffff}) {
    EXPECT_STREQ(GetErrorText(code), " ") << code;
  }
  for (int code = 0; code <= 211; ++code) {
    if (code >= 76 && code <= 82) continue;
    // A length above 1 rules out the blank, so each code from 0 to 211 outside 76 to 82 must have
    // a real text.
    EXPECT_GT(std::strlen(GetErrorText(code)), 1u) << code;
  }
}

TEST(CzARNPLError, KeepsCodeAndCopiesItsText) {
  std::string detail = "Def.tdl";
  CzARNPLError error(ERR_MISSING_META_MODEL, detail.c_str());
  // Changing the source string after construction shows that the error does not point into it.
  detail[0] = 'X';
  EXPECT_EQ(error.code, 92);
  EXPECT_STREQ(error.text.Text(), "Def.tdl");
  CzARNPLError copy = error;
  // Different addresses with equal content mean that a copied error has a buffer of its own, so
  // neither depends on the other's lifetime.
  EXPECT_NE(copy.text.Text(), error.text.Text());
  EXPECT_STREQ(copy.text.Text(), "Def.tdl");
  EXPECT_EQ(CzARNPLError(ERR_FILE).text.Length(), 0u);
}

TEST(CzARNPLError, IsCaughtByReferenceWithItsText) {
  try {
    throw CzARNPLError(ERR_INVALID_FILE_FORMAT, "short read");
  } catch (const CzARNPLError& e) {
    EXPECT_EQ(e.code, ERR_INVALID_FILE_FORMAT);
    EXPECT_STREQ(e.text.Text(), "short read");
  }
}

TEST(ShowScriptError, WithALineNamesItAndPutsTheScriptBelow) {
  testing::RecordingUserInterface ui;
  // Sets the button that the recorded box reports as pressed; ShowScriptError has to hand it back
  // to its caller.
  ui.Answer(IDCANCEL);
  EXPECT_EQ(ShowScriptError(65, "OnInit.tml", 12, MB_ICONEXCLAMATION), IDCANCEL);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "ZARN-PL Error: 65 Unexpected Symbol on or before line 12\nOnInit.tml");
  EXPECT_EQ(ui.boxes[0].caption, kApplicationTitle);
  EXPECT_EQ(ui.boxes[0].style, 48u);
  EXPECT_EQ(ui.boxes[0].owner, BoxOwner::MainWindow);
}

TEST(ShowScriptError, LineZeroAndNoNameGiveTheShortForm) {
  testing::RecordingUserInterface ui;
  ShowScriptError(65, "OnInit.tml", 0, 48);
  ShowScriptError(5, nullptr, 0, 48);
  // The line number is unsigned and only 0 means that there is none, so the largest value is
  // printed in full and not as -1.
  ShowScriptError(5, nullptr, 4294967295u, 48);
  ASSERT_EQ(ui.boxes.size(), 3u);
  EXPECT_EQ(ui.boxes[0].text, "ZARN-PL Error: 65 Unexpected Symbol\nOnInit.tml");
  EXPECT_EQ(ui.boxes[1].text,
            "ZARN-PL Error: 5 Undeclared Variable, Procedure or Function Name");
  EXPECT_EQ(ui.boxes[2].text,
            "ZARN-PL Error: 5 Undeclared Variable, Procedure or Function Name on or before line "
            "4294967295");
}

TEST(ShowScriptError, ANameFullOfPercentSignsIsShownAsItIs) {
  testing::RecordingUserInterface ui;
  // The name must reach the box as plain text. Used as part of a printf format, its %s and %n
  // would be taken as directives.
  ShowScriptError(38, "%s%n%s.tml", 3, 48);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "ZARN-PL Error: 38 Can't Open File on or before line 3\n%s%n%s.tml");
}

TEST(CzARNPLError, ReportErrorShowsTheTextOnlyWhenThereIsOne) {
  testing::RecordingUserInterface ui;
  // An empty detail and a missing one give the same box, with no trailing line break. Only "Box"
  // adds a second line.
  CzARNPLError(ERR_CREATION, "").ReportError();
  CzARNPLError(ERR_CREATION).ReportError();
  CzARNPLError(ERR_CREATION, "Box").ReportError();
  ASSERT_EQ(ui.boxes.size(), 3u);
  EXPECT_EQ(ui.boxes[0].text, "ZARN-PL Error: 85 Unable to create instance");
  EXPECT_EQ(ui.boxes[1].text, "ZARN-PL Error: 85 Unable to create instance");
  EXPECT_EQ(ui.boxes[2].text, "ZARN-PL Error: 85 Unable to create instance\nBox");
  EXPECT_EQ(ui.boxes[2].style, unsigned(MB_ICONEXCLAMATION | MB_OK));
}

TEST(ShowErrorWithMessage, PutsTheMessageBelowTheTextInAStopBox) {
  testing::RecordingUserInterface ui;
  ShowErrorWithMessage(ERR_FILE_NOT_FOUND, "Unable to open file");
  // This code's own text is the single blank, so the box ends in a line break and a space. The
  // percent sign in the message stays as it is.
  ShowErrorWithMessage(ERR_FILE_OPEN_FAILED, "100%s");
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].text, "Unable to open file\nFile not found");
  EXPECT_EQ(ui.boxes[0].style, 16u);
  EXPECT_EQ(ui.boxes[0].caption, kApplicationTitle);
  EXPECT_EQ(ui.boxes[0].owner, BoxOwner::MainWindow);
  EXPECT_EQ(ui.boxes[1].text, "100%s\n ");
}

}  // namespace
}  // namespace zarn
