// CDrawable: the geometry base of every instance that can appear in a diagram (kinds 20 and
// above): its rectangle, depth, size limits, colours and flags, and the rules by which it is
// hit, selected, moved, resized, re-laid out with its parent, centred and scaled.
// Files: Drawable.cpp (construction, queries), DrawableHits.cpp (hit tests and collections),
// DrawableMove.cpp (moving, resizing, attachment, scaling), DrawableOutline.cpp (points on
// the outline), DrawableFeedback.cpp (selection marks, drag outlines, erasing),
// DrawableSerialization.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ZOrderSet.h"
#include "diagram/DrawableKindSeams.h"
#include "diagram/DrawableType.h"
#include "diagram/Geometry.h"
#include "model/Instance.h"

namespace zarn {

class CDataStream;
class CMenuDef;
class CShape;
class IDocumentView;
struct CPoint;
class CSortedPtrSet;
class CXmlStream;

// The flags byte of a drawable.
enum : std::uint8_t {
  kDrawableSelectable = 0x01,
  kDrawableVisible = 0x02,
  kDrawableMoveable = 0x04,
  kDrawableKeepRatio = 0x08,
  kDrawableResizeable = 0x10,
};

// Handle codes: the edges a handle drags, as a bit set; 0 is no handle.
enum : int {
  kHandleLeft = 1,
  kHandleRight = 2,
  kHandleTop = 4,
  kHandleBottom = 8,
  kHandleMiddle = 16,  // the middle of the other axis
  kHandleTopLeft = 5,
  kHandleTopRight = 6,
  kHandleBottomLeft = 9,
  kHandleBottomRight = 10,
  kHandleLeftMiddle = 17,
  kHandleRightMiddle = 18,
  kHandleTopMiddle = 20,
  kHandleBottomMiddle = 24,
};

// How far past its rectangle a drawable's painting may reach, in logical units at every zoom:
// its pens, the far edges that its figures include and its selection marks. Its area is erased
// that much wider, and an image of the diagram keeps what was painted there.
inline constexpr std::int32_t kDrawnMargin = 12;

// The compass angle of (dx, dy) in radians: 0 points up (negative y), growing clockwise; (0, 0)
// gives 0.
double Bearing(double dx, double dy);

// Selection marks around a rectangle in logical units (y up). With full, the frame and eight
// handle squares, or with four corners (a turned rectangle) the lines through them and four
// squares; without full, four corner brackets. Squares and brackets keep their size at every
// zoom.
void DrawHandles(CDC& dc, const CIntRect& rect, bool full, const CPoint* corners = nullptr);

// Coordinates are model units (0.1 mm, y down), relative to the parent's top-left when the
// parent is a drawable and absolute when it is not. x1 <= x2 and y1 <= y2 hold after every
// rule of this class, though stored data may break them. The menus belong to the meta-model.
// What later kinds do differently (links, text drawables, list shapes) they override below.
class CDrawable : public CInstance, public IZOrderKeyed, public IDrawableFeedback {
 public:
  // Hits, handles and selection frames reach this far beyond the rectangle.
  static constexpr std::int32_t kHitTolerance = 10;
  // How far a label may stray beyond the bounding box of the link it belongs to.
  static constexpr std::int32_t kLabelMargin = 20;

  // Takes its rectangle (X, Y, X + Width, Y + Height), second depth, limits, colours, side,
  // menus and flags from the type, then centres itself as its type says. Throws CzARNPLError
  // 85 without a parent or when the type is no drawable type, std::bad_alloc when memory runs
  // out.
  CDrawable(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner);
  ~CDrawable() override;

  IDrawableType& GetDrawableType() const { return *drawableType_; }
  // The drawable an instance is; null for other instances.
  static CDrawable* From(CInstance* instance);
  static const CDrawable* From(const CInstance* instance);

  // --- Fields

