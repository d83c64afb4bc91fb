// What a user waits for in the running program offscreen (the main window with its Navigator
// and Message Window, the program shell's services), each beside the figure of the core alone
// that it corresponds to, measured in the same run:
// - a script that creates 100,000 objects under 10 parents, against the same script run in a
//   project document without windows;
// - a one-step undo of the 100,000-instance project, against the document's undo without
//   windows;
// - opening the saved project from the Open dialog, against the document's load alone;
// - importing its XML from the Import dialog, against the document's import alone.
// At the end the run prints each pair and their ratio.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDockWidget>
#include <QEventLoop>
#include <QTimer>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include "TimingReporter.h"
#include "app/TmlBuiltins.h"
#include "app/ui/MainFrame.h"
#include "app/ui/NavigatorBar.h"
#include "app/ui/Startup.h"
#include "app/zARNWin32Doc.h"
#include "base/XmlStream.h"
#include "bench/BenchApplication.h"
#include "bench/LargeProject.h"
#include "model/DocumentInstance.h"
#include "model/Instance.h"
#include "model/InstanceSeams.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/define/TdlBuiltins.h"
#include "model/files/LinkedDocuments.h"
#include "model/files/XmlProject.h"
#include "platform/File.h"
#include "platform/OpenFileDialog.h"
#include "script/ScriptInterpreter.h"

namespace zarn::bench {
namespace {

constexpr int kParents = 10;
constexpr int kObjectsPerParent = 10000;
constexpr int kObjects = kParents * kObjectsPerParent;

// The meta-model both sides load from the program's folder.
constexpr const char* kDefinition = R"(VAR
  OID folder, thing;
BEGIN
  folder := create_type("Folder", "OBJECT");
  thing := create_type("Thing", "OBJECT");
END;
)";

// The program's procedure that makes the parents under the root, then the objects under them
// in turn, each named.
constexpr const char* kScripts = R"(VAR
  OID parent, made;
  INTEGER p, i;
PROCEDURE Build(INTEGER parents, INTEGER perParent);
BEGIN
  FOR p := 1 TO parents DO BEGIN
    parent := create(root, "Folder");
    parent.Name := "folder " + string(p);
    FOR i := 1 TO perParent DO BEGIN
      made := create(parent, "Thing");
      made.Name := "thing " + string(i);
    END;
  END;
END;
BEGIN
END;
)";

std::string CreationScript(int parents, int perParent) {
  return "Build(" + std::to_string(parents) + ", " + std::to_string(perParent) + ");";
}

void Write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Lets posted commands, idle passes and paints run, as the event loop does between inputs.
void Settle() {
  QEventLoop loop;
  QTimer::singleShot(0, &loop, &QEventLoop::quit);
  loop.exec();
  QApplication::processEvents();
}

class ChosenFile final : public IOpenFileDialog {
 public:
  bool Run(const OpenFileRequest&, std::string& chosenPath) override {
    chosenPath = path;
    return true;
  }
  std::string path;
};

// The program folder: the meta-model and the help pages.
class ProgramFolder {
 public:
  ProgramFolder() {
    char pattern[] = "/tmp/zarn-bench-program-XXXXXX";
    if (mkdtemp(pattern) == nullptr) Fail("no temporary folder");
    path = pattern;
    Write(path + "/MetaModels/Bench/Def.tdl", kDefinition);
    Write(path + "/MetaModels/Bench/OnInit.tml", kScripts);
    Write(path + "/MetaModels/Bench/OnLoad.tml", "BEGIN\nEND;\n");
    Write(path + "/help/startup.htm", "<html><body>Welcome</body></html>");
    Write(path + "/help/help.htm", "<html><body>Help</body></html>");
  }
  ~ProgramFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

// The running program over the folder, with a project of the meta-model open.
class Program {
 public:
  explicit Program(const std::string& folder) : shell_(folder) {
    if (!shell_.Start({{}, 0})) Fail("the program did not start");
    shell_.MainFrame().resize(1024, 768);
    Settle();
    previousDialog_ = SetOpenFileDialog(&chosen_);
  }
  ~Program() { SetOpenFileDialog(previousDialog_); }

  CzARNWin32App& App() { return shell_.Application(); }
  CzARNWin32Doc& Document() { return *App().GetCurrentDocument(); }
  CInstance* Root() { return Document().GetProjectRoot(); }

