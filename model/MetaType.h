// CMetaType: one type of a meta-model (its name, kind, parent type, event scripts, menus, user
// properties and computed relationships) and the accessor scheme through which built-in
// properties are read and written. The table-0 accessors live in MetaTypeAccessors.cpp.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/NamedObList.h"
#include "base/OwningObList.h"
#include "base/zARNPLError.h"
#include "model/MetaKind.h"
#include "model/PropertyTable.h"
#include "platform/Object.h"
#include "script/ScriptValue.h"

namespace zarn {

class CInstance;
class CMenuDef;
class CMetaType;
class CScriptInterpreter;
class CScriptProgram;

// What a meta type and its instances ask of the meta-model that holds them. The meta-model
// class implements it; tests give a small one of their own.
class IMetaModel {
 public:
  virtual ~IMetaModel() = default;
  virtual const std::string& GetName() const = 0;
  // The type of that name (exact); null when none.
  virtual CMetaType* FindType(std::string_view name) const = 0;
  // The hidden type of the links through which documents hold projects.
  virtual CMetaType* GetRootLinkType() const = 0;
  // The program in which the meta-model's scripts and its instances' event scripts run.
  virtual CScriptProgram& GetScriptProgram() = 0;
  // The interpreter that loaded the program, which runs those scripts; null when it is the
  // process's event interpreter.
  virtual CScriptInterpreter* GetInterpreter() const { return nullptr; }
  // The menu of that name (exact); null when none.
  virtual CMenuDef* FindMenu(std::string_view name) const = 0;
  virtual std::string GetMenuName(const CMenuDef& menu) const = 0;
};

// The type match of property writes: equal type bits; equal element counts unless the type is
// an open array; for two dimensions, rows both open or of equal length. A value of the unknown
// type on either side always matches.
bool ValueTypeMatches(const CScriptValue& given, const CScriptValue& expected);

// The base of every meta type and the class of OBJECT types. A type copies its parent type's
// settings and user properties when it is created; it finds properties in its own table, then
// in the predefined table of its kind. Kind classes override CreateInstance with their
// instance class and InvokeAccessor with the accessors of their kind's rows, passing the rows
// they do not own to their base class.
class CMetaType : public CObject {
 public:
  // predefinedTable: the registry's table of the kind; null only for the hidden root-link type.
  // Copying the parent's properties may throw std::bad_alloc.
  CMetaType(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
            CPropertyTable* predefinedTable, int kind);
  ~CMetaType() override;
  CMetaType(const CMetaType&) = delete;
  CMetaType& operator=(const CMetaType&) = delete;

  // --- Identity

  const std::string& GetTypeName() const { return typeName_; }
  int GetKind() const { return kind_; }
  CMetaType* GetParentType() const { return parentType_; }
  IMetaModel* GetMetaModel() const { return metaModel_; }
  // True when type is this type or one of its ancestors.
  bool IsKindOf(const CMetaType* type) const;
  bool IsRootLinkType() const;

  // --- Properties

  // The own table first, then the predefined chain; null when neither has the name.
  CPropertyDef* FindProperty(std::string_view name) const;
  // 178 when the name is taken anywhere in the chain; else the own table's AddValue.
  error_t AddValueProperty(std::string_view name, value_type_t type, bool constant,
                           CPropertyDef*& out);
  int GetValueSlotCount() const { return ownTable_.GetValueSlotCount(); }
  // Copies the default of each non-constant user property, in slot order, into the next
  // element of values (as many as fit); the number copied.
  int CollectDefaultValues(std::span<CScriptValue> values) const;
  // The same defaults, not copied: each the type's own value.
  int FindDefaultValues(std::span<const CScriptValue*> defaults) const;
  // The type-level write of the builtin `property`: 177, 179, 182 or the accessor's code.
  // Memory exhaustion in an accessor throws std::bad_alloc.
  error_t SetTypeProperty(std::string_view name, const CScriptValue& value);
  const CPropertyTable& GetOwnTable() const { return ownTable_; }
  CPropertyTable* GetPredefinedTable() const { return predefinedTable_; }

  // --- Computed relationships

  // A new empty computed relationship at the end of the list; null when it cannot be appended.
  // Allocating it may throw std::bad_alloc.
  CNamedObList* AddComputedRel(const std::string& name, int flag);
  // This type's first of that name, else the nearest ancestor's.
  CNamedObList* FindComputedRel(const std::string& name) const;
  bool HasComputedRelName(const std::string& name) const;
  // The list is one of this type's or an ancestor's computed relationships.
  bool OwnsComputedRel(const CNamedObList* list) const;
  const COwningObList& GetComputedRels() const { return computedRels_; }

  // --- Type-level settings

