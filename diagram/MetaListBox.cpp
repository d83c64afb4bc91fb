// LISTBOX types: their defaults, the list shape's drawing, and the accessors of the LISTBOX
// rows.
#include "diagram/MetaListBox.h"

#include "diagram/Drawable.h"
#include "diagram/DrawableKindSeams.h"
#include "model/KindInstanceSeams.h"

namespace zarn {
namespace {

// The cast goes from the instance to a separate interface, so it needs the run-time type. It
// yields null for a null instance as well as for one that is no list shape.
IListShapeInstance* ListOf(CInstance* instance) {
  return dynamic_cast<IListShapeInstance*>(instance);
}

}  // namespace

CMetaListBox::CMetaListBox(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                           CPropertyTable* predefinedTable)
    : CMetaDrawable(std::move(typeName), parentType, metaModel, predefinedTable, LISTBOX) {
  // A list box parent passes on its whole record of list defaults, copied once, so later changes
  // to the parent do not reach this type. With no parent, or a parent of another kind, the cast
  // gives null, the defaults from ListFields stay and the drawable colours are set here instead.
  if (const auto* parent = dynamic_cast<const CMetaListBox*>(parentType))
    list_ = parent->list_;
  else
    SetDefaultColours(0, 0xFFFFFF);
}

CInstance* CMetaListBox::CreateInstance(CInstance* parent, CInstance* home) {
  return MakeKindInstance(*this, parent, home);
}

void CMetaListBox::DrawInstance(CDrawable& drawable, CDC& dc, float zoom, std::int32_t dx,
                                std::int32_t dy) {
  // An instance that is no list shape is skipped silently, since drawing has no error to return.
  if (IListShapeInstance* list = ListOf(&drawable)) list->DrawList(dc, zoom, dx, dy);
}

error_t CMetaListBox::InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                                     CInstance* instance, bool set) {
  using A = PropertyAccessor;
  using M = CMetaListBox;
  // Pairs each LISTBOX row's accessor id with its member; ids not listed here go on to
  // CMetaDrawable.
  static constexpr KindAccessor<M> kRows[] = {
      {A::kListBoxSelection, &M::AccessSelection}, {A::kListBoxVScroll, &M::AccessVScroll},
      {A::kListBoxBorder, &M::AccessBorder},       {A::kListBoxFont, &M::AccessFont},
      {A::kListBoxFontSize, &M::AccessFontSize},   {A::kListBoxBarCol, &M::AccessBarCol},
      {A::kListBoxSelCol, &M::AccessSelCol},       {A::kListBoxSort, &M::AccessSort},
  };
  if (definition.IsBuiltin()) {
    if (const auto member = FindKindAccessor<M>(kRows, definition.GetAccessor()))
      return (this->*member)(value, set, instance);
  }
  return CMetaDrawable::InvokeAccessor(definition, value, instance, set);
}

// The selection exists only on an instance: for the type, reads and writes both return ERR_NONE
// and leave value alone. On an instance the write is refused before its kind is checked.
error_t CMetaListBox::AccessSelection(CScriptValue& value, bool set, CInstance* instance) {
  if (instance == nullptr) return ERR_NONE;
  if (set) return ERR_SET_CONSTANT_PROPERTY;
  IListShapeInstance* list = ListOf(instance);
  if (list == nullptr) return ERR_ILLEGAL_TYPE;
  return PutInstance(value, list->GetSelectedItem());
}

// Shared by the border, scroll and sort rows. The type keeps each option in a byte of its own,
// while an instance packs them into one options word, so the caller passes both the type's field
// and the instance's bit.
error_t CMetaListBox::AccessOption(unsigned char& typeFlag, std::uint8_t bit,
                                   CScriptValue& value, bool set, CInstance* instance) {
  const bool on = value.GetInteger() != 0;
  if (instance == nullptr) {
    if (set) typeFlag = on ? 1 : 0;
    return ERR_NONE;
  }
  IListShapeInstance* list = ListOf(instance);
  if (list == nullptr) return ERR_ILLEGAL_TYPE;
  const std::uint8_t options = list->GetOptions();
  if (!set) return PutInteger(value, (options & bit) ? 1 : 0);
  // Only the given bit changes. With a bit of 0x02, options 0x05 become 0x07 when switched on, and
  // 0x07 goes back to 0x05 when switched off.
  list->SetOptions(on ? options | bit : options & ~bit);
  return ERR_NONE;
}

