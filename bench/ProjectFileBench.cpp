// Saving and opening a binary project file of 100,000 instances through the linked-document
// registry, as the project document does, and the writer, reader and reference pass alone.
// The aim is under 1 microsecond per instance each way.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/DataStream.h"
#include "bench/LargeProject.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/Relationship.h"
#include "model/files/LinkedDocuments.h"
#include "model/files/ProjectFile.h"
#include "platform/MemFile.h"

namespace zarn {
namespace {

using bench::Fail;
using bench::LargeProject;

constexpr int kInstances = LargeProject::kInstances;

// The project document as the registry sees it: the entry link, and the roots the registry
// hands back when it closes a project, deleted at the next Purge.
class BenchDocument final : public ILinkedDocumentsOwner, public IInstanceOwner, public IScriptModel {
 public:
  BenchDocument(CLinkedDocuments& store, CMetaModelRegistry& registry, CMetaModel& metaModel)
      : store_(store), registry_(registry) {
    store_.SetOwner(this);
    rootLink_ = std::make_unique<CRemoteHeteroRel>(metaModel.GetRootLinkType(), nullptr, this);
    rootLink_->SetMetaModelName(metaModel.GetName());
  }
  ~BenchDocument() override {
    rootLink_.reset();
    Purge();
  }

  // A new entry link for a project whose root is of type Project.
  CRemoteHeteroRel& ResetRootLink() {
    rootLink_->SetRemoteTarget(0, "Project");
    return *rootLink_;
  }
  void Purge() {
    for (CInstance* instance : parked_) delete instance;
    parked_.clear();
  }

  CRemoteHeteroRel* GetRootLink() const override { return rootLink_.get(); }
  CMetaModelRegistry* GetMetaModelRegistry() const override { return &registry_; }
  IScriptModel* GetScriptModel() override { return this; }
  void BroadcastRootDeleted(CInstance&) override {}
  void RefreshNavigator() override {}
  void ParkDeletedInstance(CInstance* instance) override { parked_.push_back(instance); }
  error_t ConfirmSaveBefore(CInstance&, const char*, bool& cancelled, bool& declined) override {
    cancelled = false;
    declined = true;
    return ERR_NONE;
  }
  error_t MailProject(CLinkRecord&) override { return ERR_NONE; }
  error_t OpenLinkedProject(CInstance&) override { return ERR_INVALID_FOREIGN_LINK; }
  std::string GetDefaultFolder() const override { return {}; }
  void ClearDefaultFolder() override {}

  error_t CreateInstance(const std::string&, CInstance*, CInstance*& out, bool, bool) override {
    out = nullptr;
    return ERR_CREATION;
  }
  CLinkRecord* FindLinkRecord(const CInstance* topDocument) const override {
    return store_.FindByTarget(topDocument);
  }

  error_t AccessProperty(void*, const char*, CScriptValue&, bool) override {
    return ERR_ILLEGAL_INSTANCE;
  }
  error_t NotifyInstanceChanged(void*, bool) override { return ERR_NONE; }
  error_t StartRemoteCommands(const char*) override { return ERR_NONE; }
  void StopRemoteCommands() override {}

 private:
  CLinkedDocuments& store_;
  CMetaModelRegistry& registry_;
  std::unique_ptr<CRemoteHeteroRel> rootLink_;
  std::vector<CInstance*> parked_;
};

// The large project built in the save registry's new project and saved to a file, and a
// second registry that opens that file.
class BenchProject {
 public:
  BenchProject() {
    CMetaModel& metaModel = project_.MetaModel();
    saver_ = std::make_unique<BenchDocument>(saveStore_, project_.Registry(), metaModel);
    CLinkRecord* record = nullptr;
    if (saveStore_.CreateRemoteDocument(saver_->ResetRootLink(), record) != ERR_NONE)
      Fail("the project was not created");
    saveStore_.ResolveAll();
    record_ = record;
    project_.Fill(*record->GetTargetDocument());
    path_ = project_.Folder() + "/project.zarn";
    if (saveStore_.SaveToFile(*record_, path_) != ERR_NONE) Fail("the project was not saved");
    opener_ = std::make_unique<BenchDocument>(openStore_, project_.Registry(), metaModel);
  }
  ~BenchProject() {
    saveStore_.ReleaseDocument(record_->GetTargetDocument());
    saver_.reset();
    opener_.reset();
  }

  CLinkRecord& Record() { return *record_; }
  CLinkedDocuments& SaveStore() { return saveStore_; }
  const std::string& Path() const { return path_; }
  double FileBytes() const { return static_cast<double>(std::filesystem::file_size(path_)); }
  CInstance* NewRoot() { return project_.NewRoot(); }

  // Opens the saved file as the application does: a new entry link (project id 1, target
  // oid 1), the registry's open, then its binding of every relationship.
  CLinkRecord* Open() {
    CRemoteHeteroRel& link = opener_->ResetRootLink();
    link.SetName(path_);
    link.SetProjectId(1);
    link.SetTargetOid(1);
    CLinkRecord* record = nullptr;
    const error_t result = openStore_.OpenDocumentFile(link.GetKey(), "Bench", true, record, path_);
    openStore_.ResolveAll();
    return result == ERR_NONE ? record : nullptr;
  }
  // Closes the project Open gave and frees its tree.
  void Close(CLinkRecord& record) {
    if (openStore_.ReleaseDocument(record.GetTargetDocument()) != ERR_NONE)
      Fail("the opened project was not released");
    opener_->Purge();
  }
  // Adds root, read elsewhere, as an open project of the opening registry, without binding.
  CLinkRecord* AddOpened(CInstance* root) {
    return openStore_.AddRecord(CReferenceKey(1, 0, "Project"), root, 1, true);
  }

 private:
  LargeProject project_;  // first in, last out: the stores and documents use its registry
  std::string path_;
  CLinkedDocuments saveStore_;
  CLinkedDocuments openStore_;
  std::unique_ptr<BenchDocument> saver_;
  std::unique_ptr<BenchDocument> opener_;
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
    project.Close(*record);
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
