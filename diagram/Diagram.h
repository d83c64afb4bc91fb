// CDiagram: the DIAGRAM document, whose children are the drawables of one diagram. It paints
// them in z order, hit-tests and selects them, measures and scales them, and keeps their z
// values in order.
// Files: Diagram.cpp (fields, stored forms, registration), DiagramZOrder.cpp, DiagramPaint.cpp,
// DiagramSelection.cpp (hit tests, selection, extents, scaling).
#pragma once

#include <cstdint>
#include <vector>

#include "diagram/Geometry.h"
#include "diagram/PaintContext.h"
#include "model/DocumentInstance.h"

namespace zarn {

class CDrawable;
class CSortedPtrSet;
class CZOrderSet;
class IDocumentView;

// Z order: every drawable of the diagram, nested ones included, has a z1 value compared across
// the whole diagram; lower values are drawn first, equal ones in the order they are met. A paint
// or a hit test reads the keys as it collects the drawables, so z values change only while no
// such collection holds them (none of the operations here keeps one across a change).
class CDiagram : public CDocumentInstance {
 public:
  // Changes of z order between two renumberings.
  static constexpr std::int32_t kZCountdownStart = 1000;
  // The background of a diagram whose type gives none.
  static constexpr std::uint32_t kDefaultBackground = 0xFFFFFF;

  // The background colour comes from the type (IDiagramTypeDefaults), white without one.
  CDiagram(CMetaType* metaType, CInstance* parent, CInstance* home, IInstanceOwner* owner);
  ~CDiagram() override;

  // The diagram an instance is; null for other instances.
  static CDiagram* From(CInstance* instance);
  // The diagram that encloses instance (its first document ancestor, itself included); null
  // when that is no diagram.
  static CDiagram* Enclosing(CInstance* instance);
  // Puts a new drawable in front of everything the diagram enclosing parent holds; anything
  // else (no drawable, no diagram) keeps the place it was made with.
  static void StackNewDrawable(CInstance& drawable, CInstance& parent);
  // Puts the drawables of the given children (a paste's, nested ones included) in front of
  // every other drawable of the diagram, keeping their order among themselves: their distinct
  // z values become the highest other value plus 1, 2, ...
  void StackOnTop(const std::vector<CInstance*>& children);

  // --- Fields

  std::uint32_t GetBackgroundColour() const { return background_; }
  void SetBackgroundColour(std::uint32_t colour) { background_ = colour; }
  // Changes of z order left before the next renumbering.
  std::int32_t GetZCountdown() const { return zCountdown_; }
  // The model position of the last click in a view of the diagram.
  void GetLastClick(std::int32_t& x, std::int32_t& y) const {
    x = lastClickX_;
    y = lastClickY_;
  }
  void SetLastClick(std::int32_t x, std::int32_t y) {
    lastClickX_ = x;
    lastClickY_ = y;
  }

  // --- Painting (through the drawables' types), in z order

  // Draws every drawable overlapping the context's area, leaving out the context's instance
  // and its subtree. Without withSelection the selected drawables and those inside them are
  // not drawn; with it all are, and then the selection marks: full for selected ones, corners
  // for Selectable ones inside a selected one.
  void RedrawArea(CPaintContext& context, bool withSelection);
  // Draws the selected drawables (those not inside another selected one) and their
  // descendants that overlap the area; withMarks adds full marks for the selected ones and
  // corners for Selectable descendants.
  void RedrawSelection(CPaintContext& context, bool withMarks);
  // No drawable overlaps rect (absolute). When selection holds more than one object only the
  // selected ones and their descendants count; otherwise (none or exactly one) every drawable.
  bool IsAreaFree(const CIntRect& rect, const CSortedPtrSet* selection);

  // --- Hit tests and selection (absolute coordinates)

