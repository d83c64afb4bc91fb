// CMetaModel: one loaded meta-model, the run-time form of its definition script. It owns its
// meta types (the built-in ones first), menus and toolbars, forms, reports, images, shapes and
// the script program its TML scripts run in, and answers the look-ups and the type factory.
// Loading it is the registry's (MetaModelLoading.cpp).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/OwningObList.h"
#include "base/zARNPLError.h"
#include "model/MenuDef.h"
#include "model/MetaDocumentTypes.h"
#include "model/MetaType.h"
#include "platform/ObList.h"
#include "script/ScriptModel.h"
#include "script/ScriptProgram.h"

namespace zarn {

class CMetaModelRegistry;
class CScriptInterpreter;

// A loaded meta-model. The list holds its meta types (CMetaType) in creation order and owns
// them. Definition scripts reach it through IScriptMetaModel while it loads; meta types and
// instances through IMetaModel and IMetaModelToolBars.
class CMetaModel : public CObList,
                   public IMetaModel,
                   public IMetaModelToolBars,
                   public IScriptMetaModel {
 public:
  // The hidden type of the relationship by which a document holds a project.
  static constexpr std::string_view kRootLinkTypeName = "'#!$&*()@";
  static constexpr std::string_view kListItemTypeName = "LB_item";
  // The meta-model of the built-in start-up project, defined by a fixed text.
  static constexpr std::string_view kStartupName = "__Startup";

  // Makes the built-in types and, with an interpreter, the predefined symbols of its program.
  // Memory exhaustion throws std::bad_alloc.
  CMetaModel(std::string name, CMetaModelRegistry& registry,
             CScriptInterpreter* interpreter);
  ~CMetaModel() override;
  CMetaModel(const CMetaModel&) = delete;
  CMetaModel& operator=(const CMetaModel&) = delete;

  // --- Identity and users

  const std::string& GetName() const override { return name_; }
  // Given by the definition script; written into every project of this meta-model.
  int GetVersion() const { return version_; }
  void SetVersion(int version) { version_ = version; }
  int GetUserCount() const { return userCount_; }
  void AddUser() { ++userCount_; }
  // One user less; at none the meta-model is marked released (never counting below 0), and
  // the Navigator gets its own icons back when it showed this meta-model's.
  void Release();
  bool IsReleased() const { return released_ != 0; }
  // While a script of one of its menu options runs, the purge leaves it for a later purge
  // (the option, its menu and the program all belong to it).
  void Hold() { ++holds_; }
  void LetGo() {
    if (holds_ > 0) --holds_;
  }
  bool IsHeld() const { return holds_ > 0; }
  bool IsOnInitDone() const { return onInitDone_ != 0; }
  void SetOnInitDone() { onInitDone_ = 1; }
  CMetaModelRegistry& GetRegistry() const { return registry_; }

  // --- Types

  CMetaType* GetRootLinkType() const override { return rootLinkType_; }
  CMetaType* GetListItemType() const { return listItemType_; }
  // By type name, exact; null for an empty name. The hidden root-link type is found too.
  CMetaType* FindType(std::string_view name) const override;
  // 89 when FindType finds none.
  error_t GetTypeId(std::string_view name, CMetaType*& out) const;
  // A relationship type (kinds 5 to 8) by its name, else by its inverse name (byInverse then
  // true); null for an empty name or none.
  CMetaType* FindRelationshipType(std::string_view name, bool& byInverse) const;
  // The type whose computed relationships, or an ancestor's, contain list; null when none.
  CMetaType* FindComputedRelOwner(const CNamedObList* list) const;
  // Whether handle (an OID value of a script) is one of this meta-model's types; checked by
  // pointer alone, so a stale or foreign handle is never read.
  bool HasType(const void* handle) const;
  // The same, leaving out the hidden root-link type, which definition scripts cannot define.
  bool HasDefinableType(const void* handle) const;

  // base: a kind keyword (a new root type) or the name of a type to derive from. 89 for an
  // empty name; 143 for a taken name or a keyword; 144 for an unknown base, the root-link
  // type, a database kind or a kind whose class is not registered; 85 when memory runs out.
  error_t CreateType(std::string_view base, std::string_view name, CMetaType*& out);

  // The type-level write of the builtin `property`: 145 for a handle that is no definable
  // type of this meta-model, else the type's own result; 85 when memory runs out.
  error_t SetTypeProperty(void* type, const char* name, const CScriptValue& value) override;

  // --- Menus and toolbars (separate name spaces)

  CMenuDefList& GetMenus() { return menus_; }
  CMenuDefList& GetToolbars() { return toolbars_; }
  CMenuDef* FindMenu(std::string_view name) const override;
  CMenuDef* FindToolBar(std::string_view name) const override;
  std::string GetMenuName(const CMenuDef& menu) const override;

  // --- What the forms, reports and images layers keep here. The lists own their members.

  COwningObList& GetUserForms() { return userForms_; }
  COwningObList& GetStandardForms() { return standardForms_; }
  COwningObList& GetReports() { return reports_; }
  COwningObList& GetNamedImages() { return namedImages_; }
  // A user form, or a standard dialog form, of this meta-model (by pointer).
  bool HasForm(const CObject* form) const;
  bool HasStandardForm(const CObject* form) const;
  // The icons of the Icon property, menu options and toolbar buttons; null until the
  // definition script makes them.
  CObject* GetImageList() const { return imageList_.get(); }
  void SetImageList(std::unique_ptr<CObject> imageList) { imageList_ = std::move(imageList); }
  CObject* GetShapeTable() const { return shapeTable_.get(); }
  void SetShapeTable(std::unique_ptr<CObject> table) { shapeTable_ = std::move(table); }

  // --- The program of its TML scripts and its instances' event scripts

  CScriptProgram& GetScriptProgram() override { return program_; }
  CScriptInterpreter* GetInterpreter() const override;
  // Before a document of this meta-model is created or read: "OnInit.tml.enc" of its folder
  // once per loaded meta-model, then "OnLoad.tml.enc" every time, both in its own program
  // with what they declare kept; nothing for the start-up meta-model. The runs report their
  // own errors; their results are not used.
  void RunStartupScripts(CScriptInterpreter& interpreter);

  // --- Files

  // The meta-models folder, "/" and the name.
  std::string GetFolder() const;
  // Its folder and "help".
  std::string GetHelpFolder() const;
  // page ("/tool.htm", maybe with an "#anchor") becomes the "file://" path of that page in
  // the meta-model's help folder. With check, whether that file (without the anchor) can be
  // opened for reading; else true.
  bool GetHelpPath(std::string& page, bool check) const;

 private:
  void CreateBuiltinTypes();
  // Deletes the types, standard forms, reports, named images and the image list.
  void DeleteDefinitions();
  template <class Visit>
  CMetaType* FindTypeWhere(Visit&& visit) const;

  // Destroyed in reverse order: the shape table first, the user forms last (after the
  // definitions, which the destructor deletes itself).
  COwningObList userForms_;
  CMenuDefList menus_;
  CMenuDefList toolbars_;
  CScriptProgram program_;
  std::unique_ptr<CObject> shapeTable_;
  COwningObList standardForms_;
  COwningObList reports_;
  COwningObList namedImages_;
  std::unique_ptr<CObject> imageList_;

  std::string name_;
  int version_ = 0;
  int userCount_ = 0;
  CMetaType* rootLinkType_ = nullptr;
  CMetaType* listItemType_ = nullptr;
  unsigned char onInitDone_ = 0;
  unsigned char released_ = 0;
  int holds_ = 0;
  CMetaModelRegistry& registry_;
};

}  // namespace zarn
