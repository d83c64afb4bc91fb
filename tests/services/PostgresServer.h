// A PostgreSQL server of the test's own: a cluster made with initdb in a temporary folder and
// started with pg_ctl on a Unix socket in that folder and a port of its own, trusting local
// logins, or asking the postgres user for a password when one is given; stopped and removed
// when the object goes. Under root the server runs as the postgres
// user, which the package makes. Programs are run from argument vectors, never a shell.
#pragma once

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace zarn::testing {

class PostgresServer {
 public:
  explicit PostgresServer(const std::string& password = {}) {
    bin_ = FindBin();
    if (bin_.empty()) {
      why = "PostgreSQL (postgresql) is not installed";
      return;
    }
    char pattern[] = "/tmp/zarn-pg-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    folder = pattern;
    if (geteuid() == 0) {
      const passwd* user = getpwnam("postgres");
      if (user == nullptr) {
        why = "there is no postgres user to run the server";
        return;
      }
      runAs_ = "postgres";
      if (chown(folder.c_str(), user->pw_uid, user->pw_gid) != 0) return;
    }
    port = 20000 + static_cast<int>(getpid() % 20000);
    std::vector<std::string> initdb = {bin_ + "/initdb", "-D", folder + "/data", "-U",
                                       "postgres", "-E", "UTF8", "-A"};
    if (password.empty()) {
      initdb.push_back("trust");
    } else {
      std::ofstream(folder + "/password") << password << "\n";
      initdb.insert(initdb.end(), {"scram-sha-256", "--pwfile=" + folder + "/password"});
    }
    if (Run(initdb) != 0) {
      why = "initdb failed";
      return;
    }
    if (Run({bin_ + "/pg_ctl", "-D", folder + "/data", "-l", folder + "/log", "-w", "-o",
             "-k " + folder + " -p " + std::to_string(port) + " -c listen_addresses=''",
             "start"}) != 0) {
      why = "the server did not start";
      return;
    }
    started_ = true;
  }
  ~PostgresServer() {
    if (started_) Run({bin_ + "/pg_ctl", "-D", folder + "/data", "-m", "immediate", "stop"});
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  bool IsRunning() const { return started_; }
  // Through the driver that OdbcTestFolder names "PostgreSQL ANSI".
  std::string ConnectionString() const {
    return "DRIVER={PostgreSQL ANSI};Servername=" + folder + ";Port=" + std::to_string(port) +
           ";Database=postgres;UID=postgres";
  }

  std::string folder;
  int port = 0;
  std::string why;  // why the server is not running

 private:
  static std::string FindBin() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
      if (std::filesystem::exists(entry.path() / "bin" / "initdb", error))
        return (entry.path() / "bin").string();
    }
    return {};
  }

  // The program's exit status; -1 when it could not run.
  int Run(std::vector<std::string> arguments) const {
    if (!runAs_.empty()) arguments.insert(arguments.begin(), {"runuser", "-u", runAs_, "--"});
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The server's folder, so that the postgres user may stand in the working folder.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string bin_;
  std::string runAs_;
  bool started_ = false;
};

}  // namespace zarn::testing
