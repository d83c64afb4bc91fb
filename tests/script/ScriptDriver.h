// The script test driver: runs ZARN-PL files in one program, with the general builtins, in
// TDL mode or in TML mode against the test model, and gives back a transcript of what they
// wrote: standard output (what print writes), Message Window lines, error boxes, model changes
// and each run's result.
// Golden-file tests and the zarn_script_driver tool both use it.
#pragma once

#include <string>
#include <vector>

namespace zarn::testing {

struct ScriptDriverOptions {
  struct File {
    std::string path;
    bool event = false;  // run as an event text instead of a kept program text
  };
  bool tml = false;
  int traceLevel = 0;
  std::vector<File> files;
};

// Arguments: [--tml | --tdl] [--trace N] then files, each a plain program text run and kept,
// or "--event FILE" for a statement list. False with a message for anything else.
bool ParseScriptDriverArguments(const std::vector<std::string>& arguments,
                                ScriptDriverOptions& options, std::string& error);

// Runs the files in order and returns the transcript, one item per line:
//   printed text as it was written, "[message] <line>", "[box] <text>" (line breaks as " | "),
//   "[model] <change>", "[result] <file name>: <result>".
std::string RunScriptDriver(const ScriptDriverOptions& options);

}  // namespace zarn::testing
