// WIN_BUTTON and FORM types: the controls their instances show, and the form of a FORM type
// with the default size taken from it.
#include "diagram/MetaWindowDrawable.h"

#include "diagram/Drawable.h"
#include "diagram/DrawableKindSeams.h"
#include "model/KindInstanceSeams.h"
#include "model/MetaModel.h"
#include "model/define/MetaModelDefinitionForms.h"
#include "platform/ScreenScale.h"

namespace zarn {

// Shows the window controls of button and form drawables, and keeps for a form type a pointer to
// one of the meta-model's forms. Drawing of both kinds ends in the shared ShowControl, which asks
// the drawable for its control interface. Setting the form on a type runs in a fixed order: the
// handle is checked, stored, and then used to derive the default size of the type.
CMetaWindowDrawable::CMetaWindowDrawable(std::string typeName, CMetaType* parentType,
                                         IMetaModel* metaModel, CPropertyTable* predefinedTable,
                                         int kind)
    : CMetaDrawable(std::move(typeName), parentType, metaModel, predefinedTable, kind) {}

void CMetaWindowDrawable::ShowControl(CDrawable& drawable, CDC& dc, float zoom, std::int32_t dx,
                                      std::int32_t dy) {
  // A drawable without the control interface is passed over silently, as there is no result to
  // report it with.
  if (auto* control = dynamic_cast<IWindowControlInstance*>(&drawable))
    control->ShowControl(dc, zoom, dx, dy);
}

// --- Buttons -------------------------------------------------------------------------------

CMetaWinButton::CMetaWinButton(std::string typeName, CMetaType* parentType,
                               IMetaModel* metaModel, CPropertyTable* predefinedTable)
    : CMetaWindowDrawable(std::move(typeName), parentType, metaModel, predefinedTable,
                          WIN_BUTTON) {}

CInstance* CMetaWinButton::CreateInstance(CInstance* parent, CInstance* home) {
  return MakeKindInstance(*this, parent, home);
}

void CMetaWinButton::DrawInstance(CDrawable& drawable, CDC& dc, float zoom, std::int32_t dx,
                                  std::int32_t dy) {
  ShowControl(drawable, dc, zoom, dx, dy);
}

// --- Forms ---------------------------------------------------------------------------------

CMetaForm::CMetaForm(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                     CPropertyTable* predefinedTable)
    : CMetaWindowDrawable(std::move(typeName), parentType, metaModel, predefinedTable, FORM) {
  // Only the pointer is copied, so parent and child share a form that neither owns. TakeSizeOf is
  // not run here; it follows a set of the form.
  if (const auto* parent = dynamic_cast<const CMetaForm*>(parentType)) form_ = parent->form_;
}

CInstance* CMetaForm::CreateInstance(CInstance* parent, CInstance* home) {
  return MakeKindInstance(*this, parent, home);
}

void CMetaForm::DrawInstance(CDrawable& drawable, CDC& dc, float zoom, std::int32_t dx,
                             std::int32_t dy) {
  // The pointer stays null until a form is inherited at construction or set by a script.
  if (form_ != nullptr) ShowControl(drawable, dc, zoom, dx, dy);
}

error_t CMetaForm::InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                                  CInstance* instance, bool set) {
  if (definition.IsBuiltin() && definition.GetAccessor() == PropertyAccessor::kFormForm)
    return AccessForm(value, set, instance);
  return CMetaDrawable::InvokeAccessor(definition, value, instance, set);
}

// The handle is checked against the meta-model's forms before anything is read through it.
error_t CMetaForm::AccessForm(CScriptValue& value, bool set, CInstance* instance) {
  if (instance != nullptr) {
    if (set) return ERR_SET_CONSTANT_PROPERTY;
    // The answer comes from the type, so all its instances report the same form.
    return static_cast<error_t>(value.SetOid(form_));
  }
  if (!set) return ERR_NONE;
  const auto* metaModel = dynamic_cast<const CMetaModel*>(GetMetaModel());
  auto* form = static_cast<CObject*>(value.GetOid());
  // A refused handle leaves both the previous form and the size as they were.
  if (metaModel == nullptr || !metaModel->HasForm(form)) return ERR_ILLEGAL_FORM_ID;
  form_ = form;
  TakeSizeOf(*form);
  return ERR_NONE;
}

// The box is in screen pixels; the one screen scale converts it to 0.1 mm as the diagram views
// do, so no window is needed.
void CMetaForm::TakeSizeOf(const CObject& form) {
  const IFormDefinitions* forms = FormDefinitions();
  // The form stays set even when no size can be taken, and AccessForm still returns success.
  if (forms == nullptr) return;
  int left = 0, top = 0, right = 0, bottom = 0;
  forms->GetDesignBox(form, left, top, right, bottom);
  // A box counts as absent only when both right and bottom are 0.
  if (right == 0 && bottom == 0) return;
  const ScreenScale scale = GetScreenScale();
  int width = 0, height = 0, minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
  // SetGeometry takes all six values, so the present ones are read first; without this the minimum
  // and maximum would be overwritten with 0.
  GetGeometry(width, height, minWidth, minHeight, maxWidth, maxHeight);
  // Widened before the subtraction, which could overflow an int: from -2000000000 to 2000000000 is
  // 4000000000. A box from 10 to 210 passes on 200 pixels.
  width = scale.PixelsToTenthMillimetresX(static_cast<long long>(right) - left);
  height = scale.PixelsToTenthMillimetresY(static_cast<long long>(bottom) - top);
  SetGeometry(width, height, minWidth, minHeight, maxWidth, maxHeight);
}

}  // namespace zarn
