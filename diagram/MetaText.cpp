// TEXT_AREA and TEXT_DRAWABLE types: their defaults, the operations forwarded to their
// instances, and the accessors of their rows.
#include "diagram/MetaText.h"

#include <algorithm>
#include <new>

#include "diagram/Drawable.h"
#include "diagram/DrawableKindSeams.h"
#include "diagram/Geometry.h"
#include "model/KindInstanceSeams.h"

namespace zarn {
namespace {

using Row = TextTypeDefaults::Row;

// Answers script reads and writes of the rows of both text kinds, and forwards drawing and scaling
// to their instances. InvokeAccessor first looks the definition up in the kind's table of shared
// rows, and a hit goes to TextTypeDefaults::Access; the rotated kind then tries its own three
// rows, and what is left goes to CMetaDrawable. A null instance means the type itself, whose
// defaults are held here and copied from a parent of the same kind at construction. Otherwise the
// instance is reached through an interface found by dynamic_cast, so an object of another class is
// refused, skipped or left to the base.
ITextInstance* TextOf(CInstance* instance) { return dynamic_cast<ITextInstance*>(instance); }

// The cast is made on the address, so a drawable of another class gives null, where a reference
// cast would throw std::bad_cast; the callers branch on that null.
ITextDrawableInstance* RotatedOf(CDrawable& drawable) {
  return dynamic_cast<ITextDrawableInstance*>(&drawable);
}

// The five style rows share one integer, one mask each. A row without a mask gives 0, which
// changes nothing when it is set or cleared; Access calls this only after its switch has dealt
// with the rows that are not styles.
int StyleBitOf(Row row) {
  switch (row) {
    case Row::kBold: return kTextBold;
    case Row::kUnderline: return kTextUnderline;
    case Row::kItalic: return kTextItalic;
    case Row::kStrike: return kTextStrikeOut;
    case Row::kOpaque: return kTextOpaque;
    default: return 0;
  }
}

// A text written to the instance; 85 when memory runs out.
error_t StoreText(bool (ITextInstance::*put)(const std::string&), ITextInstance& text,
                  const char* given) {
  // Passing the char pointer builds a std::string before the setter runs, and that allocation can
  // throw too, so the whole call stands inside the try.
  try {
    return (text.*put)(given) ? ERR_NONE : ERR_CREATION;
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
}

// What the accessors of both text kinds map their ids to.
struct TextRowId {
  PropertyAccessor id;
  Row row;
};

// A new shared row needs an entry here and in the table below. An id missing from its table is no
// error in the lookup: it falls through to the later accessors.
constexpr TextRowId kTextAreaRows[] = {
    {PropertyAccessor::kTextAreaFontSize, Row::kFontSize},
    {PropertyAccessor::kTextAreaFontPointSize, Row::kFontPointSize},
    {PropertyAccessor::kTextAreaFont, Row::kFont},
    {PropertyAccessor::kTextAreaBold, Row::kBold},
    {PropertyAccessor::kTextAreaUnderline, Row::kUnderline},
    {PropertyAccessor::kTextAreaItalic, Row::kItalic},
    {PropertyAccessor::kTextAreaStrike, Row::kStrike},
    {PropertyAccessor::kTextAreaOpaque, Row::kOpaque},
    {PropertyAccessor::kTextAreaBlankText, Row::kBlankText},
    {PropertyAccessor::kTextAreaText, Row::kText},
};

constexpr TextRowId kTextDrawableRows[] = {
    {PropertyAccessor::kTextDrawableFontSize, Row::kFontSize},
    {PropertyAccessor::kTextDrawableFontPointSize, Row::kFontPointSize},
    {PropertyAccessor::kTextDrawableFont, Row::kFont},
    {PropertyAccessor::kTextDrawableBold, Row::kBold},
    {PropertyAccessor::kTextDrawableUnderline, Row::kUnderline},
    {PropertyAccessor::kTextDrawableItalic, Row::kItalic},
    {PropertyAccessor::kTextDrawableStrike, Row::kStrike},
    {PropertyAccessor::kTextDrawableOpaque, Row::kOpaque},
    {PropertyAccessor::kTextDrawableBlankText, Row::kBlankText},
    {PropertyAccessor::kTextDrawableText, Row::kText},
};

error_t PutNumber(CScriptValue& value, std::int32_t number) {
  return static_cast<error_t>(value.SetInteger(number));
}

// N is deduced from the array, so either table can grow with no length to keep in step.
template <std::size_t N>
const TextRowId* FindTextRow(const TextRowId (&rows)[N], const CPropertyDef& definition) {
  // Accessor ids are compared for built-in definitions only; for others the null sends the caller
  // on to its next lookup.
  if (!definition.IsBuiltin()) return nullptr;
  for (const TextRowId& row : rows) {
    if (row.id == definition.GetAccessor()) return &row;
  }
  return nullptr;
}

}  // namespace

// Ten points give 35.2777777 and so 35, the value fontSize starts with; minus ten points give -35.
std::int32_t PointsToTenthMillimetres(std::int32_t points) {
  // The product is taken in double and clamped before the conversion, which is undefined for a
  // value out of the integer's range.
  return TruncSaturated(static_cast<double>(points) * 3.52777777);
}

// --- Shared rows ---------------------------------------------------------------------------

error_t TextTypeDefaults::Access(Row row, CScriptValue& value, bool set, CInstance* instance) {
  if (instance == nullptr) {
    // A get without an instance reports success but puts nothing in value, so ERR_NONE alone does
    // not mean that value was filled.
    if (!set) return ERR_NONE;
    switch (row) {
      case Row::kFontSize: fontSize = value.GetInteger(); break;
      // The points themselves are not kept. This row and the font size row write the same field,
      // so the one set last wins.
      case Row::kFontPointSize: fontSize = PointsToTenthMillimetres(value.GetInteger()); break;
      case Row::kFont: font = value.GetString(); break;
      case Row::kBlankText: blankText = value.GetString(); break;
      case Row::kText: text = value.GetString(); break;
      default: {
        const int bit = StyleBitOf(row);
        // Any nonzero number turns the style on. With bold and italic set, clearing bold masks out
        // that bit alone and italic stays.
        style = value.GetInteger() != 0 ? style | bit : style & ~bit;
        break;
      }
    }
    return ERR_NONE;
  }
  // Kept on the type: an instance reads the type's text.
  if (row == Row::kBlankText)
    return set ? ERR_SET_CONSTANT_PROPERTY : PutStringValue(value, blankText);
  // The blank text was answered above without this cast, since it needs nothing from the instance;
  // the rows from here on live in the instance. The local name also hides the default called text
  // for the rest of the method.
  ITextInstance* text = TextOf(instance);
  if (text == nullptr) return ERR_ILLEGAL_TYPE;
  switch (row) {
    case Row::kFontSize:
      if (!set) return PutNumber(value, text->GetFontSize());
      text->SetFontSize(value.GetInteger());
      return ERR_NONE;
    case Row::kFontPointSize:
      // A fraction is cut, not rounded: a size of 9.9 points reads as 9.
      if (!set) return PutNumber(value, TruncSaturated(text->GetFontPointSize()));
      text->SetFontPointSize(value.GetInteger());
      return ERR_NONE;
    case Row::kFont:
      if (!set) return PutStringValue(value, text->GetFontName());
      // The member pointer picks the setter, so font and text share one guard against a failed
      // allocation.
      return StoreText(&ITextInstance::SetFontName, *text, value.GetString());
    case Row::kText:
      if (!set) return PutStringValue(value, text->GetText());
      return StoreText(&ITextInstance::SetText, *text, value.GetString());
    default: {
      const int bit = StyleBitOf(row);
      // The bits are read whole and written back whole, so setting one style keeps the others the
      // instance has.
      const int bits = text->GetStyleBits();
      // Reduced to 1 or 0, because the bare mask would give a different number for each style.
      if (!set) return PutNumber(value, (bits & bit) ? 1 : 0);
      text->SetStyleBits(value.GetInteger() != 0 ? bits | bit : bits & ~bit);
      return ERR_NONE;
    }
  }
}

// --- Text areas ----------------------------------------------------------------------------

CMetaTextArea::CMetaTextArea(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                             CPropertyTable* predefinedTable)
    : CMetaDrawable(std::move(typeName), parentType, metaModel, predefinedTable, TEXT_AREA) {
  // The defaults are copied once, so a later change to the parent's does not reach this type. With
  // no parent, or one of another kind, the cast gives null and the initial values of
  // TextTypeDefaults stand.
  if (const auto* parent = dynamic_cast<const CMetaTextArea*>(parentType)) text_ = parent->text_;
}

CInstance* CMetaTextArea::CreateInstance(CInstance* parent, CInstance* home) {
  return MakeKindInstance(*this, parent, home);
}

void CMetaTextArea::DrawInstance(CDrawable& drawable, CDC& dc, float zoom, std::int32_t dx,
                                 std::int32_t dy) {
  // Another class draws nothing here, whereas ScaleInstance hands it to the base.
  if (auto* area = dynamic_cast<ITextAreaInstance*>(&drawable))
    area->DrawTextArea(dc, zoom, dx, dy);
}

void CMetaTextArea::ScaleInstance(CDrawable& drawable, float zoom, std::int32_t x,
                                  std::int32_t y) {
  // One or the other runs, never both: a text area does its whole scaling itself.
  if (auto* area = dynamic_cast<ITextAreaInstance*>(&drawable))
    area->ScaleTextArea(zoom, x, y);
  else
    CMetaDrawable::ScaleInstance(drawable, zoom, x, y);
}

error_t CMetaTextArea::InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                                      CInstance* instance, bool set) {
  if (const TextRowId* row = FindTextRow(kTextAreaRows, definition))
    return text_.Access(row->row, value, set, instance);
  return CMetaDrawable::InvokeAccessor(definition, value, instance, set);
}

// --- Text drawables ------------------------------------------------------------------------

CMetaTextDrawable::CMetaTextDrawable(std::string typeName, CMetaType* parentType,
                                     IMetaModel* metaModel, CPropertyTable* predefinedTable)
    : CMetaDrawable(std::move(typeName), parentType, metaModel, predefinedTable, TEXT_DRAWABLE) {
  if (const auto* parent = dynamic_cast<const CMetaTextDrawable*>(parentType)) {
    // Both groups are copied as structs, so a field added to either is inherited with no change
    // here.
    text_ = parent->text_;
    textDrawable_ = parent->textDrawable_;
  }
}

CInstance* CMetaTextDrawable::CreateInstance(CInstance* parent, CInstance* home) {
  return MakeKindInstance(*this, parent, home);
}

void CMetaTextDrawable::DrawInstance(CDrawable& drawable, CDC& dc, float zoom, std::int32_t dx,
                                     std::int32_t dy) {
  if (ITextDrawableInstance* text = RotatedOf(drawable)) text->DrawRotatedText(dc, zoom, dx, dy);
}

void CMetaTextDrawable::DrawInstanceOutline(CDrawable& drawable, CDC& dc, float zoom,
                                            const CIntRect& rect) {
  if (ITextDrawableInstance* text = RotatedOf(drawable))
    text->DrawRotatedOutline(dc, zoom, rect);
  else
    CMetaDrawable::DrawInstanceOutline(drawable, dc, zoom, rect);
}

void CMetaTextDrawable::DrawInstanceSelection(CDrawable& drawable, CDC& dc, float zoom,
                                              bool full) {
  if (ITextDrawableInstance* text = RotatedOf(drawable))
    text->DrawRotatedSelection(dc, zoom, full);
  else
    CMetaDrawable::DrawInstanceSelection(drawable, dc, zoom, full);
}

void CMetaTextDrawable::ScaleInstance(CDrawable& drawable, float zoom, std::int32_t x,
                                      std::int32_t y) {
  if (ITextDrawableInstance* text = RotatedOf(drawable))
    text->ScaleRotatedText(zoom, x, y);
  else
    CMetaDrawable::ScaleInstance(drawable, zoom, x, y);
}

error_t CMetaTextDrawable::InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                                          CInstance* instance, bool set) {
  if (const TextRowId* row = FindTextRow(kTextDrawableRows, definition))
    return text_.Access(row->row, value, set, instance);
  using A = PropertyAccessor;
  using M = CMetaTextDrawable;
  // A row special to this kind needs a line here and a member of the same signature. The table
  // sits inside the method because it names private members.
  static constexpr KindAccessor<M> kRows[] = {
      {A::kTextDrawableAngle, &M::AccessAngle},
      {A::kTextDrawableLineCount, &M::AccessLineCount},
      {A::kTextDrawableRotation, &M::AccessRotation},
  };
  if (definition.IsBuiltin()) {
    if (const auto member = FindKindAccessor<M>(kRows, definition.GetAccessor()))
      return (this->*member)(value, set, instance);
  }
  return CMetaDrawable::InvokeAccessor(definition, value, instance, set);
}

