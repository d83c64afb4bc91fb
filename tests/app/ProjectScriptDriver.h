// The script test driver's project mode: TML files run in a meta-model's program on a new or
// opened project held by a real project document, so `.property` reads and writes, events and
// the document's hints are those of the program. The transcript is the model driver's, with
// "[project] ..." for the project's making, "[hint] <hint> <instance name>" for every hint
// the document broadcasts, "[dialog] ..." for each standard dialog and "[report] ..." for each
// printed or previewed report, page by page.
#pragma once

#include <string>
#include <vector>

#include "model/ScriptDriver.h"

namespace zarn::testing {

struct ProjectScriptDriverOptions {
  ScriptDriverOptions script;  // its meta-model is the project's
  std::string rootType = "Project";
  std::string projectName = "Project";
  // A project file to open instead of making a new project.
  std::string projectFile;
  // `this` is a new instance of this type under the root (made through the document, with
  // its creation event); the root itself when empty.
  std::string thisType;
  // The buttons that the message boxes answer with, in turn (IDOK once they are used up);
  // each box then notes its style and the answer as "[answer] <style> <button>".
  std::vector<int> answers;
  // How the standard dialogs end, in turn (true: OK; cancelled once they are used up); each
  // notes "[dialog] <what it opened with>: ok" or ": cancel".
  std::vector<bool> dialogAnswers;
};

// The model driver's arguments plus --root=TYPE, --name=NAME, --create=TYPE, --open FILE,
// --answers=BUTTON,... (ok, cancel, abort, retry, ignore, yes, no) and --dialogs=ok|cancel,...;
// --metamodel FOLDER is needed. False with a message for anything else.
bool ParseProjectScriptDriverArguments(const std::vector<std::string>& arguments,
                                       ProjectScriptDriverOptions& options, std::string& error);

std::string RunProjectScriptDriver(const ProjectScriptDriverOptions& options);

}  // namespace zarn::testing
