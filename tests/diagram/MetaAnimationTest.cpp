// Animation meta types: the clip chosen by name, the repeat count, the mouse flags cleared even
// on derived types, and the Loop and Animation rows on an animation, which shows its control
// when drawn.
#include "diagram/MetaAnimation.h"

#include <gtest/gtest.h>

#include <vector>

#include "MetaTypesFixture.h"
#include "support/RecordingDC.h"

namespace zarn::testing {
namespace {

// Takes its count from the type as animations do, and records what its type asks of it.
class FakeAnimation : public CDrawable, public IAnimationInstance {
 public:
  // The cast to a reference throws std::bad_cast if the type is no CMetaAnimation. The count is
  // copied once, here, so changing Loop on the type afterwards does not reach an animation already
  // made.
  FakeAnimation(CMetaType* type, CInstance* parent, IInstanceOwner* owner)
      : CDrawable(type, parent, owner),
        looping(dynamic_cast<const CMetaAnimation&>(*type).GetRepeatCount()) {}
  void ShowAnimation(CDC&, float zoom, std::int32_t dx, std::int32_t dy) override {
    shown.push_back({zoom, dx, dy});
  }
  std::int32_t GetLooping() const override { return looping; }
  // Counts its calls so that a test can tell one restart from none or several. The constructor
  // fills looping directly, so a new animation starts with no restarts.
  void SetLooping(std::int32_t count) override {
    looping = count;
    ++restarts;
  }
  struct Show {
    float zoom;
    std::int32_t dx, dy;
    friend bool operator==(const Show&, const Show&) = default;
  };
  std::int32_t looping;
  int restarts = 0;
  std::vector<Show> shown;
};

// Stands in for the real factory of the ANIMATION kind. The raw pointer it returns is a new object
// that the caller has to place in a tree or delete.
CInstance* MakeFakeAnimation(CMetaType& type, CInstance* parent, CInstance*,
                             IInstanceOwner* owner) {
  return new FakeAnimation(&type, parent, owner);
}

class MetaAnimationTest : public MetaTypesFixture {
 protected:
  // Puts the factory back after every test, which also undoes the null factory one of the tests
  // installs.
  ~MetaAnimationTest() override { SetInstanceFactory(ANIMATION, previous_); }
  // Call this before creating an animation, and once per test: a second call would replace the
  // saved factory with the fake one, and the destructor would then restore the fake.
  void UseFakeAnimations() { previous_ = SetInstanceFactory(ANIMATION, &MakeFakeAnimation); }