  CIntRect GetRect() const { return {x1_, y1_, x2_, y2_}; }
  void SetRect(const CIntRect& rect);
  std::int32_t GetZ1() const { return z1_; }
  void SetZ1(std::int32_t z);
  // Changes whenever a z1 may have changed or a drawable may have left its diagram, other than
  // by a new drawable being stacked: what a diagram knows of its highest z1 holds while it
  // stays the same.
  static std::uint64_t ZOrderStamp();
  // Bumps the stamp: SetZ1, reading and destruction do; so must whatever takes a drawable (or
  // a subtree holding drawables) out of its parent and keeps it alive.
  static void NoteZOrderChange();
  std::int32_t GetZ2() const { return z2_; }
  void SetZ2(std::int32_t z) { z2_ = z; }
  std::uint8_t GetFlags() const { return flags_; }
  bool HasFlag(std::uint8_t flag) const { return (flags_ & flag) != 0; }
  void SetFlag(std::uint8_t flag, bool on);
  std::int32_t GetMinWidth() const { return minW_; }
  std::int32_t GetMinHeight() const { return minH_; }
  std::int32_t GetMaxWidth() const { return maxW_; }
  std::int32_t GetMaxHeight() const { return maxH_; }
  void SetLimits(std::int32_t minWidth, std::int32_t minHeight, std::int32_t maxWidth,
                 std::int32_t maxHeight);
  std::uint32_t GetFg() const { return fg_; }
  std::uint32_t GetBg() const { return bg_; }
  void SetFg(std::uint32_t colour) { fg_ = colour; }
  void SetBg(std::uint32_t colour) { bg_ = colour; }
  std::int32_t GetLinkMove() const { return linkMove_; }
  void SetLinkMove(std::int32_t side) { linkMove_ = side; }
  CMenuDef* GetDiagramMenu() const { return diagramMenu_; }
  CMenuDef* GetSelectionMenu() const { return selectionMenu_; }
  void SetDiagramMenu(CMenuDef* menu) { diagramMenu_ = menu; }
  void SetSelectionMenu(CMenuDef* menu) { selectionMenu_ = menu; }
  // The own tool tip; empty shows the type's.
  void SetToolTip(std::string text) { toolTip_ = std::move(text); }

  // --- Geometry queries

  // The absolute top-left (the sums of x1 and y1 over this drawable and its drawable
  // ancestors); returns the first ancestor that is not a drawable.
  CInstance* GetAbsoluteOrigin(std::int32_t& x, std::int32_t& y) const;
  // The parent's absolute top-left when the parent is a drawable, else (0, 0).
  void GetParentOffset(std::int32_t& x, std::int32_t& y) const;
  // The parent when it is a drawable; null otherwise.
  CDrawable* GetParentDrawable() const;
  // The absolute rectangle.
  CIntRect GetAbsoluteRect() const;
  // Absolute top-left plus half the size, halves rounding toward minus infinity.
  void GetCentre(std::int32_t& x, std::int32_t& y) const;
  void GetSize(std::int32_t& width, std::int32_t& height) const;
  // Puts the top-left at (x, y) (parent-relative), keeping the size.
  void MoveTo(std::int32_t x, std::int32_t y);
  // The rectangle in logical units of the low-metric mapping (y up) at zoom, with (dx, dy) the
  // parent's absolute top-left. A device context maps these to device pixels itself.
  void GetDeviceRect(CIntRect& rect, float zoom, std::int32_t dx, std::int32_t dy) const;
  // Only when Visible: widens rect by the absolute rectangle, then by every drawable child
  // through its type's extent operation. An empty axis (left == right, top == bottom) takes the
  // new left (top) whatever it is.
  void UnionExtent(CIntRect& rect);
  // The own tool tip, or the type's when that is empty.
  const std::string& GetToolTip() const;
  // The drawing key: z1, or, while the type is AboveParent, that of the drawable ancestor
  // reached by walking up until a type is not (or the topmost drawable ancestor).
  int GetZOrderKey() const override;

  // --- Selection queries (the walks stop at the first ancestor that is not a drawable)

  // A proper drawable ancestor is in the set.
  bool HasAncestorIn(const CSortedPtrSet& set) const;
  bool IsSelfOrAncestorIn(const CSortedPtrSet& set) const;
  // The outermost of this drawable and its drawable ancestors that is in the set; null when
  // none is.
  CDrawable* FindOutermostIn(const CSortedPtrSet& set);
  // 1 when this drawable is in the set, 2 when only an ancestor is, 0 otherwise.
  int SelectionState(const CSortedPtrSet& set) const;
  // Appends to links every link directly in the enclosing diagram whose source, or else
  // destination, is this drawable or lies inside it; nothing when the enclosing document is no
  // diagram. False, with links emptied, when memory runs out.
  bool GetAttachedLinks(CObList& links);

