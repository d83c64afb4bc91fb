// The script test driver's project mode: TML files run in a meta-model's program on a new or
// opened project held by a real project document, so `.property` reads and writes, events and
// the document's hints are those of the program. The transcript is the model driver's, with
// "[project] ..." for the project's making and "[hint] <hint> <instance name>" for every hint
// the document broadcasts.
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
};

// The model driver's arguments plus --root=TYPE, --name=NAME, --create=TYPE, --open FILE and
// --answers=BUTTON,... (ok, cancel, abort, retry, ignore, yes, no); --metamodel FOLDER is
// needed. False with a message for anything else.
bool ParseProjectScriptDriverArguments(const std::vector<std::string>& arguments,
                                       ProjectScriptDriverOptions& options, std::string& error);

std::string RunProjectScriptDriver(const ProjectScriptDriverOptions& options);

}  // namespace zarn::testing
