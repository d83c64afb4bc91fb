// CFormNode: the run-time node of one item of an open form, holding the item's control window
// and its live colours, which the form view and the controls paint with. CFormContainerNode
// holds the nodes of a container's children: the tree's walks and its re-layout when the
// form view changes size, following each item's attachment word.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/DC.h"
#include "platform/GdiObject.h"
#include "platform/Object.h"

namespace zarn {

class CFormContainerNode;
class CFormItem;
class CInstance;
class IControlWindow;
class IGridControl;

class CFormNode : public CObject {
 public:
  // The live colours start as the item's. This one does not own control.
  CFormNode(CFormItem* item, IControlWindow* control);
  // This one deletes control with the node, unless the item is the form window (the control
  // is the form view) or a GRID (the grid view goes with the form view's child windows).
  CFormNode(CFormItem* item, std::unique_ptr<IControlWindow> control);
  ~CFormNode() override;
  CFormNode(const CFormNode&) = delete;
  CFormNode& operator=(const CFormNode&) = delete;

  // The definition (not owned); null for none.
  CFormItem* GetItem() const { return item_; }
  // The item's window: for the form window the form view itself. Null for none.
  IControlWindow* GetControl() const { return control_; }
  CFormContainerNode* GetParent() const { return parent_; }
  // The control's dialog id; 0 without a control.
  int GetControlId() const;

  // The item's answers for this node.
  int OnControlEvent(int event);
  bool FireEvent(int event, CInstance* object, bool exchange);
  // Whether the control has been given its object's value by the item's exchange to the form.
  bool HasReceivedValue() const { return receivedValue_; }
  void SetReceivedValue(bool received) { receivedValue_ = received; }

  COLORREF GetFg() const { return fg_; }
  COLORREF GetBg() const { return bg_; }
  // Store the live colour and repaint the control, its background erased.
  void SetFg(COLORREF colour);
  void SetBg(COLORREF colour);

  // Shows or hides the control (a GRID's hosting frame); nothing without a control.
  void Show(bool show);
  void SetFocus();
  // An item that writes into the object (AsRoot) is enabled only while the object is
  // writable; other items are left alone.
  void ApplyReadOnly(bool readOnly);
  // Moves the control after its container went from the design size W0 x H0 to size, by the
  // item's attachment word. A container then gives its own new size back in size.
  void Relayout(int designWidth, int designHeight, CSize& size);

 private:
  // The container node sets it when it takes the node.
  friend class CFormContainerNode;
  void SetParent(CFormContainerNode* parent) { parent_ = parent; }
  // The window that moves and shows: a GRID's hosting frame, else the control.
  IControlWindow* MovingWindow() const;
  // A GRID's grid view; null for every other node.
  IGridControl* Grid() const;
  // What far and ratio edges are measured from: the corner of the window of the container
  // that places this node (a sheet's canvas), 0,0 directly under the form window.
  CPoint ContainerCorner() const;

  COLORREF bg_ = 0;
  COLORREF fg_ = 0;
  CFormContainerNode* parent_ = nullptr;
  CFormItem* item_;
  IControlWindow* control_;
  std::unique_ptr<IControlWindow> ownedControl_;
  // Known from the start, so that a node outliving its item's definition never reads it.
  bool grid_;
  bool receivedValue_ = false;
};

class CFormContainerNode : public CFormNode {
 public:
  using CFormNode::CFormNode;
  // The children go first.
  ~CFormContainerNode() override;

  // Appends node, which this one then owns, and makes this its parent; false, node not taken,
  // when memory runs out.
  bool AddChild(std::unique_ptr<CFormNode>& node);
  void DeleteChildren();
  const std::vector<std::unique_ptr<CFormNode>>& GetChildren() const { return children_; }

  // This node or the first descendant, depth first, whose control has the id; null for none.
  CFormNode* FindById(int id);
  // node when it is this one or a descendant; null otherwise.
  CFormNode* FindNode(const CFormNode* node);
  // The first descendant whose item has the name byte for byte, a child before its own
  // descendants; this node is not compared.
  CFormNode* FindByName(std::string_view name);
  // FireEvent on this node, then on every descendant depth first; the last one's result. A
  // handler may destroy the tree: with goOn, the walk stops (false) as soon as goOn answers
  // false after a handler, touching no node again.
  bool FireEventAll(int event, CInstance* object, bool exchange,
                    const std::function<bool()>& goOn = {});
  // Show on this node and every descendant, except that while showing only the first SHEET
  // child is shown with its contents and the others are left as they are.
  void ShowAll(bool show);
  void ApplyReadOnlyAll(bool readOnly);
  // The SHEET children numbered from 0: the index'th is shown with its contents, the others
  // hidden; other children are untouched.
  void SelectSheet(int index);
  // node's number among the SHEET children; -1 when it is none of them.
  int GetSheetIndex(const CFormNode* node) const;
  // Re-lays the children out after this node's window went from W0 x H0 to W1 x H1.
  void LayoutChildren(int designWidth, int designHeight, int width, int height);

 private:
  std::vector<std::unique_ptr<CFormNode>> children_;
};

}  // namespace zarn
