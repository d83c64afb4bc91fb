// The program object: the end marker, stacked texts with their cuts, error positions turned
// into names and lines, and the open-file list.
#include "script/ScriptProgram.h"

#include <gtest/gtest.h>

#include "script/NameTable.h"
#include "support/RecordingUserInterface.h"

namespace zarn {
namespace {

// Checks how one program buffer holds several tokenized texts and how a byte position leads back
// to a name and line. A text goes in by three calls in this order: PushSource opens a record at
// the current length, Tokenize appends bytes and FinishTokens closes them with 31, 255. PopSource
// takes records away again. The tests rely on exact byte counts, so a change of the token layout
// breaks them. The last tests cover the files a program holds open.
class ScriptProgramTest : public ::testing::Test {
 protected:
  error_t Tokenize(const char* text) {
    return program_.Tokenize(text, names_, 0, -1, -1, nullptr);
  }
  // Pushes a record, tokenizes and finishes it; returns its first byte.
  std::uint32_t AddText(const char* name, const char* text) {
    // Taken before the push, because the record starts at the length the buffer has at that
    // moment.
    std::uint32_t first = program_.Length();
    EXPECT_NE(program_.PushSource(name), nullptr);
    EXPECT_EQ(Tokenize(text), ERR_NONE);
    EXPECT_NE(program_.FinishTokens(), nullptr);
    return first;
  }
  std::string NameAt(std::uint32_t position, std::uint32_t& line) const {
    const CScriptSource* source = program_.SourceAt(position, line);
    return source != nullptr ? source->name : "(none)";
  }

