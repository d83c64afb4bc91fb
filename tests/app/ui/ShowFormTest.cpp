// The document's forms in the running program offscreen: a test meta-model's form shown for
// the project's root, modally (typed into with real keys and closed as its title bar's close
// button would, which ends the wait) and not; the operations on its items and window, with
// their errors; the hints it follows; F1 in it; and an embedded form, which scripts may not
// close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/DocumentCommandScope.h"
#include "app/ui/MainFrame.h"
#include "app/ui/RunningProgram.h"
#include "app/ui/Startup.h"
#include "app/zARNWin32Doc.h"
#include "forms/FormNode.h"
#include "forms/FormWindow.h"
#include "forms/view/FormWindows.h"
#include "model/Instance.h"
#include "model/KindInstanceSeams.h"
#include "model/MetaModel.h"
#include "model/MetaType.h"
#include "script/ScriptValue.h"

namespace zarn {
namespace {

// A card placed at 100,100 with the root's name in an entry written back at each keystroke,
// a Default button and a far-attached button.
constexpr const char* kDefinition =
    "VAR\n"
    "  OID f, e, b, c;\n"
    "  INTEGER r;\n"
    "BEGIN\n"
    "  f := create_form(\"Card\");\n"
    "  r := set_form_geometry(f, 100, 100, 300, 140);\n"
    "  r := form_property(f, \"Resize\", 1);\n"
    "  r := form_property(f, \"Caption\", 1);\n"
    "  r := form_property(f, \"Text\", \"Card\");\n"
    "  e := create_form_item(f, \"Name\", \"ENTRY\");\n"
    "  r := set_item_geometry(e, 10, 10, 200, 24);\n"
    "  r := item_property(e, \"Tab\", 1);\n"
    "  r := set_item_DX(e, \"Text\", \"Name\", 'b');\n"
    "  r := item_property(e, \"FromDX\", \"CONTROL_UPDATE\");\n"
    "  b := create_form_item(f, \"Ok\", \"BUTTON\");\n"
    "  r := set_item_geometry(b, 10, 50, 80, 24);\n"
    "  r := item_property(b, \"Text\", \"OK\");\n"
    "  r := item_property(b, \"Tab\", 1);\n"
    "  r := item_property(b, \"Default\", 1);\n"
    "  c := create_form_item(f, \"Far\", \"BUTTON\");\n"
    "  r := set_item_geometry(c, 210, 100, 80, 24);\n"
    "  r := item_property(c, \"Text\", \"Far\");\n"
    "  r := item_property(c, \"AttachLeft\", \"right\");\n"
    "  r := item_property(c, \"AttachTop\", \"bottom\");\n"
    "END;\n";

class ShowFormTest : public ::testing::Test {
 protected:
  ShowFormTest() {
    folder.WriteProgram("Test", kDefinition);
    program = std::make_unique<CProgramShell>(folder.path);
    EXPECT_TRUE(program->Start({{}, 0}));
    EXPECT_TRUE(program->Application().NewProject("Test", false));
    program->MainFrame().setGeometry(0, 0, 800, 500);
    Settle();
    document = program->Application().GetCurrentDocument();
    root = document != nullptr ? document->GetProjectRoot() : nullptr;
  }
  // While the next modal loop runs, act on the form view once it shows.
  void WhileModal(std::function<void(CUserFormView&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [this, timer, act] {
      auto& views = document->GetScriptFormViews();
      auto* view = views.empty() ? nullptr : dynamic_cast<CUserFormView*>(views.back());
      if (view == nullptr || !view->Widget()->window()->isVisible()) return;
      timer->stop();
      timer->deleteLater();
      act(*view);
    });
    timer->start();
  }
  CUserFormView* Show(const char* name = "Card") {
    IFormView* out = nullptr;
    EXPECT_EQ(document->ShowForm(root, name, out, false), ERR_NONE);
    return dynamic_cast<CUserFormView*>(out);
  }
  static QLineEdit* Entry(CUserFormView& view) {
    auto* window = dynamic_cast<CQtWidgetWindow*>(view.FindNodeByName("Name")->GetControl());
    return qobject_cast<QLineEdit*>(window->Widget());
  }

