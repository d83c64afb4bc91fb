// The meta types of documents: their common base with the window settings and root menus,
// PROJECT types, and TEXTBOX types with the defaults of new text boxes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/MetaType.h"

namespace zarn {

// The raw window style bits that GetWindowStyle composes; the child frame maps them onto its
// decorations.
inline constexpr std::uint32_t kWsThickFrame = 0x40000;
inline constexpr std::uint32_t kWsCaption = 0xC00000;
inline constexpr std::uint32_t kWsSysMenu = 0x80000;
inline constexpr std::uint32_t kWsMinimizeBox = 0x20000;
inline constexpr std::uint32_t kWsMaximizeBox = 0x10000;
inline constexpr std::uint32_t kWsExContextHelp = 0x400;

// A meta-model that also keeps toolbars, looked up apart from its menus. The meta-model class
// implements it beside IMetaModel; without it no toolbar name is known.
class IMetaModelToolBars {
 public:
  virtual ~IMetaModelToolBars() = default;
  // The toolbar of that name (exact); null when none.
  virtual CMenuDef* FindToolBar(std::string_view name) const = 0;
};

// The base of the types whose instances are shown in windows of their own (PROJECT, DIAGRAM,
// TEXTBOX, BLOB): the window flags, the scripts of clicks on the window, and the background
// menu and tool palette that new documents copy. All are copied from a parent type.
class CMetaDocument : public CMetaType {
 public:
  // The styles of a document window of this type: a system menu, help button or min/max boxes
  // always bring a caption with them.
  void GetWindowStyle(std::uint32_t& style, std::uint32_t& extendedStyle) const;

  CMenuDef* GetRootMenu() const { return rootMenu_; }
  CMenuDef* GetRootToolBar() const { return rootToolBar_; }
  void SetRootMenu(CMenuDef* menu) { rootMenu_ = menu; }
  void SetRootToolBar(CMenuDef* toolBar) { rootToolBar_ = toolBar; }
  const std::string& GetOnClick() const { return onClick_; }
  const std::string& GetOnDblClick() const { return onDblClick_; }
  bool HasResize() const { return resize_ != 0; }
  bool HasCaption() const { return caption_ != 0; }
  bool HasSysMenu() const { return sysMenu_ != 0; }
  bool HasMinMax() const { return minMax_ != 0; }
  bool HasHelp() const { return help_ != 0; }

  // Instances of every document kind, through the kind's factory slot.
  CInstance* CreateInstance(CInstance* parent, CInstance* home) override;
  error_t InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                         CInstance* instance, bool set) override;

 protected:
  CMetaDocument(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                CPropertyTable* predefinedTable, int kind);

 private:
  error_t AccessResize(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessCaption(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessSysMenu(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessHelp(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessMinMax(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessRootMenu(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessRootToolBar(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessOnClick(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessOnDblClick(CScriptValue& value, bool set, CInstance* instance);

  CMenuDef* rootMenu_ = nullptr;
  CMenuDef* rootToolBar_ = nullptr;
  std::string onClick_;
  std::string onDblClick_;
  unsigned char resize_ = 1;
  unsigned char caption_ = 1;
  unsigned char sysMenu_ = 1;
  unsigned char minMax_ = 1;
  unsigned char help_ = 0;
};

// PROJECT types: the roots of projects.
class CMetaProject : public CMetaDocument {
 public:
  CMetaProject(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
               CPropertyTable* predefinedTable);
};

// TEXTBOX types: HTML text documents. A derived type inherits only the font; the other four
// defaults start empty on every type.
class CMetaTextBox : public CMetaDocument {
 public:
  CMetaTextBox(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
               CPropertyTable* predefinedTable);

  // The defaults of new text boxes.
  const std::string& GetFont() const { return font_; }
  const std::string& GetUrl() const { return url_; }
  const std::string& GetBody() const { return body_; }
  const std::string& GetTitle() const { return title_; }
  const std::string& GetScript() const { return script_; }

  error_t InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                         CInstance* instance, bool set) override;

 private:
  error_t AccessFont(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessUrl(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessBody(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessTitle(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessScript(CScriptValue& value, bool set, CInstance* instance);

  std::string font_;
  std::string url_;
  std::string body_;
  std::string title_;
  std::string script_;
};

}  // namespace zarn
