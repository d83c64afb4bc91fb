// ANIMATION types: their defaults, the control their instances show, and the accessors of the
// animation rows.
#include "diagram/MetaAnimation.h"

#include <cstring>
#include <utility>

#include "diagram/Drawable.h"
#include "diagram/DrawableKindSeams.h"
#include "model/KindInstanceSeams.h"

namespace zarn {
namespace {

IAnimationInstance* AnimationOf(CInstance* instance) {
  return dynamic_cast<IAnimationInstance*>(instance);
}

}  // namespace

CMetaAnimation::CMetaAnimation(std::string typeName, CMetaType* parentType,
                               IMetaModel* metaModel, CPropertyTable* predefinedTable)
    : CMetaWindowDrawable(std::move(typeName), parentType, metaModel, predefinedTable,
                          ANIMATION) {
  if (const auto* parent = dynamic_cast<const CMetaAnimation*>(parentType)) {
    repeatCount_ = parent->repeatCount_;
    clip_ = parent->clip_;
  }
  // After the copy: a parent whose script allowed the mouse does not pass that on.
  ClearMouseFlags();
}

CInstance* CMetaAnimation::CreateInstance(CInstance* parent, CInstance* home) {
  return MakeKindInstance(*this, parent, home);
}

void CMetaAnimation::DrawInstance(CDrawable& drawable, CDC& dc, float zoom, std::int32_t dx,
                                  std::int32_t dy) {
  if (IAnimationInstance* animation = AnimationOf(&drawable))
    animation->ShowAnimation(dc, zoom, dx, dy);
}

error_t CMetaAnimation::InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                                       CInstance* instance, bool set) {
  using A = PropertyAccessor;
  static constexpr KindAccessor<CMetaAnimation> kRows[] = {
      {A::kAnimationLoop, &CMetaAnimation::AccessLoop},
      {A::kAnimationAnimation, &CMetaAnimation::AccessAnimation},
  };
  if (definition.IsBuiltin()) {
    if (const auto member = FindKindAccessor<CMetaAnimation>(kRows, definition.GetAccessor()))
      return (this->*member)(value, set, instance);
  }
  return CMetaWindowDrawable::InvokeAccessor(definition, value, instance, set);
}

error_t CMetaAnimation::AccessLoop(CScriptValue& value, bool set, CInstance* instance) {
  IAnimationInstance* animation = nullptr;
  if (instance != nullptr && (animation = AnimationOf(instance)) == nullptr)
    return ERR_ILLEGAL_TYPE;
  if (!set) return PutInteger(value, animation ? animation->GetLooping() : repeatCount_);
  if (animation)
    animation->SetLooping(value.GetInteger());
  else
    repeatCount_ = value.GetInteger();
  return ERR_NONE;
}

// The clip is chosen by name on the type only; an unknown name keeps the clip and still
// succeeds. On an instance the name is not kept.
error_t CMetaAnimation::AccessAnimation(CScriptValue& value, bool set, CInstance* instance) {
  if (instance != nullptr) {
    if (set) return ERR_SET_CONSTANT_PROPERTY;
    return PutText(value, std::string());
  }
  if (!set) return ERR_NONE;
  const char* name = value.GetString();
  if (std::strcmp(name, "warning") == 0)
    clip_ = kWarningClip;
  else if (std::strcmp(name, "stop") == 0)
    clip_ = kStopClip;
  return ERR_NONE;
}

}  // namespace zarn
