/*
 * Holds the one registered interface for the whole process; g_ui points at g_silent until another
 * is set, so callers need no null test. Message boxes go straight to it, while the system's own
 * questions pass CanAskUser first, which also looks at this thread's count of unattended scopes.
 */
#include "platform/UserInterface.h"

namespace zarn {
namespace {

class SilentUserInterface final : public IUserInterface {
 public:
  int MessageBox(const std::string&, const std::string&, unsigned style, BoxOwner) override {
    // The mask leaves the button set alone, without icon and default button.
    switch (style & MB_BUTTONMASK) {
      case MB_YESNO:
      case MB_YESNOCANCEL: return IDYES;
      case MB_ABORTRETRYIGNORE: return IDABORT;
      case MB_RETRYCANCEL: return IDCANCEL;
      default: return IDOK;
    }
  }
  bool HasUser() const override { return false; }
};

SilentUserInterface g_silent;
IUserInterface* g_ui = &g_silent;
thread_local int g_unattended = 0;

}  // namespace

IUserInterface& UserInterface() { return *g_ui; }

IUserInterface* SetUserInterface(IUserInterface* ui) {
  // The silent default is reported as null, so that passing the result back restores it.
  IUserInterface* previous = g_ui == &g_silent ? nullptr : g_ui;
  g_ui = ui ? ui : &g_silent;
  return previous;
}

int AppMessageBox(const std::string& text, unsigned style, BoxOwner owner) {
  return UserInterface().MessageBox(text, kApplicationTitle, style, owner);
}

CUnattendedScope::CUnattendedScope() { ++g_unattended; }

CUnattendedScope::~CUnattendedScope() { --g_unattended; }

bool CanAskUser() { return g_unattended == 0 && UserInterface().HasUser(); }

bool AskUserYesNo(const std::string& question) {
  // CanAskUser must come first: the silent interface would answer IDYES.
  return CanAskUser() && AppMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace zarn