  // The open project is taken as saved, so that closing it asks nothing.
  void Unmodify() {
    if (App().GetCurrentDocument() == nullptr || Root() == nullptr) return;
    if (auto* root = dynamic_cast<CDocumentInstance*>(Root())) root->SetModifiedFlag(false);
  }
  void NewProject() {
    Unmodify();
    if (!App().NewProject("Bench", false)) Fail("no new project");
    Settle();
  }
  // The script run as a handler of the root, as the message server runs what it receives.
  void Run(const std::string& script) {
    if (const int result = Root()->FireEvent(script); result != 0) {
      std::fprintf(stderr, "%s: %d\n", script.c_str(), result);
      Fail("the script failed");
    }
    Settle();
  }
  void Open(const std::string& path) {
    chosen_.path = path;
    Unmodify();
    App().OnOpenProject();
    if (App().GetCurrentDocument() == nullptr || Root() == nullptr) Fail("not opened");
    Settle();
  }
  void Import(const std::string& path) {
    chosen_.path = path;
    Unmodify();
    App().OnImportProject();
    if (App().GetCurrentDocument() == nullptr || Root() == nullptr) Fail("not imported");
    Settle();
  }
  // The Navigator's rows under its first item.
  int ShownRows() {
    auto* bar = qobject_cast<CNavigatorBar*>(shell_.MainFrame().NavigatorBar()->widget());
    QAbstractItemModel* model = bar->TreeView()->model();
    return model->rowCount(model->index(0, 0));
  }

 private:
  CProgramShell shell_;
  ChosenFile chosen_;
  IOpenFileDialog* previousDialog_ = nullptr;
};

// The same meta-model in a document without windows, with the interpreter and builtins the
// program registers.
class CoreProject {
 public:
  explicit CoreProject(const std::string& folder) {
    RegisterTdlBuiltins(interpreter_);
    RegisterTmlBuiltins(interpreter_);
    registry_.SetMetaModelsFolder(folder + "/MetaModels");
  }
  ~CoreProject() { Close(); }

  CzARNWin32Doc& Document() { return *document_; }
  CInstance* Root() { return document_->GetProjectRoot(); }

  void NewProject() {
    CMetaModel& metaModel = Begin();
    if (document_->InitNewProject("untitled", &metaModel, "Project", 0, true) != ERR_NONE)
      Fail("the core project was not created");
  }
  void Run(const std::string& script) {
    if (Root()->FireEvent(script) != 0) Fail("the core script failed");
  }
  void Open(const std::string& path) {
    CMetaModel& metaModel = Begin();
    bool notFound = false;
    if (document_->LoadProject(1, path.c_str(), &metaModel, "Project", 0, true, notFound) !=
        ERR_NONE)
      Fail("the core project was not opened");
  }
  void Import(const std::string& path) {
    CMetaModel& metaModel = Begin();
    CFile file;
    CXmlStream stream;
    std::string name;
    if (!file.Open(path, CFile::modeRead) || OpenProjectXml(file, stream, name) != ERR_NONE)
      Fail("the XML header was not read");
    if (document_->ImportProject(stream, "imported_project", &metaModel, "Project", 0) != ERR_NONE)
      Fail("the core project was not imported");
    stream.Close();
    file.Close();
  }
  void Close() {
    if (document_ == nullptr) return;
    // Taken as saved, so that closing asks nothing.
    if (auto* root = dynamic_cast<CDocumentInstance*>(Root())) root->SetModifiedFlag(false);
    document_->CloseProject();
    document_.reset();
    registry_.PurgeReleasedMetaModels();
  }

 private:
  CMetaModel& Begin() {
    Close();
    bool created = false;
    CMetaModel* metaModel = registry_.CreateMetaModel("Bench", created);
    if (metaModel == nullptr) Fail("the core meta-model did not load");
    document_ = std::make_unique<CzARNWin32Doc>(application_);
    if (created) metaModel->GetScriptProgram().SetModel(document_.get());
    return *metaModel;
  }

