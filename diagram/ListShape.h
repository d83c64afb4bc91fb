// CListShape: the LISTBOX drawable. Its items (children of the meta-model's list-item type) show
// as lines of text in a box with an optional frame, an optional scroll bar worked by clicks in
// the diagram, one selected line and optional sorting.
// Files: ListShape.cpp (items, selection, clicks, stored forms), ListShapeDraw.cpp (drawing).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diagram/Drawable.h"
#include "diagram/DrawableKindSeams.h"

namespace zarn {

struct CRect;

// The heights are those of the last drawing: the line and content heights in logical units and,
// divided by its zoom, in model units; clicks use the model ones. The selection is an index
// among the items, -1 for none, and may be stale after items are deleted: reading or drawing
// it then resets it to -1.
class CListShape : public CDrawable, public IListShapeInstance {
 public:
  // The model units the frame keeps clear on every side, and the scroll bar's width.
  static constexpr std::int32_t kMargin = 10;
  static constexpr std::int32_t kBarWidth = 40;

  // Copies the options, font and colours of its type (a LISTBOX type), nothing selected and
  // nothing scrolled. Throws as CDrawable's constructor does.
  CListShape(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner);

  // Makes item (its parent this list) the last child unless it already is a child, then, with
  // Sort, sorts the items. False when memory runs out.
  bool AddItem(CInstance* item);
  // AddItem when list is a list shape; any other instance takes its items as they are.
  static bool AppendNewItem(CInstance& list, CInstance& item);
  // Ascending by text, byte by byte as unsigned characters; items of equal texts keep their
  // order. The items exchange their places among the children; other children stay put.
  void SortItems();
  // The items in child order.
  std::vector<CInstance*> GetItems() const;
  // Null when nothing is selected, or when the selection lies beyond the items (which resets
  // it).
  CInstance* GetSelectedItem() const override;
  std::int32_t GetSelection() const { return selected_; }
  std::int32_t GetScrollOffset() const { return scrollOffset_; }
  std::int32_t GetLineHeight() const { return lineHeight_; }
  std::int32_t GetContentHeight() const { return contentHeight_; }
  std::int32_t GetDeviceContentHeight() const { return deviceContentHeight_; }

  // A click at the parent-relative point: the scroll boxes move the content by a quarter line,
  // a line becomes the selection. True when the list changed and must be redrawn.
  bool ClickAt(std::int32_t x, std::int32_t y) override;

  // When Visible: background, the lines that show, the scroll bar and the frame, (dx, dy) added
  // to the parent's offset. Leaves the null pen, the hollow brush and a white background
  // colour selected.
  void Draw(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy);

  // --- What the LISTBOX type reads and writes

  void DrawList(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) override {
    Draw(dc, zoom, dx, dy);
  }
  std::uint8_t GetOptions() const override { return options_; }
  void SetOptions(std::uint8_t options) override { options_ = options; }
  const std::string& GetFontName() const override { return fontName_; }
  void SetFontName(const std::string& name) override { fontName_ = name; }
  std::int32_t GetFontSize() const override { return fontSize_; }
  void SetFontSize(std::int32_t tenths) override { fontSize_ = tenths; }
  std::uint32_t GetBarColour() const override { return barColour_; }
  void SetBarColour(std::uint32_t colour) override { barColour_ = colour; }
  std::uint32_t GetSelectionColour() const override { return selectionColour_; }
  void SetSelectionColour(std::uint32_t colour) override { selectionColour_ = colour; }

  // --- Stored forms: the drawable with its items, then the options, font and colours; reading
  // resets the selection, heights and scroll offset and, with Sort, sorts the items.

  void SerializeBinary(CDataStream& stream) override;
  void SerializeXml(CXmlStream& stream) override;

 private:
  bool HasOption(std::uint8_t option) const { return (options_ & option) != 0; }
  bool IsItem(const CInstance* child) const;
  // The most the content may be scrolled: content height - (y2 - y1) + 20.
  std::int64_t ScrollLimit() const;
  void ResetView();
  void LimitScrollOffset();
  // Draws the lines that show inside rect and takes the heights of the drawing.
  void DrawLines(CDC& dc, float zoom, const CIntRect& rect);
  void DrawScrollBar(CDC& dc, float zoom, const CIntRect& rect);
  // visible: the height of the lines' rectangle.
  void DrawThumb(CDC& dc, const CRect& track, std::int64_t visible);
  // An item's text; empty for one that holds none.
  static std::string_view ItemText(const CInstance* item);
  bool ScrollBy(std::int64_t delta);

  std::uint8_t options_ = 0;
  std::int32_t fontSize_ = 100;
  std::string fontName_;
  std::uint32_t barColour_ = 0;
  std::uint32_t selectionColour_ = 0;
  mutable std::int32_t selected_ = -1;
  std::int32_t scrollOffset_ = 0;
  std::int32_t deviceLineHeight_ = 0;
  std::int32_t deviceContentHeight_ = 0;
  std::int32_t lineHeight_ = 0;
  std::int32_t contentHeight_ = 0;
  CMetaType* itemType_ = nullptr;
};

// Fills the LISTBOX instance slot.
void RegisterListShapeInstances();

}  // namespace zarn