  TempFolder folder;
  std::unique_ptr<CProgramShell> program;
  CzARNWin32Doc* document = nullptr;
  CInstance* root = nullptr;
};

TEST_F(ShowFormTest, AModalFormWaitsUntilTheUserClosesItAndWhatIsTypedReachesTheObject) {
  ASSERT_NE(root, nullptr);
  const std::string before = root->GetName();
  bool acted = false;
  QPointer<QWidget> frame;
  WhileModal([&](CUserFormView& view) {
    acted = true;
    frame = view.Widget()->window();
    EXPECT_TRUE(frame->isModal());
    QLineEdit* entry = Entry(view);
    EXPECT_EQ(entry->text().toStdString(), before);
    frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
    entry->setFocus();
    entry->selectAll();
    QTest::keyClicks(entry, "Zed");
    // The frame at 100,100 with its design size; the Default button highlighted.
    EXPECT_EQ(frame->geometry(), QRect(100, 100, 300, 140));
    EXPECT_TRUE(view.Widget()->findChildren<QPushButton*>().front()->isDefault());
    frame->grab().save("/tmp/zarn-show-form-modal.png");
    // Resized, the far-attached button moves by the change of the client size only.
    auto* far = dynamic_cast<CQtWidgetWindow*>(view.FindNodeByName("Far")->GetControl());
    const QPoint farAt = far->Widget()->pos();
    frame->resize(340, 160);
    Settle();
    EXPECT_EQ(far->Widget()->pos(), farAt + QPoint(40, 20));
    // As the title bar's close button does.
    frame->close();
  });
  IFormView* out = reinterpret_cast<IFormView*>(1);
  EXPECT_EQ(document->ShowForm(root, "Card", out, true), ERR_NONE);
  EXPECT_TRUE(acted);
  // The loop ended with the frame gone; the view went with it.
  EXPECT_TRUE(frame.isNull());
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(document->GetScriptFormViews().empty());
  EXPECT_EQ(root->GetName(), "Zed");
}

TEST_F(ShowFormTest, ClosingAModalFormOrDestroyingItUnclosedEndsTheWait) {
  ASSERT_NE(root, nullptr);
  // Closed by the script: the view stays, closed, until the document drops it; an idle pass
  // before the loop looks again does not drop it under the waiting caller.
  WhileModal([&](CUserFormView& view) {
    EXPECT_EQ(document->DeleteForm(&view, false), ERR_NONE);
    document->IdleWork(0);
  });
  IFormView* out = nullptr;
  EXPECT_EQ(document->ShowForm(root, "Card", out, true), ERR_NONE);
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->IsClosed());
  document->DropClosedForms();
  EXPECT_TRUE(document->GetScriptFormViews().empty());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Destroyed while open.
  WhileModal([&](CUserFormView& view) { delete view.Widget()->window(); });
  EXPECT_EQ(document->ShowForm(root, "Card", out, true), ERR_NONE);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(document->GetScriptFormViews().empty());

  // A modal form opened while one waits runs no loop of its own; closing it does not end the
  // outer form's wait, closing the outer one does.
  bool innerReturned = false;
  WhileModal([&](CUserFormView& outer) {
    IFormView* inner = nullptr;
    EXPECT_EQ(document->ShowForm(root, "Card", inner, true), ERR_NONE);
    innerReturned = true;
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(document->DeleteForm(inner, false), ERR_NONE);
    QTimer::singleShot(30, [&] {
      EXPECT_FALSE(outer.IsClosed());
      document->DeleteForm(&outer, false);
    });
  });
  EXPECT_EQ(document->ShowForm(root, "Card", out, true), ERR_NONE);
  EXPECT_TRUE(innerReturned);
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->IsClosed());
}

