// The accessor scheme of the base meta type: dispatch of a built-in definition to its accessor,
// and the accessors of the root table that every meta type has.
#include "model/MetaType.h"

#include <algorithm>
#include <iterator>

#include "model/Instance.h"
#include "platform/ProgramFolder.h"

namespace zarn {
namespace {

// Maps a built-in property's accessor id to a member function and runs it for one of three cases:
// a read from an instance, a write to an instance, or a write of the type's own setting when the
// instance is null. InvokeAccessor finds the member through RootAccessor; kind classes that
// override it hand down the rows they do not own. The value parameter is the output of a get and
// the input of a set. Shared shapes below fill it, serve settings kept on the type, and guard rows
// computed from the instance.
struct RootAccessorEntry {
  PropertyAccessor id;
  error_t (CMetaType::*accessor)(CScriptValue&, bool, CInstance*);
};

}  // namespace

// The table sits inside the member function because the accessors it names are protected. An id
// without a row gives null, which InvokeAccessor turns into an error, so a new root property needs
// its row here as well as its accessor.
CMetaType::Accessor CMetaType::RootAccessor(PropertyAccessor id) {
  using A = PropertyAccessor;
  static constexpr RootAccessorEntry kEntries[] = {
      {A::kName, &CMetaType::AccessName},
      {A::kPrettyName, &CMetaType::AccessPrettyName},
      {A::kRoot, &CMetaType::AccessRoot},
      {A::kLoadedRoot, &CMetaType::AccessLoadedRoot},
      {A::kParent, &CMetaType::AccessParent},
      {A::kType, &CMetaType::AccessType},
      {A::kAppHelpUrl, &CMetaType::AccessAppHelpUrl},
      {A::kBeingDeleted, &CMetaType::AccessBeingDeleted},
      {A::kModel, &CMetaType::AccessModel},
      {A::kInTree, &CMetaType::AccessInTree},
      {A::kModified, &CMetaType::AccessModified},
      {A::kVersion, &CMetaType::AccessVersion},
      {A::kDelete, &CMetaType::AccessDelete},
      {A::kOnCreate, &CMetaType::AccessOnCreate},
      {A::kOnDelete, &CMetaType::AccessOnDelete},
      {A::kOnUpdate, &CMetaType::AccessOnUpdate},
      {A::kOnPaste, &CMetaType::AccessOnPaste},
      {A::kHelpUrl, &CMetaType::AccessHelpUrl},
      {A::kIcon, &CMetaType::AccessIcon},
      {A::kActionMenu, &CMetaType::AccessActionMenu},
      {A::kTreeMenu, &CMetaType::AccessTreeMenu},
      {A::kIsProperty, &CMetaType::AccessIsProperty},
  };
  const auto* found = std::find_if(std::begin(kEntries), std::end(kEntries),
                                   [&](const RootAccessorEntry& e) { return e.id == id; });
  return found == std::end(kEntries) ? nullptr : found->accessor;
}

error_t CMetaType::InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                                  CInstance* instance, bool set) {
  // User properties have no accessor to run, so they are refused before their accessor id is
  // looked at.
  if (!definition.IsBuiltin()) return ERR_INVALID_PROPERTY_NAME;
  const Accessor accessor = RootAccessor(definition.GetAccessor());
  // A row of a kind whose class is not this type's: nothing here implements it.
  if (accessor == nullptr) return ERR_INVALID_PROPERTY_NAME;
  // The accessors take set before instance, the reverse of this function's own order.
  return (this->*accessor)(value, set, instance);
}

// --- Shared shapes -----------------------------------------------------------------------------

error_t CMetaType::PutText(CScriptValue& value, const std::string& text) {
  // The text passes as a C string, so it ends at the first embedded null character. Success is
  // judged by the type the value has afterwards: if it did not become a string, the caller gets
  // ERR_MEMORY.
  value.SetString(text.c_str());
  return value.IsString() ? ERR_NONE : ERR_MEMORY;
}

error_t CMetaType::PutInteger(CScriptValue& value, std::int32_t number) {
  return static_cast<error_t>(value.SetInteger(number));
}

error_t CMetaType::PutInstance(CScriptValue& value, CInstance* instance) {
  return static_cast<error_t>(value.SetOid(instance));
}

error_t CMetaType::AccessTypeText(std::string& field, CScriptValue& value, bool set,
                                  CInstance* instance) {
  // Without an instance a set replaces the type's text, while a get reports success and leaves
  // value as it was. With one, the text can be read but not changed, so what an instance shows is
  // its type's current setting.
  if (instance == nullptr) {
    if (set) field = value.GetString();
    return ERR_NONE;
  }
  if (set) return ERR_SET_CONSTANT_PROPERTY;
  return PutText(value, field);
}

