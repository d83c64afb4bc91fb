// The Rescale Selection dialog as the user meets it: its controls, typing into the real edits,
// and OK and Cancel.
#include "diagram/view/RescaleDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "support/RecordingUserInterface.h"

namespace zarn {
namespace {

// The dialog's controls carry their numeric ids as object names. The search goes down through the
// group boxes and also requires the widget type to match.
template <typename Widget>
Widget& Control(QWidget& dialog, int id) {
  auto* widget = dialog.findChild<Widget*>(QString::number(id));
  if (!widget) ADD_FAILURE() << "no control " << id;
  return *widget;
}

// Presses and releases each key on the widget as the keyboard would.
void Press(QWidget& widget, Qt::Key key, const QString& text = {}) {
  // sendEvent delivers directly and returns when the widget has handled the key, so the widget
  // needs no focus and the caller can check the result at once.
  for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QKeyEvent event(type, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &event);
  }
}

// Sends one key at a time, so the dialog reacts to each intermediate text. Only digits, the point
// and the letters A to Z map to a proper key code.
void TypeText(QWidget& widget, const QString& text) {
  for (QChar c : text) {
    const auto key = c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue())
                     : c == '.'  ? Qt::Key_Period
                                 : Qt::Key(Qt::Key_A + (c.toUpper().unicode() - 'A'));
    Press(widget, key, QString(c));
  }
}

TEST(RescaleDialog, ShowsTheSizesInItsGroupsWithPagesOnlyForAKnownPageSize) {
  struct Case {
    std::uint32_t page_width, page_height;
    bool pages;
    const char* x_axis;
  };
  // In cm, 400 units are 4.00, at 100 units a cm; in pages, 400 / 1900 gives 0.21. A width without
  // a height is not a known page size, so the second case stays in cm.
  const Case cases[] = {{0, 0, false, "4.00"}, {1900, 0, false, "4.00"}, {1900, 2700, true, "0.21"}};
  for (const Case& c : cases) {
    // Packs both sizes into one number to tell the cases apart in a failure: 1900 and 2700 give
    // 19002700.
    SCOPED_TRACE(c.page_width * 10000 + c.page_height);
    CRescaleDialog dialog(400, 200, c.page_width, c.page_height);
    EXPECT_EQ(dialog.windowTitle(), "Rescale Selection");
    QStringList groups;
    for (QGroupBox* group : dialog.findChildren<QGroupBox*>()) groups << group->title();
    EXPECT_EQ(groups, QStringList({"Scale Amount", "Current Size", "Units"}));
    for (int id : {kRescaleXAxisId, kRescaleYAxisId}) {
      auto& edit = Control<QLineEdit>(dialog, id);
      EXPECT_EQ(edit.maxLength(), 6);
      EXPECT_FALSE(edit.isReadOnly());
      // The direct parent is checked, so an edit placed in the wrong group fails even though the
      // search by id finds it.
      EXPECT_EQ(qobject_cast<QGroupBox*>(edit.parentWidget())->title(), "Scale Amount");
    }
    EXPECT_EQ(Control<QLineEdit>(dialog, kRescaleXAxisId).text(), c.x_axis);
    EXPECT_EQ(Control<QLineEdit>(dialog, kRescaleCurrentWidthId).text(), c.x_axis);
    EXPECT_EQ(qobject_cast<QGroupBox*>(
                  Control<QLineEdit>(dialog, kRescaleCurrentHeightId).parentWidget())->title(),
              "Current Size");
    auto& pages = Control<QRadioButton>(dialog, kRescalePagesId);
    auto& cm = Control<QRadioButton>(dialog, kRescaleCmId);
    EXPECT_EQ(pages.text(), "Pages");
    EXPECT_EQ(cm.text(), "cm");
    // Pages is the starting unit whenever it is available; otherwise it is disabled and cm is
    // chosen.
    EXPECT_EQ(pages.isEnabled(), c.pages);
    EXPECT_EQ(pages.isChecked(), c.pages);
    EXPECT_EQ(cm.isChecked(), !c.pages);
    EXPECT_EQ(Control<QPushButton>(dialog, IDOK).text(), "OK");
    EXPECT_TRUE(Control<QPushButton>(dialog, IDOK).isDefault());
    EXPECT_EQ(Control<QPushButton>(dialog, IDCANCEL).text(), "Cancel");
  }
}

