// The user-interface services that the core calls: message boxes and modal calls. The window
// layer registers its implementation at start-up; tests register a recording fake.
#pragma once

#include <functional>
#include <string>

namespace zarn {

// The application's title, the caption of every message box.
inline constexpr const char* kApplicationTitle = "ZARN-Tandrel";

// Message box style bits, as the callers pass them: one button set plus one icon, and the
// default button when it is not the first.
enum : unsigned {
  MB_OK = 0x00,
  MB_OKCANCEL = 0x01,
  MB_ABORTRETRYIGNORE = 0x02,
  MB_YESNOCANCEL = 0x03,
  MB_YESNO = 0x04,
  MB_RETRYCANCEL = 0x05,
  MB_ICONSTOP = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONINFORMATION = 0x40,
  // The second button is the default, the one Enter presses.
  MB_DEFBUTTON2 = 0x100,
  MB_BUTTONMASK = 0x0F,
  MB_ICONMASK = 0xF0,
  MB_DEFMASK = 0xF00,
};

// The button that closed a message box.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

enum class BoxOwner { None, MainWindow };

class IUserInterface {
 public:
  virtual ~IUserInterface() = default;
  // Shows a modal box and returns the button pressed. Texts are raw 8-bit bytes.
  virtual int MessageBox(const std::string& text, const std::string& caption, unsigned style,
                         BoxOwner owner) = 0;
  // Runs call, which waits on the user-interface thread for something outside the program (the
  // mail composer), as a modal step: the windows take no input until it returns.
  virtual void RunModalCall(const std::function<void()>& call) { call(); }
  // Whether a person answers the boxes; the silent default has nobody.
  virtual bool HasUser() const { return true; }
};

// The registered implementation; a silent one that answers IDOK until one is registered,
// so that core code never has to test for its absence.
IUserInterface& UserInterface();
// Registers `ui` (not owned; null restores the silent default) and returns the previous one.
IUserInterface* SetUserInterface(IUserInterface* ui);

// A box with the application's title as caption.
int AppMessageBox(const std::string& text, unsigned style, BoxOwner owner = BoxOwner::MainWindow);

// While one lives on this thread, the work in progress is a script's (a project's, or a text the
// message server received), not a user's command: the system puts no question of its own to
// anybody, though the script's own boxes still show. Scopes nest.
class CUnattendedScope {
 public:
  CUnattendedScope();
  ~CUnattendedScope();
  CUnattendedScope(const CUnattendedScope&) = delete;
  CUnattendedScope& operator=(const CUnattendedScope&) = delete;
};

// Whether there is a user to ask: the registered interface has one and no unattended scope
// lives on this thread.
bool CanAskUser();
// A Yes/No question of the system's own with the application's title: true for Yes; false for
// No and, without a user to ask (CanAskUser), at once, so that the cautious answer is No.
bool AskUserYesNo(const std::string& question);

}  // namespace zarn
