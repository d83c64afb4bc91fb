// The project of 100,000 instances that the project file benchmarks write and read: its
// meta-model, loaded from a folder of its own, and the tree built in a root of its type.
#pragma once

#include <cstdint>
#include <string>

#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "script/ScriptInterpreter.h"

namespace zarn::bench {

// Prints what went wrong while a benchmark was set up, and stops.
[[noreturn]] void Fail(const char* what);

// A new folder under /tmp, removed with everything in it when this object goes.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::string& Path() const { return path_; }
  // Writes text into the file at relative (below the folder), making its folders.
  void Write(const std::string& relative, const std::string& text) const;

 private:
  std::string path_;
};

// The meta-model "Bench" (types made through CreateType and AddValueProperty) in a temporary
// folder that lives as long as this object, and the tree that Fill builds below a root.
class LargeProject {
 public:
  // Below the root: 1,000 folders, each with 9 things of 9 parts each and 9 relationships to
  // parts spread over the whole tree (as many before their relationship as after it).
  static constexpr int kFolders = 1000;
  static constexpr int kThingsPerFolder = 9;
  static constexpr int kPartsPerThing = 9;
  static constexpr int kUsesPerFolder = 9;
  static constexpr int kInstances =
      kFolders * (1 + kThingsPerFolder * (1 + kPartsPerThing) + kUsesPerFolder);

  LargeProject();
  LargeProject(const LargeProject&) = delete;
  LargeProject& operator=(const LargeProject&) = delete;

  CMetaModelRegistry& Registry() { return registry_; }
  CMetaModel& MetaModel() { return *metaModel_; }
  // The temporary folder, for the files a benchmark writes.
  const std::string& Folder() const { return folder_.Path(); }
  // A new, empty root of type Project, without a home.
  CInstance* NewRoot();

  // Builds the tree below root, an empty root of type Project.
  void Fill(CInstance& root);
  // Every relationship of root's tree points at a part, by pointer and by oid.
  static bool TargetsResolved(CInstance& root);

 private:
  CMetaType* Create(const char* base, const char* name);
  static void AddValue(CMetaType* type, const char* name, std::uint32_t valueType);

  CScriptInterpreter interpreter_;
  CMetaModelRegistry registry_{&interpreter_};
  TemporaryFolder folder_;
  CMetaModel* metaModel_ = nullptr;
  CMetaType* folderType_ = nullptr;
  CMetaType* thingType_ = nullptr;
  CMetaType* partType_ = nullptr;
  CMetaType* usesType_ = nullptr;
};

}  // namespace zarn::bench
