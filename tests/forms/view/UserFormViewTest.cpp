// The form view on real widgets offscreen, showing an object of a fake document: the events
// its controls' notifications fire with data exchange, typed into and clicked, its loading
// and closing, and its nodes found, focused and shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/zARNWin32Doc.h"
#include "forms/FormFakes.h"
#include "forms/FormItem.h"
#include "forms/FormNode.h"
#include "forms/FormWindow.h"
#include "forms/view/FormWindows.h"
#include "model/InstanceFixture.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "script/ScriptInterpreter.h"
#include "script/ScriptValue.h"
#include "TestForms.h"

namespace zarn {
namespace {

using testing::FakeFormDocument;
using testing::Integer;
using testing::Text;

using testing::ItemSpec;

class UserFormView : public testing::InstanceFixture {
 protected:
  UserFormView() {
    object = Add(thingType, project.get());
    document.properties[{object, "name"}] = "Ann";
  }

  void Open(const std::vector<ItemSpec>& items, CSize size = {300, 200}) {
    form = std::make_unique<CFormWindow>(&formModel, "Form");
    testing::BuildTestForm(formModel, *form, items, size);
    if (::testing::Test::HasFatalFailure()) return;
    frameWidget.resize(size.cx, size.cy);
    frame = std::make_unique<CQtFormFrame>(&frameWidget);
    auto* viewWidget = new CFormViewWidget(&frameWidget);
    viewWidget->setGeometry(0, 0, size.cx, size.cy);
    view = std::make_unique<CUserFormView>(viewWidget, *frame, size, object);
    view->onEvent = [this](int id, int event) { events.push_back({id, event}); };
    ASSERT_TRUE(view->LoadForm(*form));
    frameWidget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frameWidget));
    frameWidget.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frameWidget));
  }
  CFormNode& Node(const char* name) {
    CFormNode* node = view->FindNodeByName(name);
    EXPECT_NE(node, nullptr) << name;
    return *node;
  }
  template <class Widget>
  Widget* Find(const char* name) {
    auto* window = dynamic_cast<CQtWidgetWindow*>(Node(name).GetControl());
    QWidget* outer = window != nullptr ? window->Widget() : nullptr;
    if (auto* exact = qobject_cast<Widget*>(outer)) return exact;
    return outer != nullptr ? outer->findChild<Widget*>() : nullptr;
  }
  int Writes() const {
    return static_cast<int>(std::count(document.log.begin(), document.log.end(), "write name"));
  }
  std::string Name() { return document.properties[{object, "name"}]; }

  CScriptInterpreter interpreter;
  CMetaModelRegistry registry{&interpreter};
  CMetaModel formModel{"Test", registry, &interpreter};
  FakeFormDocument document;
  CInstance* object = nullptr;
  std::unique_ptr<CFormWindow> form;
  QWidget frameWidget;
  std::unique_ptr<CQtFormFrame> frame;
  std::unique_ptr<CUserFormView> view;
  std::vector<std::pair<int, int>> events;
};

// Written back at every keystroke, its typing filtered to digits.
const ItemSpec kNumberEntry{FORM_ITEM_ENTRY, "Number", {10, 40, 200, 64},
                            {{"Numeric", Integer(1)}, {"FromDX", Text("CONTROL_UPDATE")}},
                            true};

TEST_F(UserFormView, TypingIntoAnEntryWritesTheObjectOnceAKeystroke) {
  Open({{FORM_ITEM_ENTRY, "Name", {10, 10, 200, 34}, {{"FromDX", Text("CONTROL_UPDATE")}}, true},
        kNumberEntry});
  document.log.clear();
  events.clear();
  auto* name = Find<QLineEdit>("Name");
  ASSERT_NE(name, nullptr);
  // CREATE and UPDATE filled the control through the default exchange.
  EXPECT_EQ(name->text(), "Ann");
  name->setFocus();
  name->end(false);
  QTest::keyClicks(name, "ie");
  EXPECT_EQ(Name(), "Annie");
  EXPECT_EQ(Writes(), 2);

  // The filter writes the number's text back; the report that makes fires nothing more.
  document.log.clear();
  auto* number = Find<QLineEdit>("Number");
  ASSERT_NE(number, nullptr);
  number->setFocus();
  number->selectAll();
  QTest::keyClicks(number, "x7y8");
  EXPECT_EQ(number->text(), "78");
  EXPECT_EQ(Writes(), 4);
  EXPECT_EQ(Name(), "78");
  const int id = Node("Number").GetControlId();
  EXPECT_EQ(std::count(events.begin(), events.end(), std::pair{id, int(FORM_EVENT_CONTROL_UPDATE)}),
            4);
}

TEST_F(UserFormView, AClickOnAButtonFiresClickWithExchange) {
  Open({{FORM_ITEM_BUTTON, "Ok", {10, 10, 90, 34},
         {{"Text", Text("Pressed")}, {"FromDX", Text("CLICK")}}}});
  auto* item = dynamic_cast<CFormItem*>(Node("Ok").GetItem());
  ASSERT_TRUE(item->SetFromDX("Text", "name", nullptr, nullptr));
  auto* button = Find<QPushButton>("Ok");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(Writes(), 0);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(Name(), "Pressed");
  EXPECT_EQ(Writes(), 1);
  const int id = Node("Ok").GetControlId();
  EXPECT_EQ(std::count(events.begin(), events.end(), std::pair{id, int(FORM_EVENT_CLICK)}), 1);
}

