// What the definition operations need of drawable and link types, whose classes live in the
// diagram layer: the link style names, and the interfaces those type classes implement.
#pragma once

#include <string_view>

namespace zarn {

class CMetaType;

// Link line and end styles: NONE 0, SOLID 1, DOT 2, DASH 4, DOT_DASH 8 (not the shape style
// values); an end style may carry kFilledLinkEnd too.
inline constexpr int kFilledLinkEnd = 0x10;
bool ParseLineStyle(std::string_view name, int& out);

// The size rules of a drawable type (kinds 20 and above), as set_geometry sets them. The
// drawable type classes implement it beside CMetaType.
class IDrawableTypeDefinition {
 public:
  virtual ~IDrawableTypeDefinition() = default;
  virtual void GetGeometry(int& width, int& height, int& minWidth, int& minHeight,
                           int& maxWidth, int& maxHeight) const = 0;
  // Stores the six values, which the caller has checked.
  virtual void SetGeometry(int width, int height, int minWidth, int minHeight, int maxWidth,
                           int maxHeight) = 0;
};

// The rules and styles of a LINK type. The LINK type class implements it beside CMetaType.
class ILinkTypeDefinition {
 public:
  virtual ~ILinkTypeDefinition() = default;
  // One rule: links may run from source to destination (null: any type) with the label (null:
  // "-"). False, with nothing kept of the rule, when memory runs out.
  virtual bool AddRule(CMetaType* source, CMetaType* destination, const char* label) = 0;
  virtual void SetStyles(int line, int sourceEnd, int destinationEnd) = 0;
};

}  // namespace zarn
