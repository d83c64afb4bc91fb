/*
 * Checks how CDesktopShell starts an opener program and turns the way it ends into a result code.
 * The openers are small shell scripts in a temporary folder whose body sets the exit status or
 * records the arguments received.
 */
#include "platform/Shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zarn {
namespace {

// Stand-ins for xdg-open written into a temporary folder.
class DesktopShellRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zarn-shell-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Program(const std::string& body) {
    std::string path = folder_ + "/opener";
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it is run.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path;
  }
  std::string folder_;
};

TEST_F(DesktopShellRun, TheOpenersEndBecomesAShellResult) {
  struct Case {
    const char* body;
    int expected;
  };
  // The last script kills itself, so it ends by a signal and has no exit status to translate.
  for (const Case& c : {Case{"exit 0", SHELL_OPENED}, Case{"exit 2", SHELL_FILE_NOT_FOUND},
                        Case{"exit 3", SHELL_NO_ASSOCIATION}, Case{"exit 4", SHELL_LAUNCH_FAILED},
                        Case{"kill -9 $$", SHELL_LAUNCH_FAILED}}) {
    CDesktopShell shell(Program(c.body));
    EXPECT_EQ(shell.Open("https://example.org/"), c.expected) << c.body;
  }
  CDesktopShell missing(folder_ + "/no-such-opener");
  EXPECT_EQ(missing.Open("https://example.org/"), SHELL_NO_ASSOCIATION);
}

TEST_F(DesktopShellRun, TheTargetIsOneArgumentThatCannotBeTakenForAnOption) {
  const std::string seen = folder_ + "/seen";
  // printf repeats its format for each argument, so the single bar in the result proves a single
  // argument. The leading ./ keeps the hyphen from starting an option.
  CDesktopShell shell(Program("printf '%s|' \"$@\" > " + seen));
  ASSERT_EQ(shell.Open("-x; rm -rf y"), SHELL_OPENED);
  std::ifstream in(seen);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "./-x; rm -rf y|");
}

}  // namespace
}  // namespace zarn