  // --- Hit tests (x, y and rectangles relative to the parent unless said otherwise)

  // Inserts into hits every Selectable and Visible drawable of this subtree whose rectangle,
  // widened by the tolerance, holds the point (a link only when its line is hit). Children of
  // a drawable that is not inserted are still tested. Memory failures are swallowed.
  void HitTest(std::int32_t x, std::int32_t y, CZOrderSet& hits);
  // The handle at the absolute point: the right column first, then the left, then the middle
  // one; the point need not lie inside the rectangle. 0 when none. Links answer with their
  // points and text drawables with their corners instead.
  virtual int HitHandle(std::int32_t x, std::int32_t y);
  // The first Visible list shape of this subtree (this one first, children in order) whose
  // click handling takes the point; null when none.
  CDrawable* FindClickedList(std::int32_t x, std::int32_t y);
  // Adds every Selectable and Visible drawable of this subtree that lies wholly inside the
  // rectangle, or its drawable parent when its type is ControlParent. Memory failures are
  // swallowed.
  void SelectInRect(std::int32_t left, std::int32_t top, std::int32_t right,
                    std::int32_t bottom, CSortedPtrSet& set);
  // Adds this drawable and every drawable below it, whatever their flags; false when memory
  // runs out.
  bool AddWithDescendants(CSortedPtrSet& set);
  // For painting, the area absolute: inserts every Visible drawable of this subtree whose
  // absolute rectangle overlaps the area, leaving out leaveOut and its subtree. Children of a
  // drawable that is not inserted are still visited. Memory failures are swallowed.
  void CollectInArea(std::int32_t left, std::int32_t top, std::int32_t right,
                     std::int32_t bottom, CZOrderSet& set, const CInstance* leaveOut);
  // The same drawables appended to list in the order they are met (this one before its
  // children), as the set receives them.
  void CollectInArea(std::int32_t left, std::int32_t top, std::int32_t right,
                     std::int32_t bottom, std::vector<CDrawable*>& list,
                     const CInstance* leaveOut);
  // This drawable or one below it overlaps the absolute area, by the rule of CollectInArea,
  // Visible or not.
  bool AnyInArea(std::int32_t left, std::int32_t top, std::int32_t right,
                 std::int32_t bottom) const;

  // --- Changing geometry (no script runs unless said)

  // Moves by (dx, dy); with clamp keeps the drawable on the canvas and, when its type is
  // Restrict, inside its parent; with a grid snaps the top-left; with recentre centres it.
  void MoveBy(std::int32_t dx, std::int32_t dy, const CGridSteps* grid, bool clamp,
              bool recentre);
  // Turns a proposed drag offset into the offset that MoveBy with clamp would apply.
  void SnapDragPosition(std::int32_t& dx, std::int32_t& dy, const CGridSteps* grid,
                        bool recentre) const;
  // Resizes by a handle drag (a text drawable rotates instead), children following by their
  // attachment with their scripts run; then centres and runs the type's OnResize.
  void ResizeByHandle(int code, std::int32_t dx, std::int32_t dy, const CGridSteps* grid);
  // The rectangle ResizeByHandle would give, nothing changed; a text drawable's own rectangle.
  void GetResizedRect(CIntRect& rect, int code, std::int32_t dx, std::int32_t dy,
                      const CGridSteps* grid) const;
  // The resized rectangle by handle code: the dragged edges moved (and snapped), the ratio
  // kept, the size limits and the parent's bounds applied.
  void ComputeResizedRect(CIntRect& rect, int code, std::int32_t dx, std::int32_t dy,
                          const CGridSteps* grid) const;
  // Makes rect keep the current rectangle's ratio: with byWidth the height follows the width,
  // else the width the height; fromStart moves the top (left) edge instead of the far one.
  void KeepRatio(CIntRect& rect, bool byWidth, bool fromStart) const;
  // Keeps an absolute top-left inside the parent drawable when the type is Restrict.
  void RestrictPosition(std::int32_t& x, std::int32_t& y) const;
  // Gives the drawable rect, its children (links excepted) following by their attachment with
  // no script run; rect receives the previous rectangle.
  void SetRectWithChildren(CIntRect& rect);
  // This drawable's rectangle after its parent drawable takes newParent (in the parent's own
  // parent coordinates), relative to the parent's new top-left, by the attachment word.
  void ComputeAttachedRect(const CIntRect& newParent, CIntRect& out) const;
  // Follows the parent drawable to newParent, children (links excepted) in turn; with fire
  // runs OnMove (text drawables) or OnResize.
  void FollowParentResize(const CIntRect& newParent, bool fire);
  // Scales about the absolute point (x, y), children through their types, then runs the
  // type's OnRescale. A zoom that is not above 0 (or NaN) changes nothing.
  void ScaleAbout(float zoom, std::int32_t x, std::int32_t y);
  // Centres along each axis whose type setting says so, when the parent is a drawable.
  void ApplyCentring();

