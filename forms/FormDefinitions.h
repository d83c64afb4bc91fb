// The forms layer's side of the form definition operations (IFormDefinitions,
// model/define/MetaModelDefinitionForms.h): what a form item holds is set and read here.
#pragma once

#include "model/define/MetaModelDefinitionForms.h"

namespace zarn {

class CFormDefinitions final : public IFormDefinitions {
 public:
  std::unique_ptr<CObject> CreateFormWindow(CMetaModel& owner, const std::string& name) override;
  std::unique_ptr<CObject> CreateDialogForm(standard_form_kind_t kind,
                                            const std::string& name) override;
  // An empty name for what is no form item.
  const std::string& GetFormName(const CObject& form) const override;
  void GetDesignBox(const CObject& form, int& left, int& top, int& right,
                    int& bottom) const override;
  CObject* FindItem(const CObject& container, std::string_view name) const override;
  bool ContainsItem(const CObject& container, const void* item) const override;
  int CountDescendants(const CObject& container) const override;
  form_item_kind_t GetItemKind(const CObject& item) const override;
  // Canvases, sheets and the leaf kinds; null, so 85, for others.
  std::unique_ptr<CObject> CreateItem(CMetaModel& owner, form_item_kind_t kind,
                                      const std::string& name) override;
  bool AddChild(CObject& container, CObject& item) override;
  void SetGeometry(CObject& item, int x, int y, int width, int height) override;
  // The item's Property on its definition.
  bool SetItemProperty(CObject& item, const char* name, const CScriptValue& value,
                       const CScriptValue* second) override;
  bool SetItemExchange(CObject& item, bool toControl, const DataExchangeSpec& spec) override;
  // The form's Property as a definition: 177 for what is no standard dialog form.
  error_t SetDialogFormProperty(CObject& form, const char* name, const CScriptValue& value,
                                const CScriptValue* second) override;
  bool SetDialogFormExchange(CObject& form, bool toForm, const DataExchangeSpec& spec) override;
};

// The one instance the program registers with SetFormDefinitions.
CFormDefinitions& FormItemDefinitions();

}  // namespace zarn
