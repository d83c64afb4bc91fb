// Content meta types: inheritance of their defaults, the accessors of the text, text-tag and
// value rows, and the factory hand-off of new content instances.
#include "model/MetaContentTypes.h"

#include <cstdint>

#include "model/KindAccessors.h"
#include "model/KindInstanceSeams.h"

namespace zarn {
namespace {

// The length of an instance's text in bytes; 87 for an instance of a class without text.
error_t PutTextSize(CScriptValue& value, CInstance* instance) {
  // The interface is asked for at run time, so one helper serves text and text-tag instances
  // alike. Both callers have turned away a null instance and a write before they get here.
  const auto* content = dynamic_cast<const ITextContent*>(instance);
  if (content == nullptr) return ERR_ILLEGAL_TYPE;
  // The count is of bytes, not characters: a text of three characters of which one takes two bytes
  // gives 4.
  const auto size = static_cast<std::int32_t>(content->GetText().size());
  return static_cast<error_t>(value.SetInteger(size));
}

// Only these value types have a name that ValueType reads back.
const char* ValueTypeName(value_type_t type) {
  // SetValueType stores whatever it is given, so a type can hold a value type without a name here.
  // Reading it then gives an empty text, not an error.
  switch (type) {
    case SV_INTEGER: return "int";
    case SV_REAL: return "real";
    case SV_DATE: return "date";
    case SV_CHAR: return "char";
    case SV_STRING: return "string";
    default: return "";
  }
}

}  // namespace

// --- CMetaText ----------------------------------------------------------------------------------

CMetaText::CMetaText(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                     CPropertyTable* predefinedTable)
    : CMetaType(std::move(typeName), parentType, metaModel, predefinedTable, TEXT) {
  // The cast gives null both for no parent and for a parent of another kind, and the default text
  // then stays empty. The text is copied once, so a later change on the parent does not reach
  // types already derived from it.
  if (const auto* parent = dynamic_cast<const CMetaText*>(parentType))
    defaultText_ = parent->defaultText_;
}

// The factory's answer goes back unchanged, so a caller must be ready for null.
CInstance* CMetaText::CreateInstance(CInstance* parent, CInstance* home) {
  return MakeKindInstance(*this, parent, home);
}

error_t CMetaText::InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                                  CInstance* instance, bool set) {
  using A = PropertyAccessor;
  // Each row pairs an accessor id with the member that serves it. A new built-in text property
  // needs a row here, or it falls through to CMetaType.
  static constexpr KindAccessor<CMetaText> kRows[] = {
      {A::kTextText, &CMetaText::AccessText},
      {A::kTextSize, &CMetaText::AccessSize},
  };
  // The accessor id is looked at only for built-in definitions. The others, and built-in ids
  // without a row, are left to the base class.
  if (definition.IsBuiltin()) {
    if (const auto member = FindKindAccessor<CMetaText>(kRows, definition.GetAccessor()))
      return (this->*member)(value, set, instance);
  }
  return CMetaType::InvokeAccessor(definition, value, instance, set);
}

error_t CMetaText::AccessText(CScriptValue& value, bool set, CInstance* instance) {
  using T = ITextContent;
  // The helper gets both places where the text can live: the default on the type, and the getter
  // and setter of the instance.
  return AccessInstanceText(defaultText_, &T::GetText, &T::SetText, value, set, instance);
}

error_t CMetaText::AccessSize(CScriptValue& value, bool set, CInstance* instance) {
  // This test has to come before the one for set: a write on the type is accepted and ignored,
  // while the same write on an instance is an error.
  if (instance == nullptr) return ERR_NONE;  // nothing is kept on the type
  if (set) return ERR_SET_CONSTANT_PROPERTY;
  return PutTextSize(value, instance);
}

// --- CMetaTextTag -------------------------------------------------------------------------------

CMetaTextTag::CMetaTextTag(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                           CPropertyTable* predefinedTable)
    : CMetaType(std::move(typeName), parentType, metaModel, predefinedTable, TEXT_TAG) {
  // Text and visibility are taken over together. Without a text-tag parent the tag type starts
  // with an empty text and visible.
  if (const auto* parent = dynamic_cast<const CMetaTextTag*>(parentType)) {
    defaultText_ = parent->defaultText_;
    visible_ = parent->visible_;
  }
}

CInstance* CMetaTextTag::CreateInstance(CInstance* parent, CInstance* home) {
  return MakeKindInstance(*this, parent, home);
}

