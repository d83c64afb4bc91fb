// Link decorators: the style names, the layout's entry points, the figures of every style in
// the decorator's turned frame, and the stored forms. Stored sizes reach the drawing unchecked,
// so local points are worked out in double and 64 bits and saturate on their way to the device.
#include "diagram/LinkDecorator.h"

#include <cmath>

#include "base/DataStream.h"
#include "base/XmlStream.h"
#include "diagram/Geometry.h"
#include "model/InstanceXml.h"
#include "platform/DC.h"

namespace zarn {
namespace {

// Indexed by style, four a row.
constexpr std::string_view kStyleNames[kDecoratorStyleCount] = {
    "ANY",             "ARROW",            "ARROW_S", "D_ARROW",
    "D_ARROW_S",       "CROW",             "DOT",     "DOT_S",
    "ARROW_LEFT_HALF", "ARROW_RIGHT_HALF", "DIAMOND", "DIAMOND_S",
    "LINE",            "D_LINE",           "CROSS",   "I",
};

// A local point in steps of the decorator's sizes: u in widths across the link, v in half
// lengths along it (+-1 is +-(L >> 1), +-2 is +-L).
struct Step {
  std::int8_t u;
  std::int8_t v;
};

struct Figure {
  enum class Kind : std::uint8_t {
    kNone,
    kLines,         // a move to the first point, then lines through the others
    kPolygon,       // filled with the current brush, outlined with the pen
    kCircle,        // the unturned box anchor +- W, with the current brush
    kHollowCircle,  // the same box with the hollow brush
  };
  Kind kind = Kind::kNone;
  std::uint8_t count = 0;
  Step points[5] = {};
};

using K = Figure::Kind;

struct StyleFigures {
  Figure figures[3];
};

// Indexed by style. The crow's foot drawn from its outline points is the one figure that is not
// in local steps (CLinkDecorator::DrawCrowOnOutline).
constexpr StyleFigures kStyleFigures[kDecoratorStyleCount] = {
    /* ANY */ {},
    /* ARROW */ {{{K::kLines, 2, {{-1, -2}, {0, 2}}}, {K::kLines, 2, {{1, -2}, {0, 2}}}}},
    /* ARROW_S */ {{{K::kPolygon, 3, {{-1, -2}, {0, 2}, {1, -2}}}}},
    /* D_ARROW */
    {{{K::kLines, 3, {{-1, -2}, {0, 0}, {1, -2}}}, {K::kLines, 3, {{-1, 0}, {0, 2}, {1, 0}}}}},
    /* D_ARROW_S */
    {{{K::kPolygon, 3, {{-1, -2}, {0, 0}, {1, -2}}},
      {K::kPolygon, 3, {{-1, 0}, {0, 2}, {1, 0}}}}},
    /* CROW */ {{{K::kLines, 2, {{-1, 2}, {0, -2}}}, {K::kLines, 2, {{1, 2}, {0, -2}}}}},
    /* DOT */ {{{K::kHollowCircle}}},
    /* DOT_S */ {{{K::kCircle}}},
    /* ARROW_LEFT_HALF */ {{{K::kLines, 2, {{1, -2}, {0, 2}}}}},
    /* ARROW_RIGHT_HALF */ {{{K::kLines, 2, {{-1, -2}, {0, 2}}}}},
    /* DIAMOND */ {{{K::kLines, 5, {{-1, 0}, {0, -2}, {1, 0}, {0, 2}, {-1, 0}}}}},
    /* DIAMOND_S */ {{{K::kPolygon, 4, {{-1, 0}, {0, -2}, {1, 0}, {0, 2}}}}},
    /* LINE */ {{{K::kLines, 2, {{-1, 0}, {1, 0}}}}},
    /* D_LINE */ {{{K::kLines, 2, {{-1, -2}, {1, -2}}}, {K::kLines, 2, {{-1, 2}, {1, 2}}}}},
    /* CROSS */ {{{K::kHollowCircle}, {K::kLines, 2, {{-1, 0}, {1, 0}}}}},
    /* I */
    {{{K::kLines, 2, {{-1, 0}, {1, 0}}},
      {K::kLines, 2, {{-1, -1}, {-1, 1}}},
      {K::kLines, 2, {{1, -1}, {1, 1}}}}},
};

std::int64_t Along(int halfLengths, std::int64_t length) {
  switch (halfLengths) {
    case 2: return length;
    case 1: return length >> 1;
    case -1: return -(length >> 1);
    case -2: return -length;
    default: return 0;
  }
}

void ReadXmlByte(CXmlStream& stream, const char* name, std::uint8_t& flag) {
  std::int32_t value = 0;
  ReadXmlCheckedInteger(stream, name, value);
  flag = value != 0 ? 1 : 0;
}

}  // namespace

bool ParseDecoratorStyle(std::string_view name, int& style) {
  for (int value = 0; value < kDecoratorStyleCount; ++value) {
    if (kStyleNames[value] == name) {
      style = value;
      return true;
    }
  }
  return false;
}

CLinkDecorator::CLinkDecorator(int style, std::int32_t length, std::int32_t width,
                               std::int32_t gap, bool isCentre)
    : style_(style >= 0 && style < kDecoratorStyleCount ? style : DECOR_ANY),
      length_(length > 0 ? length : 20),
      width_(width > 0 ? width : 10),
      gap_(gap > 0 ? gap : 0),
      isCentre_(isCentre ? 1 : 0),
      onOutline_(1) {}

std::int32_t CLinkDecorator::Place(std::int32_t x, std::int32_t y, double angle) {
  anchorX_ = x;
  anchorY_ = y;
  cos_ = std::cos(angle);
  sin_ = std::sin(angle);
  placed_ = 1;
  return Saturate(2 * static_cast<std::int64_t>(length_));
}

void CLinkDecorator::SetToes(std::int32_t x1, std::int32_t y1, std::int32_t x2,
                             std::int32_t y2) {
  toe1X_ = x1;
  toe1Y_ = y1;
  toe2X_ = x2;
  toe2Y_ = y2;
}

void CLinkDecorator::Scale(float zoom) {
  width_ = ZoomUnits(width_, zoom);
  length_ = ZoomUnits(length_, zoom);
}

bool CLinkDecorator::Matches(int style, bool centred) const {
  return (style == DECOR_ANY || style == style_) && IsCentre() == centred;
}

// --- Drawing --------------------------------------------------------------------------------

// The decorator's frame: v runs along the link toward the decorator's end, u across it, both
// turned by the layout's bearing about the anchor and then zoomed into logical units.
struct CLinkDecorator::Frame {
  const CLinkDecorator& decorator;
  float zoom;

