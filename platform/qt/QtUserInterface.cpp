#include "platform/qt/QtUserInterface.h"

#include <QMessageBox>

#include "platform/qt/QtText.h"

namespace zarn {
namespace {

QMessageBox::Icon IconOf(unsigned style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

struct ButtonMap {
  QMessageBox::StandardButton button;
  int result;
};

// The buttons of each set, in the order the set shows them.
std::vector<ButtonMap> ButtonsOf(unsigned style) {
  switch (style & MB_BUTTONMASK) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
      return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default: return {{QMessageBox::Ok, IDOK}};
  }
}

}  // namespace

int QtUserInterface::MessageBox(const std::string& text, const std::string& caption,
                                unsigned style, BoxOwner owner) {
  QWidget* parent = owner == BoxOwner::MainWindow ? main_window_.data() : nullptr;
  QMessageBox box(IconOf(style), ToQString(caption), ToQString(text), QMessageBox::NoButton, parent);
  // Texts come from scripts, files and the clipboard: markup in them is shown, never obeyed.
  box.setTextFormat(Qt::PlainText);
  const std::vector<ButtonMap> buttons = ButtonsOf(style);
  for (const ButtonMap& b : buttons) box.addButton(b.button);
  const std::size_t defaultIndex = (style & MB_DEFMASK) == MB_DEFBUTTON2 ? 1 : 0;
  box.setDefaultButton(buttons[defaultIndex < buttons.size() ? defaultIndex : 0].button);
  const int pressed = box.exec();
  for (const ButtonMap& b : buttons)
    if (pressed == b.button) return b.result;
  // Closed without a button (Escape, the window's close box): Cancel where there is one.
  for (const ButtonMap& b : buttons)
    if (b.result == IDCANCEL) return IDCANCEL;
  return buttons.size() == 1 ? buttons.front().result : IDCANCEL;
}

void QtUserInterface::RunModalCall(const std::function<void()>& call) {
  QPointer<QWidget> window = main_window_;
  const bool wasEnabled = window && window->isEnabled();
  if (wasEnabled) window->setEnabled(false);
  // The window must take input again however the call ends.
  struct Reenable {
    QPointer<QWidget>& window;
    bool wasEnabled;
    ~Reenable() {
      if (wasEnabled && window) window->setEnabled(true);
    }
  } reenable{window, wasEnabled};
  call();
}

}  // namespace zarn
