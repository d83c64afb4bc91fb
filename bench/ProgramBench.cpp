// What a user waits for in the running program offscreen (the main window with its Navigator
// and Message Window, the program shell's services), each beside the figure of the core alone
// (a project document without windows, with the same interpreter builtins) that it corresponds
// to, measured in the same run:
// - a script that creates objects under parents and draws diagrams of nodes and flows, up to
//   the 100,000-instance project (10 folders of 9,000 objects, two diagrams of 2,000 nodes and
//   2,000 flows), and the same with a diagram window, a form and the Message Window open;
// - a one-step undo of that project;
// - opening the saved project from the Open dialog, and the Navigator's first fill alone;
// - importing its XML from the Import dialog;
// - db_extract of a schema of 2,000 tables through the SQLite ODBC driver.
// At the end the run prints each step beside its anchor and their ratio.
#include <stdlib.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDockWidget>
#include <QEventLoop>
#include <QMdiArea>
#include <QTimer>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include "TimingReporter.h"
#include "app/DocumentSeams.h"
#include "app/MessageLines.h"
#include "app/TmlBuiltins.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MessageWindow.h"
#include "app/ui/NavigatorBar.h"
#include "app/ui/Startup.h"
#include "app/zARNWin32Doc.h"
#include "base/XmlStream.h"
#include "diagram/DrawableTypeFactories.h"
#include "bench/BenchApplication.h"
#include "bench/LargeProject.h"
#include "bench/SqliteSchema.h"
#include "model/DocumentInstance.h"
#include "model/Instance.h"
#include "model/InstanceSeams.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/Relationship.h"
#include "model/define/TdlBuiltins.h"
#include "model/files/LinkedDocuments.h"
#include "model/files/XmlProject.h"
#include "platform/File.h"
#include "platform/OpenFileDialog.h"
#include "script/ScriptInterpreter.h"
#include "services/OdbcExtract.h"

namespace zarn::bench {
namespace {

// The large project: folders of objects and diagrams of nodes joined in a ring of flows.
constexpr int kParents = 10;
constexpr int kObjectsPerParent = 9000;
constexpr int kDiagrams = 2;
constexpr int kNodesPerDiagram = 2000;
constexpr int kTables = 2000;
constexpr int kColumns = 10;

// The meta-model both sides load from the program's folder: a diagram type with a node and a
// flow type, and a form on the project.
constexpr const char* kDefinition = R"(VAR
  OID folder, thing, sheet, node, flow, form, item;
  INTEGER r;
BEGIN
  folder := create_type("Folder", "OBJECT");
  thing := create_type("Thing", "OBJECT");
  sheet := create_type("Sheet", "DIAGRAM");
  node := create_type("Node", "NODE");
  set_geometry(node, 400, 200, 2000, 1000, 200, 100);
  flow := create_type("Flow", "LINK");
  add_link_spec(flow, node, node, "-");
  form := create_form("Project");
  r := set_form_geometry(form, 0, 0, 380, 100);
  r := form_property(form, "Caption", 1);
  r := form_property(form, "Text", "Project");
  item := create_form_item(form, "Name", "ENTRY");
  r := set_item_geometry(item, 10, 10, 270, 24);
  r := set_item_DX(item, "Text", "Name", 'b');
END;
)";

// The program's procedures. Make fills the project's first diagram (made before it runs) and
// any further ones.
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
PROCEDURE Draw(OID diagram, INTEGER nodes);
VAR
  OID first, previous, node, link;
  INTEGER k, n;
BEGIN
  FOR k := 1 TO nodes DO BEGIN
    node := create(diagram, "Node");
    node.Name := "node " + string(k);
    n := set_pos(node, 200 + (k - (k / 40) * 40) * 500, 200 + (k / 40) * 300);
    IF k = 1 THEN first := node;
    IF k > 1 THEN BEGIN
      link := create(diagram, "Flow");
      n := set_link_ends(link, previous, node);
    END;
    previous := node;
  END;
  IF nodes > 1 THEN BEGIN
    link := create(diagram, "Flow");
    n := set_link_ends(link, previous, first);
  END;
END;
PROCEDURE Make(INTEGER parents, INTEGER perParent, INTEGER diagrams, INTEGER nodes);
VAR
  POS sheets;
  OID diagram;
  INTEGER d, n;
BEGIN
  sheets := create_iterator(root, "child", "Sheet");
  diagram := get_next_instance(sheets);
  n := delete_iterator(sheets);
  Build(parents, perParent);
  FOR d := 1 TO diagrams DO BEGIN
    IF d > 1 THEN diagram := create(root, "Sheet");
    diagram.Name := "diagram " + string(d);
    Draw(diagram, nodes);
  END;
END;
PROCEDURE OpenWindows();
VAR
  POS sheets;
  OID shown;
  INTEGER n;
BEGIN
  sheets := create_iterator(root, "child", "Sheet");
  shown := get_next_instance(sheets);
  n := delete_iterator(sheets);
  n := show_view(shown, 1);
  shown := show_form(root, "Project");
  message("windows open");
END;
BEGIN
END;
)";

