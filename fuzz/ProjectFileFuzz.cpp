// Fuzz target for the project-file reader, over a meta-model with a type of every kind built
// (diagrams with nodes and links among them), or, built with ZARN_FUZZ_GENERAL, over the copy of
// the General sample with every drawable kind in its own class (GeneralFuzzModel.h):
// damaged input ends in the system's errors; a file that reads writes back to bytes that read
// and write again the same, and survives binding and release in the registry. Inputs are read
// as a project file in a folder of their own, so BLOB records write their files there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "FuzzMetaModel.h"
#include "base/DataStream.h"
#include "diagram/Drawable.h"
#include "diagram/DrawableTypeFactories.h"
#include "model/ContentInstances.h"
#include "model/DocumentInstance.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/Relationship.h"
#include "model/files/LinkedDocuments.h"
#include "model/KindInstanceSeams.h"
#include "model/files/ProjectFile.h"
#include "platform/MemFile.h"
#include "services/DbInstance.h"
#ifdef ZARN_FUZZ_GENERAL
#include "GeneralFuzzModel.h"
#endif

namespace {

using namespace zarn;

// The folder the inputs are read in as its project file; emptied before each input and gone
// when the fuzzer ends.
const std::string& ProjectFolder() {
  static const std::string folder = NewFuzzFolder("/tmp/zarn-fuzz-project-XXXXXX");
  return folder;
}

std::string ProjectFilePath() { return ProjectFolder() + "/fuzz.zarn"; }

void EmptyProjectFolder() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(ProjectFolder(), ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

#ifdef ZARN_FUZZ_GENERAL
using FuzzModel = GeneralFuzzModel;
#else
// BLOB types: their meta-type class is built elsewhere; the kind's instance class is CBlob.
class BlobType final : public CMetaType {
 public:
  BlobType(const std::string& name, CMetaType* parent, IMetaModel* model, CPropertyTable* table)
      : CMetaType(name, parent, model, table, BLOB) {}
  CInstance* CreateInstance(CInstance* parent, CInstance* home) override {
    return MakeKindInstance(*this, parent, home);
  }
};

std::unique_ptr<CMetaType> MakeBlobType(const std::string& name, CMetaType* parent,
                                        IMetaModel* model, CPropertyTable* table) {
  return std::make_unique<BlobType>(name, parent, model, table);
}

// The meta-model every input is read with: the built-in types and one of each kind.
struct FuzzModel {
  FuzzModel() {
    RegisterDocumentInstanceFactories();
    RegisterContentInstanceFactories();
    RegisterRelationshipInstanceFactories();
    RegisterDrawableTypeFactories(registry);
    RegisterDbInstanceFactories();
    SetInstanceFactory(NODE, &MakePlainNode);
    registry.RegisterTypeFactory(BLOB, MakeBlobType);
    metaModel = std::make_unique<CMetaModel>("Fuzz", registry, nullptr);
    metaModel->AddUser();
    CMetaType* thing = Make("OBJECT", "Thing");
    CPropertyDef* added = nullptr;
    thing->AddValueProperty("size", SV_INTEGER, false, added);
    thing->AddValueProperty("label", SV_STRING, false, added);
    thing->AddValueProperty("ratio", SV_REAL, false, added);
    thing->AddValueProperty("when", SV_DATE, false, added);
    thing->AddValueProperty("ok", SV_BOOL, false, added);
    for (const char* kind : {"TEXT", "TEXT_TAG", "VALUE", "RICHTEXT", "RELATIONSHIP",
                             "REMOTE_HOMO_REL", "REMOTE_HETERO_REL", "TEXTBOX", "BLOB", "DIAGRAM",
                             "NODE", "LINK", "ANIMATION", "WIN_BUTTON"}) {
      Make(kind, (std::string(kind) + "_type").c_str());
    }
    projectType = metaModel->FindType("Project");
  }
  CMetaType* Make(const char* base, const char* name) {
    return MakeFuzzType(*metaModel, base, name);
  }

  CMetaModelRegistry registry;
  std::unique_ptr<CMetaModel> metaModel;
  CMetaType* projectType = nullptr;
};
#endif

FuzzModel& Model() {
  static FuzzModel* model = new FuzzModel();
  return *model;
}

// Reads bytes into a new root; the reader's result.
zarn::error_t ReadInto(const std::vector<unsigned char>& bytes, std::unique_ptr<CInstance>& root) {
  root.reset(Model().projectType->CreateInstance(nullptr, nullptr));
  Check(root != nullptr);
  CMemFile file;
  file.Attach(bytes);
  return ReadProject(file, *root, ProjectFilePath());
}

// Binds what was read in a registry, checks a handle of every instance, and lets it go.
void BindAndRelease(std::unique_ptr<CInstance> root) {
  CLinkedDocuments store;
  Model().metaModel->AddUser();  // the use that the release gives back
  CLinkRecord* record = store.AddRecord(CReferenceKey(1, 0, "Project"), root.get(), 1, true);
  Check(record != nullptr);
  CInstance* document = root.release();
  // Held as the project document's entry link holds its project.
  record->AddReference();
  record->ResolveReferences();
  store.ResolveAll();
  Check(ValidateInstance(store, document, PROJECT) == ERR_NONE);
  for (POSITION position = document->GetHeadPosition(); position;)
    Check(ValidateInstance(store, document->GetNextChild(position), 255) == ERR_NONE);
  record->ReleaseReference();
  // Its own relationships may still hold it: releasing the document lets them go.
  store.ReleaseDocument(document);
  Check(store.FindByTarget(document) == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<unsigned char> bytes(data, data + size);
  EmptyProjectFolder();
  std::unique_ptr<CInstance> root;
  const zarn::error_t result = ReadInto(bytes, root);
  Check(result >= ERR_NONE && result <= ERR_REMOTE_CONNECTION_BROKEN);
  if (result != ERR_NONE) return 0;
  std::vector<unsigned char> once;
  // A BLOB stored without contents names a file that is not there, which a write refuses.
  const zarn::error_t written = RunProjectFileWork([&] { once = ProjectFileBytes(*root); });
  Check(written == ERR_NONE || written == ERR_BLOB_PATH_INVALID);
  if (written != ERR_NONE) {
    BindAndRelease(std::move(root));
    return 0;
  }
  std::unique_ptr<CInstance> again;
  Check(ReadInto(once, again) == ERR_NONE);
  Check(ProjectFileBytes(*again) == once);
  BindAndRelease(std::move(root));
  return 0;
}
