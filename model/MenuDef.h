// Menu and toolbar definitions of a meta-model: CMenuDef, a named list of CMenuOption, with the
// running index over its plain options, the filling of tool bars and popups, and the runs of
// option handlers and pre-conditions on an instance.
#pragma once

#include <string>
#include <string_view>

#include "base/NamedObList.h"
#include "base/OwningObList.h"
#include "platform/ObList.h"
#include "platform/Object.h"

namespace zarn {

class CInstance;
class CMenuDef;
class IPopupMenu;
class IToolBar;

// The command ids of a child frame's palette.
inline constexpr unsigned kFirstPaletteCommand = 40960;
inline constexpr unsigned kLastPaletteCommand = 43007;
// The width in pixels of a separator between palette buttons.
inline constexpr int kToolBarSeparatorWidth = 8;

// An option's state: bit 0 enabled, bit 1 checked.
enum : int {
  kOptionGrayed = 0,
  kOptionEnabled = 1,
  kOptionCheckedGrayed = 2,
  kOptionChecked = 3,
  kOptionEnabledBit = 1,
  kOptionCheckedBit = 2,
};

// Script names under which option scripts run (shown in their error boxes).
inline constexpr const char* kMenuHandlerScriptName = "menu option handler";
inline constexpr const char* kMenuPreconditionScriptName = "menu pre-condition check";

// Sub-menus nested deeper than this are not entered, so that no walk over a hostile chain of
// sub-menus runs out of stack.
inline constexpr int kMaxSubMenuDepth = 64;

// One entry of a menu or toolbar definition: a plain option (text, TML handler, optional
// pre-condition, image, read-only rule), a sub-menu option that opens another menu of the same
// meta-model, or a separator. Never changed once made.
class CMenuOption : public CObject {
 public:
  struct SeparatorTag {};
  static constexpr SeparatorTag kSeparator{};

  // A plain or sub-menu option; a sub-menu option has an empty handler. The sub-menu is not
  // owned.
  CMenuOption(std::string text, std::string handler, bool allowedOnReadOnly,
              std::string precondition, int image, CMenuDef* subMenu);
  // A separator: every text empty.
  explicit CMenuOption(SeparatorTag);

  const std::string& GetText() const { return text_; }
  const std::string& GetHandler() const { return handler_; }
  const std::string& GetPrecondition() const { return precondition_; }
  int GetImage() const { return image_; }
  bool IsAllowedOnReadOnly() const { return allowedOnReadOnly_; }
  CMenuDef* GetSubMenu() const { return subMenu_; }
  bool IsSeparator() const { return separator_; }

  // Runs the handler under the wait cursor with `this`, `root` and `absolute_root` set to the
  // instance, its enclosing document and its home document, and the caller's values put back
  // afterwards. Nothing without an instance, for a separator or for an empty handler.
  void RunHandler(CInstance* instance) const;
  // The state (kOptionGrayed .. kOptionChecked) for the instance, from the read-only rule and
  // the pre-condition's `error_code` (1 grays, 2 checks and grays, 3 checks). Enabled without
  // an instance.
  int GetState(CInstance* instance) const;

 private:
  std::string text_;
  std::string handler_;
  std::string precondition_;
  int image_ = 0;
  bool allowedOnReadOnly_ = true;
  CMenuDef* subMenu_ = nullptr;
  bool separator_ = false;
};

// A named menu or toolbar definition: its options (every member a CMenuOption) in the order
// appended, owned. Commands,
// states and tool tips name a plain option by its running index: plain options numbered from
// 0 in a depth-first walk in which separators and sub-menu options take no number and a
// sub-menu's options are numbered where the sub-menu option stands.
class CMenuDef : public CNamedList {
 public:
  explicit CMenuDef(const char* name = nullptr);
  ~CMenuDef() override;

  // Appends option (not yet owned on failure); null when memory runs out.
  POSITION SafeAddOption(CMenuOption* option);

  // Fills the tool bar with one button per option: separators, and commands from nextId on
  // with the options' images. An empty definition leaves the bar untouched; options whose id
  // would pass lastId are left out.
  void FillToolBar(IToolBar& toolbar, unsigned& nextId,
                   unsigned lastId = kLastPaletteCommand) const;
  // Appends the options to menu, sub-menus as popups, plain options with ids from nextId on;
  // options past lastId are left out. With an instance the items are grayed and checked as
  // their states say (running their pre-conditions); without one all are enabled.
  void BuildPopup(IPopupMenu& menu, unsigned& nextId, unsigned lastId,
                  CInstance* instance) const;

  // Runs the handler of the option with running index index on the instance; false when no
  // option has it. The index counts down over the options walked.
  bool RunOption(CInstance* instance, int& index) const;
  // Stores the state of the option with running index index for the instance; false, with
  // state kOptionEnabled, when no option has it.
  bool GetOptionState(CInstance* instance, int& index, int& state) const;
  // The option with running index index, or null.
  CMenuOption* GetOption(int index) const;

  // True when menu is this definition or is opened from it through a chain of sub-menu
  // options; a sub-menu option that would make it reach itself must be refused.
  bool Reaches(const CMenuDef& menu) const;

 private:
  bool SearchSubMenus(const CMenuDef& menu) const;
};

// The definitions of one name space of a meta-model (its menus, or its toolbars); owned.
class CMenuDefList : public COwningObList {
 public:
  CMenuDefList() = default;

  // Appends definition (not yet owned on failure); null when memory runs out.
  POSITION SafeAddTail(CMenuDef* definition);
  // The first definition of that name, byte for byte; null when none.
  CMenuDef* FindDefinition(std::string_view name) const;
  // Whether handle (an OID value of a script) is one of these definitions; compared by
  // address alone, so a stale or foreign handle is never read.
  bool HasDefinition(const void* handle) const;
};

}  // namespace zarn