  CPoint Absolute(std::int64_t x, std::int64_t y) const {
    return {ModelToLogicalX(x, zoom), ModelToLogicalY(y, zoom)};
  }

  CPoint Local(Step step) const {
    const double u = static_cast<double>(step.u) * decorator.width_;
    const double v = static_cast<double>(Along(step.v, decorator.length_));
    return Absolute(
        decorator.anchorX_ + std::int64_t{TruncSaturated(u * decorator.cos_ - v * decorator.sin_)},
        decorator.anchorY_ + std::int64_t{TruncSaturated(u * decorator.sin_ + v * decorator.cos_)});
  }

  void Circle(CDC& dc) const {
    const std::int64_t x = decorator.anchorX_, y = decorator.anchorY_, w = decorator.width_;
    const CPoint from = Absolute(x - w, y - w), to = Absolute(x + w, y + w);
    dc.Ellipse(from.x, from.y, to.x, to.y);
  }

  void Draw(CDC& dc, const Figure& figure) const {
    switch (figure.kind) {
      case K::kNone:
        return;
      case K::kLines: {
        const CPoint start = Local(figure.points[0]);
        dc.MoveTo(start.x, start.y);
        for (int i = 1; i < figure.count; ++i) {
          const CPoint next = Local(figure.points[i]);
          dc.LineTo(next.x, next.y);
        }
        return;
      }
      case K::kPolygon: {
        CPoint corners[5];
        for (int i = 0; i < figure.count; ++i) corners[i] = Local(figure.points[i]);
        dc.Polygon(corners, figure.count);
        return;
      }
      case K::kCircle:
        Circle(dc);
        return;
      case K::kHollowCircle: {
        CBrush* previous = dc.SelectObject(GetStockBrush(HOLLOW_BRUSH));
        Circle(dc);
        dc.SelectObject(previous);
        return;
      }
    }
  }
};

void CLinkDecorator::Draw(CDC& dc, float zoom) const {
  // A stored style may lie outside the table.
  if (!placed_ || style_ <= DECOR_ANY || style_ >= kDecoratorStyleCount) return;
  const Frame frame{*this, zoom};
  if (style_ == DECOR_CROW && !isCentre_ && onOutline_) {
    DrawCrowOnOutline(dc, frame);
    return;
  }
  for (const Figure& figure : kStyleFigures[style_].figures) frame.Draw(dc, figure);
}

// The toes sit on the shape's outline, so they are absolute; the heel stays L behind the anchor.
void CLinkDecorator::DrawCrowOnOutline(CDC& dc, const Frame& frame) const {
  const CPoint heel = frame.Local({0, -2});
  const CPoint toes[] = {frame.Absolute(toe1X_, toe1Y_), frame.Absolute(toe2X_, toe2Y_)};
  for (const CPoint& toe : toes) {
    dc.MoveTo(toe.x, toe.y);
    dc.LineTo(heel.x, heel.y);
  }
}

// --- Stored forms ---------------------------------------------------------------------------

void CLinkDecorator::SerializeBinary(CDataStream& stream) {
  if (stream.IsStoring()) {
    stream.WriteInt(style_).WriteInt(length_).WriteInt(width_).WriteInt(gap_);
    stream.WriteByte(isCentre_);
    return;
  }
  style_ = stream.ReadInt();
  length_ = stream.ReadInt();
  width_ = stream.ReadInt();
  gap_ = stream.ReadInt();
  isCentre_ = stream.ReadByte();
  placed_ = 0;
}

void CLinkDecorator::SerializeXml(CXmlStream& stream) {
  if (stream.IsStoring()) {
    WriteXmlSigned(stream, "style", style_);
    WriteXmlSigned(stream, "length", length_);
    WriteXmlSigned(stream, "width", width_);
    WriteXmlSigned(stream, "gap", gap_);
    WriteXmlSigned(stream, "is_centre", isCentre_);
    return;
  }
  ReadXmlCheckedInteger(stream, "style", style_);
  ReadXmlCheckedInteger(stream, "length", length_);
  ReadXmlCheckedInteger(stream, "width", width_);
  ReadXmlCheckedInteger(stream, "gap", gap_);
  ReadXmlByte(stream, "is_centre", isCentre_);
  placed_ = 0;
}

}  // namespace zarn