TEST_F(ShowFormTest, TheFormOperationsCheckTheirViewItemAndValue) {
  ASSERT_NE(root, nullptr);
  IFormView* out = nullptr;
  EXPECT_EQ(document->ShowForm(nullptr, "Card", out, false), ERR_ILLEGAL_INSTANCE);
  EXPECT_EQ(document->ShowForm(root, "None", out, false), ERR_ILLEGAL_FORM_ID);
  // Form names are compared byte for byte.
  EXPECT_EQ(document->ShowForm(root, "card", out, false), ERR_ILLEGAL_FORM_ID);
  CUserFormView* view = Show();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(document->GetScriptFormViews().size(), 1u);
  EXPECT_NE(view->GetExStyle() & WS_EX_CONTROLPARENT, 0u);

  CFormNode* name = nullptr;
  int stranger = 0;
  auto* nowhere = reinterpret_cast<IDocumentView*>(&stranger);
  EXPECT_EQ(document->FindFormItem(nowhere, "Name", name), ERR_ILLEGAL_FORM_VIEW);
  EXPECT_EQ(document->FindFormItem(view, "None", name), ERR_ILLEGAL_ITEM_NAME);
  ASSERT_EQ(document->FindFormItem(view, "Name", name), ERR_NONE);
  ASSERT_NE(name, nullptr);

  CScriptValue value;
  value.SetString("1");
  EXPECT_EQ(document->AccessFormItemProperty(view, name, "Visible", value, nullptr, true),
            ERR_INVALID_PROPERTY_VALUE);
  value.SetInteger(0);
  EXPECT_EQ(document->AccessFormItemProperty(view, name, "Visible", value, nullptr, true),
            ERR_NONE);
  EXPECT_FALSE(Entry(*view)->isVisible());
  value.SetInteger(1);
  EXPECT_EQ(document->AccessFormItemProperty(view, name, "Visible", value, nullptr, true),
            ERR_NONE);
  EXPECT_TRUE(Entry(*view)->isVisible());
  CFormNode outsider(name->GetItem(), name->GetControl());
  EXPECT_EQ(document->AccessFormItemProperty(view, &outsider, "Focus", value, nullptr, true),
            ERR_INVALID_ITEM_ID);
  EXPECT_EQ(document->AccessFormItemProperty(view, &outsider, "Text", value, nullptr, false),
            ERR_INVALID_ITEM_ID);
  EXPECT_EQ(document->AccessFormItemProperty(nowhere, name, "Text", value, nullptr, false),
            ERR_ILLEGAL_FORM_VIEW);
  ASSERT_EQ(document->AccessFormItemProperty(view, name, "Text", value, nullptr, false), ERR_NONE);
  EXPECT_EQ(std::string(value.GetString()), root->GetName());
  EXPECT_EQ(document->AccessFormItemProperty(view, name, "NoSuch", value, nullptr, false),
            ERR_INVALID_PROPERTY_VALUE);

  // The window's own properties; anything else is no form.
  // Scripts hold the view as the document handed it out.
  void* handle = static_cast<IFormView*>(view);
  ASSERT_EQ(document->AccessFormProperty(handle, "Text", value, nullptr, false), ERR_NONE);
  EXPECT_EQ(std::string(value.GetString()), "Card");
  EXPECT_EQ(document->AccessFormProperty(&stranger, "Text", value, nullptr, false),
            ERR_ILLEGAL_FORM_VIEW);
  // A grid's cells only on a grid.
  std::string text = "left over";
  EXPECT_EQ(document->SetGridCell(view, name, 0, 0, "x"), ERR_INVALID_ITEM_ID);
  EXPECT_EQ(document->GetGridCell(view, name, 0, 0, text), ERR_INVALID_ITEM_ID);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(document->SetGridCell(nowhere, name, 0, 0, "x"), ERR_ILLEGAL_FORM_VIEW);

  // A running command's view may be a form view: it is put back while the form is open.
  {
    CDocumentCommandScope outer(document, view, root);
    { CDocumentCommandScope inner(document, nullptr, nullptr); }
    EXPECT_EQ(document->GetCommandView(), view);
  }

  // Closed with exchange, the entry writes back; the document drops it at idle.
  Entry(*view)->setText("Written");
  EXPECT_EQ(document->DeleteForm(nowhere, true), ERR_ILLEGAL_FORM_VIEW);
  EXPECT_EQ(document->DeleteForm(view, true), ERR_NONE);
  EXPECT_EQ(root->GetName(), "Written");
  QPointer<QWidget> frame(view->Widget()->window());
  document->IdleWork(1);
  EXPECT_TRUE(document->GetScriptFormViews().empty());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame.isNull());
}

