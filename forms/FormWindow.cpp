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

// Not owned here: nothing in these functions deletes it, so whoever registers a factory keeps it
// alive until another one, or null, takes its place.
IFormFrameFactory* gFrameFactory = nullptr;

// Takes integers only, with no conversion from other types. On a mismatch out keeps its old value,
// so callers return before using it.
bool AsInteger(const CScriptValue& value, std::int32_t& out) {
  if (value.Type() != SV_INTEGER) return false;
  out = value.GetInteger();
  return true;
}

// The outer size changes by what the client size lacks.
void SetClientExtent(IControlWindow& frame, bool height, int extent) {
  CRect outer = frame.GetWindowRect();
  const CRect client = frame.GetClientRect();
  if (height) {
    // The top edge stays and the bottom moves. With an outer height of 420, a client height of 380
    // and an extent of 300, the outer height becomes 420 + 300 - 380 = 340, so the 40 taken by the
    // borders is kept.
    outer.bottom = outer.top + outer.Height() + extent - client.Height();
  } else {
    outer.right = outer.left + outer.Width() + extent - client.Width();
  }
  frame.MoveWindow(outer, true);
}

}  // namespace

IFormFrameFactory* FormFrameFactory() { return gFrameFactory; }
IFormFrameFactory* SetFormFrameFactory(IFormFrameFactory* factory) {
  // Handing back the previous factory lets a caller put it back later.
  return std::exchange(gFrameFactory, factory);
}

CFormWindow::CFormWindow(CMetaModel* owner, std::string name)
    : CFormContainer(owner, std::move(name), FORM_ITEM_WINDOW) {}

void CFormWindow::GetStyles(std::uint32_t& style, std::uint32_t& exStyle) const {
  style = 0;
  exStyle = 0;
  if (resize_ != 0) style |= WS_THICKFRAME;
  if (caption_ != 0) style |= WS_CAPTION;
  // These buttons live in the title bar, and Windows shows them only with a caption and a system
  // menu. Any one of the three flags therefore brings both styles, even when caption_ is 0.
  if (sysMenu_ != 0 || help_ != 0 || minMax_ != 0) style |= WS_CAPTION | WS_SYSMENU;
  if (minMax_ != 0) style |= WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  // WS_CAPTION already contains the WS_BORDER bit, so this line matters only for a form that got
  // no caption above.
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
  // A position of exactly 0,0 means not placed. A sized box at 10,0 is returned as it stands, with
  // no centring and no fitting to the screen.
  if (sized && (box.left != 0 || box.top != 0)) return box;
  // A box without a size loses its position as well, since it always falls through to the centring
  // below.
  const int width = sized ? box.Width() : kDefaultWidth;
  const int height = sized ? box.Height() : kDefaultHeight;
  const int centreX = (mdiArea.left + mdiArea.right) / 2;
  const int centreY = (mdiArea.top + mdiArea.bottom) / 2;
  // Kept on the screen: neither corner coordinate below its origin, the bottom not below the
  // screen's.
  CRect placed;
  // An area of 0,100 to 1000,700 has its centre at 500,400, so a 400 x 300 form gets left 300 and
  // top 250. A form 1200 wide would start at -100 and is held at 0.
  placed.left = std::max(0, centreX - width / 2);
  placed.top = std::max(0, centreY - height / 2);
  placed.right = placed.left + width;
  placed.bottom = placed.top + height;
  if (placed.bottom > screenHeight) {
    // The form moves up by the overhang and keeps its height: with top 250, bottom 550 and a
    // screen height of 500, the top becomes 200 and the bottom 500.
    placed.top -= placed.bottom - screenHeight;
    placed.bottom = screenHeight;
  }
  return placed;
}

namespace {

// What a live style property reads and changes: the word and bits it reads back (MinMax as 1
// or 0 when all its bits are set), and the bits it adds when true and removes when false.
struct StyleRule {
  // Chooses only the word that is read. A write can touch both words, as Help does when it is
  // turned on.
  bool extended;
  std::uint32_t readBits;
  bool readAsFlag;
  std::uint32_t addStyle, addExStyle;
  // May hold less than the add bits: turning SysMenu on brings the caption too, while turning it
  // off leaves the caption in place.
  std::uint32_t removeStyle, removeExStyle;
};

// MinMax treats the two buttons as one property, so a frame with just one of them reads as 0.
constexpr std::uint32_t kBoxes = WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

bool LiveStyle(const StyleRule& rule, IControlWindow& frame, CScriptValue& value, bool set) {
  if (!set) {
    const std::uint32_t bits =
        (rule.extended ? frame.GetExStyle() : frame.GetStyle()) & rule.readBits;
    // Without readAsFlag a set property reads as its raw bits, not as 1: Top gives WS_EX_TOPMOST,
    // which is 8. Scripts should test for nonzero.
    const std::uint32_t read = rule.readAsFlag ? (bits == rule.readBits ? 1 : 0) : bits;
    return value.SetInteger(static_cast<std::int32_t>(read)) == 0;
  }
  std::int32_t on = 0;
  if (!AsInteger(value, on)) return false;
  const std::uint32_t style = on != 0 ? rule.addStyle : rule.removeStyle;
  const std::uint32_t exStyle = on != 0 ? rule.addExStyle : rule.removeExStyle;
  // The first argument holds the bits to remove and the second the bits to add. A word for which
  // the rule has no bits is skipped, so the frame is not restyled for nothing.
  if (style != 0) frame.ModifyStyle(on != 0 ? 0 : style, on != 0 ? style : 0, true);
  if (exStyle != 0) frame.ModifyStyleEx(on != 0 ? 0 : exStyle, on != 0 ? exStyle : 0, true);
  return true;
}

bool LiveExtent(IControlWindow& frame, CScriptValue& value, bool set, bool height) {
  std::int32_t size = 0;
  const CRect client = frame.GetClientRect();
  // Reads and writes both speak of the client area, without the frame's borders and caption.
  if (!set) return value.SetInteger(height ? client.Height() : client.Width()) == 0;
  if (!AsInteger(value, size)) return false;
  SetClientExtent(frame, height, size);
  return true;
}

}  // namespace