  // --- Points on the outline (absolute coordinates)

  // Moves (x, y) to where the line toward (towardX, towardY) leaves the outline: the rectangle,
  // or the inscribed ellipse for a node whose shape's outline value is not 1. With keepInside
  // the point is only kept inside the rectangle.
  void PlaceOnBorder(std::int32_t& x, std::int32_t& y, std::int32_t towardX,
                     std::int32_t towardY, bool keepInside) const;
  // Moves a point of the outline by distance along it: the ellipse for a node whose shape's
  // outline value is 0, else the rectangle, positive rightward along the top and bottom and
  // downward along the sides, going on round a corner it passes.
  void SlideAlongBorder(std::int32_t& x, std::int32_t& y, std::int32_t distance) const;

  // --- Feedback (logical units of the low-metric mapping; the caller sets mode and ROP2)

  // Fills the area with colour, grown by 12 units on every side, then that of every drawable
  // child; (dx, dy) is the parent's absolute top-left. A window drawable first hides its
  // control in the view of dc.
  void EraseArea(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy, std::uint32_t colour);
  // Hides the controls of every window drawable of this subtree in view.
  void HideControls(IDocumentView* view);
  // When Visible: the handles or brackets around the rectangle.
  void DrawSelectionMarks(CDC& dc, float zoom, bool full) override;
  // When Visible: the parent-relative rect as a dashed outline.
  void DrawTrackingRect(CDC& dc, float zoom, const CIntRect& rect) override;
  // The outline of a move by (dx, dy), corrected as MoveBy corrects it, then the children's
  // outlines moved by as much.
  void DrawMoveFeedback(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy,
                        const CGridSteps* grid, bool clamp);
  // The outline of a handle drag (a text drawable its turned outline), then those of the
  // children (links excepted) where their attachment puts them.
  void DrawResizeFeedback(CDC& dc, float zoom, int code, std::int32_t dx, std::int32_t dy,
                          const CGridSteps* grid);

  // --- What later kinds do differently

  // Links: their ends; null for every other drawable.
  virtual CInstance* GetLinkSource() const { return nullptr; }
  virtual CInstance* GetLinkDestination() const { return nullptr; }
  // Links: whether a point within the rectangle's tolerance hits the line itself.
  virtual bool HitsLine(std::int32_t /*x*/, std::int32_t /*y*/) const { return true; }
  // List shapes: handles a click at the parent-relative point; true when the list changed.
  virtual bool ClickAt(std::int32_t /*x*/, std::int32_t /*y*/) { return false; }
  // Text drawables: turn by delta degrees, snapping to steps chosen by snap (0 to 10).
  virtual void RotateBy(std::int32_t /*delta*/, std::int32_t /*snap*/) {}
  // Text drawables: the outline RotateBy(delta, snap) would give.
  virtual void DrawRotationOutline(CDC& /*dc*/, float /*zoom*/, std::int32_t /*delta*/,
                                   std::int32_t /*snap*/) {}
  // Nodes: their shape; null without one.
  virtual const CShape* GetNodeShape() const { return nullptr; }
  // Window drawables: hides the control shown in view; false when it has none.
  virtual bool HideControl(IDocumentView* /*view*/) { return false; }
  // Window drawables: destroys the control shown in view (the view is going).
  virtual void DestroyControl(IDocumentView* /*view*/) {}

  // Whether this is a LINK drawable.
  bool IsLink() const;

  // --- Stored forms

