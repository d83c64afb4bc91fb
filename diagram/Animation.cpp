// Animations: their count, the control each view shows, and their stored forms.
#include "diagram/Animation.h"

#include "base/DataStream.h"
#include "base/XmlStream.h"
#include "diagram/MetaAnimation.h"
#include "model/InstanceXml.h"

namespace zarn {

// Plays a type's clip through one control per view, made only when that view first draws the
// instance. Draw moves the view's control if it has one and otherwise creates and starts it, while
// SetLooping restarts those that already exist. Both share played_: once a control has been given
// a positive count, later controls start with 0, until a count is set or loaded again.
CAnimation::CAnimation(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner)
    : CWindowDrawable(metaType, parent, owner), looping_(1) {
  if (const auto* type = dynamic_cast<const CMetaAnimation*>(metaType))
    looping_ = type->GetRepeatCount();
}

int CAnimation::Clip() const {
  const auto* type = dynamic_cast<const CMetaAnimation*>(GetMetaType());
  return type != nullptr ? type->GetAviId() : CMetaAnimation::kWarningClip;
}

void CAnimation::SetLooping(std::int32_t count) {
  looping_ = count;
  // Cleared before the loop, so with no control open a positive count is still due and the first
  // control Draw makes will play it.
  played_ = false;
  for (const auto& [view, mapping] : Controls()) {
    if (auto* control = dynamic_cast<IAnimationControl*>(mapping.control.get())) {
      control->Play(Clip(), count);
      played_ = count > 0;
    }
  }
}

void CAnimation::Draw(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) {
  if (!HasFlag(kDrawableVisible)) return;
  IDrawableControlHost* host = HostOf(dc);
  if (host == nullptr) return;
  std::int32_t ox = 0;
  std::int32_t oy = 0;
  GetParentOffset(ox, oy);
  const CIntRect own = GetRect();
  const CPoint corner = dc.LPtoDP(
      CPoint{ModelToLogicalX(static_cast<std::int64_t>(dx) + ox + own.left, zoom),
             ModelToLogicalY(static_cast<std::int64_t>(dy) + oy + own.top, zoom)});
  // Only the corner follows the zoom; the size is added in device units. A corner at 100, 50 gives
  // 100, 50, 124, 74 at every zoom.
  const CRect rect{corner.x, corner.y, corner.x + kControlSize, corner.y + kControlSize};
  if (IDrawableControl* control = FindControl(dc.GetOwnerView())) {
    PlaceControl(*control, rect);
    return;
  }
  IAnimationControl* control = host->CreateAnimation(kControlId, rect);
  if (control == nullptr) return;
  // A control that was not added has no other owner here, so it is deleted.
  if (!AddControl(dc.GetOwnerView(), control)) {
    delete control;
    return;
  }
  control->Play(Clip(), StartingCount());
  // A count of -1 leaves played_ false, so the controls of later views also start with -1.
  if (looping_ > 0) played_ = true;
}

void CAnimation::SerializeBinary(CDataStream& stream) {
  CDrawable::SerializeBinary(stream);
  if (stream.IsStoring()) {
    stream.WriteInt(looping_);
    return;
  }
  looping_ = stream.ReadInt();
  played_ = false;
}

void CAnimation::SerializeXml(CXmlStream& stream) {
  if (stream.IsStoring()) {
    WriteXmlSigned(stream, "looping", looping_);
  } else {
    ReadXmlDecimalAttribute(stream, "looping", looping_);
    played_ = false;
  }
  CDrawable::SerializeXml(stream);
}

}  // namespace zarn
