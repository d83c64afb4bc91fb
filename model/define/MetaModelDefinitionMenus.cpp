// Definition operations on menus and toolbars: the definitions in their two name spaces and
// their options, sub-menus and separators.
#include <memory>
#include <new>
#include <string>

#include "model/MenuDef.h"
#include "model/MetaModel.h"
#include "model/define/MetaModelDefinition.h"

namespace zarn {
namespace {

std::string TextOf(const char* text) { return text != nullptr ? text : ""; }

// Makes an option with make() and appends it; 85 when either step runs out of memory.
template <class Make>
error_t AppendOption(CMenuDef& definition, Make make) {
  try {
    std::unique_ptr<CMenuOption> option = make();
    if (definition.SafeAddOption(option.get()) == nullptr) return ERR_CREATION;
    option.release();
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
  return ERR_NONE;
}

// Options keep the opposite of the script's read-only flag: whether they may run on objects
// of a read-only document.
std::unique_ptr<CMenuOption> NewOption(const char* text, const char* handler, bool readOnly,
                                       const char* precondition, int image, CMenuDef* subMenu) {
  return std::make_unique<CMenuOption>(TextOf(text), TextOf(handler), !readOnly,
                                       TextOf(precondition), image, subMenu);
}

}  // namespace

error_t CMetaModelDefinition::CreateDefinition(bool isMenu, const char* name, CMenuDef*& out) {
  out = nullptr;
  CMenuDefList& list = isMenu ? metaModel_.GetMenus() : metaModel_.GetToolbars();
  if (list.FindDefinition(TextOf(name)) != nullptr) {
    return isMenu ? ERR_ILLEGAL_MENU_NAME : ERR_ILLEGAL_TOOLBAR_NAME;
  }
  try {
    auto definition = std::make_unique<CMenuDef>(name);
    if (list.SafeAddTail(definition.get()) == nullptr) return ERR_CREATION;
    out = definition.release();
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
  return ERR_NONE;
}

error_t CMetaModelDefinition::CreateMenu(const char* name, CMenuDef*& out) {
  return CreateDefinition(true, name, out);
}

error_t CMetaModelDefinition::CreateToolbar(const char* name, CMenuDef*& out) {
  return CreateDefinition(false, name, out);
}

error_t CMetaModelDefinition::AddMenuOption(void* menu, const char* text, const char* handler,
                                            bool readOnly, const char* precondition,
                                            int image) {
  if (!metaModel_.GetMenus().HasDefinition(menu)) return ERR_ILLEGAL_MENU_ID;
  return AppendOption(*static_cast<CMenuDef*>(menu), [&] {
    return NewOption(text, handler, readOnly, precondition, image, nullptr);
  });
}

error_t CMetaModelDefinition::AddSubMenuOption(void* menu, const char* text, void* subMenu,
                                               bool readOnly, const char* precondition,
                                               int image) {
  const CMenuDefList& menus = metaModel_.GetMenus();
  if (!menus.HasDefinition(menu) || !menus.HasDefinition(subMenu)) return ERR_ILLEGAL_MENU_ID;
  auto* outer = static_cast<CMenuDef*>(menu);
  auto* inner = static_cast<CMenuDef*>(subMenu);
  // Not only the menu itself: any sub-menu that leads back to it would make every walk over
  // the menu endless.
  if (inner->Reaches(*outer)) return ERR_ILLEGAL_MENU_ID;
  return AppendOption(*outer, [&] {
    return NewOption(text, nullptr, readOnly, precondition, image, inner);
  });
}

error_t CMetaModelDefinition::AddSeparator(void* definition, bool isMenu) {
  const CMenuDefList& list = isMenu ? metaModel_.GetMenus() : metaModel_.GetToolbars();
  if (!list.HasDefinition(definition)) {
    return isMenu ? ERR_ILLEGAL_MENU_ID : ERR_ILLEGAL_TOOLBAR_ID;
  }
  return AppendOption(*static_cast<CMenuDef*>(definition), [] {
    return std::make_unique<CMenuOption>(CMenuOption::kSeparator);
  });
}

error_t CMetaModelDefinition::AddToolbarOption(void* toolbar, int image, const char* toolTip,
                                               const char* handler, bool readOnly,
                                               const char* precondition) {
  if (!metaModel_.GetToolbars().HasDefinition(toolbar)) return ERR_ILLEGAL_TOOLBAR_ID;
  return AppendOption(*static_cast<CMenuDef*>(toolbar), [&] {
    return NewOption(toolTip, handler, readOnly, precondition, image, nullptr);
  });
}

}  // namespace zarn
