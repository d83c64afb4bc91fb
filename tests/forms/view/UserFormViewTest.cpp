// The form view on real widgets offscreen, showing an object of a fake document: the events
// its controls' notifications fire with data exchange, typed into and clicked, its loading
// and closing, and its nodes found, focused and shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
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
#include "forms/view/GridView.h"
#include "model/InstanceFixture.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/InstanceSeams.h"
#include "platform/Command.h"
#include "script/ScriptInterpreter.h"
#include "script/ScriptProgram.h"
#include "script/ScriptValue.h"
#include "support/ScriptHook.h"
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

// A form to walk the keyboard through: an entry, two push buttons (the first the form's
// Default), a group of two radio buttons and a list, every one a tab stop.
std::vector<ItemSpec> KeyboardForm() {
  const std::pair<const char*, CScriptValue> tab{"Tab", Integer(1)};
  return {{FORM_ITEM_ENTRY, "Name", {10, 10, 200, 34}, {tab}, true},
          {FORM_ITEM_BUTTON, "Ok", {10, 40, 90, 64}, {tab, {"Default", Integer(1)}}},
          {FORM_ITEM_BUTTON, "Other", {100, 40, 190, 64}, {tab}},
          {FORM_ITEM_BUTTON, "Red", {10, 70, 90, 94}, {tab, {"Group", Integer(1)}, {"Style", Integer(2)}}},
          {FORM_ITEM_BUTTON, "Blue", {100, 70, 190, 94}, {tab, {"Style", Integer(2)}}},
          {FORM_ITEM_LISTBOX, "List", {10, 100, 200, 160}, {tab, {"Group", Integer(1)}}}};
}

class UserFormViewKeys : public UserFormView {
 protected:
  int Clicks(const char* name) {
    const int id = Node(name).GetControlId();
    return static_cast<int>(std::count(events.begin(), events.end(),
                                       std::pair{id, int(FORM_EVENT_CLICK)}));
  }
  QWidget* Focused(const char* name) {
    auto* window = dynamic_cast<CQtWidgetWindow*>(Node(name).GetControl());
    return window != nullptr ? window->Widget() : nullptr;
  }
  bool HasFocus(const char* name) {
    QWidget* widget = Focused(name);
    QWidget* focus = QApplication::focusWidget();
    return widget != nullptr && focus != nullptr && (widget == focus || widget->isAncestorOf(focus));
  }
  bool IsDefault(const char* name) { return Find<QPushButton>(name)->isDefault(); }
};

TEST_F(UserFormViewKeys, TheFirstTabStopIsFocusedTabMovesTheDefaultStyleAndEnterPressesIt) {
  Open(KeyboardForm());
  // Loaded: the entry has the focus with its text selected; the Default button is highlighted.
  EXPECT_TRUE(HasFocus("Name"));
  EXPECT_EQ(Find<QLineEdit>("Name")->selectedText(), "Ann");
  EXPECT_TRUE(IsDefault("Ok"));
  EXPECT_EQ(view->GetHighlightedButton(), Node("Ok").GetControl());

  // Tab onto a push button gives it the style; Enter presses that button.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(HasFocus("Other"));
  EXPECT_TRUE(IsDefault("Other"));
  EXPECT_FALSE(IsDefault("Ok"));
  events.clear();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(Clicks("Other"), 1);
  EXPECT_EQ(Clicks("Ok"), 0);

  // Tab onto a control that is no push button gives the style back to the Default button.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(HasFocus("Red"));
  EXPECT_TRUE(IsDefault("Ok"));
  EXPECT_FALSE(IsDefault("Other"));
  // The arrow keys move within the group, around its end; Shift+Tab goes back.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_TRUE(HasFocus("Blue"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_TRUE(HasFocus("Red"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  EXPECT_TRUE(HasFocus("Blue"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_TRUE(HasFocus("Red"));
  // Enter in the entry presses the Default button.
  Find<QLineEdit>("Name")->setFocus();
  events.clear();
  QTest::keyClick(Find<QLineEdit>("Name"), Qt::Key_Enter);
  QCoreApplication::processEvents();
  EXPECT_EQ(Clicks("Ok"), 1);

  // The form with its Default button highlighted.
  const char* folder = std::getenv("ZARN_TEST_PNG_DIR");
  const std::filesystem::path png =
      std::filesystem::path(folder != nullptr ? folder : ::testing::TempDir()) / "form_keys.png";
  EXPECT_TRUE(frameWidget.grab().save(QString::fromStdString(png.string())));
}

