// What the drawable meta types ask of the instances of their kinds and of the project document:
// the drawable's feedback drawing (every drawable's), the link's and the list shape's operations
// and fields, and the document's position operation. The instance classes and the document
// implement or register their side; until then the types draw nothing for an instance without
// it, the instance-side rows give 87, and the position setters give 86.
#pragma once

#include <cstdint>
#include <string>

#include "base/zARNPLError.h"

namespace zarn {

class CDC;
class CDrawable;
class CInstance;
struct CIntRect;

// Drawables: the dashed tracking rectangle of a drag and the selection marks.
class IDrawableFeedback {
 public:
  virtual ~IDrawableFeedback() = default;
  virtual void DrawTrackingRect(CDC& dc, float zoom, const CIntRect& rect) = 0;
  // full: the handles too, not only the frame.
  virtual void DrawSelectionMarks(CDC& dc, float zoom, bool full) = 0;
};

// The ends of a link as its rows and its defaults name them.
enum class LinkEnd { kSource, kDestination };
enum class LinkEndFlag { kStick, kRestrict };
// The label anchors of a link.
enum class LinkLabelAnchor { kStart, kEnd, kMiddle };

// Links: what their meta type forwards and what the LINK rows read and write. Point and anchor
// coordinates are absolute model units.
class ILinkInstance {
 public:
  virtual ~ILinkInstance() = default;
  // Finds the stored ends after a read (flags as the meta type's ResolveReferences got them).
  virtual int ResolveEnds(int flags) = 0;
  virtual void DrawLink(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) = 0;
  virtual void DrawLinkOutline(CDC& dc, float zoom, const CIntRect& rect) = 0;
  virtual void DrawLinkSelection(CDC& dc, float zoom, bool full) = 0;
  virtual void ScalePoints(float zoom, std::int32_t x, std::int32_t y) = 0;
  virtual void AddLinkExtent(CIntRect& rect) = 0;

  virtual bool GetEndFlag(LinkEnd end, LinkEndFlag flag) const = 0;
  virtual void SetEndFlag(LinkEnd end, LinkEndFlag flag, bool on) = 0;
  virtual int GetPointCount() const = 0;
  // The first (kSource) or last (kDestination) point; false when the link has none.
  virtual bool GetEndPoint(LinkEnd end, std::int32_t& x, std::int32_t& y) const = 0;
  virtual void GetLabelAnchor(LinkLabelAnchor anchor, std::int32_t& x, std::int32_t& y) = 0;
  virtual std::int32_t GetLineWidth() const = 0;
  virtual void SetLineWidth(std::int32_t width) = 0;
};

// The option bits of a list shape.
enum : std::uint8_t { kListBorder = 0x01, kListVScroll = 0x02, kListSort = 0x04 };

// List shapes: their drawing and what the LISTBOX rows read and write.
class IListShapeInstance {
 public:
  virtual ~IListShapeInstance() = default;
  virtual void DrawList(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) = 0;
  // The selected item; null when none is.
  virtual CInstance* GetSelectedItem() const = 0;
  virtual std::uint8_t GetOptions() const = 0;
  virtual void SetOptions(std::uint8_t options) = 0;
  virtual const std::string& GetFontName() const = 0;
  virtual void SetFontName(const std::string& name) = 0;
  // In tenths of a point.
  virtual std::int32_t GetFontSize() const = 0;
  virtual void SetFontSize(std::int32_t tenths) = 0;
  virtual std::uint32_t GetBarColour() const = 0;
  virtual void SetBarColour(std::uint32_t colour) = 0;
  virtual std::uint32_t GetSelectionColour() const = 0;
  virtual void SetSelectionColour(std::uint32_t colour) = 0;
};

// The document's position operation: moves the drawable to (x, y) (parent-relative) and, for a
// width or height that is not negative, resizes it, as a drag would; its error number.
class IDrawablePositioner {
 public:
  virtual ~IDrawablePositioner() = default;
  virtual error_t SetInstancePosition(CDrawable& drawable, std::int32_t x, std::int32_t y,
                                      std::int32_t width, std::int32_t height) = 0;
};

// The registered operation; null until the document registers one.
IDrawablePositioner* DrawablePositioner();
// Registers positioner (not owned; null empties the slot); returns the previous one.
IDrawablePositioner* SetDrawablePositioner(IDrawablePositioner* positioner);

}  // namespace zarn
