// The enhanced-metafile writer: records in the published layout, each a type, its size and its
// fields in little-endian order.
#include "platform/EmfDC.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/DesktopText.h"
#include "platform/LittleEndian.h"

namespace zarn {
namespace {

// Turns drawing calls into metafile records gathered in records_, and remembers the last pen,
// brush, font and modes written so that these are recorded only on a change. Begin and End bracket
// every record, and End fills in the size once it is known. Pens, brushes and fonts each have a
// slot of two handles, so that a new object can be selected before the old one is deleted. Drawing
// also widens the drawn extent. Close puts the header, which needs that extent and the totals,
// before the records and the end record after them.
enum : std::uint32_t {
  EMR_HEADER = 1,
  EMR_POLYGON = 3,
  EMR_POLYLINE = 4,
  EMR_EOF = 14,
  EMR_SETPIXELV = 15,
  EMR_SETBKMODE = 18,
  EMR_SETROP2 = 20,
  EMR_SETTEXTCOLOR = 24,
  EMR_SETBKCOLOR = 25,
  EMR_MOVETOEX = 27,
  EMR_SELECTOBJECT = 37,
  EMR_CREATEPEN = 38,
  EMR_CREATEBRUSHINDIRECT = 39,
  EMR_DELETEOBJECT = 40,
  EMR_ELLIPSE = 42,
  EMR_RECTANGLE = 43,
  EMR_ROUNDRECT = 44,
  EMR_ARC = 45,
  EMR_CHORD = 46,
  EMR_LINETO = 54,
  EMR_STRETCHDIBITS = 81,
  EMR_EXTCREATEFONTINDIRECTW = 82,
  EMR_EXTTEXTOUTW = 84,
  EMR_CREATEDIBPATTERNBRUSHPT = 94,
};

constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kHeaderSize = 108;
constexpr std::uint32_t kHandleCount = 7;  // the metafile's own, then two slots each
// The high bit marks a stock object, which is selected without being created and must not be
// deleted; SelectReplacing tests for it.
constexpr std::uint32_t kStockObject = 0x80000000u;
constexpr std::uint32_t kStockNullBrush = kStockObject | 5;
constexpr std::uint32_t kStockNullPen = kStockObject | 8;
constexpr std::uint32_t BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2;
constexpr std::uint32_t DIB_RGB_COLORS = 0;
constexpr std::uint32_t SRCCOPY = 0x00CC0020;
constexpr std::uint32_t GM_COMPATIBLE = 1;
constexpr std::uint8_t DEFAULT_CHARSET = 1;
// Beyond the furthest any diagram reaches: the context draws everything it is given.
constexpr int kUnlimited = 1 << 22;

// The bytes of the sequence that lead starts in valid UTF-8.
std::size_t SequenceLength(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Valid UTF-8 (as ToDesktopUtf8 gives it) as UTF-16.
std::u16string ToUtf16(std::string_view utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = SequenceLength(lead);
    // The shifted mask keeps the payload bits of the lead byte. For three bytes it is 0x0F, so E2
    // 82 AC gives 2, then 0x82, then 0x20AC.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    if (code >= 0x10000) {
      // Codes beyond 16 bits become a surrogate pair: 0x1F600 leaves 0xF600, whose upper bits 0x3D
      // and lower bits 0x200 give D83D DE00.
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += length;
  }
  return out;
}

// The UTF-8 bytes that make up the first `units` code units of text.
std::size_t Utf8PrefixOf(const std::string& utf8, std::size_t units) {
  std::size_t at = 0;
  for (std::size_t done = 0; at < utf8.size() && done < units;) {
    const std::size_t length = SequenceLength(static_cast<unsigned char>(utf8[at]));
    at += length;
    // A four-byte sequence stands for two units. When units ends between the two, the whole
    // character is still counted, because a sequence is never split.
    done += length == 4 ? 2 : 1;
  }
  return at;
}

void Store32(std::vector<unsigned char>& out, std::size_t at, std::uint32_t value) {
  StoreLittleEndian(value, out.data() + at);
}

// A length in pixels as hundredths of a millimetre on a device of that resolution.
std::int32_t PixelsToHundredthMillimetres(std::int64_t pixels, int dotsPerInch) {
  // At 96 dots per inch, 96 pixels give 2540, which is 25.4 mm.
  return static_cast<std::int32_t>(std::llround(pixels * 2540.0 / dotsPerInch));
}

}  // namespace

CEmfDC::CEmfDC(const CDC& reference, const ScreenScale& scale)
    : CDC(scale.pixelsPerInchX, scale.pixelsPerInchY), reference_(reference), scale_(scale) {
  // Close divides by both resolutions, so values of zero or less give way to the default.
  if (scale_.pixelsPerInchX <= 0) scale_.pixelsPerInchX = kDefaultDotsPerInch;
  if (scale_.pixelsPerInchY <= 0) scale_.pixelsPerInchY = kDefaultDotsPerInch;
  SetDeviceClipBox({-kUnlimited, -kUnlimited, kUnlimited, kUnlimited});
}

// Opens a record with its type and a zero that holds the place of the size. There is only one
// recordStart_, so records cannot nest: whatever writes records of its own has to run before Begin
// or after End.
void CEmfDC::Begin(std::uint32_t type) {
  recordStart_ = records_.size();
  Put32(type);
  Put32(0);
}

void CEmfDC::End() {
  Align4();
  // The size covers type, size field and padding, so it is taken after Align4. A record with one
  // value comes to 12 bytes.
  Store32(records_, recordStart_ + 4, static_cast<std::uint32_t>(records_.size() - recordStart_));
  ++recordCount_;
}

void CEmfDC::Put32(std::uint32_t value) {
  unsigned char bytes[4];
  StoreLittleEndian(value, bytes);
  records_.insert(records_.end(), bytes, bytes + 4);
}

// Sorts the corners, so a and b may be any two opposite ones.
void CEmfDC::PutBox(CPoint a, CPoint b) {
  PutPoint({std::min(a.x, b.x), std::min(a.y, b.y)});
  PutPoint({std::max(a.x, b.x), std::max(a.y, b.y)});
}

void CEmfDC::PutBytes(const void* bytes, std::size_t count) {
  const auto* from = static_cast<const unsigned char*>(bytes);
  records_.insert(records_.end(), from, from + count);
}

// Counting from the start of records_ is enough, since End leaves each record a multiple of four
// long and the next one therefore starts aligned.
void CEmfDC::Align4() {
  while (records_.size() % 4 != 0) records_.push_back(0);
}

// Grows the drawn extent (inclusive pixels) by the box from a to b, widened by grow.
void CEmfDC::Include(CPoint a, CPoint b, int grow) {
  const CPoint low{std::min(a.x, b.x) - grow, std::min(a.y, b.y) - grow};
  const CPoint high{std::max(a.x, b.x) + grow, std::max(a.y, b.y) + grow};
  // The first box replaces the extent outright; merging it with the initial bounds would pull in a
  // point that nothing was drawn at.
  if (empty_) {
    boundsMin_ = low;
    boundsMax_ = high;
    empty_ = false;
    return;
  }
  boundsMin_ = {std::min(boundsMin_.x, low.x), std::min(boundsMin_.y, low.y)};
  boundsMax_ = {std::max(boundsMax_.x, high.x), std::max(boundsMax_.y, high.y)};
}

// recorded is the caller's copy of the value the metafile last set. It is updated together with
// the record, so the two must not be changed apart.
void CEmfDC::SetState(std::uint32_t type, int& recorded, int value) {
  if (recorded == value) return;
  recorded = value;
  Begin(type);
  Put32(static_cast<std::uint32_t>(value));
  End();
}

// Returns the handle of the slot that is not in use, so handles alternate: first, first + 1,
// first. With a stock object selected, current is 0 and first is taken.
std::uint32_t CEmfDC::NextHandle(Slot& slot) {
  return slot.current == slot.first ? slot.first + 1 : slot.first;
}

// Selects handle and only then deletes the object it replaces, because an object must not be
// deleted while it is selected. A stock handle leaves current at 0, so the next change has nothing
// to delete.
void CEmfDC::SelectReplacing(Slot& slot, std::uint32_t handle) {
  Begin(EMR_SELECTOBJECT);
  Put32(handle);
  End();
  if (slot.current != 0) {
    Begin(EMR_DELETEOBJECT);
    Put32(slot.current);
    End();
  }
  slot.current = (handle & kStockObject) != 0 ? 0 : handle;
}

void CEmfDC::SelectPen(const PenState& pen) {
  if (pen == pen_) return;
  pen_ = pen;
  if (pen.style == PS_NULL) {
    SelectReplacing(penSlot_, kStockNullPen);
    return;
  }
  const std::uint32_t handle = NextHandle(penSlot_);
  Begin(EMR_CREATEPEN);
  Put32(handle);
  Put32(static_cast<std::uint32_t>(pen.style));
  // The record holds the pen width as a point, of which only x counts.
  PutPoint({pen.width, 0});
  Put32(pen.colour);
  End();
  SelectReplacing(penSlot_, handle);
}

void CEmfDC::SelectBrush(const BrushState& brush) {
  if (brush == brush_) return;
  const CBrush* const pattern = brush.pattern;
  brush_ = brush;
  if (brush.kind == static_cast<int>(CBrush::Kind::kHollow)) {
    SelectReplacing(brushSlot_, kStockNullBrush);
    return;
  }
  const std::uint32_t handle = NextHandle(brushSlot_);
  if (pattern != nullptr) {
    // 32-bit rows, bottom-up, as every reader takes them.
    const int width = pattern->GetPatternWidth();
    const int height = pattern->GetPatternHeight();
    DibInfo info;
    info.header.biSize = 40;
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = 32;
    info.header.biCompression = BI_RGB;
    const std::vector<unsigned char> block = StoreDibInfo(info);
    // Rows of 32-bit pixels need no padding, so an 8 by 8 pattern takes 256 bytes.
    const std::uint32_t bitsSize = static_cast<std::uint32_t>(4 * width * height);
    Begin(EMR_CREATEDIBPATTERNBRUSHPT);
    Put32(handle);
    Put32(DIB_RGB_COLORS);
    // Offsets count from the start of the record: type and size take 8 bytes and the six fields
    // 24, so the header block begins at 32 and the bits follow it.
    Put32(32);
    Put32(static_cast<std::uint32_t>(block.size()));
    Put32(static_cast<std::uint32_t>(32 + block.size()));
    Put32(bitsSize);
    PutBytes(block.data(), block.size());
    // A positive biHeight means bottom-up rows, so the last row goes first. The mask leaves the
    // fourth byte of each pixel zero.
    for (int row = height - 1; row >= 0; --row) {
      for (int x = 0; x < width; ++x)
        Put32(pattern->GetPattern()[static_cast<std::size_t>(row * width + x)] & 0xFFFFFF);
    }
    End();
  } else {
    Begin(EMR_CREATEBRUSHINDIRECT);
    Put32(handle);
    Put32(brush.kind == static_cast<int>(CBrush::Kind::kHatched) ? BS_HATCHED : BS_SOLID);
    Put32(brush.colour);
    Put32(static_cast<std::uint32_t>(brush.hatch));
    End();
  }
  SelectReplacing(brushSlot_, handle);
}

void CEmfDC::SelectFont(const DeviceFont& font) {
  // The flag makes sure the first font is recorded even if it equals the initial font_.
  if (fontSelected_ && font == font_) return;
  font_ = font;
  fontSelected_ = true;
  const std::uint32_t handle = NextHandle(fontSlot_);
  Begin(EMR_EXTCREATEFONTINDIRECTW);
  Put32(handle);
  // By the LOGFONT convention a positive height is that of the cell and a negative one that of the
  // characters.
  Put32(static_cast<std::uint32_t>(font.cellHeight ? font.height : -font.height));
  Put32(0);
  // The angle is written twice, as escapement and as orientation, which have to agree in the
  // compatible graphics mode that the text records name.
  Put32(static_cast<std::uint32_t>(font.escapement));
  Put32(static_cast<std::uint32_t>(font.escapement));
  Put32(static_cast<std::uint32_t>(font.weight));
  const std::uint8_t flags[8] = {font.italic, font.underline, font.strikeOut, DEFAULT_CHARSET,
                                 0, 0, 0, 0};
  PutBytes(flags, sizeof flags);
  std::u16string face = ToUtf16(ToDesktopUtf8(font.face));
  // The face field has a fixed length of LF_FACESIZE units: longer names are cut, shorter ones
  // filled with zeros, and the last unit is always zero.
  face.resize(LF_FACESIZE - 1);
  face.push_back(0);
  for (char16_t unit : face) {
    unsigned char bytes[2];
    StoreLittleEndian(static_cast<std::uint16_t>(unit), bytes);
    PutBytes(bytes, 2);
  }
  End();
  SelectReplacing(fontSlot_, handle);
}

// Brings the recorded pen, brush and modes in line with the context's current ones. It runs just
// before a figure, so selections that nothing is drawn with leave no records.
void CEmfDC::ApplyDrawingState() {
  const CPen& pen = *GetCurrentPen();
  // Width 0 is kept as it is, since it asks for a one-pixel line at any scale; other widths are
  // recorded in device pixels.
  SelectPen({pen.GetStyle(), pen.GetWidth() == 0 ? 0 : GetDevicePenWidth(), pen.GetColour()});
  const CBrush& brush = *GetCurrentBrush();
  const bool pattern = brush.GetKind() == CBrush::Kind::kPattern;
  SelectBrush({static_cast<int>(brush.GetKind()), brush.GetColour(), brush.GetHatch(),
               pattern ? &brush : nullptr});
  SetState(EMR_SETBKMODE, bkMode_, GetBkMode());
  SetState(EMR_SETBKCOLOR, bkColour_, static_cast<int>(GetBkColor()));
  SetState(EMR_SETROP2, rop2_, GetROP2());
}

// Figures that are stored as a box alone leave the switch with their record still open, and the
// lines after the switch write the box and close it. The other kinds close their own record and
// return.
void CEmfDC::DrawFigure(const DeviceFigure& figure) {
  ApplyDrawingState();
  const auto& p = figure.points;
  // Half the pen lies on either side of the outline, and one more pixel covers the rounding: a
  // width of 5 grows the extent by 3.
  const int grow = GetDevicePenWidth() / 2 + 1;
  switch (figure.kind) {
    case DeviceFigure::Kind::kLine:
      Begin(EMR_MOVETOEX);
      PutPoint(p[0]);
      End();
      Begin(EMR_LINETO);
      PutPoint(p[1]);
      End();
      Include(p[0], p[1], grow);
      return;
    case DeviceFigure::Kind::kPolyline:
    case DeviceFigure::Kind::kPolygon: {
      // The first point seeds the box, so the figure must hold at least one.
      CPoint low = p[0], high = p[0];
      for (const CPoint& point : p) {
        low = {std::min(low.x, point.x), std::min(low.y, point.y)};
        high = {std::max(high.x, point.x), std::max(high.y, point.y)};
      }
      Begin(figure.kind == DeviceFigure::Kind::kPolygon ? EMR_POLYGON : EMR_POLYLINE);
      PutBox(low, high);
      Put32(static_cast<std::uint32_t>(p.size()));
      for (const CPoint& point : p) PutPoint(point);
      End();
      Include(low, high, grow);
      return;
    }
    case DeviceFigure::Kind::kRectangle:
      Begin(EMR_RECTANGLE);
      break;
    case DeviceFigure::Kind::kRoundRect:
      Begin(EMR_ROUNDRECT);
      PutBox(p[0], p[1]);
      PutPoint({figure.corner.cx, figure.corner.cy});
      End();
      Include(p[0], p[1], grow);
      return;
    case DeviceFigure::Kind::kEllipse:
      Begin(EMR_ELLIPSE);
      break;
    case DeviceFigure::Kind::kArc:
    case DeviceFigure::Kind::kChord:
      Begin(figure.kind == DeviceFigure::Kind::kArc ? EMR_ARC : EMR_CHORD);
      PutBox(p[0], p[1]);
      // The start and the end point, in the order the record wants them.
      PutPoint(p[2]);
      PutPoint(p[3]);
      End();
      Include(p[0], p[1], grow);
      return;
  }
  PutBox(p[0], p[1]);
  End();
  Include(p[0], p[1], grow);
}

// The record carries its own colour, so the pen, brush and modes need not be brought up to date
// first.
void CEmfDC::DrawPixel(CPoint at, COLORREF colour) {
  Begin(EMR_SETPIXELV);
  PutPoint(at);
  Put32(colour);
  End();
  Include(at, at);
}

void CEmfDC::FillDeviceRect(CPoint a, CPoint b, COLORREF colour) {
  // A rectangle without a pen fills one pixel less each way: the far edges move out by one.
  SelectPen({PS_NULL, 0, 0});
  SelectBrush({static_cast<int>(CBrush::Kind::kSolid), colour, 0, nullptr});
  // The fill must replace what lies below it whatever operation the context has set. The next
  // figure records that operation again through ApplyDrawingState.
  SetState(EMR_SETROP2, rop2_, R2_COPYPEN);
  const CPoint low{std::min(a.x, b.x), std::min(a.y, b.y)};
  const CPoint high{std::max(a.x, b.x), std::max(a.y, b.y)};
  Begin(EMR_RECTANGLE);
  PutPoint(low);
  PutPoint({high.x + 1, high.y + 1});
  End();
  // From 0 to 10 the record says 0 to 11, which fills pixels 0 to 9, so the extent ends at 9.
  Include(low, {high.x - 1, high.y - 1});
}

void CEmfDC::DrawStretchedDib(const DeviceStretch& destination, const DibSourceRect& source,
                              const DibView& dib) {
  DibInfo info;
  info.header = *dib.header;
  // StoreDibInfo writes a 40-byte header, so biSize has to say so even if the source header gave a
  // larger size.
  info.header.biSize = 40;
  info.colours.assign(dib.colours, dib.colours + dib.colourCount);
  const std::vector<unsigned char> block = StoreDibInfo(info);
  constexpr std::uint32_t kFixedPart = 80;
  const CPoint far{destination.origin.x + destination.extent.cx,
                   destination.origin.y + destination.extent.cy};
  Begin(EMR_STRETCHDIBITS);
  // The box names the last pixel drawn, which lies one step back towards the origin. From 10, an
  // extent of 5 ends at 14 and a mirrored one of -5 at 6.
  PutBox(destination.origin, {far.x - (destination.extent.cx > 0 ? 1 : -1),
                              far.y - (destination.extent.cy > 0 ? 1 : -1)});
  PutPoint(destination.origin);
  Put32(static_cast<std::uint32_t>(source.x));
  Put32(static_cast<std::uint32_t>(source.y));
  Put32(static_cast<std::uint32_t>(source.width));
  Put32(static_cast<std::uint32_t>(source.height));
  Put32(kFixedPart);
  Put32(static_cast<std::uint32_t>(block.size()));
  Put32(static_cast<std::uint32_t>(kFixedPart + block.size()));
  Put32(static_cast<std::uint32_t>(dib.bitsSize));
  Put32(DIB_RGB_COLORS);
  Put32(SRCCOPY);
  Put32(static_cast<std::uint32_t>(destination.extent.cx));
  Put32(static_cast<std::uint32_t>(destination.extent.cy));
  PutBytes(block.data(), block.size());
  PutBytes(dib.bits, dib.bitsSize);
  End();
  Include(destination.origin, far);
}

// Fonts and text are measured on the reference context, so the layout follows that device.
DeviceTextMetrics CEmfDC::MeasureFont(const DeviceFont& font) const {
  return reference_.MeasureOnDevice(font);
}

int CEmfDC::MeasureText(const DeviceFont& font, std::string_view text) const {
  return reference_.MeasureOnDevice(font, text);
}

void CEmfDC::DrawDeviceText(const DeviceText& text) {
  SelectFont(*text.font);
  SetState(EMR_SETTEXTCOLOR, textColour_, static_cast<int>(text.colour));
  SetState(EMR_SETBKMODE, bkMode_, text.opaque ? OPAQUE : TRANSPARENT);
  SetState(EMR_SETBKCOLOR, bkColour_, static_cast<int>(text.bkColour));
  const std::string utf8 = ToDesktopUtf8(text.text);
  const std::u16string units = ToUtf16(utf8);
  // Each unit's advance, as the reference lays the line out.
  std::vector<std::int32_t> advances(units.size());
  int before = 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    // Each advance is the growth from one measured prefix to the next, so together they add up to
    // the width of the whole line: prefixes of 7 and 13 give 7 and 6. The second unit of a
    // surrogate pair gets 0, because its prefix is the same as that of the first.
    const int width = MeasureText(*text.font, std::string_view(utf8).substr(0, Utf8PrefixOf(utf8, i + 1)));
    advances[i] = width - before;
    before = width;
  }
  const DeviceTextMetrics metrics = MeasureFont(*text.font);
  // The unturned cell's corners turned about the origin give the drawn extent.
  const double angle = text.font->escapement * M_PI / 1800.0;
  // The escapement counts tenths of a degree anticlockwise, while y grows downwards. At 900 the
  // end of a line of width w lands at (0, -w) from the origin, straight above it.
  const double c = std::cos(angle), s = std::sin(angle);
  CPoint low = text.origin, high = text.origin;
  // The fourth corner is the origin itself, which low and high start from.
  for (const auto& [u, v] : {std::pair{before, 0}, std::pair{0, metrics.height},
                             std::pair{before, metrics.height}}) {
    const CPoint at{text.origin.x + static_cast<int>(std::lround(u * c + v * s)),
                    text.origin.y + static_cast<int>(std::lround(-u * s + v * c))};
    low = {std::min(low.x, at.x), std::min(low.y, at.y)};
    high = {std::max(high.x, at.x), std::max(high.y, at.y)};
  }
  if (text.clipped) {
    low = {std::max(low.x, std::min(text.clipFrom.x, text.clipTo.x)),
           std::max(low.y, std::min(text.clipFrom.y, text.clipTo.y))};
    // The far edges of the clip box are exclusive, hence the last pixel is one less. Text wholly
    // outside the box leaves low beyond high.
    high = {std::min(high.x, std::max(text.clipFrom.x, text.clipTo.x) - 1),
            std::min(high.y, std::max(text.clipFrom.y, text.clipTo.y) - 1)};
  }
  constexpr std::uint32_t kFixedPart = 76;  // up to the string
  // Rounds the string up to whole 32-bit words: 3 units take 6 bytes and are stored in 8. This has
  // to match the Align4 after the string, since the offset of the advances is worked out from it.
  const std::uint32_t stringBytes = static_cast<std::uint32_t>((2 * units.size() + 3) / 4 * 4);
  Begin(EMR_EXTTEXTOUTW);
  PutBox(low, high);
  Put32(GM_COMPATIBLE);
  const float one = 1.0f;
  PutBytes(&one, 4);
  PutBytes(&one, 4);
  PutPoint(text.origin);
  Put32(static_cast<std::uint32_t>(units.size()));
  Put32(kFixedPart);
  Put32(text.clipped ? std::uint32_t{ETO_CLIPPED} : 0u);
  if (text.clipped) {
    PutBox(text.clipFrom, text.clipTo);
  } else {
    PutPoint({0, 0});
    // An inverted rectangle, which holds no pixels, stands for no clipping.
    PutPoint({-1, -1});
  }
  Put32(kFixedPart + stringBytes);
  for (char16_t unit : units) {
    unsigned char bytes[2];
    StoreLittleEndian(static_cast<std::uint16_t>(unit), bytes);
    PutBytes(bytes, 2);
  }
  Align4();
  for (std::int32_t advance : advances) Put32(static_cast<std::uint32_t>(advance));
  End();
  // An inverted box means that clipping left nothing visible, and Include would sort its corners
  // and widen the extent wrongly.
  if (low.x <= high.x && low.y <= high.y) Include(low, high);
}

