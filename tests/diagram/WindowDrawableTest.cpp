// Window drawables: one control per view for buttons, embedded forms and animations, placed
// in the view's pixels, hidden per view, and gone with the drawable or the view; the
// animation's repeat count and its stored forms.
#include "diagram/WindowDrawable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DrawableStreams.h"
#include "MetaTypesFixture.h"
#include "diagram/Animation.h"
#include "diagram/MetaAnimation.h"
#include "diagram/MetaWindowDrawable.h"
#include "model/define/DefinitionFakes.h"
#include "platform/Document.h"
#include "support/RecordingDC.h"
#include "support/XmlElementBody.h"

namespace zarn::testing {
namespace {

// Drives window drawables against fake views that record what becomes of their controls. A drawing
// through a ViewDC names a FakeHost as owner view; the drawable asks it for a control the first
// time, registers with it, and later reuses that control. A fake control enters its host's live
// list when made and leaves it in its destructor, so an empty list proves deletion. A host deletes
// no control itself: when it ends, it asks the registered drawables to do so.
class FakeHost;

// A control that tells its host when it goes.
template <class Interface>
class FakeControl : public Interface {
 public:
  // Constructor and destructor are defined after FakeHost, because the destructor uses the host's
  // live list and needs the complete class.
  FakeControl(FakeHost& host, const CRect& rect);
  ~FakeControl() override;
  CRect GetWindowRect() const override { return rect; }
  // Counts a call even when the place is the same, so a count of 0 shows that the drawable did not
  // ask for a move at all.
  void MoveWindow(const CRect& to) override {
    rect = to;
    ++moves;
  }
  bool IsWindowVisible() const override { return visible; }
  void ShowWindow(bool show) override { visible = show; }

  FakeHost& host;
  CRect rect;
  bool visible = true;
  int moves = 0;
};

struct FakeButton final : FakeControl<IDrawableControl> {
  FakeButton(FakeHost& host, const CRect& rect, int id, std::string caption)
      : FakeControl(host, rect), id(id), caption(std::move(caption)) {}
  int id;
  std::string caption;
};

struct FakeForm final : FakeControl<IEmbeddedFormControl> {
  using FakeControl::FakeControl;
  void SetModalFrameStyle() override { ++styled; }
  void CloseForm() override;
  int styled = 0;
};

struct FakeAnimationControl final : FakeControl<IAnimationControl> {
  using FakeControl::FakeControl;
  // Calls are kept in order, as one control can be started more than once; the last entry is the
  // latest start.
  void Play(int clip, std::int32_t count) override { plays.push_back({clip, count}); }
  std::vector<std::pair<int, std::int32_t>> plays;
};

// A diagram view as the drawables see it: it makes fake controls and keeps the drawables
// registered with it.
class FakeHost final : public IDocumentView, public IDrawableControlHost {
 public:
  FakeHost() = default;
  // As the diagram view does when it closes.
  ~FakeHost() override {
    // A copy, because DestroyControl leads back to RemoveWindowDrawable, which would change the
    // list under the loop.
    const std::vector<CDrawable*> drawables = registered;
    for (CDrawable* drawable : drawables) drawable->DestroyControl(this);
  }
  void OnUpdate(IDocumentView*, long, CObject*) override {}
  IDrawableControl* CreateButton(int id, const std::string& caption, const CRect& rect) override {
    return Made(new FakeButton(*this, rect, id, caption));
  }
  IAnimationControl* CreateAnimation(int, const CRect& rect) override {
    return Made(new FakeAnimationControl(*this, rect));
  }
  IEmbeddedFormControl* CreateEmbeddedForm(CObject& form, CWindowDrawable& drawable,
                                           const CRect& rect) override {
    // Recorded before the answer, so a request refused with null still shows in the list.
    embedded.push_back({&form, &drawable});
    return makesForms ? Made(new FakeForm(*this, rect)) : nullptr;
  }
  void AddWindowDrawable(CDrawable* drawable) override { registered.push_back(drawable); }
  void RemoveWindowDrawable(CDrawable* drawable) override { std::erase(registered, drawable); }

  // Expects exactly one live control. With none, or one of another class, the result is null and a
  // caller that goes on to use it would crash.
  template <class Control>
  Control* Only() const {
    EXPECT_EQ(live.size(), 1u);
    return live.empty() ? nullptr : dynamic_cast<Control*>(live.front());
  }

  // Controls made and not yet deleted; the host does not own them.
  std::vector<IDrawableControl*> live;
  std::vector<CDrawable*> registered;
  std::vector<std::pair<CObject*, CWindowDrawable*>> embedded;
  int formsClosed = 0;
  bool makesForms = true;

