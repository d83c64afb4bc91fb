// The script test driver's runs and transcript.
#include "ScriptDriver.h"

#include <filesystem>

#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/define/TdlBuiltins.h"
#include "platform/OutputSinks.h"
#include "platform/UserInterface.h"
#include "script/ScriptFile.h"
#include "script/ScriptInterpreter.h"
#include "script/TestModel.h"

namespace zarn::testing {

// Runs script files through one interpreter and gathers their output into a single text.
// RunScriptDriver builds the transcript before the models and interpreter, so it already receives
// boxes, messages and printed text when they are set up, and it is destroyed after them. It then
// chooses the program to use, prepares it for TML or TDL, and hands the files to RunScriptFiles,
// which adds a result line after each one. The constructor keeps the receivers it displaces and
// the destructor puts them back, so nested transcripts must end in reverse order of creation.
ScriptTranscript::ScriptTranscript()
    : previousUi_(SetUserInterface(this)),
      previousSink_(SetMessageSink(this)),
      previousOutput_(SetStandardOutput(this)) {}

ScriptTranscript::~ScriptTranscript() {
  SetUserInterface(previousUi_);
  SetMessageSink(previousSink_);
  SetStandardOutput(previousOutput_);
}

int ScriptTranscript::MessageBox(const std::string& text, const std::string&, unsigned,
                                 BoxOwner) {
  std::string flat = text;
  // The search resumes at the replaced position, which is fine because " | " holds no line break:
  // "a\nb" becomes "a | b". One box therefore stays one transcript line.
  for (std::size_t at = 0; (at = flat.find('\n', at)) != std::string::npos;) {
    flat.replace(at, 1, " | ");
  }
  Line("[box] " + flat);
  // Each box is answered with OK at once, so a run does not wait for a user.
  return IDOK;
}

// The text is held back until NewLine or Finish, so a message takes its place in the transcript
// when its line ends, not when its first piece arrives.
void ScriptTranscript::AppendToLastLine(std::string_view text) { messageLine_ += text; }

void ScriptTranscript::NewLine() {
  Line("[message] " + messageLine_);
  messageLine_.clear();
}

// Drops only the pending message text; lines already in the transcript stay.
void ScriptTranscript::Clear() { messageLine_.clear(); }

void ScriptTranscript::Write(std::string_view bytes) {
  text_ += bytes;
  printing_ = !bytes.empty() && bytes.back() != '\n';
}

void ScriptTranscript::Line(const std::string& line) {
  // Printed text may lack a line break. After "abc", a box line "x" gives "abc", a break, then
  // "[box] x", so tagged items start on a line of their own.
  if (printing_) text_ += '\n';
  printing_ = false;
  text_ += line;
  text_ += '\n';
}

std::string ScriptTranscript::Finish() {
  // A pending message goes first; its Line call already ends open printed text and resets
  // printing_, so no second break is added below.
  if (!messageLine_.empty()) NewLine();
  if (printing_) text_ += '\n';
  printing_ = false;
  return text_;
}

// Options are written as they are read, so after a false return the caller may hold a partly
// filled structure.
bool ParseScriptDriverArguments(const std::vector<std::string>& arguments,
                                ScriptDriverOptions& options, std::string& error) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--tml") {
      options.tml = true;
    } else if (argument == "--tdl") {
      options.tml = false;
    } else if (argument == "--trace" || argument == "--event" || argument == "--metamodel") {
      // Checked before the index moves on, so an option in last place gives an error instead of a
      // read past the end.
      if (i + 1 == arguments.size()) {
        error = argument + " needs a value";
        return false;
      }
      const std::string& value = arguments[++i];
      if (argument == "--event") {
        // The event mark covers just this one file, and the files keep their command-line order
        // across both kinds.
        options.files.push_back({value, true});
        continue;
      }
      if (argument == "--metamodel") {
        options.metaModel = value;
        options.tml = true;
        continue;
      }
      try {
        options.traceLevel = std::stoi(value);
      } catch (const std::exception&) {
        error = "--trace needs a number";
        return false;
      }
    } else if (argument.rfind("--", 0) == 0) {
      error = "unknown option " + argument;
      return false;
    } else {
      options.files.push_back({argument, false});
    }
  }
  if (options.files.empty()) {
    error = "no script file given";
    return false;
  }
  return true;
}

