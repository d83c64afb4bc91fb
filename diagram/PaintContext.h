// CPaintContext: the record handed to every painting call of a diagram, built on the stack by
// whoever paints (the view's paint pass, printing, image and metafile output).
#pragma once

#include <cstdint>

#include "diagram/Geometry.h"

namespace zarn {

class CDC;
class CInstance;
class CSortedPtrSet;

struct CPaintContext {
  // The drawable to leave out and the drag offset start empty; the feedback routines fill them.
  CPaintContext(CDC& dc, const CIntRect* area, float zoom, CSortedPtrSet* selection,
                const CGridSteps* grid)
      : dc(dc), area(area), zoom(zoom), selection(selection), grid(grid) {}

  CDC& dc;
  // The area to paint: absolute model units.
  const CIntRect* area;
  float zoom;
  // The view's selection; null for none.
  CSortedPtrSet* selection;
  // The view's grid steps; null while snapping is off (link feedback switches it off for a
  // while).
  const CGridSteps* grid;
  // Painting skips this instance and everything below it.
  const CInstance* leaveOut = nullptr;
  // The offset of a drag in model units, added to what is drawn.
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  // Link drag feedback: offset end points keep to their shapes by the end rules.
  std::uint8_t clamp = 0;
};

}  // namespace zarn
