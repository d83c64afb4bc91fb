// The desktop mail hand-off through a started program, and the mailer registration.
#include "platform/Mailer.h"

#include "platform/DesktopText.h"
#include "platform/Process.h"
#include "platform/UserInterface.h"

namespace zarn {
namespace {

// Hands a message to a separate mail program and turns the way that program ended into a
// MailResult. Send builds the argument vector from the message, puts the program's name in front
// and waits for the process inside a modal call. Mailer() picks the registered mailer if there is
// one and the built-in desktop mailer otherwise.
bool IsUriUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '.' || c == '_' || c == '~' || c == '@';
}

// Works byte by byte, so a UTF-8 character of two bytes becomes two escapes: a space gives %20,
// and the bytes C3 A9 give %C3%A9. A '?' or '&' in a recipient is escaped too and cannot start a
// further part of the URI.
std::string PercentEncode(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    // Unsigned, so that the shift below gives an index from 0 to 15 for bytes above 0x7F as well.
    auto byte = static_cast<unsigned char>(c);
    if (IsUriUnreserved(byte)) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

}  // namespace

CDesktopMailer::CDesktopMailer(std::string program) : program_(std::move(program)) {}

std::vector<std::string> CDesktopMailer::Arguments(const MailMessage& message) {
  std::vector<std::string> arguments = {"--utf8", "--subject", ToDesktopUtf8(message.subject),
                                        "--body", ToDesktopUtf8(message.text)};
  if (!message.attachment.empty()) {
    arguments.push_back("--attach");
    arguments.push_back(message.attachment);
  }
  if (!message.recipient.empty()) {
    arguments.push_back("mailto:" + PercentEncode(ToDesktopUtf8(message.recipient)));
  }
  return arguments;
}

MailResult CDesktopMailer::Send(const MailMessage& message) {
  std::vector<std::string> arguments = Arguments(message);
  arguments.insert(arguments.begin(), program_);
  ProcessOutcome outcome;
  // The composer may stay open for long: the windows take no input meanwhile.
  UserInterface().RunModalCall([&] { outcome = StartProcess(arguments, true); });
  // The order matters: the wait and exit fields mean something only once the program has started.
  if (outcome.startError != 0) return MailResult::Unavailable;
  // Without a status to read (children reaped elsewhere) the hand-off itself happened.
  if (!outcome.waited) return MailResult::Sent;
  return !outcome.signalled && outcome.exitCode == 0 ? MailResult::Sent : MailResult::Failed;
}

bool CDesktopMailer::IsAvailable() const { return IsProgramOnPath(program_); }

namespace {

CDesktopMailer& DesktopMailer() {
  static CDesktopMailer mailer;
  return mailer;
}

IMailer*& RegisteredMailer() {
  static IMailer* mailer = nullptr;
  return mailer;
}

}  // namespace

IMailer& Mailer() {
  IMailer* mailer = RegisteredMailer();
  return mailer != nullptr ? *mailer : DesktopMailer();
}

// The previous mailer is null if the desktop one was in use; passing the result back restores
// either case.
IMailer* SetMailer(IMailer* mailer) {
  IMailer* previous = RegisteredMailer();
  RegisteredMailer() = mailer;
  return previous;
}

}  // namespace zarn
