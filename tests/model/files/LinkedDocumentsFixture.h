// A project document for registry tests: a meta-model "Plan" loaded from plain scripts in a
// temporary folder (its types made through CreateType), a document that owns the registry and
// the entry link and records what the registry asks of it, and helpers for project files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "model/KindInstancesFixture.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/MetaRelationshipTypes.h"
#include "model/Relationship.h"
#include "model/files/LinkedDocuments.h"
#include "script/GeneralBuiltins.h"
#include "script/ScriptInterpreter.h"
#include "support/RecordingSinks.h"
#include "support/RecordingUserInterface.h"

namespace zarn::testing {

// The project document's side of the registry: the entry link, the parked roots, and what it
// was asked, answering confirmations as the test sets.
class FakeProjectDocument final : public ILinkedDocumentsOwner,
                                  public IInstanceOwner,
                                  public IScriptModel {
 public:
  FakeProjectDocument(CLinkedDocuments& store, CMetaModelRegistry& registry)
      : store_(store), registry_(registry) {
    store_.SetOwner(this);
  }
  ~FakeProjectDocument() override {
    rootLink.reset();
    for (CInstance* instance : parked) delete instance;
  }

  // A new entry link of metaModel's hidden type, named for a project of root type rootType.
  CRemoteHeteroRel& MakeRootLink(CMetaModel& metaModel, const std::string& rootType) {
    rootLink = std::make_unique<CRemoteHeteroRel>(metaModel.GetRootLinkType(), nullptr, this);
    rootLink->SetRemoteTarget(0, rootType);
    rootLink->SetMetaModelName(metaModel.GetName());
    return *rootLink;
  }

  // --- ILinkedDocumentsOwner
  CRemoteHeteroRel* GetRootLink() const override { return rootLink.get(); }
  CMetaModelRegistry* GetMetaModelRegistry() const override { return &registry_; }
  IScriptModel* GetScriptModel() override { return this; }
  void BroadcastRootDeleted(CInstance& root) override { broadcastDeleted.push_back(&root); }
  void RefreshNavigator() override { ++navigatorRefreshes; }
  void ParkDeletedInstance(CInstance* instance) override { parked.push_back(instance); }
  error_t ConfirmSaveBefore(CInstance& root, const char* action, bool& cancelled,
                            bool& declined) override {
    confirmations.push_back(action);
    cancelled = answer == IDCANCEL;
    declined = answer == IDNO;
    if (answer != IDYES) return ERR_NONE;
    CLinkRecord* record = store_.FindByTarget(&root);
    return record ? store_.SaveDocument(*record) : ERR_ILLEGAL_INSTANCE;
  }
  error_t MailProject(CLinkRecord& record) override {
    mailed.push_back(&record);
    return ERR_NONE;
  }
  error_t OpenLinkedProject(CInstance& relationship) override {
    opened.push_back(&relationship);
    auto* remote = dynamic_cast<CRemoteRelationship*>(&relationship);
    if (remote == nullptr) return ERR_INVALID_FOREIGN_LINK;
    CLinkRecord* record = nullptr;
    const error_t result = store_.OpenDocumentFile(
        remote->GetKey(), remote->GetMetaType()->GetMetaModel()->GetName(), false, record,
        relationship.GetName());
    store_.ResolveAll();
    return result;
  }
  std::string GetDefaultFolder() const override { return defaultFolder; }
  void ClearDefaultFolder() override { defaultFolder.clear(); }

  // --- IInstanceOwner
  error_t CreateInstance(const std::string&, CInstance*, CInstance*& out, bool, bool) override {
    out = nullptr;
    return ERR_CREATION;
  }
  CLinkRecord* FindLinkRecord(const CInstance* topDocument) const override {
    return store_.FindByTarget(topDocument);
  }

  // --- IScriptModel: the scripts of these tests reach nothing through it.
  error_t AccessProperty(void*, const char*, CScriptValue&, bool) override {
    return ERR_ILLEGAL_INSTANCE;
  }
  error_t NotifyInstanceChanged(void*, bool) override { return ERR_NONE; }
  error_t StartRemoteCommands(const char*) override { return ERR_NONE; }
  void StopRemoteCommands() override {}

  std::unique_ptr<CRemoteHeteroRel> rootLink;
  std::vector<CInstance*> parked;
  std::vector<CInstance*> broadcastDeleted;
  std::vector<CInstance*> opened;
  std::vector<CLinkRecord*> mailed;
  std::vector<std::string> confirmations;
  int navigatorRefreshes = 0;
  int answer = IDNO;
  std::string defaultFolder;

 private:
  CLinkedDocuments& store_;
  CMetaModelRegistry& registry_;
};

class LinkedDocumentsFixture : public ::testing::Test {
 protected:
  LinkedDocumentsFixture() : previousInterpreter_(SetEventInterpreter(&interpreter)) {
    EXPECT_TRUE(RegisterGeneralBuiltins(interpreter));
    char pattern[] = "/tmp/zarn-linked-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    Write("MetaModels/Plan/Def.tdl", "BEGIN\nEND;\n");
    Write("MetaModels/Plan/OnInit.tml", "BEGIN\n  print(\"Plan initialised\");\nEND;\n");
    Write("MetaModels/Plan/OnLoad.tml", "BEGIN\n  print(\"Plan loaded\");\nEND;\n");
    registry.SetMetaModelsFolder(folder + "/MetaModels");
    bool created = false;
    // The fixture's own use keeps the meta-model and the types made below for the whole test.
    plan = registry.CreateMetaModel("Plan", created);
    EXPECT_NE(plan, nullptr);
    if (plan == nullptr) return;
    plan->GetScriptProgram().SetModel(&document);
    thingType = Create("OBJECT", "Thing");
    CPropertyDef* size = nullptr;
    EXPECT_EQ(thingType->AddValueProperty("size", SV_INTEGER, false, size), ERR_NONE);
    CPropertyDef* label = nullptr;
    EXPECT_EQ(thingType->AddValueProperty("label", SV_STRING, false, label), ERR_NONE);
    linkType = dynamic_cast<CMetaRemoteRel*>(Create("REMOTE_HOMO_REL", "Link"));
    farType = dynamic_cast<CMetaRemoteRel*>(Create("REMOTE_HETERO_REL", "Far"));
    usesType = dynamic_cast<CMetaRelationship*>(Create("RELATIONSHIP", "Uses"));
    // The default handler deletes through a document operation these tests do not have.
    for (CMetaRelationship* type : {static_cast<CMetaRelationship*>(linkType),
                                    static_cast<CMetaRelationship*>(farType), usesType}) {
      type->SetOnRefDelete("print(\"lost\");");
      type->SetOnRefUpdate("print(\"updated\");");
    }
  }
  ~LinkedDocumentsFixture() override {
    SetEventInterpreter(previousInterpreter_);
    std::filesystem::remove_all(folder);
  }

