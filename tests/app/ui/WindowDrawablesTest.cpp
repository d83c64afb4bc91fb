// Window drawables in the running program offscreen: a button, an embedded form and an
// animation placed from the diagram's palette by clicks, shown as controls in two windows of
// the diagram, hidden and placed again by a zoom, and gone with the windows and the drawables.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <memory>
#include <string>
#include <vector>

#include "app/DocumentSeams.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/MainFrame.h"
#include "app/ui/RunningProgram.h"
#include "app/ui/Startup.h"
#include "app/zARNWin32Doc.h"
#include "diagram/Animation.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramDisplay.h"
#include "diagram/MetaAnimation.h"
#include "diagram/WindowDrawable.h"
#include "diagram/view/DiagramControls.h"
#include "diagram/view/MxDiagramView.h"
#include "forms/view/FormFrames.h"
#include "forms/view/FormWindows.h"
#include "model/MenuDef.h"
#include "platform/qt/CommandRouter.h"

namespace zarn {
namespace {

// Places window drawables in a diagram by clicks on its palette and compares the diagram with the
// widgets in its windows. The fixture writes this definition to a folder, starts the program on
// it, makes a Sheet and opens its first window. Tests then add objects with PlaceWithPalette, open
// a second window, and read the widgets back with In for one viewport or Live for the whole
// application. Much of the work runs from the event loop, so Settle has to come between an action
// and the checks on it, and closed windows need their deferred deletes delivered as well.
constexpr const char* kDefinition = R"(VAR
  OID sheet, go, panel, spinner, form, item, palette;
  INTEGER r;
BEGIN
  palette := create_toolbar("Palette");
  create_toolbar_opt(palette, 2, "New button", "create_via_diagram(this, \"Go\");");
  create_toolbar_opt(palette, 3, "New form", "create_via_diagram(this, \"Panel\");");
  create_toolbar_opt(palette, 4, "New animation", "create_via_diagram(this, \"Spinner\");");
  sheet := create_type("Sheet", "DIAGRAM");
  property(sheet, "RootToolBar", "Palette");
  form := create_form("Details");
  r := set_form_geometry(form, 0, 0, 220, 70);
  item := create_form_item(form, "Caption", "STATIC");
  r := set_item_geometry(item, 8, 8, 200, 20);
  r := item_property(item, "Text", "Embedded form");
  item := create_form_item(form, "Value", "ENTRY");
  r := set_item_geometry(item, 8, 34, 200, 24);
  go := create_type("Go", "WIN_BUTTON");
  set_geometry(go, 300, 100, 2000, 1000, 100, 50);
  panel := create_type("Panel", "FORM");
  property(panel, "Form", form);
  spinner := create_type("Spinner", "ANIMATION");
  property(spinner, "Loop", 3);
  property(spinner, "Animation", "stop");
  set_geometry(spinner, 100, 100, 1000, 1000, 50, 50);
END;
)";

// Looks through the widgets of the whole application, whatever their window or parent, so a
// control that lost its window but was not deleted is still counted.
template <class W>
std::vector<W*> Live() {
  std::vector<W*> found;
  for (QWidget* widget : QApplication::allWidgets())
    if (auto* typed = dynamic_cast<W*>(widget)) found.push_back(typed);
  return found;
}

class WindowDrawablesTest : public ::testing::Test {
 protected:
  // The ASSERT macros return from the function and cannot be used in a constructor, so a failed
  // step is recorded and the set-up goes on; the tests check first before they use it.
  WindowDrawablesTest() {
    folder.WriteProgram("Controls", kDefinition);
    program = std::make_unique<CProgramShell>(folder.path);
    EXPECT_TRUE(program->Start({{}, 0}));
    EXPECT_TRUE(program->Application().NewProject("Controls", false));
    document = program->Application().GetCurrentDocument();
    CInstance* made = nullptr;
    EXPECT_EQ(document->CreateInstance("Sheet", document->GetProjectRoot(), made, false, false),
              ERR_NONE);
    sheet = CDiagram::From(made);
    // The tests click at fixed points of the viewport, as far right as 420 and as far down as 220,
    // so the frame gets a fixed size before the first window opens.
    program->MainFrame().resize(1000, 760);
    first = Open(1);
  }
  // Gives null when the view shown is not a diagram view, which callers check. The tests pass mode
  // 2 to get a second window beside the one that the fixture opened with mode 1.
  CMxDiagramView* Open(int mode) {
    IDocumentView* shown = nullptr;
    EXPECT_EQ(document->ShowView(sheet, shown, mode, false), ERR_NONE);
    Settle();
    return dynamic_cast<CMxDiagramView*>(shown);
  }
  // A click on the palette's button of index, then one where the object goes.
  CInstance* PlaceWithPalette(CMxDiagramView& view, int index, QPoint at) {
    CzARNWin32ChildFrame* frame = view.GetParentFrame();
    QAction* action = nullptr;
    // Finds the button by its command number: index 1 is kFirstPaletteCommand + 1, the second
    // button of the palette, "New form".
    for (QAction* candidate : frame->GetPalette()->actions())
      if (CCommandRouter::CommandOf(*candidate) == kFirstPaletteCommand + index)
        action = candidate;
    EXPECT_NE(action, nullptr);
    QWidget* button = action ? frame->GetPalette()->widgetForAction(action) : nullptr;
    EXPECT_NE(button, nullptr);
    if (button == nullptr) return nullptr;
    const int before = Children();
    // Has to be armed before the button is pressed: if the command waits for its place in an event
    // loop of its own, mouseClick does not return until the place is given, and a click sent after
    // it would come too late.
    QTimer::singleShot(50, [&view, at] {
      // A move with no button held goes first, so the viewport has seen the pointer at the spot
      // before the press, as with a real mouse.
      QMouseEvent move(QEvent::MouseMove, QPointF(at), view.viewport()->mapToGlobal(QPointF(at)),
                       Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(view.viewport(), &move);
      QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    Settle();
    view.UpdateWindow();
    Settle();
    EXPECT_EQ(Children(), before + 1);
    // The new object is expected at the tail of the sheet. Callers cast it to the class they asked
    // for, which shows that the right button was pressed.
    return sheet->GetTailPosition() ? static_cast<CInstance*>(sheet->GetTail()) : nullptr;
  }
  int Children() const { return static_cast<int>(sheet->GetCount()); }
  template <class W>
  static std::vector<W*> In(CMxDiagramView& view) {
    // By their classes: not every control class has its own meta-object.
    std::vector<W*> found;
    // Direct children are enough and keep the count right: widgets inside an embedded form are
    // deeper down and must not be taken for controls of the diagram.
    for (QWidget* child : view.viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (auto* typed = dynamic_cast<W*>(child)) found.push_back(typed);
    return found;
  }
  void Zoom(CMxDiagramView& view) {
    // The zoom command is taken from the main frame's menu, so the window it is meant for has to
    // be the active one.
    view.GetParentFrame()->ActivateFrame();
    Settle();
    QAction* item = OpenMenuAt(program->MainFrame(), "&Diagram", ID_VIEW_ZOOM_IN);
    ASSERT_NE(item, nullptr);
    auto* menu = qobject_cast<QMenu*>(item->parent());
    item->trigger();
    // Triggering an action from code does not close its menu as a user's click would, so the open
    // menu is closed here.
    if (menu) menu->close();
    Settle();
  }

  // Declared before program, because members are destroyed in reverse order: the program ends
  // while its folder is still there.
  TempFolder folder;
  std::unique_ptr<CProgramShell> program;
  // These three are plain pointers that own nothing. Nothing resets first when a test closes its
  // window, so it must not be used after that.
  CzARNWin32Doc* document = nullptr;
  CDiagram* sheet = nullptr;
  CMxDiagramView* first = nullptr;
};

TEST_F(WindowDrawablesTest, ControlsFollowTheirDrawablesInEveryWindowAndGoWithThem) {
  ASSERT_NE(first, nullptr);
  auto* button = dynamic_cast<CWinButton*>(PlaceWithPalette(*first, 0, {120, 80}));
  auto* panel = dynamic_cast<CFormDrawable*>(PlaceWithPalette(*first, 1, {200, 220}));
  auto* spinner = dynamic_cast<CAnimation*>(PlaceWithPalette(*first, 2, {420, 80}));
  ASSERT_TRUE(button && panel && spinner);

  // One control of each in the window, a child of its viewport where its drawable is.
  const std::vector<QPushButton*> buttons = In<QPushButton>(*first);
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0]->text().toStdString(), button->GetName());
  EXPECT_TRUE(buttons[0]->geometry().contains(120, 80));
  const std::vector<CAnimationWidget*> animations = In<CAnimationWidget>(*first);
  ASSERT_EQ(animations.size(), 1u);
  EXPECT_EQ(animations[0]->size(), QSize(24, 24));
  EXPECT_EQ(animations[0]->GetClip(), CMetaAnimation::kStopClip);
  // The definition sets Loop to 3, and none of the three plays is used up while the first is still
  // running.
  EXPECT_EQ(animations[0]->GetPlaysLeft(), 3);
  EXPECT_TRUE(animations[0]->IsPlaying());
  const std::vector<CFormFrameWidget*> frames = In<CFormFrameWidget>(*first);
  ASSERT_EQ(frames.size(), 1u);
  // The size comes from the form, set_form_geometry with 220 by 70, as the definition sets no
  // geometry for the panel.
  EXPECT_EQ(frames[0]->size(), QSize(220, 70));
  ASSERT_NE(frames[0]->View(), nullptr);
  EXPECT_EQ(frames[0]->View()->GetObject(), panel);
  EXPECT_EQ(document->GetDrawableFormViews(),
            (std::vector<IFormView*>{static_cast<IFormView*>(frames[0]->View())}));

  // Its click has no handler: the project stays as it was.
  QTest::mouseClick(buttons[0], Qt::LeftButton);
  Settle();
  EXPECT_EQ(Children(), 3);
  // Typed into, the embedded form keeps the text.
  auto* entry = frames[0]->findChild<QLineEdit*>();
  ASSERT_NE(entry, nullptr);
  QTest::mouseClick(entry, Qt::LeftButton);
  // The comparison below looks at the end of the text, so it holds even if the entry had content
  // before the typing.
  QTest::keyClicks(entry, "typed");
  EXPECT_TRUE(entry->text().endsWith("typed")) << entry->text().toStdString();

  // The second window has its own controls; its animation does not play the count again.
  CMxDiagramView* second = Open(2);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  second->UpdateWindow();
  Settle();
  EXPECT_EQ(In<QPushButton>(*second).size(), 1u);
  EXPECT_EQ(In<CFormFrameWidget>(*second).size(), 1u);
  ASSERT_EQ(In<CAnimationWidget>(*second).size(), 1u);
  // The plays left belong to the control, not to the drawable: this one starts with 0 while the
  // spinner's own loop count, checked below, stays 3.
  EXPECT_EQ(In<CAnimationWidget>(*second)[0]->GetPlaysLeft(), 0);
  // One panel shown in two windows makes two form views.
  EXPECT_EQ(document->GetDrawableFormViews().size(), 2u);
  EXPECT_EQ(spinner->GetLooping(), 3);

  // A zoom in the second window moves its controls; the first window's stay.
  const QRect before = In<QPushButton>(*second)[0]->geometry();
  Zoom(*second);
  second->UpdateWindow();
  Settle();
  EXPECT_EQ(second->GetZoom() > 1.0f, true);
  // Fetched again after the zoom rather than kept from before it, so the check does not depend on
  // the same widget surviving.
  QPushButton* zoomed = In<QPushButton>(*second)[0];
  EXPECT_TRUE(!zoomed->isHidden());
  EXPECT_NE(zoomed->geometry(), before);
  EXPECT_EQ(In<QPushButton>(*first)[0]->geometry(), buttons[0]->geometry());

  // Scrolled by its bar, the first window's button keeps to its drawable.
  first->GetParentFrame()->ActivateFrame();
  Settle();
  const QRect unscrolled = buttons[0]->geometry();
  const int from = first->verticalScrollBar()->value();
  first->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  Settle();
  first->UpdateWindow();
  Settle();
  // The distance is measured, not assumed. If the bar goes from 0 to 20, the button must be 20
  // pixels higher with its x and size unchanged; with no movement the comparison would prove
  // nothing, hence the assertion.
  const int scrolled = first->verticalScrollBar()->value() - from;
  ASSERT_GT(scrolled, 0);
  EXPECT_EQ(buttons[0]->geometry(), unscrolled.translated(0, -scrolled));
  program->MainFrame().grab().save("/tmp/zarn-window-drawables.png");

  // The first window closes: its controls and form view go, the second's stay.
  QPointer<CMxDiagramView> closing(first);
  first->GetParentFrame()->DestroyFrame();
  Settle();
  // Qt keeps objects given to deleteLater until a DeferredDelete event reaches them, and plain
  // event processing may leave those waiting. Sending them here makes the QPointer check and the
  // widget counts below dependable.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Settle();
  ASSERT_TRUE(closing.isNull());
  EXPECT_EQ(In<QPushButton>(*second).size(), 1u);
  EXPECT_EQ(Live<CAnimationWidget>().size(), 1u);
  EXPECT_EQ(Live<CFormFrameWidget>().size(), 1u);
  EXPECT_EQ(document->GetDrawableFormViews().size(), 1u);
  EXPECT_EQ(button->GetControlCount(), 1u);
  EXPECT_EQ(second->GetWindowDrawables().size(), 3u);

  // The drawables deleted, the second window's controls go too.
  for (CInstance* drawable : {static_cast<CInstance*>(button), static_cast<CInstance*>(panel),
                              static_cast<CInstance*>(spinner)})
    EXPECT_EQ(document->DeleteInstance(drawable, true), ERR_NONE);
  Settle();
  // After the purge button, panel and spinner may be gone, so the checks that follow read just
  // widgets and lists.
  document->PurgeDeletedInstances();
  Settle();
  EXPECT_TRUE(In<QPushButton>(*second).empty());
  EXPECT_TRUE(Live<CAnimationWidget>().empty());
  EXPECT_TRUE(Live<CFormFrameWidget>().empty());
  EXPECT_TRUE(document->GetDrawableFormViews().empty());
  EXPECT_TRUE(second->GetWindowDrawables().empty());
}

TEST_F(WindowDrawablesTest, ClosingEveryWindowLeavesNoControlAndNoFormView) {
  ASSERT_NE(first, nullptr);
  ASSERT_NE(PlaceWithPalette(*first, 1, {200, 200}), nullptr);
  ASSERT_NE(PlaceWithPalette(*first, 0, {120, 60}), nullptr);
  CMxDiagramView* second = Open(2);
  ASSERT_NE(second, nullptr);
  second->UpdateWindow();
  Settle();
  // Zooming first means the windows are closed with controls that have already been moved once.
  Zoom(*second);
  ASSERT_EQ(document->GetDrawableFormViews().size(), 2u);
  for (CMxDiagramView* view : {first, second}) view->GetParentFrame()->DestroyFrame();
  Settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Settle();
  EXPECT_TRUE(Live<CFormFrameWidget>().empty());
  EXPECT_TRUE(Live<CAnimationWidget>().empty());
  EXPECT_TRUE(document->GetDrawableFormViews().empty());
  // GetNextChild moves position on and the loop ends when it is null. The drawables outlive their
  // windows, but must count no control any more.
  for (POSITION position = sheet->GetHeadPosition(); position;) {
    auto* drawable = dynamic_cast<CWindowDrawable*>(sheet->GetNextChild(position));
    ASSERT_NE(drawable, nullptr);
    EXPECT_EQ(drawable->GetControlCount(), 0u);
  }
}

}  // namespace
}  // namespace zarn
