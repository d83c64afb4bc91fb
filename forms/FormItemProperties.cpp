// The property names every form item takes: one table of rows, each with what it does to the
// definition (no node) and to the live control of an open form (a node).
#include <cstdint>

#include "forms/FormItem.h"
#include "forms/FormNode.h"
#include "platform/ControlWindow.h"
#include "script/ScriptValue.h"

namespace zarn {
namespace {

// Only a value of exactly the scalar integer type, or exactly the string type, counts.
bool AsInteger(const CScriptValue& value, std::int32_t& out) {
  // On a mismatch out keeps its value, so callers give up before using it.
  if (value.Type() != SV_INTEGER) return false;
  out = value.GetInteger();
  return true;
}

bool AsString(const CScriptValue* value, const char*& out) {
  // Null counts as a mismatch, which is how "Attach" refuses a call without its second value. The
  // text is handed out as the value's own pointer; the setters below copy what they keep.
  if (value == nullptr || value->Type() != SV_STRING) return false;
  out = value->GetString();
  return true;
}

bool AsString(const CScriptValue& value, const char*& out) { return AsString(&value, out); }

using Live = bool (*)(CFormNode& node, IControlWindow& control, CScriptValue& value, bool set);

// The node's live colours, which the form view and the controls paint with.
template <COLORREF (CFormNode::*Get)() const, void (CFormNode::*Set)(COLORREF)>
bool LiveColour(CFormNode& node, IControlWindow&, CScriptValue& value, bool set) {
  std::int32_t colour = 0;
  // A colour with its top bit set reads back as a negative number, and casting that number back on
  // a later set gives the same colour.
  if (!set) return value.SetInteger(static_cast<std::int32_t>((node.*Get)())) == 0;
  if (!AsInteger(value, colour)) return false;
  (node.*Set)(static_cast<COLORREF>(colour));
  return true;
}

bool LiveText(CFormNode&, IControlWindow& control, CScriptValue& value, bool set) {
  const char* text = nullptr;
  if (!set) {
    // Success is judged by the type the value ends up with, so a value that did not become a
    // string is reported as not read.
    value.SetString(control.GetWindowText().c_str());
    return value.Type() == SV_STRING;
  }
  if (!AsString(value, text)) return false;
  control.SetWindowText(text);
  return true;
}

// Showing and hiding go through the document and the form view, which keep sheets apart.
bool LiveVisible(CFormNode&, IControlWindow& control, CScriptValue& value, bool set) {
  // A set fails on the first test, before value is touched; only reading gets through.
  return !set && value.SetInteger(control.IsWindowVisible() ? 1 : 0) == 0;
}

bool LiveEnable(CFormNode&, IControlWindow& control, CScriptValue& value, bool set) {
  std::int32_t enable = 0;
  if (!set) return value.SetInteger(control.IsWindowEnabled() ? 1 : 0) == 0;
  if (!AsInteger(value, enable)) return false;
  control.EnableWindow(enable != 0);
  return true;
}

// Read back as the style bit itself, as scripts have always seen it.
bool LiveBorder(CFormNode&, IControlWindow& control, CScriptValue& value, bool set) {
  std::int32_t border = 0;
  // A bordered control reads as 8388608 (0x00800000), not 1. Writing that number back sets the
  // border again, because any non-zero number does.
  if (!set) {
    return value.SetInteger(static_cast<std::int32_t>(control.GetStyle() & WS_BORDER)) == 0;
  }
  if (!AsInteger(value, border)) return false;
  // ModifyStyle takes the bits to remove first and the bits to add second, so the two branches
  // mirror each other.
  if (border != 0) {
    control.ModifyStyle(0, WS_BORDER, true);
  } else {
    control.ModifyStyle(WS_BORDER, 0, true);
  }
  return true;
}

}  // namespace

// One row answers for a name in both modes. A null function makes Property refuse the name in that
// mode only: "Tab" can be set on the definition but not on an open form's control.
struct CFormItem::PropertyRow {
  const char* name;
  // The event of a handler row.
  int event;
  // The definition, set (never read) without a node; null: not a definition property.
  bool (*define)(CFormItem& item, const CScriptValue& value, const CScriptValue* value2,
                 int event);
  // The live control, set or read; null: not a live property.
  Live live;
};

// Whole names are compared, case included, so "Attach" never catches "AttachLeft". The table is
// static, so the returned row stays valid after the call. The lambdas live inside this member
// function because they reach the item's private fields.
const CFormItem::PropertyRow* CFormItem::FindCommonProperty(std::string_view name) {
  using Value = const CScriptValue&;
  using Second = const CScriptValue*;
  // Flags and colours store what the script gave; a flag is set by any non-zero number.
  static constexpr auto flag = [](std::uint8_t& field, Value value) {
    // The stored flag is normalised: -3 becomes 1 and 0 stays 0, while a string is refused and
    // leaves the field alone.
    std::int32_t number = 0;
    if (!AsInteger(value, number)) return false;
    field = number != 0 ? 1 : 0;
    return true;
  };
  static constexpr auto colour = [](COLORREF& field, Value value) {
    std::int32_t number = 0;
    if (!AsInteger(value, number)) return false;
    field = static_cast<COLORREF>(number);
    return true;
  };
  static constexpr auto trigger = [](int& field, Value value) {
    const char* word = nullptr;
    form_event_t event{};
    // "NONE" is a valid word here and stores 8, which switches the exchange off: FireEvent
    // compares triggers only for events 0 to 7. An unknown word leaves the old trigger in place.
    if (!AsString(value, word) || !ParseFormEvent(word, event)) return false;
    field = event;
    return true;
  };
  static constexpr auto attach = [](CFormItem& item, const char* edge, Value value) {
    const char* word = nullptr;
    // The edge is fixed by the row, so "AttachLeft" accepts "left", "right" and "ratio" but
    // refuses "top".
    return AsString(value, word) && item.SetAttach(edge, word);
  };
  static constexpr auto handler = [](CFormItem& item, Value value, Second, int event) {
    const char* text = nullptr;
    // One lambda serves all the handler rows, since Property passes in the event number stored in
    // the row.
    return AsString(value, text) && item.SetHandler(event, text);
  };
  // Fills the event column of rows whose lambda ignores it; -1 lies outside the range of events
  // that fire.
  static constexpr int kNoEvent = -1;
  static const PropertyRow kRows[] = {
      {"Fg", kNoEvent, [](CFormItem& item, Value value, Second, int) {
         // Nodes copy the item's colours when they are constructed, so a change here reaches only
         // nodes made afterwards.
         return colour(item.fg_, value);
       }, &LiveColour<&CFormNode::GetFg, &CFormNode::SetFg>},
      {"Bg", kNoEvent, [](CFormItem& item, Value value, Second, int) {
         return colour(item.bg_, value);
       }, &LiveColour<&CFormNode::GetBg, &CFormNode::SetBg>},
      {"Text", kNoEvent, [](CFormItem& item, Value value, Second, int) {
         const char* text = nullptr;
         if (!AsString(value, text)) return false;
         // Replaces the initial text, which the constructor took from the item's name.
         item.text_ = text;
         return true;
       }, &LiveText},
      {"Visible", kNoEvent, [](CFormItem& item, Value value, Second, int) {
         return flag(item.visible_, value);
       }, &LiveVisible},
      {"Enable", kNoEvent, [](CFormItem& item, Value value, Second, int) {
         return flag(item.enable_, value);
       }, &LiveEnable},
      {"Border", kNoEvent, [](CFormItem& item, Value value, Second, int) {
         return flag(item.border_, value);
       }, &LiveBorder},
      {"Group", kNoEvent, [](CFormItem& item, Value value, Second, int) {
         // Group and Tab have no live function: they become window styles in ApplyCommonStyles, so
         // they must be set before that runs.
         return flag(item.group_, value);
       }, nullptr},
      {"Tab", kNoEvent, [](CFormItem& item, Value value, Second, int) {
         return flag(item.tab_, value);
       }, nullptr},
      {"ToDX", kNoEvent, [](CFormItem& item, Value value, Second, int) {
         // This sets only when the copy happens; what is copied comes from SetToDX, and without
         // that specification the trigger has no effect.
         return trigger(item.toDXTrigger_, value);
       }, nullptr},
      {"FromDX", kNoEvent, [](CFormItem& item, Value value, Second, int) {
         return trigger(item.fromDXTrigger_, value);
       }, nullptr},
      {"AsRoot", kNoEvent, [](CFormItem& item, Value value, Second, int) {
         // SetFromDX turns the same flag on, so the later of the two calls decides.
         return flag(item.asRoot_, value);
       }, nullptr},
      {"Attach", kNoEvent, [](CFormItem& item, Value value, Second second, int) {
         // The first value names the edge and the second its anchor; both are checked before
         // SetAttach, so a missing anchor changes nothing.
         const char* edge = nullptr;
         const char* anchor = nullptr;
         return AsString(value, edge) && AsString(second, anchor) &&
                item.SetAttach(edge, anchor);
       }, nullptr},
      // Each edge takes the words of its own nibble, as "Attach" does for that edge.
      {"AttachLeft", kNoEvent, [](CFormItem& item, Value value, Second, int) {
         return attach(item, "left", value);
       }, nullptr},
      {"AttachRight", kNoEvent, [](CFormItem& item, Value value, Second, int) {
         return attach(item, "right", value);
       }, nullptr},
      {"AttachTop", kNoEvent, [](CFormItem& item, Value value, Second, int) {
         return attach(item, "top", value);
       }, nullptr},
      {"AttachBottom", kNoEvent, [](CFormItem& item, Value value, Second, int) {
         return attach(item, "bottom", value);
       }, nullptr},
      {"Font", kNoEvent, [](CFormItem& item, Value value, Second, int) {
         const char* face = nullptr;
         if (!AsString(value, face)) return false;
         // The face is stored before the rebuild, which reads both face and size. The set succeeds
         // even if no font could be made.
         item.fontFace_ = face;
         item.RebuildFont();
         return true;
       }, nullptr},
      {"FontSize", kNoEvent, [](CFormItem& item, Value value, Second, int) {
         std::int32_t size = 0;
         if (!AsInteger(value, size)) return false;
         // "Font" and "FontSize" may come in either order: each rebuild uses the other's current
         // value, so the last one builds the final font.
         item.fontSize_ = size;
         item.RebuildFont();
         return true;
       }, nullptr},
      {"OnCreate", FORM_EVENT_CREATE, handler, nullptr},
      {"OnDelete", FORM_EVENT_DELETE, handler, nullptr},
      {"OnUpdate", FORM_EVENT_UPDATE, handler, nullptr},
      {"OnInFocus", FORM_EVENT_IN_FOCUS, handler, nullptr},
      {"OnOutFocus", FORM_EVENT_OUT_FOCUS, handler, nullptr},
      {"OnClick", FORM_EVENT_CLICK, handler, nullptr},
      {"OnDblClick", FORM_EVENT_D_CLICK, handler, nullptr},
      {"OnControlUpdate", FORM_EVENT_CONTROL_UPDATE, handler, nullptr},
  };
  for (const PropertyRow& row : kRows) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

bool CFormItem::Property(const char* name, CScriptValue& value, const CScriptValue* value2,
                         CFormNode* node, bool set) {
  // A string_view must not be built from a null pointer; the empty name used instead matches no
  // row.
  const PropertyRow* row = FindCommonProperty(name != nullptr ? name : "");
  if (row == nullptr) return false;
  // Without a node the definition is meant, and asking to read it returns false with value
  // unchanged.
  if (node == nullptr)
    return set && row->define != nullptr && row->define(*this, value, value2, row->event);
  // A node without a control refuses every live property, even the colours, which the node itself
  // stores.
  IControlWindow* control = node->GetControl();
  return control != nullptr && row->live != nullptr && row->live(*node, *control, value, set);
}

}  // namespace zarn
