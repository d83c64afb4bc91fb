// Text laid out in a rectangle as the device context's word-breaking text drawing lays it out:
// lines end at CR LF, CR or LF and are broken between words where the next word would pass the
// right edge; tabs advance to the next tab stop. A word wider than the rectangle keeps a line
// of its own, for the clip to cut. Widths are whatever units the measuring function gives.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn {

// The advance width of a run of text without tabs or line breaks.
using TextAdvance = std::function<int(std::string_view)>;

// The lines of text within width; an empty paragraph is an empty line. Spaces at a break go.
std::vector<std::string> WrapText(std::string_view text, int width, const TextAdvance& advance,
                                  int tabStop);
// Calls place(x, run) for each run of line between tabs, x its start from the line's start.
void ForEachTabRun(std::string_view line, const TextAdvance& advance, int tabStop,
                   const std::function<void(int x, std::string_view run)>& place);

}  // namespace zarn
