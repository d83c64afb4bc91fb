// Page numbers to canvas areas, and the search for pages with something on them.
#include "diagram/PrintPages.h"

#include <algorithm>

#include "diagram/Diagram.h"

namespace zarn {

// Turns page numbers into canvas rectangles and asks the diagram which of them hold something. The
// search walks upward from a given page and uses 0, which is no page number, to say that none is
// left. Finding the k-th page and counting pages both repeat that search from just after the last
// hit.
CPoint PageGrid::PageOrigin(std::int32_t page) const {
  const std::int32_t columns = Columns();
  if (columns == 0 || page < 1) return {};
  // With a width of 1900 there are 20000 / 1900 + 1 = 11 columns, so page 12 gives column 11 % 11
  // = 0 and row 11 / 11 = 1.
  return {((page - 1) % columns) * width, ((page - 1) / columns) * height};
}

CIntRect PageGrid::PageArea(std::int32_t page) const {
  const CPoint origin = PageOrigin(page);
  return {origin.x, origin.y, origin.x + width, origin.y + height};
}

std::int32_t FindNextNonEmptyPage(CDiagram& diagram, const PageGrid& grid, std::int32_t first,
                                  const CSortedPtrSet* printSet) {
  // A printable size of 0 has no pages: nothing is divided by it.
  const std::int32_t last = grid.PageCount();
  for (std::int32_t page = std::max(first, 1); page <= last; ++page) {
    if (!diagram.IsAreaFree(grid.PageArea(page), printSet)) return page;
  }
  return 0;
}

std::int32_t NthNonEmptyPage(CDiagram& diagram, const PageGrid& grid, std::int32_t k,
                             const CSortedPtrSet* printSet) {
  std::int32_t page = 0;
  for (std::int32_t found = 0; found < k; ++found) {
    page = FindNextNonEmptyPage(diagram, grid, page + 1, printSet);
    // Stops here, since going on from page 0 would begin again at page 1.
    if (page == 0) return 0;
  }
  return page;
}

std::int32_t CountPrintedPages(CDiagram& diagram, const PageGrid& grid,
                               const CSortedPtrSet* printSet) {
  std::int32_t count = 0;
  for (std::int32_t page = FindNextNonEmptyPage(diagram, grid, 1, printSet); page != 0;
       page = FindNextNonEmptyPage(diagram, grid, page + 1, printSet)) {
    ++count;
  }
  return std::max(count, 1);
}

}  // namespace zarn