// A cell typed into and still edited when the form closes, or when a button is pressed
// without the focus leaving the cell: the cell is stored and CONTROL_UPDATE fired first, on
// the open form, and only once.
TEST_F(UserFormViewKeys, AnOpenCellEditIsStoredBeforeTheFormClosesOrAButtonFires) {
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"closed by a script", [this] { view->CloseForm(true); }},
      {"closed without exchange", [this] { view->CloseForm(false); }},
      {"a button fired by a key",
       [this] { view->FireControlEvent(Node("Ok").GetControlId(), FORM_EVENT_CLICK); }},
  };
  for (const auto& [way, act] : ways) {
    SCOPED_TRACE(way);
    view.reset();
    events.clear();
    Open({{FORM_ITEM_GRID, "Notes", {10, 10, 210, 110},
           {{"Rows", Integer(4)}, {"Cols", Integer(1)}, {"HeaderCols", Integer(0)},
            {"HeaderRows", Integer(0)}, {"CellWidth", Integer(500)}, {"CellHeight", Integer(60)}}},
          {FORM_ITEM_BUTTON, "Ok", {10, 120, 90, 144}, {{"Default", Integer(1)}}}});
    auto* grid = dynamic_cast<CGridView*>(Node("Notes").GetControl());
    ASSERT_NE(grid, nullptr);
    const double perUnit = grid->DotsPerInch() / 254.0;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(static_cast<int>(250 * perUnit), static_cast<int>(90 * perUnit)));
    ASSERT_NE(grid->Editor(), nullptr);
    QTest::keyClicks(grid->Editor(), "typed");
    const int gridId = Node("Notes").GetControlId();
    std::vector<std::string> seen;
    view->onEvent = [&](int id, int event) {
      if (id == gridId && event == FORM_EVENT_CONTROL_UPDATE)
        seen.push_back(std::string(view->IsClosed() ? "closed" : "open") + " " +
                       grid->GetCell(1, 0));
      if (event == FORM_EVENT_CLICK) seen.push_back("click " + grid->GetCell(1, 0));
    };
    act();
    // The editor's losing the focus afterwards stores nothing more.
    frameWidget.setFocus();
    QCoreApplication::processEvents();
    const bool click = std::string(way) == "a button fired by a key";
    const std::vector<std::string> expected =
        click ? std::vector<std::string>{"open typed", "click typed"}
              : std::vector<std::string>{"open typed"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(grid->GetCell(1, 0), "typed");
    view->onEvent = nullptr;
  }
}

TEST_F(UserFormViewKeys, TheArrowKeysCharactersMoveNoFocusAndPressNoButton) {
  Open(KeyboardForm());
  auto* list = Find<QListWidget>("List");
  list->addItem("%");
  list->addItem("(");
  for (const char* name : {"Other", "List"}) {
    SCOPED_TRACE(name);
    Focused(name)->setFocus();
    ASSERT_TRUE(HasFocus(name));
    events.clear();
    QTest::keyClicks(QApplication::focusWidget(), "%&'(+");
    QCoreApplication::processEvents();
    EXPECT_TRUE(HasFocus(name));
    EXPECT_EQ(Clicks("Ok"), 0);
    EXPECT_EQ(Clicks("Other"), 0);
  }
  // The entry takes them as text.
  Find<QLineEdit>("Name")->setFocus();
  Find<QLineEdit>("Name")->clear();
  QTest::keyClicks(Find<QLineEdit>("Name"), "%&'(+");
  EXPECT_EQ(Find<QLineEdit>("Name")->text(), "%&'(+");
  EXPECT_TRUE(HasFocus("Name"));
}

