// The form definition operations over form items.
#include "forms/FormDefinitions.h"

#include "forms/DialogForm.h"
#include "forms/FormContainer.h"
#include "forms/FormGrid.h"
#include "forms/FormControls.h"
#include "forms/FormItem.h"
#include "forms/FormWindow.h"
#include "script/ScriptValue.h"

namespace zarn {
namespace {

// Every user form and item that the definitions hold was made here, as a form item.
const CFormItem* AsItem(const CObject& object) { return dynamic_cast<const CFormItem*>(&object); }
// Null for an object that is no form item; the operations below turn that into a neutral result or
// false instead of failing.
CFormItem* AsItem(CObject& object) { return dynamic_cast<CFormItem*>(&object); }
// Null for leaf items too, since those derive from CFormItem directly and hold no children.
const CFormContainer* AsContainer(const CObject& object) {
  return dynamic_cast<const CFormContainer*>(&object);
}

}  // namespace

CFormDefinitions& FormItemDefinitions() {
  // Built on the first call and kept until the program ends, so the returned reference can be
  // registered and held.
  static CFormDefinitions definitions;
  return definitions;
}

std::unique_ptr<CObject> CFormDefinitions::CreateFormWindow(CMetaModel& owner,
                                                            const std::string& name) {
  return std::make_unique<CFormWindow>(&owner, name);
}

std::unique_ptr<CObject> CFormDefinitions::CreateDialogForm(standard_form_kind_t kind,
                                                            const std::string& name) {
  // The zarn:: qualifier is needed. The plain name would find this member function first, which
  // would then call itself without end.
  return zarn::CreateDialogForm(kind, name);
}

const std::string& CFormDefinitions::GetFormName(const CObject& form) const {
  // The result is a reference, so the empty name must outlive the call; a local string would leave
  // it dangling.
  static const std::string kNone;
  if (const CFormItem* item = AsItem(form)) return item->GetName();
  // A standard dialog form is looked for separately, after the cast to a form item has failed, and
  // answers with its own name.
  if (const auto* dialogForm = dynamic_cast<const CDialogForm*>(&form))
    return dialogForm->GetName();
  return kNone;
}

void CFormDefinitions::GetDesignBox(const CObject& form, int& left, int& top, int& right,
                                    int& bottom) const {
  // All four outputs are written in every case. For an object that is no form item they take the
  // values of a default CRect.
  CRect box;
  if (const CFormItem* item = AsItem(form)) item->GetBox(&box);
  left = box.left;
  top = box.top;
  right = box.right;
  bottom = box.bottom;
}

CObject* CFormDefinitions::FindItem(const CObject& container, std::string_view name) const {
  const CFormContainer* holder = AsContainer(container);
  // Null means either that the name was not found or that the object is no container; the caller
  // cannot tell which.
  return holder != nullptr ? holder->FindByName(name) : nullptr;
}

// item is a bare address that is handed on to the container; nothing here reads through it.
bool CFormDefinitions::ContainsItem(const CObject& container, const void* item) const {
  const CFormContainer* holder = AsContainer(container);
  return holder != nullptr && holder->Contains(item);
}

int CFormDefinitions::CountDescendants(const CObject& container) const {
  const CFormContainer* holder = AsContainer(container);
  // An object that is no container counts as holding nothing.
  return holder != nullptr ? holder->CountDescendants() : 0;
}

form_item_kind_t CFormDefinitions::GetItemKind(const CObject& item) const {
  const CFormItem* formItem = AsItem(item);
  // The fallback is a real kind and not an error mark, so FORM_ITEM_WINDOW alone does not prove
  // that the object is a form item.
  return formItem != nullptr ? formItem->GetKind() : FORM_ITEM_WINDOW;
}

std::unique_ptr<CObject> CFormDefinitions::CreateItem(CMetaModel& owner, form_item_kind_t kind,
                                                      const std::string& name) {
  // The new item has its class defaults and belongs to no container yet. Properties, geometry and
  // the parent are set by the separate calls below. A new leaf kind needs a case here.
  switch (kind) {
    case FORM_ITEM_CANVAS:
      return std::make_unique<CFormCanvas>(&owner, name);
    case FORM_ITEM_SHEET:
      return std::make_unique<CFormSheet>(&owner, name);
    case FORM_ITEM_GRID:
      return std::make_unique<CFormGrid>(&owner, name);
    case FORM_ITEM_ENTRY:
      return std::make_unique<CFormEntry>(&owner, name);
    case FORM_ITEM_BAR:
      return std::make_unique<CFormBar>(&owner, name);
    case FORM_ITEM_BUTTON:
      return std::make_unique<CFormButtonItem>(&owner, name);
    case FORM_ITEM_STATIC:
      return std::make_unique<CFormStatic>(&owner, name);
    case FORM_ITEM_PROGRESS:
      return std::make_unique<CFormProgressItem>(&owner, name);
    case FORM_ITEM_LISTBOX:
      return std::make_unique<CFormListBoxItem>(&owner, name);
    case FORM_ITEM_COMBOBOX:
      return std::make_unique<CFormComboBoxItem>(&owner, name);
    // FORM_ITEM_WINDOW also ends here, as form windows are made by CreateFormWindow.
    default:
      return nullptr;
  }
}

bool CFormDefinitions::AddChild(CObject& container, CObject& item) {
  auto* holder = dynamic_cast<CFormContainer*>(&container);
  CFormItem* child = AsItem(item);
  // Both casts are checked before ownership is touched, so a refusal here leaves item with the
  // caller.
  if (holder == nullptr || child == nullptr) return false;
  // Takes over an object the caller holds, because the container accepts a unique_ptr. item must
  // therefore be a heap object with a single owner, and after a true result the caller must give
  // up its own hold, or the item is deleted twice.
  std::unique_ptr<CFormItem> owned(child);
  // The pointer is passed by reference, so a container that refuses leaves it filled. It must then
  // be released, or leaving this function would delete an item the caller still owns.
  if (holder->AddChild(owned)) return true;
  // Not taken: the caller still owns it.
  owned.release();
  return false;
}

void CFormDefinitions::SetGeometry(CObject& item, int x, int y, int width, int height) {
  // Takes a position and a size, whereas GetDesignBox reports edges. An object that is no form
  // item is silently skipped.
  if (CFormItem* formItem = AsItem(item)) formItem->SetGeometry(x, y, width, height);
}

bool CFormDefinitions::SetItemProperty(CObject& item, const char* name,
                                       const CScriptValue& value, const CScriptValue* second) {
  CFormItem* formItem = AsItem(item);
  if (formItem == nullptr) return false;
  // Property takes the value by reference for its reads; a definition set never changes it.
  CScriptValue copy(value);
  // The null node means the definition rather than an open form's control, and true means set.
  // CFormGrid, for one, accepts its sizes only with this pair. The call is virtual, so an item
  // kind can try its own names before the common ones.
  return formItem->Property(name, copy, second, nullptr, true);
}

bool CFormDefinitions::SetItemExchange(CObject& item, bool toControl,
                                       const DataExchangeSpec& spec) {
  CFormItem* formItem = AsItem(item);
  if (formItem == nullptr) return false;
  // Both directions receive the same four parts of spec; toControl decides just which of the
  // item's two exchanges is set.
  return toControl ? formItem->SetToDX(spec.property, spec.objectPath, spec.collectionStep,
                                       spec.elementType)
                   : formItem->SetFromDX(spec.property, spec.objectPath, spec.collectionStep,
                                         spec.elementType);
}

error_t CFormDefinitions::SetDialogFormProperty(CObject& form, const char* name,
                                                const CScriptValue& value,
                                                const CScriptValue* second) {
  CDialogForm* dialogForm = AsDialogForm(&form);
  // Unlike SetItemProperty, this reports an error code, so a wrong kind of form can be told from a
  // value that could not be copied.
  if (dialogForm == nullptr) return ERR_INVALID_PROPERTY_NAME;
  // A definition only sets; the copy is what Property may change.
  CScriptValue copy;
  // Copy can report failure, which a copy constructor could not do through a return value.
  // Whatever its error, the caller gets ERR_INVALID_PROPERTY_TYPE and the form has not been
  // touched.
  if (copy.Copy(value) != ERR_NONE) return ERR_INVALID_PROPERTY_TYPE;
  return dialogForm->Property(name, copy, second, nullptr, true);
}

bool CFormDefinitions::SetDialogFormExchange(CObject& form, bool toForm,
                                             const DataExchangeSpec& spec) {
  CDialogForm* dialogForm = AsDialogForm(&form);
  if (dialogForm == nullptr) return false;
  // The opposite direction of toForm is the repository; as with items, spec is passed on
  // unchanged.
  return toForm ? dialogForm->SetToFormDX(spec.property, spec.objectPath, spec.collectionStep,
                                          spec.elementType)
                : dialogForm->SetToRepositoryDX(spec.property, spec.objectPath,
                                                spec.collectionStep, spec.elementType);
}

}  // namespace zarn
