// The leaf items of a user-defined form, one class per control kind: their design-time
// fields and defaults, the control each creates when its form opens, and the property names
// each handles on the definition and on the live control before the common ones. ENTRY also
// filters its text when the control reports a change.
// Files: FormControls.cpp (fields and controls), FormControlProperties.cpp (the tables).
#pragma once

#include <cstdint>
#include <string_view>

#include "forms/FormItem.h"

namespace zarn {

class CNamedImage;

// The control id bases, added to the form's running counter.
inline constexpr int kEntryIdBase = 1024;
inline constexpr int kButtonIdBase = 2048;
inline constexpr int kProgressIdBase = 3072;
inline constexpr int kComboBoxIdBase = 4096;
inline constexpr int kListBoxIdBase = 5120;

enum static_type_t : int {
  STATIC_TEXT = 0,
  STATIC_BOX = 1,
  STATIC_ICON = 2,
  STATIC_BITMAP = 3,
  STATIC_METAFILE = 4,
};
// "TEXT" ... "METAFILE", byte for byte; false, out untouched, for any other word.
bool ParseStaticType(std::string_view keyword, static_type_t& out);

class CFormEntry final : public CFormItem {
 public:
  static constexpr int kDefaultChars = 256;
  CFormEntry(CMetaModel* owner, std::string name);

  // On CONTROL_UPDATE: Numeric drops every non-digit, else Lower or Upper maps the case;
  // the text is written back with the caret where the selection started.
  int OnControlEvent(int event, CFormNode* node) override;
  IControlWindow* CreateControl(IControlHost& view, int id, CPoint origin) override;
  bool Property(const char* name, CScriptValue& value, const CScriptValue* value2,
                CFormNode* node, bool set) override;

 private:
  friend struct EntryRows;
  std::uint8_t readOnly_ = 0;
  std::uint8_t numeric_ = 0;
  std::uint8_t lower_ = 0;
  std::uint8_t upper_ = 0;
  std::uint8_t multi_ = 0;
  // '\0': none.
  char passwordChar_ = '\0';
  std::uint8_t vScroll_ = 0;
  std::uint8_t hScroll_ = 0;
  int chars_ = kDefaultChars;
};

// A horizontal scroll bar with no properties of its own.
class CFormBar final : public CFormItem {
 public:
  CFormBar(CMetaModel* owner, std::string name);
  IControlWindow* CreateControl(IControlHost& view, int id, CPoint origin) override;
};

class CFormButtonItem final : public CFormItem {
 public:
  enum { PUSH_BUTTON = 0, CHECK_BOX = 1, RADIO_BUTTON = 2 };
  CFormButtonItem(CMetaModel* owner, std::string name);
  IControlWindow* CreateControl(IControlHost& view, int id, CPoint origin) override;
  bool Property(const char* name, CScriptValue& value, const CScriptValue* value2,
                CFormNode* node, bool set) override;

 private:
  friend struct ButtonRows;
  int style_ = PUSH_BUTTON;
  std::uint8_t default_ = 0;
};

class CFormStatic final : public CFormItem {
 public:
  CFormStatic(CMetaModel* owner, std::string name);
  IControlWindow* CreateControl(IControlHost& view, int id, CPoint origin) override;
  bool Property(const char* name, CScriptValue& value, const CScriptValue* value2,
                CFormNode* node, bool set) override;

 private:
  friend struct StaticRows;
  int type_ = STATIC_TEXT;
  // A named image of the owner; none when null.
  CNamedImage* image_ = nullptr;
};

// A progress bar from 0 to 100.
class CFormProgressItem final : public CFormItem {
 public:
  CFormProgressItem(CMetaModel* owner, std::string name);
  IControlWindow* CreateControl(IControlHost& view, int id, CPoint origin) override;
  bool Property(const char* name, CScriptValue& value, const CScriptValue* value2,
                CFormNode* node, bool set) override;
};

class CFormListBoxItem final : public CFormItem {
 public:
  CFormListBoxItem(CMetaModel* owner, std::string name);
  IControlWindow* CreateControl(IControlHost& view, int id, CPoint origin) override;
  bool Property(const char* name, CScriptValue& value, const CScriptValue* value2,
                CFormNode* node, bool set) override;

 private:
  friend struct ListBoxRows;
  std::uint8_t sort_ = 0;
  std::uint8_t multi_ = 0;
  std::uint8_t vScroll_ = 0;
  std::uint8_t hScroll_ = 0;
};

class CFormComboBoxItem final : public CFormItem {
 public:
  enum { DROP_DOWN = 0, DROP_DOWN_LIST = 1 };
  CFormComboBoxItem(CMetaModel* owner, std::string name);
  IControlWindow* CreateControl(IControlHost& view, int id, CPoint origin) override;
  bool Property(const char* name, CScriptValue& value, const CScriptValue* value2,
                CFormNode* node, bool set) override;

 private:
  friend struct ComboBoxRows;
  std::uint8_t sort_ = 0;
  std::uint8_t style_ = DROP_DOWN_LIST;
  std::uint8_t vScroll_ = 0;
  std::uint8_t hScroll_ = 0;
};

}  // namespace zarn