  // Inserts every drawable hit at the point into hits, so they come out in drawing order.
  void HitTest(std::int32_t x, std::int32_t y, CZOrderSet& hits);
  // The list shape that takes a click at the point, top-level drawables in child order; null
  // when none does.
  CDrawable* ClickListAt(std::int32_t x, std::int32_t y);
  // Adds the drawables lying wholly inside the rectangle (rubber-band selection).
  void SelectInRect(std::int32_t left, std::int32_t top, std::int32_t right,
                    std::int32_t bottom, CSortedPtrSet& selection);
  // Adds every drawable with its descendants; false as soon as memory runs out.
  bool SelectAll(CSortedPtrSet& selection);
  // Hides the window controls that the drawables show in view (before a zoom change).
  void HideControlWindows(IDocumentView* view);

  // --- Extents and scaling (absolute model units)

  // The union of the drawables' extents; an empty rectangle at 0, 0 without drawables.
  void GetExtent(CIntRect& rect);
  // The same over the selected drawables that do not lie inside another selected one.
  void GetSelectionExtent(const CSortedPtrSet& selection, CIntRect& rect);
  // Scales the selection about (x, y): the outermost selected drawables that are no links
  // through their types, then the links by which of their ends moved with them; marks the
  // project changed. The OnRescale scripts run in the selection's order, which is by address.
  void ScaleSelection(const CSortedPtrSet& selection, float zoom, std::int32_t x,
                      std::int32_t y);

  // The selected drawables that do not lie inside another selected one, from the selection's
  // last element to its first.
  static std::vector<CDrawable*> OutermostSelected(const CSortedPtrSet& selection);

  // --- Z order

  // The lowest (lowest true) or highest z1 over all drawables, nested ones included; 0
  // without drawables.
  std::int32_t GetZExtreme(bool lowest) const;
  // Moves drawable (or, while its type is AboveParent, the drawable ancestor it is drawn with)
  // to the very back or front (absolute), or one step, swapping with its nearest neighbour in
  // z; uses one count of the countdown, renumbering when it runs out. The new z1. A drawable
  // of another document is left as it is.
  std::int32_t ChangeZOrder(CDrawable& drawable, bool toBack, bool absolute);
  // Gives the drawables consecutive z values from 0 in drawing order, equal values staying
  // equal, and restarts the countdown.
  void RenumberZ();

  // --- Links' ends

  // Links made here whose ends are not marked on the drawables they end at, or ends that are
  // not drawables: while there were any, every search for attached links walks all the links.
  void AddUntrackedLinks(int count) { untrackedLinks_ += count; }
  bool TracksLinkEnds() const { return untrackedLinks_ == 0; }

  // --- Stored forms (both renumber the z values)

  // The document part, then the background colour (u32).
  void SerializeBinary(CDataStream& stream) override;
  // "bg_colour" ("%lu") before the document's own attributes, then the document part.
  void SerializeXml(CXmlStream& stream) override;

 private:
  // Every drawable of the diagram, nested ones included, in pre-order (children in order).
  std::vector<CDrawable*> AllDrawables() const;
  // z is now the highest z1 of the diagram.
  void KnowHighestZ(std::int32_t z) const;
  // The drawables that are children of the diagram itself, in child order.
  std::vector<CDrawable*> TopLevelDrawables() const;
  // collected: in drawing order.
  void DrawCollected(CPaintContext& context, const std::vector<CDrawable*>& collected,
                     bool skipSelected);
  void DrawMarks(CPaintContext& context, const std::vector<CDrawable*>& collected);
  void ScaleLinks(const std::vector<CDrawable*>& links, const CSortedPtrSet& selection,
                  float zoom, std::int32_t x, std::int32_t y);

  std::uint32_t background_ = kDefaultBackground;
  std::int32_t zCountdown_ = kZCountdownStart;
  std::int32_t lastClickX_ = 0;
  std::int32_t lastClickY_ = 0;
  // The highest z1, known while the drawables' stamp is highestZStamp_ (0: never). Only a value
  // of 0 or more is kept: a new drawable starts at 0, and may join uncounted.
  mutable std::int32_t highestZ_ = 0;
  mutable std::uint64_t highestZStamp_ = 0;
  std::int32_t untrackedLinks_ = 0;
};

// Fills the DIAGRAM instance factory slot.
void RegisterDiagramInstances();

}  // namespace zarn
