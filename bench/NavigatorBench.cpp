// The Navigator given the 100,000-instance project: SetRoot until the shown bar has painted
// the tree, and SetRoot on the items alone (no view), set against one visit of every instance
// of the project (its name read) in the same run. At the end the run prints each time as a
// multiple of that visit.
#include <cstdio>
#include <string>

#include <QApplication>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include "TimingReporter.h"
#include "app/NavigatorTree.h"
#include "app/ui/NavigatorBar.h"
#include "bench/LargeProject.h"
#include "model/Instance.h"

namespace zarn::bench {
namespace {

struct Project {
  LargeProject project;
  CInstance* root = nullptr;
  Project() {
    root = project.NewRoot();
    project.Fill(*root);
  }
};

Project& Shared() {
  // Built on the first call, which each benchmark makes before its timed loop, and never deleted,
  // so the large tree is not torn down at exit.
  static Project* shared = new Project;
  return *shared;
}

void VisitEveryInstance(benchmark::State& state) {
  CInstance* root = Shared().root;
  for (auto _ : state) {
    std::size_t letters = 0;
    int visited = 0;
    FindInSubtree(root, [&](CInstance* instance) {
      letters += instance->GetName().size();
      ++visited;
      // False keeps the search going, so that the walk covers the whole tree.
      return false;
    });
    benchmark::DoNotOptimize(letters);
    // kInstances leaves out the root, so a full visit counts 100,001.
    if (visited != LargeProject::kInstances + 1) state.SkipWithError("not every instance seen");
  }
}

void SetRootOnTheItems(benchmark::State& state) {
  CInstance* root = Shared().root;
  CNavigatorTree tree;
  for (auto _ : state) {
    tree.SetRoot(root);
    state.PauseTiming();
    // SetRoot must have made one top item with the 1,000 folders below it; the levels under the
    // folders are not checked.
    if (tree.Top().children.size() != 1 ||
        tree.Top().children.front()->children.size() != LargeProject::kFolders)
      state.SkipWithError("the root's level is not shown");
    tree.Clear();
    state.ResumeTiming();
  }
}

void SetRootUntilShown(benchmark::State& state) {
  CInstance* root = Shared().root;
  CNavigatorBar bar;
  bar.resize(300, 800);
  // Shown once before the loop, so that the window's first appearance stays out of the timings.
  bar.show();
  QApplication::processEvents();
  QTreeView& view = *bar.TreeView();
  for (auto _ : state) {
    bar.SetRoot(root);
    QApplication::processEvents();
    // repaint draws at once instead of queueing an update, so the painting falls inside the timed
    // part.
    view.viewport()->repaint();
    state.PauseTiming();
    const QModelIndex first = view.model()->index(0, 0);
    if (!view.isExpanded(first) || view.model()->rowCount(first) != LargeProject::kFolders)
      state.SkipWithError("the tree does not show the root's level");
    bar.Clear();
    // Events left by Clear are handled while the clock is stopped, or the next round would pay for
    // them.
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

class PerVisitReporter : public TimingReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double visit = Seconds("VisitEveryInstance");
    // The last column divides by the visit's time, so without one the table is left out.
    if (visit <= 0) return;
    std::printf("\n%d instances\n%-22s %12s %16s\n", LargeProject::kInstances, "", "ms",
                "/ one visit");
    // With a visit of 0.010 s, a step of 0.025 s prints as 25.000 ms and 2.50 visits.
    for (const auto& [name, seconds] : AllSeconds())
      std::printf("%-22s %12.3f %16.2f\n", name.c_str(), seconds * 1e3, seconds / visit);
  }
};

}  // namespace
}  // namespace zarn::bench

int main(int argc, char** argv) {
  using namespace zarn::bench;
  // Has to come before QApplication is made, which chooses its platform plugin then; a value the
  // user has set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  for (auto* run : {benchmark::RegisterBenchmark("VisitEveryInstance", VisitEveryInstance),
                    benchmark::RegisterBenchmark("SetRootOnTheItems", SetRootOnTheItems),
                    benchmark::RegisterBenchmark("SetRootUntilShown", SetRootUntilShown)})
    run->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  PerVisitReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
