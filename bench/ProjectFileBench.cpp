// Saving and opening a binary project file of 100,000 instances through the linked-document
// registry, as the project document does, and the writer, reader and reference pass alone.
// The aim is under 1 microsecond per instance each way.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "model/DataStream.h"
#include "model/LinkedDocuments.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/ProjectFile.h"
#include "model/Relationship.h"
#include "platform/MemFile.h"
#include "script/ScriptInterpreter.h"
#include "script/ScriptValue.h"

namespace zarn {
namespace {

// Below the root: 1,000 folders, each with 9 things of 9 parts each and 9 relationships to
// parts spread over the whole tree (as many before their relationship as after it).
constexpr int kFolders = 1000;
constexpr int kThingsPerFolder = 9;
constexpr int kPartsPerThing = 9;
constexpr int kUsesPerFolder = 9;
constexpr int kInstances =
    kFolders * (1 + kThingsPerFolder * (1 + kPartsPerThing) + kUsesPerFolder);

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "project file benchmark: %s\n", what);
  std::abort();
}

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
  void MailProject(CLinkRecord&) override {}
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

// The meta-model "Bench" loaded from a folder of its own, its types made through CreateType
// and AddValueProperty, and a project of kInstances built in it and saved to a file.
class BenchProject {
 public:
  BenchProject() {
    char pattern[] = "/tmp/zarn-projectbench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) Fail("no temporary folder");
    folder_ = pattern;
    std::filesystem::create_directories(folder_ + "/MetaModels/Bench");
    std::ofstream(folder_ + "/MetaModels/Bench/Def.tdl", std::ios::binary) << "BEGIN\nEND;\n";
    registry_.SetMetaModelsFolder(folder_ + "/MetaModels");
    bool created = false;
    metaModel_ = registry_.CreateMetaModel("Bench", created);
    if (metaModel_ == nullptr) Fail("the meta-model did not load");
    folderType_ = Create("OBJECT", "Folder");
    AddValue(folderType_, "code", SV_INTEGER);
    AddValue(folderType_, "title", SV_STRING);
    thingType_ = Create("OBJECT", "Thing");
    AddValue(thingType_, "size", SV_INTEGER);
    AddValue(thingType_, "label", SV_STRING);
    AddValue(thingType_, "weight", SV_REAL);
    partType_ = Create("OBJECT", "Part");
    AddValue(partType_, "count", SV_INTEGER);
    AddValue(partType_, "note", SV_STRING);
    AddValue(partType_, "ratio", SV_REAL);
    usesType_ = Create("RELATIONSHIP", "Uses");

    saver_ = std::make_unique<BenchDocument>(saveStore_, registry_, *metaModel_);
    CLinkRecord* record = nullptr;
    if (saveStore_.CreateRemoteDocument(saver_->ResetRootLink(), record) != ERR_NONE)
      Fail("the project was not created");
    saveStore_.ResolveAll();
    record_ = record;
    Fill(*record->GetTargetDocument());
    path_ = folder_ + "/project.zarn";
    if (saveStore_.SaveToFile(*record_, path_) != ERR_NONE) Fail("the project was not saved");
    opener_ = std::make_unique<BenchDocument>(openStore_, registry_, *metaModel_);
  }
  ~BenchProject() {
    saveStore_.ReleaseDocument(record_->GetTargetDocument());
    saver_.reset();
    opener_.reset();
    std::filesystem::remove_all(folder_);
  }

  CLinkRecord& Record() { return *record_; }
  CLinkedDocuments& SaveStore() { return saveStore_; }
  const std::string& Path() const { return path_; }
  double FileBytes() const { return static_cast<double>(std::filesystem::file_size(path_)); }
  CInstance* NewRoot() { return metaModel_->FindType("Project")->CreateInstance(nullptr, nullptr); }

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
  CMetaType* Create(const char* base, const char* name) {
    CMetaType* type = nullptr;
    if (metaModel_->CreateType(base, name, type) != ERR_NONE) Fail("a type was not created");
    return type;
  }
  static void AddValue(CMetaType* type, const char* name, std::uint32_t valueType) {
    CPropertyDef* definition = nullptr;
    if (type->AddValueProperty(name, valueType, false, definition) != ERR_NONE)
      Fail("a property was not added");
  }