  CMetaType* Create(const char* base, const char* name) {
    CMetaType* type = nullptr;
    EXPECT_EQ(plan->CreateType(base, name, type), ERR_NONE) << name;
    return type;
  }

  void Write(const std::string& relative, const std::string& text) {
    const std::filesystem::path path = folder + "/" + relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string Read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string PathOf(const std::string& name) const { return folder + "/" + name; }

  // A new project as the document makes one: an entry link, then the registry's new root.
  CLinkRecord* NewProject(const std::string& name = "untitled") {
    CRemoteHeteroRel& link = document.MakeRootLink(*plan, "Project");
    link.SetName(name);
    CLinkRecord* record = nullptr;
    EXPECT_EQ(store.CreateRemoteDocument(link, record), ERR_NONE);
    if (record == nullptr) return nullptr;
    record->GetTargetDocument()->SetName(name);
    store.ResolveAll();
    return record;
  }

  // Opens the project file at path as the application does: a new entry link with project
  // id 1, its target the root (oid 1), then the registry's open and binding.
  error_t OpenProject(const std::string& path, CLinkRecord*& record, bool edit = true) {
    CRemoteHeteroRel& link = document.MakeRootLink(*plan, "Project");
    link.SetName(path);
    link.SetProjectId(1);
    link.SetTargetOid(1);
    const error_t result = store.OpenDocumentFile(link.GetKey(), "Plan", edit, record, path);
    store.ResolveAll();
    return result;
  }

  // A new child of type under parent, as the document's create operation appends it.
  template <class InstanceClass = CInstance>
  InstanceClass* Add(CMetaType* type, CInstance* parent, const std::string& name = "") {
    CInstance* instance = type->CreateInstance(parent, parent->GetHomeDocument());
    EXPECT_NE(instance, nullptr) << type->GetTypeName();
    if (instance == nullptr) return nullptr;
    parent->AddTail(instance);
    if (!name.empty()) instance->SetName(name);
    return dynamic_cast<InstanceClass*>(instance);
  }

  // A remote relationship of type under parent naming the project file path by key.
  CRemoteRelationship* AddLink(CMetaType* type, CInstance* parent, const std::string& path,
                               std::uint32_t projectId, std::uint32_t targetOid = 1) {
    auto* link = Add<CRemoteRelationship>(type, parent, path);
    if (link == nullptr) return nullptr;
    link->SetRemoteTarget(0, "Project");
    link->SetProjectId(projectId);
    link->SetTargetOid(targetOid);
    return link;
  }

  // Saves record's project into path and lets it go again.
  void SaveAndRelease(CLinkRecord& record, const std::string& path) {
    ASSERT_EQ(store.SaveToFile(record, path), ERR_NONE);
    ASSERT_EQ(store.ReleaseDocument(record.GetTargetDocument()), ERR_NONE);
    document.rootLink.reset();
  }

  // Saves a fresh project with one thing into path and lets it go again.
  void SaveProjectFile(const std::string& path, const std::string& thingName) {
    CLinkRecord* record = NewProject(path);
    ASSERT_NE(record, nullptr);
    Add(thingType, record->GetTargetDocument(), thingName);
    SaveAndRelease(*record, path);
  }

  // Saves a fresh project into path that holds one link to linkedPath as project linkedId, and
  // lets it go again.
  void SaveLinkingProjectFile(const std::string& path, const std::string& linkedPath,
                              std::uint32_t linkedId) {
    CLinkRecord* record = NewProject(path);
    ASSERT_NE(record, nullptr);
    AddLink(linkType, record->GetTargetDocument(), linkedPath, linkedId);
    SaveAndRelease(*record, path);
  }

  int OpenRecords() const {
    int open = 0;
    for (CLinkRecord* record : store.GetRecords()) open += record->GetTargetDocument() ? 1 : 0;
    return open;
  }

  RecordingUserInterface ui;
  RecordingMessageSink sink;
  RecordingStandardOutput out;
  FactoryScope factories;
  CScriptInterpreter interpreter;
  CMetaModelRegistry registry{&interpreter};
  std::string folder;
  CLinkedDocuments store;
  FakeProjectDocument document{store, registry};
  CMetaModel* plan = nullptr;
  CMetaType* thingType = nullptr;
  CMetaRemoteRel* linkType = nullptr;
  CMetaRemoteRel* farType = nullptr;
  CMetaRelationship* usesType = nullptr;

 private:
  CScriptInterpreter* previousInterpreter_;
};

}  // namespace zarn::testing
