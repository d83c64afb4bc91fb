// The leaf controls of an open form on real widgets offscreen: a form with every kind loaded
// into its host, typed into, clicked and driven through the items' properties, with the
// notifications' timing, the radio buttons' runs, and the whole form rendered to a picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "diagram/NamedImage.h"
#include "forms/FormControls.h"
#include "forms/FormFakes.h"
#include "forms/FormDefinitions.h"
#include "forms/FormNode.h"
#include "forms/FormWindow.h"
#include "forms/view/FormWindows.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "script/ScriptInterpreter.h"
#include "script/ScriptValue.h"
#include "support/BmpBytes.h"
#include "TestForms.h"

namespace zarn {
namespace {

using testing::Integer;
using testing::Text;

using testing::ItemSpec;

// A form of the items in a frame of its design size, loaded into its host, which records
// the form events its controls report.
class FormControlsView : public ::testing::Test {
 protected:
  // Builds the form from the items, loads it into a host inside frameWidget and shows it. Tests
  // call this first, since Node, Find, Set, Get and Events all go through host, which is null
  // until then.
  void Open(const std::vector<ItemSpec>& items, CSize size = {400, 300}) {
    form = std::make_unique<CFormWindow>(&model, "Form");
    testing::BuildTestForm(model, *form, items, size);
    // A fatal assertion inside BuildTestForm returns only from that function, so the failure has
    // to be looked for here before a half-built form is loaded.
    if (::testing::Test::HasFatalFailure()) return;
    frameWidget.resize(size.cx, size.cy);
    frame = std::make_unique<CQtFormFrame>(&frameWidget);
    auto* hostWidget = new CFormViewWidget(&frameWidget);
    hostWidget->setGeometry(0, 0, size.cx, size.cy);
    host = std::make_unique<CUserFormView>(hostWidget, *frame, size);
    // Connected before LoadForm, so reports made while loading are recorded as well. Tests that
    // count events clear the list first.
    host->onEvent = [this](int id, int event) { events.push_back({id, event}); };
    ASSERT_TRUE(host->LoadForm(*form));
    frameWidget.show();
    // Later clicks, focus changes and the picture need a window that is really on show, and
    // showing it may take a few turns of the event loop.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frameWidget));
  }

  CFormNode& Node(const char* name) {
    CFormNode* node = host->GetRoot()->FindByName(name);
    EXPECT_NE(node, nullptr) << name;
    return *node;
  }
  // The widget of the item's control, or a widget of type inside it.
  template <class Widget = QWidget>
  Widget* Find(const char* name) {
    // The cast gives null for an item without a control or with one not built on a Qt widget, and
    // Find then returns null. Some controls wrap the widget of interest in another one, so when
    // the outer widget is not of the wanted type its descendants are searched.
    auto* window = dynamic_cast<CQtWidgetWindow*>(Node(name).GetControl());
    QWidget* outer = window != nullptr ? window->Widget() : nullptr;
    if (auto* exact = qobject_cast<Widget*>(outer)) return exact;
    return outer != nullptr ? outer->findChild<Widget*>() : nullptr;
  }
  bool Set(const char* name, const char* property, CScriptValue value,
           const CScriptValue* second = nullptr) {
    CFormNode& node = Node(name);
    // The same Property call reads and writes: the last argument is true to set and false to get.
    // The result tells whether the item accepted the property, which is why tests assert it.
    return node.GetItem()->Property(property, value, second, &node, true);
  }
  CScriptValue Get(const char* name, const char* property) {
    CFormNode& node = Node(name);
    CScriptValue value;
    EXPECT_TRUE(node.GetItem()->Property(property, value, nullptr, &node, false)) << property;
    return value;
  }
  int Events(const char* name, int event) const {
    int count = 0;
    // Events carry the control's id and not its name, so the name is first looked up in the form.
    // The count runs from the latest events.clear().
    const int id = host->GetRoot()->FindByName(name)->GetControlId();
    for (const auto& [from, what] : events) count += from == id && what == event ? 1 : 0;
    return count;
  }

