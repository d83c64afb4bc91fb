// The Message Window's lines as the project document's Message Window: parked instances and
// what lies below them leave their lines before they are freed; undo and closing clear.
#include <gtest/gtest.h>

#include "DocumentFixture.h"
#include "app/MessageLines.h"

namespace zarn::testing {
namespace {

class MessageLinesDocumentTest : public DocumentFixture {
 protected:
  CMessageLines& lines = messageWindow.lines;
};

TEST_F(MessageLinesDocumentTest, LinesOfParkedInstancesTurnInertAndUndoAndCloseClearThem) {
  CInstance* root = NewProject();
  ASSERT_NE(root, nullptr);
  document->IdleWork(3);
  CInstance* pump = AddThing(root, "pump");
  CInstance* valve = AddThing(pump, "valve");
  lines.AddMessage("valve", valve, "this.Name := \"renamed\";");
  lines.AddMessage("root", root, "");
  root->RemoveAt(root->Find(pump));
  document->ParkDeletedInstance(pump);
  document->PurgeDeletedInstances();
  EXPECT_EQ(lines.GetLine(0)->instance, nullptr);
  EXPECT_EQ(lines.GetLine(1)->instance, root);
  lines.RunLineAction(0);

  document->IdleWork(3);
  ASSERT_EQ(document->UndoRedo(false), ERR_NONE);
  EXPECT_EQ(lines.GetCount(), 0);
  lines.AddMessage("root", document->GetProjectRoot(), "");
  EXPECT_TRUE(document->CloseProject());
  EXPECT_EQ(lines.GetCount(), 0);
}

}  // namespace
}  // namespace zarn::testing
