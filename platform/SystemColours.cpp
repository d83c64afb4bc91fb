// The fixed table of system colours.
#include "platform/SystemColours.h"

namespace zarn {

COLORREF GetSysColor(int index) {
  struct Entry {
    int index;
    COLORREF colour;
  };
  // Each value has three equal bytes, so it is the same colour whichever end of the number holds
  // red.
  static constexpr Entry kColours[] = {
      {COLOR_MENU, 0xF0F0F0},       {COLOR_WINDOW, 0xFFFFFF}, {COLOR_WINDOWTEXT, 0x000000},
      {COLOR_BTNFACE, 0xF0F0F0},    {COLOR_BTNTEXT, 0x000000},
  };
  for (const Entry& entry : kColours) {
    if (entry.index == index) return entry.colour;
  }
  return 0;
}

}  // namespace zarn
