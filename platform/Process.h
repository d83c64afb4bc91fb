// Starting programs from an argument vector, never through a shell: the program is found
// through PATH and inherits the environment. Children that nobody waits for are reaped.
#pragma once

#include <string>
#include <vector>

namespace zarn {

// How a start went and, when waited for, how the program ended.
struct ProcessOutcome {
  int startError = 0;     // errno of a start that failed; 0 when the program started
  bool waited = false;    // the end was seen: exitCode or signalled holds
  int exitCode = 0;
  bool signalled = false;  // ended by a signal
};

// Starts arguments[0] with arguments (the program name included) after flushing the standard
// streams. With wait, returns once it has ended; otherwise at once, and the child is reaped
// when it ends so that it never lingers as a zombie. An empty vector fails with ENOENT.
ProcessOutcome StartProcess(const std::vector<std::string>& arguments, bool wait);

// Whether program would start: a name with a "/" names a file, any other is looked for in the
// folders of PATH; either way it must be an executable file.
bool IsProgramOnPath(const std::string& program);

}  // namespace zarn
