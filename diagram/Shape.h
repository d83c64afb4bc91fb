// A meta-model's named shapes: CShape is a list of parts, CSubShape one figure or named image
// placed by ratios inside the rectangle it is drawn into, CShapeTable the meta-model's shapes
// by name. Nodes and the placement feedback draw them through CShape::Draw.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Tree.h"
#include "platform/DC.h"
#include "platform/ObList.h"

namespace zarn {

class CNamedImage;

// Style words: a part's own style, a node's shape style and the renderer's argument.
enum shape_style_t : int {
  SHAPE_SOLID = 0x01,
  SHAPE_DOT = 0x04,
  SHAPE_DASH = 0x08,
  SHAPE_DOT_DASH = 0x0C,
  SHAPE_FILL = 0x10,
  SHAPE_U_HATCH = 0x20,
  SHAPE_C_HATCH = 0x40,
  SHAPE_X_HATCH = 0x80,
  SHAPE_D_HATCH = 0x100,
  SHAPE_H_HATCH = 0x200,
  SHAPE_V_HATCH = 0x400,
  SHAPE_HATCHES = 0x7E0,
  // In the renderer's argument only: a part's own style, when it has one, replaces it.
  SHAPE_OWN_STYLE = 0x800,
};

enum shape_kind_t : int {
  SHAPE_IMAGE = 0,  // a part drawn as a named image
  RECT1 = 1, RECT2, RECT3, RECT4, RECT5, CROSS, HLINE, VLINE, DRLINE, DLLINE, ELLIPSE,
  SCIRCLE1, SCIRCLE2, SCIRCLE3, SCIRCLE4, RBOX1, RBOX2, RBOX3, TRI1, TRI2, TRI3, TRI4,
  DIAMOND, STICK_MAN, STORE, STAR, R_TRI1, R_TRI2, R_TRI3, R_TRI4, NOTE = 31,
};

// The renderer's argument. The rectangle is in the context's logical units with y upward, so
// top lies above bottom; the two depth words are the caller's and are not read.
struct CShapeDrawAttrs {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t depth = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  std::int32_t depth2 = 0;
  std::int32_t style = SHAPE_OWN_STYLE | SHAPE_SOLID;
  COLORREF fill = 0xFFFFFF;
  COLORREF line = 0;
  CDC* dc = nullptr;
};

class CSubShape : public CObject {
 public:
  // kind 1 to 31 for a figure, 0 for an image part; ratios of the owner's rectangle, a width
  // or height ratio of 0 meaning the whole width or height.
  CSubShape(int kind, float xOffset, float yOffset, float widthRatio, float heightRatio);

  void SetImage(CNamedImage* image) { image_ = image; }
  // The part's own colours, which win over those it is drawn with, and its fill pattern.
  void SetColours(COLORREF fill, COLORREF line, CNamedImage* pattern);
  // The part's own style word, used when the renderer is asked to prefer it.
  void SetStyle(int style);

  void Draw(const CShapeDrawAttrs& attrs) const;

  int GetKind() const { return kind_; }
  int GetStyle() const { return style_; }
  bool HasOwnStyle() const { return styleSet_ != 0; }
  bool HasOwnColours() const { return coloursSet_ != 0; }

 private:
  struct Box;
  struct Tools;
  Box PartBox(const CShapeDrawAttrs& attrs) const;
  void DrawImage(CDC& dc, const Box& box, int style, COLORREF line) const;
  void DrawFigure(CDC& dc, const Box& box, int style) const;

  CNamedImage* image_ = nullptr;  // not owned
  std::int32_t style_ = SHAPE_SOLID;
  std::int32_t kind_;
  float xOffset_;
  float yOffset_;
  float widthRatio_;
  float heightRatio_;
  std::uint8_t widthSet_;
  std::uint8_t heightSet_;
  COLORREF fill_ = 0;
  COLORREF line_ = 0;
  CNamedImage* pattern_ = nullptr;  // not owned
  std::uint8_t coloursSet_ = 0;
  std::uint8_t styleSet_ = 0;
};

// Owns its parts and draws them in the order they were added, so later parts cover earlier
// ones.
class CShape : public CObject {
 public:
  CShape(std::string name, std::int32_t outline) : outline_(outline), name_(std::move(name)) {}
  ~CShape() override;
  CShape(const CShape&) = delete;
  CShape& operator=(const CShape&) = delete;

  // Takes part; false, leaving it the caller's, when memory runs out.
  bool AddSubShape(CSubShape* part);
  void Draw(const CShapeDrawAttrs& attrs) const;

  const std::string& GetName() const { return name_; }
  // The value given with the shape: 1 for a rectangular outline, 0 for an elliptic one, which
  // placing points on a node's border reads.
  std::int32_t GetOutline() const { return outline_; }
  const CObList& GetParts() const { return parts_; }

 private:
  CObList parts_;
  std::int32_t outline_;
  std::string name_;
};

// The meta-model's shapes by name, compared byte by byte as unsigned characters; unique and
// owning.
class CShapeTable : public CTree {
 public:
  CShapeTable() : CTree(false, true, true) {}

  int Compare(const CObject* a, const CObject* b) const override;

  // Null when a shape of that name exists (the new one is deleted). A failed allocation is
  // raised again after the new shape is deleted.
  CTreeNode* AddShape(const std::string& name, std::int32_t outline);
  CShape* FindShape(std::string_view name) const;
};

// The figure kind of a name; false for any other name.
bool ParseShapeKind(std::string_view name, int& kind);
// fill | line from a line style and a fill style name, either null for NONE; false when either
// is no style name.
bool ParseShapeStyle(const char* line, const char* fill, int& style);
void GetLineStyleName(int style, std::string& name);
void GetFillStyleName(int style, std::string& name);

}  // namespace zarn
