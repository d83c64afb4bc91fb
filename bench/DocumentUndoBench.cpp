// An undo and a redo of the project document on a project of 100,000 instances: reading the
// state into a fresh root, swapping it in, resolving references and building the Navigator's
// tree again, and freeing the replaced tree when the document purges it.
#include <benchmark/benchmark.h>

#include "app/NavigatorTree.h"
#include "app/zARNWin32Doc.h"
#include "bench/BenchApplication.h"
#include "bench/LargeProject.h"
#include "model/DocumentInstance.h"
#include "model/MetaModel.h"
#include "model/files/LinkedDocuments.h"

namespace zarn {
namespace {

using bench::BenchApplication;
using bench::Fail;
using bench::LargeProject;

// A new project filled with the large tree, checkpointed before and after one more change, so
// that the history holds two states to move between.
class BenchDocument {
 public:
  BenchDocument() {
    SetDocumentNavigator(&navigator_);
    CMetaModel& metaModel = project_.MetaModel();
    metaModel.AddUser();  // the application's use of a new project's meta-model
    if (document_.InitNewProject("untitled", &metaModel, "Project", 0, false) != ERR_NONE)
      Fail("the project was not created");
    project_.Fill(*document_.GetProjectRoot());
    Checkpoint();
    document_.GetProjectRoot()->SetName("renamed");
    Checkpoint();
    if (document_.GetUndoHistory().GetCount() != 2) Fail("the states were not stored");
  }

  ~BenchDocument() { SetDocumentNavigator(nullptr); }

  CzARNWin32Doc& Document() { return document_; }

 private:
  void Checkpoint() {
    auto* root = dynamic_cast<CDocumentInstance*>(document_.GetProjectRoot());
    if (root == nullptr) Fail("the project has no document root");
    root->SetTouched(true);
    document_.IdleWork(3);
  }

  CNavigatorTree navigator_;  // the Navigator's tree as the program keeps it, without a view
  LargeProject project_;      // before the document, which uses its registry
  BenchApplication application_{project_.Registry()};
  CzARNWin32Doc document_{application_};
};

BenchDocument& Document() {
  static BenchDocument document;
  return document;
}

void Counters(benchmark::State& state) {
  state.counters["instances"] = LargeProject::kInstances;
}

// One undo or redo each round, in turn, as the Edit menu runs it; the replaced tree stays
// parked until the purge, which is timed apart.
void DocumentUndoRedo(benchmark::State& state) {
  CzARNWin32Doc& document = Document().Document();
  bool redo = false;
  for (auto _ : state) {
    if (document.UndoRedo(redo) != ERR_NONE) state.SkipWithError("the step failed");
    state.PauseTiming();
    document.PurgeDeletedInstances();
    redo = !redo;
    state.ResumeTiming();
  }
  Counters(state);
}

// Freeing the tree an undo replaced.
void DocumentPurgeAfterUndo(benchmark::State& state) {
  CzARNWin32Doc& document = Document().Document();
  bool redo = false;
  for (auto _ : state) {
    state.PauseTiming();
    if (document.UndoRedo(redo) != ERR_NONE) state.SkipWithError("the step failed");
    redo = !redo;
    state.ResumeTiming();
    document.PurgeDeletedInstances();
  }
  Counters(state);
}

}  // namespace
}  // namespace zarn

BENCHMARK(zarn::DocumentUndoRedo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(zarn::DocumentPurgeAfterUndo)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
