// The leaf items: their defaults, the controls they create and the ENTRY text filter.
#include "forms/FormControls.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "diagram/NamedImage.h"
#include "forms/FormNode.h"
#include "platform/ControlWindow.h"
#include "platform/SystemColours.h"

namespace zarn {
namespace {

// Gives the leaf items their kind and starting colours, and turns an item's stored fields into a
// live control when its form opens. Each CreateControl works out window style bits and hands them
// to MakeControl, which places, creates, type-checks and styles the control; the caller then adds
// what is particular to its kind, such as a text limit, a range or a bitmap. A null from
// MakeControl is passed on as the result. ENTRY also works after creation: on a change event it
// rewrites the text of the control held by the node.
constexpr std::pair<std::string_view, static_type_t> kStaticTypes[] = {
    {"TEXT", STATIC_TEXT},     {"BOX", STATIC_BOX},           {"ICON", STATIC_ICON},
    {"BITMAP", STATIC_BITMAP}, {"METAFILE", STATIC_METAFILE},
};

// Flags are stored as bytes, and any nonzero value counts as set. Yielding 0 for a clear flag lets
// the style expressions below be joined with plain ORs.
std::uint32_t If(std::uint8_t flag, std::uint32_t bits) { return flag != 0 ? bits : 0; }

// The control of item at its design box moved by origin, with its Text; the common styles
// applied. Null when the view cannot make it.
template <class Control>
Control* MakeControl(CFormItem& item, IControlHost& view, IControlHost::ControlClass kind,
                     std::uint32_t style, std::uint32_t exStyle, int id, CPoint origin) {
  CRect box;
  item.GetBox(&box);
  // Both corners move by origin, so the size is kept: a box 5,5,105,25 with origin 10,20 becomes
  // 15,25,115,45.
  const CRect rect{origin.x + box.left, origin.y + box.top, origin.x + box.right,
                   origin.y + box.bottom};
  // WS_CHILD is added here, so callers pass just the bits of their own kind.
  IControlWindow* made =
      view.CreateControl({kind, item.GetText(), WS_CHILD | style, exStyle, rect, id});
  // The host returns the general interface. The cast gives null both for a failed creation and for
  // a control of another kind; the delete below then frees the latter and does nothing for the
  // former.
  auto* control = dynamic_cast<Control*>(made);
  if (control == nullptr) {
    delete made;
    return nullptr;
  }
  item.ApplyCommonStyles(*control);
  return control;
}

}  // namespace

bool ParseStaticType(std::string_view keyword, static_type_t& out) {
  for (const auto& [word, type] : kStaticTypes) {
    // The comparison covers case and length, so neither "box" nor "BOXES" matches "BOX".
    if (word == keyword) {
      out = type;
      return true;
    }
  }
  return false;
}

// --- ENTRY ----------------------------------------------------------------------------------

CFormEntry::CFormEntry(CMetaModel* owner, std::string name)
    : CFormItem(owner, std::move(name), FORM_ITEM_ENTRY) {
  // Replaces the background and hands the current text colour back unchanged. The system colour is
  // read once, when the item is made.
  SetDefaultColours(GetSysColor(COLOR_WINDOW), GetFg());
}

IControlWindow* CFormEntry::CreateControl(IControlHost& view, int id, CPoint origin) {
  std::uint32_t style = ES_AUTOVSCROLL | If(readOnly_, ES_READONLY) | If(multi_, ES_MULTILINE) |
                        If(vScroll_, WS_VSCROLL) | If(hScroll_, WS_HSCROLL);
  // A multiline edit without this bit wraps its lines at the right edge. So it is left out just
  // for multi_ set with hScroll_ clear; a single line, or a text with a horizontal bar, scrolls
  // sideways.
  if (multi_ == 0 || hScroll_ != 0) style |= ES_AUTOHSCROLL;
  // The base is added to the form's counter: counter 3 gives control id 1027.
  auto* edit = MakeControl<IEditControl>(*this, view, IControlHost::EDIT, style,
                                         WS_EX_CLIENTEDGE, id + kEntryIdBase, origin);
  if (edit == nullptr) return nullptr;
  if (passwordChar_ != '\0') edit->SetPasswordChar(passwordChar_);
  edit->SetLimitText(chars_);
  return edit;
}

int CFormEntry::OnControlEvent(int event, CFormNode* node) {
  if (event != FORM_EVENT_CONTROL_UPDATE || node == nullptr) return 0;
  // Also null when the node has no control yet or holds one that is no edit; the event is then
  // ignored.
  auto* edit = dynamic_cast<IEditControl*>(node->GetControl());
  if (edit == nullptr) return 0;
  const std::string text = edit->GetWindowText();
  std::string filtered;
  // Numeric is tested first, so it overrides Lower and Upper. Signs and decimal points go too:
  // "-1.5" becomes "15".
  if (numeric_ != 0) {
    if (text.empty()) return 0;
    std::copy_if(text.begin(), text.end(), std::back_inserter(filtered),
                 [](char c) { return c >= '0' && c <= '9'; });
  } else if (lower_ != 0 || upper_ != 0) {
    // The flag asks for upper case and is true when lower_ is clear. With both set, Lower wins.
    filtered = edit->CaseMapped(text, lower_ == 0);
  } else {
    return 0;
  }
  int start = 0;
  int end = 0;
  // The selection must be read before the text is replaced, because setting a new text resets it.
  // With "12a" and the caret at 3, the text becomes "12" and the caret ends at 2.
  edit->GetSel(start, end);
  edit->SetWindowText(filtered);
  // The edit puts a caret past the new end at the end.
  edit->SetSel(start, start);
  return 0;
}

// --- BAR ------------------------------------------------------------------------------------

CFormBar::CFormBar(CMetaModel* owner, std::string name)
    : CFormItem(owner, std::move(name), FORM_ITEM_BAR) {}

IControlWindow* CFormBar::CreateControl(IControlHost& view, int id, CPoint origin) {
  // The id is the counter value itself, with no base added.
  return MakeControl<IControlWindow>(*this, view, IControlHost::SCROLLBAR, SBS_HORZ, 0, id,
                                     origin);
}

// --- BUTTON ---------------------------------------------------------------------------------

CFormButtonItem::CFormButtonItem(CMetaModel* owner, std::string name)
    : CFormItem(owner, std::move(name), FORM_ITEM_BUTTON) {
  // The reverse of ENTRY: the background stays and the text colour is replaced.
  SetDefaultColours(GetBg(), GetSysColor(COLOR_BTNTEXT));
}

IControlWindow* CFormButtonItem::CreateControl(IControlHost& view, int id, CPoint origin) {
  std::uint32_t style = BS_PUSHBUTTON | If(default_, BS_DEFPUSHBUTTON);
  // Button types are values, not flags to combine, so check box and radio button replace the whole
  // style, including the default push button type chosen above.
  if (style_ == CHECK_BOX) style = BS_AUTOCHECKBOX;
  if (style_ == RADIO_BUTTON) style = BS_AUTORADIOBUTTON;
  auto* button = MakeControl<IButtonControl>(*this, view, IControlHost::BUTTON, style, 0,
                                             id + kButtonIdBase, origin);
  // The null test keeps a failed creation from being registered as the view's default button.
  if (button != nullptr && default_ != 0) view.SetDefaultButton(button);
  return button;
}

// --- STATIC ---------------------------------------------------------------------------------

CFormStatic::CFormStatic(CMetaModel* owner, std::string name)
    : CFormItem(owner, std::move(name), FORM_ITEM_STATIC) {}

IControlWindow* CFormStatic::CreateControl(IControlHost& view, int id, CPoint origin) {
  // In Windows a group box is a style of the button class, so BOX is made as a button, with the
  // button id base.
  if (type_ == STATIC_BOX) {
    return MakeControl<IButtonControl>(*this, view, IControlHost::BUTTON, BS_GROUPBOX, 0,
                                       id + kButtonIdBase, origin);
  }
  // SS_NOTIFY makes a static control report clicks to its parent. The lines below replace the
  // style as a whole, so each one repeats it.
  std::uint32_t style = SS_NOTIFY | SS_LEFT;
  if (type_ == STATIC_ICON) style = SS_NOTIFY | SS_ICON;
  if (type_ == STATIC_BITMAP) style = SS_NOTIFY | SS_BITMAP;
  if (type_ == STATIC_METAFILE) style = SS_NOTIFY | SS_ENHMETAFILE;
  // No base is added here, unlike for BOX: counter 7 gives id 7 here but 2055 for a group box.
  auto* control =
      MakeControl<IStaticControl>(*this, view, IControlHost::STATIC, style, 0, id, origin);
  // Icons and metafiles get no picture.
  if (control != nullptr && type_ == STATIC_BITMAP && image_ != nullptr)
    control->SetBitmap(&image_->GetDib());
  return control;
}

// --- PROGRESS -------------------------------------------------------------------------------

CFormProgressItem::CFormProgressItem(CMetaModel* owner, std::string name)
    : CFormItem(owner, std::move(name), FORM_ITEM_PROGRESS) {}

IControlWindow* CFormProgressItem::CreateControl(IControlHost& view, int id, CPoint origin) {
  auto* bar = MakeControl<IProgressControl>(*this, view, IControlHost::PROGRESS, 0, 0,
                                            id + kProgressIdBase, origin);
  // With this range a position can be given directly as a percentage.
  if (bar != nullptr) bar->SetRange(0, 100);
  return bar;
}

// --- LISTBOX --------------------------------------------------------------------------------

CFormListBoxItem::CFormListBoxItem(CMetaModel* owner, std::string name)
    : CFormItem(owner, std::move(name), FORM_ITEM_LISTBOX) {
  SetDefaultColours(GetSysColor(COLOR_WINDOW), GetFg());
}

IControlWindow* CFormListBoxItem::CreateControl(IControlHost& view, int id, CPoint origin) {
  // Without LBS_NOTIFY a list box does not tell its parent about selection changes or double
  // clicks.
  const std::uint32_t style = LBS_NOTIFY | If(sort_, LBS_SORT) | If(multi_, LBS_MULTIPLESEL) |
                              If(vScroll_, WS_VSCROLL) | If(hScroll_, WS_HSCROLL);
  return MakeControl<IListControl>(*this, view, IControlHost::LISTBOX, style, WS_EX_CLIENTEDGE,
                                   id + kListBoxIdBase, origin);
}

// --- COMBOBOX -------------------------------------------------------------------------------

CFormComboBoxItem::CFormComboBoxItem(CMetaModel* owner, std::string name)
    : CFormItem(owner, std::move(name), FORM_ITEM_COMBOBOX) {
  SetDefaultColours(GetSysColor(COLOR_WINDOW), GetFg());
}

IControlWindow* CFormComboBoxItem::CreateControl(IControlHost& view, int id, CPoint origin) {
  // The two combo types are alternative values, so exactly one is chosen. CBS_DROPDOWN has an
  // editable field, while CBS_DROPDOWNLIST allows just a choice from the list.
  const std::uint32_t style = (style_ == DROP_DOWN_LIST ? CBS_DROPDOWNLIST : CBS_DROPDOWN) |
                              If(sort_, CBS_SORT) | If(vScroll_, WS_VSCROLL) |
                              If(hScroll_, WS_HSCROLL);
  return MakeControl<IListControl>(*this, view, IControlHost::COMBOBOX, style, 0,
                                   id + kComboBoxIdBase, origin);
}

}  // namespace zarn
