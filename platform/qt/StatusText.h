// The message pane of the main window's status bar, as the windows inside it set it.
#pragma once

#include <string>

class QWidget;

namespace zarn {

// Shows text in the status bar of the main window that holds from; nothing outside one.
void SetStatusText(const QWidget& from, const std::string& text);
// The text shown there; empty outside a main window.
std::string GetStatusText(const QWidget& from);

}  // namespace zarn
