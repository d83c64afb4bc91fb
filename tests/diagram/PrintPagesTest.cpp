// Printed pages: the grid over the canvas, and which pages have something on them for each kind
// of print set.
#include "diagram/PrintPages.h"

#include <gtest/gtest.h>

#include "DrawableFixture.h"
#include "base/SortedPtrSet.h"

namespace zarn {
namespace {

// These tests fix how pages are numbered and which of them count as printed. Pages start at 1 and
// run along a row first: with 11 columns page 12 begins the second row, and page 88 = 11 * 8 is
// the last, at left 10 * 1900 and top 7 * 2700. The searches return 0 when there is no page, which
// is also what ends the loop that collects them.
TEST(PageGridTest, PagesAreNumberedRowByRowOverTheCanvas) {
  const PageGrid grid{1900, 2700};
  EXPECT_EQ(grid.Columns(), 11);
  EXPECT_EQ(grid.Rows(), 8);
  const struct {
    std::int32_t page;
    CIntRect area;
  } cases[] = {
      {1, {0, 0, 1900, 2700}},
      {11, {19000, 0, 20900, 2700}},
      {12, {0, 2700, 1900, 5400}},
      {88, {19000, 18900, 20900, 21600}},
  };
  for (const auto& c : cases) EXPECT_EQ(grid.PageArea(c.page), c.area) << c.page;
}

class PrintPagesTest : public testing::DrawableFixture {};

TEST_F(PrintPagesTest, APrintableSizeOfZeroHasNoPage) {
  // A usable grid would find this box on page 1, so the 0 comes from the grid alone.
  AddBox(nullptr, {0, 0, 100, 100});
  for (const PageGrid grid : {PageGrid{0, 2700}, PageGrid{1900, 0}, PageGrid{-5, 10}})
    EXPECT_EQ(FindNextNonEmptyPage(*diagram, grid, 1, nullptr), 0);
}

TEST_F(PrintPagesTest, AnEmptyDiagramPrintsOneBlankPage) {
  const PageGrid grid{1900, 2700};
  EXPECT_EQ(FindNextNonEmptyPage(*diagram, grid, 1, nullptr), 0);
  // The count never drops to 0 here, although the search finds no page with content.
  EXPECT_EQ(CountPrintedPages(*diagram, grid, nullptr), 1);
}

TEST_F(PrintPagesTest, EmptyPagesAreSkippedByWhatThePrintSetCounts) {
  const PageGrid grid{1900, 2700};
  AddBox(nullptr, {100, 100, 200, 200});                        // page 1
  CDrawable* second = AddBox(nullptr, {2000, 100, 2100, 200});  // page 2
  CDrawable* far = AddBox(nullptr, {100, 2800, 200, 2900});     // page 12
  CSortedPtrSet none(10), one(10), two(10);
  one.Add(second);
  two.Add(second);
  two.Add(far);
  const struct {
    const char* what;
    const CSortedPtrSet* set;
    std::vector<std::int32_t> pages;
  } cases[] = {
      {"all", &none, {1, 2, 12}},
      // One selected drawable counts every drawable: the others' pages print blank.
      {"one", &one, {1, 2, 12}},
      {"two", &two, {2, 12}},
  };
  for (const auto& c : cases) {
    std::vector<std::int32_t> pages;
    // The page is declared in the condition, so the loop stops at the first 0.
    for (std::int32_t k = 1; std::int32_t page = NthNonEmptyPage(*diagram, grid, k, c.set); ++k)
      pages.push_back(page);
    EXPECT_EQ(pages, c.pages) << c.what;
    EXPECT_EQ(CountPrintedPages(*diagram, grid, c.set), static_cast<int>(c.pages.size()))
        << c.what;
  }
  // The search starts at the given page and passes over the empty pages 3 to 11.
  EXPECT_EQ(FindNextNonEmptyPage(*diagram, grid, 3, nullptr), 12);
}

}  // namespace
}  // namespace zarn
