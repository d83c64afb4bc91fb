// The form window: its flags and styles, the placement of its frame and the frame's
// properties.
#include "forms/FormWindow.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "forms/FormNode.h"
#include "platform/ControlWindow.h"
#include "script/ScriptValue.h"

namespace zarn {
namespace {

IFormFrameFactory* gFrameFactory = nullptr;

bool AsInteger(const CScriptValue& value, std::int32_t& out) {
  if (value.Type() != SV_INTEGER) return false;
  out = value.GetInteger();
  return true;
}

// A live style change: the bits in (true) or out (false), the frame's non-client area
// redrawn.
void ChangeStyle(IControlWindow& frame, bool on, std::uint32_t add, std::uint32_t remove) {
  if (on) {
    frame.ModifyStyle(0, add, true);
  } else {
    frame.ModifyStyle(remove, 0, true);
  }
}

// The outer size changes by what the client size lacks.
void SetClientExtent(IControlWindow& frame, bool height, int extent) {
  CRect outer = frame.GetWindowRect();
  const CRect client = frame.GetClientRect();
  if (height) {
    outer.bottom = outer.top + outer.Height() + extent - client.Height();
  } else {
    outer.right = outer.left + outer.Width() + extent - client.Width();
  }
  frame.MoveWindow(outer, true);
}

}  // namespace

IFormFrameFactory* FormFrameFactory() { return gFrameFactory; }
IFormFrameFactory* SetFormFrameFactory(IFormFrameFactory* factory) {
  return std::exchange(gFrameFactory, factory);
}

CFormWindow::CFormWindow(CMetaModel* owner, std::string name)
    : CFormContainer(owner, std::move(name), FORM_ITEM_WINDOW) {}

void CFormWindow::GetStyles(std::uint32_t& style, std::uint32_t& exStyle) const {
  style = 0;
  exStyle = 0;
  if (resize_ != 0) style |= WS_THICKFRAME;
  if (caption_ != 0) style |= WS_CAPTION;
  if (sysMenu_ != 0 || help_ != 0 || minMax_ != 0) style |= WS_CAPTION | WS_SYSMENU;
  if (minMax_ != 0) style |= WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  if (HasBorder()) style |= WS_BORDER;
  if (help_ != 0) exStyle |= WS_EX_CONTEXTHELP;
  if (top_ != 0) exStyle |= WS_EX_TOPMOST;
}

IDocumentView* CFormWindow::CreateFrame(CInstance* object, bool modal) {
  return gFrameFactory != nullptr ? gFrameFactory->CreateFrame(*this, object, modal) : nullptr;
}

IDocumentView* CFormWindow::CreateAsChild(CInstance* object, const CRect& rect,
                                          IControlWindow& parent) {
  return gFrameFactory != nullptr ? gFrameFactory->CreateAsChild(*this, object, rect, parent)
                                  : nullptr;
}

CRect CFormWindow::PlaceFrame(const CRect& mdiArea, int screenHeight) const {
  CRect box;
  GetBox(&box);
  // A box without a width or a height has no size, placed or not.
  const bool sized = box.Width() > 0 && box.Height() > 0;
  if (sized && (box.left != 0 || box.top != 0)) return box;
  const int width = sized ? box.Width() : kDefaultWidth;
  const int height = sized ? box.Height() : kDefaultHeight;
  const int centreX = (mdiArea.left + mdiArea.right) / 2;
  const int centreY = (mdiArea.top + mdiArea.bottom) / 2;
  // Kept on the screen: neither corner coordinate below its origin, the bottom not below the
  // screen's.
  CRect placed;
  placed.left = std::max(0, centreX - width / 2);
  placed.top = std::max(0, centreY - height / 2);
  placed.right = placed.left + width;
  placed.bottom = placed.top + height;
  if (placed.bottom > screenHeight) {
    placed.top -= placed.bottom - screenHeight;
    placed.bottom = screenHeight;
  }
  return placed;
}

// One window property: the flag it sets on the definition (null: none there), and what it
// does to a live frame.
struct CFormWindow::WindowRow {
  std::string_view name;
  std::uint8_t CFormWindow::*flag;
  bool (*live)(IControlWindow& frame, CScriptValue& value, bool set);
};

bool CFormWindow::Property(const char* name, CScriptValue& value, const CScriptValue* value2,
                           CFormNode* node, bool set) {
  using Value = CScriptValue&;
  // Style rows read back the raw bits; MinMax alone reads 1 or 0.
  static constexpr auto style = [](IControlWindow& frame, Value value, bool set,
                                   std::uint32_t bits, std::uint32_t add,
                                   std::uint32_t remove) {
    std::int32_t on = 0;
    if (!set) return value.SetInteger(static_cast<std::int32_t>(frame.GetStyle() & bits)) == 0;
    if (!AsInteger(value, on)) return false;
    ChangeStyle(frame, on != 0, add, remove);
    return true;
  };
  static constexpr auto extent = [](IControlWindow& frame, Value value, bool set, bool height) {
    std::int32_t size = 0;
    const CRect client = frame.GetClientRect();
    if (!set) return value.SetInteger(height ? client.Height() : client.Width()) == 0;
    if (!AsInteger(value, size)) return false;
    SetClientExtent(frame, height, size);
    return true;
  };
  static const WindowRow kRows[] = {
      {"Height", nullptr, [](IControlWindow& frame, Value value, bool set) {
         return extent(frame, value, set, true);
       }},
      {"Width", nullptr, [](IControlWindow& frame, Value value, bool set) {
         return extent(frame, value, set, false);
       }},
      {"Visible", nullptr, [](IControlWindow& frame, Value value, bool set) {
         std::int32_t show = 0;
         if (!set) return value.SetInteger(frame.IsWindowVisible() ? 1 : 0) == 0;
         if (!AsInteger(value, show)) return false;
         frame.ShowWindow(show != 0);
         return true;
       }},
      {"Text", nullptr, [](IControlWindow& frame, Value value, bool set) {
         if (!set) {
           value.SetString(frame.GetWindowText().c_str());
           return value.Type() == SV_STRING;
         }
         if (value.Type() != SV_STRING) return false;
         frame.SetWindowText(value.GetString());
         return true;
       }},
      {"Resize", &CFormWindow::resize_, [](IControlWindow& frame, Value value, bool set) {
         return style(frame, value, set, WS_THICKFRAME, WS_THICKFRAME, WS_THICKFRAME);
       }},
      {"Top", &CFormWindow::top_, [](IControlWindow& frame, Value value, bool set) {
         std::int32_t on = 0;
         if (!set) {
           return value.SetInteger(static_cast<std::int32_t>(frame.GetExStyle() &
                                                             WS_EX_TOPMOST)) == 0;
         }
         if (!AsInteger(value, on)) return false;
         frame.ModifyStyleEx(on != 0 ? 0 : WS_EX_TOPMOST, on != 0 ? WS_EX_TOPMOST : 0, true);
         return true;
       }},
      {"Caption", &CFormWindow::caption_, [](IControlWindow& frame, Value value, bool set) {
         return style(frame, value, set, WS_CAPTION, WS_CAPTION, WS_CAPTION);
       }},
      {"SysMenu", &CFormWindow::sysMenu_, [](IControlWindow& frame, Value value, bool set) {
         return style(frame, value, set, WS_SYSMENU, WS_CAPTION | WS_SYSMENU, WS_SYSMENU);
       }},
      {"MinMax", &CFormWindow::minMax_, [](IControlWindow& frame, Value value, bool set) {
         constexpr std::uint32_t kBoxes = WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
         std::int32_t on = 0;
         if (!set) return value.SetInteger((frame.GetStyle() & kBoxes) == kBoxes ? 1 : 0) == 0;
         if (!AsInteger(value, on)) return false;
         ChangeStyle(frame, on != 0, WS_CAPTION | WS_SYSMENU | kBoxes, kBoxes);
         return true;
       }},
      {"Help", &CFormWindow::help_, [](IControlWindow& frame, Value value, bool set) {
         std::int32_t on = 0;
         if (!set) {
           return value.SetInteger(static_cast<std::int32_t>(frame.GetExStyle() &
                                                             WS_EX_CONTEXTHELP)) == 0;
         }
         if (!AsInteger(value, on)) return false;
         if (on != 0) {
           frame.ModifyStyle(0, WS_CAPTION | WS_SYSMENU, true);
           frame.ModifyStyleEx(0, WS_EX_CONTEXTHELP, true);
         } else {
           frame.ModifyStyleEx(WS_EX_CONTEXTHELP, 0, true);
         }
         return true;
       }},
  };
  const std::string_view wanted = name != nullptr ? name : "";
  const WindowRow* row = nullptr;
  for (const WindowRow& entry : kRows) {
    if (entry.name == wanted) row = &entry;
  }
  if (row == nullptr) return CFormContainer::Property(name, value, value2, node, set);
  if (node == nullptr) {
    if (row->flag == nullptr) {
      // Height and Width are the frame's only; Visible and Text are the common ones.
      return row->name != "Height" && row->name != "Width" &&
             CFormContainer::Property(name, value, value2, node, set);
    }
    std::int32_t on = 0;
    if (!set || !AsInteger(value, on)) return false;
    this->*row->flag = on != 0 ? 1 : 0;
    return true;
  }
  IControlWindow* view = node->GetControl();
  IControlWindow* frame = view != nullptr ? view->GetParentWindow() : nullptr;
  return frame != nullptr && row->live(*frame, value, set);
}

}  // namespace zarn