error_t CMetaTextDrawable::AccessAngle(CScriptValue& value, bool set, CInstance* instance) {
  if (instance == nullptr) {
    // The number is kept as given, with no reduction to one turn: 450 stays 450. No instance is
    // visited, so this changes the default alone.
    if (set) textDrawable_.angle = value.GetInteger();
    return ERR_NONE;
  }
  auto* text = dynamic_cast<ITextDrawableInstance*>(instance);
  if (text == nullptr) return ERR_ILLEGAL_TYPE;
  if (!set) return PutInteger(value, text->GetAngle());
  text->SetAngle(value.GetInteger());
  return ERR_NONE;
}

error_t CMetaTextDrawable::AccessLineCount(CScriptValue& value, bool set, CInstance* instance) {
  if (instance == nullptr) {
    // Zero and -3 both become 1, and 4 stays 4, which keeps the lower bound GetLineCount promises.
    if (set) textDrawable_.lineCount = std::max(value.GetInteger(), std::int32_t{1});
    return ERR_NONE;
  }
  // The count belongs to the type, so an instance can read it but not set it, and no cast is
  // needed because nothing is read from the instance.
  if (set) return ERR_SET_CONSTANT_PROPERTY;
  return PutInteger(value, textDrawable_.lineCount);
}

error_t CMetaTextDrawable::AccessRotation(CScriptValue& value, bool set, CInstance* instance) {
  // This is the byte MayRotate tests, where any nonzero value counts as yes.
  return AccessTypeFlag(textDrawable_.rotation, value, set, instance);
}

}  // namespace zarn
