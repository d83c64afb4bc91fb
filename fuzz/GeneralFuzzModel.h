// The meta-model that the project-reading fuzz targets built with ZARN_FUZZ_GENERAL read with:
// fuzz/MetaModels/General, a copy of the sample General with a type of every drawable and
// document kind it lacks, loaded through the definition builtins with the drawable classes the
// program registers; and the project of every kind that seeds those targets.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "diagram/Diagram.h"
#include "diagram/DrawableTypeFactories.h"
#include "diagram/ImageDefinitions.h"
#include "diagram/Link.h"
#include "diagram/ListShape.h"
#include "diagram/Picture.h"
#include "diagram/ShapeDefinitions.h"
#include "diagram/TextDrawable.h"
#include "model/Blob.h"
#include "model/ContentInstances.h"
#include "model/DocumentInstance.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/Relationship.h"
#include "model/define/TdlBuiltins.h"
#include "script/GeneralBuiltins.h"
#include "script/ScriptInterpreter.h"

namespace zarn {

struct GeneralFuzzModel {
  GeneralFuzzModel() {
    RegisterDocumentInstanceFactories();
    RegisterContentInstanceFactories();
    RegisterRelationshipInstanceFactories();
    Check(RegisterGeneralBuiltins(interpreter));
    Check(RegisterTdlBuiltins(interpreter));
    RegisterDrawableTypeFactories(registry);
    RegisterDrawableInstanceFactories();
    RegisterShapeDefinitions();
    RegisterImageDefinitions();
    registry.SetMetaModelsFolder(ZARN_FUZZ_META_MODELS);
    bool created = false;
    metaModel = registry.CreateMetaModel("General", created);
    Check(metaModel != nullptr);
    projectType = metaModel->FindType("Project");
    boardType = metaModel->FindType("Diagram");
    Check(projectType != nullptr && boardType != nullptr);
    rootLink = std::make_unique<CRemoteHeteroRel>(metaModel->GetRootLinkType(), nullptr, nullptr);
  }

  std::unique_ptr<CInstance> NewRoot() {
    return std::unique_ptr<CInstance>(projectType->CreateInstance(nullptr, rootLink.get()));
  }

  // No event interpreter is set: the types' event scripts never run while inputs are read.
  CScriptInterpreter interpreter;
  CMetaModelRegistry registry{&interpreter};
  CMetaModel* metaModel = nullptr;
  CMetaType* projectType = nullptr;
  CMetaType* boardType = nullptr;
  std::unique_ptr<CRemoteHeteroRel> rootLink;
};

// --- The project of every kind

inline CInstance* AddEveryKindChild(GeneralFuzzModel& model, CInstance& parent,
                                    const char* typeName, const char* name) {
  CMetaType* type = model.metaModel->FindType(typeName);
  Check(type != nullptr);
  CInstance* child = type->CreateInstance(&parent, parent.GetHomeDocument());
  Check(child != nullptr);
  parent.AddTail(child);
  child->SetName(name);
  return child;
}

template <typename Drawable>
Drawable& AddEveryKindDrawable(GeneralFuzzModel& model, CInstance& parent, const char* typeName,
                               CIntRect rect) {
  auto* drawable = dynamic_cast<Drawable*>(AddEveryKindChild(model, parent, typeName, typeName));
  Check(drawable != nullptr);
  drawable->SetRect(rect);
  return *drawable;
}

// A project with notes, an address, an attached file and a diagram holding every drawable kind:
// nodes with captions, links with a label, a heading, a picture with a small bitmap, a text area
// and a list box with an item. Its files are made in folder, the working folder, so that the
// attached file's path is a plain relative one.
inline std::unique_ptr<CInstance> MakeEveryKindProject(GeneralFuzzModel& model,
                                                       const std::string& folder) {
  std::filesystem::current_path(folder);
  std::unique_ptr<CInstance> root = model.NewRoot();
  Check(root != nullptr);
  root->SetName("Every kind");
  AddEveryKindChild(model, *root, "Notes", "notes");
  auto* web = dynamic_cast<CUrlInstance*>(AddEveryKindChild(model, *root, "Web", "site"));
  Check(web != nullptr);
  web->SetUrl("https://example.org/a?b=1");
  const std::string attached = "attached.txt";
  std::ofstream(attached, std::ios::binary) << "attached bytes\n";
  auto* blob = dynamic_cast<CBlob*>(AddEveryKindChild(model, *root, "Attachment", "file"));
  Check(blob != nullptr);
  blob->SetFilePath(attached);

  CInstance* sheet = AddEveryKindChild(model, *root, "Diagram", "Main diagram");
  auto& step = AddEveryKindDrawable<CDrawable>(model, *sheet, "Block", {200, 200, 1200, 700});
  AddEveryKindDrawable<CTextDrawable>(model, step, "Caption", {60, 20, 900, 300}).SetText("step");
  auto& choice = AddEveryKindDrawable<CDrawable>(model, *sheet, "Decision", {2000, 200, 3000, 900});
  auto& start = AddEveryKindDrawable<CDrawable>(model, *sheet, "Terminal", {200, 1500, 1200, 1900});
  auto& note = AddEveryKindDrawable<CDrawable>(model, *sheet, "Comment", {2000, 1500, 3000, 2100});
  AddEveryKindDrawable<CTextDrawable>(model, *sheet, "Heading", {200, 2500, 2000, 2800})
      .SetText("Every kind");
  auto& flow = AddEveryKindDrawable<CLink>(model, *sheet, "Flow", {});
  Check(flow.SetPoints({{1200, 450}, {1600, 450}, {2000, 550}}, &step, &choice));
  AddEveryKindDrawable<CTextDrawable>(model, flow, "Label", {100, 50, 500, 200}).SetText("yes");
  auto& association = AddEveryKindDrawable<CLink>(model, *sheet, "Association", {});
  Check(association.SetPoints({{2000, 1800}, {1200, 1700}}, &note, &start));

  const std::string bitmap = folder + "/photo.bmp";
  // Two by two pixels of 24 bits: rows of 8 bytes.
  const unsigned char bmp[70] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                                 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0,
                                 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 255, 0};
  std::ofstream(bitmap, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
  auto& photo = AddEveryKindDrawable<CPicture>(model, *sheet, "Photo", {3500, 200, 4000, 700});
  Check(photo.LoadImage(bitmap) == ERR_NONE);
  AddEveryKindDrawable<CDrawable>(model, *sheet, "Memo", {3500, 1000, 4500, 1600});
  auto& list = AddEveryKindDrawable<CListShape>(model, *sheet, "Choices", {3500, 2000, 4500, 2800});
  CInstance* item = AddEveryKindChild(model, list, "Heading", "item");
  Check(list.AddItem(item));
  return root;
}

}  // namespace zarn
