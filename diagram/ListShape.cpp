// List shapes: construction from the type, the items and their order, the selection, clicks on
// the scroll boxes and lines, the stored forms, and the registration of the instance factory.
#include "diagram/ListShape.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "base/DataStream.h"
#include "base/XmlStream.h"
#include "diagram/MetaListBox.h"
#include "model/InstanceXml.h"
#include "model/KindInstanceSeams.h"
#include "model/MetaModel.h"
#include "model/RecordNesting.h"

namespace zarn {
namespace {


// Gives null when the type's model is not a CMetaModel, and a list built with a null item type
// treats none of its children as items.
CMetaType* ListItemTypeOf(const CMetaType* listType) {
  const auto* metaModel = dynamic_cast<const CMetaModel*>(listType->GetMetaModel());
  return metaModel ? metaModel->GetListItemType() : nullptr;
}

// The third argument is part of the factory signature but is not used for list shapes.
CInstance* MakeListShape(CMetaType& type, CInstance* parent, CInstance*, IInstanceOwner* owner) {
  return new CListShape(&type, parent, owner);
}

}  // namespace

// A list that is not a CListShape counts as success with nothing done; false comes only from a
// failed AddItem.
bool CListShape::AppendNewItem(CInstance& list, CInstance& item) {
  auto* shape = dynamic_cast<CListShape*>(&list);
  return shape == nullptr || shape->AddItem(&item);
}

// The item type is looked up once, here. Options, font and colours are copied from a CMetaListBox
// type into the shape, which from then on stores and reads its own values.
CListShape::CListShape(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner)
    : CDrawable(metaType, parent, owner), itemType_(ListItemTypeOf(metaType)) {
  if (const auto* type = dynamic_cast<const CMetaListBox*>(metaType)) {
    options_ = static_cast<std::uint8_t>((type->HasBorder() ? kListBorder : 0) |
                                         (type->HasVScroll() ? kListVScroll : 0) |
                                         (type->IsSorted() ? kListSort : 0));
    fontName_ = type->GetFontName();
    fontSize_ = type->GetFontSize();
    barColour_ = type->GetBarColour();
    selectionColour_ = type->GetSelectionColour();
  }
}

// An item without text content, or a null one, gives an empty text, so it sorts ahead of items
// that have text.
std::string_view CListShape::ItemText(const CInstance* item) {
  const auto* content = dynamic_cast<const ITextContent*>(item);
  return content ? std::string_view(content->GetText()) : std::string_view();
}

// The type must be the very same object; a type that merely resembles it does not count.
bool CListShape::IsItem(const CInstance* child) const {
  return itemType_ != nullptr && child->GetMetaType() == itemType_;
}

// Items come in child order with other children left out. The selection is an index into this
// list, not into all children.
std::vector<CInstance*> CListShape::GetItems() const {
  std::vector<CInstance*> items;
  for (POSITION pos = GetHeadPosition(); pos;) {
    CInstance* child = GetNextChild(pos);
    if (IsItem(child)) items.push_back(child);
  }
  return items;
}

bool CListShape::AddItem(CInstance* item) {
  if (item == nullptr) return false;
  try {
    // A child already in the list is not added twice, but a sorted list is still sorted again, so
    // adding it once more refreshes the order.
    if (Find(item) == nullptr) AddTail(item);
    if (HasOption(kListSort)) SortItems();
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// A stable sort gives the order that repeated passes of neighbour swaps give, without their
// quadratic passes over long lists.
void CListShape::SortItems() {
  // The positions held by items are collected together with the items, so the sorted items go back
  // into those same places and other children do not move. Children B, other, A become A, other,
  // B.
  std::vector<POSITION> places;
  std::vector<CInstance*> items;
  for (POSITION pos = GetHeadPosition(); pos;) {
    const POSITION place = pos;
    CInstance* child = GetNextChild(pos);
    if (!IsItem(child)) continue;
    places.push_back(place);
    items.push_back(child);
  }
  // Byte by byte as unsigned characters, a shorter text first when it starts the longer one.
  const auto before = [](const CInstance* a, const CInstance* b) {
    const std::string_view left = ItemText(a), right = ItemText(b);
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                        [](char x, char y) {
                                          // Plain char may be signed, and without the casts bytes
                                          // from 128 up would sort before the ASCII letters.
                                          return static_cast<unsigned char>(x) <
                                                 static_cast<unsigned char>(y);
                                        });
  };
  // Items with equal texts keep their order, which the stable sort guarantees.
  std::stable_sort(items.begin(), items.end(), before);
  for (std::size_t i = 0; i < places.size(); ++i) SetAt(places[i], items[i]);
}

// The selection is checked only when it is asked for: an index past the current items is reset to
// -1 even in this const method, so later calls return at once.
CInstance* CListShape::GetSelectedItem() const {
  if (selected_ < 0) return nullptr;
  const std::vector<CInstance*> items = GetItems();
  if (static_cast<std::size_t>(selected_) >= items.size()) {
    selected_ = -1;
    return nullptr;
  }
  return items[static_cast<std::size_t>(selected_)];
}

// The offset from which the lower scroll box stops working. Content of 500 in a rectangle 200 high
// gives 300 plus both margins. Content that fits well inside gives a negative limit, so an offset
// of 0 is already past it.
std::int64_t CListShape::ScrollLimit() const {
  const CIntRect rect = GetRect();
  return std::int64_t{contentHeight_} - (std::int64_t{rect.bottom} - rect.top) + 2 * kMargin;
}

// Each direction is limited on its own side: upward at 0, downward at the content height, which is
// not the same as ScrollLimit. An offset of 3 moved by -5 ends at 0.
bool CListShape::ScrollBy(std::int64_t delta) {
  const std::int64_t moved = std::int64_t{scrollOffset_} + delta;
  scrollOffset_ = Saturate(delta < 0 ? std::max<std::int64_t>(moved, 0)
                                     : std::min<std::int64_t>(moved, contentHeight_));
  return true;
}

// The result tells whether the scroll offset or the selection changed. The scroll boxes are tested
// first; a click in the bar between them falls through to the text area test, which leaves the bar
// out and so refuses it. Without a content height nothing can be hit.
bool CListShape::ClickAt(std::int32_t x, std::int32_t y) {
  if (contentHeight_ <= 0) return false;
  const CIntRect r = GetRect();
  const std::int64_t px = x, py = y;
  const bool scrolls = HasOption(kListVScroll);
  if (scrolls && px >= std::int64_t{r.right} - kBarWidth && px <= r.right) {
    // A step of a quarter line that comes to 0 still reports a change.
    if (py >= r.top && py <= std::int64_t{r.top} + kBarWidth) {
      if (scrollOffset_ < 1) return false;
      return ScrollBy(-(lineHeight_ >> 2));
    }
    if (py >= std::int64_t{r.bottom} - kBarWidth && py <= r.bottom) {
      // The limit is tested before the step, so the last step may pass it. With limit 102, offset
      // 100 and line height 20 the step of 5 reaches 105, and the next click is refused.
      if (scrollOffset_ >= ScrollLimit()) return false;
      return ScrollBy(lineHeight_ >> 2);
    }
  }
  const std::int64_t right = std::int64_t{r.right} - kMargin - (scrolls ? kBarWidth : 0);
  if (!(px > std::int64_t{r.left} + kMargin && px < right &&
        py > std::int64_t{r.top} + kMargin && py < std::int64_t{r.bottom} - kMargin)) {
    return false;
  }
  const std::int64_t offset = py + scrollOffset_ - r.top - kMargin;
  if (offset >= contentHeight_ || lineHeight_ <= 0) return false;
  // The model heights truncate apart, so the last line's foot can index one past the items.
  const std::int64_t count = static_cast<std::int64_t>(GetItems().size());
  if (count == 0) return false;
  const std::int64_t line = std::min(offset / lineHeight_, count - 1);
  // Clicking the line already selected reports no change.
  if (line == selected_) return false;
  selected_ = static_cast<std::int32_t>(line);
  return true;
}

// Clears what belongs to the view rather than to the stored list. With the heights at 0, ClickAt
// refuses every click until they are set again.
void CListShape::ResetView() {
  selected_ = -1;
  scrollOffset_ = 0;
  deviceLineHeight_ = deviceContentHeight_ = lineHeight_ = contentHeight_ = 0;
}

void CListShape::SerializeBinary(CDataStream& stream) {
  CDrawable::SerializeBinary(stream);
  if (stream.IsStoring()) {
    stream.WriteByte(options_);
    stream.WriteString(fontName_);
    stream.WriteInt(fontSize_);
    stream.WriteInt(static_cast<std::int32_t>(barColour_));
    stream.WriteInt(static_cast<std::int32_t>(selectionColour_));
    return;
  }
  // The fields are read in the order they were written, and the options must come before the sort
  // test below, which then follows the stored flag and not the type's.
  options_ = stream.ReadByte();
  stream.ReadString(fontName_);
  fontSize_ = stream.ReadInt();
  barColour_ = stream.ReadDword();
  selectionColour_ = stream.ReadDword();
  ResetView();
  if (HasOption(kListSort)) {
    // Sorting may change the order of the children, so Relist has to come after it.
    SortItems();
    CReadOrder::Relist(*this);
  }
}

void CListShape::SerializeXml(CXmlStream& stream) {
  if (stream.IsStoring()) {
    WriteXmlSigned(stream, "opt_flags", options_);
    WriteXmlAttribute(stream, "font", fontName_);
    WriteXmlSigned(stream, "font_size", fontSize_);
    WriteXmlUnsigned(stream, "bar_col", barColour_);
    WriteXmlUnsigned(stream, "sel_col", selectionColour_);
    CDrawable::SerializeXml(stream);
    return;
  }
  // The attribute is read as a 32-bit number and only its low byte is kept, so 257 would become 1.
  std::int32_t options = 0;
  ReadXmlCheckedInteger(stream, "opt_flags", options);
  options_ = static_cast<std::uint8_t>(options);
  fontName_ = ReadXmlStringAttribute(stream, "font");
  ReadXmlCheckedInteger(stream, "font_size", fontSize_);
  ReadXmlCheckedUnsigned(stream, "bar_col", barColour_);
  ReadXmlCheckedUnsigned(stream, "sel_col", selectionColour_);
  // The shape's own attributes come before the base in both directions.
  CDrawable::SerializeXml(stream);
  ResetView();
}

// MakeListShape is local to its file, so this call is what lets other code create list shapes
// through it for the LISTBOX kind.
void RegisterListShapeInstances() {
  SetInstanceFactory(LISTBOX, &MakeListShape);
}

}  // namespace zarn
