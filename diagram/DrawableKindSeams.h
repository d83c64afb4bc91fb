// What the drawable meta types ask of the instances of their kinds and of the project document:
// the drawable's feedback drawing (every drawable's), the operations and fields of links, list
// shapes, nodes, pictures, texts, window controls and animations, and the document's position
// operation.
// The instance classes and the document implement their side; the types draw nothing for an
// instance without it, the instance-side rows give 87, and the position setters give 86.
#pragma once

#include <cstdint>
#include <string>

#include "base/zARNPLError.h"

namespace zarn {

class CDC;
class CDrawable;
class CInstance;
class CShape;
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

// Links: what scaling a selection asks of a link of which only one end moved with the scaled
// drawables. The link class implements it; a link without it is left as it is.
class ILinkEndScaling {
 public:
  virtual ~ILinkEndScaling() = default;
  // Puts the ends that are shape or lie inside it back on their shapes' outlines.
  virtual void ReattachToShape(CInstance& shape) = 0;
  // Scales the length and width of the decorators of that end.
  virtual void ScaleEndDecorators(LinkEnd end, float zoom) = 0;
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

// Nodes: their drawing and what the NODE rows read and write.
class INodeInstance {
 public:
  virtual ~INodeInstance() = default;
  // The node's own bitmap or its shape.
  virtual void DrawNode(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) = 0;
  virtual void DrawNodeOutline(CDC& dc, float zoom, const CIntRect& rect) = 0;
  // Null when the node has none; the shape belongs to the meta-model's shape table.
  virtual CShape* GetShape() const = 0;
  virtual void SetShape(CShape* shape) = 0;
  // Bits 0 to 3 the line style, bits 4 to 10 the fill style.
  virtual int GetStyleWord() const = 0;
  virtual void SetStyleWord(int style) = 0;
  // Whether the node shows its own bitmap instead of a shape.
  virtual bool IsImage() const = 0;
};

// Pictures: their drawing.
class IPictureInstance {
 public:
  virtual ~IPictureInstance() = default;
  virtual void DrawPicture(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) = 0;
};

// The style bits of text areas and text drawables.
enum : int {
  kTextItalic = 0x01,
  kTextUnderline = 0x02,
  kTextStrikeOut = 0x04,
  kTextBold = 0x08,
  kTextOpaque = 0x10,
};

// Text areas and text drawables: what their shared rows read and write. The setters of texts
// answer false when memory runs out.
class ITextInstance {
 public:
  virtual ~ITextInstance() = default;
  // A text drawable's lines joined.
  virtual std::string GetText() const = 0;
  virtual bool SetText(const std::string& text) = 0;
  virtual const std::string& GetFontName() const = 0;
  virtual bool SetFontName(const std::string& name) = 0;
  // In 0.1 mm.
  virtual std::int32_t GetFontSize() const = 0;
  virtual void SetFontSize(std::int32_t tenthMillimetres) = 0;
  // In points, by the instance class's own conversion; the rows give it truncated.
  virtual double GetFontPointSize() const = 0;
  virtual void SetFontPointSize(std::int32_t points) = 0;
  virtual int GetStyleBits() const = 0;
  virtual void SetStyleBits(int bits) = 0;
};

// Text areas: their drawing and their scaling (font and geometry).
class ITextAreaInstance : public ITextInstance {
 public:
  virtual void DrawTextArea(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) = 0;
  virtual void ScaleTextArea(float zoom, std::int32_t x, std::int32_t y) = 0;
};

// Text drawables: the rotated text's drawing, outline, selection and scaling (which lays the
// lines out again), and its angle.
class ITextDrawableInstance : public ITextInstance {
 public:
  virtual void DrawRotatedText(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) = 0;
  virtual void DrawRotatedOutline(CDC& dc, float zoom, const CIntRect& rect) = 0;
  virtual void DrawRotatedSelection(CDC& dc, float zoom, bool full) = 0;
  virtual void ScaleRotatedText(float zoom, std::int32_t x, std::int32_t y) = 0;
  // In degrees.
  virtual std::int32_t GetAngle() const = 0;
  virtual void SetAngle(std::int32_t degrees) = 0;
};

// Buttons and form drawables: their window control shown in the view being drawn (a button, or
// the embedded form window).
class IWindowControlInstance {
 public:
  virtual ~IWindowControlInstance() = default;
  virtual void ShowControl(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) = 0;
};

// Animations: the control shown in the view being drawn, and the repeat count it plays with.
class IAnimationInstance {
 public:
  virtual ~IAnimationInstance() = default;
  virtual void ShowAnimation(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) = 0;
  // -1 plays forever.
  virtual std::int32_t GetLooping() const = 0;
  // Also restarts the instance's control in every view with the new count.
  virtual void SetLooping(std::int32_t count) = 0;
};

// The document's position operation: moves the drawable to (x, y) (parent-relative) and, for a
// width or height that is not negative, resizes it, as a drag would; its error number. The
// document that owns a drawable (its IInstanceOwner) implements it, so each drawable moves
// through its own document.
class IDrawablePositioner {
 public:
  virtual ~IDrawablePositioner() = default;
  virtual error_t SetInstancePosition(CDrawable& drawable, std::int32_t x, std::int32_t y,
                                      std::int32_t width, std::int32_t height) = 0;
};

}  // namespace zarn
