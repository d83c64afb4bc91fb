#include "app/ui/Startup.h"

#include <clocale>

#include "diagram/ImageDefinitions.h"

namespace zarn {

CProgramShell::CProgramShell() {
  // Number texts in stored forms and in the language never follow the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  RegisterImageDefinitions();
  main_frame_ = std::make_unique<CMainFrame>();
  user_interface_.SetMainWindow(main_frame_.get());
  SetUserInterface(&user_interface_);
  main_frame_->show();
}

CProgramShell::~CProgramShell() {
  SetUserInterface(nullptr);
  main_frame_.reset();
}

}  // namespace zarn
