// Fuzz target for the XML project reader: any bytes as a file to import into a project of a
// small meta-model with every instance class of the model and diagrams with nodes and links,
// or, built with ZARN_FUZZ_GENERAL, of the copy of the General sample with every drawable kind
// in its own class (GeneralFuzzModel.h).
// Damaged input may only end in the reader's own errors; a project that was read is exported,
// read again and exported again, and the two exports must agree (the root's counter aside,
// which every read raises).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzMetaModel.h"
#include "base/XmlStream.h"
#include "diagram/Drawable.h"
#include "diagram/DrawableTypeFactories.h"
#include "model/DocumentInstance.h"
#include "model/Instance.h"
#include "model/KindInstanceSeams.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/Relationship.h"
#include "model/files/XmlProject.h"
#include "platform/MemFile.h"
#include "services/DbInstance.h"
#ifdef ZARN_FUZZ_GENERAL
#include "GeneralFuzzModel.h"
#endif

namespace {

using namespace zarn;

#ifdef ZARN_FUZZ_GENERAL
using FuzzModel = GeneralFuzzModel;
#else
// The kinds whose meta-type classes the model does not build make their instances this way.
class KindFactoryType final : public CMetaType {
 public:
  KindFactoryType(const std::string& name, IMetaModel* model, CPropertyTable* table, int kind)
      : CMetaType(name, nullptr, model, table, kind) {}
  CInstance* CreateInstance(CInstance* parent, CInstance* home) override {
    return MakeKindInstance(*this, parent, home);
  }
};

struct FuzzModel {
  FuzzModel() : model("Fuzz", registry, nullptr) {
    RegisterDrawableTypeFactories(registry);
    RegisterDbInstanceFactories();
    SetInstanceFactory(NODE, &MakePlainNode);
    CMetaType* out = nullptr;
    const char* types[][2] = {{"OBJECT", "Thing"}, {"OBJECT", "Part"}, {"TEXTBOX", "Page"},
                              {"TEXT", "Note"},    {"TEXT_TAG", "Tag"}, {"VALUE", "Amount"},
                              {"RICHTEXT", "Rich"}, {"DIAGRAM", "Sheet"}, {"NODE", "Box"},
                              {"LINK", "Line"},    {"ANIMATION", "Spinner"},
                              {"WIN_BUTTON", "Go"}};
    for (const auto& type : types) Check(model.CreateType(type[0], type[1], out) == ERR_NONE);
    CMetaType* thing = model.FindType("Thing");
    CPropertyDef* definition = nullptr;
    Check(thing->AddValueProperty("count", SV_INTEGER, false, definition) == ERR_NONE);
    Check(thing->AddValueProperty("label", SV_STRING, false, definition) == ERR_NONE);
    Check(thing->AddValueProperty("ratio", SV_REAL, false, definition) == ERR_NONE);
    Check(thing->AddValueProperty("when", SV_DATE, false, definition) == ERR_NONE);
    const value_type_t flags = SV_OPEN | (SV_BOOL << SV_ARRAY_SHIFT);
    Check(thing->AddValueProperty("flags", flags, false, definition) == ERR_NONE);
    Check(thing->AddValueProperty("initial", SV_CHAR, false, definition) == ERR_NONE);
    Check(thing->AddValueProperty("part", SV_OID, false, definition) == ERR_NONE);
    definition->GetValue()->SetOid(model.FindType("Part"));
    CMetaType* note = model.FindType("Note");
    Check(note->AddValueProperty("n", SV_INTEGER, false, definition) == ERR_NONE);
    const std::pair<const char*, int> kinds[] = {
        {"Attachment", BLOB}, {"Web", URL}, {"Run", EMBEDDED_REL}};
    for (const auto& [name, kind] : kinds)
      model.AddTail(new KindFactoryType(name, &model, registry.GetTableOfKind(kind), kind));
    rootLink = std::make_unique<CRemoteHeteroRel>(model.GetRootLinkType(), nullptr, nullptr);
  }

  std::unique_ptr<CInstance> NewRoot() {
    return std::unique_ptr<CInstance>(
        model.FindType("Project")->CreateInstance(nullptr, rootLink.get()));
  }

  CMetaModelRegistry registry;
  CMetaModel model;
  std::unique_ptr<CRemoteHeteroRel> rootLink;
};
#endif

FuzzModel& Model() {
  static FuzzModel* model = new FuzzModel;
  return *model;
}

// Reads bytes as an imported file into a new root; null when the reader refused them.
std::unique_ptr<CInstance> Read(const std::string& bytes, bool mustRead) {
  CMemFile file;
  file.Attach(std::vector<unsigned char>(bytes.begin(), bytes.end()));
  CXmlStream xml;
  Check(xml.Open(&file, CArchive::load) == ERR_NONE);
  std::string name;
  zarn::error_t result = ReadProjectXmlHeader(xml, name);
  std::unique_ptr<CInstance> root;
  if (result == ERR_NONE) {
    root = Model().NewRoot();
    Check(root != nullptr);
    result = ReadProjectXmlRoot(xml, *root);
  }
  if (mustRead) Check(result == ERR_NONE);
  // A picture's bitmap that does not read is its own 107.
  Check(result == ERR_NONE || result == ERR_INVALID_XML || result == ERR_MISSING_META_MODEL ||
        result == ERR_UNKNOWN_META_TYPE_NAME || result == ERR_CREATION ||
        result == ERR_BAD_IMAGE_FORMAT);
  if (result != ERR_NONE) return nullptr;
  // As the document does after a read: every stored reference is looked up.
  std::vector<CInstance*> pending{root.get()};
  while (!pending.empty()) {
    CInstance* instance = pending.back();
    pending.pop_back();
    instance->GetMetaType()->ResolveReferences(instance, 1);
    for (POSITION pos = instance->GetHeadPosition(); pos;)
      pending.push_back(instance->GetNextChild(pos));
  }
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<CInstance> first =
      Read(std::string(reinterpret_cast<const char*>(data), size), false);
  if (first == nullptr) return 0;
  const std::string exported = ProjectXmlText(*first);
  std::unique_ptr<CInstance> second = Read(exported, true);
  auto* firstRoot = dynamic_cast<CDocumentInstance*>(first.get());
  auto* secondRoot = dynamic_cast<CDocumentInstance*>(second.get());
  Check(firstRoot != nullptr && secondRoot != nullptr);
  secondRoot->SetNextOid(firstRoot->GetNextOid());
  Check(ProjectXmlText(*second) == exported);
  return 0;
}
