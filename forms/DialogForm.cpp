// The common part of standard dialog forms: their data exchange, their handlers, the common
// properties and the run of a dialog; and the LIST form's selection.
#include "forms/DialogForm.h"

#include <new>
#include <string_view>
#include <utility>

#include "forms/FormDocument.h"
#include "model/Instance.h"
#include "model/InstanceSeams.h"
#include "script/ScriptContextScope.h"
#include "script/ScriptValue.h"

namespace zarn {

CDialogForm::CDialogForm(std::string name) : name_(std::move(name)) {}

CDialogForm::~CDialogForm() = default;

// --- Data exchange --------------------------------------------------------------------------

bool CDialogForm::SetToFormDX(const char* formProperty, const char* objectPath,
                              const char* collectionStep, CMetaType* elementType) {
  return SetDataExchange(toForm_, formProperty, objectPath, collectionStep, elementType);
}

bool CDialogForm::SetToRepositoryDX(const char* formProperty, const char* objectPath,
                                    const char* collectionStep, CMetaType* elementType) {
  return SetDataExchange(toRepository_, formProperty, objectPath, collectionStep, elementType);
}

void CDialogForm::FreeDX(bool toForm, bool toRepository) {
  if (toForm) toForm_ = CDataExchange{};
  if (toRepository) toRepository_ = CDataExchange{};
}

error_t CDialogForm::ExchangeData(CStandardDialog* dialog, CInstance* object, bool toForm) {
  if (!(toForm ? toForm_ : toRepository_).IsSet()) return ERR_NONE;
  IFormDocument* document = object != nullptr ? FormDocumentOf(*object) : nullptr;
  if (document == nullptr || dialog == nullptr) return ERR_ILLEGAL_INSTANCE;
  return toForm ? ExchangeToForm(*document, *dialog, *object)
                : ExchangeToRepository(*document, *dialog, *object);
}

// Each element sets the form property in turn, so the last one's value stays.
error_t CDialogForm::ExchangeToForm(IFormDocument& document, CStandardDialog& dialog,
                                    CInstance& object) {
  auto copy = [&](CInstance& source) -> error_t {
    CScriptValue value;
    if (error_t error = document.AccessPropertyByPath(&source, *toForm_.objectPath, value, false);
        error != ERR_NONE) {
      return error;
    }
    return Property(toForm_.itemProperty->c_str(), value, nullptr, &dialog, true);
  };
  if (!toForm_.collectionStep) return copy(object);
  return ForEachStepElement(document, object, *toForm_.collectionStep, toForm_.elementType, copy);
}

// A write that the object's project refuses (112) is passed over: a read-only object keeps its
// value.
error_t CDialogForm::ExchangeToRepository(IFormDocument& document, CStandardDialog& dialog,
                                          CInstance& object) {
  CScriptValue value;
  if (error_t error = Property(toRepository_.itemProperty->c_str(), value, nullptr, &dialog, false);
      error != ERR_NONE) {
    return error;
  }
  auto write = [&](CInstance& target) -> error_t {
    const error_t error =
        document.AccessPropertyByPath(&target, *toRepository_.objectPath, value, true);
    if (error == ERR_PERMISSION_DENIED) return ERR_NONE;
    if (error != ERR_NONE) return error;
    document.NotifyInstanceChanged(&target, false, nullptr);
    return ERR_NONE;
  };
  if (!toRepository_.collectionStep) return write(object);
  return ForEachStepElement(document, object, *toRepository_.collectionStep,
                            toRepository_.elementType, write);
}

// --- Handlers -------------------------------------------------------------------------------

void CDialogForm::FireOnCreate(CInstance* object) {
  if (onCreate_.empty()) return;
  // The copy outlives whatever the handler does to the definitions.
  const std::string text = onCreate_;
  RunHandler(object, text);
}

void CDialogForm::FireOnOk(CInstance* object) {
  if (onOk_.empty()) return;
  const std::string text = onOk_;
  RunHandler(object, text);
}

void CDialogForm::RunHandler(CInstance* object, const std::string& text) {
  CScriptInterpreter* interpreter = EventInterpreter();
  CScriptProgram* program = object != nullptr ? object->GetMetaModelProgram() : nullptr;
  if (interpreter == nullptr || program == nullptr) return;
  // `root` is this form: the form property builtins take it as the form.
  CScriptContextScope context(*interpreter, *program, object->GetHomeDocument(), object,
                              static_cast<CObject*>(this));
  if (context.Installed())
    interpreter->RunEventScript(text.c_str(), *program, CFormItem::kHandlerScriptName);
}

// --- Common properties ----------------------------------------------------------------------

error_t CDialogForm::Property(const char* name, CScriptValue& value, const CScriptValue*,
                              CStandardDialog* dialog, bool set) {
  const std::string_view key = name != nullptr ? name : "";
  std::string* handler = key == "OnCreate" ? &onCreate_ : key == "OnOk" ? &onOk_ : nullptr;
  // Handlers belong to the definition: a running dialog cannot change them.
  if (handler == nullptr || !set || dialog != nullptr) return ERR_INVALID_PROPERTY_NAME;
  if (!value.IsString()) return ERR_INVALID_PROPERTY_TYPE;
  try {
    *handler = value.GetString();
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
  return ERR_NONE;
}

// --- Running ---------------------------------------------------------------------------------

bool CDialogForm::StillLive(CInstance* object) {
  return object != nullptr && CInstance::IsValidPointer(object) && !object->IsDeleted();
}

void CDialogForm::Show(CInstance* object) {
  // A handler's nested run would clear the outer run's dialog, and the outer OnOk and
  // exchange would then write definition values into the object.
  if (runningDialog_ != nullptr) return;
  std::unique_ptr<CStandardDialog> dialog;
  try {
    dialog = MakeDialog();
  } catch (const std::bad_alloc&) {
    return;
  }
  if (dialog == nullptr) return;
  runningDialog_ = dialog.get();
  if (const error_t error = ExchangeData(runningDialog_, object, true); error != ERR_NONE)
    ShowErrorWithMessage(error, kToFormFailure);
  if (StillLive(object)) FireOnCreate(object);
  // The loop may run scripts that delete the object: it is looked at again afterwards.
  if (runningDialog_->DoModal() && StillLive(object)) {
    FireOnOk(object);
    if (StillLive(object)) {
      if (const error_t error = ExchangeData(runningDialog_, object, false); error != ERR_NONE)
        ShowErrorWithMessage(error, kToRepositoryFailure);
    }
  }
  runningDialog_ = nullptr;
}

// --- LIST -----------------------------------------------------------------------------------

CListDialogForm::CListDialogForm(std::string name, const std::string& title)
    : CDialogForm(std::move(name)), title_(title.empty() ? kDefaultTitle : title) {}

error_t CListDialogForm::Property(const char* name, CScriptValue& value,
                                  const CScriptValue* value2, CStandardDialog* dialog, bool set) {
  if (std::string_view(name != nullptr ? name : "") != "Prompt")
    return CDialogForm::Property(name, value, value2, dialog, set);
  // Another type, or a set while a dialog runs, is ignored.
  if (!set || dialog != nullptr || GetRunningDialog() != nullptr || !value.IsString())
    return ERR_NONE;
  try {
    title_ = value.GetString();
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
  return ERR_NONE;
}

std::unique_ptr<CStandardDialog> CListDialogForm::MakeDialog() {
  return std::make_unique<CListingDialog>(*this);
}

void CListDialogForm::RunListing() {
  try {
    CListingDialog dialog(*this);
    SetRunningDialog(&dialog);
    dialog.DoModal();
  } catch (const std::bad_alloc&) {
    result_ = nullptr;
  }
  SetRunningDialog(nullptr);
}

void CListDialogForm::Show(CInstance*) {
  if (GetRunningDialog() != nullptr) return;
  RunListing();
  result_ = nullptr;
}

CInstance* CListDialogForm::RunSelection(IFormDocument& document, CNavQuery* query) {
  if (GetRunningDialog() != nullptr) return nullptr;
  document_ = &document;
  query_ = query;
  result_ = nullptr;
  RunListing();
  // The loop may have run scripts that deleted the chosen instance.
  CInstance* result = CInstance::IsValidPointer(result_) ? result_ : nullptr;
  document_ = nullptr;
  object_ = nullptr;
  query_ = nullptr;
  result_ = nullptr;
  return result;
}

void CListDialogForm::FillList(CListingDialog& dialog) {
  // Shown without a query (show_form), the dialog keeps its caption and its list stays empty.
  if (document_ == nullptr || query_ == nullptr) return;
  dialog.SetTitle(title_);
  for (std::size_t index = 0;; ++index) {
    CInstance* instance = nullptr;
    if (document_->GetNextInstance(query_, instance) != ERR_NONE) break;
    if (!dialog.InsertItem(index, {instance->GetName(), instance->GetIcon(), instance})) {
      ShowErrorWithMessage(ERR_CREATION, kFillFailure);
      break;
    }
  }
}

// --- Kinds and the document's entry points ---------------------------------------------------

std::unique_ptr<CDialogForm> CreateDialogForm(standard_form_kind_t kind, const std::string& name) {
  switch (kind) {
    case STANDARD_FORM_COLOUR: return std::make_unique<CColourDialogForm>(name);
    case STANDARD_FORM_FONT: return std::make_unique<CFontDialogForm>(name);
    case STANDARD_FORM_FILE_OPEN: return std::make_unique<CFileOpenDialogForm>(name);
    case STANDARD_FORM_FILE_SAVE: return std::make_unique<CFileSaveDialogForm>(name);
    case STANDARD_FORM_URL: return std::make_unique<CUrlDialogForm>(name);
    case STANDARD_FORM_LIST: return std::make_unique<CListDialogForm>(name);
  }
  return nullptr;
}

CDialogForm* AsDialogForm(CObject* form) { return dynamic_cast<CDialogForm*>(form); }

void ShowDialogForm(CObject& form, CInstance* object) {
  if (CDialogForm* dialogForm = AsDialogForm(&form)) dialogForm->Show(object);
}

error_t AccessDialogFormProperty(CObject& form, const char* name, CScriptValue& value,
                                 const CScriptValue* extra, bool set) {
  CDialogForm* dialogForm = AsDialogForm(&form);
  if (dialogForm == nullptr || dialogForm->GetRunningDialog() == nullptr)
    return ERR_ILLEGAL_FORM_VIEW;
  return dialogForm->Property(name, value, extra, dialogForm->GetRunningDialog(), set);
}

}  // namespace zarn
