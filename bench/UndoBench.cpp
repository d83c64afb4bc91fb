// Undo checkpoints of a project of 100,000 instances: storing one state of the whole project
// and reading one back into a fresh root (an undo). A checkpoint is meant to fit in one frame
// (16 ms), since it is taken while the program is idle.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "model/ContentInstances.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/Relationship.h"
#include "model/files/UndoHistory.h"
#include "script/ScriptValue.h"

namespace {

using namespace zarn;

// 1,000 folders below the root, each with 89 things (an integer and a text property each),
// 5 notes and 5 relationships into the folder before: 100,000 instances below the root.
constexpr int kFolders = 1000;
constexpr int kThingsPerFolder = 89;
constexpr int kNotesPerFolder = 5;
constexpr int kLinksPerFolder = 5;
constexpr int kInstances = kFolders * (1 + kThingsPerFolder + kNotesPerFolder + kLinksPerFolder);

class BenchProject {
 public:
  BenchProject() : metaModel_("Bench", registry_, nullptr) {
    projectType_ = metaModel_.FindType("Project");  // built in
    folderType_ = Create("OBJECT", "Folder");
    thingType_ = Create("OBJECT", "Thing");
    noteType_ = Create("TEXT", "Note");
    usesType_ = Create("RELATIONSHIP", "Uses");
    CPropertyDef* definition = nullptr;
    thingType_->AddValueProperty("size", SV_INTEGER, false, definition);
    thingType_->AddValueProperty("label", SV_STRING, false, definition);
    rootLink_ = std::make_unique<CRemoteHeteroRel>(metaModel_.GetRootLinkType(), nullptr, nullptr);
    root_.reset(NewRoot());
    Fill();
  }

  CInstance& Root() { return *root_; }
  // A new, empty root of the project's type, as undo and redo read into.
  CInstance* NewRoot() { return projectType_->CreateInstance(nullptr, rootLink_.get()); }

 private:
  CMetaType* Create(const char* base, const char* name) {
    CMetaType* type = nullptr;
    if (metaModel_.CreateType(base, name, type) != ERR_NONE) std::abort();
    return type;
  }

  CInstance* Add(CMetaType* type, CInstance* parent, const std::string& name) {
    CInstance* instance = type->CreateInstance(parent, parent->GetHomeDocument());
    parent->AddTail(instance);
    instance->SetName(name);
    return instance;
  }

  void Fill() {
    CInstance* previousThing = nullptr;
    for (int f = 0; f < kFolders; ++f) {
      CInstance* folder = Add(folderType_, root_.get(), "folder " + std::to_string(f));
      CInstance* firstThing = nullptr;
      for (int t = 0; t < kThingsPerFolder; ++t) {
        CInstance* thing = Add(thingType_, folder, "thing " + std::to_string(t));
        thing->GetSlotValue(0)->SetInteger(f * 100 + t);
        thing->GetSlotValue(1)->SetString(
            ("a label of some length for thing " + std::to_string(t)).c_str());
        if (firstThing == nullptr) firstThing = thing;
      }
      for (int n = 0; n < kNotesPerFolder; ++n) {
        auto* note = static_cast<CTextInstance*>(Add(noteType_, folder, "note"));
        note->SetText("A note of a few words, as a user would write one.");
      }
      for (int l = 0; l < kLinksPerFolder; ++l) {
        auto* uses = static_cast<CRelationship*>(Add(usesType_, folder, "uses"));
        uses->SetTarget(previousThing ? previousThing : firstThing);
      }
      previousThing = firstThing;
    }
  }

  CMetaModelRegistry registry_;
  CMetaModel metaModel_;
  CMetaType* projectType_ = nullptr;
  CMetaType* folderType_ = nullptr;
  CMetaType* thingType_ = nullptr;
  CMetaType* noteType_ = nullptr;
  CMetaType* usesType_ = nullptr;
  std::unique_ptr<CRemoteHeteroRel> rootLink_;
  std::unique_ptr<CInstance> root_;
};

BenchProject& Project() {
  static BenchProject project;
  return project;
}

void SaveState(benchmark::State& state) {
  BenchProject& project = Project();
  CUndoHistory history;
  for (auto _ : state) {
    if (!history.SaveState(project.Root())) state.SkipWithError("the state was not stored");
  }
  state.counters["instances"] = kInstances;
  state.counters["state_bytes"] = static_cast<double>(history.GetStateSize(history.GetCount() - 1));
}

void Undo(benchmark::State& state) {
  BenchProject& project = Project();
  CUndoHistory history;
  history.SaveState(project.Root());
  history.SaveState(project.Root());
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<CInstance> root(project.NewRoot());
    state.ResumeTiming();
    if (!history.Undo(*root, std::string())) state.SkipWithError("the state was not read back");
    state.PauseTiming();
    if (root->GetCount() != kFolders) state.SkipWithError("the state read back is not whole");
    root.reset();
    history.SaveState(project.Root());  // the undone state is current again
    state.ResumeTiming();
  }
  state.counters["instances"] = kInstances;
}

// An undo as the document runs it also frees the tree it replaces.
void DeleteProjectTree(benchmark::State& state) {
  BenchProject& project = Project();
  CUndoHistory history;
  history.SaveState(project.Root());
  history.SaveState(project.Root());
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<CInstance> root(project.NewRoot());
    history.Undo(*root, std::string());
    history.SaveState(project.Root());
    state.ResumeTiming();
    root.reset();
  }
  state.counters["instances"] = kInstances;
}

}  // namespace

BENCHMARK(SaveState)->Unit(benchmark::kMillisecond);
BENCHMARK(Undo)->Unit(benchmark::kMillisecond);
BENCHMARK(DeleteProjectTree)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
