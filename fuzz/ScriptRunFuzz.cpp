// Fuzz target for the parser-executor: any bytes as a script text, run as a program (dropped,
// then kept) and as an event text of that program, in TML mode on a new project of a small
// meta-model held by a real project document, so that `.property` reads and writes and the
// TML builtins reach the model. Each input runs with a fresh interpreter, registry and project
// on a thread with a small stack, under a budget of steps and of value memory, so that endless
// loops and huge arrays end in error 1 instead of a timeout. Afterwards a dropped run must have
// left nothing behind.
#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "app/TmlBuiltins.h"
#include "app/zARNWin32Doc.h"
#include "diagram/DrawableTypeFactories.h"
#include "model/Instance.h"
#include "model/InstanceSeams.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/define/TdlBuiltins.h"
#include "platform/OutputSinks.h"
#include "script/ReservedNames.h"
#include "script/ScriptInterpreter.h"
#include "script/ScriptValue.h"

namespace {

using namespace zarn;

constexpr std::uint64_t kStepsPerRun = 50000;
constexpr std::size_t kValueBytesPerInput = std::size_t{64} << 20;
// A small stack: the interpreter keeps half of it in reserve, and the rest holds some hundreds
// of nested calls.
constexpr std::size_t kThreadStack = std::size_t{2} << 20;

// The project's meta-model: a project type, an object type with a property of each value
// type, a diagram with nodes and links, a relationship and a text.
constexpr const char* kDefinition = R"(VAR
  OID shop, item, sheet, rel;
  INTEGER ok;
BEGIN
  ok := version(1);
  shop := create_type("Shop", "PROJECT");
  ok := create_property(shop, "Total", "int");
  item := create_type("Item", "OBJECT");
  ok := create_property(item, "Price", "int");
  ok := create_property(item, "Label", "string");
  ok := create_property(item, "Ratio", "real");
  ok := create_property(item, "When", "date");
  ok := create_property(item, "Done", "bool");
  ok := create_property(item, "Marks", "int[]");
  sheet := create_type("Sheet", "DIAGRAM");
  item := create_type("Box", "NODE");
  item := create_type("Flow", "LINK");
  rel := create_type("Uses", "RELATIONSHIP");
  ok := property(rel, "OnRefDelete", "print(this.Name);");
  item := create_type("Note", "TEXT");
END;
)";

// Value blocks count against the input's budget, freed or not: it bounds the copying too.
std::size_t g_valueBytes = 0;

bool BudgetedBlock(std::size_t count, std::size_t size) {
  if (size != 0 && count > kValueBytesPerInput / size) return false;
  if (count * size > kValueBytesPerInput - g_valueBytes) return false;
  g_valueBytes += count * size;
  return true;
}

class DiscardedOutput final : public IStandardOutput {
 public:
  void Write(std::string_view) override {}
  void Flush() override {}
};

// The folder that holds the meta-model and every file the scripts name; emptied of the
// scripts' files before each input and gone when the fuzzer ends.
const std::string& WorkFolder() {
  static const std::string folder = NewFuzzFolder("/tmp/zarn-fuzz-script-XXXXXX");
  return folder;
}

std::string FilesFolder() { return WorkFolder() + "/files"; }

void WriteMetaModel() {
  const std::filesystem::path folder = std::filesystem::path(WorkFolder()) / "MetaModels/Fuzz";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "Def.tdl") << kDefinition;
  std::ofstream(folder / "OnInit.tml") << "BEGIN\nEND;\n";
  std::ofstream(folder / "OnLoad.tml") << "BEGIN\nEND;\n";
}

void EmptyFilesFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(FilesFolder(), ignored);
  std::filesystem::create_directory(FilesFolder(), ignored);
}

// Builtins that reach processes, mail, the browser or the script server stay without a
// handler: a call of one fails with 2.
const BuiltinRegistration kWithoutEffects[] = {
    {"remote_commands", nullptr}, {"mail", nullptr}, {"spawn", nullptr}, {"open_url", nullptr},
};

// Builtins that name a file, with the argument that does. The name is taken inside the files
// folder; one that could lead out of it becomes a file in a folder that is never made there.
struct FileArgument {
  const char* name;
  std::size_t argument;
};
constexpr FileArgument kFileArguments[] = {
    {"open", 0}, {"mkdir", 0}, {"load_image", 1}, {"save_image", 1}};
BuiltinHandler g_fileHandlers[std::size(kFileArguments)] = {};

void KeepInFilesFolder(CScriptValue& argument) {
  if (!argument.IsString()) return;
  const std::string_view name = argument.GetString();
  const bool leaves = name.find_first_of("/\\") != std::string_view::npos ||
                      name.find("..") != std::string_view::npos;
  const std::string inside = FilesFolder() + (leaves ? "/none/none" : "/" + std::string(name));
  argument.SetString(inside.c_str());
}

