#include <QApplication>
#include <string>
#include <vector>

#include "app/ui/Startup.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Qt has taken its own options out of argv by now.
  zarn::StartupOptions options;
  for (int i = 1; i < argc; ++i) options.arguments.emplace_back(argv[i]);
  zarn::CProgramShell shell;
  if (!shell.Start(options)) return 1;
  return application.exec();
}
