#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <clocale>
#include <cstring>

#include "app/ui/Startup.h"

namespace zarn {
namespace {

TEST(ProgramShell, ShowsTheEmptyMdiMainWindowAndQuitsCleanly) {
  CProgramShell shell;
  CMainFrame& frame = shell.MainFrame();
  EXPECT_TRUE(frame.isVisible());
  EXPECT_EQ(frame.windowTitle(), "ZARN-Tandrel");
  ASSERT_NE(frame.MdiArea(), nullptr);
  EXPECT_TRUE(frame.MdiArea()->subWindowList().isEmpty());
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  EXPECT_EQ(qApp->exec(), 0);
}

TEST(ProgramShell, MessageBoxesAreOwnedByTheMainWindow) {
  CProgramShell shell;
  QString seen_caption, seen_text;
  QWidget* seen_parent = nullptr;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen_caption = box->windowTitle();
    seen_text = box->text();
    seen_parent = box->parentWidget();
    box->button(QMessageBox::No)->click();
  });
  int pressed = AppMessageBox("Delete \x80?", MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(pressed, IDNO);
  EXPECT_EQ(seen_caption, "ZARN-Tandrel");
  EXPECT_EQ(seen_text, QString("Delete ") + QChar(0x20AC) + "?");
  EXPECT_EQ(seen_parent, &shell.MainFrame());
}

}  // namespace
}  // namespace zarn