  // Members are destroyed in reverse order, so this order matters: host goes before the frame, the
  // frame widget and the form it was loaded from, and the model outlives the form built on it.
  CScriptInterpreter interpreter;
  CMetaModelRegistry registry{&interpreter};
  CMetaModel model{"Test", registry, &interpreter};
  std::unique_ptr<CFormWindow> form;
  QWidget frameWidget;
  std::unique_ptr<CQtFormFrame> frame;
  std::unique_ptr<CUserFormView> host;
  std::vector<std::pair<int, int>> events;
};

// The filter works on every change: letters typed into a Numeric entry disappear and Upper turns
// letters into capitals, while the cursor stays where the user was typing.
TEST_F(FormControlsView, TypingIntoAnEntryIsFilteredAsItIsTyped) {
  Open({{FORM_ITEM_ENTRY, "Number", {10, 10, 200, 34}, {{"Numeric", Integer(1)}, {"Upper", Integer(1)}}},
        {FORM_ITEM_ENTRY, "Shout", {10, 40, 200, 64}, {{"Upper", Integer(1)}}},
        {FORM_ITEM_ENTRY, "Note", {10, 70, 200, 150}, {{"Multi", Integer(1)}, {"Chars", Integer(5)}}}});
  // Starts every entry from an empty text, so that only typed characters are read back. Setting a
  // text reports an update itself, hence the events.clear() that follows.
  for (const char* name : {"Number", "Shout", "Note"}) ASSERT_TRUE(Set(name, "Text", Text("")));
  events.clear();
  auto* number = Find<QLineEdit>("Number");
  ASSERT_NE(number, nullptr);
  QTest::keyClicks(number, "a1b2");
  // Of the four keys only 1 and 2 stay, yet all four are reported: the rejected letters changed
  // the text as well before the filter took them out.
  EXPECT_EQ(number->text(), "12");
  EXPECT_EQ(number->cursorPosition(), 2);
  EXPECT_STREQ(Get("Number", "Text").GetString(), "12");
  // One report per key; the filter's own rewrite reports nothing more.
  EXPECT_EQ(Events("Number", FORM_EVENT_CONTROL_UPDATE), 4);

  // Types "ab", steps back between the two letters and inserts an accented one, so the text
  // becomes three characters in four bytes. In the expected literal the B stands apart because it
  // is a hex digit and would otherwise be read as part of the escape before it.
  auto* shout = Find<QLineEdit>("Shout");
  QTest::keyClicks(shout, "ab");
  QTest::keyClick(shout, Qt::Key_Left);
  QTest::sendKeyEvent(QTest::KeyAction::Click, shout, Qt::Key_Eacute, QString::fromUtf8("\xC3\xA9"),
                      Qt::NoModifier);
  // The case maps on characters: the accented letter becomes its capital, two bytes again.
  EXPECT_STREQ(Get("Shout", "Text").GetString(), "A\xC3\x89" "B");
  // The cursor counts characters: after A and the accented capital it is at 2, where a count of
  // bytes would give 3.
  EXPECT_EQ(shout->cursorPosition(), 2);

  // A multi-line edit keeps its limit too.
  auto* note = Find<QPlainTextEdit>("Note");
  ASSERT_NE(note, nullptr);
  // Seven keys against a limit of five characters: the last two are dropped.
  QTest::keyClicks(note, "abcdefg");
  EXPECT_EQ(note->toPlainText(), "abcde");
  // Set with 1 but read back as 4: the property returns the raw style bit, not the number it was
  // given.
  EXPECT_EQ(Get("Note", "Multi").GetInteger(), 4);
  EXPECT_EQ(Get("Note", "Chars").GetInteger(), 5);
}

// A flag is written as zero or nonzero and read as its raw bit: 3 turns ReadOnly on and reads back
// as 0x800, and a flag that is off reads as 0. The password character itself is returned, while
// the entry hides what is typed.
TEST_F(FormControlsView, RawBitsAndThePasswordCharacterReadBackAsGiven) {
  Open({{FORM_ITEM_ENTRY, "Secret", {10, 10, 200, 34}, {}}});
  ASSERT_TRUE(Set("Secret", "PassWd", testing::Character('*')));
  EXPECT_EQ(Get("Secret", "PassWd").GetChar(), '*');
  EXPECT_EQ(Find<QLineEdit>("Secret")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Get("Secret", "ReadOnly").GetInteger(), 0);
  ASSERT_TRUE(Set("Secret", "ReadOnly", Integer(3)));
  EXPECT_EQ(Get("Secret", "ReadOnly").GetInteger(), 0x800);
  EXPECT_TRUE(Find<QLineEdit>("Secret")->isReadOnly());
  EXPECT_EQ(Get("Secret", "Multi").GetInteger(), 0);
}

// Only a text set by the program reports an update. Selecting a row or checking a box through a
// property stays silent, and the same acts done with the mouse report a click.
TEST_F(FormControlsView, SettingATextReportsAtOnceAndProgramSelectionsAndChecksNothing) {
  Open({{FORM_ITEM_ENTRY, "Name", {10, 10, 200, 34}, {}},
        {FORM_ITEM_LISTBOX, "List", {10, 40, 200, 140}, {}},
        {FORM_ITEM_COMBOBOX, "Combo", {210, 10, 390, 34}, {}},
        {FORM_ITEM_BUTTON, "Check", {210, 40, 390, 64}, {{"Style", Integer(1)}}}});
  events.clear();
  ASSERT_TRUE(Set("Name", "Text", Text("set")));
  EXPECT_EQ(Events("Name", FORM_EVENT_CONTROL_UPDATE), 1);
  for (const char* name : {"List", "Combo"}) {
    for (const char* text : {"beta", "alpha", "gamma"}) ASSERT_TRUE(Set(name, "AddList", Text(text)));
    // The selection is found by the beginning of the text without regard to case, so "GA" picks
    // "gamma".
    ASSERT_TRUE(Set(name, "Selection", Text("GA")));
    EXPECT_STREQ(Get(name, "Selection").GetString(), "gamma") << name;
    EXPECT_EQ(Events(name, FORM_EVENT_CLICK), 0) << name;
  }
  ASSERT_TRUE(Set("Check", "Status", Integer(1)));
  EXPECT_EQ(Get("Check", "Status").GetInteger(), 1);
  EXPECT_TRUE(Find<QCheckBox>("Check")->isChecked());
  EXPECT_EQ(Events("Check", FORM_EVENT_CLICK), 0);

  // The user's own selections and clicks report.
  QListWidget* list = Find<QListWidget>("List");
  // visualItemRect is in the coordinates of the viewport, so the click has to go there and not to
  // the list itself. Row 0 is "beta", because an unsorted list keeps the order of adding.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(0)).center());
  EXPECT_EQ(Events("List", FORM_EVENT_CLICK), 1);
  EXPECT_STREQ(Get("List", "Selection").GetString(), "beta");
  // Clicks the left end, where the box is drawn. The program had checked it, so this click
  // unchecks it and Status reads 0 below.
  QTest::mouseClick(Find<QCheckBox>("Check"), Qt::LeftButton, {}, QPoint(5, 10));
  EXPECT_EQ(Events("Check", FORM_EVENT_CLICK), 1);
  EXPECT_EQ(Get("Check", "Status").GetInteger(), 0);
}

TEST_F(FormControlsView, FocusMovesAndStaticClicksReport) {
  Open({{FORM_ITEM_ENTRY, "Name", {10, 10, 200, 34}, {}},
        {FORM_ITEM_LISTBOX, "List", {10, 40, 200, 140}, {}},
        {FORM_ITEM_STATIC, "Label", {210, 10, 390, 34}, {}}});
  // Qt gives the keyboard focus only to widgets of the active window, so without this wait no
  // focus events would arrive.
  frameWidget.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frameWidget));
  QListWidget* list = Find<QListWidget>("List");
  // Focus is put on the list before the events are cleared, so its own report is not counted and
  // the click on the entry gives exactly one loss and one gain.
  list->setFocus();
  events.clear();
  QTest::mouseClick(Find<QLineEdit>("Name"), Qt::LeftButton);
  EXPECT_EQ(Events("List", FORM_EVENT_OUT_FOCUS), 1);
  EXPECT_EQ(Events("Name", FORM_EVENT_IN_FOCUS), 1);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(50, 80));
  EXPECT_EQ(Events("Name", FORM_EVENT_OUT_FOCUS), 1);
  EXPECT_EQ(Events("List", FORM_EVENT_IN_FOCUS), 1);
  QTest::mouseClick(Find("Label"), Qt::LeftButton);
  EXPECT_EQ(Events("Label", FORM_EVENT_CLICK), 1);
  QTest::mouseDClick(Find("Label"), Qt::LeftButton);
  EXPECT_EQ(Events("Label", FORM_EVENT_D_CLICK), 1);
}