constexpr const char* kFirstDiagram = "made := create(root, \"Sheet\");";

std::string CreationScript(int parents, int perParent, int diagrams, int nodes) {
  return "Make(" + std::to_string(parents) + ", " + std::to_string(perParent) + ", " +
         std::to_string(diagrams) + ", " + std::to_string(nodes) + ");";
}

// Lets posted commands, idle passes and paints run, as the event loop does between inputs.
void Settle() {
  QEventLoop loop;
  QTimer::singleShot(0, &loop, &QEventLoop::quit);
  loop.exec();
  QApplication::processEvents();
}

// The program folder (the meta-model, the help pages), the ODBC driver set up in it and the
// schema's database.
class ProgramFolder {
 public:
  ProgramFolder() {
    folder_.Write("MetaModels/Bench/Def.tdl", kDefinition);
    folder_.Write("MetaModels/Bench/OnInit.tml", kScripts);
    folder_.Write("MetaModels/Bench/OnLoad.tml", "BEGIN\nEND;\n");
    folder_.Write("help/startup.htm", "<html><body>Welcome</body></html>");
    folder_.Write("help/help.htm", "<html><body>Help</body></html>");
    prompt_.text = UseSqliteDriver(Path(), "schema.db");
    MakeSqliteSchema(prompt_.text, kTables, kColumns, true);
  }
  const std::string& Path() const { return folder_.Path(); }
  // The data-source dialog answered with the schema's database; the program's start puts
  // its own dialog in place.
  void AnswerDataSourcePrompt() { SetDataSourcePrompt(&prompt_); }

 private:
  TemporaryFolder folder_;
  FixedPrompt prompt_;
};

ProgramFolder& Folder() {
  static ProgramFolder* folder = new ProgramFolder;
  return *folder;
}

// What a step asks of either side: the program's commands, or the document's operations
// they correspond to.
class Side {
 public:
  virtual ~Side() = default;
  virtual CzARNWin32Doc& Document() = 0;
  virtual void NewProject() = 0;
  virtual void Open(const std::string& path) = 0;
  virtual void Import(const std::string& path) = 0;
  virtual void Undo() = 0;
  // The script run as a handler of the root, as the message server runs what it receives.
  void Run(const std::string& script) {
    if (const int result = Root()->FireEvent(script); result != 0) {
      std::fprintf(stderr, "%s: %d\n", script.c_str(), result);
      Fail("the script failed");
    }
    Settle();
  }
  CInstance* Root() { return Document().GetProjectRoot(); }

 protected:
  // The program lets the event loop run after each command; a document alone has none.
  virtual void Settle() {}
};

// The running program over the folder.
class Program final : public Side {
 public:
  explicit Program(const std::string& folder) : shell_(folder) {
    if (!shell_.Start({{}, 0})) Fail("the program did not start");
    shell_.MainFrame().resize(1024, 768);
    Settle();
    previousDialog_ = SetOpenFileDialog(&chosen_);
  }
  ~Program() override { SetOpenFileDialog(previousDialog_); }

