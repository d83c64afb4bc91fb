// A form item's data exchange with the object its form shows, and the firing of its events.
#include <string>

#include "forms/FormDocument.h"
#include "forms/FormItem.h"
#include "forms/FormNode.h"
#include "model/Instance.h"
#include "model/InstanceSeams.h"
#include "platform/ControlWindow.h"
#include "script/ScriptContextScope.h"
#include "script/ScriptValue.h"

namespace zarn {
// --- Data exchange --------------------------------------------------------------------------

error_t CFormItem::ExchangeData(IDocumentView* formView, CInstance* object, CFormNode& node,
                                bool toForm) {
  if (!(toForm ? toDX_ : fromDX_).IsSet()) return ERR_NONE;
  // A control that should show the object's value but has not yet been given it holds its
  // initial text (the item's name), which must never overwrite the object's data.
  if (!toForm && ExchangesBothWays() && !node.HasReceivedValue()) return ERR_NONE;
  IFormDocument* document = object != nullptr ? FormDocumentOf(*object) : nullptr;
  if (document == nullptr) return ERR_ILLEGAL_INSTANCE;
  if (!toForm) return ExchangeToRepository(*document, formView, *object, node);
  // Received from the moment the control is set, so that the control's own change reports
  // during the copy write back as before; a failed copy counts as none.
  const bool received = node.HasReceivedValue();
  node.SetReceivedValue(true);
  const error_t error = ExchangeToForm(*document, formView, *object, node);
  if (error != ERR_NONE) node.SetReceivedValue(received);
  return error;
}

bool CFormItem::ExchangesBothWays() const {
  return toDX_.IsSet() && IsFiringFormEvent(toDXTrigger_) && fromDX_.IsSet();
}

// The item property is set once per instance, with the instance as the second value, so a
// list property receives one entry per element with the element as its item data.
error_t CFormItem::ExchangeToForm(IFormDocument& document, IDocumentView* formView,
                                  CInstance& object, CFormNode& node) {
  auto copy = [&](CInstance& source) -> error_t {
    CScriptValue value;
    if (error_t error = document.AccessPropertyByPath(&source, *toDX_.objectPath, value, false);
        error != ERR_NONE) {
      return error;
    }
    CScriptValue self;
    if (self.SetOid(&source) != 0) return ERR_CREATION;
    return document.AccessFormItemProperty(formView, &node, toDX_.itemProperty->c_str(), value,
                                           &self, true);
  };
  if (!toDX_.collectionStep) return copy(object);
  return ForEachStepElement(document, object, *toDX_.collectionStep, toDX_.elementType, copy);
}

// A write that the object's project refuses (112) is passed over in silence: a read-only
// object simply keeps its value.
error_t CFormItem::ExchangeToRepository(IFormDocument& document, IDocumentView* formView,
                                        CInstance& object, CFormNode& node) {
  CScriptValue value;
  if (error_t error = document.AccessFormItemProperty(
          formView, &node, fromDX_.itemProperty->c_str(), value, nullptr, false);
      error != ERR_NONE) {
    return error;
  }
  auto write = [&](CInstance& target) -> error_t {
    const error_t error = document.AccessPropertyByPath(&target, *fromDX_.objectPath, value, true);
    if (error == ERR_PERMISSION_DENIED) return ERR_NONE;
    if (error != ERR_NONE) return error;
    document.NotifyInstanceChanged(&target, false, formView);
    return ERR_NONE;
  };
  if (!fromDX_.collectionStep) return write(object);
  return ForEachStepElement(document, object, *fromDX_.collectionStep, fromDX_.elementType,
                            write);
}

// --- Events ---------------------------------------------------------------------------------

IDocumentView* CFormItem::FindFormView(const CFormNode& node) const {
  IControlWindow* window = node.GetControl();
  if (window == nullptr) return nullptr;
  if (kind_ != FORM_ITEM_WINDOW) {
    // A grid lies in a frame of its own inside the view.
    if (kind_ == FORM_ITEM_GRID) window = window->GetParentWindow();
    if (window != nullptr) window = window->GetParentWindow();
  }
  return window != nullptr ? window->GetFormView() : nullptr;
}

bool CFormItem::FireEvent(int event, CInstance* object, bool exchange, CFormNode& node) {
  IDocumentView* formView = FindFormView(node);
  // A failed exchange is shown and the event goes on to its handler.
  if (exchange && kind_ != FORM_ITEM_WINDOW && IsFiringFormEvent(event)) {
    if (event == toDXTrigger_) {
      if (const error_t error = ExchangeData(formView, object, node, true); error != ERR_NONE)
        ShowErrorWithMessage(error, kToFormFailure);
    }
    if (event == fromDXTrigger_) {
      if (const error_t error = ExchangeData(formView, object, node, false); error != ERR_NONE)
        ShowErrorWithMessage(error, kToRepositoryFailure);
    }
  }
  const std::string* handler = GetHandler(event);
  if (handler == nullptr) return false;
  // The copy outlives whatever the handler does to the definitions.
  const std::string text = *handler;
  RunHandler(text, object, formView);
  return true;
}

void CFormItem::RunHandler(const std::string& text, CInstance* object, IDocumentView* formView) {
  CScriptInterpreter* interpreter = EventInterpreter();
  CScriptProgram* program = object != nullptr ? object->GetMetaModelProgram() : nullptr;
  if (interpreter == nullptr || program == nullptr) return;
  // `root` is the form view: the form builtins take it as the form.
  CScriptContextScope context(*interpreter, *program, object->GetHomeDocument(), object,
                              formView);
  // Errors inside the handler are the run's to report.
  if (context.Installed()) interpreter->RunEventScript(text.c_str(), *program, kHandlerScriptName);
}

}  // namespace zarn
