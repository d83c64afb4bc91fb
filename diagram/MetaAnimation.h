// CMetaAnimation: the meta type of ANIMATION types: the repeat count and the clip that new
// animations play, and the control their instances show in each view.
#pragma once

#include <cstdint>

#include "diagram/MetaWindowDrawable.h"

namespace zarn {

class CMetaAnimation : public CMetaWindowDrawable {
 public:
  // The animation clips a type can play.
  static constexpr int kWarningClip = 214;
  static constexpr int kStopClip = 216;

  // New types, derived ones too, are neither selectable, movable nor resizeable.
  CMetaAnimation(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                 CPropertyTable* predefinedTable);

  // The Loop of new animations; -1 plays forever.
  std::int32_t GetRepeatCount() const { return repeatCount_; }
  // The clip the instances' controls open: kWarningClip or kStopClip.
  int GetAviId() const { return clip_; }

  // Null until the animation instances register their kind's factory.
  CInstance* CreateInstance(CInstance* parent, CInstance* home) override;
  // Creates the instance's control in the view being drawn once, then shows and plays it.
  void DrawInstance(CDrawable& drawable, CDC& dc, float zoom, std::int32_t dx,
                    std::int32_t dy) override;
  error_t InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                         CInstance* instance, bool set) override;

 private:
  error_t AccessLoop(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessAnimation(CScriptValue& value, bool set, CInstance* instance);

  std::int32_t repeatCount_ = 1;
  int clip_ = kWarningClip;
};

}  // namespace zarn
