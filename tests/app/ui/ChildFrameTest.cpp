// The frames of document windows offscreen: the window style of the instance's type, the
// browser toolbar of text windows, and the palette of a diagram type's toolbar with its
// buttons, images, tips, state bits and handlers, its command context kept across nested runs,
// and a handler that closes its own window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QHelpEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QWidgetAction>
#include <functional>
#include <vector>

#include "app/DocumentFixture.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/DocumentWindows.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MenuBars.h"
#include "diagram/Diagram.h"
#include "diagram/DrawableTypeFactories.h"
#include "diagram/view/MxDiagramView.h"
#include "model/MenuDef.h"
#include "model/MetaDocumentTypes.h"
#include "platform/qt/CommandRouter.h"
#include "script/ScriptInterpreter.h"
#include "script/ScriptValue.h"

namespace zarn::testing {
namespace {

// The option handlers call back into the test through a builtin the test takes over.
std::function<void()> gProbe;

// Check mode skips the probe, so checking a handler's text can't be counted as a run. The test for
// an empty gProbe matters because calling an empty std::function throws. The result is 1 whether
// or not the probe ran.
void CallProbe(CScriptInterpreter& interpreter, CArgList&, CScriptValue& result) {
  if (!interpreter.IsCheckMode() && gProbe) gProbe();
  result.SetInteger(1);
}

// Registered under the name the palette's handlers call, so the text "save_project();" ends up in
// CallProbe and runs whatever gProbe holds at that moment.
const BuiltinRegistration kProbes[] = {{"save_project", CallProbe}};

// Actions whose command id is 0 are left out, so a palette with four options and a separator gives
// four ids. The order of the bar is kept, and the tests compare it.
std::vector<unsigned> CommandsOf(const QToolBar& bar) {
  std::vector<unsigned> ids;
  for (const QAction* action : bar.actions())
    if (const unsigned id = CCommandRouter::CommandOf(*action)) ids.push_back(id);
  return ids;
}

// Returns null when no action carries the id. Callers that trigger the result directly rely on the
// id being present.
QAction* ActionOf(const QToolBar& bar, unsigned id) {
  for (QAction* action : bar.actions())
    if (CCommandRouter::CommandOf(*action) == id) return action;
  return nullptr;
}

class ChildFrameTest : public DocumentFixture {
 protected:
  // The builtin and the type factories are registered before any type or instance is made, and the
  // toolbar is set on Sheet before a test opens a window for it. Blank gets no toolbar, which
  // gives the empty palette case.
  ChildFrameTest() {
    EXPECT_TRUE(interpreter.RegisterBuiltins(kProbes));
    RegisterDrawableTypeFactories(registry);
    RegisterDiagramInstances();
    root = NewProject();
    // One plain option, a separator, then one option for each pre-condition answer.
    palette.SafeAddOption(new CMenuOption("Run", "save_project();", true, "", 0, nullptr));
    palette.SafeAddOption(new CMenuOption(CMenuOption::kSeparator));
    // The pre-condition answers through error_code: 1 disables the option, 2 disables and checks
    // it, 3 checks it but leaves it enabled. An option with no pre-condition stays enabled and
    // unchecked.
    palette.SafeAddOption(new CMenuOption("Grayed", "save_project();", true, "error_code := 1;", 1, nullptr));
    palette.SafeAddOption(new CMenuOption("Checked grayed", "", true, "error_code := 2;", 2, nullptr));
    palette.SafeAddOption(new CMenuOption("Checked", "", true, "error_code := 3;", 3, nullptr));
    dynamic_cast<CMetaDocument*>(Type("DIAGRAM", "Sheet"))->SetRootToolBar(&palette);
    Type("DIAGRAM", "Blank");
    sheet = Add("Sheet", root, "Plan");
    main.resize(900, 700);
    main.show();
  }
  // gProbe is global and its lambdas hold references to locals of a finished test body, so it is
  // emptied before another test can reach it.
  ~ChildFrameTest() override { gProbe = nullptr; }

  // Gives null when no view was shown or the view is not a CMxDiagramView, so tests assert the
  // result before using it. Pending events are processed first, so the window has handled its
  // showing by the time a test looks at it.
  CzARNWin32ChildFrame* Open(CInstance* instance) {
    IDocumentView* shown = nullptr;
    EXPECT_EQ(document->ShowView(instance, shown, 2, false), ERR_NONE);
    QApplication::processEvents();
    auto* view = dynamic_cast<CMxDiagramView*>(shown);
    return view ? view->GetParentFrame() : nullptr;
  }

