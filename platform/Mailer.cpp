// The desktop mail hand-off over posix_spawnp and the mailer registration.
#include "platform/Mailer.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/DesktopText.h"

extern char** environ;

namespace zarn {
namespace {

bool IsUriUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '.' || c == '_' || c == '~' || c == '@';
}

std::string PercentEncode(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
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
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(program_.data());
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t child = 0;
  if (::posix_spawnp(&child, program_.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    return MailResult::Unavailable;
  }
  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  // Without a status to read (children reaped elsewhere) the hand-off itself happened.
  if (waited < 0) return MailResult::Sent;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? MailResult::Sent : MailResult::Failed;
}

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

IMailer* SetMailer(IMailer* mailer) {
  IMailer* previous = RegisteredMailer();
  RegisteredMailer() = mailer;
  return previous;
}

}  // namespace zarn
