// CFormItem: the base of every item of a user-defined form, the form window included. It holds
// what all kinds share (name, kind, design box, attachment word, colours, flags, text, font,
// the handler texts of the form events and the two data-exchange specifications), implements
// the common property names on the definition and on a live node, and fires a form event for
// one node: the data exchange, then the handler.
// Files: FormItem.cpp (the item and its settings), FormItemProperties.cpp (the common property
// table), FormItemEvents.cpp (data exchange and events).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/zARNPLError.h"
#include "model/define/MetaModelDefinitionForms.h"
#include "platform/DC.h"
#include "platform/GdiObject.h"
#include "platform/Object.h"

namespace zarn {

class CFormNode;
class CInstance;
class CMetaModel;
class CMetaType;
class CScriptValue;
class IControlHost;
class IControlWindow;
class IDocumentView;
class IFormDocument;

// The form events. NONE names a trigger that never fires.
enum form_event_t : int {
  FORM_EVENT_CREATE = 0,
  FORM_EVENT_DELETE = 1,
  FORM_EVENT_UPDATE = 2,
  FORM_EVENT_IN_FOCUS = 3,
  FORM_EVENT_OUT_FOCUS = 4,
  FORM_EVENT_CLICK = 5,
  FORM_EVENT_D_CLICK = 6,
  FORM_EVENT_CONTROL_UPDATE = 7,
  FORM_EVENT_NONE = 8,
};
// The events that have handlers and fire: 0 to 7.
inline constexpr int kFormHandlerEvents = 8;
constexpr bool IsFiringFormEvent(int event) { return event >= 0 && event < kFormHandlerEvents; }
// "CREATE" ... "NONE", byte for byte; false, out untouched, for any other word.
bool ParseFormEvent(std::string_view keyword, form_event_t& out);

// The attachment word: one nibble per edge, which says what the edge follows when the form
// view is resized.
using attach_flags_t = std::uint16_t;
enum : attach_flags_t {
  ATTACH_TOP = 0x000F,
  ATTACH_BOTTOM = 0x00F0,
  ATTACH_LEFT = 0x0F00,
  ATTACH_RIGHT = 0xF000,
};
// Within an edge's nibble.
enum : attach_flags_t { ATTACH_NEAR = 1, ATTACH_FAR = 2, ATTACH_RATIO = 4 };
// Every edge near: the control never moves.
inline constexpr attach_flags_t kDefaultAttach = 0x1111;
inline constexpr attach_flags_t kSheetAttach = 0x2121;

// One direction of an item's data exchange; every field none until set_item_DX sets it.
struct CDataExchange {
  std::optional<std::string> itemProperty;
  std::optional<std::string> objectPath;
  std::optional<std::string> collectionStep;
  CMetaType* elementType = nullptr;

  bool IsSet() const { return itemProperty.has_value() && objectPath.has_value(); }
};
// Replaces exchange with copies of the texts (null: none); false when memory runs out, the
// specification then partly empty.
bool SetDataExchange(CDataExchange& exchange, const char* itemProperty, const char* objectPath,
                     const char* collectionStep, CMetaType* elementType);

class CFormItem : public CObject {
 public:
  // The face and size that leave a control its own font.
  static constexpr const char* kSystemFace = "System";
  static constexpr int kSystemFontSize = 10;
  static constexpr const char* kHandlerScriptName = "form event handler";
  static constexpr const char* kToFormFailure = "Data eXchange to form failed";
  static constexpr const char* kToRepositoryFailure = "Data eXchange to repository failed";

  // owner: the meta-model that defines the item (not owned).
  CFormItem(CMetaModel* owner, std::string name, form_item_kind_t kind);
  ~CFormItem() override;
  CFormItem(const CFormItem&) = delete;
  CFormItem& operator=(const CFormItem&) = delete;

  // --- What the kinds override

  // The control reported event, before the event is fired; the base does nothing.
  virtual int OnControlEvent(int event, CFormNode* node);
  // The item's control, a child of the form's view with id, at its design box moved by
  // origin; the caller takes it. Null for none (the base and every container make none).
  virtual IControlWindow* CreateControl(IControlHost& view, int id, CPoint origin);
  // Whether the name and value were taken. Without a node the definition is set (never
  // read), with one the node's live control is set or read. Kinds test their own names,
  // then call this one.
  virtual bool Property(const char* name, CScriptValue& value, const CScriptValue* value2,
                        CFormNode* node, bool set);

  // --- Definition settings

