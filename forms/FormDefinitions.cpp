// The form definition operations over form items.
#include "forms/FormDefinitions.h"

#include "forms/FormItem.h"
#include "script/ScriptValue.h"

namespace zarn {
namespace {

// Every user form and item that the definitions hold was made here, as a form item.
const CFormItem* AsItem(const CObject& object) { return dynamic_cast<const CFormItem*>(&object); }
CFormItem* AsItem(CObject& object) { return dynamic_cast<CFormItem*>(&object); }

}  // namespace

CFormDefinitions& FormItemDefinitions() {
  static CFormDefinitions definitions;
  return definitions;
}

std::unique_ptr<CObject> CFormDefinitions::CreateFormWindow(CMetaModel&, const std::string&) {
  return nullptr;
}

std::unique_ptr<CObject> CFormDefinitions::CreateDialogForm(standard_form_kind_t,
                                                            const std::string&) {
  return nullptr;
}

const std::string& CFormDefinitions::GetFormName(const CObject& form) const {
  static const std::string kNone;
  const CFormItem* item = AsItem(form);
  return item != nullptr ? item->GetName() : kNone;
}

void CFormDefinitions::GetDesignBox(const CObject& form, int& left, int& top, int& right,
                                    int& bottom) const {
  CRect box;
  if (const CFormItem* item = AsItem(form)) item->GetBox(&box);
  left = box.left;
  top = box.top;
  right = box.right;
  bottom = box.bottom;
}

CObject* CFormDefinitions::FindItem(const CObject&, std::string_view) const { return nullptr; }

bool CFormDefinitions::ContainsItem(const CObject&, const void*) const { return false; }

int CFormDefinitions::CountDescendants(const CObject&) const { return 0; }

form_item_kind_t CFormDefinitions::GetItemKind(const CObject& item) const {
  const CFormItem* formItem = AsItem(item);
  return formItem != nullptr ? formItem->GetKind() : FORM_ITEM_WINDOW;
}

std::unique_ptr<CObject> CFormDefinitions::CreateItem(CMetaModel&, form_item_kind_t,
                                                      const std::string&) {
  return nullptr;
}

bool CFormDefinitions::AddChild(CObject&, CObject&) { return false; }

void CFormDefinitions::SetGeometry(CObject& item, int x, int y, int width, int height) {
  if (CFormItem* formItem = AsItem(item)) formItem->SetGeometry(x, y, width, height);
}

bool CFormDefinitions::SetItemProperty(CObject& item, const char* name,
                                       const CScriptValue& value, const CScriptValue* second) {
  CFormItem* formItem = AsItem(item);
  if (formItem == nullptr) return false;
  // Property takes the value by reference for its reads; a definition set never changes it.
  CScriptValue copy(value);
  return formItem->Property(name, copy, second, nullptr, true);
}

bool CFormDefinitions::SetItemExchange(CObject& item, bool toControl,
                                       const DataExchangeSpec& spec) {
  CFormItem* formItem = AsItem(item);
  if (formItem == nullptr) return false;
  return toControl ? formItem->SetToDX(spec.property, spec.objectPath, spec.collectionStep,
                                       spec.elementType)
                   : formItem->SetFromDX(spec.property, spec.objectPath, spec.collectionStep,
                                         spec.elementType);
}

error_t CFormDefinitions::SetDialogFormProperty(CObject&, const char*, const CScriptValue&,
                                                const CScriptValue*) {
  return ERR_INVALID_PROPERTY_NAME;
}

bool CFormDefinitions::SetDialogFormExchange(CObject&, bool, const DataExchangeSpec&) {
  return false;
}

}  // namespace zarn
