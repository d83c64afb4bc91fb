// How a diagram's 20000 by 20000 canvas is cut into printed pages at its true size: columns and
// rows of the printable size, numbered from 1 row by row, and the pages on which something is
// drawn.
#pragma once

#include <cstdint>

#include "diagram/Geometry.h"
#include "platform/DC.h"

namespace zarn {

class CDiagram;
class CSortedPtrSet;

// Pages of width by height model units; none when either is not above 0.
struct PageGrid {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t Columns() const { return width > 0 ? kCanvasSize / width + 1 : 0; }
  std::int32_t Rows() const { return height > 0 ? kCanvasSize / height + 1 : 0; }
  std::int32_t PageCount() const { return Columns() * Rows(); }
  // The canvas point at the top-left of page (from 1).
  CPoint PageOrigin(std::int32_t page) const;
  // The canvas area of page.
  CIntRect PageArea(std::int32_t page) const;
};

// The first page from first on that something of the print set lies on (CDiagram::IsAreaFree's
// rule), or 0 when none is left.
std::int32_t FindNextNonEmptyPage(CDiagram& diagram, const PageGrid& grid, std::int32_t first,
                                  const CSortedPtrSet* printSet);
// The k-th page (from 1) that something lies on; 0 when there are fewer.
std::int32_t NthNonEmptyPage(CDiagram& diagram, const PageGrid& grid, std::int32_t k,
                             const CSortedPtrSet* printSet);
// The pages something lies on; at least 1, since the first page is always started.
std::int32_t CountPrintedPages(CDiagram& diagram, const PageGrid& grid,
                               const CSortedPtrSet* printSet);

}  // namespace zarn
