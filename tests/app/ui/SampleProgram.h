// A meta-model that ships with the program (data/MetaModels/<name>) used in the running program
// offscreen as a new user uses it: a project made in the New Project dialog, a diagram opened
// from the Navigator, the palette and the mouse on the diagram's view, right clicks answered,
// and the project saved, closed and opened again.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QMessageBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/ChildFrame.h"
#include "app/ui/IconMenu.h"
#include "app/ui/MainFrame.h"
#include "app/ui/NewProjectDialog.h"
#include "app/ui/RunningProgram.h"
#include "app/ui/Startup.h"
#include "app/zARNWin32Doc.h"
#include "diagram/Drawable.h"
#include "diagram/Geometry.h"
#include "diagram/TextDrawable.h"
#include "forms/FormNode.h"
#include "forms/view/FormWindows.h"
#include "diagram/view/MxDiagramView.h"
#include "model/files/XmlProject.h"
#include "platform/qt/CommandRouter.h"
#include "platform/qt/ScrollView.h"

namespace zarn {

inline const std::filesystem::path kSourceFolder =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SampleProgramTest : public ::testing::Test {
 protected:
  explicit SampleProgramTest(std::string sample) : sample_(std::move(sample)) {
    folder.Folder("MetaModels");
    std::filesystem::copy(kSourceFolder / "data" / "MetaModels" / sample_,
                          folder.path + "/MetaModels/" + sample_,
                          std::filesystem::copy_options::recursive);
    // A second meta-model, so that the dialog asks which one.
    for (const char* script : {"Def.tdl", "OnInit.tml", "OnLoad.tml"})
      folder.Write(std::string("MetaModels/Blank/") + script, "BEGIN\nEND;\n");
    folder.Write("help/startup.htm", "<html><body>Welcome</body></html>");
    folder.Write("help/help.htm", "<html><body>Help</body></html>");
    program = std::make_unique<CProgramShell>(folder.path);
  }

  CzARNWin32App& App() { return program->Application(); }
  CInstance* Root() { return App().GetCurrentDocument()->GetProjectRoot(); }
  static CInstance* Child(CInstance* parent, const std::string& name) {
    for (POSITION position = parent->GetHeadPosition(); position;) {
      CInstance* child = parent->GetNextChild(position);
      if (child->GetName() == name) return child;
    }
    return nullptr;
  }
  std::string Export(const std::string& name) {
    const std::string path = folder.path + "/" + name;
    EXPECT_EQ(WriteProjectXmlFile(*Root(), path), ERR_NONE);
    return ReadFile(path);
  }

  // A new project of the sample made in the New Project dialog, its diagram of that name opened
  // from the Navigator with a double click.
  void OpenDiagram(const std::string& name) {
    ASSERT_TRUE(program->Start({{}, 0}));
    // The window starts within the offscreen screen, smaller than a desktop's; the drags
    // below need a desktop's room.
    program->MainFrame().resize(1024, 768);
    Settle();
    const QString sample = QString::fromStdString(sample_);
    WhenModal<CNewProjectDialog>([sample](CNewProjectDialog& dialog) {
      dialog.Combo()->setCurrentText(sample);
      dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_TRUE(App().NewProject(nullptr, false));
    ASSERT_EQ(Root()->GetMetaType()->GetMetaModel()->GetName(), sample_);
    diagram = Child(Root(), name);
    ASSERT_NE(diagram, nullptr) << "the project's creation made its first diagram";
    Settle();

    ASSERT_TRUE(DoubleClickNavigatorItem(program->MainFrame(), QString::fromStdString(name)));
    for (QMdiSubWindow* window : program->MainFrame().MdiArea()->subWindowList()) {
      auto* shown = qobject_cast<CzARNWin32ChildFrame*>(window);
      if (shown != nullptr && shown->GetShownInstance() == diagram) frame = shown;
    }
    ASSERT_NE(frame, nullptr) << "the diagram's window opened";
    view = qobject_cast<CMxDiagramView*>(frame->GetView());
    ASSERT_FALSE(view.isNull());
  }

  // The project saved to name in the save dialog, closed, and opened again from that file: its
  // XML export before and after.
  void SaveCloseAndReopen(const std::string& name, std::string& before, std::string& after) {
    const std::string saved = folder.path + "/" + name;
    ChooseFile(saved);
    App().OnSaveProject();
    ASSERT_TRUE(std::filesystem::exists(saved));
    before = Export("before.xml");
    App().OnCloseProject();
    EXPECT_TRUE(App().IsStartupShown());
    ChooseFile(saved);
    App().OnOpenProject();
    ASSERT_EQ(Root()->GetMetaType()->GetMetaModel()->GetName(), sample_);
    after = Export("after.xml");
  }

  // The view's client point of the model point (x, y).
  QPoint At(std::int32_t x, std::int32_t y) {
    CClientDC dc(*view);
    const CPoint at = dc.LPtoDP(
        CPoint{ModelToLogicalX(x, view->GetZoom()), ModelToLogicalY(y, view->GetZoom())});
    return {at.x, at.y};
  }
  void Move(std::int32_t x, std::int32_t y, Qt::MouseButtons held = Qt::NoButton) {
    const QPoint to = At(x, y);
    QMouseEvent event(QEvent::MouseMove, QPointF(to), view->viewport()->mapToGlobal(QPointF(to)),
                      Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
    QApplication::processEvents();
  }
  void Click(std::int32_t x, std::int32_t y) {
    Move(x, y);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(x, y));
    QApplication::processEvents();
  }
  void DoubleClick(std::int32_t x, std::int32_t y) {
    Move(x, y);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(x, y));
    Settle();
  }
  // The text of the rule box that refuses the link drawn with that palette tool from one point
  // to the other, answered with Cancel.
  std::string RefusedLink(const std::string& tool, std::int32_t fromX, std::int32_t fromY,
                          std::int32_t toX, std::int32_t toY) {
    QString refusal;
    WhenModal<QMessageBox>([&](QMessageBox& box) {
      refusal = box.text();
      box.button(QMessageBox::Cancel)->click();
    });
    UsePalette(tool, [&] {
      Click(fromX, fromY);
      Click(toX, toY);
    });
    return refusal.toStdString();
  }
  // Clicks the palette button with that tool tip while input places what it creates.
  void UsePalette(const std::string& tip, const std::function<void()>& input) {
    CPaletteBar* palette = frame->GetPalette();
    ASSERT_NE(palette, nullptr);
    for (QAction* action : palette->actions()) {
      std::string text;
      if (!frame->GetToolTipText(CCommandRouter::CommandOf(*action), text) || text != tip)
        continue;
      QTimer::singleShot(0, [&] {
        QApplication::processEvents();
        input();
      });
      QTest::mouseClick(palette->widgetForAction(action), Qt::LeftButton);
      QApplication::processEvents();
      return;
    }
    FAIL() << "no palette button " << tip;
  }
  static void Centre(CInstance* drawable, std::int32_t& x, std::int32_t& y) {
    CDrawable::From(drawable)->GetCentre(x, y);
  }
  // A left press at the point, moves there in three steps and the release.
  void Drag(std::int32_t x, std::int32_t y, std::int32_t toX, std::int32_t toY,
            const std::function<void()>& beforeRelease = {}) {
    Move(x, y);
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(x, y));
    QApplication::processEvents();
    for (int step = 1; step <= 3; ++step) {
      Move(x + (toX - x) * step / 3, y + (toY - y) * step / 3, Qt::LeftButton);
      Paint();
    }
    if (beforeRelease) beforeRelease();
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(toX, toY));
    Paint();
  }
  // Runs the paint passes that are due.
  void Paint() {
    QApplication::processEvents();
    view->UpdateWindow();
  }
  QImage Fresh() {
    view->Invalidate(true);
    Paint();
    return view->BackBuffer().copy();
  }
  // A right click at the point whose menu's items are recorded and answered with the item
  // labelled choose (none when empty).
  std::vector<std::string> RightClick(std::int32_t x, std::int32_t y,
                                      const std::string& choose = "") {
    std::vector<std::string> shown;
    const CMxDiagramView::ContextMenuTracker previous =
        CMxDiagramView::SetContextMenuTracker([&](CIconMenu& menu, const QPoint&) {
          unsigned chosen = 0;
          for (const QAction* action : menu.Menu().actions()) {
            if (action->isSeparator()) continue;
            shown.push_back(action->text().toStdString());
            if (shown.back() == choose) chosen = menu.CommandOf(action);
          }
          return chosen;
        });
    Move(x, y);
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, At(x, y));
    Paint();
    CMxDiagramView::SetContextMenuTracker(previous);
    return shown;
  }

  // --- Forms

  // The form that opened last; null when none is open.
  CUserFormView* ShownForm() {
    auto& views = App().GetCurrentDocument()->GetScriptFormViews();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
      auto* form = dynamic_cast<CUserFormView*>(*it);
      if (form != nullptr && !form->IsClosed()) return form;
    }
    return nullptr;
  }
  // The form's window, made active as a user's click on it makes it.
  QWidget* Activate(CUserFormView& form) {
    QWidget* window = form.Widget()->window();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    return window;
  }
  // The widget of type W that shows the form's item.
  template <class W>
  static W* Control(CUserFormView& form, const char* item) {
    CFormNode* node = form.FindNodeByName(item);
    auto* window = node != nullptr ? dynamic_cast<CQtWidgetWindow*>(node->GetControl()) : nullptr;
    if (window == nullptr) return nullptr;
    if (auto* widget = dynamic_cast<W*>(window->Widget())) return widget;
    for (QWidget* child : window->Widget()->findChildren<QWidget*>())
      if (auto* widget = dynamic_cast<W*>(child)) return widget;
    return nullptr;
  }
  // Replaces the entry's text by typing.
  static void TypeInto(QWidget* entry, const QString& text) {
    ASSERT_NE(entry, nullptr);
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(entry, text);
  }
  static void Press(CUserFormView& form, const char* button) {
    QPushButton* push = Control<QPushButton>(form, button);
    ASSERT_NE(push, nullptr) << button;
    QTest::mouseClick(push, Qt::LeftButton);
    Settle();
  }
  // The text its caption shows.
  std::string CaptionOf(CInstance* node) {
    CScriptValue value;
    EXPECT_TRUE(App().GetCurrentDocument()->GetPropertyByPath(node, "Caption", value));
    auto* caption = dynamic_cast<CTextDrawable*>(static_cast<CInstance*>(value.GetOid()));
    return caption != nullptr ? caption->GetText() : "(no caption)";
  }

  TempFolder folder;
  std::unique_ptr<CProgramShell> program;
  CInstance* diagram = nullptr;
  CzARNWin32ChildFrame* frame = nullptr;
  QPointer<CMxDiagramView> view;

 private:
  std::string sample_;
};

}  // namespace zarn
