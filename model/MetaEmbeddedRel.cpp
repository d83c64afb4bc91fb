// EMBEDDED_REL types: their defaults, the accessors of the run rows, and the target deletion
// that leaves runs alone.
#include "model/MetaEmbeddedRel.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "model/KindAccessors.h"

namespace zarn {
namespace {

// Null comes back both for a null instance and for one of another class, so accessors that let
// null mean the type must test the instance before they trust this result.
CEmbeddedRel* RunOf(CInstance* instance) { return dynamic_cast<CEmbeddedRel*>(instance); }

// Sizes are given in points and kept in tenths; a script's value saturates instead of
// overflowing.
std::int32_t PointsToTenths(std::int32_t points) {
  // The limit is 214748364, so 300000000 points become 2147483640 tenths and 12 points become 120.
  // Clamping has to come before the multiplication, as signed overflow is undefined.
  constexpr std::int32_t kLimit = std::numeric_limits<std::int32_t>::max() / 10;
  return std::clamp(points, -kLimit, kLimit) * 10;
}

}  // namespace

CMetaEmbeddedRel::CMetaEmbeddedRel(std::string typeName, CMetaType* parentType,
                                   IMetaModel* metaModel, CPropertyTable* predefinedTable)
    : CMetaRelationship(std::move(typeName), parentType, metaModel, predefinedTable,
                        EMBEDDED_REL) {
  // A null parent, or one of another class, fails the cast and leaves the initial values of the
  // header. The values are copied once, so a later write to the parent's defaults does not reach
  // this type.
  if (const auto* parent = dynamic_cast<const CMetaEmbeddedRel*>(parentType)) {
    font_ = parent->font_;
    // The set marks travel inside the style word, so a font given on the parent counts as given
    // here too.
    style_ = parent->style_;
    fontSize_ = parent->fontSize_;
    colour_ = parent->colour_;
  }
}

// The run keeps its stored target: only the pointer goes, as the target is freed after this
// notice without telling its referrers again. A later resolution by oid finds a target that
// came back.
void CMetaEmbeddedRel::FireRefDelete(CInstance* relationship) {
  // Null and anything that is no relationship are ignored.
  if (auto* run = dynamic_cast<CRelationship*>(relationship)) run->TargetFreed(run->GetTarget());
}

error_t CMetaEmbeddedRel::InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                                         CInstance* instance, bool set) {
  using A = PropertyAccessor;
  using M = CMetaEmbeddedRel;
  static constexpr KindAccessor<M> kRows[] = {
      {A::kEmbeddedRelStart, &M::AccessStart},   {A::kEmbeddedRelEnd, &M::AccessEnd},
      {A::kEmbeddedRelFont, &M::AccessFont},     {A::kEmbeddedRelFontSize, &M::AccessFontSize},
      {A::kEmbeddedRelFg, &M::AccessFg},         {A::kEmbeddedRelBold, &M::AccessBold},
      {A::kEmbeddedRelUnderline, &M::AccessUnderline},
      {A::kEmbeddedRelItalic, &M::AccessItalic}, {A::kEmbeddedRelStrike, &M::AccessStrike},
  };
  // Builtin definitions are tried against this table first. Other definitions, and builtin
  // accessors without a row here, go on to the base class.
  if (definition.IsBuiltin()) {
    if (const auto member = FindKindAccessor<M>(kRows, definition.GetAccessor()))
      return (this->*member)(value, set, instance);
  }
  return CMetaRelationship::InvokeAccessor(definition, value, instance, set);
}

error_t CMetaEmbeddedRel::AccessPosition(bool start, CScriptValue& value, bool set,
                                         CInstance* instance) {
  // A type-level read or write succeeds and leaves value as it was, because there is no default
  // position to read or change.
  if (instance == nullptr) return ERR_NONE;
  CEmbeddedRel* run = RunOf(instance);
  if (run == nullptr) return ERR_ILLEGAL_TYPE;
  if (!set) return PutInteger(value, start ? run->GetStartPos() : run->GetEndPos());
  if (start)
    run->SetStartPos(value.GetInteger());
  else
    run->SetEndPos(value.GetInteger());
  return ERR_NONE;
}

error_t CMetaEmbeddedRel::AccessStart(CScriptValue& value, bool set, CInstance* instance) {
  return AccessPosition(true, value, set, instance);
}
error_t CMetaEmbeddedRel::AccessEnd(CScriptValue& value, bool set, CInstance* instance) {
  return AccessPosition(false, value, set, instance);
}

