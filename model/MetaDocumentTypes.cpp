// Document meta types: inheritance of the window settings, the window styles, the accessors of
// the document and text-box rows, and the factory hand-off of new documents.
#include "model/MetaDocumentTypes.h"

#include <utility>

#include "model/Instance.h"
#include "model/KindAccessors.h"
#include "model/KindInstanceSeams.h"

namespace zarn {

// --- CMetaDocument ------------------------------------------------------------------------------

CMetaDocument::CMetaDocument(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                             CPropertyTable* predefinedTable, int kind)
    : CMetaType(std::move(typeName), parentType, metaModel, predefinedTable, kind) {
  // Project, text-box and BLOB types also come through here, so they take over the window settings
  // of any document parent, whatever its kind. Without one, the fields keep their initial values.
  const auto* parent = dynamic_cast<const CMetaDocument*>(parentType);
  if (parent == nullptr) return;
  // The pointer is copied, not the menu: parent and derived type refer to the same definition
  // until one of them is given another.
  rootMenu_ = parent->rootMenu_;
  rootToolBar_ = parent->rootToolBar_;
  onClick_ = parent->onClick_;
  onDblClick_ = parent->onDblClick_;
  // The settings are a snapshot taken at construction. Changing a flag on the parent afterwards
  // does not alter types that already exist.
  resize_ = parent->resize_;
  caption_ = parent->caption_;
  sysMenu_ = parent->sysMenu_;
  minMax_ = parent->minMax_;
  help_ = parent->help_;
}

void CMetaDocument::GetWindowStyle(std::uint32_t& style, std::uint32_t& extendedStyle) const {
  // Both results are assigned before bits are added, so whatever the caller had in them is lost.
  style = resize_ ? kWsThickFrame : 0;
  extendedStyle = 0;
  if (caption_) style |= kWsCaption;
  // Windows draws these buttons in the title bar and needs the system menu for them, so any one of
  // the three brings both bits along even when caption_ is off. With only minMax_ set, the style
  // is caption, system menu, minimize and maximize, and the extended style is 0.
  if (sysMenu_ || help_ || minMax_) {
    style |= kWsCaption | kWsSysMenu;
    if (minMax_) style |= kWsMinimizeBox | kWsMaximizeBox;
  }
  // The help button is an extended style bit, the only one used here, so a plain assignment loses
  // nothing.
  if (help_) extendedStyle = kWsExContextHelp;
}

CInstance* CMetaDocument::CreateInstance(CInstance* parent, CInstance* home) {
  // The derived document types shown here do not override this, so they are created through it
  // too, with *this telling the factory which type it is.
  return MakeKindInstance(*this, parent, home);
}

error_t CMetaDocument::InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                                      CInstance* instance, bool set) {
  using A = PropertyAccessor;
  // The table holds the rows common to all documents. Derived types search their own rows first
  // and come here for the rest.
  static constexpr KindAccessor<CMetaDocument> kRows[] = {
      {A::kDocumentResize, &CMetaDocument::AccessResize},
      {A::kDocumentCaption, &CMetaDocument::AccessCaption},
      {A::kDocumentSysMenu, &CMetaDocument::AccessSysMenu},
      {A::kDocumentHelp, &CMetaDocument::AccessHelp},
      {A::kDocumentMinMax, &CMetaDocument::AccessMinMax},
      {A::kDocumentRootMenu, &CMetaDocument::AccessRootMenu},
      {A::kDocumentRootToolBar, &CMetaDocument::AccessRootToolBar},
      {A::kDocumentOnClick, &CMetaDocument::AccessOnClick},
      {A::kDocumentOnDblClick, &CMetaDocument::AccessOnDblClick},
  };
  // A definition that is not built-in skips the table, so its accessor id is not consulted.
  if (definition.IsBuiltin()) {
    if (const auto member = FindKindAccessor<CMetaDocument>(kRows, definition.GetAccessor()))
      return (this->*member)(value, set, instance);
  }
  return CMetaType::InvokeAccessor(definition, value, instance, set);
}

error_t CMetaDocument::AccessResize(CScriptValue& value, bool set, CInstance* instance) {
  // The five flag rows differ only in the field they hand over. The helper takes the instance as
  // well, since the same row is asked on a type and on a document.
  return AccessTypeFlag(resize_, value, set, instance);
}
error_t CMetaDocument::AccessCaption(CScriptValue& value, bool set, CInstance* instance) {
  return AccessTypeFlag(caption_, value, set, instance);
}
error_t CMetaDocument::AccessSysMenu(CScriptValue& value, bool set, CInstance* instance) {
  return AccessTypeFlag(sysMenu_, value, set, instance);
}
error_t CMetaDocument::AccessHelp(CScriptValue& value, bool set, CInstance* instance) {
  return AccessTypeFlag(help_, value, set, instance);
}
error_t CMetaDocument::AccessMinMax(CScriptValue& value, bool set, CInstance* instance) {
  return AccessTypeFlag(minMax_, value, set, instance);
}
error_t CMetaDocument::AccessOnClick(CScriptValue& value, bool set, CInstance* instance) {
  // The two click rows are kept as texts on the type and share one helper in the same way.
  return AccessTypeText(onClick_, value, set, instance);
}
error_t CMetaDocument::AccessOnDblClick(CScriptValue& value, bool set, CInstance* instance) {
  return AccessTypeText(onDblClick_, value, set, instance);
}

