// The project document's forms: the form windows that scripts open and that diagrams show,
// their items' live properties and grid cells, and what the forms ask of the document (the
// way from an object to its document, the iterators their exchanges walk).
#include "app/zARNWin32Doc.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "forms/DialogForm.h"
#include "forms/FormItem.h"
#include "forms/FormNode.h"
#include "forms/FormWindow.h"
#include "model/Instance.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/MetaType.h"
#include "model/define/MetaModelDefinition.h"
#include "model/define/MetaModelDefinitionForms.h"
#include "platform/ControlWindow.h"
#include "script/ScriptProgram.h"
#include "script/ScriptValue.h"

namespace zarn {

IFormDocument* CzARNWin32Doc::OfFormObject(CInstance& object) {
  CScriptProgram* program = object.GetMetaModelProgram();
  return program != nullptr ? dynamic_cast<CzARNWin32Doc*>(program->GetModel()) : nullptr;
}

// --- The lists of form views ----------------------------------------------------------------

namespace {

bool AddOnce(std::vector<IFormView*>& views, IFormView* view) {
  if (view == nullptr) return false;
  if (std::find(views.begin(), views.end(), view) != views.end()) return true;
  try {
    views.push_back(view);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool Remove(std::vector<IFormView*>& views, IFormView* view) {
  const auto found = std::find(views.begin(), views.end(), view);
  if (found == views.end()) return false;
  views.erase(found);
  return true;
}

IFormView* Among(const std::vector<IFormView*>& views, const void* formView) {
  for (IFormView* view : views) {
    if (static_cast<const void*>(static_cast<const IDocumentView*>(view)) == formView) return view;
  }
  return nullptr;
}

}  // namespace

bool CzARNWin32Doc::AddFormView(IFormView* view) { return AddOnce(scriptForms_, view); }

bool CzARNWin32Doc::AddDrawableFormView(IFormView* view) { return AddOnce(drawableForms_, view); }

bool CzARNWin32Doc::RemoveFormView(IFormView* view) { return Remove(scriptForms_, view); }

bool CzARNWin32Doc::RemoveDrawableFormView(IFormView* view) {
  return Remove(drawableForms_, view);
}

IFormView* CzARNWin32Doc::FindFormView(const void* formView, bool drawableToo) const {
  if (formView == nullptr) return nullptr;
  if (IFormView* view = Among(scriptForms_, formView)) return view;
  return drawableToo ? Among(drawableForms_, formView) : nullptr;
}

// --- Showing and closing forms ---------------------------------------------------------------

error_t CzARNWin32Doc::ShowForm(CInstance* instance, const std::string& formName, IFormView*& out,
                                bool modal) {
  out = nullptr;
  if (ValidateInstance(store_, instance, 255) != ERR_NONE) return ERR_ILLEGAL_INSTANCE;
  auto* metaModel = dynamic_cast<CMetaModel*>(instance->GetMetaType()->GetMetaModel());
  if (metaModel == nullptr) return ERR_ILLEGAL_FORM_ID;
  CObject* userForm = nullptr;
  CObject* standardForm = nullptr;
  CMetaModelDefinition(*metaModel).FindForm(formName, userForm, standardForm);
  auto* form = dynamic_cast<CFormWindow*>(userForm);
  if (form == nullptr && standardForm == nullptr) return ERR_ILLEGAL_FORM_ID;
  DropClosedForms();
  // A standard dialog form runs at once and leaves no view behind.
  if (form == nullptr) {
    ShowDialogForm(*standardForm, instance);
    return ERR_NONE;
  }
  if (FormFrameFactory() == nullptr) return ERR_NONE;
  // The view joins the script form views as it is made, so that its loading handlers reach
  // their items; a view that could not join, or whose form did not load, is gone again.
  IDocumentView* made = form->CreateFrame(instance, modal);
  auto* view = dynamic_cast<IFormView*>(made);
  if (view == nullptr || FindFormView(made, false) != view) {
    if (view != nullptr) {
      view->CloseForm(false);
      view->DestroyIfClosed();
    }
    return ERR_CREATION;
  }
  if (auto* window = dynamic_cast<IControlWindow*>(made))
    window->ModifyStyleEx(0, WS_EX_CONTROLPARENT, false);
  IDocumentFrames& frames = DocumentFrames();
  if (modal && !frames.IsModalState()) {
    // Idle work runs inside the loop and would drop the form the moment it closes, before the
    // loop sees it closed; the caller reads a closed form's items, so it is kept until then.
    modalWaits_.push_back(view);
    frames.RunModalLoop([this, view] {
      return FindFormView(static_cast<IDocumentView*>(view), false) == nullptr || view->IsClosed();
    });
    modalWaits_.erase(std::find(modalWaits_.begin(), modalWaits_.end(), view));
  }
  // The loop's handlers may have closed the project or destroyed the form.
  out = FindFormView(static_cast<IDocumentView*>(view), false);
  return ERR_NONE;
}

error_t CzARNWin32Doc::DeleteForm(IDocumentView* formView, bool exchange) {
  IFormView* view = FindFormView(formView, false);
  if (view == nullptr) return ERR_ILLEGAL_FORM_VIEW;
  view->CloseForm(exchange);
  return ERR_NONE;
}

error_t CzARNWin32Doc::FindFormItem(IDocumentView* formView, const std::string& name,
                                    CFormNode*& out) {
  out = nullptr;
  IFormView* view = FindFormView(formView, true);
  if (view == nullptr) return ERR_ILLEGAL_FORM_VIEW;
  out = view->FindNodeByName(name);
  return out != nullptr ? ERR_NONE : ERR_ILLEGAL_ITEM_NAME;
}

// --- Live properties ---------------------------------------------------------------------------

error_t CzARNWin32Doc::AccessFormItemProperty(IDocumentView* formView, CFormNode* node,
                                              const char* name, CScriptValue& value,
                                              const CScriptValue* extra, bool set) {
  IFormView* view = FindFormView(formView, true);
  if (view == nullptr) return ERR_ILLEGAL_FORM_VIEW;
  const bool visible = std::strcmp(name, "Visible") == 0;
  try {
    if (set && (visible || std::strcmp(name, "Focus") == 0)) {
      if (value.Type() != SV_INTEGER) return ERR_INVALID_PROPERTY_VALUE;
      const bool done = visible ? view->ShowNode(node, value.GetInteger() != 0)
                                : view->FocusNode(node);
      return done ? ERR_NONE : ERR_INVALID_ITEM_ID;
    }
    CFormItem* item = view->GetNodeItem(node);
    if (item == nullptr) return ERR_INVALID_ITEM_ID;
    return item->Property(name, value, extra, node, set) ? ERR_NONE : ERR_INVALID_PROPERTY_VALUE;
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
}

error_t CzARNWin32Doc::AccessFormProperty(void* form, const char* name, CScriptValue& value,
                                          const CScriptValue* extra, bool set) {
  if (IFormView* view = FindFormView(form, true)) {
    CFormContainerNode* root = view->GetRoot();
    CFormItem* window = root != nullptr ? root->GetItem() : nullptr;
    if (window == nullptr) return ERR_INVALID_PROPERTY_VALUE;
    try {
      return window->Property(name, value, extra, root, set) ? ERR_NONE
                                                             : ERR_INVALID_PROPERTY_VALUE;
    } catch (const std::bad_alloc&) {
      return ERR_CREATION;
    }
  }
  auto* standard = static_cast<CObject*>(form);
  if (GetMetaModelRegistry()->OwnsStandardForm(standard))
    return AccessDialogFormProperty(*standard, name, value, extra, set);
  return ERR_ILLEGAL_FORM_VIEW;
}

namespace {

// The grid control of node when its item is a GRID of view.
IGridControl* GridOf(IFormView& view, CFormNode* node) {
  CFormItem* item = view.GetNodeItem(node);
  if (item == nullptr || item->GetKind() != FORM_ITEM_GRID) return nullptr;
  return dynamic_cast<IGridControl*>(node->GetControl());
}

}  // namespace

error_t CzARNWin32Doc::SetGridCell(IDocumentView* formView, CFormNode* node, int row, int column,
                                   const std::string& text) {
  IFormView* view = FindFormView(formView, true);
  if (view == nullptr) return ERR_ILLEGAL_FORM_VIEW;
  IGridControl* grid = GridOf(*view, node);
  if (grid == nullptr) return ERR_INVALID_ITEM_ID;
  try {
    grid->SetCell(row, column, text);
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
  return ERR_NONE;
}

error_t CzARNWin32Doc::GetGridCell(IDocumentView* formView, CFormNode* node, int row, int column,
                                   std::string& out) {
  out.clear();
  IFormView* view = FindFormView(formView, true);
  if (view == nullptr) return ERR_ILLEGAL_FORM_VIEW;
  IGridControl* grid = GridOf(*view, node);
  if (grid == nullptr) return ERR_INVALID_ITEM_ID;
  try {
    out = grid->GetCell(row, column);
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
  return ERR_NONE;
}

}  // namespace zarn
