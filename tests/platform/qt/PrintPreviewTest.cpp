// The print preview paints its pages once as it opens, over a frame that shows and over one
// that does not.
#include "platform/qt/PrintPreview.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QPainter>
#include <QPrinter>
#include <QTest>

namespace zarn {
namespace {

TEST(PrintPreview, PaintsItsPagesOnceWhetherTheFrameShowsOrNot) {
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "shown frame" : "hidden frame");
    QMainWindow frame;
    frame.setCentralWidget(new QWidget);
    frame.resize(400, 300);
    if (shown) {
      frame.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }
    int paints = 0;
    CPrintPreview::Handlers handlers;
    handlers.paint = [&paints](QPrinter& printer) {
      ++paints;
      QPainter painter(&printer);
      painter.drawText(100, 100, "one");
      printer.newPage();
      painter.drawText(100, 100, "two");
    };
    auto* preview = new CPrintPreview(frame, nullptr, handlers);
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(preview->PageCount(), 2);
    preview->EndPreview();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace zarn