  CInstance* Add(CMetaType* type, CInstance* parent, const std::string& name) {
    CInstance* instance = type->CreateInstance(parent, parent->GetHomeDocument());
    if (instance == nullptr) Fail("an instance was not created");
    parent->AddTail(instance);
    instance->SetName(name);
    return instance;
  }
  static void Set(CInstance* instance, const char* name, const CScriptValue& value) {
    if (instance->SetPropertyValue(name, value) != ERR_NONE) Fail("a value was not set");
  }

  void Fill(CInstance& root) {
    CScriptValue integer, text, real;
    std::vector<CInstance*> parts;
    std::vector<CRelationship*> uses;
    for (int f = 0; f < kFolders; ++f) {
      CInstance* folder = Add(folderType_, &root, "folder " + std::to_string(f));
      integer.SetInteger(f);
      Set(folder, "code", integer);
      text.SetString(("Folder number " + std::to_string(f)).c_str());
      Set(folder, "title", text);
      for (int t = 0; t < kThingsPerFolder; ++t) {
        CInstance* thing = Add(thingType_, folder, "thing " + std::to_string(t));
        integer.SetInteger(f * 10 + t);
        Set(thing, "size", integer);
        text.SetString(("a label of some length for thing " + std::to_string(t)).c_str());
        Set(thing, "label", text);
        real.SetReal(t * 0.25);
        Set(thing, "weight", real);
        for (int p = 0; p < kPartsPerThing; ++p) {
          CInstance* part = Add(partType_, thing, "part " + std::to_string(p));
          integer.SetInteger(p);
          Set(part, "count", integer);
          text.SetString("part note");
          Set(part, "note", text);
          real.SetReal(p / 8.0);
          Set(part, "ratio", real);
          parts.push_back(part);
        }
      }
      for (int u = 0; u < kUsesPerFolder; ++u)
        uses.push_back(static_cast<CRelationship*>(Add(usesType_, folder, "uses")));
    }
    // Targets by a fixed linear congruential sequence: anywhere in the tree, reproducibly.
    std::uint32_t seed = 12345;
    for (CRelationship* relationship : uses) {
      seed = seed * 1103515245u + 12345u;
      relationship->SetTarget(parts[(seed >> 8) % parts.size()]);
    }
  }

  CScriptInterpreter interpreter_;
  CMetaModelRegistry registry_{&interpreter_};
  std::string folder_;
  std::string path_;
  CMetaModel* metaModel_ = nullptr;
  CMetaType* folderType_ = nullptr;
  CMetaType* thingType_ = nullptr;
  CMetaType* partType_ = nullptr;
  CMetaType* usesType_ = nullptr;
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

// Every relationship of the opened tree points at a part named like the saved one's target.
bool TargetsResolved(CInstance& root) {
  int resolved = 0;
  POSITION folders = root.GetHeadPosition();
  while (folders) {
    CInstance* folder = root.GetNextChild(folders);
    POSITION children = folder->GetHeadPosition();
    while (children) {
      auto* uses = dynamic_cast<CRelationship*>(folder->GetNextChild(children));
      if (uses == nullptr) continue;
      CInstance* target = uses->GetTarget();
      if (target == nullptr || target->GetOid() != uses->GetTargetOid() ||
          target->GetName().rfind("part ", 0) != 0) {
        return false;
      }
      ++resolved;
    }
  }
  return resolved == kFolders * kUsesPerFolder;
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
    if (!checked && !TargetsResolved(*record->GetTargetDocument()))
      state.SkipWithError("the relationships were not resolved");
    checked = true;
    project.Close(*record);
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
