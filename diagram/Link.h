// CLink: the LINK instance, a polyline between two ends in one diagram, with the decorators of
// both ends, three line-style zones, and the rules by which its points are set, moved, snapped
// and kept on or inside the shapes at its ends while those shapes move, resize and scale.
// Files: Link.cpp (points, decorators, length, hits, ends), LinkMove.cpp (moving points and
// following shapes, scaling, resolving the ends), LinkLayout.cpp (positions along the path,
// decorator layout, zones, label anchors), LinkDrawing.cpp (the line, marks and feedback),
// LinkSerialization.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "diagram/Drawable.h"
#include "diagram/DrawableKindSeams.h"
#include "diagram/LinkDecorator.h"
#include "platform/DC.h"

namespace zarn {

struct CPaintContext;

// The point a units from `from` toward `to`: along the axis for an axis-parallel segment, else
// each coordinate truncated toward `from`.
void PointAlong(const CPoint& from, const CPoint& to, std::int64_t a, std::int32_t& x,
                std::int32_t& y);

// Points are absolute model coordinates, numbered from 1 (the source end) to N (the
// destination end) in the operations below, segment k joining points k and k + 1. A link has at
// least two points after every operation and every read. Its rectangle is the points' bounding
// box widened by the decorators, recomputed with the length after every change. Its ends are
// the enclosing diagram or drawables in it that are neither links nor inside one; they are not
// owned, and a link whose end is deleted is deleted with it (the document sees to that).
// Its drawable children are its labels, which follow the source end, the destination end or
// the middle as their link_move says.
class CLink : public CDrawable, public ILinkInstance, public ILinkEndScaling {
 public:
  // Hits of points and segments reach this far.
  static constexpr std::int32_t kHitTolerance = 10;

  // The drawable part from the type with z2 0; two points at (0, 0) and both ends the parent;
  // pen width, styles and end flags from the LINK type (its defaults for another type). Throws
  // as CDrawable does.
  CLink(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner);
  ~CLink() override;

  static CLink* From(CInstance* instance) { return dynamic_cast<CLink*>(instance); }

  // --- Points

  const std::vector<CPoint>& GetPoints() const { return points_; }
  int GetPointCount() const override { return static_cast<int>(points_.size()); }
  // False, nothing changed, for fewer than two points or when memory runs out. Otherwise the
  // points are replaced first; then an end that is a link or lies inside one is refused with
  // false (the points stay replaced), any other given end is taken. Length and layout follow
  // the new points in either case.
  bool SetPoints(const std::vector<CPoint>& points, CInstance* source, CInstance* destination);
  // Sets both ends and puts the end points back on their shapes by the end rules.
  void Connect(CInstance* source, CInstance* destination);
  // index from 0, -1 for the last point; false below -1 and beyond the last point.
  bool GetPoint(int index, std::int32_t& x, std::int32_t& y) const;
  // Inserts (x, y), snapped to the grid, into segment (clamped to 1 .. N - 1; -1 the segment hit
  // at the point). False, nothing changed, at the type's maximum of points or when memory runs
  // out.
  bool InsertPoint(std::int32_t x, std::int32_t y, int segment, const CGridSteps* grid);
  // Deletes point (-1 the nearest to (x, y)) clamped to 2 .. N - 1, so an end is never removed
  // and a two-point link stays as it is.
  bool DeletePoint(std::int32_t x, std::int32_t y, int point);
  // Moves point (-1 every point, from the last) by (dx, dy), the last point by (ex, ey) more;
  // snaps to the grid, applies the end rules when asked (stick puts an end where the line
  // toward its neighbour crosses its shape's outline, restrict alone keeps it inside the
  // shape's rectangle), keeps each point on the canvas; then the labels follow their ends.
  // False for a point number below -1, 0 or above N. Runs no script of the link.
  bool MovePoint(int point, std::int32_t dx, std::int32_t dy, const CGridSteps* grid, bool endRules,
                 std::int32_t ex, std::int32_t ey);
  // Moves point (-1 the last) to the absolute (x, y) without grid or end rules and runs the
  // type's OnMove; false for a number out of range.
  bool MovePointTo(int point, std::int32_t x, std::int32_t y);