  // The instance's record, then x1, x2, y1, y2, z1, z2, min_w, min_h, max_w, max_h, bg, fg,
  // link_move (32 bits each) and the flags byte.
  void SerializeBinary(CDataStream& stream) override;
  // x1, y1, x2, y2, z1, z2, min_w, min_h, max_w, max_h, bg_col, fg_col, link_move and flags,
  // in exactly that order (106 otherwise, and for a value that is no number), then the
  // instance's body.
  void SerializeXml(CXmlStream& stream) override;

 protected:
  // A link takes end as one of its ends. A drawable end is marked for good, so that moving a
  // drawable none of whose subtree is marked finds no attached link without searching the
  // diagram; any other end but the diagram has its diagram search every time.
  void NoteLinkEnd(CInstance* end);
  // A link class that reports its ends through NoteLinkEnd says so once it is made; the links
  // of any other class have their diagram search every time.
  void NoteTracksLinkEnds();

 private:
  bool IsTextDrawable() const;
  // The rectangle as 64-bit edges for arithmetic that must not overflow.
  std::int64_t Width() const { return static_cast<std::int64_t>(x2_) - x1_; }
  std::int64_t Height() const { return static_cast<std::int64_t>(y2_) - y1_; }
  bool IsWindowDrawable() const;
  // The drawable children, taken before any of their scripts can change the child list.
  std::vector<CDrawable*> DrawableChildren() const;
  void ShiftBy(std::int64_t dx, std::int64_t dy);
  // The absolute top-left after a move, corrected as MoveBy corrects it.
  void CorrectTopLeft(std::int32_t& x, std::int32_t& y, const CGridSteps* grid,
                      bool clamp) const;
  // The move by (dx, dy) that MoveBy applies: the top-left clamped and snapped.
  void CorrectMoveDelta(std::int32_t& dx, std::int32_t& dy, const CGridSteps* grid,
                        bool clamp) const;
  // The turn ResizeByHandle gives a text drawable for a handle drag, and its snap.
  static void RotationOfDrag(int code, std::int32_t dx, std::int32_t dy, const CGridSteps* grid,
                             std::int32_t& delta, std::int32_t& snap);
  // The shape when this is a node that has one; null otherwise.
  const CShape* ShapeOfNode() const;
  // The outlines of the children (links excepted), recursively, for this drawable taking
  // newRect (parent-relative).
  void DrawAttachedOutlines(CDC& dc, float zoom, const CIntRect& newRect);
  template <class Add>
  void CollectAt(std::int64_t originX, std::int64_t originY, const CIntRect& area,
                 const Add& add, const CInstance* leaveOut);
  bool AnyInAreaAt(std::int64_t originX, std::int64_t originY, const CIntRect& area) const;
  void SnapResizedEdges(CIntRect& rect, std::int64_t dl, std::int64_t dr, std::int64_t dt,
                        std::int64_t db, const CGridSteps& grid) const;
  void ApplySizeLimits(CIntRect& rect, int code) const;
  void ApplyParentBounds(CIntRect& rect, int code) const;
  void ChildrenFollow(const CIntRect& newRect, bool fire);
  struct XmlSigned;
  static const XmlSigned kXmlSigned[10];
  void WriteXml(CXmlStream& stream) const;
  void ReadXml(CXmlStream& stream);

  // Stacking a new drawable sets its z1 without bumping the stamp, so the diagram can know
  // the new highest value.
  friend class CDiagram;

  IDrawableType* drawableType_;
  std::uint8_t flags_ = 0;
  bool linkEnd_ = false;
  std::int32_t x1_ = 0;
  std::int32_t x2_ = 0;
  std::int32_t y1_ = 0;
  std::int32_t y2_ = 0;
  std::int32_t z1_ = 0;
  std::int32_t z2_ = 0;
  std::int32_t minW_ = 0;
  std::int32_t minH_ = 0;
  std::int32_t maxW_ = 0;
  std::int32_t maxH_ = 0;
  std::uint32_t fg_ = 0;
  std::uint32_t bg_ = 0;
  std::int32_t linkMove_ = 0;
  CMenuDef* diagramMenu_ = nullptr;
  CMenuDef* selectionMenu_ = nullptr;
  std::string toolTip_;
};

}  // namespace zarn
