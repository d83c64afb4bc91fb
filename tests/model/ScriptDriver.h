// The script test driver: runs ZARN-PL files in one program, with the general builtins, in
// TDL mode or in TML mode against the test model (optionally in a loaded meta-model's
// program), and gives back a transcript of what they wrote: standard output (what print
// writes), Message Window lines, error boxes, model changes and each run's result.
// Golden-file tests and the zarn_script_driver tool both use it; the project mode of the
// application layer's tests runs the files on a real project through the same parts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/OutputSinks.h"
#include "platform/UserInterface.h"

namespace zarn {
class CMetaModel;
class CMetaModelRegistry;
class CScriptInterpreter;
class CScriptProgram;
}  // namespace zarn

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

// Arguments: [--tml | --tdl] [--trace N] [--metamodel FOLDER] then files, each a plain program
// text run and kept, or "--event FILE" for a statement list. False with a message for anything
// else.
bool ParseScriptDriverArguments(const std::vector<std::string>& arguments,
                                ScriptDriverOptions& options, std::string& error);

// Runs the files in order and returns the transcript, one item per line:
//   printed text as it was written, "[message] <line>", "[box] <text>" (line breaks as " | "),
//   "[model] <change>", "[result] <file name>: <result>", and with a meta-model first
//   "[metamodel] <name>: loaded" or "[metamodel] <name>: not loaded".
std::string RunScriptDriver(const ScriptDriverOptions& options);

// --- The parts of a run, for drivers of other layers that run the files on a model of theirs

// Everything the runs write, in the order it happens: it stands in for the user interface, the
// Message Window's sink and standard output while it lives.
class ScriptTranscript final : public IUserInterface, public IMessageSink, public IStandardOutput {
 public:
  ScriptTranscript();
  ~ScriptTranscript() override;
  ScriptTranscript(const ScriptTranscript&) = delete;
  ScriptTranscript& operator=(const ScriptTranscript&) = delete;

  int MessageBox(const std::string& text, const std::string& caption, unsigned style,
                 BoxOwner owner) override;
  void AppendToLastLine(std::string_view text) override;
  void NewLine() override;
  void Clear() override;
  void Write(std::string_view bytes) override;
  void Flush() override {}

  // One line of the transcript, after any printed text not yet ended.
  void Line(const std::string& line);
  std::string Finish();

 private:
  IUserInterface* previousUi_;
  IMessageSink* previousSink_;
  IStandardOutput* previousOutput_;
  std::string text_;
  std::string messageLine_;
  bool printing_ = false;
};

// Loads the meta-model of folder into registry (whose meta-models folder becomes folder's
// parent), noting "[metamodel] <name>: loaded" or ": not loaded"; null when it fails. The
// start-up scripts run only with runStartupScripts (a project's opening runs them itself).
CMetaModel* LoadDriverMetaModel(const std::string& folder, CMetaModelRegistry& registry,
                                CScriptInterpreter& interpreter, ScriptTranscript& transcript,
                                bool runStartupScripts);

// Runs each file in program, noting "[result] <file name>: <result>".
void RunScriptFiles(const std::vector<ScriptDriverOptions::File>& files,
                    CScriptInterpreter& interpreter, CScriptProgram& program,
                    ScriptTranscript& transcript);

}  // namespace zarn::testing