// One window property: the flag it sets on the definition (null: none there), and what it
// does to a live frame: a style rule, or else its own handler.
struct CFormWindow::WindowRow {
  std::string_view name;
  // A pointer to member, so one assignment in Property serves every flag row.
  std::uint8_t CFormWindow::*flag;
  // Used only when live is null; rows with their own handler leave it empty.
  StyleRule style;
  bool (*live)(IControlWindow& frame, CScriptValue& value, bool set);
};

bool CFormWindow::Property(const char* name, CScriptValue& value, const CScriptValue* value2,
                           CFormNode* node, bool set) {
  using Value = CScriptValue&;
  // Built once, on the first call. Each row has either a flag with a style rule or a handler
  // without a flag, and the code below relies on that split.
  static const WindowRow kRows[] = {
      {"Height", nullptr, {}, [](IControlWindow& frame, Value value, bool set) {
         return LiveExtent(frame, value, set, true);
       }},
      {"Width", nullptr, {}, [](IControlWindow& frame, Value value, bool set) {
         return LiveExtent(frame, value, set, false);
       }},
      {"Visible", nullptr, {}, [](IControlWindow& frame, Value value, bool set) {
         std::int32_t show = 0;
         if (!set) return value.SetInteger(frame.IsWindowVisible() ? 1 : 0) == 0;
         if (!AsInteger(value, show)) return false;
         frame.ShowWindow(show != 0);
         return true;
       }},
      {"Text", nullptr, {}, [](IControlWindow& frame, Value value, bool set) {
         if (!set) {
           value.SetString(frame.GetWindowText().c_str());
           // The outcome of SetString shows in the type the value has afterwards.
           return value.Type() == SV_STRING;
         }
         if (value.Type() != SV_STRING) return false;
         frame.SetWindowText(value.GetString());
         return true;
       }},
      {"Resize", &CFormWindow::resize_,
       {false, WS_THICKFRAME, false, WS_THICKFRAME, 0, WS_THICKFRAME, 0}, nullptr},
      {"Top", &CFormWindow::top_,
       {true, WS_EX_TOPMOST, false, 0, WS_EX_TOPMOST, 0, WS_EX_TOPMOST}, nullptr},
      {"Caption", &CFormWindow::caption_,
       {false, WS_CAPTION, false, WS_CAPTION, 0, WS_CAPTION, 0}, nullptr},
      {"SysMenu", &CFormWindow::sysMenu_,
       {false, WS_SYSMENU, false, WS_CAPTION | WS_SYSMENU, 0, WS_SYSMENU, 0}, nullptr},
      {"MinMax", &CFormWindow::minMax_,
       {false, kBoxes, true, WS_CAPTION | WS_SYSMENU | kBoxes, 0, kBoxes, 0}, nullptr},
      {"Help", &CFormWindow::help_,
       {true, WS_EX_CONTEXTHELP, false, WS_CAPTION | WS_SYSMENU, WS_EX_CONTEXTHELP, 0,
        WS_EX_CONTEXTHELP},
       nullptr},
  };
  // A string_view must not be built from a null pointer, so a null name is replaced for the
  // search. The base class still receives the original pointer.
  const std::string_view wanted = name != nullptr ? name : "";
  const WindowRow* row = nullptr;
  for (const WindowRow& entry : kRows) {
    // The match is exact, including case. The names in the table differ, so running on to the end
    // cannot change the row found.
    if (entry.name == wanted) row = &entry;
  }
  if (row == nullptr) return CFormContainer::Property(name, value, value2, node, set);
  // No node means the definition is addressed, not an open form.
  if (node == nullptr) {
    if (row->flag == nullptr) {
      // Height and Width are the frame's only; Visible and Text are the common ones.
      return row->name != "Height" && row->name != "Width" &&
             CFormContainer::Property(name, value, value2, node, set);
    }
    std::int32_t on = 0;
    // On the definition the flags can only be set through here; a read answers false.
    if (!set || !AsInteger(value, on)) return false;
    // Any nonzero integer is stored as 1. Only this path changes the definition: a live change
    // below alters the open frame and leaves the flag as it was.
    this->*row->flag = on != 0 ? 1 : 0;
    return true;
  }
  IControlWindow* view = node->GetControl();
  IControlWindow* frame = view != nullptr ? view->GetParentWindow() : nullptr;
  // Without a view or a parent window the call fails before value or any window is touched.
  if (frame == nullptr) return false;
  return row->live != nullptr ? row->live(*frame, value, set)
                              : LiveStyle(row->style, *frame, value, set);
}

}  // namespace zarn
