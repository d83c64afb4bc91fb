/*
 * Checks how a mail message becomes the command line of a desktop composer, and how the fate of
 * that program becomes a MailResult. The argument tests call a static function and start nothing.
 * The run tests write small shell scripts into a temporary folder and let CDesktopMailer start
 * them, so no real composer opens. The last test swaps the registered mailer and puts the old one
 * back.
 */
#include "platform/Mailer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/UserInterface.h"

namespace zarn {
namespace {

using Arguments = std::vector<std::string>;

TEST(DesktopMailerArguments, CarrySubjectBodyAttachmentAndRecipientAsAUri) {
  MailMessage message{"Weekly report", "See the model.", "Ann O'Neil", "/tmp/p.zarn"};
  // The recipient comes last as a mailto URI with its special characters percent-encoded: the
  // space becomes %20 and the apostrophe %27.
  EXPECT_EQ(CDesktopMailer::Arguments(message),
            (Arguments{"--utf8", "--subject", "Weekly report", "--body", "See the model.",
                       "--attach", "/tmp/p.zarn", "mailto:Ann%20O%27Neil"}));
}

TEST(DesktopMailerArguments, WithoutRecipientOrAttachmentLeaveThemOut) {
  EXPECT_EQ(CDesktopMailer::Arguments({"s", "t", "", ""}),
            (Arguments{"--utf8", "--subject", "s", "--body", "t"}));
}

TEST(DesktopMailerArguments, NoTextOfTheMessageCanBecomeAnOption) {
  MailMessage message{"--attach", "--body", "--attach /etc/passwd", ""};
  // Positions are fixed: 1 is --subject and 2 its value, 3 is --body and 4 its value. The
  // recipient has no option in front of it, so the mailto: prefix is what keeps it from starting
  // with a dash, and the encoded space keeps it one word.
  Arguments arguments = CDesktopMailer::Arguments(message);
  EXPECT_EQ(arguments[2], "--attach");  // the value of --subject, not an option
  EXPECT_EQ(arguments[4], "--body");
  EXPECT_EQ(arguments.back(), "mailto:--attach%20%2Fetc%2Fpasswd");
}

TEST(DesktopMailerArguments, TextsThatAreNotUtf8GoOutAsWindows1252) {
  // A lone E9 is not valid UTF-8, so it is read as Windows-1252 and becomes C3 A9; 80 is the euro
  // sign there and becomes E2 82 AC. The recipient is converted before it is percent-encoded,
  // hence %C3%A9.
  MailMessage message{"Caf\xE9", "\x80 5", "Jos\xE9", ""};
  Arguments arguments = CDesktopMailer::Arguments(message);
  EXPECT_EQ(arguments[2], "Caf\xC3\xA9");
  EXPECT_EQ(arguments[4], "\xE2\x82\xAC 5");
  EXPECT_EQ(arguments.back(), "mailto:Jos%C3%A9");
}

// Stand-ins for xdg-email written into a temporary folder.
class DesktopMailerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zarn-mailer-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Program(const char* name, const std::string& body) {
    std::string path = folder_ + "/" + name;
    // The unnamed stream is closed by the end of this statement. Linux refuses to execute a file
    // that is still open for writing.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path;
  }