TEST_F(FormControlsView, ASortedComboKeepsOrderAndRemoveSelectsAsTheDefinitionSays) {
  Open({{FORM_ITEM_COMBOBOX, "Sorted", {10, 10, 200, 34}, {{"Sort", Integer(1)}}},
        {FORM_ITEM_COMBOBOX, "Plain", {10, 40, 200, 64}, {}}});
  for (const char* text : {"pear", "Apple", "banana"}) ASSERT_TRUE(Set("Sorted", "AddList", Text(text)));
  CScriptValue all = Get("Sorted", "List");
  ASSERT_EQ(all.Count(), 3u);
  EXPECT_STREQ(all.Row(0)->GetString(), "Apple");
  EXPECT_STREQ(all.Row(1)->GetString(), "banana");
  EXPECT_STREQ(all.Row(2)->GetString(), "pear");
  // Adding rows selects none of them.
  EXPECT_EQ(Get("Sorted", "SelSize").GetInteger(), 0);
  // The last of three removed: the first is selected; the only one: none.
  ASSERT_TRUE(Set("Sorted", "Selection", Text("pe")));
  // The 1 is no row number: the selected "pear" goes, although it stands last of three. That
  // "Apple" is selected afterwards shows it, since removing another row would have left "pear"
  // selected.
  ASSERT_TRUE(Set("Sorted", "Remove", Integer(1)));
  EXPECT_STREQ(Get("Sorted", "Selection").GetString(), "Apple");
  ASSERT_TRUE(Set("Plain", "AddList", Text("only")));
  ASSERT_TRUE(Set("Plain", "Selection", Text("only")));
  ASSERT_TRUE(Set("Plain", "Remove", Integer(1)));
  EXPECT_EQ(Get("Plain", "Size").GetInteger(), 0);
  EXPECT_EQ(Get("Plain", "SelSize").GetInteger(), 0);
  EXPECT_STREQ(Get("Plain", "Selection").GetString(), "");
}