TEST_F(UserFormView, ClosingWritesBackOnlyWithExchangeAndOnlyOnce) {
  for (const bool exchange : {false, true}) {
    SCOPED_TRACE(exchange);
    view.reset();
    document.log.clear();
    document.properties[{object, "name"}] = "Ann";
    Open({{FORM_ITEM_ENTRY, "Name", {10, 10, 200, 34}, {}, true}});
    Find<QLineEdit>("Name")->setText("Bob");
    EXPECT_FALSE(view->CloseForm(exchange));  // a top-level form keeps its frame
    EXPECT_TRUE(view->IsClosed());
    EXPECT_EQ(Name(), exchange ? "Bob" : "Ann");
    // Closed, the form fires nothing more.
    document.log.clear();
    EXPECT_TRUE(view->CloseForm(true));
    Find<QLineEdit>("Name")->setText("Cy");
    EXPECT_FALSE(view->FireControlEvent(Node("Name").GetControlId(), FORM_EVENT_DELETE));
    EXPECT_EQ(Writes(), 0);
  }
}

TEST_F(UserFormView, TheObjectsChangeFillsTheFormAndItsDeletionClosesItWithoutWritingBack) {
  CInstance* other = Add(thingType, project.get());
  Open({{FORM_ITEM_ENTRY, "Name", {10, 10, 200, 34}, {}, true}});
  auto* name = Find<QLineEdit>("Name");
  document.properties[{object, "name"}] = "Eve";
  // Another object's change and deletion leave the form as it is.
  view->OnUpdate(nullptr, HINT_CHANGED, other);
  EXPECT_EQ(name->text(), "Ann");
  view->OnUpdate(nullptr, HINT_DELETED, other);
  EXPECT_FALSE(view->IsClosed());
  view->OnUpdate(nullptr, HINT_CHANGED | HINT_VIEWS_ONLY, object);
  EXPECT_EQ(name->text(), "Eve");

  name->setText("Typed");
  document.log.clear();
  view->OnUpdate(nullptr, HINT_DELETED, project.get());
  EXPECT_TRUE(view->IsClosed());
  EXPECT_EQ(view->GetObject(), nullptr);
  EXPECT_TRUE(document.log.empty());
  EXPECT_EQ(Name(), "Eve");
}

TEST_F(UserFormView, WithoutAnObjectNothingFiresButTheFilterStillRuns) {
  object = nullptr;
  Open({kNumberEntry});
  auto* name = Find<QLineEdit>("Number");
  name->setFocus();
  QTest::keyClicks(name, "a1");
  EXPECT_EQ(name->text(), "1");
  EXPECT_EQ(Writes(), 0);
  EXPECT_TRUE(document.log.empty());
  EXPECT_FALSE(view->FireEventAll(FORM_EVENT_UPDATE, true));
}

TEST_F(UserFormView, NodesAreFoundFocusedAndShownOnlyInTheirOwnForm) {
  Open({{FORM_ITEM_ENTRY, "Name", {10, 10, 200, 34}, {}, true},
        {FORM_ITEM_BUTTON, "Ok", {10, 40, 90, 64}, {}, true}});
  CFormNode& ok = Node("Ok");
  EXPECT_EQ(view->FindNodeByName("None"), nullptr);
  EXPECT_EQ(view->GetNodeItem(&ok), ok.GetItem());
  // A node of another form is none of this one's.
  CFormNode stranger(ok.GetItem(), ok.GetControl());
  EXPECT_EQ(view->GetNodeItem(&stranger), nullptr);
  EXPECT_FALSE(view->FocusNode(&stranger));
  EXPECT_FALSE(view->ShowNode(&stranger, false));
  EXPECT_FALSE(view->FireNodeEvent(&stranger, FORM_EVENT_CLICK));

  EXPECT_TRUE(view->FocusNode(&ok));
  EXPECT_TRUE(Find<QPushButton>("Ok")->hasFocus());
  EXPECT_TRUE(view->ShowNode(&ok, false));
  EXPECT_FALSE(Find<QPushButton>("Ok")->isVisible());
  EXPECT_TRUE(view->ShowNode(&ok, true));
  EXPECT_TRUE(Find<QPushButton>("Ok")->isVisible());
  // The form's own node does nothing.
  EXPECT_TRUE(view->ShowNode(view->GetRoot(), false));
  EXPECT_TRUE(view->Widget()->isVisible());

  // The view renders its controls with the object's data in them.
  const char* folder = std::getenv("ZARN_TEST_PNG_DIR");
  const std::filesystem::path png =
      std::filesystem::path(folder != nullptr ? folder : ::testing::TempDir()) / "user_form_view.png";
  EXPECT_TRUE(frameWidget.grab().save(QString::fromStdString(png.string())));
}

}  // namespace
}  // namespace zarn