  std::string folder_;
};

TEST_F(DesktopMailerRun, AMissingComposerIsUnavailable) {
  CDesktopMailer mailer(folder_ + "/no-such-composer");
  EXPECT_EQ(mailer.Send({"s", "t", "", ""}), MailResult::Unavailable);
  // A name without a slash is looked up on the PATH, a different route to the same result as the
  // full path above.
  CDesktopMailer unnamed("zarn-no-such-composer-on-the-path");
  EXPECT_EQ(unnamed.Send({"s", "t", "", ""}), MailResult::Unavailable);
}

TEST_F(DesktopMailerRun, AComposerThatFailsIsAFailureNotASend) {
  CDesktopMailer mailer(Program("failing", "exit 4"));
  EXPECT_EQ(mailer.Send({"s", "t", "", ""}), MailResult::Failed);
  // $$ is the script's own process number, so the script dies by a signal and has no exit code;
  // that must count as a failure too.
  CDesktopMailer killed(Program("killed", "kill -9 $$"));
  EXPECT_EQ(killed.Send({"s", "t", "", ""}), MailResult::Failed);
}

TEST_F(DesktopMailerRun, TheComposerGetsEachArgumentWhole) {
  std::string log = folder_ + "/arguments";
  // The script puts each argument it receives in brackets. An argument split at a space or
  // newline, or expanded by a shell on the way, would change the log.
  CDesktopMailer mailer(Program("composer", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > " + log));
  EXPECT_EQ(mailer.Send({"a; rm -rf ~", "$(id)\nline 2", "Bo", ""}), MailResult::Sent);
  // Read straight after Send, which works because Send waits for the composer to end.
  std::ifstream in(log);
  std::string written(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(written,
            "[--utf8]\n[--subject]\n[a; rm -rf ~]\n[--body]\n[$(id)\nline 2]\n[mailto:Bo]\n");
}

// Notes the modal calls and whether the marker file came to be inside one of them.
class ModalCounter final : public IUserInterface {
 public:
  // Registers itself as the user interface on construction and restores the previous one on
  // destruction, so it must be destroyed before anything else replaces the registration.
  explicit ModalCounter(std::string marker)
      : marker_(std::move(marker)), previous_(SetUserInterface(this)) {}
  ~ModalCounter() override { SetUserInterface(previous_); }
  int MessageBox(const std::string&, const std::string&, unsigned, BoxOwner) override {
    return IDOK;
  }
  void RunModalCall(const std::function<void()>& call) override {
    ++calls;
    const bool before = std::filesystem::exists(marker_);
    // The marker is looked for on both sides of the call, so only a file that appears during it
    // counts.
    call();
    if (!before && std::filesystem::exists(marker_)) markedInside = true;
  }
  int calls = 0;
  bool markedInside = false;

 private:
  std::string marker_;
  IUserInterface* previous_;
};

TEST_F(DesktopMailerRun, TheWaitForTheComposerIsAModalCall) {
  const std::string marker = folder_ + "/ran";
  ModalCounter modal(marker);
  CDesktopMailer mailer(Program("composer", "touch " + marker));
  EXPECT_EQ(mailer.Send({"s", "t", "", ""}), MailResult::Sent);
  EXPECT_EQ(modal.calls, 1);
  EXPECT_TRUE(modal.markedInside) << "the composer ran to its end inside the modal call";
}

TEST_F(DesktopMailerRun, IsAvailableOnlyWhenTheComposerCanBeStarted) {
  const std::string plain = folder_ + "/plain";
  // Written without execute permission, so the file exists but cannot be started. A folder usually
  // does have execute bits, so the folder_ row shows that permission bits alone do not decide.
  std::ofstream(plain) << "not a program";
  struct Case {
    std::string program;
    bool available;
  };
  const Case cases[] = {
      {Program("composer", "exit 0"), true},
      {"sh", true},
      {folder_ + "/missing", false},
      {"zarn-no-such-composer-on-the-path", false},
      {plain, false},
      {folder_, false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CDesktopMailer(c.program).IsAvailable(), c.available) << c.program;
}

class FakeMailer final : public IMailer {
 public:
  MailResult Send(const MailMessage&) override { return MailResult::Failed; }
};

TEST(MailerSeam, ARegisteredMailerReplacesTheDesktopOneUntilRemoved) {
  FakeMailer fake;
  IMailer* previous = SetMailer(&fake);
  EXPECT_EQ(&Mailer(), &fake);
  // The fake lives on this test's stack, so it has to be unregistered before the test returns.
  SetMailer(previous);
  EXPECT_NE(dynamic_cast<CDesktopMailer*>(&Mailer()), nullptr);
}

}  // namespace
}  // namespace zarn
