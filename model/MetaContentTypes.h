// The meta types of contents: TEXT and TEXT_TAG types with their default texts, RICHTEXT types,
// and VALUE types with the value type of their instances.
#pragma once

#include <string>
#include <utility>

#include "model/MetaType.h"
#include "model/PropertyDef.h"

namespace zarn {

// TEXT types; the built-in list-item type "LB_item" is one.
class CMetaText : public CMetaType {
 public:
  CMetaText(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
            CPropertyTable* predefinedTable);

  // The text new instances start with.
  const std::string& GetDefaultText() const { return defaultText_; }
  void SetDefaultText(std::string text) { defaultText_ = std::move(text); }

  CInstance* CreateInstance(CInstance* parent, CInstance* home) override;
  error_t InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                         CInstance* instance, bool set) override;

 private:
  error_t AccessText(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessSize(CScriptValue& value, bool set, CInstance* instance);

  std::string defaultText_;
};

// TEXT_TAG types: texts that can be hidden.
class CMetaTextTag : public CMetaType {
 public:
  CMetaTextTag(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
               CPropertyTable* predefinedTable);

  // The text and visibility new tags start with.
  const std::string& GetDefaultText() const { return defaultText_; }
  void SetDefaultText(std::string text) { defaultText_ = std::move(text); }
  bool IsVisible() const { return visible_ != 0; }
  void SetVisible(bool visible) { visible_ = visible ? 1 : 0; }

  CInstance* CreateInstance(CInstance* parent, CInstance* home) override;
  error_t InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                         CInstance* instance, bool set) override;

 private:
  error_t AccessText(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessSize(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessVisible(CScriptValue& value, bool set, CInstance* instance);

  std::string defaultText_;
  unsigned char visible_ = 1;
};

// RICHTEXT types: instances that hold a formatted text as bytes.
class CMetaRichText : public CMetaType {
 public:
  CMetaRichText(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                CPropertyTable* predefinedTable);

  CInstance* CreateInstance(CInstance* parent, CInstance* home) override;
};

// VALUE types: each instance holds one value of the type's value type.
class CMetaValue : public CMetaType {
 public:
  CMetaValue(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
             CPropertyTable* predefinedTable);

  value_type_t GetValueType() const { return valueType_; }
  void SetValueType(value_type_t type) { valueType_ = type; }

  // The new instance already holds a fresh value of the type's value type.
  CInstance* CreateInstance(CInstance* parent, CInstance* home) override;
  error_t InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                         CInstance* instance, bool set) override;

 private:
  error_t AccessValueType(CScriptValue& value, bool set, CInstance* instance);

  value_type_t valueType_ = SV_INTEGER;
};

}  // namespace zarn
