// Text areas: their font, text and size, scaling, drawing and stored forms; and the font that
// both text kinds describe.
#include "diagram/TextArea.h"

#include <new>

#include "base/DataStream.h"
#include "base/XmlStream.h"
#include "diagram/MetaText.h"
#include "model/InstanceXml.h"
#include "platform/DC.h"

namespace zarn {

// Turns a face and style bits into a font description, and keeps, draws and stores a block of text
// that uses it. The description omits the height, so a change of face or style has to rebuild it
// while a change of size does not. Drawing copies the description, sets the height for the current
// zoom and selects everything through a scope object that puts the device context back afterwards.
// Reading a stored text area fills in the face and style first and then rebuilds the font from
// them.
LOGFONT MakeTextFont(const std::string& face, int style, std::int32_t escapement) {
  LOGFONT font;
  font.lfEscapement = escapement;
  font.lfWeight = (style & kTextBold) ? FW_BOLD : FW_NORMAL;
  font.lfItalic = (style & kTextItalic) ? 1 : 0;
  font.lfUnderline = (style & kTextUnderline) ? 1 : 0;
  font.lfStrikeOut = (style & kTextStrikeOut) ? 1 : 0;
  font.lfOutPrecision = 1;
  font.lfQuality = 1;
  SetFaceName(font, face);
  return font;
}

// The factor is about 72 / 254, points per inch over tenths of a millimetre per inch: a size of
// 100 gives about 28.35 points.
double TenthMillimetresToPoints(std::int32_t size) { return size * 0.2834645675540951; }

// A string assignment that runs out of memory leaves its target as it was, so callers can return
// false with nothing to restore.
bool AssignText(std::string& field, const std::string& text) {
  try {
    field = text;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

std::int32_t DrawnFontHeight(std::int32_t size, float zoom) {
  const std::int32_t height = ZoomUnits(size, zoom);
  // The height is widened before it is negated, because the lowest 32-bit value has no positive
  // counterpart. A size of 35 gives -70 at zoom 2, and -1 at zoom 0.01, where 0.35 truncates to 0.
  return height == 0 ? -1 : Saturate(-static_cast<std::int64_t>(height));
}

CTextDrawingScope::CTextDrawingScope(CDC& dc, const LOGFONT& font, int style, COLORREF fg,
                                     COLORREF bg)
    : dc_(dc) {
  // The face is always terminated, so the font is always made.
  if (font_.CreateFontIndirect(font)) previousFont_ = dc.SelectObject(&font_);
  previousMode_ = dc.SetBkMode((style & kTextOpaque) ? OPAQUE : TRANSPARENT);
  // The two colours cross over here: bg becomes the text colour and fg the background colour.
  previousText_ = dc.SetTextColor(bg);
  previousBackground_ = dc.SetBkColor(fg);
}

// The old font has to be selected again in this body, because font_ is destroyed right after it
// and a font must not be deleted while a device context still uses it.
CTextDrawingScope::~CTextDrawingScope() {
  dc_.SetBkColor(previousBackground_);
  dc_.SetTextColor(previousText_);
  dc_.SetBkMode(previousMode_);
  if (previousFont_ != nullptr) dc_.SelectObject(previousFont_);
}

namespace {

const CMetaTextArea& RequireTextAreaType(const CMetaType* type) {
  const auto* textArea = dynamic_cast<const CMetaTextArea*>(type);
  if (textArea == nullptr) throw CzARNPLError(ERR_CREATION);
  return *textArea;
}

}  // namespace

CTextArea::CTextArea(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner)
    : CDrawable(metaType, parent, owner), type_(RequireTextAreaType(metaType)) {
  const TextTypeDefaults& defaults = type_.GetTextDefaults();
  text_ = defaults.text;
  fontName_ = defaults.font;
  fontSize_ = defaults.fontSize;
  style_ = defaults.style;
  RebuildFont();
}

CTextArea::~CTextArea() = default;

bool CTextArea::SetText(const std::string& text) { return AssignText(text_, text); }

bool CTextArea::SetFontName(const std::string& name) {
  // On failure the font is not rebuilt, so font_ still matches the face that was kept.
  if (!AssignText(fontName_, name)) return false;
  RebuildFont();
  return true;
}

void CTextArea::SetFontPointSize(std::int32_t points) {
  // No rebuild is needed, since font_ carries no size and Draw works out the height from
  // fontSize_.
  fontSize_ = PointsToTenthMillimetres(points);
}

void CTextArea::SetStyle(int bits) {
  style_ = bits;
  RebuildFont();
}

void CTextArea::Scale(float zoom, std::int32_t x, std::int32_t y) {
  // Truncation adds up over repeated scaling: 35 at zoom 1.5 becomes 52, and scaling that by 1 /
  // 1.5 gives 34.
  fontSize_ = ZoomUnits(fontSize_, zoom);
  ScaleAbout(zoom, x, y);
}

void CTextArea::Draw(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) {
  if (!HasFlag(kDrawableVisible)) return;
  std::int32_t ox = 0;
  std::int32_t oy = 0;
  GetParentOffset(ox, oy);
  const CIntRect r = GetRect();
  // The sums are made in 64 bits because three 32-bit coordinates can overflow together. With a
  // parent offset of 100, a left edge of 20 and a dx of 5, the text starts at 125 before zooming.
  const std::int64_t ax = static_cast<std::int64_t>(ox) + r.left + dx;
  const std::int64_t ay = static_cast<std::int64_t>(oy) + r.top + dy;
  const CRect box{ModelToLogicalX(ax, zoom), ModelToLogicalY(ay, zoom),
                  ModelToLogicalX(ax + r.right - r.left, zoom),
                  ModelToLogicalY(ay + r.bottom - r.top, zoom)};
  // Work on a copy, so that the zoomed height does not stay in font_.
  LOGFONT font = font_;
  font.lfHeight = DrawnFontHeight(fontSize_, zoom);
  // The scope needs a name to live until the function ends; an unnamed temporary would restore the
  // device context before DrawText ran.
  const CTextDrawingScope scope(dc, font, style_, GetFg(), GetBg());
  // An empty text shows the type's stand-in; the text itself stays empty.
  dc.DrawText(text_.empty() ? type_.GetTextDefaults().blankText : text_, box,
              DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
}

void CTextArea::SerializeBinary(CDataStream& stream) {
  CDrawable::SerializeBinary(stream);
  if (stream.IsStoring()) {
    stream.WriteString(text_);
    stream.WriteString(fontName_);
    stream.WriteInt(fontSize_);
    stream.WriteInt(style_);
    return;
  }
  // The reads must keep the order of the writes above, and the rebuild must follow both the face
  // and the style.
  stream.ReadString(text_);
  stream.ReadString(fontName_);
  fontSize_ = stream.ReadInt();
  style_ = stream.ReadInt();
  RebuildFont();
}

void CTextArea::SerializeXml(CXmlStream& stream) {
  if (stream.IsStoring()) {
    WriteXmlAttribute(stream, "font", fontName_);
    WriteXmlSigned(stream, "font_size", fontSize_);
    WriteXmlSigned(stream, "style", style_);
    CDrawable::SerializeXml(stream);
    WriteXmlCharacterData(stream, text_);
    return;
  }
  // Attributes are read before the base class takes the rest of the element, and the text last,
  // mirroring the order of writing.
  fontName_ = ReadXmlStringAttribute(stream, "font");
  ReadXmlIntegerAttribute(stream, "font_size", fontSize_);
  ReadXmlIntegerAttribute(stream, "style", style_);
  RebuildFont();
  CDrawable::SerializeXml(stream);
  ReadXmlCharacterData(stream, text_);
}

}  // namespace zarn