// On an instance both menus are the document's own copies, which only the document changes.
error_t CMetaDocument::AccessRootMenu(CScriptValue& value, bool set, CInstance* instance) {
  if (instance) {
    if (set) return ERR_SET_CONSTANT_PROPERTY;
    // A write has been refused by now, so const access is enough. An instance that offers no menus
    // gives ERR_ILLEGAL_TYPE.
    const auto* menus = dynamic_cast<const IDocumentMenus*>(instance);
    return menus ? PutMenuName(value, menus->GetRootMenu()) : ERR_ILLEGAL_TYPE;
  }
  if (!set) return PutMenuName(value, rootMenu_);
  // The search fills a local, and any error returns before the assignment. A wrong name therefore
  // leaves the type with the menu it had.
  CMenuDef* menu = nullptr;
  if (const error_t error = FindMenuByName(value, menu)) return error;
  rootMenu_ = menu;
  return ERR_NONE;
}

error_t CMetaDocument::AccessRootToolBar(CScriptValue& value, bool set, CInstance* instance) {
  if (instance) {
    // As with the menu, the refusal comes before the cast: a write gives ERR_SET_CONSTANT_PROPERTY
    // even on an instance without menus.
    if (set) return ERR_SET_CONSTANT_PROPERTY;
    const auto* menus = dynamic_cast<const IDocumentMenus*>(instance);
    return menus ? PutMenuName(value, menus->GetRootToolBar()) : ERR_ILLEGAL_TYPE;
  }
  if (!set) return PutMenuName(value, rootToolBar_);
  // Toolbars are found through an interface the meta-model may or may not offer. A model without
  // it and a name it does not find end in the same error, and rootToolBar_ changes only on
  // success.
  const auto* toolBars = dynamic_cast<const IMetaModelToolBars*>(GetMetaModel());
  CMenuDef* toolBar = toolBars ? toolBars->FindToolBar(value.GetString()) : nullptr;
  if (toolBar == nullptr) return ERR_UNKNOWN_MENU_NAME;
  rootToolBar_ = toolBar;
  return ERR_NONE;
}

// --- CMetaProject -------------------------------------------------------------------------------

CMetaProject::CMetaProject(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                           CPropertyTable* predefinedTable)
    : CMetaDocument(std::move(typeName), parentType, metaModel, predefinedTable, PROJECT) {}

// --- CMetaTextBox -------------------------------------------------------------------------------

CMetaTextBox::CMetaTextBox(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                           CPropertyTable* predefinedTable)
    : CMetaDocument(std::move(typeName), parentType, metaModel, predefinedTable, TEXTBOX),
      font_("Arial") {
  // The initial font gives way to that of a text-box parent, even an empty one. The base
  // constructor has already taken over the window settings.
  if (const auto* parent = dynamic_cast<const CMetaTextBox*>(parentType)) font_ = parent->font_;
}

error_t CMetaTextBox::InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                                     CInstance* instance, bool set) {
  using A = PropertyAccessor;
  // These rows cover only what a text box adds to a document.
  static constexpr KindAccessor<CMetaTextBox> kRows[] = {
      {A::kTextBoxFont, &CMetaTextBox::AccessFont},
      {A::kTextBoxUrl, &CMetaTextBox::AccessUrl},
      {A::kTextBoxBody, &CMetaTextBox::AccessBody},
      {A::kTextBoxTitle, &CMetaTextBox::AccessTitle},
      {A::kTextBoxScript, &CMetaTextBox::AccessScript},
  };
  if (definition.IsBuiltin()) {
    if (const auto member = FindKindAccessor<CMetaTextBox>(kRows, definition.GetAccessor()))
      return (this->*member)(value, set, instance);
  }
  // The fallback is CMetaDocument and not CMetaType. Going straight to CMetaType would cut text
  // boxes off from the window, menu and click rows.
  return CMetaDocument::InvokeAccessor(definition, value, instance, set);
}

error_t CMetaTextBox::AccessFont(CScriptValue& value, bool set, CInstance* instance) {
  using F = ITextBoxFields;
  // The default, the getter and the setter must all belong to the same field. Otherwise a script
  // would read back something other than what it wrote.
  return AccessInstanceText(font_, &F::GetFont, &F::SetFont, value, set, instance);
}
error_t CMetaTextBox::AccessUrl(CScriptValue& value, bool set, CInstance* instance) {
  using F = ITextBoxFields;
  // Unlike the window flags, these texts have an instance side: each text box can hold its own,
  // next to the default on the type.
  return AccessInstanceText(url_, &F::GetUrl, &F::SetUrl, value, set, instance);
}
error_t CMetaTextBox::AccessBody(CScriptValue& value, bool set, CInstance* instance) {
  using F = ITextBoxFields;
  return AccessInstanceText(body_, &F::GetBody, &F::SetBody, value, set, instance);
}
error_t CMetaTextBox::AccessTitle(CScriptValue& value, bool set, CInstance* instance) {
  using F = ITextBoxFields;
  return AccessInstanceText(title_, &F::GetTitle, &F::SetTitle, value, set, instance);
}
error_t CMetaTextBox::AccessScript(CScriptValue& value, bool set, CInstance* instance) {
  using F = ITextBoxFields;
  // The script is handled as plain text like the other four fields; nothing is run by reading or
  // writing it in this method.
  return AccessInstanceText(script_, &F::GetScript, &F::SetScript, value, set, instance);
}

}  // namespace zarn
