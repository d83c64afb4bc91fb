// An open form's frame in the running program offscreen: a test meta-model's form with a
// tabbed canvas and nested plain canvases opened as a top-level frame, centred on the MDI
// area with exactly its design size, resized and re-laid out, a tab clicked, the main
// window's keys pressed in it, and the same form embedded in another window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QWindow>
#include <QTabBar>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "app/ui/MainFrame.h"
#include "app/ui/RunningProgram.h"
#include "app/ui/Startup.h"
#include "app/zARNWin32Doc.h"
#include "forms/FormNode.h"
#include "forms/FormWindow.h"
#include "forms/view/FormFrames.h"
#include "forms/view/FormWindows.h"
#include "model/Instance.h"
#include "model/MetaModel.h"
#include "model/MetaType.h"
#include "script/ScriptValue.h"

namespace zarn {
namespace {

constexpr const char* kDefinition =
    "VAR\n"
    "  OID f, c, s, p, q;\n"
    "  INTEGER r;\n"
    "BEGIN\n"
    "  f := create_form(\"Parts\");\n"
    "  r := set_form_geometry(f, 0, 0, 400, 300);\n"
    "  r := form_property(f, \"Resize\", 1);\n"
    "  r := form_property(f, \"Caption\", 1);\n"
    "  r := form_property(f, \"Text\", \"Parts\");\n"
    "  c := create_form_item(f, \"Tabs\", \"CANVAS\");\n"
    "  r := set_item_geometry(c, 10, 10, 380, 30);\n"
    "  r := item_property(c, \"AttachRight\", \"right\");\n"
    "  s := create_form_item(f, \"General\", \"SHEET\", \"Tabs\");\n"
    "  s := create_form_item(f, \"Details\", \"SHEET\", \"Tabs\");\n"
    "  s := create_form_item(f, \"Notes\", \"SHEET\", \"Tabs\");\n"
    "  p := create_form_item(f, \"Box\", \"CANVAS\");\n"
    "  r := set_item_geometry(p, 10, 150, 380, 140);\n"
    "  r := item_property(p, \"AttachRight\", \"right\");\n"
    "  r := item_property(p, \"AttachBottom\", \"bottom\");\n"
    "  q := create_form_item(f, \"Inner\", \"CANVAS\", \"Box\");\n"
    "  r := set_item_geometry(q, 10, 10, 100, 50);\n"
    "  r := item_property(q, \"AttachRight\", \"right\");\n"
    "END;\n";

QRect RectOf(CUserFormView& host, const char* name) {
  CFormNode* node = host.GetRoot()->FindByName(name);
  auto* window = node != nullptr ? dynamic_cast<CQtWidgetWindow*>(node->GetControl()) : nullptr;
  return window != nullptr && window->Widget() != nullptr ? window->Widget()->geometry()
                                                          : QRect();
}

class FormFrameTest : public ::testing::Test {
 protected:
  FormFrameTest() {
    folder.WriteProgram("Test", kDefinition);
    program = std::make_unique<CProgramShell>(folder.path);
  }
  CFormWindow* Form() {
    auto* model = static_cast<CMetaModel*>(program->Application()
                            .GetCurrentDocument()
                            ->GetProjectRoot()
                            ->GetMetaType()
                            ->GetMetaModel());
    COwningObList& forms = model->GetUserForms();
    return forms.IsEmpty() ? nullptr : dynamic_cast<CFormWindow*>(forms.GetHead());
  }

  TempFolder folder;
  std::unique_ptr<CProgramShell> program;
};

TEST_F(FormFrameTest, AFormOpensCentredFollowsItsFrameSizeAndSelectsSheetsByTab) {
  ASSERT_TRUE(program->Start({{}, 0}));
  ASSERT_TRUE(program->Application().NewProject("Test", false));
  CFormWindow* form = Form();
  ASSERT_NE(form, nullptr);
  CzARNWin32MainFrame& main = program->MainFrame();
  // Small enough for the centred form to stay on the offscreen screen (800 x 600).
  main.setGeometry(0, 0, 800, 500);
  Settle();

  auto* host = dynamic_cast<CUserFormView*>(form->CreateFrame(nullptr, false));
  ASSERT_NE(host, nullptr);
  QWidget* frame = host->Widget()->window();
  ASSERT_NE(frame, &main);
  EXPECT_EQ(frame->parentWidget(), &main);
  EXPECT_EQ(frame->windowTitle(), "Parts");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  EXPECT_EQ(frame->size(), QSize(400, 300));
  EXPECT_EQ(host->Widget()->size(), QSize(400, 300));
  CRect mdi;
  main.GetClientAreaRect(mdi);
  const QPoint centre((mdi.left + mdi.right) / 2, (mdi.top + mdi.bottom) / 2);
  ASSERT_LE(centre.y() + 150, 600);
  EXPECT_EQ(frame->geometry().topLeft(), centre - QPoint(200, 150));
  // The raw style words read back as the flags set them.
  EXPECT_EQ(host->GetParentWindow()->GetStyle(), 0xC40000u);

  // Tab bar and containers at their design boxes; sheets' windows at the canvas's corner.
  auto* tabs = host->Widget()->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->geometry(), QRect(10, 10, 380, 30));
  EXPECT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(1), "Details");
  EXPECT_EQ(RectOf(*host, "Box"), QRect(10, 150, 380, 140));
  EXPECT_EQ(RectOf(*host, "Inner"), QRect(20, 160, 100, 50));
  EXPECT_EQ(RectOf(*host, "Details"), QRect(10, 10, 0, 0));
  EXPECT_FALSE(RectOf(*host, "Box").isNull());
  frame->grab().save("/tmp/zarn-form-frame.png");