  CzARNWin32App& App() { return shell_.Application(); }
  CzARNWin32Doc& Document() override { return *App().GetCurrentDocument(); }
  void NewProject() override {
    Unmodify();
    if (!App().NewProject("Bench", false)) Fail("no new project");
    Settle();
  }
  void Open(const std::string& path) override {
    Command(path, [this] { App().OnOpenProject(); });
  }
  void Import(const std::string& path) override {
    Command(path, [this] { App().OnImportProject(); });
  }
  void Undo() override {
    App().OnUndo();
    Settle();
  }
  CzARNWin32MainFrame& Frame() { return shell_.MainFrame(); }
  CNavigatorBar& Navigator() {
    return *qobject_cast<CNavigatorBar*>(shell_.MainFrame().NavigatorBar()->widget());
  }
  // The Navigator's rows under its first item.
  int ShownRows() {
    QAbstractItemModel* model = Navigator().TreeView()->model();
    return model->rowCount(model->index(0, 0));
  }
  void Settle() override { bench::Settle(); }

 private:
  // The open project is taken as saved, so that closing it asks nothing.
  void Unmodify() {
    if (App().GetCurrentDocument() == nullptr || Root() == nullptr) return;
    if (auto* root = dynamic_cast<CDocumentInstance*>(Root())) root->SetModifiedFlag(false);
  }
  void Command(const std::string& path, const std::function<void()>& command) {
    chosen_.path = path;
    Unmodify();
    command();
    if (App().GetCurrentDocument() == nullptr || Root() == nullptr) Fail("no project came");
    Settle();
  }

  class ChosenFile final : public IOpenFileDialog {
   public:
    bool Run(const OpenFileRequest&, std::string& chosenPath) override {
      chosenPath = path;
      return true;
    }
    std::string path;
  };

  CProgramShell shell_;
  ChosenFile chosen_;
  IOpenFileDialog* previousDialog_ = nullptr;
};

Program& TheProgram() {
  static Program* program = new Program(Folder().Path());
  return *program;
}

// The same meta-model in a document without windows, with an interpreter of its own and the
// builtins the program registers.
class CoreProject final : public Side {
 public:
  CoreProject() {
    RegisterTdlBuiltins(interpreter_);
    RegisterTmlBuiltins(interpreter_);
    RegisterDrawableTypeFactories(registry_);
    registry_.SetMetaModelsFolder(Folder().Path() + "/MetaModels");
  }
  ~CoreProject() override { Close(); }

