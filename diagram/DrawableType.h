// What a drawable reads of its meta type: the defaults a new drawable copies, the settings read
// whenever they are needed, and the type's drawing, scale and extent operations, which differ by
// kind.
// The drawable meta type class implements it beside CMetaType; a drawable's constructor refuses
// a type that does not.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

class CDC;
class CDrawable;
class CMenuDef;
struct CIntRect;

// The attachment word: one nibble per edge of the drawable, saying which edge of its parent
// drawable that edge follows when the parent is resized. An edge with no bit keeps its place
// on the canvas.
enum : std::uint32_t {
  kAttachTopToTop = 0x1,
  kAttachTopToBottom = 0x2,
  kAttachTopRatio = 0x4,
  kAttachBottomToTop = 0x10,
  kAttachBottomToBottom = 0x20,
  kAttachBottomRatio = 0x40,
  kAttachLeftToLeft = 0x100,
  kAttachLeftToRight = 0x200,
  kAttachLeftRatio = 0x400,
  kAttachRightToLeft = 0x1000,
  kAttachRightToRight = 0x2000,
  kAttachRightRatio = 0x4000,
  // Every edge follows the parent's top-left: the child keeps its relative place and size.
  kAttachDefault = 0x1111,
};

class IDrawableType {
 public:
  virtual ~IDrawableType() = default;

  // --- Copied into a new drawable

  // The position (parent-relative) and size of a new drawable.
  virtual std::int32_t GetX() const = 0;
  virtual std::int32_t GetY() const = 0;
  virtual std::int32_t GetWidth() const = 0;
  virtual std::int32_t GetHeight() const = 0;
  virtual std::int32_t GetMinWidth() const = 0;
  virtual std::int32_t GetMinHeight() const = 0;
  virtual std::int32_t GetMaxWidth() const = 0;
  virtual std::int32_t GetMaxHeight() const = 0;
  // The second depth value a new drawable stores.
  virtual std::int32_t GetSecondDepth() const = 0;
  virtual std::uint32_t GetFg() const = 0;
  virtual std::uint32_t GetBg() const = 0;
  // Which end of a link a label follows: 0 source, 1 destination, 2 middle.
  virtual std::int32_t GetSide() const = 0;
  virtual CMenuDef* GetDiagramMenu() const = 0;
  virtual CMenuDef* GetSelectionMenu() const = 0;
  virtual bool IsSelectable() const = 0;
  virtual bool IsVisible() const = 0;
  virtual bool IsMoveable() const = 0;
  virtual bool KeepsRatio() const = 0;
  virtual bool IsResizeable() const = 0;

  // --- Read whenever needed

  // Drawn at its parent's depth.
  virtual bool IsAboveParent() const = 0;
  // A rubber band selects the parent instead.
  virtual bool IsControlParent() const = 0;
  // Stays inside its parent drawable.
  virtual bool IsRestricted() const = 0;
  // Kept centred in its parent drawable along that axis.
  virtual bool IsCentreX() const = 0;
  virtual bool IsCentreY() const = 0;
  virtual std::uint32_t GetAttachWord() const = 0;
  virtual const std::string& GetToolTip() const = 0;
  virtual const std::string& GetOnResize() const = 0;
  virtual const std::string& GetOnMove() const = 0;
  virtual const std::string& GetOnRescale() const = 0;

  // --- The kind's operations

  // Draws drawable, (dx, dy) added to its place (the drag offset of a paint context).
  virtual void DrawInstance(CDrawable& drawable, CDC& dc, float zoom, std::int32_t dx,
                            std::int32_t dy) = 0;
  // The selection marks of drawable: with full the handles, else the corner brackets.
  virtual void DrawInstanceSelection(CDrawable& drawable, CDC& dc, float zoom, bool full) = 0;
  // Scales drawable about the absolute point (x, y), children included, then runs OnRescale.
  virtual void ScaleInstance(CDrawable& drawable, float zoom, std::int32_t x,
                             std::int32_t y) = 0;
  // Widens rect (absolute model units) by the drawable and its children.
  virtual void AddInstanceExtent(CDrawable& drawable, CIntRect& rect) = 0;
  // The drag outline of drawable for the parent-relative rect.
  virtual void DrawInstanceOutline(CDrawable& drawable, CDC& dc, float zoom,
                                   const CIntRect& rect) = 0;
};

}  // namespace zarn