template <std::size_t index>
void InFilesFolder(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  const std::size_t argument = kFileArguments[index].argument;
  if (argument < arguments.size()) KeepInFilesFolder(*arguments[argument]);
  g_fileHandlers[index](interpreter, arguments, result);
}

template <std::size_t... index>
bool RegisterFileGuards(CScriptInterpreter& interpreter, std::index_sequence<index...>) {
  const BuiltinRegistration guards[] = {{kFileArguments[index].name, &InFilesFolder<index>}...};
  return interpreter.RegisterBuiltins(guards);
}

// The handlers of a fully registered interpreter, before the guards replace them.
void TakeFileHandlers() {
  CScriptInterpreter interpreter;
  Check(RegisterTmlBuiltins(interpreter));
  for (std::size_t i = 0; i < std::size(kFileArguments); ++i) {
    const int id = CBuiltinTable::SlotOf(kFileArguments[i].name) + kFirstBuiltinId;
    g_fileHandlers[i] = interpreter.GetBuiltinHandler(id);
    Check(g_fileHandlers[i] != nullptr);
  }
}

class FuzzApplication final : public IProjectApplication {
 public:
  explicit FuzzApplication(CMetaModelRegistry& registry) : registry_(registry) {}
  CMetaModelRegistry& GetMetaModelRegistry() override { return registry_; }
  std::string GetDefaultFolder() const override { return FilesFolder(); }
  void ClearDefaultFolder() override {}

 private:
  CMetaModelRegistry& registry_;
};

// The runs of one input on the project: `this` an item, `root` and `absolute_root` the project.
void RunOnProject(const std::string& text, CScriptInterpreter& interpreter,
                  CzARNWin32Doc& document, CInstance* root, CInstance* item) {
  CScriptProgram program;
  program.SetModel(&document);
  interpreter.DefinePredefinedSymbols(program);
  Check(interpreter.SetContextVariables(program, root, item, root) == ERR_NONE);
  const int predefined = program.GlobalScope().GetCount();

  interpreter.SetStepBudget(kStepsPerRun);
  interpreter.RunScript(text.c_str(), "dropped", program, false);
  // Only `error_code` stays, and no token of the text.
  Check(program.Length() == 0);
  Check(program.GlobalScope().GetCount() <= predefined + 1);

  interpreter.SetStepBudget(kStepsPerRun);
  interpreter.RunScript(text.c_str(), "kept", program, true);
  const std::uint32_t kept = program.Length();
  const int globals = program.GlobalScope().GetCount();
  interpreter.SetStepBudget(kStepsPerRun);
  interpreter.RunEventScript(text.c_str(), program, "event");
  Check(program.Length() == kept);
  Check(program.GlobalScope().GetCount() == globals);
}

void RunInput(const std::string& text) {
  CScriptInterpreter interpreter;
  CEventInterpreterScope events(interpreter);
  CMetaModelRegistry registry(&interpreter);
  Check(RegisterTdlBuiltins(interpreter));
  Check(RegisterTmlBuiltins(interpreter));
  Check(interpreter.RegisterBuiltins(kWithoutEffects));
  Check(RegisterFileGuards(interpreter, std::make_index_sequence<std::size(kFileArguments)>()));
  RegisterDrawableTypeFactories(registry);
  registry.SetMetaModelsFolder(WorkFolder() + "/MetaModels");
  FuzzApplication application(registry);
  CzARNWin32Doc document(application);

  bool created = false;
  CMetaModel* metaModel = registry.CreateMetaModel("Fuzz", created);
  Check(metaModel != nullptr);
  metaModel->GetScriptProgram().SetModel(&document);
  Check(document.InitNewProject("Corner", metaModel, "Shop", 0, true) == ERR_NONE);
  CInstance* root = document.GetProjectRoot();
  CInstance* item = nullptr;
  Check(document.CreateInstance("Item", root, item, true, false) == ERR_NONE);
  RunOnProject(text, interpreter, document, root, item);
}

void* RunOnThread(void* text) {
  RunInput(*static_cast<const std::string*>(text));
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static DiscardedOutput output;
  SetStandardOutput(&output);
  SetValueBlockAllocator(BudgetedBlock);
  WriteMetaModel();
  TakeFileHandlers();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  g_valueBytes = 0;
  EmptyFilesFolder();
  pthread_attr_t attributes;
  Check(pthread_attr_init(&attributes) == 0);
  Check(pthread_attr_setstacksize(&attributes, kThreadStack) == 0);
  pthread_t thread;
  Check(pthread_create(&thread, &attributes, RunOnThread, &text) == 0);
  pthread_attr_destroy(&attributes);
  Check(pthread_join(thread, nullptr) == 0);
  return 0;
}
