#include <QApplication>

#include "app/ui/Startup.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  zarn::CProgramShell shell;
  return application.exec();
}