  // --- Following the shapes at the ends (instance and selection hold the shapes)

  // instance moved by (dx, dy): the points of the ends that are it or lie inside it move with
  // it (all of them when both ends do), no grid, no end rules; OnMove runs unless neither did.
  void MoveEndsWithShape(std::int32_t dx, std::int32_t dy, CInstance* instance);
  // The ends that are shape or lie inside it go back on their shapes; OnMove runs when any
  // did.
  void ReattachToShape(CInstance& shape) override;
  // After the view resized the selection: each end whose outermost selected ancestor-or-self is
  // Resizeable goes back on its shape; OnMove runs when any did.
  void ReattachResizedEnds(const CSortedPtrSet& selection);
  // Before the view moves the selection by (dx, dy): the ends whose outermost selected
  // ancestor-or-self is Moveable move as that shape will, then OnMove runs; the decorators are
  // laid out against the shapes' new places, the shapes exactly as they were afterwards.
  void FollowMovedShapes(std::int32_t dx, std::int32_t dy, const CGridSteps* grid,
                         const CSortedPtrSet& selection);
  // Both ends are drawables, each selected or inside a selected drawable.
  bool BothEndsSelected(const CSortedPtrSet& selection) const;

  // Scales every point about the absolute (x, y), the decorators of both ends and the labels,
  // then runs OnRescale. A zoom that is not above 0 (or NaN) changes nothing.
  void Scale(float zoom, std::int32_t x, std::int32_t y);
  // After a read: each end by its stored oid (by old oid with flags bit 2) among the enclosing
  // diagram and the drawables in it; an end that is stored as 0, not found or no acceptable end
  // becomes the diagram. An end already resolved (stored oid 0) stays. Returns 0.
  int ResolveEnds(int flags) override;

  // --- Hits (absolute coordinates)

  // The number of a segment within the tolerance of the point, searched from the last; 0 when
  // none.
  int HitSegment(std::int32_t x, std::int32_t y) const;
  // The number of a point within the tolerance on both axes, searched from the last; 0 when
  // none.
  int HitPoint(std::int32_t x, std::int32_t y) const;
  // The number of the point nearest by |dx| + |dy|, the later of equals; -1 without points.
  int NearestPoint(std::int32_t x, std::int32_t y) const;
  bool HitsLine(std::int32_t x, std::int32_t y) const override { return HitSegment(x, y) != 0; }
  int HitHandle(std::int32_t x, std::int32_t y) override { return HitPoint(x, y); }

  // --- Decorators (flags bit 0 the source list, else the destination list; bit 1 centred)

  // False when memory runs out, nothing changed.
  bool AddDecorator(int flags, int style, std::int32_t length, std::int32_t width,
                    std::int32_t gap);
  // The first of that list that matches style (DECOR_ANY for any) and the centred bit; false
  // when none does.
  bool RemoveDecorator(int flags, int style);
  void CountDecorators(int flags, int style, int& count) const;
  void ClearDecorators(bool sourceEnd);
  // Length and width of every decorator of that end, then the length and layout again.
  void ScaleEndDecorators(LinkEnd end, float zoom) override;
  const std::vector<std::unique_ptr<CLinkDecorator>>& GetDecorators(bool sourceEnd) const {
    return sourceEnd ? sourceDecorators_ : destinationDecorators_;
  }

  // The rectangle and length from the points and decorators.
  void UpdateLength();
  std::int32_t GetLength() const { return length_; }

  // --- Along the path (run after every change of points, ends or decorators)

