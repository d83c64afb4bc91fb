#include "app/ui/SplashDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "model/ProgramVersion.h"
#include "platform/UserInterface.h"

namespace zarn {

QString ProgramVersionText() {
  return QString("Version %1.%2.%3").arg(kProgramRelease).arg(kProgramMajor).arg(kProgramMinor);
}

CSplashDialog::CSplashDialog(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  QPalette white = palette();
  white.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xFF));
  white.setColor(QPalette::WindowText, Qt::black);
  setPalette(white);
  setAutoFillBackground(true);
  auto* name = new QLabel(kApplicationTitle);
  QFont large = name->font();
  large.setPointSize(large.pointSize() * 2);
  large.setBold(true);
  name->setFont(large);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(48, 36, 48, 36);
  layout->addWidget(name, 0, Qt::AlignCenter);
  layout->addWidget(new QLabel(ProgramVersionText()), 0, Qt::AlignCenter);
}

CAboutDialog::CAboutDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString("About ") + kApplicationTitle);
  auto* icon = new QLabel;
  icon->setPixmap(style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(32, 32));
  auto* texts = new QVBoxLayout;
  texts->addWidget(new QLabel(kApplicationTitle));
  texts->addWidget(new QLabel(ProgramVersionText()));
  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addLayout(texts, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(buttons);
  // The window manager cuts a title wider than the box, and its title font may be larger
  // than the dialog's: room for the title in a bold font half as large again, with the
  // window's icon and three title buttons beside it.
  QFont titleFont = font();
  titleFont.setBold(true);
  if (titleFont.pointSizeF() > 0) {
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
  } else {
    titleFont.setPixelSize(titleFont.pixelSize() * 3 / 2);
  }
  const int buttonsWidth = 4 * style()->pixelMetric(QStyle::PM_TitleBarHeight);
  setMinimumWidth(QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + buttonsWidth);
}

}  // namespace zarn
