// Shapes, their table and their renderer. Rectangles reach the renderer from files and scripts
// unchecked, so the part box and every figure point are worked out in 64 bits and clamped to
// the 32-bit range only where they are handed to the device context.
#include "diagram/Shape.h"

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "diagram/NamedImage.h"

namespace zarn {
namespace {

using Int = std::int64_t;

// Saturates instead of wrapping: 3000000000 becomes 2147483647, so a huge coordinate stays on its
// own side of the origin.
int Clamp(Int value) {
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// trunc(value), clamped to the 32-bit range rather than converted out of range; NaN gives 0.
Int TruncClamped(double value) {
  // NaN fails both comparisons below and would reach the cast, whose result is undefined for it.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<Int>(value);
}

// A length times a ratio in single precision, as the ratios are kept.
Int Scaled(Int length, float ratio) {
  // The product is rounded to single precision before it is truncated, which can change the
  // result: 100 times 0.29f gives 29 here, but would give 28 if multiplied in double.
  return TruncClamped(static_cast<double>(static_cast<float>(length) * ratio));
}

struct NamedValue {
  std::string_view name;
  int value;
};

// There is no name for SHAPE_IMAGE, so parsing a kind name cannot yield 0.
constexpr NamedValue kKinds[] = {
    {"RECT1", RECT1},       {"RECT2", RECT2},       {"RECT3", RECT3},
    {"RECT4", RECT4},       {"RECT5", RECT5},       {"CROSS", CROSS},
    {"HLINE", HLINE},       {"VLINE", VLINE},       {"DRLINE", DRLINE},
    {"DLLINE", DLLINE},     {"ELLIPSE", ELLIPSE},   {"SCIRCLE1", SCIRCLE1},
    {"SCIRCLE2", SCIRCLE2}, {"SCIRCLE3", SCIRCLE3}, {"SCIRCLE4", SCIRCLE4},
    {"RBOX1", RBOX1},       {"RBOX2", RBOX2},       {"RBOX3", RBOX3},
    {"TRI1", TRI1},         {"TRI2", TRI2},         {"TRI3", TRI3},
    {"TRI4", TRI4},         {"DIAMOND", DIAMOND},   {"STICK_MAN", STICK_MAN},
    {"STORE", STORE},       {"STAR", STAR},         {"R_TRI1", R_TRI1},
    {"R_TRI2", R_TRI2},     {"R_TRI3", R_TRI3},     {"R_TRI4", R_TRI4},
    {"NOTE", NOTE},
};

constexpr NamedValue kLineStyles[] = {
    {"NONE", 0}, {"SOLID", SHAPE_SOLID}, {"DOT", SHAPE_DOT}, {"DASH", SHAPE_DASH},
    {"DOT_DASH", SHAPE_DOT_DASH},
};

// Each hatch carries SHAPE_FILL as well, because Draw looks at the hatch bits only after it has
// found the fill bit.
constexpr NamedValue kFillStyles[] = {
    {"NONE", 0},
    {"FILL", SHAPE_FILL},
    {"U_HATCH", SHAPE_FILL | SHAPE_U_HATCH},
    {"C_HATCH", SHAPE_FILL | SHAPE_C_HATCH},
    {"X_HATCH", SHAPE_FILL | SHAPE_X_HATCH},
    {"D_HATCH", SHAPE_FILL | SHAPE_D_HATCH},
    {"H_HATCH", SHAPE_FILL | SHAPE_H_HATCH},
    {"V_HATCH", SHAPE_FILL | SHAPE_V_HATCH},
};

// The names' order for a word with several hatch bits differs from the renderer's (which puts
// X_HATCH third); only a hand-made word can tell, and both orders are kept as they stand.
constexpr NamedValue kFillNameOrder[] = {
    {"U_HATCH", SHAPE_U_HATCH}, {"C_HATCH", SHAPE_C_HATCH}, {"D_HATCH", SHAPE_D_HATCH},
    {"H_HATCH", SHAPE_H_HATCH}, {"V_HATCH", SHAPE_V_HATCH}, {"X_HATCH", SHAPE_X_HATCH},
};

// Exact, case-sensitive match by linear scan. On a miss value is left untouched, which the
// callers' defaults and outputs rely on.
template <std::size_t N>
bool Lookup(const NamedValue (&table)[N], std::string_view name, int& value) {
  for (const NamedValue& entry : table) {
    if (entry.name == name) {
      value = entry.value;
      return true;
    }
  }
  return false;
}

// Called when at least one hatch bit is set, so falling through to the end means SHAPE_V_HATCH.
// With several bits the first test wins: 0xA0 (U and X) gives HS_FDIAGONAL.
int HatchOf(int style) {
  if (style & SHAPE_U_HATCH) return HS_FDIAGONAL;
  if (style & SHAPE_C_HATCH) return HS_CROSS;
  if (style & SHAPE_X_HATCH) return HS_DIAGCROSS;
  if (style & SHAPE_D_HATCH) return HS_BDIAGONAL;
  if (style & SHAPE_H_HATCH) return HS_HORIZONTAL;
  return HS_VERTICAL;
}

int PenStyleOf(int style) {
  if (style & SHAPE_SOLID) return PS_SOLID;
  // DOT_DASH is the DOT and DASH bits together (0x0C), so both must be tested before either alone;
  // otherwise 0x0C would come out as PS_DASH.
  if ((style & SHAPE_DOT_DASH) == SHAPE_DOT_DASH) return PS_DASHDOT;
  if (style & SHAPE_DASH) return PS_DASH;
  if (style & SHAPE_DOT) return PS_DOT;
  // No line bit means an invisible outline, while a fill is still drawn.
  return PS_NULL;
}

}  // namespace

// --- Names ----------------------------------------------------------------------------------

bool ParseShapeKind(std::string_view name, int& kind) { return Lookup(kKinds, name, kind); }

// Both names are looked up before style is written, so a failure leaves the caller's value alone.
// "DASH" with "X_HATCH" gives 0x08 | 0x10 | 0x80 = 0x98.
bool ParseShapeStyle(const char* line, const char* fill, int& style) {
  int lineStyle = 0;
  int fillStyle = 0;
  if (line != nullptr && !Lookup(kLineStyles, line, lineStyle)) return false;
  if (fill != nullptr && !Lookup(kFillStyles, fill, fillStyle)) return false;
  style = fillStyle | lineStyle;
  return true;
}

// Tests SOLID first and the combined DOT_DASH before its single bits, so the name agrees with the
// pen that PenStyleOf picks.
void GetLineStyleName(int style, std::string& name) {
  if (style & SHAPE_SOLID) {
    name = "SOLID";
  } else if ((style & SHAPE_DOT_DASH) == SHAPE_DOT_DASH) {
    name = "DOT_DASH";
  } else if (style & SHAPE_DOT) {
    name = "DOT";
  } else if (style & SHAPE_DASH) {
    name = "DASH";
  } else {
    name = "NONE";
  }
}

void GetFillStyleName(int style, std::string& name) {
  // Hatch bits without the fill bit count as no fill, just as Draw makes no brush for them.
  if (!(style & SHAPE_FILL)) {
    name = "NONE";
    return;
  }
  for (const NamedValue& entry : kFillNameOrder) {
    if (style & entry.value) {
      name = entry.name;
      return;
    }
  }
  name = "FILL";
}

// --- Parts ----------------------------------------------------------------------------------

// The part's box in logical units, y upward: r = l + w, b = t - h.
struct CSubShape::Box {
  // Height is measured downward from t, so a normal box has positive w and h. For l = 0, t = 100,
  // w = 51, h = 41: r = 51, b = 59, mx = 25 and my = 80.
  Int l, t, w, h;
  Int r() const { return l + w; }
  Int b() const { return t - h; }
  Int mx() const { return l + (w >> 1); }
  Int my() const { return t - (h >> 1); }
};

CSubShape::CSubShape(int kind, float xOffset, float yOffset, float widthRatio,
                     float heightRatio)
    : kind_(kind),
      xOffset_(xOffset),
      yOffset_(yOffset),
      widthRatio_(widthRatio),
      heightRatio_(heightRatio),
      widthSet_(widthRatio > 0),
      heightSet_(heightRatio > 0) {}

// Own colours apply whenever they are set, with no flag in the caller's style needed, unlike an
// own style. The pattern shows in an unhatched fill and then takes the place of the fill colour.
void CSubShape::SetColours(COLORREF fill, COLORREF line, CNamedImage* pattern) {
  fill_ = fill;
  line_ = line;
  pattern_ = pattern;
  coloursSet_ = 1;
}

void CSubShape::SetStyle(int style) {
  style_ = style;
  styleSet_ = 1;
}

// For a rectangle from (0, 0) to (200, -100), offsets 0.25 and 0.5, width ratio 0.5 and height
// ratio 0, the part gets l = 50, t = -50, w = 100, h = 100. Its bottom is then -150: an offset
// moves the box without shrinking it.
CSubShape::Box CSubShape::PartBox(const CShapeDrawAttrs& attrs) const {
  // Widened before subtracting, since the difference of two 32-bit edges may not fit in 32 bits.
  Box box{attrs.left, attrs.top, Int{attrs.right} - attrs.left, Int{attrs.top} - attrs.bottom};
  // Offsets are ratios of the full size, taken before the part's own ratios.
  const Int width = box.w, height = box.h;
  // Offsets that are zero or negative leave the edge where it is.
  if (xOffset_ > 0) box.l += Scaled(width, xOffset_);
  if (yOffset_ > 0) box.t -= Scaled(height, yOffset_);
  if (widthSet_) box.w = Scaled(width, widthRatio_);
  if (heightSet_) box.h = Scaled(height, heightRatio_);
  return box;
}

void CSubShape::Draw(const CShapeDrawAttrs& attrs) const {
  if (attrs.dc == nullptr) return;
  const int style =
      (attrs.style & SHAPE_OWN_STYLE) && styleSet_ ? style_ : attrs.style;
  const Box box = PartBox(attrs);
  // The image pointer decides, not the kind. Image parts need neither the brush nor the pen made
  // below.
  if (image_ != nullptr) {
    DrawImage(*attrs.dc, box, style, coloursSet_ ? line_ : attrs.line);
    return;
  }
  CDC& dc = *attrs.dc;
  const COLORREF fill = coloursSet_ ? fill_ : attrs.fill;
  const COLORREF line = coloursSet_ ? line_ : attrs.line;
  // Transparent, so that what lies beneath shows through the gaps of dashed lines and hatches.
  const int previousMode = dc.SetBkMode(TRANSPARENT);

  CBrush brush;
  bool brushMade = false;
  if (style & SHAPE_FILL) {
    // A hatch takes precedence over a pattern, and a pattern over the plain colour.
    if (style & SHAPE_HATCHES) {
      brushMade = brush.CreateHatchBrush(HatchOf(style), fill);
    } else if (pattern_ != nullptr) {
      brushMade = brush.CreatePatternBrush(pattern_->GetDib().GetDeviceBitmap(&dc));
    } else {
      brushMade = brush.CreateSolidBrush(fill);
    }
  }
  CPen pen;
  // Width 0 gives a pen one device pixel wide at every zoom.
  const bool penMade = pen.CreatePen(PenStyleOf(style), 0, line);
  dc.SelectObject(penMade ? &pen : GetStockPen(BLACK_PEN));
  // A hollow brush serves both an unfilled style and a brush that could not be made, so the
  // outline is still drawn.
  dc.SelectObject(brushMade ? &brush : GetStockBrush(HOLLOW_BRUSH));

  DrawFigure(dc, box, style);

  // The context must not keep the pen and brush that go out of scope here.
  dc.SelectStockObject(NULL_PEN);
  // The caller's own pen and brush are not put back; afterwards the context holds the null pen and
  // hollow brush. Code that draws next must select its own.
  dc.SelectStockObject(HOLLOW_BRUSH);
  dc.SetBkMode(previousMode);
}

// A style with the DASH bit, which DOT_DASH includes, draws a dashed frame in place of the image.
void CSubShape::DrawImage(CDC& dc, const Box& box, int style, COLORREF line) const {
  if (!(style & SHAPE_DASH)) {
    // The height is negated because y runs upward and the image extends down from t.
    image_->GetDib().Draw(dc, Clamp(box.l), Clamp(box.t), Clamp(box.w), Clamp(-box.h));
    return;
  }
  const int previousMode = dc.SetBkMode(TRANSPARENT);
  CPen pen(PS_DASH, 0, line);
  CPen* previousPen = dc.SelectObject(&pen);
  CBrush* previousBrush = dc.SelectObject(GetStockBrush(HOLLOW_BRUSH));
  dc.Rectangle(Clamp(box.l), Clamp(box.t), Clamp(box.r()), Clamp(box.b()));
  // The old pen goes back before the local one is destroyed at the end of the function.
  dc.SelectObject(previousPen);
  dc.SelectObject(previousBrush);
  dc.SetBkMode(previousMode);
}

// Draws with the pen and brush that Draw has already selected. The style is consulted just for the
// fill bit, which decides how half circles and RBOX2 are built.
void CSubShape::DrawFigure(CDC& dc, const Box& box, int style) const {
  const Int l = box.l, t = box.t, w = box.w, h = box.h;
  const Int r = box.r(), b = box.b(), mx = box.mx(), my = box.my();
  const auto P = [](Int x, Int y) { return CPoint{Clamp(x), Clamp(y)}; };
  const auto polygon = [&](std::initializer_list<CPoint> points) {
    dc.Polygon(points.begin(), static_cast<int>(points.size()));
  };
  const auto line = [&](Int x0, Int y0, Int x1, Int y1) {
    dc.MoveTo(Clamp(x0), Clamp(y0));
    dc.LineTo(Clamp(x1), Clamp(y1));
  };
  const bool filled = (style & SHAPE_FILL) != 0;
  // A closed, filled chord when filled, an open arc otherwise.
  const auto curve = [&](Int x0, Int y0, Int x1, Int y1, Int xs, Int ys, Int xe, Int ye) {
    if (filled) {
      dc.Chord(Clamp(x0), Clamp(y0), Clamp(x1), Clamp(y1), Clamp(xs), Clamp(ys), Clamp(xe),
               Clamp(ye));
    } else {
      dc.Arc(Clamp(x0), Clamp(y0), Clamp(x1), Clamp(y1), Clamp(xs), Clamp(ys), Clamp(xe),
             Clamp(ye));
    }
  };
  // One device pixel in logical units.
  const CSize pixel = dc.DPtoLP(CSize{1, 1});
  const Int px = pixel.cx, py = pixel.cy;

  switch (kind_) {
    case RECT1:
      dc.Rectangle(Clamp(l), Clamp(t), Clamp(r), Clamp(b));
      break;
    case RECT2:
      // Slanted by a quarter of the width: with l = 0 and w = 100 the top edge runs from 25 to 100
      // and the bottom one from 0 to 75.
      polygon({P(l + (w >> 2), t), P(r, t), P(r - (w >> 2), b), P(l, b)});
      break;
    case RECT3:
      // Writing w - (w >> 1) keeps the top and bottom edges equal for odd widths: with w = 5 they
      // run from 0 to 3 and from 2 to 5.
      polygon({P(l, t), P(l + w - (w >> 1), t), P(r, b), P(l + (w >> 1), b)});
      break;
    case RECT4:
      polygon({P(l, t - (h >> 1)), P(r, t), P(r, t - (h - (h >> 1))), P(l, b)});
      break;
    case RECT5:
      polygon({P(l, t), P(r, t - (h >> 1)), P(r, b), P(l, t - (h - (h >> 1)))});
      break;
    case CROSS:
      // Two crossing diagonal strips, each an eighth of the width wide at its ends.
      polygon({P(l, t), P(l + (w >> 3), t), P(r, b), P(r - (w >> 3), b)});
      polygon({P(l, b), P(l + (w >> 3), b), P(r, t), P(r - (w >> 3), t)});
      break;
    case HLINE:
      // The line lies on the top edge of the box, not across its middle; VLINE likewise lies on
      // the left edge.
      line(l, t, r, t);
      break;
    case VLINE:
      line(l, t, l, b);
      break;
    case DRLINE:
      line(l, b, r, t);
      break;
    case DLLINE:
      line(l, t, r, b);
      break;
    case ELLIPSE:
      // The context leaves out the right and bottom edges of a bounding box, so the box is
      // enlarged by a pixel to reach them.
      dc.Ellipse(Clamp(l), Clamp(t), Clamp(r + px), Clamp(b - py));
      break;
    case SCIRCLE1:
      // Each half circle is half of an ellipse twice the part's size in one direction, centred on
      // the flat side. Here t = 0 and h = 50 give an ellipse from 0 to -100, centred on b = -50.
      // Arcs run counterclockwise, so swapping start and end points would draw the other half.
      curve(l, t, r, t - 2 * h, r, b, l, b);
      break;
    case SCIRCLE2:
      curve(l, t + h, r, b, l, t - 1, r, t - 1);
      break;
    case SCIRCLE3:
      curve(l, t, l + 2 * w, b, r, t, r, b);
      break;
    case SCIRCLE4:
      curve(l - w, t, r, b, l, b, l, t);
      break;
    case RBOX1:
      // These are the diameters of the corner ellipse, so a width of 200 gives 50, which rounds
      // off 25 units at each end.
      dc.RoundRect(Clamp(l), Clamp(t), Clamp(r), Clamp(b), Clamp(w >> 2), Clamp(h >> 2));
      break;
    case RBOX2: {
      const Int e = w >> 3;
      if (filled) {
        // The fill is laid down without a pen, since the straight sides of the two chords would
        // otherwise show as lines inside the box. The outline follows separately.
        CPen* pen = dc.SelectObject(GetStockPen(NULL_PEN));
        dc.Chord(Clamp(l), Clamp(t), Clamp(l + 2 * e), Clamp(b), Clamp(l + e + px), Clamp(t),
                 Clamp(l + e + px), Clamp(b));
        dc.Chord(Clamp(r - 2 * e), Clamp(t), Clamp(r + px), Clamp(b), Clamp(r - e), Clamp(b),
                 Clamp(r - e), Clamp(t));
        dc.Rectangle(Clamp(l + e), Clamp(t), Clamp(r - e + px), Clamp(b - py));
        dc.SelectObject(pen);
      }
      line(l + e, t, r - e, t);
      // One pixel above b, to meet the arcs, whose bounding box leaves out its bottom edge.
      line(l + e, b + py, r - e, b + py);
      dc.Arc(Clamp(l), Clamp(t), Clamp(l + 2 * e), Clamp(b), Clamp(l + e), Clamp(t),
             Clamp(l + e), Clamp(b));
      dc.Arc(Clamp(r - 2 * e), Clamp(t), Clamp(r), Clamp(b), Clamp(r - e), Clamp(b),
             Clamp(r - e), Clamp(t));
      break;
    }
    case RBOX3:
      // Fixed corners: they do not grow with the box.
      dc.RoundRect(Clamp(l), Clamp(t), Clamp(r), Clamp(b), 50, 50);
      break;
    case TRI1:
      // The four triangles point up, down, left and right, in the order TRI1 to TRI4.
      polygon({P(mx, t), P(r, b), P(l, b)});
      break;
    case TRI2:
      polygon({P(l, t), P(r, t), P(mx, b)});
      break;
    case TRI3:
      polygon({P(l, my), P(r, t), P(r, b)});
      break;
    case TRI4:
      polygon({P(l, t), P(r, my), P(l, b)});
      break;
    case DIAMOND:
      polygon({P(mx, t), P(r, my), P(mx, b), P(l, my)});
      break;
    case STICK_MAN: {
      // With t = 0 and h = 80 the head ends near -20, the arms lie at -30, the waist at -50 and
      // the feet at -80.
      const Int waist = t - (h >> 1) - (h >> 3);
      const Int shoulders = t - (h >> 1) + (h >> 3);
      dc.Ellipse(Clamp(mx - (w >> 2)), Clamp(t), Clamp(mx + (w >> 2)), Clamp(t - (h >> 2) - 1));
      line(mx, t - (h >> 2), mx, waist);
      line(l, shoulders, r, shoulders);
      dc.MoveTo(Clamp(l), Clamp(b));
      dc.LineTo(Clamp(mx), Clamp(waist));
      dc.LineTo(Clamp(r), Clamp(b));
      break;
    }
    case STORE: {
      // An open polyline: the right side stays undrawn and nothing is filled, whatever the style.
      const CPoint points[] = {P(r, b), P(l, b), P(l, t), P(r, t)};
      dc.Polyline(points, 4);
      line(l + (w >> 2), b, l + (w >> 2), t);
      break;
    }
    case STAR: {
      // The diagonals are pulled in by an eighth at each end, so that they do not reach the
      // corners as the upright and level strokes reach the edges.
      const Int dx = TruncClamped(static_cast<double>(w) * 0.125);
      const Int dy = TruncClamped(static_cast<double>(h) * 0.125);
      line(mx, b, mx, t);
      line(l + dx, b + dy, r - dx, t - dy);
      line(l + dx, t - dy, r - dx, b + dy);
      line(l, my, r, my);
      break;
    }
    case R_TRI1:
      // The right angle sits at bottom left here, then at bottom right, top right and top left for
      // R_TRI2 to R_TRI4.
      polygon({P(l, t), P(l, b), P(r, b)});
      break;
    case R_TRI2:
      polygon({P(r, t), P(l, b), P(r, b)});
      break;
    case R_TRI3:
      polygon({P(l, t), P(r, t), P(r, b)});
      break;
    case R_TRI4:
      polygon({P(l, t), P(r, t), P(l, b)});
      break;
    case NOTE:
      // The fold is 25 units whatever the size of the box.
      polygon({P(l, t), P(r - 25, t), P(r, t - 25), P(r, b), P(l, b)});
      // The polygon has already cut the corner; these two strokes add the folded flap.
      dc.MoveTo(Clamp(r - 25), Clamp(t));
      dc.LineTo(Clamp(r - 25), Clamp(t - 25));
      dc.LineTo(Clamp(r), Clamp(t - 25));
      break;
    // Draws nothing. An image part whose image was not set, with kind 0, also ends here.
    default:
      break;
  }
}

// --- Shapes and the table -------------------------------------------------------------------

CShape::~CShape() { DeleteMembers(parts_); }

// Ownership passes with success: the destructor then deletes the part, so the caller must not.
bool CShape::AddSubShape(CSubShape* part) { return AddTailNoThrow(parts_, part) != nullptr; }

void CShape::Draw(const CShapeDrawAttrs& attrs) const {
  // GetNext returns the current part and advances position, which ends the loop by becoming null.
  for (POSITION position = parts_.GetHeadPosition(); position != nullptr;) {
    static_cast<const CSubShape*>(parts_.GetNext(position))->Draw(attrs);
  }
}

int CShapeTable::Compare(const CObject* a, const CObject* b) const {
  // char_traits<char> compares as unsigned char, and a prefix sorts first.
  const int order = static_cast<const CShape*>(a)->GetName().compare(
      static_cast<const CShape*>(b)->GetName());
  // Reduced to -1, 0 or 1, as compare promises no more than the sign.
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

CTreeNode* CShapeTable::AddShape(const std::string& name, std::int32_t outline) {
  // The local pointer owns the shape until the tree has taken it, so a duplicate name or an
  // exception deletes it.
  auto shape = std::make_unique<CShape>(name, outline);
  CTreeNode* node = InsertOrThrow(shape.get(), true);
  // The table owns the shape from here on; without the release it would be deleted twice.
  if (node != nullptr) shape.release();
  return node;
}

CShape* CShapeTable::FindShape(std::string_view name) const {
  // A temporary shape serves as the search key. Its outline of 0 does not matter, because Compare
  // reads just the names.
  const CShape key{std::string(name), 0};
  CTreeNode* node = Find(&key);
  return node != nullptr ? static_cast<CShape*>(node->item) : nullptr;
}

}  // namespace zarn