  // The point d units along the path from the first point; the index from 0 of its segment,
  // or -1 when d is below 0 or beyond the length.
  int PointAtDistance(std::int64_t d, std::int32_t& x, std::int32_t& y) const;
  // Anchors the end decorators of each list from its end inward and the centred ones from the
  // middle toward their end, turned away from their end; a crow's foot at a stuck end puts its
  // toes on the shape's outline. One that does not fit on the path is not placed.
  void LayoutDecorators();
  // Where the source zone ends and the destination zone starts: half the length from their
  // end, a quarter with the short bit (0x10) of their style.
  void LayoutStyleZones();
  // Label anchors relative to the top-left: beside point index (from 0, -1 the last; false
  // beyond it) away from its neighbour, or at the middle of the path.
  bool GetEndLabelAnchor(int index, std::int32_t& x, std::int32_t& y) const;
  bool GetMidLabelAnchor(std::int32_t& x, std::int32_t& y) const;

  // --- Drawing (logical units of the low-metric mapping; the caller sets mode and ROP2)

  // When Visible: the line from the last point with the destination, middle and source pens
  // switched at the zones, then the decorators.
  void Draw(CDC& dc, float zoom);
  // When Visible: the line dashed.
  void DrawOutline(CDC& dc, float zoom);
  // The dashed line with point (-1 every point) offset by the context's drag offset, the last
  // point by (ex, ey) more, and the labels that follow; with the context's clamp byte the
  // offset ends keep to their shapes as the end rules would keep them.
  void DrawDragFeedback(CPaintContext& context, int point, std::int32_t ex, std::int32_t ey);
  // While the selection is dragged: the ends of the selected Moveable shapes offset as those
  // shapes will move.
  void DrawFeedbackForMovedShapes(CPaintContext& context);
  // While the selection is resized by handle code: the ends put on the resized shapes. The
  // model is exactly as it was afterwards.
  void DrawFeedbackForResizedShape(CPaintContext& context, int code);

  // --- Ends and styles

  CInstance* GetLinkSource() const override { return source_; }
  CInstance* GetLinkDestination() const override { return destination_; }
  std::uint32_t GetStoredOid(LinkEnd end) const {
    return end == LinkEnd::kSource ? sourceOid_ : destinationOid_;
  }
  bool GetEndFlag(LinkEnd end, LinkEndFlag flag) const override;
  void SetEndFlag(LinkEnd end, LinkEndFlag flag, bool on) override;
  std::int32_t GetLineWidth() const override { return penWidth_; }
  void SetLineWidth(std::int32_t width) override { penWidth_ = width; }
  // Line-style words: the middle zone's, the source end's and the destination end's.
  void GetStyles(int& line, int& source, int& destination) const;
  void SetStyles(int line, int source, int destination);

  // Where the line-style zones end: the segment index from 0 and the point.
  struct Zone {
    std::int32_t segment = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
  };
  Zone& GetZone(LinkEnd end) { return end == LinkEnd::kSource ? sourceZone_ : destinationZone_; }
  const Zone& GetZone(LinkEnd end) const {
    return end == LinkEnd::kSource ? sourceZone_ : destinationZone_;
  }

  // --- What the type forwards

  bool GetEndPoint(LinkEnd end, std::int32_t& x, std::int32_t& y) const override;
  void GetLabelAnchor(LinkLabelAnchor anchor, std::int32_t& x, std::int32_t& y) override;
  void DrawLink(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) override;
  void DrawLinkOutline(CDC& dc, float zoom, const CIntRect& rect) override;
  void DrawLinkSelection(CDC& dc, float zoom, bool full) override;
  // When Visible: squares at the ends and circles at the inner points, filled with full.
  void DrawSelectionMarks(CDC& dc, float zoom, bool full) override;
  void ScalePoints(float zoom, std::int32_t x, std::int32_t y) override { Scale(zoom, x, y); }
  void AddLinkExtent(CIntRect& rect) override { UnionExtent(rect); }

  // --- Stored forms

  // After the drawable part: the source and the destination decorators (each a count and the
  // decorators), the points as a double-word array, s_restrict, d_restrict, s_stick and
  // d_stick as bytes, pen width, line style, source and destination styles, the two ends'
  // oids. Reading leaves the ends empty until ResolveEnds; fewer than two points, an odd number
  // of coordinates or a negative decorator count raise 131.
  void SerializeBinary(CDataStream& stream) override;
  // The link's attributes before the drawable's; after the instance's body its POINT lines and
  // its s_decor and d_decor elements. Reading requires the attributes in their order and at
  // least two points (106 otherwise).
  void SerializeXml(CXmlStream& stream) override;

