// The 100,000-instance benchmark project: its meta-model folder, types and tree.
#include "bench/LargeProject.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "model/Instance.h"
#include "model/Relationship.h"
#include "script/ScriptValue.h"

namespace zarn::bench {
namespace {

// The new instance takes its parent's home document and goes to the parent's tail, so children
// stand in the order of the calls.
CInstance* Add(CMetaType* type, CInstance* parent, const std::string& name) {
  CInstance* instance = type->CreateInstance(parent, parent->GetHomeDocument());
  if (instance == nullptr) Fail("an instance was not created");
  parent->AddTail(instance);
  instance->SetName(name);
  return instance;
}

void Set(CInstance* instance, const char* name, const CScriptValue& value) {
  if (instance->SetPropertyValue(name, value) != ERR_NONE) Fail("a value was not set");
}

}  // namespace

void Fail(const char* what) {
  std::fprintf(stderr, "benchmark set-up: %s\n", what);
  std::abort();
}

TemporaryFolder::TemporaryFolder() {
  // mkdtemp writes the chosen name over the six X's, so the pattern has to be a writable array and
  // is copied to path_ only afterwards.
  char pattern[] = "/tmp/zarn-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) Fail("no temporary folder");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  // With an error_code a failed removal is reported here instead of thrown; an exception leaving a
  // destructor would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TemporaryFolder::Write(const std::string& relative, const std::string& text) const {
  const std::filesystem::path file = std::filesystem::path(path_) / relative;
  std::filesystem::create_directories(file.parent_path());
  if (!(std::ofstream(file, std::ios::binary) << text)) Fail("a file was not written");
}

LargeProject::LargeProject() {
  // The definition must be on disk and its folder known to the registry before CreateMetaModel
  // loads it. It is an empty program, as the types come from the calls below.
  folder_.Write("MetaModels/Bench/Def.tdl", "BEGIN\nEND;\n");
  registry_.SetMetaModelsFolder(folder_.Path() + "/MetaModels");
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
}

CInstance* LargeProject::NewRoot() {
  return metaModel_->FindType("Project")->CreateInstance(nullptr, nullptr);
}

CMetaType* LargeProject::Create(const char* base, const char* name) {
  CMetaType* type = nullptr;
  if (metaModel_->CreateType(base, name, type) != ERR_NONE) Fail("a type was not created");
  return type;
}

void LargeProject::AddValue(CMetaType* type, const char* name, std::uint32_t valueType) {
  CPropertyDef* definition = nullptr;
  if (type->AddValueProperty(name, valueType, false, definition) != ERR_NONE)
    Fail("a property was not added");
}

void LargeProject::Fill(CInstance& root) {
  CScriptValue integer, text, real;
  // Targets are set only after the loop, when this holds all 81,000 parts, so a relationship can
  // point into a later folder.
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
      // As t stays below 10, no two things share a size: thing 4 of folder 3 gets 34.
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
    // The cast is unchecked and relies on usesType_ having RELATIONSHIP as its base.
    for (int u = 0; u < kUsesPerFolder; ++u)
      uses.push_back(static_cast<CRelationship*>(Add(usesType_, folder, "uses")));
  }
  // Targets by a fixed linear congruential sequence: anywhere in the tree, reproducibly.
  std::uint32_t seed = 12345;
  for (CRelationship* relationship : uses) {
    // Unsigned arithmetic wraps at 2^32, and the shift drops the low bits, which repeat in short
    // cycles. The first step gives 3554416254, shifted 13884438, modulo 81,000 index 33438: at 81
    // parts a folder, part 3 of thing 7 in folder 412.
    seed = seed * 1103515245u + 12345u;
    relationship->SetTarget(parts[(seed >> 8) % parts.size()]);
  }
}

// Looks only at the children of the root's children, where Fill puts the relationships; deeper
// ones would not be counted.
bool LargeProject::TargetsResolved(CInstance& root) {
  int resolved = 0;
  POSITION folders = root.GetHeadPosition();
  while (folders) {
    CInstance* folder = root.GetNextChild(folders);
    POSITION children = folder->GetHeadPosition();
    while (children) {
      auto* uses = dynamic_cast<CRelationship*>(folder->GetNextChild(children));
      if (uses == nullptr) continue;
      CInstance* target = uses->GetTarget();
      // The pointer must agree with the oid the relationship stores, and the name must begin as
      // Fill names parts; rfind from position 0 tests just the beginning.
      if (target == nullptr || target->GetOid() != uses->GetTargetOid() ||
          target->GetName().rfind("part ", 0) != 0) {
        return false;
      }
      ++resolved;
    }
  }
  // The count catches relationships that are missing altogether: exactly 9,000 must have passed,
  // so an empty tree fails too.
  return resolved == kFolders * kUsesPerFolder;
}

}  // namespace zarn::bench
