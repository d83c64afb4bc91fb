// Saving and opening a binary project file of 100,000 instances through the project document
// and its registry of open projects, and the writer, reader and reference pass alone.
// The aim is under 1 microsecond per instance each way.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/DataStream.h"
#include "app/zARNWin32Doc.h"
#include "bench/BenchApplication.h"
#include "bench/LargeProject.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/Relationship.h"
#include "model/files/LinkedDocuments.h"
#include "model/files/ProjectFile.h"
#include "platform/MemFile.h"

namespace zarn {
namespace {

using bench::BenchApplication;
using bench::Fail;
using bench::LargeProject;

constexpr int kInstances = LargeProject::kInstances;

// The large project made as a new project of one document and saved to a file, and a second
// document that opens that file.
class BenchProject {
 public:
  BenchProject() {
    CMetaModel& metaModel = project_.MetaModel();
    metaModel.AddUser();  // the application's use of a new project's meta-model
    if (saver_.InitNewProject("untitled", &metaModel, "Project", 0, false) != ERR_NONE)
      Fail("the project was not created");
    record_ = saver_.GetStore().FindByTarget(saver_.GetProjectRoot());
    if (record_ == nullptr) Fail("the project has no record");
    project_.Fill(*record_->GetTargetDocument());
    path_ = project_.Folder() + "/project.zarn";
    if (saver_.GetStore().SaveToFile(*record_, path_) != ERR_NONE)
      Fail("the project was not saved");
  }

  CLinkRecord& Record() { return *record_; }
  CLinkedDocuments& SaveStore() { return saver_.GetStore(); }
  const std::string& Path() const { return path_; }
  double FileBytes() const { return static_cast<double>(std::filesystem::file_size(path_)); }
  CInstance* NewRoot() { return project_.NewRoot(); }

  // Opens the saved file as the application does: the document's load, which makes a new
  // entry link (project id 1, target oid 1), opens the file and binds every relationship.
  CLinkRecord* Open() {
    project_.MetaModel().AddUser();  // the application's use, given back by the close
    bool notFound = false;
    if (opener_.LoadProject(1, path_.c_str(), &project_.MetaModel(), "Project", 0, true,
                            notFound) != ERR_NONE) {
      return nullptr;
    }
    return opener_.GetStore().FindByTarget(opener_.GetProjectRoot());
  }
  // Closes the project Open gave and frees its tree.
  void Close(CLinkRecord&) {
    if (!opener_.CloseProject()) Fail("the opened project was not closed");
  }
  // Adds root, read elsewhere, as an open project of the opening document, without binding.
  CLinkRecord* AddOpened(CInstance* root) {
    project_.MetaModel().AddUser();  // the record's use, as an open takes it
    return opener_.GetStore().AddRecord(CReferenceKey(1, 0, "Project"), root, 1, true);
  }
  // Releases what AddOpened added.
  void CloseAdded(CLinkRecord& record) {
    if (opener_.GetStore().ReleaseDocument(record.GetTargetDocument()) != ERR_NONE)
      Fail("the added project was not released");
    opener_.PurgeDeletedInstances();
  }

 private:
  LargeProject project_;  // first in, last out: the documents use its registry
  BenchApplication application_{project_.Registry()};
  std::string path_;
  CzARNWin32Doc saver_{application_};
  CzARNWin32Doc opener_{application_};
  CLinkRecord* record_ = nullptr;
};

BenchProject& Project() {
  static BenchProject project;
  return project;
}

void PerInstance(benchmark::State& state) {
  state.counters["per_instance"] = benchmark::Counter(
      kInstances, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["instances"] = kInstances;
}

// The whole save: a temporary file beside the target, flushed to disk, renamed over it.
void SaveProject(benchmark::State& state) {
  BenchProject& project = Project();
  for (auto _ : state) {
    if (project.SaveStore().SaveToFile(project.Record(), project.Path()) != ERR_NONE)
      state.SkipWithError("the project was not saved");
  }
  PerInstance(state);
  state.counters["file_bytes"] = project.FileBytes();
}

// The whole open: reading the file, resolving the relationships, binding them.
void OpenProject(benchmark::State& state) {
  BenchProject& project = Project();
  bool checked = false;
  for (auto _ : state) {
    CLinkRecord* record = project.Open();
    state.PauseTiming();
    if (record == nullptr) {
      state.SkipWithError("the project was not opened");
      break;
    }
    const bool resolved = checked || LargeProject::TargetsResolved(*record->GetTargetDocument());
    checked = true;
    project.Close(*record);
    // Resuming after a skip stops the whole run, so the skip ends the loop.
    if (!resolved) {
      state.SkipWithError("the relationships were not resolved");
      break;
    }
    state.ResumeTiming();
  }
  PerInstance(state);
  state.counters["file_bytes"] = project.FileBytes();
}

// The writer alone, into memory.
void WriteToMemory(benchmark::State& state) {
  BenchProject& project = Project();
  std::size_t bytes = 0;
  for (auto _ : state) {
    CMemFile file;
    CDataStream stream;
    stream.OpenFile(&file, CArchive::store, false, kProjectFileBufferSize);
    WriteProject(*project.Record().GetTargetDocument(), stream);
    stream.Close();
    bytes = static_cast<std::size_t>(file.GetLength());
  }
  PerInstance(state);
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

std::vector<unsigned char> SavedBytes() {
  std::ifstream in(Project().Path(), std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
}

// The reader alone, from memory, without resolving.
void ReadFromMemory(benchmark::State& state) {
  BenchProject& project = Project();
  const std::vector<unsigned char> bytes = SavedBytes();
  for (auto _ : state) {
    state.PauseTiming();
    auto file = std::make_unique<CMemFile>();
    file->Attach(bytes);
    std::unique_ptr<CInstance> root(project.NewRoot());
    state.ResumeTiming();
    if (ReadProject(*file, *root) != ERR_NONE) state.SkipWithError("the project was not read");
    state.PauseTiming();
    // The bytes go first: a large block freed after the tree would have the allocator merge
    // the tree's freed blocks, and the next read would find tidier memory than an open after
    // closing a project does.
    file.reset();
    root.reset();
    state.ResumeTiming();
  }
  PerInstance(state);
}

// The pass that finds every relationship's target after a read.
void ResolveReferences(benchmark::State& state) {
  BenchProject& project = Project();
  const std::vector<unsigned char> bytes = SavedBytes();
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<CInstance> root(project.NewRoot());
    {
      CMemFile file;
      file.Attach(bytes);
      if (ReadProject(file, *root) != ERR_NONE) state.SkipWithError("the project was not read");
    }
    CLinkRecord* record = project.AddOpened(root.get());
    if (record == nullptr) {
      state.SkipWithError("the project was not added");
      break;
    }
    root.release();
    state.ResumeTiming();
    record->ResolveReferences();
    state.PauseTiming();
    project.CloseAdded(*record);
    state.ResumeTiming();
  }
  PerInstance(state);
}

}  // namespace
}  // namespace zarn

using zarn::SaveProject;
using zarn::OpenProject;
using zarn::WriteToMemory;
using zarn::ReadFromMemory;
using zarn::ResolveReferences;

BENCHMARK(SaveProject)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenProject)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WriteToMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ResolveReferences)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
