// Recording tool bars and popup menus for the menu definition tests, and short makers of
// options.
#pragma once

#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "model/MenuDef.h"
#include "platform/PopupMenu.h"
#include "platform/ToolBar.h"

namespace zarn::testing {

// Records what a menu definition writes to a tool bar or popup menu, and makes the options that
// such a definition holds. Tests build options with Plain, SubMenu and Separator, hand them over
// through Fill, and then let the definition write into a recorder. The tool bar needs its button
// count before any button is set, while the popup grows item by item and makes a nested recorder
// for each sub-popup.
class RecordingToolBar final : public IToolBar {
 public:
  struct Button {
    bool set = false;
    bool separator = false;
    unsigned id = 0;
    int imageOrWidth = 0;
  };

  void SetButtonCount(int count) override {
    ++countCalls;
    // Replaces the old buttons with default ones, so a button not written afterwards keeps set
    // false.
    buttons.assign(static_cast<std::size_t>(count), Button{});
  }
  void SetSeparator(int index, int width) override {
    // An index outside the count throws out_of_range here, and so does a negative one, which
    // becomes a huge size_t.
    buttons.at(static_cast<std::size_t>(index)) = {true, true, 0, width};
  }
  void SetButton(int index, unsigned commandId, int image) override {
    buttons.at(static_cast<std::size_t>(index)) = {true, false, commandId, image};
  }

  int countCalls = 0;
  std::vector<Button> buttons;
};

class RecordingPopup final : public IPopupMenu {
 public:
  struct Item {
    enum Kind { kSeparator, kCommand, kPopup } kind;
    unsigned flags = 0;
    unsigned id = 0;
    std::string text;
    int image = 0;
    std::unique_ptr<RecordingPopup> popup;
  };

  void AppendSeparator() override { items.push_back({Item::kSeparator, 0, 0, "", 0, nullptr}); }
  void AppendItem(unsigned flags, unsigned commandId, const std::string& text,
                  int image) override {
    items.push_back({Item::kCommand, flags, commandId, text, image, nullptr});
  }
  IPopupMenu* AppendPopup(unsigned flags, const std::string& text) override {
    // A refused popup leaves no item behind.
    if (refusePopups) return nullptr;
    items.push_back({Item::kPopup, flags, 0, text, 0, std::make_unique<RecordingPopup>()});
    // The nested recorder lives on the heap, so this pointer stays good when items grows and its
    // elements move.
    return items.back().popup.get();
  }

  // Every command item below this menu, depth first, as "text=id".
  std::vector<std::string> Commands() const {
    std::vector<std::string> out;
    for (const Item& item : items) {
      if (item.kind == Item::kCommand) out.push_back(item.text + "=" + std::to_string(item.id));
      if (item.kind == Item::kPopup) {
        // The commands of a sub-popup stand where the popup does: A, S with X and Y, B gives A, X,
        // Y, B.
        for (std::string& inner : item.popup->Commands()) out.push_back(std::move(inner));
      }
    }
    return out;
  }

  bool refusePopups = false;
  std::vector<Item> items;
};

// A plain option whose handler and pre-condition are given as texts.
inline CMenuOption* Plain(const std::string& text, int image = 0, std::string handler = "",
                          std::string precondition = "", bool allowedOnReadOnly = true) {
  return new CMenuOption(text, std::move(handler), allowedOnReadOnly, std::move(precondition),
                         image, nullptr);
}
inline CMenuOption* SubMenu(const std::string& text, CMenuDef* menu) {
  return new CMenuOption(text, "", true, "", 0, menu);
}
inline CMenuOption* Separator() { return new CMenuOption(CMenuOption::kSeparator); }

// Appends options to menu, failing the test when one cannot be appended.
inline void Fill(CMenuDef& menu, std::initializer_list<CMenuOption*> options) {
  for (CMenuOption* option : options) {
    if (menu.SafeAddOption(option) == nullptr) {
      // A null result means the definition did not take the option, so it still has to be deleted
      // here.
      delete option;
      throw std::bad_alloc();
    }
  }
}

}  // namespace zarn::testing
