// The Message Window as the user sees it: a list in the main window's bottom dock whose caret
// follows the newest line, and double clicks that run a line's action on its instance.
#include "app/ui/MessageWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QListView>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <functional>
#include <string>

#include "app/MessageLinesFixture.h"
#include "app/ui/MainFrame.h"
#include "model/Instance.h"

namespace zarn {
namespace {

// Each test gets its own shown main frame, writes lines through the frame's message window and
// checks them on the Qt list: its model, its caret and its geometry. A line's action is a script
// that changes variables, which Runs() and Seen() read back, so a click is judged by what the
// script did. Lines must be written before DoubleClick is called, as it aims at a row of the list
// as laid out. The frame is a member of this class and so is destroyed before the fixture bases
// that supply root.
class MessageWindowTest : public ::testing::Test, public testing::MessageLinesFixture {
 protected:
  MessageWindowTest() {
    // A height of 400 pixels cannot hold 200 lines, which the caret test relies on when it expects
    // the scroll bar to have moved.
    frame.resize(800, 400);
    frame.show();
  }

  CMessageWindow& Window() { return *frame.MessageWindow(); }

  // Presses, releases and double-clicks line row of the list as the mouse would.
  void DoubleClick(int row) {
    // Pending layout work runs first, as visualRect answers from the list's present layout.
    QApplication::processEvents();
    QListView& list = *Window().List();
    const QModelIndex index = list.model()->index(row, 0);
    // The rectangle of a row out of view lies outside the viewport; scrolling first puts its
    // centre where a mouse could hit it.
    list.scrollTo(index);
    const QPointF at = list.visualRect(index).center();
    QWidget* viewport = list.viewport();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
      // The second-last argument is the button state after the event, so a release of the only
      // button leaves none pressed.
      QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                        Qt::NoModifier);
      QApplication::sendEvent(viewport, &event);
    }
  }

  CzARNWin32MainFrame frame;
};

TEST_F(MessageWindowTest, IsTheBottomDockOfTheMainWindowInMonospacedNinePoints) {
  EXPECT_EQ(Window().windowTitle(), "Message Window");
  EXPECT_EQ(frame.dockWidgetArea(&Window()), Qt::BottomDockWidgetArea);
  QListView& list = *Window().List();
  EXPECT_EQ(list.objectName(), QString::number(0x8000));
  EXPECT_TRUE(list.uniformItemSizes());
  // QFontInfo describes the font really used, not the one asked for, so the family check fails
  // where the font is not installed.
  const QFontInfo font(list.font());
  EXPECT_EQ(font.family(), "Liberation Mono");
  EXPECT_TRUE(font.fixedPitch());
  EXPECT_EQ(list.font().pointSize(), 9);
}

TEST_F(MessageWindowTest, TheCaretIsOnTheNewestLineAndInView) {
  for (int i = 0; i < 200; ++i) Window().AddMessage("line " + std::to_string(i), nullptr, nullptr);
  // The text joins row 199 instead of making a row, so the count below stays 200.
  Window().AppendToLastLine(" and more");
  QApplication::processEvents();
  QListView& list = *Window().List();
  ASSERT_EQ(list.model()->rowCount(), 200);
  EXPECT_EQ(list.currentIndex().row(), 199);
  EXPECT_EQ(list.currentIndex().data().toString(), "line 199 and more");
  EXPECT_TRUE(list.viewport()->rect().contains(list.visualRect(list.currentIndex())));
  EXPECT_GT(list.verticalScrollBar()->value(), 0);

  Window().Clear();
  QApplication::processEvents();
  EXPECT_EQ(list.model()->rowCount(), 0);
  Window().AddMessage("after clearing", nullptr, nullptr);
  QApplication::processEvents();
  EXPECT_EQ(list.currentIndex().row(), 0);
}

TEST_F(MessageWindowTest, ADoubleClickRunsTheLinesActionOnItsInstance) {
  CInstance* parent = AddThing(root.get());
  CInstance* x = AddThing(parent);
  CInstance* other = AddThing(root.get());
  // The script counts its runs, so an action run twice by one double click would show as 2.
  const char* action = "seen := this; runs := runs + 1;";
  struct Case {
    const char* name;
    std::function<void(CMessageWindow&)> write;
    int row;  // the line double-clicked
    int runs;
  };
  const Case cases[] = {
      {"a line with instance and action", [&](CMessageWindow& w) { w.AddMessage("x", x, action); }, 0,
       1},
      {"a line without an instance",
       [&](CMessageWindow& w) { w.AddMessage("x", nullptr, action); }, 0, 0},
      {"a line with an empty action", [&](CMessageWindow& w) { w.AddMessage("x", x, ""); }, 0, 0},
      {"a line added after a first appended one",
       [&](CMessageWindow& w) {
         // Appending to an empty window makes row 0, which puts "second" on row 1.
         w.AppendToLastLine("first");
         w.AddMessage("second", x, action);
       },
       1, 1},
      {"the appended first line itself",
       [&](CMessageWindow& w) {
         w.AppendToLastLine("first");
         w.AddMessage("second", x, action);
       },
       0, 0},
      {"a line merged with the text after it",
       [&](CMessageWindow& w) {
         // The merged line no longer runs the action given with "a".
         w.AddMessage("a", x, action);
         w.AppendToLastLine("b");
       },
       0, 0},
      {"a line below a forgotten ancestor",
       [&](CMessageWindow& w) {
         // The line names x, but forgetting its parent is enough to make it inert.
         w.AddMessage("x", x, action);
         w.ForgetInstance(parent);
       },
       0, 0},
      {"a line of another instance than the forgotten one",
       [&](CMessageWindow& w) {
         w.AddMessage("x", x, action);
         w.ForgetInstance(other);
       },
       0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One window serves all cases, so lines and recorded runs are reset before each.
    Window().Clear();
    ForgetRuns();
    c.write(Window());
    DoubleClick(c.row);
    EXPECT_EQ(Runs(), c.runs);
    EXPECT_EQ(Seen(), c.runs ? x : nullptr);
  }
}

TEST_F(MessageWindowTest, ALineWhoseAncestorWasDeletedIsInert) {
  CInstance* parent = AddThing(root.get());
  CInstance* x = AddThing(parent);
  Window().AddMessage("x", x, "runs := runs + 1;");
  // As the document deletes: detach, park (which makes the lines forget), free at the purge.
  root->RemoveAt(root->Find(parent));
  // The line must let go of x before its parent is deleted, or the double click below would run
  // the action on an instance that is gone.
  Window().ForgetInstance(parent);
  delete parent;
  DoubleClick(0);
  EXPECT_EQ(Runs(), 0);
  // The line itself stays in the list; just its instance is cleared.
  EXPECT_EQ(Window().Lines().GetLine(0)->instance, nullptr);
}

}  // namespace
}  // namespace zarn
