// CLinkDecorator: a mark on a link (an arrowhead, a crow's foot, a diamond, a dot, a bar), at
// one of the link's ends or stacked from its middle. The link lays its decorators out along its
// path, giving each an anchor and an angle, and then asks each to draw itself in a frame turned
// to the path at that anchor.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Object.h"

namespace zarn {

class CDC;
class CDataStream;
class CXmlStream;

// Decorator styles; the script names them by the words in ParseDecoratorStyle.
enum decorator_style_t : int {
  DECOR_ANY = 0,  // draws nothing; as a search key it matches every style
  DECOR_ARROW,
  DECOR_ARROW_S,
  DECOR_D_ARROW,
  DECOR_D_ARROW_S,
  DECOR_CROW,
  DECOR_DOT,
  DECOR_DOT_S,
  DECOR_ARROW_LEFT_HALF,
  DECOR_ARROW_RIGHT_HALF,
  DECOR_DIAMOND,
  DECOR_DIAMOND_S,
  DECOR_LINE,
  DECOR_D_LINE,
  DECOR_CROSS,
  DECOR_I,
  kDecoratorStyleCount,
};

// The style a script word names, compared exactly; false for any other word.
bool ParseDecoratorStyle(std::string_view name, int& style);

// Sizes are model units: the length is half the extent along the link, the width half the
// extent across it. Values read from files are kept as stored, however odd; only the creating
// constructor corrects them, and everything that uses them copes with any stored value.
class CLinkDecorator : public CObject {
 public:
  // For the readers: every number 0, not centred, not placed.
  CLinkDecorator() = default;
  // A style outside the table becomes DECOR_ANY, a length <= 0 becomes 20, a width <= 0
  // becomes 10 and a negative gap 0. Not placed; on the outline until the layout says otherwise.
  CLinkDecorator(int style, std::int32_t length, std::int32_t width, std::int32_t gap,
                 bool isCentre);

  // Anchors the decorator at the absolute model point (x, y) with the link's bearing there, and
  // answers the room it takes on the path: twice its length.
  std::int32_t Place(std::int32_t x, std::int32_t y, double angle);
  void MarkNotPlaced() { placed_ = 0; }
  // The two outline points of a crow's foot at an end stuck to its shape, absolute.
  void SetToes(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
  void GetToes(std::int32_t& x1, std::int32_t& y1, std::int32_t& x2, std::int32_t& y2) const {
    x1 = toe1X_;
    y1 = toe1Y_;
    x2 = toe2X_;
    y2 = toe2Y_;
  }
  void SetOnOutline(bool onOutline) { onOutline_ = onOutline ? 1 : 0; }
  // Width first, then length, each truncated.
  void Scale(float zoom);

  // Draws with the pen and brush the caller selected; a dot and a cross are drawn hollow, and
  // the caller's brush is selected again afterwards. Nothing for DECOR_ANY, for a stored style
  // outside the table, or before the decorator is placed.
  void Draw(CDC& dc, float zoom) const;

  // Binary: style, length, width and gap as 32-bit integers, then the centred byte. XML: the
  // attributes style, length, width, gap and is_centre in that order, which the reader requires.
  // Reading keeps the values as stored and leaves the decorator not placed.
  void SerializeBinary(CDataStream& stream);
  void SerializeXml(CXmlStream& stream);

  // Whether the decorator answers a search for style (DECOR_ANY for any) among those centred or
  // not.
  bool Matches(int style, bool centred) const;
  // How far the decorator widens its link's rectangle: its width, or 0 for a negative stored
  // width, which would otherwise turn the rectangle inside out.
  std::int32_t GetMargin() const { return width_ > 0 ? width_ : 0; }

  int GetStyle() const { return style_; }
  std::int32_t GetLength() const { return length_; }
  std::int32_t GetWidth() const { return width_; }
  std::int32_t GetGap() const { return gap_; }
  bool IsCentre() const { return isCentre_ != 0; }
  bool IsOnOutline() const { return onOutline_ != 0; }
  bool IsPlaced() const { return placed_ != 0; }
  std::int32_t GetAnchorX() const { return anchorX_; }
  std::int32_t GetAnchorY() const { return anchorY_; }
  double GetCos() const { return cos_; }
  double GetSin() const { return sin_; }

 private:
  struct Frame;
  void DrawCrowOnOutline(CDC& dc, const Frame& frame) const;

  std::int32_t style_ = DECOR_ANY;
  std::int32_t length_ = 0;
  std::int32_t width_ = 0;
  std::int32_t gap_ = 0;
  std::uint8_t isCentre_ = 0;
  std::uint8_t onOutline_ = 0;
  std::uint8_t placed_ = 0;
  std::int32_t anchorX_ = 0;
  std::int32_t anchorY_ = 0;
  double cos_ = 0.0;
  double sin_ = 0.0;
  std::int32_t toe1X_ = 0;
  std::int32_t toe1Y_ = 0;
  std::int32_t toe2X_ = 0;
  std::int32_t toe2Y_ = 0;
};

}  // namespace zarn