// Builds the whole file in a new buffer and leaves the records alone, so it can be called again
// after more drawing.
std::vector<unsigned char> CEmfDC::Close() const {
  std::vector<unsigned char> out;
  out.reserve(kHeaderSize + records_.size() + 20);
  auto put = [&](std::uint32_t value) {
    unsigned char bytes[4];
    StoreLittleEndian(value, bytes);
    out.insert(out.end(), bytes, bytes + 4);
  };
  auto putSigned = [&](std::int64_t value) { put(static_cast<std::uint32_t>(value)); };
  const int dpiX = scale_.pixelsPerInchX, dpiY = scale_.pixelsPerInchY;
  const std::uint32_t total = static_cast<std::uint32_t>(kHeaderSize + records_.size() + 20);
  put(EMR_HEADER);
  put(kHeaderSize);
  if (empty_) {
    for (int i = 0; i < 2; ++i) {
      // With nothing drawn, both the bounds and the frame are written as empty rectangles whose
      // far edges lie before the near ones.
      putSigned(0), putSigned(0), putSigned(-1), putSigned(-1);
    }
  } else {
    putSigned(boundsMin_.x), putSigned(boundsMin_.y);
    putSigned(boundsMax_.x), putSigned(boundsMax_.y);
    putSigned(PixelsToHundredthMillimetres(boundsMin_.x, dpiX));
    putSigned(PixelsToHundredthMillimetres(boundsMin_.y, dpiY));
    // The bounds include their last pixel but the frame runs to its far edge, hence the added 1:
    // pixels 0 to 95 at 96 per inch make a frame from 0 to 2540.
    putSigned(PixelsToHundredthMillimetres(std::int64_t{boundsMax_.x} + 1, dpiX));
    putSigned(PixelsToHundredthMillimetres(std::int64_t{boundsMax_.y} + 1, dpiY));
  }
  put(kEmfSignature);
  put(0x10000);
  put(total);
  // The header and the end record are written here and do not pass through End, so they are added
  // to the count.
  put(recordCount_ + 2);
  put(kHandleCount);  // nHandles, then sReserved 0
  put(0);             // no description
  put(0);
  put(0);  // no palette
  putSigned(scale_.widthPixels), putSigned(scale_.heightPixels);
  putSigned(std::llround(scale_.widthPixels * 25.4 / dpiX));
  putSigned(std::llround(scale_.heightPixels * 25.4 / dpiY));
  put(0), put(0), put(0);  // no pixel format, no OpenGL
  // The device size once more, now in micrometres: 1920 pixels at 96 per inch are 508 mm above and
  // 508000 here.
  putSigned(std::llround(scale_.widthPixels * 25400.0 / dpiX));
  putSigned(std::llround(scale_.heightPixels * 25400.0 / dpiY));
  out.insert(out.end(), records_.begin(), records_.end());
  put(EMR_EOF);
  put(20);
  put(0);   // no palette entries,
  put(16);  // which would start here,
  put(20);  // and this record's size again
  return out;
}

}  // namespace zarn