error_t CMetaTextTag::InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                                     CInstance* instance, bool set) {
  using A = PropertyAccessor;
  static constexpr KindAccessor<CMetaTextTag> kRows[] = {
      {A::kTextTagText, &CMetaTextTag::AccessText},
      {A::kTextTagSize, &CMetaTextTag::AccessSize},
      {A::kTextTagVisible, &CMetaTextTag::AccessVisible},
  };
  if (definition.IsBuiltin()) {
    // The lookup gives a null member for an id outside the table, and the call then drops to the
    // base class.
    if (const auto member = FindKindAccessor<CMetaTextTag>(kRows, definition.GetAccessor()))
      return (this->*member)(value, set, instance);
  }
  return CMetaType::InvokeAccessor(definition, value, instance, set);
}

error_t CMetaTextTag::AccessText(CScriptValue& value, bool set, CInstance* instance) {
  using T = ITextContent;
  return AccessInstanceText(defaultText_, &T::GetText, &T::SetText, value, set, instance);
}

error_t CMetaTextTag::AccessSize(CScriptValue& value, bool set, CInstance* instance) {
  if (instance == nullptr) return ERR_NONE;
  // The size follows from the text, so it changes only when the text is written.
  if (set) return ERR_SET_CONSTANT_PROPERTY;
  return PutTextSize(value, instance);
}

error_t CMetaTextTag::AccessVisible(CScriptValue& value, bool set, CInstance* instance) {
  if (instance == nullptr) {
    // Any number but 0 counts as visible, and the field holds just 0 or 1: writing 5 or -1 stores
    // 1.
    if (set) visible_ = value.GetInteger() != 0 ? 1 : 0;
    return ERR_NONE;
  }
  // Visibility has an interface apart from the text, so an instance may offer one without the
  // other. One without visibility is refused before anything is read or written.
  auto* tag = dynamic_cast<ITextTagVisibility*>(instance);
  if (tag == nullptr) return ERR_ILLEGAL_TYPE;
  if (set) {
    // This changes the one tag; the default in visible_ stays as it was.
    tag->SetVisible(value.GetInteger() != 0);
    return ERR_NONE;
  }
  return PutInteger(value, tag->IsVisible() ? 1 : 0);
}

// --- CMetaRichText ------------------------------------------------------------------------------

CMetaRichText::CMetaRichText(std::string typeName, CMetaType* parentType,
                             IMetaModel* metaModel, CPropertyTable* predefinedTable)
    : CMetaType(std::move(typeName), parentType, metaModel, predefinedTable, RICHTEXT) {}

CInstance* CMetaRichText::CreateInstance(CInstance* parent, CInstance* home) {
  // RICHTEXT adds no defaults and no rows, so creation is the only step it overrides.
  return MakeKindInstance(*this, parent, home);
}

// --- CMetaValue ---------------------------------------------------------------------------------

CMetaValue::CMetaValue(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                       CPropertyTable* predefinedTable)
    : CMetaType(std::move(typeName), parentType, metaModel, predefinedTable, VALUE) {
  // Without a VALUE parent the type stays at SV_INTEGER, the field's initial value.
  if (const auto* parent = dynamic_cast<const CMetaValue*>(parentType))
    valueType_ = parent->valueType_;
}

CInstance* CMetaValue::CreateInstance(CInstance* parent, CInstance* home) {
  // The instance belongs to this method until it is returned, so the failing path below has to
  // delete it.
  CInstance* instance = MakeKindInstance(*this, parent, home);
  if (instance == nullptr) return nullptr;
  auto* content = dynamic_cast<IValueContent*>(instance);
  if (content == nullptr) {
    // An instance that cannot hold this type's value is no VALUE instance.
    delete instance;
    return nullptr;
  }
  // Retyping comes before the return, so no caller sees the instance with another value type.
  // Instances made earlier are not retyped here when valueType_ changes later.
  content->Retype(valueType_);
  return instance;
}

error_t CMetaValue::InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                                   CInstance* instance, bool set) {
  if (definition.IsBuiltin() && definition.GetAccessor() == PropertyAccessor::kValueValueType)
    return AccessValueType(value, set, instance);
  return CMetaType::InvokeAccessor(definition, value, instance, set);
}

error_t CMetaValue::AccessValueType(CScriptValue& value, bool set, CInstance* instance) {
  if (instance) {
    // The value type belongs to the type, so an instance can read it but not change it. The read
    // answers from valueType_ without asking the instance.
    if (set) return ERR_SET_CONSTANT_PROPERTY;
    return PutText(value, ValueTypeName(valueType_));
  }
  if (!set) return PutText(value, ValueTypeName(valueType_));
  // The name is parsed into a local, so a name that fails returns ERR_INVALID_VALUE_TYPE and
  // leaves valueType_ as it was.
  value_type_t parsed = 0;
  if (!ParseValueTypeName(value.GetString(), parsed, false)) return ERR_INVALID_VALUE_TYPE;
  valueType_ = parsed;
  return ERR_NONE;
}

}  // namespace zarn
