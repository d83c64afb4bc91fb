// Definition operations on drawable types and links: the size rules of drawable types, the
// rules of which types a link type may join, and its line and end styles.
#include "model/define/MetaModelDefinitionLinks.h"

#include "model/MetaKind.h"
#include "model/MetaModel.h"
#include "model/define/MetaModelDefinition.h"

namespace zarn {
namespace {

// Checks and applies settings of drawable types and link types: sizes with their limits, the types
// a link may join, and the look of its line and ends. Each operation resolves its handle through
// DefinableType, tests the kind and then casts to the interface that takes the settings; a failure
// in any of these steps gives the same illegal type error. The remaining arguments are checked
// before the single call that stores them, so a call refused by these checks leaves the type
// unchanged.
struct LineStyle {
  std::string_view name;
  int style;
};

constexpr LineStyle kLineStyles[] = {
    {"NONE", 0}, {"SOLID", 1}, {"DOT", 2}, {"DASH", 4}, {"DOT_DASH", 8},
};

// A negative limit keeps the type's own.
int Limit(int given, int current) { return given < 0 ? current : given; }

}  // namespace

// Exact match against the table; out is untouched when the name is unknown. Link ends use the same
// words as lines.
bool ParseLineStyle(std::string_view name, int& out) {
  for (const LineStyle& entry : kLineStyles) {
    if (entry.name == name) {
      out = entry.style;
      return true;
    }
  }
  return false;
}

error_t CMetaModelDefinition::SetGeometry(void* type, int width, int height, int minWidth,
                                          int minHeight, int maxWidth, int maxHeight) {
  // The kind is tested before the dynamic_cast, and a null from either ends in one error.
  CMetaType* drawable = DefinableType(type);
  auto* geometry = drawable != nullptr && IsDrawableKind(drawable->GetKind())
                       ? dynamic_cast<IDrawableTypeDefinition*>(drawable)
                       : nullptr;
  if (geometry == nullptr) return ERR_ILLEGAL_META_TYPE;
  int currentWidth = 0;
  int currentHeight = 0;
  int currentMinWidth = 0;
  int currentMinHeight = 0;
  int currentMaxWidth = 0;
  int currentMaxHeight = 0;
  // The current values are needed because a negative limit means keep; the current width and
  // height are read but not used, as both must be given anew.
  geometry->GetGeometry(currentWidth, currentHeight, currentMinWidth, currentMinHeight,
                        currentMaxWidth, currentMaxHeight);
  minWidth = Limit(minWidth, currentMinWidth);
  minHeight = Limit(minHeight, currentMinHeight);
  maxWidth = Limit(maxWidth, currentMaxWidth);
  maxHeight = Limit(maxHeight, currentMaxHeight);
  // The check uses the merged limits, not just those given. With stored limits 10 and 100, a call
  // with width 50, minWidth -1 and maxWidth 40 merges to 10 and 40, and fails because 50 exceeds
  // 40.
  const bool fits = minWidth <= width && width <= maxWidth && minHeight <= height &&
                    height <= maxHeight && minWidth <= maxWidth && minHeight <= maxHeight;
  if (!fits) return ERR_ILLEGAL_GEOMETRY;
  geometry->SetGeometry(width, height, minWidth, minHeight, maxWidth, maxHeight);
  return ERR_NONE;
}

error_t CMetaModelDefinition::AddLinkSpec(void* linkType, void* source, void* destination,
                                          const char* label) {
  CMetaType* link = DefinableType(linkType);
  auto* rules = link != nullptr && link->GetKind() == LINK
                    ? dynamic_cast<ILinkTypeDefinition*>(link)
                    : nullptr;
  if (rules == nullptr) return ERR_ILLEGAL_META_TYPE;
  // An end is any type (null) or a type of this meta-model that is no link itself.
  auto end = [&](void* handle, CMetaType*& type) {
    type = nullptr;
    if (handle == nullptr) return true;
    type = DefinableType(handle);
    return type != nullptr && type->GetKind() != LINK;
  };
  CMetaType* from = nullptr;
  CMetaType* to = nullptr;
  // A null handle leaves its end null, meaning any type, so two null handles ask for a rule that
  // joins any type to any other.
  if (!end(source, from) || !end(destination, to)) return ERR_ILLEGAL_META_TYPE;
  return rules->AddRule(from, to, label) ? ERR_NONE : ERR_CREATION;
}

error_t CMetaModelDefinition::SetLinkStyle(void* linkType, const char* lineStyle,
                                           const char* sourceEndStyle,
                                           const char* destinationEndStyle, bool sourceFilled,
                                           bool destinationFilled) {
  CMetaType* link = DefinableType(linkType);
  auto* styles = link != nullptr && link->GetKind() == LINK
                     ? dynamic_cast<ILinkTypeDefinition*>(link)
                     : nullptr;
  if (styles == nullptr) return ERR_ILLEGAL_META_TYPE;
  // A null style becomes an empty text, which matches no table entry, so leaving out a style is an
  // error; NONE has to be named.
  auto text = [](const char* name) { return std::string_view(name != nullptr ? name : ""); };
  int line = 0;
  int sourceEnd = 0;
  int destinationEnd = 0;
  if (!ParseLineStyle(text(lineStyle), line) || !ParseLineStyle(text(sourceEndStyle), sourceEnd) ||
      !ParseLineStyle(text(destinationEndStyle), destinationEnd)) {
    return ERR_ILLEGAL_STYLE;
  }
  // Fill is or-ed into the end's style, so a single int carries both. The line itself has no fill.
  if (sourceFilled) sourceEnd |= kFilledLinkEnd;
  if (destinationFilled) destinationEnd |= kFilledLinkEnd;
  styles->SetStyles(line, sourceEnd, destinationEnd);
  return ERR_NONE;
}

}  // namespace zarn
