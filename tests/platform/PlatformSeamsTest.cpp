/*
 * Checks the replaceable ends of the platform layer and the paths built on the program's folder. A
 * recording fake takes over when it is constructed and steps back when it goes out of scope, so
 * AppMessageBox, MessageSink and StandardOutput reach it without being handed it. The tests then
 * read what the fake kept.
 */
#include <gtest/gtest.h>

#include "platform/ProgramFolder.h"
#include "support/RecordingSinks.h"
#include "support/RecordingUserInterface.h"

namespace zarn {
namespace {

TEST(UserInterfaceSeam, BoxesReachTheRegisteredInterfaceWithTheAppTitle) {
  testing::RecordingUserInterface ui;
  // The one answer serves the first box only: the second returns IDOK.
  ui.Answer(IDNO);
  EXPECT_EQ(AppMessageBox("Save?", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(AppMessageBox("Done", MB_OK, BoxOwner::None), IDOK);
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].caption, "ZARN-Tandrel");
  EXPECT_EQ(ui.boxes[0].style, unsigned(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(ui.boxes[0].owner, BoxOwner::MainWindow);
  EXPECT_EQ(ui.boxes[1].owner, BoxOwner::None);
}

TEST(UserInterfaceSeam, NestedFakesRestoreEachOther) {
  testing::RecordingUserInterface outer;
  {
    testing::RecordingUserInterface inner;
    AppMessageBox("inner", MB_OK);
    EXPECT_EQ(inner.boxes.size(), 1u);
  }
  // The inner fake is gone by now, so this box has to reach the outer one; its count of one also
  // shows that the inner box did not.
  AppMessageBox("outer", MB_OK);
  ASSERT_EQ(outer.boxes.size(), 1u);
  EXPECT_EQ(outer.boxes[0].text, "outer");
}

TEST(OutputSeams, MessageLinesAndStdoutAreRecorded) {
  testing::RecordingMessageSink sink;
  testing::RecordingStandardOutput out;
  MessageSink().AppendToLastLine("executing procedure - p(");
  MessageSink().AppendToLastLine(");");
  MessageSink().NewLine();
  StandardOutput().Write("1 ");
  // NewLine opens an empty last line, so one break after two appends gives two lines.
  ASSERT_EQ(sink.lines.size(), 2u);
  EXPECT_EQ(sink.lines[0], "executing procedure - p();");
  EXPECT_EQ(sink.lines[1], "");
  EXPECT_EQ(out.text, "1 ");
  MessageSink().Clear();
  EXPECT_TRUE(sink.lines.empty());
}

TEST(ProgramFolder, IsTheFolderOfTheTestBinary) {
  std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), '/');
  EXPECT_NE(folder.find("tests"), std::string::npos);
}

TEST(ProgramFolder, JoinAcceptsBackslashes) {
  EXPECT_EQ(JoinPath("/opt/zarn", "MetaModels\\Flow\\Def.tdl"), "/opt/zarn/MetaModels/Flow/Def.tdl");
  EXPECT_EQ(JoinPath("/opt/zarn/", "\\help.htm"), "/opt/zarn/help.htm");
  // An empty folder adds no leading slash, which would turn a relative path into an absolute one.
  EXPECT_EQ(JoinPath("", "a\\b"), "a/b");
  EXPECT_EQ(JoinPath("/", "x"), "/x");
}

}  // namespace
}  // namespace zarn
