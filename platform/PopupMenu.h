// The popup menu as the core fills it: items with a command, a text and an image, separators
// and sub-popups. The window layer's icon menus implement it; tests record the calls.
#pragma once

#include <string>

namespace zarn {

// Item flags, as the callers pass them.
enum : unsigned {
  MF_STRING = 0x0000,
  MF_GRAYED = 0x0001,
  MF_CHECKED = 0x0008,
  MF_POPUP = 0x0010,
  MF_OWNERDRAW = 0x0100,
  MF_SEPARATOR = 0x0800,
};

class IPopupMenu {
 public:
  virtual ~IPopupMenu() = default;
  virtual void AppendSeparator() = 0;
  // An item sending commandId, with flags (MF_GRAYED, MF_CHECKED) and image of the menu's list.
  virtual void AppendItem(unsigned flags, unsigned commandId, const std::string& text,
                          int image) = 0;
  // A new empty popup appended as an item with flags and text and no image; it shares this
  // menu's image list and belongs to this menu. Null when it cannot be made.
  virtual IPopupMenu* AppendPopup(unsigned flags, const std::string& text) = 0;
};

}  // namespace zarn
