// The mail hand-off: a message given to the desktop's mail composer, which the user may
// complete and send. The desktop implementation is registered by default; tests register a
// fake.
#pragma once

#include <string>
#include <vector>

namespace zarn {

struct MailMessage {
  std::string subject;
  std::string text;
  // A recipient's display name; empty leaves the recipient to the user.
  std::string recipient;
  // The path of a file to attach; empty for none.
  std::string attachment;
};

enum class MailResult {
  Sent,         // the composer took the message
  Unavailable,  // there is no composer, or it could not be started
  Failed,       // it was started and reported a failure
};

class IMailer {
 public:
  virtual ~IMailer() = default;
  virtual MailResult Send(const MailMessage& message) = 0;
  // Whether there is a composer to hand messages to; the project's Mail command goes without.
  virtual bool IsAvailable() const { return true; }
};

// Hands the message to `xdg-email` (or the program given) as an argument vector, never
// through a shell, and waits for it to finish.
class CDesktopMailer final : public IMailer {
 public:
  explicit CDesktopMailer(std::string program = "xdg-email");
  // Waits for the composer as a modal call (UserInterface().RunModalCall).
  MailResult Send(const MailMessage& message) override;
  // The program is found on PATH.
  bool IsAvailable() const override;

  // The argument vector after the program name. Texts go out as UTF-8; the recipient goes as
  // a mailto URI, so that no text of the message can be taken for an option.
  static std::vector<std::string> Arguments(const MailMessage& message);

 private:
  std::string program_;
};

// The registered mailer; the desktop one until another is registered.
IMailer& Mailer();
// Registers `mailer` (not owned; null restores the desktop one) and returns the previous one.
IMailer* SetMailer(IMailer* mailer);

}  // namespace zarn
