// The property names of the leaf kinds: one table per kind, each row with what it does to the
// definition and to the live control. Names no row takes, and rows without the side asked
// for, go to the common properties.
#include <cstdint>
#include <string>
#include <vector>

#include "diagram/NamedImage.h"
#include "forms/FormControls.h"
#include "forms/FormNode.h"
#include "model/MetaModel.h"
#include "platform/ControlWindow.h"
#include "script/ScriptValue.h"

namespace zarn {
namespace {

using Value = const CScriptValue&;
using Second = const CScriptValue*;

// Turns a property name and a script value into a change or an answer for one form item. A
// Property method hands its kind's table to Dispatch, which finds the row by exact name and calls
// one of its functions. Without a node a set changes the definition; with one, the row's live
// function works on the open form's control and leaves the definition alone. Values pass through
// small helpers that check the script type before anything is stored, so a wrong type gives false
// and changes nothing. The definition's multi_ and style_ also steer how the live list and combo
// rows treat a selection.
bool AsInteger(Value value, std::int32_t& out) {
  if (value.Type() != SV_INTEGER) return false;
  out = value.GetInteger();
  return true;
}

bool AsString(Value value, const char*& out) {
  if (value.Type() != SV_STRING) return false;
  out = value.GetString();
  return true;
}

// Any non-zero number is stored as 1, so -5 and 1 end up the same; the field is untouched when
// value is no integer.
bool SetFlag(std::uint8_t& field, Value value) {
  std::int32_t number = 0;
  if (!AsInteger(value, number)) return false;
  field = number != 0 ? 1 : 0;
  return true;
}

// Unlike SetFlag this keeps the number, as fields such as style_ hold more than on and off. The
// low eight bits are stored: 2 stays 2, 300 becomes 44.
bool SetByte(std::uint8_t& field, Value value) {
  std::int32_t number = 0;
  if (!AsInteger(value, number)) return false;
  field = static_cast<std::uint8_t>(number);
  return true;
}

bool SetInt(int& field, Value value) {
  std::int32_t number = 0;
  if (!AsInteger(value, number)) return false;
  field = number;
  return true;
}

// Script integers have 32 bits, so number is narrowed here; the wide parameter lets callers pass
// counts, style bits and flags without casts of their own.
bool Integer(CScriptValue& out, std::int64_t number) {
  return out.SetInteger(static_cast<std::int32_t>(number)) == 0;
}

// SetString's outcome is judged by the type out has afterwards.
bool String(CScriptValue& out, const std::string& text) {
  out.SetString(text.c_str());
  return out.Type() == SV_STRING;
}

bool Oid(CScriptValue& out, void* handle) { return out.SetOid(handle) == 0; }

// Open arrays, numbered from 0.
bool Strings(CScriptValue& out, const std::vector<std::string>& texts) {
  // Starts empty and is filled by SetElement one index at a time. No texts therefore give an empty
  // array and true, while a failure halfway returns false with the earlier elements already in
  // out.
  out.Allocate(SV_STRING | SV_TWO_DIMENSIONS, 0, 0);
  if (out.Type() != (SV_STRING | SV_TWO_DIMENSIONS)) return false;
  CScriptValue row;
  for (std::uint32_t index = 0; index < texts.size(); ++index) {
    row.SetString(texts[index].c_str());
    if (out.SetElement(row, index) != 0) return false;
  }
  return true;
}

bool Oids(CScriptValue& out, const std::vector<void*>& handles) {
  // The element type sits in the bits above SV_ARRAY_SHIFT, beside the open-array mark; the same
  // combined value is compared after Allocate to see whether the array was made.
  const std::uint32_t type = SV_OPEN | (SV_OID << SV_ARRAY_SHIFT);
  out.Allocate(type, 0, 0);
  if (out.Type() != type) return false;
  CScriptValue element;
  for (std::uint32_t index = 0; index < handles.size(); ++index) {
    element.SetOid(handles[index]);
    if (out.SetElement(element, index) != 0) return false;
  }
  return true;
}

// One name of a kind. define sets the definition; read gets a definition field, with or
// without a node; live sets or gets the node's control.
template <class Item, class Control>
struct Row {
  // A null function means the row has no such side. The lambdas in the tables capture nothing,
  // which is what lets them convert to these plain pointers; one that captured would not compile.
  const char* name;
  bool (*define)(Item& item, Value value, Second value2);
  bool (*read)(Item& item, CScriptValue& value);
  bool (*live)(Item& item, Control& control, CScriptValue& value, Second value2, bool set);
};

// The row's answer; no row, or none for the side asked for: the common properties'.
template <class Item, class Control, std::size_t N>
bool Dispatch(const Row<Item, Control> (&rows)[N], Item& item, const char* name,
              CScriptValue& value, Second value2, CFormNode* node, bool set) {
  // A string_view must not be built from a null pointer, hence the substitute.
  const std::string_view wanted = name != nullptr ? name : "";
  for (const auto& row : rows) {
    if (wanted != row.name) continue;
    // Comes before the node test, so a row with a reader answers from the definition even while
    // the form is open.
    if (!set && row.read != nullptr) return row.read(item, value);
    // Without a node just the define side is left. Getting a row such as Chars, which has no
    // reader, breaks out to the common properties, as does setting a row without define, such as
    // Status.
    if (node == nullptr) {
      if (set && row.define != nullptr) return row.define(item, value, value2);
      break;
    }
    // With a node, define is not tried: setting Numeric on an open form goes to the common
    // properties, not to the definition.
    if (row.live == nullptr) break;
    auto* control = dynamic_cast<Control*>(node->GetControl());
    // A missing control, or one of another class, ends in false here and does not fall through to
    // the common properties.
    return control != nullptr && row.live(item, *control, value, value2, set);
  }
  // The qualified name is essential: a plain item.Property would pick the leaf class's own method,
  // which calls Dispatch again without end.
  return item.CFormItem::Property(name, value, value2, node, set);
}

// --- Lists, shared by list and combo boxes --------------------------------------------------

std::vector<std::string> AllTexts(const IListControl& list) {
  std::vector<std::string> texts;
  for (int index = 0; index < list.GetCount(); ++index) texts.push_back(list.GetText(index));
  return texts;
}

template <class Item>
bool LiveList(Item&, IListControl& list, CScriptValue& value, Second, bool set) {
  if (!set) return Strings(value, AllTexts(list));
  // Checked before the list is emptied, so a value of the wrong type leaves the old entries in
  // place.
  if (!value.IsStringArray()) return false;
  list.ResetContent();
  for (std::uint32_t index = 0; index < value.Count(); ++index) {
    const CScriptValue* row = value.Row(index);
    // Null rows are skipped, so the list can end up shorter than the array and later entries move
    // up.
    if (row != nullptr) list.AddString(row->GetString());
  }
  return true;
}

// A refused entry is not handled; an OID second value becomes the entry's item data.
template <class Item>
bool LiveAddList(Item&, IListControl& list, CScriptValue& value, Second value2, bool set) {
  const char* text = nullptr;
  if (!set || !AsString(value, text)) return false;
  const int index = list.AddString(text);
  if (index < 0) return false;
  // Uses the index AddString returned, not the last one, since a sorting list may put the new
  // entry anywhere.
  if (value2 != nullptr && value2->Type() == SV_OID) list.SetItemData(index, value2->GetOid());
  return true;
}

template <class Item>
bool LiveSize(Item&, IListControl& list, CScriptValue& value, Second, bool set) {
  return !set && Integer(value, list.GetCount());
}

}  // namespace

// --- ENTRY ----------------------------------------------------------------------------------

struct EntryRows {
  using E = CFormEntry;
  using R = Row<E, IEditControl>;
  // Shared by the define lambdas, each of which passes its own row's name. PassWd needs a
  // character and Chars an integer; the remaining names are flags found through two parallel
  // arrays.
  static bool Define(E& item, const char* name, Value value) {
    if (std::string_view(name) == "PassWd") {
      if (value.Type() != SV_CHAR) return false;
      item.passwordChar_ = value.GetChar();
      return true;
    }
    if (std::string_view(name) == "Chars") return SetInt(item.chars_, value);
    // flags and names must keep the same order, and the 7 in the loop must match their length:
    // Numeric is found at index 2 and so sets numeric_. A new flag needs an entry in both, a
    // higher bound and a row in kRows.
    std::uint8_t* flags[] = {&item.readOnly_, &item.multi_,   &item.numeric_, &item.upper_,
                             &item.lower_,    &item.vScroll_, &item.hScroll_};
    const char* names[] = {"ReadOnly", "Multi", "Numeric", "Upper", "Lower", "VScroll",
                           "HScroll"};
    for (int index = 0; index < 7; ++index) {
      if (std::string_view(name) == names[index]) return SetFlag(*flags[index], value);
    }
    return false;
  }
  // Taking the field as a template argument makes one plain function per flag, which fits Row's
  // read pointer. It answers 1 or 0 from the definition.
  template <std::uint8_t E::*Flag>
  static bool Read(E& item, CScriptValue& value) {
    return Integer(value, item.*Flag != 0 ? 1 : 0);
  }
  static const R kRows[];
};

// ReadOnly, PassWd, Multi and Chars have no reader and are read from the live control alone.
// VScroll and HScroll have just a define side, so a get, or a set on an open form, goes to the
// common properties.
const EntryRows::R EntryRows::kRows[] = {
    {"ReadOnly", [](E& item, Value value, Second) { return Define(item, "ReadOnly", value); },
     nullptr,
     [](E&, IEditControl& edit, CScriptValue& value, Second, bool set) {
       std::int32_t on = 0;
       // Answers with the style bit itself: a read-only field gives 2048, the value of
       // ES_READONLY, and not 1. Callers have to test for non-zero.
       if (!set) return Integer(value, edit.GetStyle() & ES_READONLY);
       if (!AsInteger(value, on)) return false;
       edit.SetReadOnly(on != 0);
       return true;
     }},
    {"PassWd", [](E& item, Value value, Second) { return Define(item, "PassWd", value); },
     nullptr,
     [](E&, IEditControl& edit, CScriptValue& value, Second, bool set) {
       if (!set) return value.SetChar(edit.GetPasswordChar()) == 0;
       if (value.Type() != SV_CHAR) return false;
       edit.SetPasswordChar(value.GetChar());
       return true;
     }},
    {"Multi", [](E& item, Value value, Second) { return Define(item, "Multi", value); },
     nullptr,
     [](E&, IEditControl& edit, CScriptValue& value, Second, bool set) {
       // A set is refused because Windows does not let an edit control change ES_MULTILINE once it
       // exists. As with ReadOnly, a get gives the bit, here 4.
       return !set && Integer(value, edit.GetStyle() & ES_MULTILINE);
     }},
    {"Numeric", [](E& item, Value value, Second) { return Define(item, "Numeric", value); },
     &Read<&E::numeric_>, nullptr},
    {"Upper", [](E& item, Value value, Second) { return Define(item, "Upper", value); },
     &Read<&E::upper_>, nullptr},
    {"Lower", [](E& item, Value value, Second) { return Define(item, "Lower", value); },
     &Read<&E::lower_>, nullptr},
    {"Chars", [](E& item, Value value, Second) { return Define(item, "Chars", value); },
     nullptr,
     [](E&, IEditControl& edit, CScriptValue& value, Second, bool set) {
       std::int32_t limit = 0;
       if (!set) return Integer(value, edit.GetLimitText());
       if (!AsInteger(value, limit)) return false;
       edit.SetLimitText(limit);
       return true;
     }},
    {"VScroll", [](E& item, Value value, Second) { return Define(item, "VScroll", value); },
     nullptr, nullptr},
    {"HScroll", [](E& item, Value value, Second) { return Define(item, "HScroll", value); },
     nullptr, nullptr},
};

bool CFormEntry::Property(const char* name, CScriptValue& value, const CScriptValue* value2,
                          CFormNode* node, bool set) {
  return Dispatch(EntryRows::kRows, *this, name, value, value2, node, set);
}

// --- BUTTON ---------------------------------------------------------------------------------

struct ButtonRows {
  using B = CFormButtonItem;
  using R = Row<B, IButtonControl>;
  static const R kRows[];
};

const ButtonRows::R ButtonRows::kRows[] = {
    {"Status", nullptr, nullptr,
     [](B&, IButtonControl& button, CScriptValue& value, Second, bool set) {
       std::int32_t state = 0;
       if (!set) return Integer(value, button.GetCheck());
       if (!AsInteger(value, state)) return false;
       // Any non-zero state checks the button, so a script cannot set a third state through this
       // row.
       button.SetCheck(state != 0 ? 1 : 0);
       return true;
     }},
    {"Style", [](B& item, Value value, Second) { return SetInt(item.style_, value); }, nullptr,
     [](B&, IButtonControl& button, CScriptValue& value, Second, bool set) {
       std::int32_t style = 0;
       if (!set) {
         // Button types are numbers in the low bits, not separate flags: an auto check box is 3
         // and an auto radio button 9, which share a bit. So the type is masked out and compared
         // whole. Other types, a default push button among them, read as 0.
         const std::uint32_t type = button.GetStyle() & BS_TYPEMASK;
         return Integer(value, type == BS_AUTORADIOBUTTON ? 2 : type == BS_AUTOCHECKBOX ? 1 : 0);
       }
       if (!AsInteger(value, style)) return false;
       // A number that is neither CHECK_BOX nor RADIO_BUTTON gives a push button and is not
       // refused.
       button.SetButtonStyle(style == B::CHECK_BOX      ? BS_AUTOCHECKBOX
                             : style == B::RADIO_BUTTON ? BS_AUTORADIOBUTTON
                                                        : BS_PUSHBUTTON,
                             true);
       return true;
     }},
    {"Default", [](B& item, Value value, Second) { return SetFlag(item.default_, value); },
     nullptr, nullptr},
};

bool CFormButtonItem::Property(const char* name, CScriptValue& value, const CScriptValue* value2,
                               CFormNode* node, bool set) {
  return Dispatch(ButtonRows::kRows, *this, name, value, value2, node, set);
}

// --- STATIC ---------------------------------------------------------------------------------

struct StaticRows {
  using S = CFormStatic;
  using R = Row<S, IStaticControl>;
  static const R kRows[];
};

const StaticRows::R StaticRows::kRows[] = {
    {"Type",
     [](S& item, Value value, Second) {
       const char* word = nullptr;
       static_type_t type{};
       // Parsed into a local first, so an unknown word returns false and the item keeps its
       // earlier type.
       if (!AsString(value, word) || !ParseStaticType(word, type)) return false;
       item.type_ = type;
       return true;
     },
     nullptr, nullptr},
    {"Image",
     [](S& item, Value value, Second) {
       const char* name = nullptr;
       // Image names are looked up in the item's owner, so an item without one cannot take an
       // image. An unknown name also fails, and the image set before stays.
       if (!AsString(value, name) || item.GetOwner() == nullptr) return false;
       CNamedImage* image = FindNamedImage(*item.GetOwner(), name);
       if (image == nullptr) return false;
       item.image_ = image;
       return true;
     },
     nullptr, nullptr},
};

bool CFormStatic::Property(const char* name, CScriptValue& value, const CScriptValue* value2,
                           CFormNode* node, bool set) {
  return Dispatch(StaticRows::kRows, *this, name, value, value2, node, set);
}

// --- PROGRESS -------------------------------------------------------------------------------

bool CFormProgressItem::Property(const char* name, CScriptValue& value,
                                 const CScriptValue* value2, CFormNode* node, bool set) {
  using P = CFormProgressItem;
  static const Row<P, IProgressControl> kRows[] = {
      {"Progress", nullptr, nullptr,
       [](P&, IProgressControl& bar, CScriptValue& value, Second, bool set) {
         std::int32_t position = 0;
         // Write only: a get on an open form gives false, while without a node Dispatch passes
         // both directions to the common properties.
         if (!set || !AsInteger(value, position)) return false;
         bar.SetPos(position);
         return true;
       }},
  };
  return Dispatch(kRows, *this, name, value, value2, node, set);
}

// --- LISTBOX --------------------------------------------------------------------------------

struct ListBoxRows {
  using L = CFormListBoxItem;
  using R = Row<L, IListControl>;
  // The indexes come out in ascending order, which Remove relies on. They are a snapshot and go
  // stale once an entry is deleted or inserted.
  static std::vector<int> Selected(const IListControl& list) {
    std::vector<int> indexes;
    for (int index = 0; index < list.GetCount(); ++index) {
      if (list.IsSelected(index)) indexes.push_back(index);
    }
    return indexes;
  }
  // The selected entry moves by places (negative: up) and stays selected, when it can.
  static bool Move(IListControl& list, Value value, int direction) {
    std::int32_t places = 0;
    if (!AsInteger(value, places)) return false;
    const int from = list.GetCurSel();
    // No selection, or a count of zero or less, counts as handled and moves nothing; a negative Up
    // is not turned into a Down.
    if (places <= 0 || from < 0) return true;
    // Worked out in 64 bits, so a huge count from a script cannot overflow before the range test.
    const std::int64_t to = std::int64_t{from} + std::int64_t{direction} * places;
    // A move past either end is dropped, not shortened: with entry 1 selected, Up 2 aims at -1 and
    // leaves the list as it is.
    if (to < 0 || to >= list.GetCount()) return true;
    // Text and data must be read before the delete, after which this index belongs to another
    // entry.
    const std::string text = list.GetText(from);
    void* data = list.GetItemData(from);
    list.DeleteString(from);
    // No correction for the deleted entry is needed. In A B C D E, moving B down 2 goes from 1 to
    // 3: the delete leaves A C D E, and inserting at 3 gives A C D B E.
    const int at = list.InsertString(static_cast<int>(to), text);
    if (at < 0) return true;
    list.SetItemData(at, data);
    list.SetCurSel(at);
    return true;
  }
  static const R kRows[];
};

// The last four rows have only a define side: they shape the definition, and on an open form a set
// of them goes to the common properties.
const ListBoxRows::R ListBoxRows::kRows[] = {
    {"List", nullptr, nullptr, &LiveList<L>},
    {"AddList", nullptr, nullptr, &LiveAddList<L>},
    {"Size", nullptr, nullptr, &LiveSize<L>},
    {"ListData", nullptr, nullptr,
     [](L&, IListControl& list, CScriptValue& value, Second, bool set) {
       if (set) return false;
       std::vector<void*> data;
       // One element per entry in list order, so element n here belongs to element n of List.
       for (int index = 0; index < list.GetCount(); ++index)
         data.push_back(list.GetItemData(index));
       return Oids(value, data);
     }},
    {"Selection", nullptr, nullptr,
     [](L& item, IListControl& list, CScriptValue& value, Second, bool set) {
       if (!set) {
         // The shape of the answer follows the definition: a multi-selection list gives an array,
         // possibly empty, and any other a single string, empty when nothing is selected.
         if (item.multi_ != 0) {
           std::vector<std::string> texts;
           for (int index : ListBoxRows::Selected(list)) texts.push_back(list.GetText(index));
           return Strings(value, texts);
         }
         const int selected = list.GetCurSel();
         return String(value, selected >= 0 ? list.GetText(selected) : std::string());
       }
       const char* text = nullptr;
       if (!AsString(value, text)) return false;
       if (item.multi_ != 0) {
         // With multi-selection the whole text has to match, and the entry found joins those
         // already selected.
         const int found = list.FindStringExact(-1, text);
         if (found >= 0) list.SetSel(found, true);
       } else {
         // FindString, as in Windows, matches the start of an entry, so "Ab" can select "About";
         // -1 starts the search at the top. Text that is not found leaves the selection alone and
         // still counts as handled.
         const int found = list.FindString(-1, text);
         if (found >= 0) list.SetCurSel(found);
       }
       return true;
     }},
    {"SelData", nullptr, nullptr,
     [](L& item, IListControl& list, CScriptValue& value, Second, bool set) {
       if (set) return false;
       if (item.multi_ != 0) {
         std::vector<void*> data;
         for (int index : ListBoxRows::Selected(list)) data.push_back(list.GetItemData(index));
         return Oids(value, data);
       }
       const int selected = list.GetCurSel();
       // No selection is a null handle and not a failure, so a script has to check the handle
       // itself.
       return Oid(value, selected >= 0 ? list.GetItemData(selected) : nullptr);
     }},
    {"SelSize", nullptr, nullptr,
     [](L&, IListControl& list, CScriptValue& value, Second, bool set) {
       return !set && Integer(value, list.GetSelCount());
     }},
    {"Remove", nullptr, nullptr,
     [](L&, IListControl& list, CScriptValue& value, Second, bool set) {
       std::int32_t which = 0;
       if (!set || !AsInteger(value, which)) return false;
       // Zero empties the list; any other number deletes the selected entries, however many there
       // are.
       if (which == 0) {
         list.ResetContent();
         return true;
       }
       const std::vector<int> selected = ListBoxRows::Selected(list);
       // From the back, because a delete shifts the entries after it. With 1 and 3 selected,
       // deleting 1 first would move the other to 2, and index 3 would hit the wrong entry.
       for (auto index = selected.rbegin(); index != selected.rend(); ++index)
         list.DeleteString(*index);
       return true;
     }},
    {"Up", nullptr, nullptr,
     [](L&, IListControl& list, CScriptValue& value, Second, bool set) {
       return set && ListBoxRows::Move(list, value, -1);
     }},
    {"Down", nullptr, nullptr,
     [](L&, IListControl& list, CScriptValue& value, Second, bool set) {
       return set && ListBoxRows::Move(list, value, 1);
     }},
    {"Sort", [](L& item, Value value, Second) { return SetByte(item.sort_, value); }, nullptr,
     nullptr},
    {"Multi", [](L& item, Value value, Second) { return SetByte(item.multi_, value); },
     nullptr, nullptr},
    {"VScroll", [](L& item, Value value, Second) { return SetByte(item.vScroll_, value); },
     nullptr, nullptr},
    {"HScroll", [](L& item, Value value, Second) { return SetByte(item.hScroll_, value); },
     nullptr, nullptr},
};

bool CFormListBoxItem::Property(const char* name, CScriptValue& value,
                                const CScriptValue* value2, CFormNode* node, bool set) {
  return Dispatch(ListBoxRows::kRows, *this, name, value, value2, node, set);
}

// --- COMBOBOX -------------------------------------------------------------------------------

struct ComboBoxRows {
  using C = CFormComboBoxItem;
  using R = Row<C, IListControl>;
  static const R kRows[];
};

const ComboBoxRows::R ComboBoxRows::kRows[] = {
    {"List", nullptr, nullptr, &LiveList<C>},
    {"AddList", nullptr, nullptr, &LiveAddList<C>},
    {"Size", nullptr, nullptr, &LiveSize<C>},
    {"Selection", nullptr, nullptr,
     [](C& item, IListControl& combo, CScriptValue& value, Second, bool set) {
       if (!set) {
         // In this style the text can be typed and need not match an entry, so the window's text
         // is the answer; other styles answer with the selected entry.
         if (item.style_ == C::DROP_DOWN) return String(value, combo.GetWindowText());
         const int selected = combo.GetCurSel();
         return String(value, selected >= 0 ? combo.GetText(selected) : std::string());
       }
       const char* text = nullptr;
       if (!AsString(value, text)) return false;
       const int found = combo.FindString(-1, text);
       // An entry that starts with the text wins. Failing that, DROP_DOWN shows the text itself,
       // and other styles keep their selection; the set counts as handled either way.
       if (found >= 0) {
         combo.SetCurSel(found);
       } else if (item.style_ == C::DROP_DOWN) {
         combo.SetWindowText(text);
       }
       return true;
     }},
    {"SelData", nullptr, nullptr,
     [](C&, IListControl& combo, CScriptValue& value, Second, bool set) {
       const int selected = combo.GetCurSel();
       return !set && Oid(value, selected >= 0 ? combo.GetItemData(selected) : nullptr);
     }},
    {"SelSize", nullptr, nullptr,
     [](C&, IListControl& combo, CScriptValue& value, Second, bool set) {
       // A combo box has at most one selected entry, so the size is 0 or 1.
       return !set && Integer(value, combo.GetCurSel() >= 0 ? 1 : 0);
     }},
    // With nothing selected a non-zero Remove does nothing.
    {"Remove", nullptr, nullptr,
     [](C&, IListControl& combo, CScriptValue& value, Second, bool set) {
       std::int32_t which = 0;
       if (!set || !AsInteger(value, which)) return false;
       if (which == 0) {
         combo.ResetContent();
         return true;
       }
       const int selected = combo.GetCurSel();
       if (selected < 0) return true;
       combo.DeleteString(selected);
       const int count = combo.GetCount();
       // The entry after the deleted one has taken its index and is selected next; past the end,
       // selection goes to the first. Of three entries, removing index 1 selects the former index
       // 2, while removing index 2 leaves a count of 2 and selects 0. An emptied list selects
       // nothing.
       if (selected < count) {
         combo.SetCurSel(selected);
       } else if (count > 0) {
         combo.SetCurSel(0);
       }
       return true;
     }},
    {"Sort", [](C& item, Value value, Second) { return SetByte(item.sort_, value); }, nullptr,
     nullptr},
    {"Style", [](C& item, Value value, Second) { return SetByte(item.style_, value); }, nullptr,
     nullptr},
    {"VScroll", [](C& item, Value value, Second) { return SetByte(item.vScroll_, value); },
     nullptr, nullptr},
    {"HScroll", [](C& item, Value value, Second) { return SetByte(item.hScroll_, value); },
     nullptr, nullptr},
};

bool CFormComboBoxItem::Property(const char* name, CScriptValue& value,
                                 const CScriptValue* value2, CFormNode* node, bool set) {
  return Dispatch(ComboBoxRows::kRows, *this, name, value, value2, node, set);
}

}  // namespace zarn