  CzARNWin32Doc& Document() override { return *document_; }
  void NewProject() override {
    CMetaModel& metaModel = Begin();
    if (document_->InitNewProject("untitled", &metaModel, "Project", 0, true) != ERR_NONE)
      Fail("the core project was not created");
  }
  void Open(const std::string& path) override {
    CMetaModel& metaModel = Begin();
    bool notFound = false;
    if (document_->LoadProject(1, path.c_str(), &metaModel, "Project", 0, true, notFound) !=
        ERR_NONE)
      Fail("the core project was not opened");
  }
  void Import(const std::string& path) override {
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
  void Undo() override { document_->UndoRedo(false); }
  void Close() {
    if (document_ == nullptr) return;
    // Taken as saved, so that closing asks nothing.
    if (auto* root = dynamic_cast<CDocumentInstance*>(Root())) root->SetModifiedFlag(false);
    document_->CloseProject();
    document_.reset();
    registry_.PurgeReleasedMetaModels();
  }
  // Saves the open project and exports its XML.
  void Write(const std::string& project, const std::string& xml) {
    CLinkRecord* record = document_->GetStore().FindByTarget(Root());
    if (record == nullptr || document_->GetStore().SaveToFile(*record, project) != ERR_NONE)
      Fail("the large project was not saved");
    if (WriteProjectXmlFile(*Root(), xml) != ERR_NONE) Fail("the large project was not exported");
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

// The large project, made by the script in a core document, saved and exported once.
struct LargeFiles {
  std::string project, xml;
};

const LargeFiles& Files() {
  static LargeFiles* files = [] {
    CoreProject core;
    core.NewProject();
    core.Run(kFirstDiagram);
    core.Run(CreationScript(kParents, kObjectsPerParent, kDiagrams, kNodesPerDiagram));
    auto* made = new LargeFiles{Folder().Path() + "/large.zarn", Folder().Path() + "/large.xml"};
    core.Write(made->project, made->xml);
    return made;
  }();
  return *files;
}

// --- Steps: each runs on either side ----------------------------------------------------------

// Which side a step runs on; the program's windows are opened before the timed run.
enum class On { kCore, kProgram, kProgramWithWindows };

std::unique_ptr<CoreProject> g_core;

Side& SideFor(On on) {
  if (on != On::kCore) return TheProgram();
  g_core = std::make_unique<CoreProject>();
  return *g_core;
}

void Done() { g_core.reset(); }

// A diagram window on the project's first diagram, a form on the root, the Message Window.
void OpenWindows(Program& program) {
  program.Run("OpenWindows();");
  const auto* area = program.Frame().findChild<QMdiArea*>();
  if (area == nullptr || area->subWindowList().isEmpty() ||
      program.Document().GetScriptFormViews().size() != 1 || MessageWindowLines() == nullptr ||
      MessageWindowLines()->GetCount() == 0 || !program.Frame().MessageWindow()->isVisible())
    Fail("the diagram window, the form or the Message Window is not open");
}

void Script(benchmark::State& state, On on) {
  Side& side = SideFor(on);
  const std::string script = CreationScript(static_cast<int>(state.range(0)),
                                            static_cast<int>(state.range(1)),
                                            static_cast<int>(state.range(2)), kNodesPerDiagram);
  for (auto _ : state) {
    state.PauseTiming();
    side.NewProject();
    side.Run(kFirstDiagram);
    if (on == On::kProgramWithWindows) OpenWindows(TheProgram());
    state.ResumeTiming();
    side.Run(script);
    state.PauseTiming();
    if (on != On::kCore && TheProgram().ShownRows() < state.range(0)) {
      state.SkipWithError("the parents are not shown");
      break;
    }
    state.ResumeTiming();
  }
  Done();
}

// One rename by a script, stored as a state of its own, then the undo timed.
void Undo(benchmark::State& state, On on) {
  Side& side = SideFor(on);
  side.Open(Files().project);
  for (auto _ : state) {
    state.PauseTiming();
    side.Document().IdleWork(3);
    side.Run("root.Name := \"renamed\";");
    side.Document().IdleWork(3);
    state.ResumeTiming();
    side.Undo();
    state.PauseTiming();
    side.Document().PurgeDeletedInstances();
    state.ResumeTiming();
  }
  Done();
}

// A new project first, then the file read through read: the open and the import alike.
void ReadAfresh(benchmark::State& state, On on, void (Side::*read)(const std::string&),
                const std::string& path) {
  Side& side = SideFor(on);
  for (auto _ : state) {
    state.PauseTiming();
    side.NewProject();
    state.ResumeTiming();
    (side.*read)(path);
  }
  Done();
}

void Open(benchmark::State& state, On on) { ReadAfresh(state, on, &Side::Open, Files().project); }

void Import(benchmark::State& state, On on) { ReadAfresh(state, on, &Side::Import, Files().xml); }

// The Navigator's fill of the opened project alone, as opening it makes it.
void NavigatorFill(benchmark::State& state) {
  Program& program = TheProgram();
  program.Open(Files().project);
  for (auto _ : state) program.Navigator().SetRoot(program.Document().GetRootLink());
}

void DbExtract(benchmark::State& state, On on) {
  Side& side = SideFor(on);
  for (auto _ : state) {
    state.PauseTiming();
    side.NewProject();
    state.ResumeTiming();
    side.Run("made := db_extract(root);");
    state.PauseTiming();
    if (side.Root()->GetCount() < 2) {
      state.SkipWithError("nothing was extracted");
      break;
    }
    state.ResumeTiming();
  }
  Done();
}

// Each step's name on its side, and the name of the figure it is shown beside.
struct Pair {
  std::string measured, anchor;
};
std::vector<Pair> g_pairs;

const char* SideName(On on) {
  switch (on) {
    case On::kCore: return "core";
    case On::kProgram: return "program";
    case On::kProgramWithWindows: return "windows";
  }
  return "";
}

using Step = void (*)(benchmark::State&, On);

// Registers the step on each side in turn, the core first, each beside the one before it.
benchmark::internal::Benchmark* const* Register(const std::string& step, Step run,
                                                std::initializer_list<On> sides) {
  static std::vector<benchmark::internal::Benchmark*> made;
  made.clear();
  std::string previous;
  for (On on : sides) {
    const std::string name = step + "/" + SideName(on);
    made.push_back(benchmark::RegisterBenchmark(
        name.c_str(), [run, on](benchmark::State& state) { run(state, on); }));
    made.back()->Unit(benchmark::kMillisecond)->UseRealTime();
    if (!previous.empty()) g_pairs.push_back({name, previous});
    previous = name;
  }
  made.push_back(nullptr);
  return made.data();
}

class RatioReporter final : public TimingReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      std::string name = run.run_name.function_name;
      std::string args = run.run_name.args;
      if (!args.empty()) args = "/" + args;
      seconds_[{name, args}] = run.real_accumulated_time / static_cast<double>(run.iterations);
    }
    TimingReporter::ReportRuns(runs);
  }
  void Finalize() override {
    TimingReporter::Finalize();
    std::printf("\n%-36s %-22s %10s %10s %7s\n", "step", "beside", "ms", "beside ms", "ratio");
    for (const auto& [key, seconds] : seconds_) {
      for (const Pair& pair : g_pairs) {
        if (pair.measured != key.first) continue;
        const auto anchor = seconds_.find({pair.anchor, key.second});
        if (anchor == seconds_.end() || anchor->second <= 0) continue;
        std::printf("%-36s %-22s %10.1f %10.1f %7.2f\n", (key.first + key.second).c_str(),
                    pair.anchor.c_str(), seconds * 1e3, anchor->second * 1e3,
                    seconds / anchor->second);
      }
    }
  }

