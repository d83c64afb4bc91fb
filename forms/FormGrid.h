// CFormGrid: the GRID item of a user-defined form, a table of text cells whose control is a
// grid view in a frame of its own on the form view. Its sizes are set on the definition only;
// the cells are read and written on the open form's grid.
#pragma once

#include <cstdint>
#include <string>

#include "forms/FormItem.h"

namespace zarn {

// Control ids of grids: the form's counter value plus this.
inline constexpr int kGridIdBase = 8192;

class CFormGrid final : public CFormItem {
 public:
  // The largest header counts and text limit a script may set.
  static constexpr std::int32_t kMaxHeaders = 256;
  static constexpr std::int32_t kMaxChars = 1024;

  CFormGrid(CMetaModel* owner, std::string name);

  IControlWindow* CreateControl(IControlHost& view, int id, CPoint origin) override;
  bool Property(const char* name, CScriptValue& value, const CScriptValue* value2,
                CFormNode* node, bool set) override;

  std::int32_t GetRows() const { return rows_; }
  std::int32_t GetCols() const { return cols_; }
  std::int32_t GetCellHeight() const { return cellHeight_; }
  std::int32_t GetCellWidth() const { return cellWidth_; }
  std::int32_t GetHeaderRows() const { return headerRows_; }
  std::int32_t GetHeaderCols() const { return headerCols_; }
  std::int32_t GetChars() const { return chars_; }

 private:
  std::int32_t rows_ = 10;
  std::int32_t cols_ = 2;
  std::int32_t cellHeight_ = 50;
  std::int32_t cellWidth_ = 150;
  std::int32_t headerRows_ = 1;
  std::int32_t headerCols_ = 1;
  std::int32_t chars_ = 256;
};

}  // namespace zarn
