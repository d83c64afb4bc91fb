// The user-interface services of the core, shown with Qt widgets: message boxes and modal calls.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/UserInterface.h"

namespace zarn {

class QtUserInterface final : public IUserInterface {
 public:
  // Boxes owned by the main window are parented to `main_window` while it lives.
  void SetMainWindow(QWidget* main_window) { main_window_ = main_window; }

  int MessageBox(const std::string& text, const std::string& caption, unsigned style,
                 BoxOwner owner) override;
  // The main window is disabled while call runs, so that nothing reaches it meanwhile.
  void RunModalCall(const std::function<void()>& call) override;

 private:
  QPointer<QWidget> main_window_;
};

}  // namespace zarn
