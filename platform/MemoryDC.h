// A memory device context compatible with the screen: it draws into the bits of a DIB section,
// for images of diagrams. The window layer registers its raster backend; until then none can
// be made.
#pragma once

#include <memory>

#include "platform/DC.h"

namespace zarn {

class CBitmap;

// A context at the screen's resolution drawing into section (a DIB section of 24 or 32 bits
// per pixel, which must outlive it); what is drawn is in the section's bits once the context is
// destroyed. Null when no backend is registered or the section is not one it draws into.
using MemoryDCFactory = std::unique_ptr<CDC> (*)(CBitmap& section);
std::unique_ptr<CDC> CreateMemoryDC(CBitmap& section);
// Registers factory (null empties the slot); returns the previous one.
MemoryDCFactory SetMemoryDCFactory(MemoryDCFactory factory);

}  // namespace zarn
