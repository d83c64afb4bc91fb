// CTextDrawable: the TEXT_DRAWABLE drawable, lines of text that can be turned. Its rectangle is
// no one's to set: it is the bounding box of the turned text, laid out again whenever the
// text, the font or the angle changes, and a handle drag turns it instead of resizing it.
// Files: TextDrawable.cpp (text, font, angle, layout, hits), TextDrawableDraw.cpp (drawing and
// feedback), TextDrawableSerialization.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "diagram/Drawable.h"
#include "diagram/DrawableKindSeams.h"
#include "platform/DC.h"
#include "platform/GdiObject.h"

namespace zarn {

class CMetaTextDrawable;

// A positive angle turns the text clockwise on the screen: the corners are turned in model
// coordinates, whose y grows downward.
class CTextDrawable : public CDrawable, public ITextDrawableInstance {
 public:
  // The type's Text as the one line (none when it is empty), its font and angle, laid out with
  // the top-left kept. Throws as CDrawable's constructor does, and CzARNPLError 85 for a type
  // that is no text drawable type.
  CTextDrawable(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner);
  ~CTextDrawable() override;

  // --- Text and font (each setter lays out again, the top-left kept, and recentres)

  // At most the type's LineCount lines, each ending at a CR (with the LF after it) or at the
  // end; a CR that is the last character ends the text. False when memory runs out.
  bool SetText(const std::string& text) override;
  // The lines joined by CR LF; false when memory runs out.
  bool GetText(std::string& out) const;
  std::string GetText() const override;
  const std::vector<std::string>& GetLines() const { return lines_; }
  const std::string& GetFontName() const override { return fontName_; }
  bool SetFontName(const std::string& name) override;
  // In 0.1 mm.
  std::int32_t GetFontSize() const override { return fontSize_; }
  void SetFontSize(std::int32_t size) override;
  void SetFontPointSize(std::int32_t points) override;
  double GetFontPointSize() const override;
  int GetStyle() const { return style_; }
  void SetStyle(int bits);
  int GetStyleBits() const override { return style_; }
  void SetStyleBits(int bits) override { SetStyle(bits); }
  // Its escapement is the angle in tenths of a degree.
  const LOGFONT& GetFont() const { return font_; }

  // --- Angle and geometry

  // In degrees, as it accumulated (not normalised).
  std::int32_t GetAngle() const override { return angle_; }
  // Lays out again about the centre.
  void SetAngle(std::int32_t degrees) override;
  // Only while the type allows rotation: turns by delta (clamped to -180 .. 180) and, with a
  // snap s of 1 to 10, onto a multiple of 90 / (11 - s) degrees; lays out about the centre.
  void RotateBy(std::int32_t delta, std::int32_t snap) override;
  // The font size times zoom (truncated), the drawable scaled about the absolute point, then
  // laid out with the top-left kept.
  void Scale(float zoom, std::int32_t x, std::int32_t y);
  // The corner handle at the parent-relative point: 5, 6, 9 or 10 by the quadrant of the
  // rectangle the corner lies in, the corners tried in order; 0 when none is within 10 units.
  int HitCorner(std::int32_t x, std::int32_t y) const;
  // The absolute point's corner: text drawables answer with their corners only.
  int HitHandle(std::int32_t x, std::int32_t y) override;
  // Measures the lines (or the type's BlankText) on the text measurer and makes the rectangle
  // the bounding box of the turned text: about the current centre with keepCentre, else from
  // the current top-left. With recentre, centred in the parent as the type says.
  void Layout(bool keepCentre, bool recentre);
  // The turned corners of the text box (top-left, top-right, bottom-right, bottom-left before
  // turning), relative to the rectangle's top-left.
  const std::array<CPoint, 4>& GetCorners() const { return corners_; }
  // One line's height from the last layout.
  std::int32_t GetLineHeight() const { return lineHeight_; }

  // --- Drawing (logical units of the low-metric mapping)

  // When Visible: the lines (or the type's BlankText) in bg on fg, each from its turned
  // top-left, the rectangle moved by (dx, dy).
  void Draw(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy);
  // When Visible: the turned box as a dashed polygon placed at rect's top-left.
  void DrawOutline(CDC& dc, float zoom, const CIntRect& rect);
  // Only when full and Visible: the turned frame with its four corner squares.
  void DrawSelection(CDC& dc, float zoom, bool full);
  // When Visible: the box as RotateBy(delta, snap) would turn it, dashed.
  void DrawRotationFeedback(CDC& dc, float zoom, std::int32_t delta, std::int32_t snap);

  void DrawRotatedText(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) override {
    Draw(dc, zoom, dx, dy);
  }
  void DrawRotatedOutline(CDC& dc, float zoom, const CIntRect& rect) override {
    DrawOutline(dc, zoom, rect);
  }
  void DrawRotatedSelection(CDC& dc, float zoom, bool full) override {
    DrawSelection(dc, zoom, full);
  }
  void ScaleRotatedText(float zoom, std::int32_t x, std::int32_t y) override { Scale(zoom, x, y); }
  void DrawRotationOutline(CDC& dc, float zoom, std::int32_t delta, std::int32_t snap) override {
    DrawRotationFeedback(dc, zoom, delta, snap);
  }

  // --- Stored forms (reading lays out with the top-left kept, not recentred)

  // The drawable's record, the lines as a string array, face, size, style and angle.
  void SerializeBinary(CDataStream& stream) override;
  // " font", " font_size", " style" and " angle" before the drawable's attributes, a
  // "td_item" element per line after the whole body. Reading takes "td_item" elements while
  // they come, each closed by "/td_item" (106 otherwise).
  void SerializeXml(CXmlStream& stream) override;

 private:
  // The turn RotateBy(delta, snap) gives from the current angle: 0 when the type does not
  // rotate.
  std::int32_t SnappedTurn(std::int32_t delta, std::int32_t snap) const;
  void RebuildFont();
  // The closed dashed polygon of corners from the absolute model point (x, y).
  void DrawDashedBox(CDC& dc, float zoom, std::int64_t x, std::int64_t y,
                     const std::array<CPoint, 4>& corners) const;

  const CMetaTextDrawable& type_;
  std::vector<std::string> lines_;
  std::string fontName_;
  std::int32_t fontSize_ = 0;
  std::int32_t angle_ = 0;
  int style_ = 0;
  LOGFONT font_;
  std::array<CPoint, 4> corners_{};
  std::int32_t lineHeight_ = 0;
};

}  // namespace zarn