  // Declaration order matters: windows takes a reference to main, so main is built first and
  // destroyed last of the two. The palette is handed to the type by address and has to live as
  // long as the windows that use it.
  CzARNWin32MainFrame main;
  CDocumentWindows windows{main};
  CMenuDef palette{"Palette"};
  CInstance* root = nullptr;
  CInstance* sheet = nullptr;
};

TEST_F(ChildFrameTest, APaletteShowsItsOptionsWithImagesTipsAndStatesAndRunsItsHandlers) {
  CzARNWin32ChildFrame* frame = Open(sheet);
  ASSERT_NE(frame, nullptr);
  CPaletteBar& bar = *frame->GetPalette();
  EXPECT_EQ(bar.GetImageList(), main.GetMenuIconImages()) << "the meta-model has no images";
  ASSERT_EQ(bar.actions().size(), 5);
  EXPECT_NE(qobject_cast<QWidgetAction*>(bar.actions()[1]), nullptr) << "the separator";
  // The separator takes a place in the bar but no id: "Grayed" is the third action and still gets
  // 40961, the id straight after "Run".
  EXPECT_EQ(CommandsOf(bar), (std::vector<unsigned>{40960, 40961, 40962, 40963}));
  EXPECT_EQ(frame->GetStandardToolBar(), nullptr) << "a diagram window has no browser buttons";
  EXPECT_EQ(frame->ToolHost()->findChildren<QToolBar*>().size(), 1);

  // The states checked below are put on the actions by this update, so it has to come before the
  // rows are compared.
  main.Commands().UpdateActions(bar.actions(), frame);
  struct Row {
    unsigned id;
    const char* tip;
    bool enabled;
    bool checked;
  };
  const Row rows[] = {{40960, "Run", true, false},
                      {40961, "Grayed", false, false},
                      {40962, "Checked grayed", false, true},
                      {40963, "Checked", true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    QAction* action = ActionOf(bar, row.id);
    ASSERT_NE(action, nullptr);
    EXPECT_FALSE(action->icon().isNull());
    EXPECT_EQ(action->isEnabled(), row.enabled);
    EXPECT_EQ(action->isChecked(), row.checked);
    std::string tip;
    EXPECT_TRUE(frame->GetToolTipText(row.id, tip));
    EXPECT_EQ(tip, row.tip);
  }
  std::string tip;
  EXPECT_FALSE(frame->GetToolTipText(0, tip));
  // Four options take 40960 to 40963, so 40964 is the first id without one.
  EXPECT_FALSE(frame->GetToolTipText(40964, tip)) << "no option has that index";

  // The tip is asked from the frame when the button shows it.
  QWidget* button = bar.widgetForAction(ActionOf(bar, 40963));
  ASSERT_NE(button, nullptr);
  QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
  // sendEvent delivers at once, so the tip can be read on the next line without waiting for a real
  // hover.
  QApplication::sendEvent(button, &help);
  EXPECT_EQ(QToolTip::text(), "Checked");

  int runs = 0;
  // The command context is checked from inside the handler, because it is set just for the run:
  // both getters are expected to give null again afterwards.
  gProbe = [&] {
    ++runs;
    EXPECT_EQ(document->GetCommandInstance(), sheet);
    EXPECT_EQ(document->GetCommandView(), dynamic_cast<IDocumentView*>(frame->GetView()));
  };
  ActionOf(bar, 40960)->trigger();
  EXPECT_EQ(runs, 1);
  ActionOf(bar, 40961)->trigger();
  EXPECT_EQ(runs, 1) << "a grayed option is refused";
  EXPECT_EQ(document->GetCommandInstance(), nullptr);
  EXPECT_EQ(document->GetCommandView(), nullptr);
}

TEST_F(ChildFrameTest, ATypeWithoutAToolbarGetsAnEmptyPaletteWhoseCommandsAreEnabledAndDoNothing) {
  CzARNWin32ChildFrame* frame = Open(Add("Blank", root, "Empty"));
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->GetPalette()->actions().isEmpty());
  int runs = 0;
  gProbe = [&] { ++runs; };
  // The first id, one in the middle and the last of the palette's range; 43008 below is the first
  // one outside it. Execute reports the command as handled although no option stands behind it,
  // and runs stays 0.
  for (unsigned id : {40960u, 41000u, 43007u}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(main.Commands().Update(id).IsEnabled());
    EXPECT_TRUE(main.Commands().Execute(id));
  }
  EXPECT_FALSE(main.Commands().Update(43008).IsEnabled()) << "past the palette's range";
  EXPECT_EQ(runs, 0);
}

TEST_F(ChildFrameTest, ANestedOptionRunLeavesTheOuterRunsCommandContext) {
  CzARNWin32ChildFrame* frame = Open(sheet);
  ASSERT_NE(frame, nullptr);
  IDocumentView* outer = nullptr;
  document->SetCommandView(outer);
  int depth = 0;
  CInstance* afterNested = nullptr;
  IDocumentView* viewAfterNested = nullptr;
  // The depth check stops the recursion: the outer run makes depth 1 and starts the nested one,
  // which makes it 2 and returns. The context is read after that return, so a nested run that
  // cleared it instead of restoring it would leave null here.
  gProbe = [&] {
    if (++depth == 1) {
      frame->OnCommand(40960);  // as a modal form of the handler would
      afterNested = document->GetCommandInstance();
      viewAfterNested = document->GetCommandView();
    }
  };
  frame->OnCommand(40960);
  EXPECT_EQ(depth, 2);
  EXPECT_EQ(afterNested, sheet);
  EXPECT_EQ(viewAfterNested, dynamic_cast<IDocumentView*>(frame->GetView()));
  EXPECT_EQ(document->GetCommandInstance(), nullptr);
}

TEST_F(ChildFrameTest, AHandlerClosingItsOwnWindowFromANestedLoopKeepsTheFrameUntilItReturns) {
  // QPointer turns null when the frame is deleted, which lets the test ask about its lifetime
  // without touching a dead object.
  QPointer<CzARNWin32ChildFrame> frame = Open(sheet);
  ASSERT_FALSE(frame.isNull());
  bool aliveInHandler = false;
  gProbe = [&] {
    // The window is closed while the handler waits in a loop of its own.
    QTimer::singleShot(0, [&] { frame->DestroyFrame(); });
    QEventLoop wait;
    QTimer::singleShot(30, &wait, &QEventLoop::quit);
    wait.exec();
    // Deferred deletes are pushed through while the handler is still running, so a frame that had
    // merely been queued for deletion would be caught here.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    aliveInHandler = !frame.isNull();
  };
  ActionOf(*frame->GetPalette(), 40960)->trigger();
  EXPECT_TRUE(aliveInHandler);
  // Once the handler has returned, the frame is marked as being destroyed but still exists; the
  // next pass over the deferred deletes removes it.
  ASSERT_FALSE(frame.isNull());
  EXPECT_TRUE(frame->IsBeingDestroyed());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  EXPECT_TRUE(frame.isNull());
}

TEST_F(ChildFrameTest, ATextWindowCarriesTheFiveBrowserButtons) {
  auto* frame = new CzARNWin32ChildFrame(*main.MdiArea());
  // A plain widget serves as the view, since the toolbars are made by the direct call below and
  // not by opening a document window.
  frame->SetView(new QWidget);
  Type("TEXTBOX", "Page");
  ASSERT_TRUE(frame->CreateToolbars(Add("Page", root, "Page"), true));
  ASSERT_NE(frame->GetStandardToolBar(), nullptr);
  EXPECT_EQ(CommandsOf(*frame->GetStandardToolBar()),
            (std::vector<unsigned>{ID_BROWSER_BACK, ID_BROWSER_FORWARD, ID_BROWSER_REFRESH,
                                   ID_BROWSER_STOP, ID_BROWSER_HOME}));
  EXPECT_TRUE(frame->GetPalette()->actions().isEmpty());
  frame->DestroyFrame();
}

TEST_F(ChildFrameTest, TheTypesStyleBitsBecomeTheSubWindowsFlagsAndAreKept) {
  // All flags in present must be set and none of those in absent; an empty set makes its check
  // pass trivially. The thick frame row therefore tests just that the window is neither frameless
  // nor titled.
  struct Row {
    std::uint32_t style;
    std::uint32_t extended;
    Qt::WindowFlags present;
    Qt::WindowFlags absent;
  };
  const Row rows[] = {
      {0, 0, Qt::FramelessWindowHint, Qt::WindowTitleHint | Qt::WindowSystemMenuHint},
      {kWsCaption, 0, Qt::WindowTitleHint, Qt::WindowSystemMenuHint | Qt::FramelessWindowHint},
      {kWsThickFrame, 0, {}, Qt::FramelessWindowHint | Qt::WindowTitleHint},
      {kWsCaption | kWsSysMenu | kWsMinimizeBox | kWsMaximizeBox, kWsExContextHelp,
       Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
           Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint,
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.style);
    auto* frame = new CzARNWin32ChildFrame(*main.MdiArea());
    // A new frame starts with the system menu bit, which the type's style then replaces: style 0
    // leaves kWsChild alone.
    EXPECT_EQ(frame->GetStyle(), kWsChild | kWsSysMenu);
    frame->ApplyInstanceStyle(row.style, row.extended, "Plan");
    const std::uint32_t kept = kWsChild | row.style;
    EXPECT_EQ(frame->GetStyle(), kept) << "the system menu only when the type has it";
    EXPECT_EQ(frame->GetExtendedStyle(), row.extended);
    EXPECT_EQ(frame->windowFlags() & row.present, row.present);
    EXPECT_EQ(frame->windowFlags() & row.absent, Qt::WindowFlags{});
    EXPECT_EQ(frame->GetCaption(), "Plan");
    delete frame;
  }
  auto* maximised = new CzARNWin32ChildFrame(*main.MdiArea());
  maximised->ApplyInstanceStyle(kWsCaption | kWsMaximize, 0, "Big");
  EXPECT_TRUE(maximised->windowState() & Qt::WindowMaximized);
  delete maximised;
}

}  // namespace
}  // namespace zarn::testing
