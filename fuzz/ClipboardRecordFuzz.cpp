// Fuzz target for the clipboard record reader, over a meta-model with a diagram type, a node
// type, a link type and a type that is no drawable type (or, built with ZARN_FUZZ_GENERAL, the
// copy of the General sample with every drawable kind in its own class, GeneralFuzzModel.h): a
// record that does not read leaves the diagram as it was and ends in the system's errors or a
// refusal; one that reads resolves its references as a paste does and writes again to a record
// that reads the same entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzMetaModel.h"
#include "app/zARNWin32Doc.h"
#include "diagram/ClipboardRecord.h"
#include "diagram/Diagram.h"
#include "diagram/Drawable.h"
#include "diagram/DrawableTypeFactories.h"
#include "diagram/Link.h"
#include "model/ContentInstances.h"
#include "model/DocumentInstance.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/Relationship.h"
#include "model/files/ProjectFile.h"
#ifdef ZARN_FUZZ_GENERAL
#include "GeneralFuzzModel.h"
#endif

namespace {

using namespace zarn;

#ifdef ZARN_FUZZ_GENERAL
using FuzzModel = GeneralFuzzModel;
#else
struct FuzzModel {
  FuzzModel() {
    RegisterDocumentInstanceFactories();
    RegisterContentInstanceFactories();
    RegisterRelationshipInstanceFactories();
    RegisterDrawableTypeFactories(registry);
    SetInstanceFactory(NODE, &MakePlainNode);
    metaModel = std::make_unique<CMetaModel>("Fuzz", registry, nullptr);
    metaModel->AddUser();
    CMetaType* box = Make("NODE", "Box");
    CPropertyDef* added = nullptr;
    box->AddValueProperty("label", SV_STRING, false, added);
    box->AddValueProperty("size", SV_INTEGER, false, added);
    Make("LINK", "Wire");
    Make("OBJECT", "Thing");
    boardType = Make("DIAGRAM", "Board");
  }
  CMetaType* Make(const char* base, const char* name) {
    return MakeFuzzType(*metaModel, base, name);
  }

  CMetaModelRegistry registry;
  std::unique_ptr<CMetaModel> metaModel;
  CMetaType* boardType = nullptr;
};
#endif

FuzzModel& Model() {
  static FuzzModel* model = new FuzzModel();
  return *model;
}

std::unique_ptr<CDiagram> NewBoard() {
  std::unique_ptr<CInstance> made(Model().boardType->CreateInstance(nullptr, nullptr));
  auto* diagram = dynamic_cast<CDiagram*>(made.get());
  Check(diagram != nullptr);
  made.release();
  return std::unique_ptr<CDiagram>(diagram);
}

std::vector<CDrawable*> Drawables(const std::vector<CInstance*>& pasted) {
  std::vector<CDrawable*> drawables;
  for (CInstance* instance : pasted) {
    CDrawable* drawable = CDrawable::From(instance);
    Check(drawable != nullptr);
    drawables.push_back(drawable);
  }
  return drawables;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<unsigned char> record(data, data + size);
  std::unique_ptr<CDiagram> board = NewBoard();
  PasteOutcome outcome = ReadClipboardRecord(record, *board);
  Check(outcome.error >= ERR_NONE && outcome.error <= ERR_REMOTE_CONNECTION_BROKEN);
  if (outcome.error != ERR_NONE || !outcome.refusal.empty()) {
    Check(outcome.pasted.empty() && board->GetCount() == 0);
    return 0;
  }
  Check(static_cast<int>(outcome.pasted.size()) == board->GetCount());
  CzARNWin32Doc::ResolveReferencesTree(board.get(), outcome.sameProject);
  board->ClearOldOids();
  std::vector<unsigned char> again;
  const zarn::error_t written =
      RunProjectFileWork([&] { again = WriteClipboardRecord(*board, Drawables(outcome.pasted)); });
  Check(written == ERR_NONE);
  std::unique_ptr<CDiagram> second = NewBoard();
  PasteOutcome reread = ReadClipboardRecord(again, *second);
  Check(reread.error == ERR_NONE && reread.refusal.empty());
  Check(reread.pasted.size() == outcome.pasted.size());
  return 0;
}