  // The box relative to the container (for the form window its placement and client size);
  // a SHEET keeps 0,0,0,0.
  void SetGeometry(int x, int y, int width, int height);
  void GetBox(CRect* box) const;
  // A container's children take its Visible, and sheets after the first start hidden.
  void SetVisible(bool visible) { visible_ = visible ? 1 : 0; }
  // edge "top", "bottom", "left" or "right"; anchor "ratio", the edge's far word ("bottom"
  // or "right") or its near word ("top" or "left"). False, nothing changed, for other words.
  bool SetAttach(std::string_view edge, std::string_view anchor);
  // Replaces the handler of events 0 to 7 with a copy of text; other events change nothing.
  // False when memory runs out.
  bool SetHandler(int event, const char* text);
  // Replace the exchange from the object to the control (SetToDX) or back (SetFromDX, which
  // also makes the item write into the object: AsRoot). False when memory runs out; the
  // specification is then partly empty.
  bool SetToDX(const char* itemProperty, const char* objectPath, const char* collectionStep,
               CMetaType* elementType);
  bool SetFromDX(const char* itemProperty, const char* objectPath, const char* collectionStep,
                 CMetaType* elementType);

  // --- Open forms

  // The styles every leaf control shares, applied once the control exists: tab stop and
  // group (not for STATIC and BAR), border, the item's font unless it is the system one,
  // then shown when Visible and enabled by Enable.
  void ApplyCommonStyles(IControlWindow& control);
  // Copies between object and node's control by the ToDX specification (toForm) or the
  // FromDX one; 0 at once when that one is not set, and, for an item that exchanges both
  // ways, a copy back before the node has received the object's value. See
  // FormItemEvents.cpp.
  error_t ExchangeData(IDocumentView* formView, CInstance* object, CFormNode& node,
                       bool toForm);
  // The exchanges the event triggers (with exchange, not for the form window), then its
  // handler with the object as `this` and the form view as `root`. False when the event has
  // no handler.
  bool FireEvent(int event, CInstance* object, bool exchange, CFormNode& node);
  // The form view the node's control lies in: the form window's own, else the control's
  // parent (a GRID's: its frame's parent). Null without a control.
  IDocumentView* FindFormView(const CFormNode& node) const;

  // --- What the item holds

  CMetaModel* GetOwner() const { return owner_; }
  form_item_kind_t GetKind() const { return kind_; }
  const std::string& GetName() const { return name_; }
  attach_flags_t GetAttach() const { return attach_; }
  COLORREF GetBg() const { return bg_; }
  COLORREF GetFg() const { return fg_; }
  bool IsVisible() const { return visible_ != 0; }
  bool IsEnabled() const { return enable_ != 0; }
  bool HasBorder() const { return border_ != 0; }
  bool IsGroup() const { return group_ != 0; }
  bool IsTab() const { return tab_ != 0; }
  bool IsAsRoot() const { return asRoot_ != 0; }
  const std::string& GetText() const { return text_; }
  const std::string& GetFontFace() const { return fontFace_; }
  int GetFontSize() const { return fontSize_; }
  // Made only once "Font" or "FontSize" is set; null before.
  const CFont* GetFont() const { return font_.get(); }
  // The handler text of the event; null when it has none.
  const std::string* GetHandler(int event) const;
  const CDataExchange& GetToDX() const { return toDX_; }
  const CDataExchange& GetFromDX() const { return fromDX_; }
  int GetToDXTrigger() const { return toDXTrigger_; }
  int GetFromDXTrigger() const { return fromDXTrigger_; }

 protected:
  // Some kinds start with other colours.
  void SetDefaultColours(COLORREF bg, COLORREF fg) {
    bg_ = bg;
    fg_ = fg;
  }
  void SetText(std::string text) { text_ = std::move(text); }

 private:
  struct PropertyRow;
  static const PropertyRow* FindCommonProperty(std::string_view name);

  // A point font of the face and size in place of the current one; none when it cannot be
  // made.
  void RebuildFont();

  // Both specifications set, and the ToDX trigger an event that fires.
  bool ExchangesBothWays() const;
  // The two directions of ExchangeData (FormItemEvents.cpp).
  error_t ExchangeToForm(IFormDocument& document, IDocumentView* formView, CInstance& object,
                         CFormNode& node);
  error_t ExchangeToRepository(IFormDocument& document, IDocumentView* formView,
                               CInstance& object, CFormNode& node);
  void RunHandler(const std::string& text, CInstance* object, IDocumentView* formView);

  CMetaModel* owner_;
  form_item_kind_t kind_;
  std::string name_;
  attach_flags_t attach_;
  CRect box_;
  COLORREF bg_;
  COLORREF fg_;
  std::uint8_t visible_ = 1;
  std::uint8_t enable_ = 1;
  std::uint8_t border_ = 0;
  std::uint8_t group_ = 0;
  std::uint8_t tab_ = 1;
  std::uint8_t asRoot_ = 0;
  std::string text_;
  std::string fontFace_ = kSystemFace;
  int fontSize_ = kSystemFontSize;
  std::unique_ptr<CFont> font_;
  std::optional<std::string> handlers_[kFormHandlerEvents];
  CDataExchange toDX_;
  CDataExchange fromDX_;
  int toDXTrigger_ = FORM_EVENT_UPDATE;
  int fromDXTrigger_ = FORM_EVENT_DELETE;
};

}  // namespace zarn
