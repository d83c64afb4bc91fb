// Form containers: the child list, its searches and the building of an open form.
#include "forms/FormContainer.h"

#include <new>
#include <utility>

#include "forms/FormNode.h"
#include "platform/ControlWindow.h"

namespace zarn {
namespace {

// Keeps the ordered children of a form item and turns that list, level by level, into the windows
// and nodes of an open form. AddChild fills the list and counts sheets; that count later makes
// MakeNode choose between a tab control and a plain window. CreateWindows makes its own node
// first, hangs it under its parent's, then walks the children, calling itself for containers and
// making leaf nodes for the rest. One id counter runs through the whole recursion, while the
// origin grows by each container's corner.
CFormContainer* AsContainer(CFormItem& item) { return dynamic_cast<CFormContainer*>(&item); }

CRect Offset(CRect box, CPoint origin) {
  return {box.left + origin.x, box.top + origin.y, box.right + origin.x, box.bottom + origin.y};
}

}  // namespace

CFormContainer::CFormContainer(CMetaModel* owner, std::string name, form_item_kind_t kind)
    : CFormItem(owner, std::move(name), kind) {}

CFormContainer::~CFormContainer() = default;

bool CFormContainer::AddChild(std::unique_ptr<CFormItem>& item) {
  try {
    children_.push_back(std::move(item));
  } catch (const std::bad_alloc&) {
    return false;
  }
  CFormItem& added = *children_.back();
  // The container's state goes in first, so that the sheet rule below can override it; the first
  // sheet keeps what it gets here.
  added.SetVisible(IsVisible());
  if (added.GetKind() == FORM_ITEM_SHEET) {
    if (sheetCount_ > 0) added.SetVisible(false);
    ++sheetCount_;
  }
  return true;
}

bool CFormContainer::Contains(const void* item) const {
  for (const auto& child : children_) {
    // Compared by address alone and not dereferenced, so a pointer to an item already deleted may
    // be asked about.
    if (child.get() == item) return true;
    if (const CFormContainer* container = AsContainer(*child)) {
      if (container->Contains(item)) return true;
    }
  }
  return false;
}

int CFormContainer::CountDescendants() const {
  int count = 0;
  for (const auto& child : children_) {
    ++count;
    if (const CFormContainer* container = AsContainer(*child)) {
      count += container->CountDescendants();
    }
  }
  return count;
}

CFormItem* CFormContainer::FindByName(std::string_view name, int* index) const {
  for (const auto& child : children_) {
    if (child->GetName() == name) return child.get();
    // For children A, canvas(B), C a search for B from 0 ends at 2 and one for C at 3. A failed
    // search leaves it raised by CountDescendants.
    if (index != nullptr) ++*index;
    if (const CFormContainer* container = AsContainer(*child)) {
      if (CFormItem* found = container->FindByName(name, index)) return found;
    }
  }
  return nullptr;
}

bool CFormContainer::HasEntry() const {
  for (const auto& child : children_) {
    if (child->GetKind() == FORM_ITEM_ENTRY) return true;
  }
  return false;
}

void CFormContainer::DeleteChildren() {
  children_.clear();
  // A stale count would hide the next first sheet and make MakeNode build a tab control without
  // sheets.
  sheetCount_ = 0;
}

std::unique_ptr<CFormContainerNode> CFormContainer::MakeNode(IControlHost& view, int id,
                                                             CPoint origin) {
  if (GetKind() == FORM_ITEM_WINDOW) return std::make_unique<CFormContainerNode>(this, &view);
  CRect box;
  GetBox(&box);
  box = Offset(box, origin);
  std::unique_ptr<IControlWindow> window;
  if (sheetCount_ > 0) {
    std::unique_ptr<ITabControl> tabs(view.CreateTabControl(box, id + kTabControlIdOffset));
    if (tabs == nullptr) return nullptr;
    int tab = 0;
    for (const auto& child : children_) {
      // Tabs count sheets, not children: button, sheet, sheet gives tabs 0 and 1.
      if (child->GetKind() == FORM_ITEM_SHEET) tabs->InsertTab(tab++, child->GetText());
    }
    window = std::move(tabs);
  } else {
    window.reset(view.CreatePlainWindow(GetText(), box, id + kPlainContainerIdOffset));
    if (window == nullptr) return nullptr;
  }
  return std::make_unique<CFormContainerNode>(this, std::move(window));
}

bool CFormContainer::CreateWindows(IControlHost& view, int& idCounter, CPoint origin,
                                   CFormContainerNode*& node) {
  try {
    CPoint own = origin;
    if (GetKind() != FORM_ITEM_WINDOW) {
      CRect box;
      GetBox(&box);
      own = {origin.x + box.left, origin.y + box.top};
    }
    std::unique_ptr<CFormContainerNode> made = MakeNode(view, idCounter, origin);
    if (made == nullptr) return false;
    // Taken before ownership moves to the caller or the parent node; the children below still need
    // it.
    CFormContainerNode* self = made.get();
    if (GetKind() == FORM_ITEM_WINDOW) {
      node = made.release();
    } else {
      std::unique_ptr<CFormNode> child = std::move(made);
      if (node == nullptr || !node->AddChild(child)) return false;
    }
    // The form window uses up a number too. From 0xC000, an entry gets 0xC001, a canvas with
    // sheets after it 0xC002 + 6144 = 0xD802, and its first sheet 0xC003 + 7168 = 0xDC03.
    ++idCounter;
    for (const auto& item : children_) {
      if (CFormContainer* container = AsContainer(*item)) {
        // A copy, because node is an in-out reference and self must stay put for the children that
        // follow.
        CFormContainerNode* parent = self;
        if (!container->CreateWindows(view, idCounter, own, parent)) {
          return false;
        }
        continue;
      }
      const int id = idCounter++;
      std::unique_ptr<IControlWindow> control(item->CreateControl(view, id, own));
      std::unique_ptr<CFormNode> leaf = std::make_unique<CFormNode>(item.get(), std::move(control));
      if (!self->AddChild(leaf)) return false;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace zarn