  // Resized to 500 x 350. The offscreen platform has no window manager whose frame edges a
  // drag could pull, so the frame gets the new size as the window system would report it.
  frame->windowHandle()->resize(500, 350);
  Settle();
  EXPECT_EQ(host->Widget()->size(), QSize(500, 350));
  EXPECT_EQ(tabs->geometry(), QRect(10, 10, 480, 30));
  EXPECT_EQ(RectOf(*host, "Box"), QRect(10, 150, 480, 190));
  // The inner canvas keeps its distance to the grown Box's right edge.
  EXPECT_EQ(RectOf(*host, "Inner"), QRect(20, 160, 200, 50));

  // A click on the third tab selects its sheet and hides the first.
  QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(2).center());
  EXPECT_EQ(tabs->currentIndex(), 2);
  auto sheetShown = [&](const char* name) {
    CFormNode* node = host->GetRoot()->FindByName(name);
    return node != nullptr && node->GetControl()->IsWindowVisible();
  };
  EXPECT_TRUE(sheetShown("Notes"));
  EXPECT_FALSE(sheetShown("General"));
  EXPECT_FALSE(sheetShown("Details"));
  frame->grab().save("/tmp/zarn-form-frame-resized.png");

  // The main window's keys work in the frame: Ctrl+S saves the project.
  const std::string saved = folder.path + "/parts.zarn";
  ChooseFile(saved);
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
  Settle();
  EXPECT_TRUE(std::filesystem::exists(saved));

  // The frame's live properties: its client height, and boxes that become window hints.
  CScriptValue value;
  value.SetInteger(320);
  ASSERT_TRUE(form->Property("Height", value, nullptr, host->GetRoot(), true));
  EXPECT_EQ(frame->height(), 320);
  EXPECT_EQ(host->Widget()->height(), 320);
  value.SetInteger(1);
  ASSERT_TRUE(form->Property("MinMax", value, nullptr, host->GetRoot(), true));
  EXPECT_TRUE(frame->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(frame->isVisible());
  ASSERT_TRUE(form->Property("MinMax", value, nullptr, host->GetRoot(), false));
  EXPECT_EQ(value.GetInteger(), 1);

  // Embedded in another window, the form fills a child frame at the rectangle given, without
  // caption or sizing edge.
  CQtWindow<IControlWindow> area(main.MdiArea(), nullptr, 0, false);
  auto* embedded = dynamic_cast<CUserFormView*>(form->CreateAsChild(nullptr, {5, 5, 205, 155}, area));
  ASSERT_NE(embedded, nullptr);
  QWidget* child = embedded->Widget()->parentWidget();
  EXPECT_EQ(child->parentWidget(), main.MdiArea());
  EXPECT_FALSE(child->isWindow());
  EXPECT_EQ(child->geometry(), QRect(5, 5, 200, 150));
  EXPECT_EQ(embedded->GetDesignSize(), (CSize{200, 150}));
  EXPECT_EQ(embedded->GetParentWindow()->GetStyle(), static_cast<std::uint32_t>(WS_CHILD));
  EXPECT_EQ(embedded->GetParentWindow()->GetExStyle(),
            static_cast<std::uint32_t>(WS_EX_DLGMODALFRAME));
  // An embedded form's close is done at once; an open one's frame stays.
  EXPECT_FALSE(embedded->DestroyIfClosed());
  EXPECT_TRUE(embedded->CloseForm(false));
  delete child;

  // A top-level form's close leaves its frame to the document, which destroys it once closed.
  QPointer<QWidget> gone(frame);
  EXPECT_FALSE(host->DestroyIfClosed());
  EXPECT_FALSE(host->CloseForm(true));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(gone.isNull());
  EXPECT_TRUE(host->DestroyIfClosed());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
  // Closed by the user, a frame goes with its windows.
  auto* again = dynamic_cast<CUserFormView*>(form->CreateFrame(nullptr, false));
  ASSERT_NE(again, nullptr);
  frame = again->Widget()->window();
  gone = frame;
  EXPECT_TRUE(frame->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
}

}  // namespace
}  // namespace zarn
