// Menu and toolbar definitions: the walks by running index, tool bars and popups, and the
// handler and pre-condition runs with their saved context.
#include "model/MenuDef.h"

#include <array>
#include <new>
#include <utility>
#include <vector>

#include "model/Instance.h"
#include "model/MetaModel.h"
#include "model/MetaType.h"
#include "platform/PopupMenu.h"
#include "platform/ToolBar.h"
#include "script/ScriptContextScope.h"
#include "script/ScriptInterpreter.h"
#include "script/ScriptProgram.h"

namespace zarn {

namespace {

// Holds the instance's meta-model for as long as a script of one of its options may run: the
// option, its menu and the script program all belong to the meta-model, and a handler may close
// the last project that uses it. The registry's purge leaves a held meta-model for a later one.
class MetaModelHold {
 public:
  explicit MetaModelHold(const CInstance* instance) {
    if (instance == nullptr) return;
    metaModel_ = dynamic_cast<CMetaModel*>(instance->GetMetaType()->GetMetaModel());
    if (metaModel_ != nullptr) metaModel_->Hold();
  }
  ~MetaModelHold() {
    if (metaModel_ != nullptr) metaModel_->LetGo();
  }
  MetaModelHold(const MetaModelHold&) = delete;
  MetaModelHold& operator=(const MetaModelHold&) = delete;

 private:
  CMetaModel* metaModel_ = nullptr;
};

// The menus entered on the way down a walk. A sub-menu already on the path, or one past the
// depth bound, is not entered, so every walk ends even on a cycle that slipped in.
struct MenuPath {
  const CMenuDef* menu;
  const MenuPath* outer;
  int depth;