error_t CMetaType::AccessTypeFlag(unsigned char& field, CScriptValue& value, bool set,
                                  CInstance* instance) {
  if (instance == nullptr) {
    // Any non-zero number is stored as 1, so writing -5 reads back as 1 and writing 0 as 0.
    if (set) field = value.GetInteger() != 0 ? 1 : 0;
    return ERR_NONE;
  }
  if (set) return ERR_SET_CONSTANT_PROPERTY;
  return PutInteger(value, field);
}

error_t CMetaType::FindMenuByName(const CScriptValue& value, CMenuDef*& menu) const {
  // The out parameter is overwritten on failure too: it becomes null when there is no meta-model
  // or no menu of that name. Callers therefore look up into a local and store it after the error
  // check.
  menu = metaModel_ ? metaModel_->FindMenu(value.GetString()) : nullptr;
  return menu ? ERR_NONE : ERR_UNKNOWN_MENU_NAME;
}

error_t CMetaType::PutMenuName(CScriptValue& value, const CMenuDef* menu) const {
  // The name comes from the meta-model, not from the menu itself, so a missing model reads as
  // empty text just as a missing menu does.
  if (menu == nullptr || metaModel_ == nullptr) return PutText(value, std::string());
  return PutText(value, metaModel_->GetMenuName(*menu));
}

// --- The root table ----------------------------------------------------------------------------

error_t CMetaType::AccessName(CScriptValue& value, bool set, CInstance* instance) {
  // A type-level write changes the default name, not the type name by which the type itself is
  // known. With an instance, both directions work on that instance's own name.
  if (instance == nullptr) {
    if (set) defaultName_ = value.GetString();
    return ERR_NONE;
  }
  if (!set) return PutText(value, instance->GetName());
  instance->SetName(value.GetString());
  return ERR_NONE;
}

error_t CMetaType::AccessPrettyName(CScriptValue& value, bool set, CInstance* instance) {
  // Differs from AccessTypeText in one case: a write through an instance returns ERR_NONE instead
  // of ERR_SET_CONSTANT_PROPERTY.
  if (instance == nullptr) {
    if (set) prettyName_ = value.GetString();
    return ERR_NONE;
  }
  // Kept on the type: an instance's write is accepted and changes nothing.
  return set ? ERR_NONE : PutText(value, prettyName_);
}

namespace {

// A read-only row computed from the instance; its type-level write does nothing.
template <typename Read>
error_t ReadFromInstance(bool set, CInstance* instance, Read read) {
  // This test comes first, so a type-level call succeeds even with set true, while a write through
  // an instance is refused. Past both tests the instance is non-null, which lets read take it by
  // reference.
  if (instance == nullptr) return ERR_NONE;
  if (set) return ERR_SET_CONSTANT_PROPERTY;
  return read(*instance);
}

}  // namespace

// Yields the enclosing document, whereas AccessLoadedRoot asks for the top one; keep the two calls
// distinct.
error_t CMetaType::AccessRoot(CScriptValue& value, bool set, CInstance* instance) {
  return ReadFromInstance(set, instance, [&](CInstance& i) {
    return PutInstance(value, i.GetEnclosingDocument());
  });
}

error_t CMetaType::AccessLoadedRoot(CScriptValue& value, bool set, CInstance* instance) {
  return ReadFromInstance(set, instance,
                          [&](CInstance& i) { return PutInstance(value, i.GetTopDocument()); });
}

error_t CMetaType::AccessParent(CScriptValue& value, bool set, CInstance* instance) {
  return ReadFromInstance(set, instance,
                          [&](CInstance& i) { return PutInstance(value, i.GetParent()); });
}

// The name is taken from the instance's own meta type, not from the type this accessor was called
// on.
error_t CMetaType::AccessType(CScriptValue& value, bool set, CInstance* instance) {
  return ReadFromInstance(set, instance, [&](CInstance& i) {
    return PutText(value, i.GetMetaType()->GetTypeName());
  });
}

// The instance only selects the read case: the result is the "help" path under the program folder,
// unrelated to the helpUrl_ text that AccessHelpUrl serves.
error_t CMetaType::AccessAppHelpUrl(CScriptValue& value, bool set, CInstance* instance) {
  return ReadFromInstance(set, instance, [&](CInstance&) {
    return PutText(value, JoinPath(ProgramFolder(), "help"));
  });
}