 private:
  using DecoratorList = std::vector<std::unique_ptr<CLinkDecorator>>;

  // Exact along an axis, else the truncated root; 64 bits, as stored points are unchecked.
  static std::int64_t SegmentLength(const CPoint& a, const CPoint& b);
  // The outermost selected drawable among end and its ancestors when it has the flag; null
  // otherwise.
  static CDrawable* SelectedShapeWith(CInstance* end, const CSortedPtrSet& selection,
                                      std::uint8_t flag);
  // Places decorator at distance along the path, turned with its segment (reversed for the
  // destination list); false, not placed, when the path is too short. room: what it takes.
  bool PlaceAt(CLinkDecorator& decorator, std::int64_t distance, bool reversed,
               std::int64_t& room) const;
  void PutToesOnOutline(CLinkDecorator& decorator, bool sourceEnd) const;

  DecoratorList& ListOf(int flags) {
    return (flags & 1) ? sourceDecorators_ : destinationDecorators_;
  }
  const DecoratorList& ListOf(int flags) const {
    return (flags & 1) ? sourceDecorators_ : destinationDecorators_;
  }
  std::uint8_t& EndByte(LinkEnd end, LinkEndFlag flag);
  std::int32_t MaxPoints() const;
  // Length, rectangle, decorator layout and zones after a change.
  void Relayout();
  void FireOnMove();
  // Applies the end rules of the first or last point (index from 0) toward its neighbour.
  void ApplyEndRules(std::size_t index, std::int32_t& x, std::int32_t& y) const;
  // Point index (from 0) moved by (dx, dy), the last point by (ex, ey) more, snapped to the
  // grid, put back by the end rules when asked (toward the neighbour as it stands now) and kept
  // on the canvas.
  CPoint MovedPoint(std::size_t index, std::int32_t dx, std::int32_t dy, std::int32_t ex,
                    std::int32_t ey, const CGridSteps* grid, bool endRules) const;
  // The labels move as far as their ends did, less the move of the link's own top-left.
  void MoveLabels(std::int64_t sourceDx, std::int64_t sourceDy, std::int64_t destinationDx,
                  std::int64_t destinationDy, std::int32_t oldLeft, std::int32_t oldTop);
  // Puts the end points of the chosen ends back on their shapes; whether any was.
  bool Reattach(bool source, bool destination);
  // The enclosing document, which ends fall back to; null only for a link outside any.
  CInstance* Diagram() const { return GetEnclosingDocument(); }
  bool IsAcceptableEnd(const CInstance* end) const;
  CInstance* FindEnd(std::uint32_t oid, int flags) const;
  // The oid an end is stored with: its instance's, or the one read while it is unresolved.
  std::uint32_t EndOid(LinkEnd end) const;
  void ReadDecorators(CDataStream& stream, DecoratorList& list);
  void WriteXmlContent(CXmlStream& stream) const;
  void ReadXmlPoints(CXmlStream& stream);
  void ReadXmlDecorators(CXmlStream& stream);

  std::vector<CPoint> points_;
  std::int32_t length_ = 0;
  std::int32_t penWidth_ = 0;
  std::int32_t lineStyle_ = 1;
  std::uint32_t sourceOid_ = 0;
  CInstance* source_ = nullptr;
  DecoratorList sourceDecorators_;
  std::int32_t sourceStyle_ = 1;
  Zone sourceZone_;
  std::uint8_t sStick_ = 1;
  std::uint8_t sRestrict_ = 1;
  std::uint32_t destinationOid_ = 0;
  CInstance* destination_ = nullptr;
  DecoratorList destinationDecorators_;
  std::int32_t destinationStyle_ = 1;
  Zone destinationZone_;
  std::uint8_t dStick_ = 1;
  std::uint8_t dRestrict_ = 1;
};

// Fills the LINK instance slot. The program and whoever makes links for real call it once.
void RegisterLinkInstances();

}  // namespace zarn