  bool CanEnter(const CMenuDef* subMenu) const {
    if (subMenu == nullptr || depth + 1 >= kMaxSubMenuDepth) return false;
    for (const MenuPath* step = this; step != nullptr; step = step->outer) {
      if (step->menu == subMenu) return false;
    }
    return true;
  }
};

const CMenuOption& OptionAt(const CMenuDef& menu, POSITION& position) {
  return *static_cast<const CMenuOption*>(menu.GetNext(position));
}

// The option with running index index below menu; index counts down over the plain options
// passed.
CMenuOption* FindByIndex(const CMenuDef& menu, int& index, const MenuPath& path) {
  for (POSITION pos = menu.GetHeadPosition(); pos;) {
    auto* option = static_cast<CMenuOption*>(menu.GetNext(pos));
    if (option->IsSeparator()) continue;
    if (CMenuDef* subMenu = option->GetSubMenu()) {
      if (!path.CanEnter(subMenu)) continue;
      const MenuPath inner{subMenu, &path, path.depth + 1};
      if (CMenuOption* found = FindByIndex(*subMenu, index, inner)) return found;
      continue;
    }
    if (index == 0) return option;
    --index;
  }
  return nullptr;
}

// How many running indexes the options below menu take.
int CountIndexed(const CMenuDef& menu, const MenuPath& path) {
  int count = 0;
  for (POSITION pos = menu.GetHeadPosition(); pos;) {
    const CMenuOption& option = OptionAt(menu, pos);
    if (option.IsSeparator()) continue;
    if (CMenuDef* subMenu = option.GetSubMenu()) {
      if (path.CanEnter(subMenu))
        count += CountIndexed(*subMenu, MenuPath{subMenu, &path, path.depth + 1});
      continue;
    }
    ++count;
  }
  return count;
}

unsigned ItemFlags(const CMenuOption& option, CInstance* instance) {
  if (instance == nullptr) return MF_STRING;
  const int state = option.GetState(instance);
  unsigned flags = MF_STRING;
  if ((state & kOptionEnabledBit) == 0) flags |= MF_GRAYED;
  if ((state & kOptionCheckedBit) != 0) flags |= MF_CHECKED;
  return flags;
}

void FillPopup(const CMenuDef& menu, IPopupMenu& popup, unsigned& nextId, unsigned lastId,
               CInstance* instance, const MenuPath& path) {
  for (POSITION pos = menu.GetHeadPosition(); pos;) {
    // Past the last usable id nothing more can be chosen, so nothing more is shown.
    if (nextId > lastId) return;
    const CMenuOption& option = OptionAt(menu, pos);
    if (option.IsSeparator()) {
      popup.AppendSeparator();
      continue;
    }
    if (CMenuDef* subMenu = option.GetSubMenu()) {
      if (!path.CanEnter(subMenu)) continue;
      const MenuPath innerPath{subMenu, &path, path.depth + 1};
      IPopupMenu* inner = popup.AppendPopup(ItemFlags(option, instance), option.GetText());
      if (inner != nullptr) {
        FillPopup(*subMenu, *inner, nextId, lastId, instance, innerPath);
      } else {
        // The ids of the options that could not be shown stay theirs, so that the options
        // after them keep the ids their running indexes give.
        nextId += static_cast<unsigned>(CountIndexed(*subMenu, innerPath));
      }
      continue;
    }
    popup.AppendItem(ItemFlags(option, instance), nextId++, option.GetText(),
                     option.GetImage());
  }
}

// Runs text as an event script on the instance; nothing (0) without an interpreter or a
// program to run it in.
int RunOnInstance(const std::string& text, CInstance& instance, const char* scriptName) {
  CScriptInterpreter* interpreter = instance.GetMetaModelInterpreter();
  CScriptProgram* program = instance.GetMetaModelProgram();
  if (interpreter == nullptr || program == nullptr) return 0;
  CScriptContextScope context(*interpreter, *program, instance.GetHomeDocument(), &instance,
                              instance.GetEnclosingDocument());
  if (!context.Installed()) return 0;
  return interpreter->RunEventScript(text.c_str(), *program, scriptName);
}

// What a pre-condition's run result means: its `error_code` plus 1000.
int StateOfPreconditionResult(int result) {
  struct Answer {
    int result;
    int state;
  };
  static constexpr std::array<Answer, 3> kAnswers{
      {{1001, kOptionGrayed}, {1002, kOptionCheckedGrayed}, {1003, kOptionChecked}}};
  for (const Answer& answer : kAnswers) {
    if (answer.result == result) return answer.state;
  }
  return kOptionEnabled;
}

}  // namespace

// --- CMenuOption ----------------------------------------------------------------------------

CMenuOption::CMenuOption(std::string text, std::string handler, bool allowedOnReadOnly,
                         std::string precondition, int image, CMenuDef* subMenu)
    : text_(std::move(text)),
      handler_(std::move(handler)),
      precondition_(std::move(precondition)),
      image_(image),
      allowedOnReadOnly_(allowedOnReadOnly),
      subMenu_(subMenu) {}

CMenuOption::CMenuOption(SeparatorTag) : separator_(true) {}

void CMenuOption::RunHandler(CInstance* instance) const {
  if (instance == nullptr || separator_ || handler_.empty()) return;
  MetaModelHold hold(instance);
  CWaitCursorScope waitCursor;
  // The result is not used: the interpreter has shown any error itself.
  RunOnInstance(handler_, *instance, kMenuHandlerScriptName);
}

int CMenuOption::GetState(CInstance* instance) const {
  if (instance == nullptr || separator_) return kOptionEnabled;
  if (!allowedOnReadOnly_ && instance->IsDocumentReadOnly()) return kOptionGrayed;
  if (precondition_.empty()) return kOptionEnabled;
  MetaModelHold hold(instance);
  return StateOfPreconditionResult(
      RunOnInstance(precondition_, *instance, kMenuPreconditionScriptName));
}

// --- CMenuDef -------------------------------------------------------------------------------

CMenuDef::CMenuDef(const char* name) : CNamedList(name != nullptr ? name : "") {}

CMenuDef::~CMenuDef() { DeleteMembers(*this); }

POSITION CMenuDef::SafeAddOption(CMenuOption* option) { return AddTailNoThrow(*this, option); }

void CMenuDef::FillToolBar(IToolBar& toolbar, unsigned& nextId, unsigned lastId) const {
  if (IsEmpty()) return;
  // The bar is sized first, so count the options that still get an id.
  int count = 0;
  unsigned id = nextId;
  for (POSITION pos = GetHeadPosition(); pos && id <= lastId; ++count) {
    if (!OptionAt(*this, pos).IsSeparator()) ++id;
  }
  toolbar.SetButtonCount(count);
  POSITION pos = GetHeadPosition();
  for (int index = 0; index < count; ++index) {
    const CMenuOption& option = OptionAt(*this, pos);
    if (option.IsSeparator()) {
      toolbar.SetSeparator(index, kToolBarSeparatorWidth);
    } else {
      toolbar.SetButton(index, nextId++, option.GetImage());
    }
  }
}

void CMenuDef::BuildPopup(IPopupMenu& menu, unsigned& nextId, unsigned lastId,
                          CInstance* instance) const {
  // Pre-conditions run while the options are walked.
  MetaModelHold hold(instance);
  FillPopup(*this, menu, nextId, lastId, instance, MenuPath{this, nullptr, 0});
}

bool CMenuDef::RunOption(CInstance* instance, int& index) const {
  MetaModelHold hold(instance);
  CMenuOption* option = FindByIndex(*this, index, MenuPath{this, nullptr, 0});
  if (option == nullptr) return false;
  option->RunHandler(instance);
  return true;
}

bool CMenuDef::GetOptionState(CInstance* instance, int& index, int& state) const {
  CMenuOption* option = FindByIndex(*this, index, MenuPath{this, nullptr, 0});
  if (option == nullptr) {
    state = kOptionEnabled;
    return false;
  }
  state = option->GetState(instance);
  return true;
}

CMenuOption* CMenuDef::GetOption(int index) const {
  return FindByIndex(*this, index, MenuPath{this, nullptr, 0});
}

bool CMenuDef::Reaches(const CMenuDef& menu) const {
  try {
    return SearchSubMenus(menu);
  } catch (const std::bad_alloc&) {
    // Without memory to look, the sub-menu is refused rather than risk a cycle.
    return true;
  }
}

bool CMenuDef::SearchSubMenus(const CMenuDef& menu) const {
  // Breadth-first over distinct menus, so that an existing cycle ends the search too.
  std::vector<const CMenuDef*> seen{this};
  for (std::size_t next = 0; next < seen.size(); ++next) {
    if (seen[next] == &menu) return true;
    for (POSITION pos = seen[next]->GetHeadPosition(); pos;) {
      const CMenuDef* subMenu = OptionAt(*seen[next], pos).GetSubMenu();
      if (subMenu == nullptr) continue;
      bool known = false;
      for (const CMenuDef* earlier : seen) known = known || earlier == subMenu;
      if (!known) seen.push_back(subMenu);
    }
  }
  return false;
}

// --- CMenuDefList ---------------------------------------------------------------------------

POSITION CMenuDefList::SafeAddTail(CMenuDef* definition) {
  return AddTailNoThrow(*this, definition);
}

CMenuDef* CMenuDefList::FindDefinition(std::string_view name) const {
  for (POSITION pos = GetHeadPosition(); pos;) {
    auto* definition = static_cast<CMenuDef*>(GetNext(pos));
    if (definition->GetName() == name) return definition;
  }
  return nullptr;
}

bool CMenuDefList::HasDefinition(const void* handle) const {
  for (POSITION pos = GetHeadPosition(); pos;) {
    if (GetNext(pos) == handle) return true;
  }
  return false;
}

}  // namespace zarn
