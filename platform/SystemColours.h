// The system colours that forms take as defaults: a fixed table, the same on every desktop, so
// that the values scripts read do not depend on the desktop's theme.
#pragma once

#include "platform/GdiObject.h"

namespace zarn {

enum : int {
  COLOR_MENU = 4,
  COLOR_WINDOW = 5,
  COLOR_WINDOWTEXT = 8,
  COLOR_BTNFACE = 15,
  COLOR_BTNTEXT = 18,
};

// The colour of that index; black for an index outside the table.
COLORREF GetSysColor(int index);

}  // namespace zarn