 private:
  std::map<std::pair<std::string, std::string>, double> seconds_;
};

}  // namespace
}  // namespace zarn::bench

int main(int argc, char** argv) {
  using namespace zarn::bench;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // The program starts first: its start registers the window layer's services (forms among
  // them) that the meta-model's definition needs on either side.
  TheProgram();
  Folder().AnswerDataSourcePrompt();
  const std::initializer_list<On> both = {On::kCore, On::kProgram};
  for (auto* const* run = Register("Script", Script, {On::kCore, On::kProgram,
                                                       On::kProgramWithWindows});
       *run != nullptr; ++run) {
    (*run)->Args({1, 2000, 0})->Args({1, 8000, 0})->Args({kParents, kObjectsPerParent, 0});
    (*run)->Args({kParents, kObjectsPerParent, kDiagrams})->Iterations(1);
  }
  for (auto* const* run = Register("Undo", Undo, both); *run != nullptr; ++run)
    (*run)->Iterations(5);
  for (auto* const* run = Register("Open", Open, both); *run != nullptr; ++run)
    (*run)->Iterations(5);
  benchmark::RegisterBenchmark("NavigatorFill", NavigatorFill)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(5);
  for (auto* const* run = Register("Import", Import, both); *run != nullptr; ++run)
    (*run)->Iterations(5);
  for (auto* const* run = Register("DbExtract", DbExtract, both); *run != nullptr; ++run)
    (*run)->Iterations(3);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
