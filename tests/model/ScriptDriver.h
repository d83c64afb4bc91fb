// The script test driver: runs ZARN-PL files in one program, with the general builtins, in
// TDL mode or in TML mode against the test model (optionally in a loaded meta-model's program), and gives back a transcript of what they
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
  // A meta-model folder (its parent is the meta-models folder, its name the meta-model's):
  // loaded first, with its start-up scripts, and the files then run in its own program in
  // TML mode.
  std::string metaModel;
  std::vector<File> files;
};

// Arguments: [--tml | --tdl] [--trace N] [--metamodel FOLDER] then files, each a plain program text run and kept,
// or "--event FILE" for a statement list. False with a message for anything else.
bool ParseScriptDriverArguments(const std::vector<std::string>& arguments,
                                ScriptDriverOptions& options, std::string& error);

// Runs the files in order and returns the transcript, one item per line:
//   printed text as it was written, "[message] <line>", "[box] <text>" (line breaks as " | "),
//   "[model] <change>", "[result] <file name>: <result>", and with a meta-model first
//   "[metamodel] <name>: loaded" or "[metamodel] <name>: not loaded".
std::string RunScriptDriver(const ScriptDriverOptions& options);

}  // namespace zarn::testing
