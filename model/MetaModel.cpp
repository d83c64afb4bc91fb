// The meta-model: its built-in types, the look-ups over what it owns, the type factory behind
// create_type, its users and the paths of its folder.
#include "model/MetaModel.h"

#include <cassert>
#include <cstdio>
#include <new>

#include "model/MetaKind.h"
#include "model/MetaModelRegistry.h"
#include "model/MetaRelationshipTypes.h"
#include "platform/ProgramFolder.h"
#include "script/ScriptInterpreter.h"

namespace zarn {
namespace {

struct BuiltinType {
  std::string_view name;
  meta_kind_t kind;
};

// In the order of the type list. The first, the hidden root-link type, has no predefined
// table.
constexpr BuiltinType kBuiltinTypes[] = {
    {CMetaModel::kRootLinkTypeName, REMOTE_HETERO_REL},
    {"Project", PROJECT},
    {CMetaModel::kListItemTypeName, TEXT},
    {"REMOTE_HETERO_REL", REMOTE_HETERO_REL},
    {"REMOTE_HOMO_REL", REMOTE_HOMO_REL},
    {"LOCAL_REL", RELATIONSHIP},
    {"zARN_Help", TEXTBOX},
    {"DB", DB},
    {"DB_TABLE", DB_TABLE},
    {"DB_COLUMN", DB_COLUMN},
    {"DB_FK_REL", RELATIONSHIP},
    {"DB_INDEX_REL", RELATIONSHIP},
    {"DB_INDEX", OBJECT},
};

// The kinds that exist only as built-in types: the database extraction fills them.
constexpr bool IsBuiltinOnlyKind(int kind) {
  // CreateType refuses these kinds, for a keyword and for a parent type alike; CreateBuiltinTypes
  // does not ask.
  return kind == DB || kind == DB_TABLE || kind == DB_COLUMN;
}

}  // namespace

CMetaModel::CMetaModel(std::string name, CMetaModelRegistry& registry,
                       CScriptInterpreter* interpreter)
    : name_(std::move(name)), registry_(registry) {
  try {
    CreateBuiltinTypes();
  } catch (...) {
    // The list does not own what it holds: without this the types made so far would leak.
    DeleteDefinitions();
    throw;
  }
  if (interpreter != nullptr) interpreter->DefinePredefinedSymbols(program_);
}

CMetaModel::~CMetaModel() { DeleteDefinitions(); }

// Every built-in type is made with a null parent, so none inherits from another.
void CMetaModel::CreateBuiltinTypes() {
  for (const BuiltinType& builtin : kBuiltinTypes) {
    const bool rootLink = builtin.name == kRootLinkTypeName;
    CPropertyTable* table = rootLink ? nullptr : registry_.GetTableOfKind(builtin.kind);
    const MetaTypeFactory factory = registry_.GetTypeFactory(builtin.kind);
    // Where NDEBUG removes the assert, a missing factory yields a plain CMetaType that reports the
    // right kind but fails casts to the kind's own class.
    assert(factory != nullptr && "every kind of a built-in type has its class registered");
    std::unique_ptr<CMetaType> type =
        factory ? factory(std::string(builtin.name), nullptr, this, table)
                : std::make_unique<CMetaType>(std::string(builtin.name), nullptr, this, table,
                                              builtin.kind);
    // These two pointers only refer to types that the list owns, and DeleteDefinitions clears
    // them.
    if (rootLink) rootLinkType_ = type.get();
    if (builtin.name == kListItemTypeName) listItemType_ = type.get();
    if (builtin.name == "zARN_Help") {
      type->SetInTree(false);
      type->SetDeletable(false);
    }
    // Ownership is given up only after the list has taken the type. If AddTail throws, the
    // unique_ptr frees this type and the constructor's handler deletes the earlier ones.
    AddTail(type.get());
    type.release();
  }
}

// Must also cope with a partly filled list, since the constructor calls it when making the
// built-in types fails.
void CMetaModel::DeleteDefinitions() {
  DeleteMembers(*this);
  rootLinkType_ = nullptr;
  listItemType_ = nullptr;
  DeleteMembers(standardForms_);
  DeleteMembers(reports_);
  DeleteMembers(namedImages_);
  imageList_.reset();
}

void CMetaModel::Release() {
  if (userCount_ > 0) --userCount_;
  // The released mark limits the registry's notice to one. With one user the first call drops the
  // count to 0 and notifies; a second call finds 0 and the mark, and returns.
  if (userCount_ > 0 || released_) return;
  released_ = 1;
  registry_.MetaModelReleased(*this);
}

// --- Look-ups -------------------------------------------------------------------------------

template <class Visit>
CMetaType* CMetaModel::FindTypeWhere(Visit&& visit) const {
  // GetNext itself moves the position on, so the loop has no step of its own. The first match in
  // creation order wins.
  for (POSITION position = GetHeadPosition(); position != nullptr;) {
    // Only meta types are ever appended to the list.
    auto* type = static_cast<CMetaType*>(GetNext(position));
    if (visit(*type)) return type;
  }
  return nullptr;
}

CMetaType* CMetaModel::FindType(std::string_view name) const {
  if (name.empty()) return nullptr;
  return FindTypeWhere([&](const CMetaType& type) { return type.GetTypeName() == name; });
}

error_t CMetaModel::GetTypeId(std::string_view name, CMetaType*& out) const {
  // On failure out is overwritten with null, not left alone.
  out = FindType(name);
  return out ? ERR_NONE : ERR_INVALID_META_NAME;
}

CMetaType* CMetaModel::FindRelationshipType(std::string_view name, bool& byInverse) const {
  byInverse = false;
  if (name.empty()) return nullptr;
  // A full pass over the type names comes before any inverse name. If an early type has the
  // inverse "owns" and a later one is named "owns", the later one is returned and byInverse stays
  // false.
  if (CMetaType* found = FindTypeWhere([&](const CMetaType& type) {
        return IsRelationshipKind(type.GetKind()) && type.GetTypeName() == name;
      })) {
    return found;
  }
  // The empty name was refused above, so it cannot match a relationship type whose inverse name is
  // empty.
  CMetaType* found = FindTypeWhere([&](const CMetaType& type) {
    const auto* relationship = dynamic_cast<const CMetaRelationship*>(&type);
    return relationship != nullptr && relationship->GetInverseName() == name;
  });
  byInverse = found != nullptr;
  return found;
}

CMetaType* CMetaModel::FindComputedRelOwner(const CNamedObList* list) const {
  if (list == nullptr) return nullptr;
  return FindTypeWhere([&](const CMetaType& type) { return type.OwnsComputedRel(list); });
}

bool CMetaModel::HasType(const void* handle) const {
  if (handle == nullptr) return false;
  return FindTypeWhere([&](const CMetaType& type) {
           // Addresses are compared as those of the CMetaType part, so a handle must have been
           // made from a CMetaType pointer.
           return static_cast<const void*>(&type) == handle;
         }) != nullptr;
}

bool CMetaModel::HasDefinableType(const void* handle) const {
  return handle != rootLinkType_ && HasType(handle);
}

CMenuDef* CMetaModel::FindMenu(std::string_view name) const {
  return menus_.FindDefinition(name);
}

CMenuDef* CMetaModel::FindToolBar(std::string_view name) const {
  return toolbars_.FindDefinition(name);
}

std::string CMetaModel::GetMenuName(const CMenuDef& menu) const { return menu.GetName(); }

CScriptInterpreter* CMetaModel::GetInterpreter() const { return registry_.GetInterpreter(); }

bool CMetaModel::HasForm(const CObject* form) const {
  return form != nullptr && userForms_.Find(form) != nullptr;
}

bool CMetaModel::HasStandardForm(const CObject* form) const {
  return form != nullptr && standardForms_.Find(form) != nullptr;
}

// --- Type factory ---------------------------------------------------------------------------

error_t CMetaModel::CreateType(std::string_view base, std::string_view name, CMetaType*& out) {
  out = nullptr;
  if (name.empty()) return ERR_INVALID_META_NAME;
  meta_kind_t kind{};
  // The kind parsed here is not used: a hit returns at once, and otherwise kind is set below from
  // base or from the parent.
  if (FindType(name) != nullptr || ParseMetaKind(name, kind)) return ERR_META_NAME_EXISTS;
  CMetaType* parent = nullptr;
  // Keywords go before type names. The base "REMOTE_HOMO_REL" gives a root type without a parent
  // although a built-in type has that name, while "LOCAL_REL" is no keyword and so derives from
  // the built-in type.
  if (!ParseMetaKind(base, kind)) {
    parent = FindType(base);
    if (parent == nullptr || parent == rootLinkType_) return ERR_UNKNOWN_CLASS_NAME;
    // A derived type takes its parent's kind, which then selects both the factory and the
    // predefined table.
    kind = static_cast<meta_kind_t>(parent->GetKind());
  }
  // A database type made here would be a type that nothing fills; saying so beats handing
  // the script a null type with success.
  if (IsBuiltinOnlyKind(kind)) return ERR_UNKNOWN_CLASS_NAME;
  const MetaTypeFactory factory = registry_.GetTypeFactory(kind);
  if (factory == nullptr) return ERR_UNKNOWN_CLASS_NAME;
  // Only memory exhaustion becomes an error code; any other exception passes through. In either
  // case out is still null, because it is set after the list has taken the type.
  try {
    std::unique_ptr<CMetaType> type =
        factory(std::string(name), parent, this, registry_.GetTableOfKind(kind));
    AddTail(type.get());
    out = type.release();
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
  return ERR_NONE;
}

error_t CMetaModel::SetTypeProperty(void* type, const char* name, const CScriptValue& value) {
  // This check must stay ahead of the cast below, which trusts the handle to point to a live
  // CMetaType.
  if (!HasDefinableType(type)) return ERR_ILLEGAL_META_TYPE;
  try {
    return static_cast<CMetaType*>(type)->SetTypeProperty(name != nullptr ? name : "", value);
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
}

// --- Files ----------------------------------------------------------------------------------

std::string CMetaModel::GetFolder() const {
  return JoinPath(registry_.GetMetaModelsFolder(), name_);
}

std::string CMetaModel::GetHelpFolder() const { return JoinPath(GetFolder(), "help"); }

bool CMetaModel::GetHelpPath(std::string& page, bool check) const {
  const std::string folder = GetHelpFolder();
  // The file is looked up before page is rewritten, as the check needs the path relative to the
  // help folder. Without check the disk is not touched.
  const bool found = !check || PageFileExists(folder, page);
  // The page is rewritten even when the file was not found. Passing the result in again would put
  // the prefix on twice, so each call needs the relative page.
  page = "file://" + folder + NormalizePath(page);
  return found;
}

}  // namespace zarn
