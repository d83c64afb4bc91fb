// CFormNode: the run-time node of one item of an open form, holding the item's control window
// and its live colours, which the form view and the controls paint with. The tree of nodes,
// its walks and its layout are CFormContainerNode's.
#pragma once

#include "platform/GdiObject.h"
#include "platform/Object.h"

namespace zarn {

class CFormContainerNode;
class CFormItem;
class IControlWindow;

class CFormNode : public CObject {
 public:
  // The live colours start as the item's.
  CFormNode(CFormItem* item, IControlWindow* control);

  // The definition (not owned); null for none.
  CFormItem* GetItem() const { return item_; }
  // The item's window: for the form window the form view itself. Null for none.
  IControlWindow* GetControl() const { return control_; }
  CFormContainerNode* GetParent() const { return parent_; }

  COLORREF GetFg() const { return fg_; }
  COLORREF GetBg() const { return bg_; }
  // Store the live colour and repaint the control, its background erased.
  void SetFg(COLORREF colour);
  void SetBg(COLORREF colour);

 private:
  // The container node sets it when it takes the node.
  friend class CFormContainerNode;
  void SetParent(CFormContainerNode* parent) { parent_ = parent; }

  COLORREF bg_ = 0;
  COLORREF fg_ = 0;
  CFormContainerNode* parent_ = nullptr;
  CFormItem* item_;
  IControlWindow* control_;
};

}  // namespace zarn