  const std::string& GetOnCreate() const { return onCreate_; }
  const std::string& GetOnDelete() const { return onDelete_; }
  const std::string& GetOnUpdate() const { return onUpdate_; }
  const std::string& GetOnPaste() const { return onPaste_; }
  void SetOnCreate(std::string text) { onCreate_ = std::move(text); }
  void SetOnDelete(std::string text) { onDelete_ = std::move(text); }
  void SetOnUpdate(std::string text) { onUpdate_ = std::move(text); }
  void SetOnPaste(std::string text) { onPaste_ = std::move(text); }
  const std::string& GetDefaultName() const { return defaultName_; }
  void SetDefaultName(std::string name) { defaultName_ = std::move(name); }
  const std::string& GetPrettyName() const { return prettyName_; }
  void SetPrettyName(std::string name) { prettyName_ = std::move(name); }
  const std::string& GetHelpUrl() const { return helpUrl_; }
  void SetHelpUrl(std::string url) { helpUrl_ = std::move(url); }
  bool IsInTree() const { return inTree_ != 0; }
  void SetInTree(bool inTree) { inTree_ = inTree ? 1 : 0; }
  bool IsDeletable() const { return delete_ != 0; }
  void SetDeletable(bool deletable) { delete_ = deletable ? 1 : 0; }
  int GetIcon() const { return icon_; }
  void SetIcon(int icon) { icon_ = icon; }
  CMenuDef* GetTreeMenu() const { return treeMenu_; }
  CMenuDef* GetActionMenu() const { return actionMenu_; }
  void SetTreeMenu(CMenuDef* menu) { treeMenu_ = menu; }
  void SetActionMenu(CMenuDef* menu) { actionMenu_ = menu; }

  // --- The kind's virtual operations

  // A new instance of this type with that parent, owned by the project document of home;
  // null when it cannot be made. Not yet in the parent's child list.
  virtual CInstance* CreateInstance(CInstance* parent, CInstance* home);
  // Resolves the instance's stored references after a read; the instance's result. A kind that
  // adds to it for all its instances says so through ResolvesEveryInstance.
  virtual int ResolveReferences(CInstance* instance, int flags);
  // Whether ResolveReferences has anything to do for instance, just read: the pass after a read
  // visits only those that have, as most instances of a large project hold no reference.
  // Defined in Instance.h.
  bool ResolvesAfterRead(const CInstance& instance) const;
  // Whether it has for every instance of this type, whatever the instance holds.
  virtual bool ResolvesEveryInstance() const { return false; }
  // Starts bringing in what ResolveReferences will change of the instance's targets, so that
  // a pass over a large tree can ask a few instances ahead; changes nothing.
  virtual void PrefetchReferences(CInstance*) {}
  // Runs the accessor that definition names: a get (instance, set false), a set (instance, set
  // true) or a type-level write (no instance, set true). 177 for an accessor no class of this
  // type implements.
  virtual error_t InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                                 CInstance* instance, bool set);

 protected:
  // The accessors of the root table, each for its three cases.
  error_t AccessName(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessPrettyName(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessRoot(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessLoadedRoot(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessParent(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessType(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessAppHelpUrl(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessBeingDeleted(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessModel(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessInTree(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessModified(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessVersion(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessDelete(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessOnCreate(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessOnDelete(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessOnUpdate(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessOnPaste(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessHelpUrl(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessIcon(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessActionMenu(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessTreeMenu(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessIsProperty(CScriptValue& value, bool set, CInstance* instance);

  // The shared shapes of those accessors.
  static error_t PutText(CScriptValue& value, const std::string& text);
  static error_t PutInteger(CScriptValue& value, std::int32_t number);
  static error_t PutInstance(CScriptValue& value, CInstance* instance);
  // A text kept on the type: read on an instance, written at type level.
  static error_t AccessTypeText(std::string& field, CScriptValue& value, bool set,
                                CInstance* instance);
  // A 0/1 flag kept on the type.
  static error_t AccessTypeFlag(unsigned char& field, CScriptValue& value, bool set,
                                CInstance* instance);
  // A menu by name: the meta-model's menu of the value's name, 125 when there is none.
  error_t FindMenuByName(const CScriptValue& value, CMenuDef*& menu) const;
  error_t PutMenuName(CScriptValue& value, const CMenuDef* menu) const;

 private:
  using Accessor = error_t (CMetaType::*)(CScriptValue&, bool, CInstance*);
  static Accessor RootAccessor(PropertyAccessor id);

  std::string onCreate_;
  std::string onDelete_;
  std::string onUpdate_;
  std::string onPaste_;
  std::string defaultName_;
  std::string prettyName_;
  std::string helpUrl_;
  IMetaModel* metaModel_;
  COwningObList computedRels_;
  unsigned char inTree_ = 1;
  unsigned char delete_ = 1;
  CMenuDef* treeMenu_ = nullptr;
  CMenuDef* actionMenu_ = nullptr;
  CPropertyTable ownTable_;
  std::string typeName_;
  int kind_;
  int icon_ = -1;
  CMetaType* parentType_;
  CPropertyTable* predefinedTable_;
};

}  // namespace zarn