// A button with Group starts a run that lasts until the next one with Group, so the order of the
// items decides the runs: A1 and A2, then B1 and B2. A choice in one run must leave the other
// alone.
TEST_F(FormControlsView, RadioButtonsAreExclusiveWithinEachRunOfGroups) {
  const auto radio = [](const char* name, int top, bool group) {
    std::vector<std::pair<const char*, CScriptValue>> settings = {{"Style", Integer(2)}};
    if (group) settings.push_back({"Group", Integer(1)});
    return ItemSpec{FORM_ITEM_BUTTON, name, {10, top, 150, top + 24}, settings};
  };
  Open({radio("A1", 10, true), radio("A2", 40, false), radio("B1", 80, true),
        radio("B2", 110, false), {FORM_ITEM_BUTTON, "Push", {10, 150, 150, 174}, {}}});
  const auto click = [this](const char* name) {
    QTest::mouseClick(Find<QRadioButton>(name), Qt::LeftButton, {}, QPoint(6, 12));
  };
  const auto checked = [this] {
    // One digit per button in the order A1, A2, B1, B2, so "1001" means that A1 and B2 are
    // checked.
    std::string states;
    for (const char* name : {"A1", "A2", "B1", "B2"})
      states += std::to_string(Get(name, "Status").GetInteger());
    return states;
  };
  click("A1");
  click("B2");
  EXPECT_EQ(checked(), "1001");
  click("A2");
  EXPECT_EQ(checked(), "0101");
  click("B1");
  EXPECT_EQ(checked(), "0110");
  EXPECT_EQ(Events("B1", FORM_EVENT_CLICK), 1);
  // Set by the program: one unchecked, another of its run checked.
  ASSERT_TRUE(Set("B1", "Status", Integer(0)));
  // Unchecking B1 does not check B2 in its place: a run may be left with nothing chosen.
  EXPECT_EQ(checked(), "0100");
  ASSERT_TRUE(Set("A1", "Status", Integer(1)));
  // Checking by the program is as exclusive as a click: A2 goes off when A1 goes on.
  EXPECT_EQ(checked(), "1000");
  // A push button keeps no state; restyled live it becomes another kind.
  ASSERT_TRUE(Set("Push", "Status", Integer(1)));
  EXPECT_EQ(Get("Push", "Status").GetInteger(), 0);
  ASSERT_TRUE(Set("Push", "Style", Integer(1)));
  EXPECT_EQ(Get("Push", "Style").GetInteger(), 1);
  // A change of style replaces the widget, so it has to be looked up again; a pointer found before
  // the change must not be used after it.
  ASSERT_NE(Find<QCheckBox>("Push"), nullptr);
  EXPECT_EQ(Find<QPushButton>("Push"), nullptr);
}