 private:
  template <class Control>
  Control* Made(Control* control) {
    live.push_back(control);
    return control;
  }
};

template <class Interface>
FakeControl<Interface>::FakeControl(FakeHost& host, const CRect& rect) : host(host), rect(rect) {}
template <class Interface>
FakeControl<Interface>::~FakeControl() {
  // The list holds IDrawableControl pointers, so the control is looked up by that base's address.
  std::erase(host.live, static_cast<IDrawableControl*>(this));
}
// Counts without deleting the control, so that closing a form and deleting its frame can be
// checked separately.
void FakeForm::CloseForm() { ++host.formsClosed; }

// A view's paint context: one pixel a unit, scrolled by (scrollX, scrollY) pixels.
struct ViewDC {
  // At 254 pixels an inch, MM_LOMETRIC's tenths of a millimetre are one pixel each. Scrolling by
  // 50 puts the viewport origin at -50, so a point at 100 appears at pixel 50.
  ViewDC(FakeHost& host, int scrollX = 0, int scrollY = 0) : dc(254) {
    dc.SetMapMode(MM_LOMETRIC);
    dc.SetViewportOrg(-scrollX, -scrollY);
    // The owner view tells a drawable which view it is drawn in, and so which host to ask for its
    // control.
    dc.SetOwnerView(&host);
  }
  RecordingDC dc;
};

class WindowDrawableTest : public MetaTypesFixture {
 protected:
  // Done in the body, before the members are destroyed, so the global setting does not point to a
  // dead forms object.
  ~WindowDrawableTest() override { SetFormDefinitions(previousForms_); }

  template <class Drawable>
  Drawable& New(CMetaType& type, CIntRect rect) {
    auto& drawable = Add<Drawable>(type);
    drawable.SetRect(rect);
    return drawable;
  }
  void Draw(CMetaDrawable& type, CDrawable& drawable, FakeHost& host, float zoom = 1.0f,
            int scrollX = 0, int scrollY = 0) {
    ViewDC view(host, scrollX, scrollY);
    type.DrawInstance(drawable, view.dc, zoom, 0, 0);
  }
  // Deletes a drawable of the diagram as the purge does.
  void Delete(CDrawable& drawable) {
    // Taken out first, or the diagram would keep a pointer to a deleted drawable. The caller's
    // reference is dead afterwards.
    diagram->RemoveAt(diagram->Find(&drawable));
    delete &drawable;
  }
  CMetaForm& FormType() {
    auto& type = Make<CMetaForm>("FORM", "Embedded");
    auto* form = new FakeFormItem("Panel", FORM_ITEM_WINDOW);
    model.GetUserForms().AddTail(form);
    CScriptValue oid;
    // The Form property takes the form object itself, wrapped as an OID value, not its name.
    oid.SetOid(form);
    EXPECT_EQ(model.SetTypeProperty(&type, "Form", oid), ERR_NONE);
    return type;
  }
  // A new animation type of its own name.
  CMetaAnimation& AnimationType(std::int32_t loop) {
    const std::string name = "Spinner" + std::to_string(++animationTypes_);
    auto& type = Make<CMetaAnimation>("ANIMATION", name.c_str());
    CScriptValue count;
    count.SetInteger(loop);
    // Set before an instance is made, as a new instance starts with its type's count.
    EXPECT_EQ(model.SetTypeProperty(&type, "Loop", count), ERR_NONE);
    return type;
  }

  CMetaWinButton& buttonType = Make<CMetaWinButton>("WIN_BUTTON", "Go");
  // As members of the derived class the hosts go before the base fixture with its diagram, so the
  // drawables still exist when a host asks them to drop their controls.
  FakeHost first;
  FakeHost second;
  FakeForms forms;

 private:
  // Members are initialised in the order of declaration, so forms exists before its address is
  // handed over. The definitions replaced here are kept for the destructor.
  IFormDefinitions* previousForms_ = SetFormDefinitions(&forms);
  int animationTypes_ = 0;
};

TEST_F(WindowDrawableTest, EachViewGetsItsOwnButtonAndBothGoWithTheInstance) {
  auto& button = New<CWinButton>(buttonType, {100, 200, 400, 350});
  button.SetName("Start");
  Draw(buttonType, button, first);
  Draw(buttonType, button, second, 1.0f, 50, 20);

  FakeButton* one = first.Only<FakeButton>();
  FakeButton* two = second.Only<FakeButton>();
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->caption, "Start");
  EXPECT_EQ(one->id, CWindowDrawable::kControlId);
  // y grows downward on the screen; the scroll origin moves the second view's button.
  EXPECT_EQ(one->rect, (CRect{100, 200, 400, 350}));
  // The scroll is taken off both corners: 100 - 50 = 50 and 200 - 20 = 180, 400 - 50 = 350 and 350
  // - 20 = 330.
  EXPECT_EQ(two->rect, (CRect{50, 180, 350, 330}));
  EXPECT_EQ(button.FindControl(&first), one);
  EXPECT_EQ(first.registered, (std::vector<CDrawable*>{&button}));
  EXPECT_EQ(second.registered, (std::vector<CDrawable*>{&button}));

