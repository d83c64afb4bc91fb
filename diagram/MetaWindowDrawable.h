// The meta types of drawables that show a window control: CMetaWindowDrawable, their common base
// (no fields of its own), CMetaWinButton (WIN_BUTTON: a push button captioned with the
// instance's name) and CMetaForm (FORM: a user-defined form embedded in the diagram).
#pragma once

#include "diagram/MetaDrawable.h"

namespace zarn {

class CMetaWindowDrawable : public CMetaDrawable {
 public:
  CMetaWindowDrawable(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                      CPropertyTable* predefinedTable, int kind);

 protected:
  // The instance's control shown in the view being drawn; nothing for another class.
  static void ShowControl(CDrawable& drawable, CDC& dc, float zoom, std::int32_t dx,
                          std::int32_t dy);
};

class CMetaWinButton : public CMetaWindowDrawable {
 public:
  CMetaWinButton(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                 CPropertyTable* predefinedTable);

  CInstance* CreateInstance(CInstance* parent, CInstance* home) override;
  void DrawInstance(CDrawable& drawable, CDC& dc, float zoom, std::int32_t dx,
                    std::int32_t dy) override;
};

class CMetaForm : public CMetaWindowDrawable {
 public:
  CMetaForm(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
            CPropertyTable* predefinedTable);

  // One of the meta-model's user-defined forms (not owned); null when the type has none.
  CObject* GetForm() const { return form_; }

  CInstance* CreateInstance(CInstance* parent, CInstance* home) override;
  // Without a form the instances show nothing.
  void DrawInstance(CDrawable& drawable, CDC& dc, float zoom, std::int32_t dx,
                    std::int32_t dy) override;
  error_t InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                         CInstance* instance, bool set) override;

 private:
  error_t AccessForm(CScriptValue& value, bool set, CInstance* instance);
  // New form drawables are as large as the form's design box, when it has one.
  void TakeSizeOf(const CObject& form);

  CObject* form_ = nullptr;
};

}  // namespace zarn
