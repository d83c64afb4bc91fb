// CAnimation: the ANIMATION drawable, a short clip played by a 24 by 24 control in each
// diagram view that shows the instance, with a repeat count kept in the project.
#pragma once

#include <cstdint>

#include "diagram/WindowDrawable.h"

namespace zarn {

class CAnimation final : public CWindowDrawable, public IAnimationInstance {
 public:
  static constexpr int kControlSize = 24;

  // The count is the type's Loop. Throws as CDrawable's constructor does.
  CAnimation(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner);

  // The stored count; -1 plays forever.
  std::int32_t GetLooping() const override { return looping_; }
  // Stores the count and restarts every control of the instance with it.
  void SetLooping(std::int32_t count) override;
  // When Visible, in a view: places the view's control at the top-left corner, or makes one
  // and plays the type's clip. A positive count plays once per instance: the controls of
  // later views start with 0. The stored count stays as it is, so showing a diagram never
  // changes the project.
  void Draw(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy);
  void ShowAnimation(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) override {
    Draw(dc, zoom, dx, dy);
  }

  // The drawable's record, then looping (32 bits).
  void SerializeBinary(CDataStream& stream) override;
  // " looping" before the drawable's attributes.
  void SerializeXml(CXmlStream& stream) override;

 private:
  int Clip() const;
  // The count a new control starts with.
  std::int32_t StartingCount() const { return played_ ? 0 : looping_; }

  std::int32_t looping_;
  // Run-time only: a control has played the positive count.
  bool played_ = false;
};

}  // namespace zarn