 private:
  // Filled at construction, so the destructor has the right factory to restore even in tests that
  // never call UseFakeAnimations.
  InstanceFactory previous_ = GetInstanceFactory(ANIMATION);
};

TEST_F(MetaAnimationTest, ANewTypePlaysTheWarningOnceAndTheMouseLeavesItAlone) {
  auto& type = Make<CMetaAnimation>("ANIMATION", "Spinner");
  EXPECT_EQ(type.GetKind(), ANIMATION);
  EXPECT_EQ(type.GetRepeatCount(), 1);
  EXPECT_EQ(type.GetAviId(), CMetaAnimation::kWarningClip);
  EXPECT_FALSE(type.IsSelectable());
  EXPECT_FALSE(type.IsMoveable());
  EXPECT_FALSE(type.IsResizeable());
  EXPECT_TRUE(type.IsVisible());
}

TEST_F(MetaAnimationTest, TheClipIsChosenByNameAndAnyOtherNameKeepsIt) {
  auto& type = Make<CMetaAnimation>("ANIMATION", "Spinner");
  // The steps build on each other. "other" leaves the initial 214, "stop" moves to 216, "Stop" and
  // the empty name leave 216 standing, and "warning" goes back to 214.
  const struct {
    const char* name;
    int clip;
  } steps[] = {{"other", 214}, {"stop", 216}, {"Stop", 216}, {"", 216}, {"warning", 214}};
  for (const auto& step : steps) {
    // An unmatched name is no error to the caller, so only the clip number shows whether it had an
    // effect.
    EXPECT_EQ(model.SetTypeProperty(&type, "Animation", Text(step.name)), ERR_NONE) << step.name;
    EXPECT_EQ(type.GetAviId(), step.clip) << step.name;
  }
}

TEST_F(MetaAnimationTest, ADerivedTypeTakesClipAndCountButNotTheMouseFlags) {
  auto& stop = Make<CMetaAnimation>("ANIMATION", "Stop");
  ASSERT_EQ(model.SetTypeProperty(&stop, "Animation", Text("stop")), ERR_NONE);
  ASSERT_EQ(model.SetTypeProperty(&stop, "Loop", Integer(-1)), ERR_NONE);
  for (const char* flag : {"Selectable", "Moveable", "Resizeable"})
    ASSERT_EQ(model.SetTypeProperty(&stop, flag, Integer(1)), ERR_NONE) << flag;
  // Proves the flag really is on in the parent; otherwise the derived type's false could simply be
  // inherited.
  ASSERT_TRUE(stop.IsSelectable());

  // Giving a type's name in place of a kind makes the new type a child of that type.
  auto& halt = Make<CMetaAnimation>("Stop", "Halt");
  EXPECT_EQ(halt.GetParentType(), &stop);
  EXPECT_EQ(halt.GetAviId(), CMetaAnimation::kStopClip);
  EXPECT_EQ(halt.GetRepeatCount(), -1);
  EXPECT_FALSE(halt.IsSelectable());
  EXPECT_FALSE(halt.IsMoveable());
  EXPECT_FALSE(halt.IsResizeable());
}

TEST_F(MetaAnimationTest, WithoutItsInstanceClassATypeMakesNoAnimation) {
  auto& type = Make<CMetaAnimation>("ANIMATION", "Spinner");
  SetInstanceFactory(ANIMATION, nullptr);
  EXPECT_EQ(type.CreateInstance(diagram.get(), diagram.get()), nullptr);
}

TEST_F(MetaAnimationTest, OnAnAnimationLoopRestartsItAndAnimationReadsEmpty) {
  UseFakeAnimations();
  auto& type = Make<CMetaAnimation>("ANIMATION", "Spinner");
  // Must come before Add, because the fake reads the type's count in its constructor.
  ASSERT_EQ(model.SetTypeProperty(&type, "Loop", Integer(3)), ERR_NONE);
  auto& animation = Add<FakeAnimation>(type);
  EXPECT_EQ(animation.looping, 3);

  CScriptValue value;
  ASSERT_EQ(animation.GetPropertyValue("Loop", value), ERR_NONE);
  EXPECT_EQ(value.GetInteger(), 3);
  ASSERT_EQ(animation.SetPropertyValue("Loop", Integer(-1)), ERR_NONE);
  EXPECT_EQ(animation.looping, -1);
  EXPECT_EQ(animation.restarts, 1);
  EXPECT_EQ(type.GetRepeatCount(), 3);

  // Moves the type off the warning clip first, so that the refused write of "warning" below would
  // show as 214 if it had gone through.
  ASSERT_EQ(model.SetTypeProperty(&type, "Animation", Text("stop")), ERR_NONE);
  ASSERT_EQ(animation.GetPropertyValue("Animation", value), ERR_NONE);
  EXPECT_STREQ(value.GetString(), "");
  EXPECT_EQ(animation.SetPropertyValue("Animation", Text("warning")), ERR_SET_CONSTANT_PROPERTY);
  EXPECT_EQ(type.GetAviId(), CMetaAnimation::kStopClip);
}

TEST_F(MetaAnimationTest, DrawingAnAnimationShowsItsControl) {
  UseFakeAnimations();
  auto& type = Make<CMetaAnimation>("ANIMATION", "Spinner");
  auto& animation = Add<FakeAnimation>(type);
  RecordingDC dc;
  // Three different values, one of them negative, reveal swapped or dropped arguments. 0.5 is
  // exact in a float, so comparing with == is sound.
  type.DrawInstance(animation, dc, 0.5f, 7, -3);
  EXPECT_EQ(animation.shown, (std::vector<FakeAnimation::Show>{{0.5f, 7, -3}}));

  // A drawable of another class shows nothing and is refused by the rows.
  auto* plain = new CDrawable(&type, diagram.get(), &owner);
  diagram->AddTail(plain);
  type.DrawInstance(*plain, dc, 1.0f, 0, 0);
  CScriptValue value;
  EXPECT_EQ(plain->GetPropertyValue("Loop", value), ERR_ILLEGAL_TYPE);
}

}  // namespace
}  // namespace zarn::testing