// Font, size and colour written on a run or on the type also mark the attribute as set, so
// the run overrides the surrounding text with it.
error_t CMetaEmbeddedRel::AccessFont(CScriptValue& value, bool set, CInstance* instance) {
  CEmbeddedRel* run = nullptr;
  // The null test has to come first: a null instance leaves run null, which selects the type's
  // default below, while an instance that is no run ends here with an error.
  if (instance != nullptr && (run = RunOf(instance)) == nullptr) return ERR_ILLEGAL_TYPE;
  if (!set) return PutText(value, run ? run->GetFont() : font_);
  if (run) {
    run->SetFont(value.GetString());
  } else {
    font_ = value.GetString();
    // The mark for the type is added by hand, with the other bits kept. The branch for a run
    // leaves this to the setter.
    style_ |= CEmbeddedRel::kFontGiven;
  }
  return ERR_NONE;
}

// Read in whole points, truncated toward zero.
error_t CMetaEmbeddedRel::AccessFontSize(CScriptValue& value, bool set, CInstance* instance) {
  CEmbeddedRel* run = nullptr;
  if (instance != nullptr && (run = RunOf(instance)) == nullptr) return ERR_ILLEGAL_TYPE;
  // A size of 120 tenths reads as 12, and so does 125, so writing back a value that was read can
  // drop a fraction of a point.
  if (!set) return PutInteger(value, (run ? run->GetFontSize() : fontSize_) / 10);
  // Converting before the branch gives the run and the type the same saturated value.
  const std::int32_t tenths = PointsToTenths(value.GetInteger());
  if (run) {
    run->SetFontSize(tenths);
  } else {
    fontSize_ = tenths;
    style_ |= CEmbeddedRel::kSizeGiven;
  }
  return ERR_NONE;
}

error_t CMetaEmbeddedRel::AccessFg(CScriptValue& value, bool set, CInstance* instance) {
  CEmbeddedRel* run = nullptr;
  if (instance != nullptr && (run = RunOf(instance)) == nullptr) return ERR_ILLEGAL_TYPE;
  // Scripts see the colour as a signed integer: 0xFFFFFFFF reads as -1, and writing -1 stores
  // 0xFFFFFFFF again.
  if (!set) return PutInteger(value, static_cast<std::int32_t>(run ? run->GetColour() : colour_));
  const auto colour = static_cast<std::uint32_t>(value.GetInteger());
  if (run) {
    run->SetColour(colour);
  } else {
    colour_ = colour;
    style_ |= CEmbeddedRel::kColourGiven;
  }
  return ERR_NONE;
}

// A null instance addresses the type's own style word, as in the accessors above. The four style
// rows differ just in the bit they pass.
error_t CMetaEmbeddedRel::AccessStyleBit(std::int32_t bit, CScriptValue& value, bool set,
                                         CInstance* instance) {
  CEmbeddedRel* run = nullptr;
  if (instance != nullptr && (run = RunOf(instance)) == nullptr) return ERR_ILLEGAL_TYPE;
  const std::int32_t style = run ? run->GetStyle() : style_;
  if (!set) return PutInteger(value, (style & bit) ? 1 : 0);
  // The change starts from the whole word so that the other styles and the set marks survive. With
  // a word of 5 and bit 4, writing 0 gives 1, and writing any other number leaves 5.
  const std::int32_t changed = value.GetInteger() != 0 ? (style | bit) : (style & ~bit);
  if (run)
    run->SetStyle(changed);
  else
    style_ = changed;
  return ERR_NONE;
}

error_t CMetaEmbeddedRel::AccessBold(CScriptValue& value, bool set, CInstance* instance) {
  return AccessStyleBit(CEmbeddedRel::kBold, value, set, instance);
}
error_t CMetaEmbeddedRel::AccessUnderline(CScriptValue& value, bool set, CInstance* instance) {
  return AccessStyleBit(CEmbeddedRel::kUnderline, value, set, instance);
}
error_t CMetaEmbeddedRel::AccessItalic(CScriptValue& value, bool set, CInstance* instance) {
  return AccessStyleBit(CEmbeddedRel::kItalic, value, set, instance);
}
error_t CMetaEmbeddedRel::AccessStrike(CScriptValue& value, bool set, CInstance* instance) {
  return AccessStyleBit(CEmbeddedRel::kStrikeOut, value, set, instance);
}

}  // namespace zarn
