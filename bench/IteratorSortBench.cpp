// Sorting an iterator over 100,000 children by their INTEGER "size", as sort_iterator runs it
// (the walk into the snapshot, a read of every value, the sort), on children whose sizes
// descend and on shuffled ones; set against the walk and the reads alone in the same run,
// which every sort of them makes first. At the end the run prints each time as a multiple of
// that anchor.
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "TimingReporter.h"
#include "app/zARNWin32Doc.h"
#include "bench/BenchApplication.h"
#include "bench/LargeProject.h"
#include "model/Instance.h"
#include "model/MetaModel.h"
#include "model/MetaType.h"
#include "model/nav/NavQuery.h"

namespace zarn::bench {
namespace {

constexpr int kChildren = 100000;

// A new project with two folders of kChildren things: sizes kChildren down to 1, and the same
// sizes shuffled.
class SortProject {
 public:
  SortProject() {
    CMetaModel& metaModel = project_.MetaModel();
    metaModel.AddUser();  // the application's use of a new project's meta-model
    if (document_.InitNewProject("untitled", &metaModel, "Project", 0, false) != ERR_NONE)
      Fail("the project was not created");
    std::vector<int> sizes(kChildren);
    std::iota(sizes.rbegin(), sizes.rend(), 1);
    descending = Folder(sizes);
    std::shuffle(sizes.begin(), sizes.end(), std::mt19937(12345));
    shuffled = Folder(sizes);
  }

  CzARNWin32Doc& Document() { return document_; }
  CInstance* descending = nullptr;
  CInstance* shuffled = nullptr;

 private:
  CInstance* Add(const char* typeName, CInstance* parent, const std::string& name) {
    CInstance* instance = project_.MetaModel().FindType(typeName)->CreateInstance(
        parent, parent->GetHomeDocument());
    if (instance == nullptr) Fail("an instance was not created");
    parent->AddTail(instance);
    instance->SetName(name);
    return instance;
  }
  CInstance* Folder(const std::vector<int>& sizes) {
    CInstance* folder = Add("Folder", document_.GetProjectRoot(), "folder");
    CScriptValue size;
    for (const int each : sizes) {
      CInstance* thing = Add("Thing", folder, "thing");
      size.SetInteger(each);
      if (thing->SetPropertyValue("size", size) != ERR_NONE) Fail("a size was not set");
    }
    return folder;
  }

  LargeProject project_;  // before the document, which uses its registry
  BenchApplication application_{project_.Registry()};
  CzARNWin32Doc document_{application_};
};

SortProject& Shared() {
  static SortProject* shared = new SortProject;
  return *shared;
}

CNavQuery* Children(CInstance* folder) {
  CNavQuery* query = nullptr;
  if (Shared().Document().CreateIterator(folder, "child", nullptr, nullptr, true, query) !=
      ERR_NONE)
    Fail("no iterator");
  return query;
}

void WalkAndRead(benchmark::State& state) {
  CzARNWin32Doc& document = Shared().Document();
  for (auto _ : state) {
    state.PauseTiming();
    CNavQuery* query = Children(Shared().shuffled);
    state.ResumeTiming();
    long total = 0;
    CInstance* next = nullptr;
    CScriptValue size;
    int read = 0;
    while (document.GetNextInstance(query, next) == ERR_NONE) {
      read += document.GetPropertyByPath(next, "size", size) ? 1 : 0;
      total += size.GetInteger();
    }
    benchmark::DoNotOptimize(total);
    state.PauseTiming();
    document.DeleteIterator(query);
    if (read != kChildren) {
      state.SkipWithError("not every size was read");
      break;
    }
    state.ResumeTiming();
  }
}

void Sort(benchmark::State& state, CInstance* folder) {
  CzARNWin32Doc& document = Shared().Document();
  for (auto _ : state) {
    state.PauseTiming();
    CNavQuery* query = Children(folder);
    state.ResumeTiming();
    const error_t sorted = document.SortIterator(query, "size", true);
    state.PauseTiming();
    CInstance* first = nullptr;
    CScriptValue size;
    const bool smallestFirst = sorted == ERR_NONE &&
                               document.GetNextInstance(query, first) == ERR_NONE &&
                               document.GetPropertyByPath(first, "size", size) &&
                               size.GetInteger() == 1;
    document.DeleteIterator(query);
    if (!smallestFirst) {
      state.SkipWithError("the smallest size does not come first");
      break;
    }
    state.ResumeTiming();
  }
}

void SortDescending(benchmark::State& state) { Sort(state, Shared().descending); }
void SortShuffled(benchmark::State& state) { Sort(state, Shared().shuffled); }

class PerReadReporter : public TimingReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double read = Seconds("WalkAndRead");
    if (read <= 0) return;
    std::printf("\n%d children\n%-16s %12s %18s\n", kChildren, "", "ms", "/ walk and read");
    for (const auto& [name, seconds] : AllSeconds())
      std::printf("%-16s %12.3f %18.2f\n", name.c_str(), seconds * 1e3, seconds / read);
  }
};

}  // namespace
}  // namespace zarn::bench

int main(int argc, char** argv) {
  using namespace zarn::bench;
  for (auto* run : {benchmark::RegisterBenchmark("WalkAndRead", WalkAndRead),
                    benchmark::RegisterBenchmark("SortDescending", SortDescending),
                    benchmark::RegisterBenchmark("SortShuffled", SortShuffled)})
    run->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  PerReadReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