TEST_F(ShowFormTest, AnEmbeddedFormIsADrawableFormViewThatScriptsCannotClose) {
  ASSERT_NE(root, nullptr);
  CObject* userForm = nullptr;
  auto* model = dynamic_cast<CMetaModel*>(root->GetMetaType()->GetMetaModel());
  ASSERT_NE(model, nullptr);
  CFormWindow* form = nullptr;
  for (POSITION position = model->GetUserForms().GetHeadPosition(); position != nullptr;) {
    userForm = model->GetUserForms().GetNext(position);
    form = dynamic_cast<CFormWindow*>(userForm);
  }
  ASSERT_NE(form, nullptr);
  CQtWindow<IControlWindow> area(program->MainFrame().MdiArea(), nullptr, 0, false);
  auto* embedded = dynamic_cast<CUserFormView*>(form->CreateAsChild(root, {5, 5, 305, 145}, area));
  ASSERT_NE(embedded, nullptr);
  ASSERT_EQ(document->GetDrawableFormViews().size(), 1u);
  EXPECT_TRUE(document->GetScriptFormViews().empty());
  // The FORM drawable that will show it is told it goes; a second registration keeps one.
  EXPECT_TRUE(document->AddDrawableFormView(embedded));
  EXPECT_EQ(document->GetDrawableFormViews().size(), 1u);
  CFormNode* name = nullptr;
  EXPECT_EQ(document->FindFormItem(embedded, "Name", name), ERR_NONE);
  EXPECT_EQ(document->DeleteForm(embedded, true), ERR_ILLEGAL_FORM_VIEW);

  // Its clicks reach the window it lies in, at that window's coordinates.
  QPoint reposted;
  embedded->repostMouse = [&](QEvent::Type type, QPoint point, Qt::MouseButton, Qt::MouseButtons,
                              Qt::KeyboardModifiers) {
    if (type == QEvent::MouseButtonPress) reposted = point;
  };
  QTest::mouseClick(embedded->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 120));
  EXPECT_EQ(reposted, QPoint(255, 125));

  bool told = false;
  embedded->onDestroyEmbedded = [&] { told = true; };
  delete embedded->Widget()->parentWidget();
  EXPECT_TRUE(told);
  EXPECT_TRUE(document->GetDrawableFormViews().empty());

  // Closed, an embedded form's own child frame goes, and only that.
  auto* again = dynamic_cast<CUserFormView*>(form->CreateAsChild(root, {5, 5, 305, 145}, area));
  ASSERT_NE(again, nullptr);
  QPointer<QWidget> child(again->Widget()->parentWidget());
  EXPECT_TRUE(again->CloseForm(false));
  EXPECT_TRUE(again->DestroyIfClosed());
  EXPECT_TRUE(document->GetDrawableFormViews().empty());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(child.isNull());
  EXPECT_TRUE(program->MainFrame().isVisible());
}

TEST_F(ShowFormTest, TheFormFollowsTheFindHintsTheReloadAndGivesF1TheTypesHelpPage) {
  ASSERT_NE(root, nullptr);
  CUserFormView* view = Show();
  ASSERT_NE(view, nullptr);
  root->GetMetaType()->SetHelpUrl("https://example.org/card.htm");
  QWidget* frame = view->Widget()->window();
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  QTest::keyClick(Entry(*view), Qt::Key_F1);
  Settle();
  auto* help = dynamic_cast<ITextBoxFields*>(document->FindHelpInstance());
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->GetUrl(), "https://example.org/card.htm");
  // No diagram shows the root: the form is the view found, and the search leaves no record.
  EXPECT_EQ(document->FindInstanceView(root, false), static_cast<IDocumentView*>(view));
  EXPECT_EQ(document->FindInstanceView(root, true), nullptr);
  EXPECT_EQ(document->GetFoundView(), nullptr);
  // Undone, the project gets a new root: the form finds its object again by the oid.
  EXPECT_FALSE(document->IdleWork(3));
  CScriptValue name;
  name.SetString("Renamed");
  ASSERT_EQ(document->AccessProperty(root, "Name", name, true), ERR_NONE);
  EXPECT_FALSE(document->IdleWork(3));
  // The program's own idle passes may have saved states meanwhile too.
  ASSERT_GE(document->GetUndoHistory().GetCount(), 2);
  ASSERT_EQ(document->UndoRedo(false), ERR_NONE);
  CInstance* restored = document->GetProjectRoot();
  ASSERT_NE(restored, root);
  EXPECT_FALSE(view->IsClosed());
  EXPECT_EQ(view->GetObject(), restored);
}

}  // namespace
}  // namespace zarn