CMetaModel* LoadDriverMetaModel(const std::string& folder, CMetaModelRegistry& registry,
                                CScriptInterpreter& interpreter, ScriptTranscript& transcript,
                                bool runStartupScripts) {
  std::filesystem::path path(folder);
  // A trailing separator leaves the file name empty: "models/Foo/" becomes "models/Foo", which
  // gives the name "Foo" and the parent folder "models".
  if (!path.has_filename()) path = path.parent_path();
  const std::string name = path.filename().string();
  registry.SetMetaModelsFolder(path.parent_path().string());
  bool created = false;
  CMetaModel* metaModel = registry.CreateMetaModel(name, created);
  transcript.Line("[metamodel] " + name + (metaModel ? ": loaded" : ": not loaded"));
  // Runs after the loaded line is noted, so what the start-up scripts write follows it.
  if (metaModel && runStartupScripts) metaModel->RunStartupScripts(interpreter);
  return metaModel;
}

void RunScriptFiles(const std::vector<ScriptDriverOptions::File>& files,
                    CScriptInterpreter& interpreter, CScriptProgram& program,
                    ScriptTranscript& transcript) {
  for (const ScriptDriverOptions::File& file : files) {
    // Test scripts are plain texts; they are named by their file name alone, so that the
    // transcript does not depend on where they lie.
    std::string name = std::filesystem::path(file.path).filename().string();
    std::string text;
    // Stays the result when the file can't be read, so such a file still gets its result line and
    // the next files still run.
    int result = ERR_CANT_OPEN_FILE;
    if (ReadScriptFile(file.path, text) != ScriptFileStatus::kRead) {
      transcript.Line("[box] cannot read " + name);
    } else if (file.event) {
      result = interpreter.RunEventScript(text.c_str(), program, name.c_str());
    } else {
      result = interpreter.RunScript(text.c_str(), name.c_str(), program, true);
    }
    transcript.Line("[result] " + name + ": " + std::to_string(result));
  }
}

std::string RunScriptDriver(const ScriptDriverOptions& options) {
  ScriptTranscript transcript;
  TestModel model;
  TestMetaModel metaModel;
  CScriptInterpreter interpreter;
  interpreter.SetTraceLevel(options.traceLevel);
  CMetaModelRegistry registry(&interpreter);
  RegisterTdlBuiltins(interpreter);
  CScriptProgram ownProgram;
  CScriptProgram* program = &ownProgram;
  model.onLog = [&](const std::string& line) { transcript.Line("[model] " + line); };
  metaModel.onLog = model.onLog;
  if (!options.metaModel.empty()) {
    CMetaModel* loaded =
        LoadDriverMetaModel(options.metaModel, registry, interpreter, transcript, true);
    // Without the meta-model no script file is run; the transcript ends here.
    if (!loaded) return transcript.Finish();
    program = &loaded->GetScriptProgram();
  }
  if (options.tml) {
    // A meta-model's own program on a project: this, root and absolute_root are objects of
    // the test model.
    if (program == &ownProgram) interpreter.DefinePredefinedSymbols(*program);
    program->SetModel(&model);
    void* project = model.AddObject("project");
    void* document = model.AddObject("document");
    void* self = model.AddObject("this");
    // The argument order is project, this, document, unlike the order of creation above. All three
    // are void pointers, so the compiler would not notice a swap.
    interpreter.SetContextVariables(*program, project, self, document);
  } else {
    program->SetMetaModel(&metaModel);
  }
  RunScriptFiles(options.files, interpreter, *program, transcript);
  return transcript.Finish();
}

}  // namespace zarn::testing
