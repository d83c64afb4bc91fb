// Program starts over posix_spawnp, and a reaper thread per child not waited for.
#include "platform/Process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <system_error>
#include <thread>

#include "platform/OutputSinks.h"

extern char** environ;

namespace zarn {
namespace {

// Waits for child; false when its status cannot be had (reaped elsewhere).
bool WaitFor(pid_t child, int& status) {
  pid_t waited;
  do {
    waited = ::waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  return waited == child;
}

void ReapLater(pid_t child) {
  try {
    std::thread([child] {
      int status = 0;
      WaitFor(child, status);
    }).detach();
  } catch (const std::system_error&) {
    // Without a thread the child stays a zombie until the program ends; it still ran.
  }
}

}  // namespace

ProcessOutcome StartProcess(const std::vector<std::string>& arguments, bool wait) {
  ProcessOutcome outcome;
  if (arguments.empty() || arguments.front().empty()) {
    outcome.startError = ENOENT;
    return outcome;
  }
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // The child inherits the descriptors: what we buffered must reach them before its output.
  StandardOutput().Flush();
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  pid_t child = 0;
  if (const int failed = ::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
      failed != 0) {
    outcome.startError = failed;
    return outcome;
  }
  if (!wait) {
    ReapLater(child);
    return outcome;
  }
  int status = 0;
  if (!WaitFor(child, status)) return outcome;
  outcome.waited = true;
  if (WIFEXITED(status)) {
    outcome.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    outcome.signalled = true;
  }
  return outcome;
}

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool IsProgramOnPath(const std::string& program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return IsExecutableFile(program);
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "";
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    // An empty entry is the working folder, as posix_spawnp takes it.
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    if (IsExecutableFile(folder + "/" + program)) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace zarn
