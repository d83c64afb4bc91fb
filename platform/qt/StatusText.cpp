/*
 * Sets and reads the current message of a QMainWindow's status bar, found by casting the widget's
 * top-level window; a null cast marks a widget outside any main window.
 */
#include "platform/qt/StatusText.h"

#include <QMainWindow>
#include <QStatusBar>

#include "platform/qt/QtText.h"

namespace zarn {
namespace {

QMainWindow* MainWindowOf(const QWidget& from) { return qobject_cast<QMainWindow*>(from.window()); }

}  // namespace

void SetStatusText(const QWidget& from, const std::string& text) {
  if (QMainWindow* main = MainWindowOf(from)) main->statusBar()->showMessage(ToQString(text));
}

std::string GetStatusText(const QWidget& from) {
  QMainWindow* main = MainWindowOf(from);
  return main ? FromQString(main->statusBar()->currentMessage()) : std::string();
}

}  // namespace zarn
