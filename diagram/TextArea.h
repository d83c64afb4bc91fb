// CTextArea: the TEXT_AREA drawable, a text wrapped at word breaks inside its rectangle in a
// font of its own; and the font description that text areas and text drawables share.
#pragma once

#include <cstdint>
#include <string>

#include "diagram/Drawable.h"
#include "diagram/DrawableKindSeams.h"
#include "platform/DC.h"
#include "platform/GdiObject.h"

namespace zarn {

class CMetaTextArea;

// The font of a text kind's face and style bits (kTextItalic ...), its height left for the
// drawing to set: weight 700 when bold, output precision 1, quality 1, the face cut to 31
// characters.
LOGFONT MakeTextFont(const std::string& face, int style, std::int32_t escapement);
// A font size in 0.1 mm as points.
double TenthMillimetresToPoints(std::int32_t size);
// field = text; false, the field as it was, when memory runs out.
bool AssignText(std::string& field, const std::string& text);
// The font height of a text drawn at zoom: -trunc(size * zoom), a character height in logical
// units, or -1 where that truncates to 0, which would ask the device for its default size.
std::int32_t DrawnFontHeight(std::int32_t size, float zoom);

// What both text kinds draw with, selected into dc while the scope lives: font, the text in bg
// on fg, the background opaque with kTextOpaque among the style bits, else transparent.
class CTextDrawingScope {
 public:
  CTextDrawingScope(CDC& dc, const LOGFONT& font, int style, COLORREF fg, COLORREF bg);
  ~CTextDrawingScope();
  CTextDrawingScope(const CTextDrawingScope&) = delete;
  CTextDrawingScope& operator=(const CTextDrawingScope&) = delete;

 private:
  CDC& dc_;
  CFont font_;
  CFont* previousFont_ = nullptr;
  int previousMode_ = 0;
  COLORREF previousText_ = 0;
  COLORREF previousBackground_ = 0;
};

class CTextArea : public CDrawable, public ITextAreaInstance {
 public:
  // The text, face, size and style from the type. Throws as CDrawable's constructor does, and
  // CzARNPLError 85 for a type that is no text area type.
  CTextArea(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner);
  ~CTextArea() override;

  std::string GetText() const override { return text_; }
  // Replaces the whole text; false, nothing changed, when memory runs out.
  bool SetText(const std::string& text) override;
  const std::string& GetFontName() const override { return fontName_; }
  // Stores the face and rebuilds the font; false when memory runs out.
  bool SetFontName(const std::string& name) override;
  // In 0.1 mm, as given.
  std::int32_t GetFontSize() const override { return fontSize_; }
  void SetFontSize(std::int32_t size) override { fontSize_ = size; }
  void SetFontPointSize(std::int32_t points) override;
  double GetFontPointSize() const override { return TenthMillimetresToPoints(fontSize_); }
  int GetStyle() const { return style_; }
  void SetStyle(int bits);
  int GetStyleBits() const override { return style_; }
  void SetStyleBits(int bits) override { SetStyle(bits); }
  const LOGFONT& GetFont() const { return font_; }

  // The font size times zoom (truncated), then the drawable scaled about the absolute point.
  void Scale(float zoom, std::int32_t x, std::int32_t y);
  // When Visible: the text, or the type's BlankText while it is empty, wrapped into the
  // rectangle moved by (dx, dy), in bg on fg.
  void Draw(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy);
  void DrawTextArea(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) override {
    Draw(dc, zoom, dx, dy);
  }
  void ScaleTextArea(float zoom, std::int32_t x, std::int32_t y) override { Scale(zoom, x, y); }

  // The drawable's record, then text, face, size and style.
  void SerializeBinary(CDataStream& stream) override;
  // " font", " font_size" and " style" before the drawable's attributes, the text as the
  // element's character data after the whole body.
  void SerializeXml(CXmlStream& stream) override;

 private:
  void RebuildFont() { font_ = MakeTextFont(fontName_, style_, 0); }

  const CMetaTextArea& type_;
  std::string text_;
  std::string fontName_;
  std::int32_t fontSize_ = 0;
  int style_ = 0;
  LOGFONT font_;
};

}  // namespace zarn