TEST(RescaleDialog, TypingFiltersLettersAndTheOtherAxisFollows) {
  CRescaleDialog dialog(400, 200, 1900, 2700);
  dialog.show();
  QLineEdit& x_axis = Control<QLineEdit>(dialog, kRescaleXAxisId);
  QLineEdit& y_axis = Control<QLineEdit>(dialog, kRescaleYAxisId);
  // The first edit's text is selected, so the first key replaces it.
  EXPECT_EQ(x_axis.selectedText(), "0.21");

  // Changing the unit rewrites the same size, 400 units, from 0.21 pages to 4.00 cm.
  Control<QRadioButton>(dialog, kRescaleCmId).click();
  EXPECT_EQ(x_axis.text(), "4.00");
  x_axis.selectAll();
  // The edit being typed into keeps the text as typed, while the other is written with two
  // decimals. 800 units across give 800 * 200 / 400 = 400 down.
  TypeText(x_axis, "8");
  EXPECT_EQ(x_axis.text(), "8");
  EXPECT_EQ(y_axis.text(), "4.00");
  // The letter is taken out again and the caret stays behind the 8, so typing can go on from
  // there.
  TypeText(x_axis, "a");
  EXPECT_EQ(x_axis.text(), "8");
  EXPECT_EQ(x_axis.cursorPosition(), 1);
  TypeText(x_axis, ".5");
  EXPECT_EQ(y_axis.text(), "4.25");
  EXPECT_EQ(dialog.NewWidth(), 850u);

  // The caret goes to the end even when the key was typed before it.
  x_axis.setCursorPosition(0);
  TypeText(x_axis, "1");
  EXPECT_EQ(x_axis.text(), "18.5");
  EXPECT_EQ(x_axis.cursorPosition(), 4);
  EXPECT_EQ(y_axis.text(), "9.25");

  // Each key counts, down to "1"; the emptied edit changes nothing.
  for (int i = 0; i < 4; ++i) Press(x_axis, Qt::Key_Backspace);
  EXPECT_EQ(x_axis.text(), "");
  // The last usable text was "1", that is 100 units across and 50 down, and both remain when the
  // edit is emptied.
  EXPECT_EQ(dialog.NewWidth(), 100u);
  EXPECT_EQ(y_axis.text(), "0.50");

  // "3" and "30" are accepted as they come; "300" passes the limit of 200 cm, so the edit is
  // rewritten with the limit and the caret put at its end. The height follows from the limited
  // width.
  TypeText(x_axis, "300");
  EXPECT_EQ(x_axis.text(), "200.00");
  EXPECT_EQ(x_axis.cursorPosition(), 6);
  EXPECT_EQ(y_axis.text(), "100.00");

  // Leaving the height's edit writes the width again, from the height.
  y_axis.selectAll();
  // The ratio also works the other way: 700 units down give 700 * 400 / 200 = 1400 across.
  TypeText(y_axis, "7");
  EXPECT_EQ(x_axis.text(), "14.00");
  // The focus loss is sent by hand, so the test does not depend on which widget really has the
  // focus. It turns the typed "7" into "7.00".
  QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(&y_axis, &leave);
  EXPECT_EQ(y_axis.text(), "7.00");

  Control<QPushButton>(dialog, IDOK).click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.NewWidth(), 1400u);
  EXPECT_EQ(dialog.NewHeight(), 700u);
}

TEST(RescaleDialog, ClosingWithTheFocusInAnEditKeepsTheSizeThatOkAccepted) {
  CRescaleDialog dialog(300, 701, 0, 0);
  dialog.show();
  // The edit must really hold the focus here, since the test is about the focus loss that closing
  // the dialog causes.
  dialog.activateWindow();
  QApplication::processEvents();
  QLineEdit& x_axis = Control<QLineEdit>(dialog, kRescaleXAxisId);
  ASSERT_EQ(QApplication::focusWidget(), &x_axis);
  // The initial text is selected, so these keys replace it rather than add to it.
  TypeText(x_axis, "1.5");
  EXPECT_EQ(dialog.NewHeight(), 350u);  // 150 * 701 / 300 = 350.5
  // Return presses the default button; the edit then loses the focus to the closing dialog,
  // which must not derive the width again (350 * 300 / 701 = 149.8).
  Press(x_axis, Qt::Key_Return, "\r");
  QApplication::processEvents();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // A width derived again from the rounded height would have fallen below 150.
  EXPECT_EQ(dialog.NewWidth(), 150u);
  EXPECT_EQ(dialog.NewHeight(), 350u);
}

TEST(RescaleDialog, OkWithAZeroAxisKeepsTheDialogOpen) {
  // Records the message boxes instead of showing them, so the click on OK below returns and the
  // text can be checked.
  testing::RecordingUserInterface ui;
  // With a height of 1 unit, a width of 100 gives 100 * 1 / 400, which is cut to 0. A valid entry
  // on one axis can thus still leave the other at zero.
  CRescaleDialog dialog(400, 1, 0, 0);
  dialog.show();
  QLineEdit& x_axis = Control<QLineEdit>(dialog, kRescaleXAxisId);
  x_axis.selectAll();
  TypeText(x_axis, "1");
  EXPECT_EQ(Control<QLineEdit>(dialog, kRescaleYAxisId).text(), "0.00");
  Control<QPushButton>(dialog, IDOK).click();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Both axis must be more than 0");
  EXPECT_EQ(ui.boxes[0].style, unsigned{MB_OK | MB_ICONSTOP});
  EXPECT_TRUE(dialog.isVisible());

  // Cancel skips the check on the axes: the dialog closes with the height still zero and no second
  // message appears.
  Control<QPushButton>(dialog, IDCANCEL).click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(ui.boxes.size(), 1u);
}

}  // namespace
}  // namespace zarn
