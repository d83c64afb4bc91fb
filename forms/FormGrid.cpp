// The GRID item: its sizes and the grid view it opens with.
#include "forms/FormGrid.h"

#include <limits>
#include <string_view>

#include "platform/ControlWindow.h"
#include "platform/SystemColours.h"
#include "script/ScriptValue.h"

namespace zarn {

// Keeps the sizes of a grid item and opens its grid view with them. Property stores a size on the
// definition after checking its type and upper limit, and CreateControl later packs the stored
// sizes into one GridShape. Reads, accesses with a node and other names go on to CFormItem.
CFormGrid::CFormGrid(CMetaModel* owner, std::string name)
    : CFormItem(owner, std::move(name), FORM_ITEM_GRID) {
  SetDefaultColours(GetSysColor(COLOR_WINDOW), GetFg());
}

IControlWindow* CFormGrid::CreateControl(IControlHost& view, int id, CPoint origin) {
  CRect box;
  GetBox(&box);
  // The right side is evaluated in full before box is overwritten, so reading and replacing it in
  // one statement works.
  box = {origin.x + box.left, origin.y + box.top, origin.x + box.right, origin.y + box.bottom};
  // The item's HeaderRows counts the grid's header columns and HeaderCols its header rows, as
  // meta-models have always had it.
  const GridShape shape{rows_,      cols_,       cellHeight_, cellWidth_,
                        headerRows_, headerCols_, chars_};
  // Visibility is passed at creation; the common styles follow once the grid exists.
  IGridControl* grid = view.CreateGrid(box, id + kGridIdBase, shape, IsVisible());
  if (grid != nullptr) ApplyCommonStyles(*grid);
  return grid;
}

bool CFormGrid::Property(const char* name, CScriptValue& value, const CScriptValue* value2,
                         CFormNode* node, bool set) {
  struct Row {
    std::string_view name;
    std::int32_t CFormGrid::*field;
    std::int32_t limit;
  };
  constexpr std::int32_t kNoLimit = std::numeric_limits<std::int32_t>::max();
  // Member pointers let one loop serve all the sizes; a further size needs just a row here.
  static constexpr Row kRows[] = {
      {"Rows", &CFormGrid::rows_, kNoLimit},
      {"Cols", &CFormGrid::cols_, kNoLimit},
      {"CellHeight", &CFormGrid::cellHeight_, kNoLimit},
      {"CellWidth", &CFormGrid::cellWidth_, kNoLimit},
      {"HeaderRows", &CFormGrid::headerRows_, kMaxHeaders},
      {"HeaderCols", &CFormGrid::headerCols_, kMaxHeaders},
      {"Chars", &CFormGrid::chars_, kMaxChars},
  };
  if (node == nullptr && set && name != nullptr) {
    for (const Row& row : kRows) {
      if (row.name != name) continue;
      // The type is tested before the integer is read. Limits are inclusive: HeaderRows accepts
      // 256 and refuses 257, leaving the old value.
      if (value.Type() != SV_INTEGER || value.GetInteger() > row.limit) return false;
      this->*row.field = value.GetInteger();
      return true;
    }
  }
  return CFormItem::Property(name, value, value2, node, set);
}

}  // namespace zarn
