// The Message Window's lines: merging into the last line, the caret, forgetting instances that
// are parked (and those below them), and the guarded run of a line's action.
#include "app/MessageLines.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/MessageLinesFixture.h"
#include "model/Instance.h"
#include "model/InstanceSeams.h"
#include "platform/OutputSinks.h"

namespace zarn {
namespace {

// Writes lines into a list and checks what each write, a freed or parked instance and a run of a
// line's action leave behind. The fixture base supplies a project root, things to hang below it
// and an interpreter whose globals `seen` and `runs` record what an action did. A test adds lines,
// changes the instances behind them, runs lines by index and reads the globals back. The base is
// built before the list and destroyed after it, so the instances that lines point to are not torn
// down first.
class MessageLinesTest : public ::testing::Test, public testing::MessageLinesFixture {
 protected:
  CMessageLines lines;
};

struct Shown {
  std::string text;
  bool hasInstance;
  std::string action;
};

std::vector<Shown> Contents(const CMessageLines& lines) {
  std::vector<Shown> shown;
  for (int i = 0; i < lines.GetCount(); ++i) {
    const CMessageLines::Line* line = lines.GetLine(i);
    // The instance is reduced to whether there is one, so an expected row can be written as plain
    // text, flag and action.
    shown.push_back({line->text, line->instance != nullptr, line->action});
  }
  return shown;
}

// EXPECT_EQ on two vectors of Shown needs this, and finds it because it stands in the same
// namespace as the type.
bool operator==(const Shown& a, const Shown& b) {
  return a.text == b.text && a.hasInstance == b.hasInstance && a.action == b.action;
}

void PrintTo(const Shown& s, std::ostream* os) {
  *os << "{" << s.text << ", " << s.hasInstance << ", " << s.action << "}";
}

TEST_F(MessageLinesTest, WritesMergeAndStartLinesAndTheCaretFollowsTheNewest) {
  CInstance* thing = AddThing(root.get());
  struct Case {
    const char* name;
    std::function<void(CMessageLines&)> write;
    std::vector<Shown> expected;
  };
  const Case cases[] = {
      {"append to an empty list", [](CMessageLines& l) { l.AppendToLastLine("x"); },
       {{"x", false, ""}}},
      {"add after a first appended line",
       [&](CMessageLines& l) {
         l.AppendToLastLine("x");
         // AddMessage starts a line of its own even when the last line was begun by an append, so
         // "x" and "y" stay apart.
         l.AddMessage("y", thing, "runs := 1;");
       },
       {{"x", false, ""}, {"y", true, "runs := 1;"}}},
      {"append merges and drops the instance",
       [&](CMessageLines& l) {
         l.AddMessage("a", thing, "runs := 1;");
         // The text joins but the action of the first write stays: "a" and "b" give "ab" with
         // "runs := 1;" and no instance.
         l.AppendToLastLine("b");
       },
       {{"ab", false, "runs := 1;"}}},
      {"null action is empty", [&](CMessageLines& l) { l.AddMessage("a", thing, nullptr); },
       {{"a", true, ""}}},
      {"a trace's new line",
       [](CMessageLines& l) {
         l.AppendToLastLine("executing procedure - p(");
         l.AppendToLastLine(");");
         l.NewLine();
       },
       {{"executing procedure - p();", false, ""}, {"", false, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lines.Clear();
    c.write(lines);
    EXPECT_EQ(Contents(lines), c.expected);
    // The caret is an index: two lines put it at 1, also when the last one is empty, and a cleared
    // list at -1.
    EXPECT_EQ(lines.GetCaret(), lines.GetCount() - 1);
  }
  lines.Clear();
  EXPECT_EQ(lines.GetCount(), 0);
  EXPECT_EQ(lines.GetCaret(), -1);
  EXPECT_EQ(lines.GetLine(0), nullptr);
}

TEST_F(MessageLinesTest, ForgettingAnInstanceForgetsTheLinesBelowItAndThoseOfFreedOnes) {
  CInstance* parked = AddThing(root.get());
  CInstance* child = AddThing(parked);
  CInstance* grandchild = AddThing(child);
  CInstance* sibling = AddThing(root.get());
  CInstance* freed = AddThing(root.get());
  for (CInstance* instance : {parked, child, grandchild, sibling, root.get(), freed})
    lines.AddMessage("line", instance, "runs := 1;");
  // Taken out of root's children before the delete, so that root does not keep a freed child.
  root->RemoveAt(root->Find(freed));
  delete freed;  // without being parked: its line must not be followed up its parents

  // Null must match nothing, not even lines whose own instance is null.
  lines.ForgetInstance(nullptr);
  EXPECT_NE(lines.GetLine(0)->instance, nullptr);
  lines.ForgetInstance(parked);
  std::vector<bool> kept;
  for (int i = 0; i < lines.GetCount(); ++i) kept.push_back(lines.GetLine(i)->instance != nullptr);
  // The order is that of the loop above: parked and the two below it go, sibling and root stay.
  // The last one goes too, though it never lay below parked, because it is freed.
  EXPECT_EQ(kept, (std::vector<bool>{false, false, false, true, true, false}));
}

TEST_F(MessageLinesTest, ALinesActionRunsOnItsLiveInstanceOnly) {
  CInstance* thing = AddThing(root.get());
  CInstance* freed = AddThing(root.get());
  lines.AddMessage("runs", thing, "seen := this; runs := runs + 1;");
  lines.AddMessage("no action", thing, "");
  lines.AddMessage("no instance", nullptr, "runs := runs + 100;");
  lines.AddMessage("freed", freed, "runs := runs + 100;");
  root->RemoveAt(root->Find(freed));
  delete freed;

  for (int index : {-1, 1, 2, 3, 4, 0}) lines.RunLineAction(index);
  EXPECT_EQ(Runs(), 1);
  EXPECT_EQ(Seen(), thing);
  EXPECT_EQ(lines.GetLine(3)->instance, nullptr);
  EXPECT_TRUE(ui.boxes.empty());
}

// A wait cursor that fails as it is shown: an exception from around the script run.
class ThrowingWaitCursor final : public IWaitCursor {
 public:
  ThrowingWaitCursor() : previous_(SetWaitCursor(this)) {}
  ~ThrowingWaitCursor() override { SetWaitCursor(previous_); }
  void Begin() override { throw std::runtime_error("no cursor"); }
  void End() override {}

 private:
  IWaitCursor* previous_;
};

TEST_F(MessageLinesTest, WhatARunThrowsIsSwallowedAndTheLinesStayUsable) {
  CInstance* thing = AddThing(root.get());
  lines.AddMessage("counts", thing, "runs := runs + 1;");
  {
    // The inner scope puts the previous cursor back before the second run, which then succeeds.
    ThrowingWaitCursor cursor;
    EXPECT_NO_THROW(lines.RunLineAction(0));
  }
  lines.RunLineAction(0);
  EXPECT_EQ(Runs(), 1);
}

TEST_F(MessageLinesTest, AnActionMayWriteToTheLinesWhileItRuns) {
  // Traces of the action's calls go to the lines being run: the line's storage moves.
  SetMessageSink(&lines);
  Interpreter().SetTraceLevel(2);
  CInstance* thing = AddThing(root.get());
  lines.AddMessage("calls", thing, "traced(); traced(); runs := runs + 1;");
  lines.RunLineAction(0);
  SetMessageSink(nullptr);
  EXPECT_EQ(Runs(), 1);
  ASSERT_EQ(lines.GetCount(), 3);
  EXPECT_EQ(lines.GetLine(1)->text, "executing procedure - traced();");
}

TEST(MessageWindowLines, AreNoneUntilTheWindowRegistersThem) {
  EXPECT_EQ(MessageWindowLines(), nullptr);
  CMessageLines lines;
  EXPECT_EQ(SetMessageWindowLines(&lines), nullptr);
  EXPECT_EQ(MessageWindowLines(), &lines);
  // The setter hands back what was registered before. This last call also unregisters the local
  // list before it is destroyed.
  EXPECT_EQ(SetMessageWindowLines(nullptr), &lines);
}

}  // namespace
}  // namespace zarn
