// Clicking the links of an HTML view as a user does: on the link's text in the browser.
#pragma once

#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/qt/HtmlView.h"
#include "support/qt/Settle.h"

namespace zarn::testing {

// Clicks the first link text on the page shown, then lets the followed link run; false when the
// page has no such text.
inline bool ClickLink(CHtmlView& view, const QString& text) {
  QTextBrowser* browser = view.Browser();
  const QTextCursor found = browser->document()->find(text);
  if (found.isNull()) return false;
  QTextCursor inside(browser->document());
  inside.setPosition(found.selectionStart() + 1);
  const QRect at = browser->cursorRect(inside);
  QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
  Settle();
  return true;
}

}  // namespace zarn::testing