  CScriptInterpreter interpreter_;
  CEventInterpreterScope events_{interpreter_};
  CMetaModelRegistry registry_{&interpreter_};
  BenchApplication application_{registry_};
  std::unique_ptr<CzARNWin32Doc> document_;
};

ProgramFolder& Folder() {
  static ProgramFolder* folder = new ProgramFolder;
  return *folder;
}

Program& TheProgram() {
  static Program* program = new Program(Folder().path);
  return *program;
}

int Parents(benchmark::State& state) { return static_cast<int>(state.range(0)); }
int PerParent(benchmark::State& state) { return static_cast<int>(state.range(1)); }

void ScriptInProgram(benchmark::State& state) {
  Program& program = TheProgram();
  const std::string script = CreationScript(Parents(state), PerParent(state));
  for (auto _ : state) {
    state.PauseTiming();
    program.NewProject();
    state.ResumeTiming();
    program.Run(script);
    state.PauseTiming();
    if (program.ShownRows() < Parents(state)) {
      state.SkipWithError("the parents are not shown");
      break;
    }
    state.ResumeTiming();
  }
}

void ScriptInCore(benchmark::State& state) {
  CoreProject core(Folder().path);
  const std::string script = CreationScript(Parents(state), PerParent(state));
  for (auto _ : state) {
    state.PauseTiming();
    core.NewProject();
    state.ResumeTiming();
    core.Run(script);
  }
}

// The 100,000-instance project made by the script in the program, saved and exported once.
struct LargeFiles {
  std::string project, xml;
};

const LargeFiles& Files() {
  static LargeFiles* files = [] {
    Program& program = TheProgram();
    program.NewProject();
    program.Run(CreationScript(kParents, kObjectsPerParent));
    auto* made = new LargeFiles{Folder().path + "/large.zarn", Folder().path + "/large.xml"};
    CzARNWin32Doc& document = program.Document();
    CLinkRecord* record = document.GetStore().FindByTarget(program.Root());
    if (record == nullptr || document.GetStore().SaveToFile(*record, made->project) != ERR_NONE)
      Fail("the large project was not saved");
    if (WriteProjectXmlFile(*program.Root(), made->xml) != ERR_NONE)
      Fail("the large project was not exported");
    return made;
  }();
  return *files;
}

// One rename by a script, stored as a state of its own, then the undo timed.
constexpr const char* kRename = "root.Name := \"renamed\";";

void UndoInProgram(benchmark::State& state) {
  Program& program = TheProgram();
  const LargeFiles& files = Files();
  program.Open(files.project);
  for (auto _ : state) {
    state.PauseTiming();
    program.Document().IdleWork(3);
    program.Run(kRename);
    program.Document().IdleWork(3);
    state.ResumeTiming();
    program.App().OnUndo();
    Settle();
  }
}

void UndoInCore(benchmark::State& state) {
  CoreProject core(Folder().path);
  const LargeFiles& files = Files();
  core.Open(files.project);
  for (auto _ : state) {
    state.PauseTiming();
    core.Document().IdleWork(3);
    core.Run(kRename);
    core.Document().IdleWork(3);
    state.ResumeTiming();
    core.Document().UndoRedo(false);
    state.PauseTiming();
    core.Document().PurgeDeletedInstances();
    state.ResumeTiming();
  }
}

void OpenInProgram(benchmark::State& state) {
  Program& program = TheProgram();
  const LargeFiles& files = Files();
  for (auto _ : state) {
    state.PauseTiming();
    program.NewProject();
    state.ResumeTiming();
    program.Open(files.project);
  }
}

void OpenInCore(benchmark::State& state) {
  CoreProject core(Folder().path);
  const LargeFiles& files = Files();
  for (auto _ : state) {
    state.PauseTiming();
    core.Close();
    state.ResumeTiming();
    core.Open(files.project);
  }
}

void ImportInProgram(benchmark::State& state) {
  Program& program = TheProgram();
  const LargeFiles& files = Files();
  for (auto _ : state) {
    state.PauseTiming();
    program.NewProject();
    state.ResumeTiming();
    program.Import(files.xml);
  }
}

void ImportInCore(benchmark::State& state) {
  CoreProject core(Folder().path);
  const LargeFiles& files = Files();
  for (auto _ : state) {
    state.PauseTiming();
    core.Close();
    state.ResumeTiming();
    core.Import(files.xml);
  }
}

class RatioReporter final : public TimingReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      seconds_[name] = run.real_accumulated_time / static_cast<double>(run.iterations);
    }
    TimingReporter::ReportRuns(runs);
  }
  void Finalize() override {
    TimingReporter::Finalize();
    std::printf("\n%-30s %12s %12s %8s\n", "in the program / core", "program ms", "core ms",
                "ratio");
    for (const auto& [name, seconds] : seconds_) {
      const std::size_t at = name.find("InProgram");
      if (at == std::string::npos) continue;
      std::string core = name;
      core.replace(at, 9, "InCore");
      const auto anchor = seconds_.find(core);
      if (anchor == seconds_.end() || anchor->second <= 0) continue;
      std::printf("%-30s %12.1f %12.1f %8.2f\n", name.c_str(), seconds * 1e3,
                  anchor->second * 1e3, seconds / anchor->second);
    }
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace
}  // namespace zarn::bench

int main(int argc, char** argv) {
  using namespace zarn::bench;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // The core's figures first, before the program's windows exist.
  for (auto* run : {benchmark::RegisterBenchmark("ScriptInCore", ScriptInCore),
                    benchmark::RegisterBenchmark("ScriptInProgram", ScriptInProgram)}) {
    run->Args({1, 2000})->Args({1, 8000})->Args({kParents, kObjectsPerParent});
    run->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
  }
  // A core document run before these leaves the program's scripts failing on the opened
  // project; the program's figures come first here.
  for (auto* run : {benchmark::RegisterBenchmark("UndoInProgram", UndoInProgram),
                    benchmark::RegisterBenchmark("OpenInProgram", OpenInProgram),
                    benchmark::RegisterBenchmark("ImportInProgram", ImportInProgram),
                    benchmark::RegisterBenchmark("UndoInCore", UndoInCore),
                    benchmark::RegisterBenchmark("OpenInCore", OpenInCore),
                    benchmark::RegisterBenchmark("ImportInCore", ImportInCore)})
    run->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
