/*
 * Pushes and pops Qt's application-wide stack of override cursors, so each Begin needs its End.
 */
#include "platform/qt/QtWaitCursor.h"

#include <QApplication>
#include <QCursor>

namespace zarn {

void QtWaitCursor::Begin() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

void QtWaitCursor::End() { QApplication::restoreOverrideCursor(); }

}  // namespace zarn
