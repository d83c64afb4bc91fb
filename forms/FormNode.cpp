// The run-time node of a form item.
#include "forms/FormNode.h"

#include "forms/FormItem.h"
#include "platform/ControlWindow.h"

namespace zarn {

CFormNode::CFormNode(CFormItem* item, IControlWindow* control)
    : bg_(item != nullptr ? item->GetBg() : 0),
      fg_(item != nullptr ? item->GetFg() : 0),
      item_(item),
      control_(control) {}

void CFormNode::SetFg(COLORREF colour) {
  fg_ = colour;
  if (control_ != nullptr) control_->Invalidate(true);
}

void CFormNode::SetBg(COLORREF colour) {
  bg_ = colour;
  if (control_ != nullptr) control_->Invalidate(true);
}

}  // namespace zarn
