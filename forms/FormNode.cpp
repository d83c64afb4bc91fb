// The run-time nodes of an open form: their walks over the tree and the re-layout.
#include "forms/FormNode.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <utility>

#include "forms/FormItem.h"
#include "platform/ControlWindow.h"
#include "platform/Saturate.h"
#include "script/ScriptValue.h"

namespace zarn {
namespace {

// Runs the live tree of an open form, in which a node joins an item to its control and container
// nodes own their children. Events, visibility, read-only state and searches go down the tree by
// recursion, with leaves handled in the parent's loop. For layout, LayoutChildren gives a child
// the container's design size and present size, Relayout moves the child's window by its
// attachment, and a container's resulting size drives the next level. Sheets have no size of their
// own, so layout passes through them to the canvas's measurements. Handlers may destroy the tree,
// so FireEventAll asks its callback before touching a node again.
bool IsSheet(const CFormNode& node) {
  return node.GetItem() != nullptr && node.GetItem()->GetKind() == FORM_ITEM_SHEET;
}

// One edge of Relayout, measured from the container's corner. Far: it keeps its distance to
// the container's far side; ratio: it keeps its share of the container's size, divided first
// and truncated toward zero.
int FarEdge(int newSize, int designEdge, int designSize, int corner) {
  // With a container designed 200 wide and now 300, a design edge at 180 and a corner at 10, the
  // result is 300 + 180 - 200 + 10 = 290, still 20 short of the far side.
  return SaturateToInt(std::int64_t{newSize} + designEdge - designSize + corner);
}

int RatioEdge(int newSize, int designEdge, int designSize, int corner) {
  // A design edge at 50 of 200 is a share of 0.25; at a new size of 300 that gives 75, and a
  // corner at 10 makes it 85. The corner is added after truncation, so it does not affect the
  // rounding.
  const long double edge =
      std::trunc(static_cast<long double>(designEdge) / designSize * newSize) + corner;
  // Converting a floating value outside int's range is undefined, so the limits are tested before
  // the cast.
  if (edge >= static_cast<long double>(INT32_MAX)) return INT32_MAX;
  if (edge <= static_cast<long double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int>(edge);
}

// The edge by its nibble of the attachment word; unchanged without the far or the ratio bit.
int Edge(int current, unsigned nibble, int newSize, int designEdge, int designSize,
         int corner) {
  // Far wins when both bits are set.
  if ((nibble & ATTACH_FAR) != 0) return FarEdge(newSize, designEdge, designSize, corner);
  // A design size of zero has no share to keep and would divide by zero, so the edge stays where
  // it is.
  if ((nibble & ATTACH_RATIO) != 0 && designSize != 0) {
    return RatioEdge(newSize, designEdge, designSize, corner);
  }
  return current;
}

}  // namespace

// --- A node ---------------------------------------------------------------------------------

CFormNode::CFormNode(CFormItem* item, IControlWindow* control)
    : bg_(item != nullptr ? item->GetBg() : 0),
      fg_(item != nullptr ? item->GetFg() : 0),
      item_(item),
      control_(control),
      grid_(item != nullptr && item->GetKind() == FORM_ITEM_GRID) {}

CFormNode::CFormNode(CFormItem* item, std::unique_ptr<IControlWindow> control)
    : CFormNode(item, control.get()) {
  // The controls of a form window and a grid are not the node's to delete: release gives up
  // ownership while control_, set by the delegated constructor, keeps the pointer. Other controls,
  // also those of a node without an item, die with the node.
  const bool viewOwned = item != nullptr && (item->GetKind() == FORM_ITEM_WINDOW ||
                                             item->GetKind() == FORM_ITEM_GRID);
  if (viewOwned) {
    control.release();
  } else {
    ownedControl_ = std::move(control);
  }
  // The grid reports its events for this node while the node lasts.
  if (IGridControl* grid = Grid()) grid->SetNode(this);
}

// The grid may outlive its node, so it must stop reporting to it. A grid that control_ still
// points to has to be alive at this moment, because Grid() casts it.
CFormNode::~CFormNode() {
  if (IGridControl* grid = Grid()) grid->SetNode(nullptr);
}

IGridControl* CFormNode::Grid() const {
  // Relies on the kind noted at construction, so the destructor can call this without reading the
  // item.
  return grid_ ? dynamic_cast<IGridControl*>(control_) : nullptr;
}

int CFormNode::GetControlId() const { return control_ != nullptr ? control_->GetDlgCtrlID() : 0; }

int CFormNode::OnControlEvent(int event) {
  return item_ != nullptr ? item_->OnControlEvent(event, this) : 0;
}

bool CFormNode::FireEvent(int event, CInstance* object, bool exchange) {
  return item_ != nullptr && item_->FireEvent(event, object, exchange, *this);
}

void CFormNode::SetFg(COLORREF colour) {
  fg_ = colour;
  if (control_ != nullptr) control_->Invalidate(true);
}

void CFormNode::SetBg(COLORREF colour) {
  bg_ = colour;
  if (control_ != nullptr) control_->Invalidate(true);
}

// A grid sits in a frame of its own, and that frame is what must be moved and shown; the result is
// null if the frame is missing.
IControlWindow* CFormNode::MovingWindow() const {
  if (control_ != nullptr && grid_) {
    return control_->GetParentWindow();
  }
  return control_;
}

void CFormNode::Show(bool show) {
  if (IControlWindow* window = MovingWindow()) window->ShowWindow(show);
}

void CFormNode::SetFocus() {
  if (control_ != nullptr) control_->SetFocus();
}

void CFormNode::ApplyReadOnly(bool readOnly) {
  // Only items that write into the object are switched; a control that merely displays is left as
  // it is.
  if (control_ == nullptr || item_ == nullptr || !item_->IsAsRoot()) return;
  CScriptValue enable;
  enable.SetInteger(readOnly ? 0 : 1);
  // Passing the node changes the live control and not the definition; the call is virtual, so a
  // kind can treat "Enable" in its own way.
  item_->Property("Enable", enable, nullptr, this, true);
}

CPoint CFormNode::ContainerCorner() const {
  const CFormNode* container = parent_;
  // A sheet's window has no size and lies at its canvas's corner; the canvas places.
  if (container != nullptr && IsSheet(*container)) container = container->parent_;
  // Directly in the form window edges count from 0,0. In a nested container its corner is added,
  // because the design box is relative to the container while the window rectangles are not.
  if (container == nullptr || container->item_ == nullptr ||
      container->item_->GetKind() == FORM_ITEM_WINDOW || container->control_ == nullptr) {
    return {};
  }
  const CRect rect = container->control_->GetWindowRect();
  return {rect.left, rect.top};
}

void CFormNode::Relayout(int designWidth, int designHeight, CSize& size) {
  IControlWindow* window = MovingWindow();
  if (window == nullptr || item_ == nullptr) return;
  // Starting from the present rectangle is what leaves near edges in place, since Edge returns the
  // current value for them.
  CRect rect = window->GetWindowRect();
  const attach_flags_t attach = item_->GetAttach();
  if (attach != kDefaultAttach) {
    CRect design;
    item_->GetBox(&design);
    const CPoint corner = ContainerCorner();
    // The nibble is shifted down before the test: for 0x2121, the mask leaves 0x0020 and the shift
    // gives 2, far. Here size is still the container's.
    rect.bottom = Edge(rect.bottom, (attach & ATTACH_BOTTOM) >> 4, size.cy, design.bottom,
                       designHeight, corner.y);
    rect.top = Edge(rect.top, attach & ATTACH_TOP, size.cy, design.top, designHeight, corner.y);
    rect.right = Edge(rect.right, (attach & ATTACH_RIGHT) >> 12, size.cx, design.right,
                      designWidth, corner.x);
    rect.left = Edge(rect.left, (attach & ATTACH_LEFT) >> 8, size.cx, design.left, designWidth,
                     corner.x);
    if (item_->GetKind() == FORM_ITEM_GRID) {
      // The frame moves first without repainting, because the grid must fill the client area the
      // frame has after the move.
      window->MoveWindow(rect, false);
      const CRect client = window->GetClientRect();
      control_->MoveWindow(client, true);
    } else {
      window->MoveWindow(rect, true);
    }
  }
  // From here size means this container's own size. It is read back after any move, and also when
  // the container did not move, so the children follow the window's real measurements.
  if (IsFormContainerKind(item_->GetKind())) {
    const CRect now = window->GetWindowRect();
    size = {now.Width(), now.Height()};
  }
}

// --- A container's node ---------------------------------------------------------------------

CFormContainerNode::~CFormContainerNode() { DeleteChildren(); }

bool CFormContainerNode::AddChild(std::unique_ptr<CFormNode>& node) {
  try {
    // If the list cannot grow, push_back leaves node untouched, so the caller still owns it; that
    // is why it is taken by reference.
    children_.push_back(std::move(node));
  } catch (const std::bad_alloc&) {
    return false;
  }
  children_.back()->SetParent(this);
  return true;
}

void CFormContainerNode::DeleteChildren() { children_.clear(); }

CFormNode* CFormContainerNode::FindById(int id) {
  // GetControlId gives 0 for a node without a control, so the control is tested first to keep a
  // search for id 0 from matching it.
  if (GetControl() != nullptr && GetControlId() == id) return this;
  for (const auto& child : children_) {
    if (auto* container = dynamic_cast<CFormContainerNode*>(child.get())) {
      if (CFormNode* found = container->FindById(id)) return found;
    } else if (child->GetControl() != nullptr && child->GetControlId() == id) {
      return child.get();
    }
  }
  return nullptr;
}

// Only addresses are compared and node is never dereferenced, so this can be asked about a node
// that may already be gone.
CFormNode* CFormContainerNode::FindNode(const CFormNode* node) {
  if (node == this) return this;
  for (const auto& child : children_) {
    if (child.get() == node) return child.get();
    if (auto* container = dynamic_cast<CFormContainerNode*>(child.get())) {
      if (CFormNode* found = container->FindNode(node)) return found;
    }
  }
  return nullptr;
}

// The container's own name is not tested. With duplicate names the first in depth-first order
// wins, so a match deep in an earlier child comes before a later sibling.
CFormNode* CFormContainerNode::FindByName(std::string_view name) {
  for (const auto& child : children_) {
    if (child->GetItem() != nullptr && child->GetItem()->GetName() == name) return child.get();
    if (auto* container = dynamic_cast<CFormContainerNode*>(child.get())) {
      if (CFormNode* found = container->FindByName(name)) return found;
    }
  }
  return nullptr;
}

bool CFormContainerNode::FireEventAll(int event, CInstance* object, bool exchange,
                                      const std::function<bool()>& goOn) {
  bool result = FireEvent(event, object, exchange);
  // The handler may have destroyed this node, so goOn must be able to answer without it, and a
  // refusal returns without touching a member. An empty goOn means no check is made.
  if (goOn && !goOn()) return false;
  // By index: after a handler this node is touched only once goOn has vouched for the tree.
  for (std::size_t index = 0; index < children_.size(); ++index) {
    CFormNode* child = children_[index].get();
    if (auto* container = dynamic_cast<CFormContainerNode*>(child)) {
      // A subtree that was stopped returns false just like one without a handler, so goOn is asked
      // again below to tell them apart.
      result = container->FireEventAll(event, object, exchange, goOn);
    } else {
      result = child->FireEvent(event, object, exchange);
    }
    if (goOn && !goOn()) return false;
  }
  // This is the answer of the last node visited, not a summary of the whole walk.
  return result;
}

void CFormContainerNode::ShowAll(bool show) {
  Show(show);
  bool firstSheet = true;
  for (const auto& child : children_) {
    // Only showing is selective; hiding reaches every sheet.
    if (show && IsSheet(*child)) {
      // exchange returns the old value, so the first sheet gets true and later ones false. The
      // flag belongs to this call, so a nested canvas counts its own sheets.
      const bool first = std::exchange(firstSheet, false);
      if (!first) continue;
    }
    if (auto* container = dynamic_cast<CFormContainerNode*>(child.get())) {
      container->ShowAll(show);
    } else {
      child->Show(show);
    }
  }
}

void CFormContainerNode::ApplyReadOnlyAll(bool readOnly) {
  ApplyReadOnly(readOnly);
  for (const auto& child : children_) {
    if (auto* container = dynamic_cast<CFormContainerNode*>(child.get())) {
      container->ApplyReadOnlyAll(readOnly);
    } else {
      child->ApplyReadOnly(readOnly);
    }
  }
}

// index counts sheets only, from 0, skipping other children. An index that matches none hides them
// all, and showing a sheet brings up the first sheet of any canvas inside it.
void CFormContainerNode::SelectSheet(int index) {
  int number = 0;
  for (const auto& child : children_) {
    if (!IsSheet(*child)) continue;
    // Every sheet is a container, so its node is a container's.
    if (auto* sheet = dynamic_cast<CFormContainerNode*>(child.get())) {
      sheet->ShowAll(number == index);
    }
    ++number;
  }
}

// Uses the same numbering as SelectSheet and looks at direct children only; -1 means node is not
// one of the sheets here.
int CFormContainerNode::GetSheetIndex(const CFormNode* node) const {
  int number = 0;
  for (const auto& child : children_) {
    if (!IsSheet(*child)) continue;
    if (child.get() == node) return number;
    ++number;
  }
  return -1;
}

void CFormContainerNode::LayoutChildren(int designWidth, int designHeight, int width,
                                        int height) {
  for (const auto& child : children_) {
    auto* container = dynamic_cast<CFormContainerNode*>(child.get());
    if (container == nullptr) {
      CSize size{width, height};
      child->Relayout(designWidth, designHeight, size);
      continue;
    }
    // A sheet's window has no size: its children lay out against the canvas that holds it.
    if (IsSheet(*container)) {
      // The sheet itself is not moved, and its children get the canvas's numbers unchanged.
      container->LayoutChildren(designWidth, designHeight, width, height);
      continue;
    }
    // Each child gets a fresh copy, because Relayout overwrites size for a container and its
    // siblings still need the original.
    CSize size{width, height};
    container->Relayout(designWidth, designHeight, size);
    CRect design;
    if (container->GetItem() != nullptr) container->GetItem()->GetBox(&design);
    // The next level scales from this container's design box to its new size. A box from 20 to 180
    // in a form widened from 200 to 300, near on the left and far on the right, now spans 20 to
    // 280, so its children go from 160 to 260.
    container->LayoutChildren(design.Width(), design.Height(), size.cx, size.cy);
  }
}

}  // namespace zarn