error_t CMetaType::AccessBeingDeleted(CScriptValue& value, bool set, CInstance* instance) {
  return ReadFromInstance(set, instance,
                          [&](CInstance& i) { return PutInteger(value, i.IsDeleted() ? 1 : 0); });
}

error_t CMetaType::AccessModel(CScriptValue& value, bool set, CInstance* instance) {
  return ReadFromInstance(set, instance, [&](CInstance&) {
    return PutText(value, metaModel_ ? metaModel_->GetName() : std::string());
  });
}

error_t CMetaType::AccessModified(CScriptValue& value, bool set, CInstance* instance) {
  return ReadFromInstance(set, instance, [&](CInstance& i) {
    return PutInteger(value, i.IsDocumentModified() ? 1 : 0);
  });
}

error_t CMetaType::AccessVersion(CScriptValue& value, bool set, CInstance* instance) {
  return ReadFromInstance(set, instance, [&](CInstance& i) {
    return PutInteger(value, static_cast<std::int32_t>(i.GetVersion()));
  });
}

// Despite the row's name, the answer is whether the instance is referenced, as 1 or 0.
error_t CMetaType::AccessIsProperty(CScriptValue& value, bool set, CInstance* instance) {
  return ReadFromInstance(set, instance, [&](CInstance& i) {
    return PutInteger(value, i.IsReferenced() ? 1 : 0);
  });
}

// The flag starts at 1 on a new CMetaType. It belongs to the type, so one type-level write changes
// what its instances read.
error_t CMetaType::AccessInTree(CScriptValue& value, bool set, CInstance* instance) {
  return AccessTypeFlag(inTree_, value, set, instance);
}
error_t CMetaType::AccessDelete(CScriptValue& value, bool set, CInstance* instance) {
  return AccessTypeFlag(delete_, value, set, instance);
}
error_t CMetaType::AccessOnCreate(CScriptValue& value, bool set, CInstance* instance) {
  return AccessTypeText(onCreate_, value, set, instance);
}
error_t CMetaType::AccessOnDelete(CScriptValue& value, bool set, CInstance* instance) {
  return AccessTypeText(onDelete_, value, set, instance);
}
error_t CMetaType::AccessOnUpdate(CScriptValue& value, bool set, CInstance* instance) {
  return AccessTypeText(onUpdate_, value, set, instance);
}
error_t CMetaType::AccessOnPaste(CScriptValue& value, bool set, CInstance* instance) {
  return AccessTypeText(onPaste_, value, set, instance);
}
error_t CMetaType::AccessHelpUrl(CScriptValue& value, bool set, CInstance* instance) {
  return AccessTypeText(helpUrl_, value, set, instance);
}

// The type's icon_ is written here but not consulted for an instance, whose GetIcon supplies the
// number. An instance's write leaves the type's icon alone.
error_t CMetaType::AccessIcon(CScriptValue& value, bool set, CInstance* instance) {
  if (instance == nullptr) {
    if (set) icon_ = value.GetInteger();
    return ERR_NONE;
  }
  if (!set) return PutInteger(value, instance->GetIcon());
  instance->SetIcon(value.GetInteger());
  return ERR_NONE;
}

error_t CMetaType::AccessActionMenu(CScriptValue& value, bool set, CInstance* instance) {
  // Unlike the text and flag settings, a get without an instance does fill value here, with the
  // name of the type's own menu.
  if (!set) return PutMenuName(value, instance ? instance->GetActionMenu() : actionMenu_);
  CMenuDef* menu = nullptr;
  // An unknown name returns before anything is stored, so the previous menu stays. As a null menu
  // is an error too, this path can replace a menu but not clear it.
  if (const error_t error = FindMenuByName(value, menu)) return error;
  if (instance)
    instance->SetActionMenu(menu);
  else
    actionMenu_ = menu;
  return ERR_NONE;
}

// Follows the same steps as AccessActionMenu on the tree menu; a change to the lookup or error
// order there belongs here too.
error_t CMetaType::AccessTreeMenu(CScriptValue& value, bool set, CInstance* instance) {
  if (!set) return PutMenuName(value, instance ? instance->GetTreeMenu() : treeMenu_);
  CMenuDef* menu = nullptr;
  if (const error_t error = FindMenuByName(value, menu)) return error;
  if (instance)
    instance->SetTreeMenu(menu);
  else
    treeMenu_ = menu;
  return ERR_NONE;
}

}  // namespace zarn