TEST_F(FormControlsView, AFormWithEveryKindRendersToAPicture) {
  // A red named image for the bitmap static.
  const std::string folder = ::testing::TempDir() + "/form-controls-images/";
  std::filesystem::create_directories(folder);
  testing::BmpSpec red;
  red.width = red.height = 16;
  // BMP stores a pixel as blue, green, red, so these three bytes are pure red. A row takes 16 x 3
  // = 48 bytes, already a multiple of four, and needs no padding.
  for (int pixel = 0; pixel < 16 * 16; ++pixel) red.bits.insert(red.bits.end(), {0, 0, 0xFF});
  const std::vector<unsigned char> bytes = testing::MakeBmp(red);
  // The stream is a temporary that is closed at the end of this statement, so the file is complete
  // before Load reads it.
  std::ofstream(folder + "Red.bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  auto* image = new CNamedImage("Red.bmp");
  ASSERT_EQ(image->Load(folder), ERR_NONE);
  // Added to the model before Open, because the form built there has a static that refers to the
  // image by this name.
  model.GetNamedImages().AddTail(image);
  Open({{FORM_ITEM_STATIC, "Picture", {10, 250, 40, 280},
         {{"Type", Text("BITMAP")}, {"Image", Text("Red.bmp")}}},
        {FORM_ITEM_STATIC, "Name:", {10, 14, 80, 30}, {}},
        {FORM_ITEM_ENTRY, "Entry", {90, 10, 300, 34}, {}},
        {FORM_ITEM_STATIC, "Options", {10, 44, 300, 140}, {{"Type", Text("BOX")}}},
        {FORM_ITEM_BUTTON, "Check box", {20, 64, 150, 88}, {{"Style", Integer(1)}}},
        {FORM_ITEM_BUTTON, "Radio one", {20, 92, 150, 116}, {{"Style", Integer(2)}, {"Group", Integer(1)}}},
        {FORM_ITEM_BUTTON, "Radio two", {160, 92, 290, 116}, {{"Style", Integer(2)}}},
        {FORM_ITEM_LISTBOX, "List", {10, 150, 150, 240}, {}},
        {FORM_ITEM_COMBOBOX, "Combo", {160, 150, 300, 174}, {}},
        {FORM_ITEM_PROGRESS, "Progress", {160, 184, 300, 204}, {}},
        {FORM_ITEM_BAR, "Bar", {160, 214, 300, 234}, {}},
        {FORM_ITEM_BUTTON, "OK", {310, 10, 390, 36}, {{"Default", Integer(1)}}},
        {FORM_ITEM_ENTRY, "Notes", {310, 44, 390, 140}, {{"Multi", Integer(1)}}}});
  for (const char* text : {"first", "second"}) {
    ASSERT_TRUE(Set("List", "AddList", Text(text)));
    ASSERT_TRUE(Set("Combo", "AddList", Text(text)));
  }
  ASSERT_TRUE(Set("Combo", "Selection", Text("sec")));
  ASSERT_TRUE(Set("Progress", "Progress", Integer(60)));
  ASSERT_TRUE(Set("Check box", "Status", Integer(1)));
  ASSERT_TRUE(Set("Radio two", "Status", Integer(1)));
  // The host takes its default button from the one item that sets "Default".
  EXPECT_EQ(host->GetDefaultButton(), Node("OK").GetControl());
  for (const char* name : {"Entry", "List", "Combo", "Progress", "Bar", "OK", "Notes"})
    EXPECT_TRUE(Node(name).GetControl()->IsWindowVisible()) << name;
  const QImage picture = frameWidget.grab().toImage();
  EXPECT_EQ(picture.size(), QSize(400, 300));
  // The mask drops the alpha byte. The static starts at (10, 250), so these points lie 5 and 14
  // pixels into the 16 pixel image, near its corner and near its far end.
  EXPECT_EQ(picture.pixel(15, 255) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(picture.pixel(24, 264) & 0xFFFFFF, 0xFF0000u);
  // The picture keeps its own size.
  EXPECT_NE(picture.pixel(34, 274) & 0xFFFFFF, 0xFF0000u);
  // Saves the picture for a look by eye when the variable names a file; the checks do not depend
  // on it.
  if (const char* out = std::getenv("ZARN_FORM_CONTROLS_PNG")) picture.save(out);
}

}  // namespace
}  // namespace zarn
