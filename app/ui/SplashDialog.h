// CSplashDialog (191): the picture shown while the program starts, on a white background.
#pragma once

#include <QDialog>

namespace zarn {

class CSplashDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit CSplashDialog(QWidget* parent = nullptr);
};

// CAboutDialog (100): the program's icon, name and version.
class CAboutDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDialog(QWidget* parent = nullptr);
};

// "Version 1.1.1": the program's version as the About box and the splash show it.
QString ProgramVersionText();

}  // namespace zarn