  CNameTable names_;
  CScriptProgram program_;
};

TEST_F(ScriptProgramTest, FinishTokensAddsTheEndMarkerOnce) {
  ASSERT_EQ(Tokenize("a"), ERR_NONE);
  ASSERT_NE(program_.FinishTokens(), nullptr);
  ASSERT_NE(program_.FinishTokens(), nullptr);
  // Two bytes for the name and two for the marker: the second FinishTokens call finds the marker
  // and adds nothing.
  EXPECT_EQ(program_.Length(), 4u);
  EXPECT_EQ(program_.Tokens()[2], 31);
  EXPECT_EQ(program_.Tokens()[3], 255);
}

TEST_F(ScriptProgramTest, AnIntegerEndingInTheBytesOfAnEndMarkerIsNoEndMarker) {
  // 0xFF1F0000: its last two literal bytes are 1F FF.
  ASSERT_EQ(Tokenize("4280221696"), ERR_NONE);
  // The integer lies low byte first, 00 00 1F FF, after two leading bytes, so the unfinished
  // buffer already ends in 31, 255. Judging by the last two bytes alone would leave the marker
  // out; the right length is 6 + 2 = 8.
  EXPECT_EQ(program_.Tokens()[4], 31);
  EXPECT_EQ(program_.Tokens()[5], 255);
  ASSERT_NE(program_.FinishTokens(), nullptr);
  EXPECT_EQ(program_.Length(), 8u);
  EXPECT_EQ(program_.Tokens()[7], 255);
}

TEST_F(ScriptProgramTest, AnEmptyBufferFinishesWithAnEndMarker) {
  ASSERT_NE(program_.FinishTokens(), nullptr);
  EXPECT_EQ(program_.Length(), 2u);
}

TEST_F(ScriptProgramTest, LinesCountLineMarkersFromTheRecordsFirstByte) {
  AddText("kept", "a\nb\nc\n");
  std::uint32_t second = AddText("event", "x\ny ++");
  std::uint32_t line = 0;
  EXPECT_EQ(NameAt(second, line), "event");
  EXPECT_EQ(line, 1u);
  // y is after one line marker of the event text.
  EXPECT_EQ(NameAt(second + 4, line), "event");
  EXPECT_EQ(line, 2u);
  EXPECT_EQ(NameAt(2, line), "kept");
  EXPECT_EQ(line, 2u);
}

TEST_F(ScriptProgramTest, LiteralBytesThatLookLikeLineMarkersDoNotCount) {
  // 65055 is 1F FE 00 00, and a raw 31 byte inside a string is a byte of the string.
  std::uint32_t first = AddText("text", "x := 65055; s := \"\x1f\xfe\";\nbad");
  std::uint32_t line = 0;
  EXPECT_EQ(NameAt(program_.Length() - 3, line), "text");
  EXPECT_EQ(line, 2u);
  EXPECT_EQ(NameAt(first + 5, line), "text");
  EXPECT_EQ(line, 1u);
}

TEST_F(ScriptProgramTest, PoppingTheNewestRecordCutsItsBytes) {
  AddText("kept", "a");
  std::uint32_t kept = program_.Length();
  AddText("run", "b\nc");
  program_.PopSource();
  EXPECT_EQ(program_.Length(), kept);
  EXPECT_EQ(program_.Sources().size(), 1u);
  EXPECT_TRUE(program_.EndsWithEndMarker());
  // The cut also forgets the line markers of the popped text.
  AddText("next", "d");
  std::uint32_t line = 0;
  EXPECT_EQ(NameAt(program_.Length() - 4, line), "next");
  EXPECT_EQ(line, 1u);
}

TEST_F(ScriptProgramTest, ARecordPoppedUnderANewerOneStaysUntilTheNewerOneGoes) {
  AddText("base", "a");
  std::uint32_t base = program_.Length();
  CScriptSource* outer = program_.PushSource("outer");
  ASSERT_EQ(Tokenize("b"), ERR_NONE);
  program_.FinishTokens();
  CScriptSource* inner = program_.PushSource("inner");
  ASSERT_EQ(Tokenize("c"), ERR_NONE);
  program_.FinishTokens();
  std::uint32_t full = program_.Length();

  program_.PopSource(outer);
  // The pointer is read after a later push, so a record must keep its address while the list
  // grows.
  EXPECT_TRUE(outer->dead);
  EXPECT_EQ(program_.Length(), full);
  std::uint32_t line = 0;
  // b starts at base, inside the dead record, so the search falls back to the live record below.
  EXPECT_EQ(NameAt(base + 1, line), "base") << "a dead record names no position";

  program_.PopSource(inner);
  // Popping inner also releases the dead outer record, which is now the newest, so both texts are
  // cut at once.
  EXPECT_EQ(program_.Length(), base);
  EXPECT_EQ(program_.Sources().size(), 1u);
}

TEST_F(ScriptProgramTest, AKeptRecordAboveADeadOneKeepsEverything) {
  CScriptSource* outer = program_.PushSource("outer");
  ASSERT_EQ(Tokenize("b"), ERR_NONE);
  program_.FinishTokens();
  AddText("kept inner", "c");
  std::uint32_t full = program_.Length();
  program_.PopSource(outer);
  EXPECT_EQ(program_.Length(), full);
  ASSERT_EQ(program_.Sources().size(), 2u);
  AddText("later", "d");
  program_.PopSource();
  // The cleanup must stop at the live "kept inner" record and not reach the dead one beneath it.
  EXPECT_EQ(program_.Length(), full);
}

TEST_F(ScriptProgramTest, ReportErrorShowsTheNameAndLine) {
  testing::RecordingUserInterface ui;
  AddText("first.tml", "a\nb\n");
  program_.ReportError(ERR_UNEXPECTED_SYMBOL, 4);
  program_.ReportError(ERR_MEMORY, 10000);
  program_.ReportError(ERR_EXCEPTION, 0, "detail");
  ASSERT_EQ(ui.boxes.size(), 3u);
  EXPECT_EQ(ui.boxes[0].text, "ZARN-PL Error: 65 Unexpected Symbol on or before line 2\nfirst.tml");
  EXPECT_EQ(ui.boxes[0].style, unsigned{MB_ICONEXCLAMATION});
  EXPECT_EQ(ui.boxes[1].text, "ZARN-PL Error: 1 Memory Error");
  EXPECT_EQ(ui.boxes[2].text,
            "ZARN-PL Error: 2 Exception occurred on or before line 1\nfirst.tml\ndetail");
}

class CountingFile final : public IOpenFile {
 public:
  // The count lives outside the object, so it can still be read once the program has let the file
  // go.
  explicit CountingFile(int& closes) : closes_(closes) {}
  bool IsForReading() const override { return true; }
  void Close() override { ++closes_; }

 private:
  int& closes_;
};

TEST_F(ScriptProgramTest, OpenFilesAreClosedOnceAndOnlyWhenHeld) {
  int closes = 0;
  auto* first = new CountingFile(closes);
  auto* second = new CountingFile(closes);
  ASSERT_TRUE(program_.AddFile(first));
  ASSERT_TRUE(program_.AddFile(second));
  EXPECT_TRUE(program_.HasFile(first));
  EXPECT_TRUE(program_.CloseFile(first));
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(program_.HasFile(first));
  // Not given to the program, so CloseFile must refuse it. The final count of 2 is one close for
  // each added file.
  CountingFile stranger(closes);
  EXPECT_FALSE(program_.CloseFile(&stranger));
  program_.CloseAllFiles();
  EXPECT_EQ(closes, 2);
  EXPECT_FALSE(program_.HasFile(second));
}

TEST(ScriptProgramLifetimeTest, DestroyingTheProgramClosesItsFiles) {
  int closes = 0;
  {
    CScriptProgram program;
    program.AddFile(new CountingFile(closes));
  }
  EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace zarn