  // Drawn again, the same button stays where it is.
  Draw(buttonType, button, first);
  EXPECT_EQ(first.Only<FakeButton>(), one);
  // An unchanged rectangle must not even lead to a MoveWindow call.
  EXPECT_EQ(one->moves, 0);

  // Deletion has to clear both hosts: one that stayed registered would call a dead drawable when
  // the host itself is destroyed.
  Delete(button);
  EXPECT_TRUE(first.live.empty());
  EXPECT_TRUE(second.live.empty());
  EXPECT_TRUE(first.registered.empty());
  EXPECT_TRUE(second.registered.empty());
}

TEST_F(WindowDrawableTest, AZoomHidesTheButtonInThatViewOnlyUntilTheNextDrawing) {
  auto& button = New<CWinButton>(buttonType, {100, 200, 400, 350});
  Draw(buttonType, button, first);
  Draw(buttonType, button, second);
  // What a zoom asks of every drawable of the diagram.
  button.HideControls(&first);
  ASSERT_FALSE(first.Only<FakeButton>()->visible);
  EXPECT_TRUE(second.Only<FakeButton>()->visible);

  // At zoom 2 the rectangle doubles to (200, 400, 800, 700), and the drawing shows the hidden
  // button again. Only also proves that no second button was made for the new size.
  Draw(buttonType, button, first, 2.0f);
  FakeButton* zoomed = first.Only<FakeButton>();
  EXPECT_TRUE(zoomed->visible);
  EXPECT_EQ(zoomed->rect, (CRect{200, 400, 800, 700}));
  EXPECT_EQ(second.Only<FakeButton>()->rect, (CRect{100, 200, 400, 350}));
}

TEST_F(WindowDrawableTest, HidingAndDestroyingAnswerOnlyForViewsThatHoldAControl) {
  auto& button = New<CWinButton>(buttonType, {0, 0, 10, 10});
  // No control exists for this view yet: hiding answers false and destroying does nothing, so a
  // view may ask without checking first.
  EXPECT_FALSE(button.HideControl(&first));
  button.DestroyControl(&first);
  Draw(buttonType, button, first);
  EXPECT_FALSE(button.HideControl(&second));
  EXPECT_TRUE(button.HideControl(&first));

  // The view going: only its control and registration go.
  Draw(buttonType, button, second);
  button.DestroyControl(&first);
  EXPECT_TRUE(first.live.empty());
  EXPECT_TRUE(first.registered.empty());
  EXPECT_EQ(button.FindControl(&first), nullptr);
  EXPECT_NE(button.FindControl(&second), nullptr);
}

TEST_F(WindowDrawableTest, ContextsOfNoViewAndInvisibleDrawablesMakeNoControls) {
  auto& button = New<CWinButton>(buttonType, {0, 0, 10, 10});
  RecordingDC printer;
  buttonType.DrawInstance(button, printer, 1.0f, 0, 0);
  // A view that cannot host controls, as an image export's owner would be.
  struct PlainView final : IDocumentView {
    void OnUpdate(IDocumentView*, long, CObject*) override {}
  } plain;
  // PlainView is a document view but no IDrawableControlHost, so having an owner view is not
  // enough for a control to be made.
  printer.SetOwnerView(&plain);
  buttonType.DrawInstance(button, printer, 1.0f, 0, 0);
  EXPECT_EQ(button.GetControlCount(), 0u);

  button.SetFlag(kDrawableVisible, false);
  Draw(buttonType, button, first);
  EXPECT_TRUE(first.live.empty());
}

TEST_F(WindowDrawableTest, AMovedFormDrawableMovesItsFrameInEveryViewOnTheNextDrawing) {
  CMetaForm& type = FormType();
  auto& panel = New<CFormDrawable>(type, {100, 100, 300, 200});
  Draw(type, panel, first);
  Draw(type, panel, second);
  ASSERT_EQ(first.embedded.size(), 1u);
  EXPECT_EQ(first.embedded[0], (std::pair<CObject*, CWindowDrawable*>{type.GetForm(), &panel}));

  panel.MoveTo(500, 400);
  // Hidden by hand, to see that the next drawing shows a frame again as well as moving it.
  second.Only<FakeForm>()->visible = false;
  Draw(type, panel, first);
  Draw(type, panel, second);
  for (FakeHost* host : {&first, &second}) {
    FakeForm* frame = host->Only<FakeForm>();
    // The move keeps the size of 200 by 100, hence the right edge at 700 and the bottom at 500.
    EXPECT_EQ(frame->rect, (CRect{500, 400, 700, 500}));
    // Two drawings give one move and one styling: a frame is made at its place and styled then,
    // and is moved only once its rectangle has changed.
    EXPECT_EQ(frame->moves, 1);
    EXPECT_EQ(frame->styled, 1);
    EXPECT_TRUE(frame->visible);
  }
  EXPECT_EQ(first.embedded.size(), 1u);
}

TEST_F(WindowDrawableTest, FormsAreClosedWithTheDrawableAndAFormViewGoingLeavesTheMap) {
  CMetaForm& type = FormType();
  auto& panel = New<CFormDrawable>(type, {0, 0, 100, 100});
  // The host now answers null. The drawable must not register for a control it did not get, and
  // has to ask again at the next drawing.
  first.makesForms = false;
  Draw(type, panel, first);
  EXPECT_EQ(panel.GetControlCount(), 0u);
  EXPECT_TRUE(first.registered.empty());

  first.makesForms = true;
  Draw(type, panel, first);
  Draw(type, panel, second);
  // The first view's form goes by itself (its frame closed): the drawable forgets it.
  IDrawableControl* leaving = first.Only<FakeForm>();
  // The drawable has to drop the pointer before the control is deleted, or it would hold a dead
  // one. RemoveControl does not close the form, so this host's count is still 0 at the end.
  panel.RemoveControl(leaving);
  delete leaving;
  EXPECT_EQ(panel.FindControl(&first), nullptr);
  EXPECT_TRUE(first.registered.empty());
  EXPECT_FALSE(panel.HideControl(&first));

  Delete(panel);
  EXPECT_EQ(second.formsClosed, 1);
  EXPECT_EQ(first.formsClosed, 0);
  EXPECT_TRUE(second.live.empty());
  EXPECT_TRUE(second.registered.empty());
}

TEST_F(WindowDrawableTest, AFormTypeWithoutAFormEmbedsNothing) {
  auto& type = Make<CMetaForm>("FORM", "Bare");
  auto& panel = New<CFormDrawable>(type, {0, 0, 100, 100});
  Draw(type, panel, first);
  // Since even refused requests are recorded, an empty list means that the host was not asked at
  // all.
  EXPECT_TRUE(first.embedded.empty());
}

TEST_F(WindowDrawableTest, APositiveCountPlaysInTheFirstViewOnlyAndMinusOneEverywhere) {
  // A positive count is used up by the first view that shows the animation, and the second starts
  // with 0; -1 is not used up and reaches both. A count of 0 still makes a control and calls Play.
  const struct {
    std::int32_t loop;
    std::int32_t firstPlays;
    std::int32_t secondPlays;
  } cases[] = {{3, 3, 0}, {1, 1, 0}, {-1, -1, -1}, {0, 0, 0}};
  for (const auto& c : cases) {
    // New hosts for each case, so that Only finds just the control of this case.
    FakeHost one, two;
    CMetaAnimation& type = AnimationType(c.loop);
    auto& animation = New<CAnimation>(type, {100, 200, 110, 210});
    ASSERT_EQ(animation.GetLooping(), c.loop);
    Draw(type, animation, one);
    Draw(type, animation, two);
    EXPECT_EQ(one.Only<FakeAnimationControl>()->plays,
              (std::vector<std::pair<int, std::int32_t>>{{214, c.firstPlays}}))
        << c.loop;
    EXPECT_EQ(two.Only<FakeAnimationControl>()->plays,
              (std::vector<std::pair<int, std::int32_t>>{{214, c.secondPlays}}))
        << c.loop;
    // The project keeps its count whatever the views played.
    EXPECT_EQ(animation.GetLooping(), c.loop);
    // The property must also give the project's count, not what is left to play.
    CScriptValue loop;
    ASSERT_EQ(animation.GetPropertyValue("Loop", loop), ERR_NONE);
    EXPECT_EQ(loop.GetInteger(), c.loop);
    Delete(animation);
    EXPECT_TRUE(one.live.empty() && two.live.empty());
  }
}

TEST_F(WindowDrawableTest, TheControlSitsAtTheTopLeftAndLoopRestartsEveryControl) {
  CMetaAnimation& type = AnimationType(2);
  // The type's Animation value chooses the clip: "stop" gives 216 below, while the test above,
  // which leaves it alone, sees 214.
  ASSERT_EQ(model.SetTypeProperty(&type, "Animation", Text("stop")), ERR_NONE);
  auto& parent = New<CWinButton>(buttonType, {1000, 500, 2000, 1500});
  auto* animation = dynamic_cast<CAnimation*>(type.CreateInstance(&parent, diagram.get()));
  ASSERT_NE(animation, nullptr);
  parent.AddTail(animation);
  animation->SetRect({10, 20, 400, 400});
  Draw(type, *animation, first, 2.0f, 100, 0);
  FakeAnimationControl* control = first.Only<FakeAnimationControl>();
  // The parent's and the animation's origins add up to (1010, 520). Doubled that is (2020, 1040),
  // and less 100 of scroll (1920, 1040). The control is 24 pixels square at either zoom, whatever
  // the size of the rectangle.
  EXPECT_EQ(control->rect, (CRect{1920, 1040, 1944, 1064}));

  Draw(type, *animation, first, 1.0f);
  EXPECT_EQ(control->rect, (CRect{1010, 520, 1034, 544}));
  Draw(type, *animation, second);
  // Setting the row on the instance starts both existing controls with the full 5, so here a
  // positive count is not limited to one view.
  ASSERT_EQ(animation->SetPropertyValue("Loop", Integer(5)), ERR_NONE);
  const std::pair<int, std::int32_t> restart{216, 5};
  EXPECT_EQ(control->plays.back(), restart);
  EXPECT_EQ(second.Only<FakeAnimationControl>()->plays.back(), restart);
  EXPECT_EQ(animation->GetLooping(), 5);
  // The restart played the count: a third view starts with 0.
  FakeHost third;
  Draw(type, *animation, third);
  EXPECT_EQ(third.Only<FakeAnimationControl>()->plays.back(), (std::pair<int, std::int32_t>{216, 0}));
}

TEST_F(WindowDrawableTest, AnAnimationShownInViewsIsSavedAndReadBackWithItsLoop) {
  CMetaAnimation& type = AnimationType(3);
  auto& animation = New<CAnimation>(type, {10, 20, 30, 40});
  // Shown in two views before it is stored: the count has then been played, yet the record must
  // still hold 3.
  Draw(type, animation, first);
  Draw(type, animation, second);

  const std::vector<unsigned char> stored = StoredBinary(animation);
  // This type's count is 1, so a 3 read back can only come from the record.
  auto& read = New<CAnimation>(AnimationType(1), {});
  ASSERT_EQ(LoadBinary(read, stored), ERR_NONE);
  EXPECT_EQ(read.GetLooping(), 3);
  EXPECT_EQ(read.GetRect(), (CIntRect{10, 20, 30, 40}));
  // A read instance plays its count again in the first view that shows it.
  FakeHost third;
  Draw(type, read, third);
  EXPECT_EQ(third.Only<FakeAnimationControl>()->plays.back().second, 3);

  // The record is the drawable's followed by the count.
  auto& plain = New<CWinButton>(buttonType, {10, 20, 30, 40});
  // With the same name and rectangle, the two records should differ only by what an animation
  // adds.
  plain.SetName(animation.GetName());
  const std::vector<unsigned char> drawableOnly = StoredBinary(plain);
  ASSERT_EQ(stored.size(), drawableOnly.size() + 4);
  // The count takes four bytes, lowest first, so 3 is stored as 3, 0, 0, 0.
  EXPECT_EQ(std::vector<unsigned char>(stored.end() - 4, stored.end()),
            (std::vector<unsigned char>{3, 0, 0, 0}));
}

TEST_F(WindowDrawableTest, TheXmlFormWritesLoopingFirstAndReadsItBack) {
  CMetaAnimation& type = AnimationType(-1);
  auto& animation = New<CAnimation>(type, {10, 20, 30, 40});
  const std::string body = XmlBody(animation);
  // Searching backward from position 0 can match only at the very start, so this checks the
  // beginning of the body.
  EXPECT_EQ(body.rfind(" looping=\"-1\" x1=", 0), 0u) << body;
  auto& read = New<CAnimation>(AnimationType(1), {});
  ASSERT_EQ(ReadXmlBody(read, body), ERR_NONE);
  // The type of the read instance has a count of 1, so -1 shows that the attribute was taken over
  // with its sign.
  EXPECT_EQ(read.GetLooping(), -1);
  EXPECT_EQ(read.GetRect(), (CIntRect{10, 20, 30, 40}));
}

}  // namespace
}  // namespace zarn::testing