error_t CMetaListBox::AccessBorder(CScriptValue& value, bool set, CInstance* instance) {
  return AccessOption(list_.border, kListBorder, value, set, instance);
}
error_t CMetaListBox::AccessVScroll(CScriptValue& value, bool set, CInstance* instance) {
  return AccessOption(list_.vScroll, kListVScroll, value, set, instance);
}
error_t CMetaListBox::AccessSort(CScriptValue& value, bool set, CInstance* instance) {
  return AccessOption(list_.sort, kListSort, value, set, instance);
}

// For the type, the text is copied into the std::string default, so it does not depend on value
// afterwards.
error_t CMetaListBox::AccessFont(CScriptValue& value, bool set, CInstance* instance) {
  if (instance == nullptr) {
    if (set) list_.font = value.GetString();
    return ERR_NONE;
  }
  IListShapeInstance* list = ListOf(instance);
  if (list == nullptr) return ERR_ILLEGAL_TYPE;
  if (!set) return PutText(value, list->GetFontName());
  list->SetFontName(value.GetString());
  return ERR_NONE;
}

// Scripts speak whole points; the size is kept in tenths, so a read truncates.
error_t CMetaListBox::AccessFontSize(CScriptValue& value, bool set, CInstance* instance) {
  // The product is formed in 64 bits because ten times a large 32-bit number would overflow before
  // Saturate sees it: 300000000 gives 3000000000, above the 32-bit limit of 2147483647. An
  // ordinary 12 becomes 120. A read computes this too but does not use it.
  const std::int32_t tenths = Saturate(std::int64_t{value.GetInteger()} * 10);
  if (instance == nullptr) {
    if (set) list_.fontSize = tenths;
    return ERR_NONE;
  }
  IListShapeInstance* list = ListOf(instance);
  if (list == nullptr) return ERR_ILLEGAL_TYPE;
  // Integer division drops the tenths: a size of 125 reads as 12, and writing that 12 back stores
  // 120.
  if (!set) return PutInteger(value, list->GetFontSize() / 10);
  list->SetFontSize(tenths);
  return ERR_NONE;
}

// The bar flag chooses the instance's getter and setter; typeColour must be the matching field of
// the type, which the two wrappers below see to.
error_t CMetaListBox::AccessColour(std::uint32_t& typeColour, bool bar, CScriptValue& value,
                                   bool set, CInstance* instance) {
  // Script numbers are signed, so the colour is converted to unsigned here and back on a read. A
  // value such as -1 is held as 0xFFFFFFFF.
  const auto colour = static_cast<std::uint32_t>(value.GetInteger());
  if (instance == nullptr) {
    if (set) typeColour = colour;
    return ERR_NONE;
  }
  IListShapeInstance* list = ListOf(instance);
  if (list == nullptr) return ERR_ILLEGAL_TYPE;
  if (!set) {
    const std::uint32_t current = bar ? list->GetBarColour() : list->GetSelectionColour();
    return PutInteger(value, static_cast<std::int32_t>(current));
  }
  if (bar)
    list->SetBarColour(colour);
  else
    list->SetSelectionColour(colour);
  return ERR_NONE;
}

error_t CMetaListBox::AccessBarCol(CScriptValue& value, bool set, CInstance* instance) {
  return AccessColour(list_.barColour, true, value, set, instance);
}
error_t CMetaListBox::AccessSelCol(CScriptValue& value, bool set, CInstance* instance) {
  return AccessColour(list_.selectionColour, false, value, set, instance);
}

}  // namespace zarn