TEST_F(UserFormViewKeys, TheEditCommandsGoToTheFocusedEntryAndNowhereElse) {
  Open(KeyboardForm());
  auto* entry = Find<QLineEdit>("Name");
  entry->setFocus();
  entry->deselect();
  EXPECT_TRUE(view->OnCommand(ID_EDIT_SELECT_ALL));
  EXPECT_EQ(entry->selectedText(), "Ann");
  EXPECT_TRUE(view->OnCommand(ID_EDIT_CUT));
  EXPECT_EQ(entry->text(), "");
  EXPECT_TRUE(view->OnCommand(ID_EDIT_PASTE));
  EXPECT_EQ(entry->text(), "Ann");
  EXPECT_TRUE(view->OnCommand(ID_EDIT_UNDO));
  EXPECT_EQ(entry->text(), "");
  // The same keys on a button change nothing and move no focus.
  Focused("Other")->setFocus();
  EXPECT_FALSE(view->OnCommand(ID_EDIT_PASTE));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(entry->text(), "");
  EXPECT_TRUE(HasFocus("Other"));
  // Typed into the entry, the key pastes there.
  entry->setFocus();
  QTest::keyClick(entry, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(entry->text(), "Ann");
}

TEST_F(UserFormViewKeys, EnterOnADisabledDefaultButtonPressesNothing) {
  Open(KeyboardForm());
  Node("Ok").GetControl()->EnableWindow(false);
  events.clear();
  QTest::keyClick(Find<QLineEdit>("Name"), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(Clicks("Ok"), 0);
}

TEST_F(UserFormView, EachControlTakesItsNodesLiveColours) {
  Open({{FORM_ITEM_ENTRY, "Name", {10, 10, 200, 34}, {}, true}});
  CFormNode& node = Node("Name");
  node.SetBg(0x00FFFF);  // 0x00BBGGRR: yellow
  node.SetFg(0xFF0000);  // blue
  const QPalette palette = Find<QLineEdit>("Name")->palette();
  EXPECT_EQ(palette.color(QPalette::Base), QColor(255, 255, 0));
  EXPECT_EQ(palette.color(QPalette::Text), QColor(0, 0, 255));
  // The view's own background is the form's live colour.
  view->GetRoot()->SetBg(0x008000);
  const QImage image = frameWidget.grab().toImage();
  EXPECT_EQ(image.pixelColor(290, 190), QColor(0, 128, 0));
}

// Handlers that close the form or delete the object in the middle of a walk.
class UserFormViewWalk : public UserFormView {
 protected:
  UserFormViewWalk() : previous_(SetEventInterpreter(&interpreter)) {
    CScriptProgram& program = model.GetScriptProgram();
    interpreter.DefinePredefinedSymbols(program);
    program.SetModel(&silent_);
    EXPECT_EQ(interpreter.RunScript("VAR INTEGER runs;\nBEGIN\nEND;\n", "globals", program, true),
              0);
    EXPECT_TRUE(interpreter.RegisterBuiltins(testing::kScriptHook));
  }
  ~UserFormViewWalk() override {
    testing::gScriptHook = nullptr;
    SetEventInterpreter(previous_);
  }
  // Each item runs on UPDATE: the first calls the hook, every one counts.
  void OpenCounting() {
    Open({{FORM_ITEM_ENTRY, "A", {10, 10, 200, 34}, {}},
          {FORM_ITEM_ENTRY, "B", {10, 40, 200, 64}, {}},
          {FORM_ITEM_ENTRY, "C", {10, 70, 200, 94}, {}}});
    ASSERT_TRUE(Node("A").GetItem()->SetHandler(FORM_EVENT_UPDATE, "runs := runs + 1; close_project();"));
    ASSERT_TRUE(Node("B").GetItem()->SetHandler(FORM_EVENT_UPDATE, "runs := runs + 1;"));
    ASSERT_TRUE(Node("C").GetItem()->SetHandler(FORM_EVENT_UPDATE, "runs := runs + 1;"));
  }
  int Runs() {
    CScriptValue value;
    EXPECT_EQ(interpreter.EvaluateText("runs", model.GetScriptProgram(), value), ERR_NONE);
    return value.GetInteger();
  }

 private:
  CScriptInterpreter* previous_;
  testing::SilentScriptModel silent_;
};

TEST_F(UserFormViewWalk, AWalkStopsWhenAHandlerDestroysTheFormOrDeletesTheObject) {
  OpenCounting();
  if (HasFatalFailure()) return;
  // The form goes inside the first handler: its DELETE runs, nothing of the old tree after.
  testing::gScriptHook = [this] { view.reset(); };
  EXPECT_FALSE(view->FireEventAll(FORM_EVENT_UPDATE, true));
  EXPECT_EQ(view, nullptr);
  EXPECT_EQ(Runs(), 1);

  // The object is deleted inside the first handler: the walk stops there too.
  OpenCounting();
  if (HasFatalFailure()) return;
  testing::gScriptHook = [this] { object->NotifyDeleted(); };
  EXPECT_FALSE(view->FireEventAll(FORM_EVENT_UPDATE, true));
  EXPECT_EQ(Runs(), 2);
  object->ClearDeletedMark();
}

TEST_F(UserFormViewWalk, AHandlerThatChangesTheObjectFiresNoNestedUpdateOnItsOwnForm) {
  Open({{FORM_ITEM_ENTRY, "Name", {10, 10, 200, 34}, {}},
        {FORM_ITEM_BUTTON, "Ok", {10, 40, 90, 64}, {}}});
  ASSERT_TRUE(Node("Name").GetItem()->SetHandler(FORM_EVENT_UPDATE, "runs := runs + 1;"));
  ASSERT_TRUE(Node("Ok").GetItem()->SetHandler(FORM_EVENT_CLICK, "close_project();"));
  // The document tells every form of the change the handler made.
  bool told = false;
  testing::gScriptHook = [this, &told] {
    told = true;
    view->OnUpdate(nullptr, HINT_CHANGED, object);
  };
  QTest::mouseClick(Find<QPushButton>("Ok"), Qt::LeftButton);
  EXPECT_TRUE(told);
  EXPECT_EQ(Runs(), 0);
  // The same change from elsewhere updates the form.
  view->OnUpdate(nullptr, HINT_CHANGED, object);
  EXPECT_EQ(Runs(), 1);
}

TEST_F(UserFormView, AFrameMayOutliveItsFormsDefinition) {
  Open({{FORM_ITEM_ENTRY, "Name", {10, 10, 200, 34}, {}, true},
        {FORM_ITEM_BUTTON, "Ok", {10, 40, 90, 64}, {}}});
  view->CloseForm(false);
  // The meta-model's forms go when it is released; the closed form's windows stay a while.
  form.reset();
  view.reset();
  SUCCEED();
}

}  // namespace
}  // namespace zarn
