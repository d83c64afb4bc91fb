// Icon menu items as they are measured and drawn: the label and shortcut split at the first
// and last tab, the colours of selected, grayed and checked items, the icon cell, and the menu
// window that hands its items to these routines and answers the chosen command.
#include "app/ui/IconMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "diagram/ImageList.h"
#include "diagram/DibFixture.h"
#include "model/MenuDef.h"
#include "support/BmpBytes.h"

namespace zarn {
namespace {

// Pure colours, so that every pixel tells what painted it.
const QColor kMenu(255, 255, 255), kMenuText(0, 0, 0), kHighlight(0, 0, 255),
    kHighlightText(255, 255, 0), kButtonHighlight(0, 255, 0), kButtonShadow(128, 0, 0),
    kGrayText(255, 0, 0);
// The icons' colour, and the colour of their one pixel in the button-highlight colour.
const QColor kIcon(0, 128, 128);

QPalette MenuPalette() {
  QPalette palette;
  palette.setColor(QPalette::Window, kMenu);
  palette.setColor(QPalette::WindowText, kMenuText);
  palette.setColor(QPalette::Highlight, kHighlight);
  palette.setColor(QPalette::HighlightedText, kHighlightText);
  palette.setColor(QPalette::Light, kButtonHighlight);
  palette.setColor(QPalette::Dark, kButtonShadow);
  palette.setColor(QPalette::Disabled, QPalette::WindowText, kGrayText);
  return palette;
}

// A list of count images width by height, cut from one 24-bit strip with white as the mask:
// kIcon inside a white (so transparent) border of one pixel, with one pixel of the
// button-highlight colour at (2, 2).
std::unique_ptr<CImageList> TestImages(int width, int height, int count) {
  auto colourAt = [&](int x, int y) -> QColor {
    x %= width;
    if (x == 0 || y == 0 || x == width - 1 || y == height - 1) return Qt::white;
    return x == 2 && y == 2 ? kButtonHighlight : kIcon;
  };
  testing::BmpSpec spec;
  spec.width = width * count;
  spec.height = height;
  const int rowBytes = (spec.width * 3 + 3) / 4 * 4;
  spec.bits.assign(static_cast<std::size_t>(rowBytes * height), 0);
  for (int y = 0; y < height; ++y) {
    unsigned char* row = spec.bits.data() + static_cast<std::size_t>((height - 1 - y) * rowBytes);
    for (int x = 0; x < spec.width; ++x) {
      const QColor colour = colourAt(x, y);
      row[3 * x] = static_cast<unsigned char>(colour.blue());
      row[3 * x + 1] = static_cast<unsigned char>(colour.green());
      row[3 * x + 2] = static_cast<unsigned char>(colour.red());
    }
  }
  CDib strip;
  EXPECT_EQ(testing::ReadBmpBytes(strip, testing::MakeBmp(spec)), ERR_NONE);
  auto list = std::make_unique<CImageList>(width, height, 24, count);
  EXPECT_TRUE(list->AddMasked(strip, 0xFFFFFF));
  return list;
}

constexpr int kLeft = 10, kTop = 4, kRight = 230, kBottom = 26;

QFont TestFont() {
  QFont font("Liberation Sans");
  font.setPixelSize(12);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

struct State {
  bool selected = false;
  bool grayed = false;
  bool checked = false;
};

QImage Canvas() {
  QImage image(kRight + 10, kBottom + 4, QImage::Format_RGB32);
  image.fill(QColor(200, 200, 200));
  return image;
}

// The request for the test's item on painter, which gets the font and background colour that
// the menu window gives it.
DrawItemRequest RequestOn(QPainter& painter, State state = {}) {
  painter.setFont(TestFont());
  painter.setBackground(state.selected ? kHighlight : kMenu);
  DrawItemRequest request;
  request.painter = &painter;
  request.left = kLeft;
  request.top = kTop;
  request.right = kRight;
  request.bottom = kBottom;
  request.selected = state.selected;
  request.grayed = state.grayed;
  request.checked = state.checked;
  request.palette = MenuPalette();
  return request;
}

QImage Render(const char* text, const CImageList* images, int image, State state = {}) {
  QImage canvas = Canvas();
  QPainter painter(&canvas);
  DrawIconMenuItem(RequestOn(painter, state), text, images, image);
  return canvas;
}

// An unselected item drawn by hand: the label from item left + W + 6, the shortcut ending 20
// pixels before the item's right.
QImage Expected(const QString& label, const QString& shortcut, int iconWidth) {
  QImage canvas = Canvas();
  QPainter painter(&canvas);
  painter.setFont(TestFont());
  painter.fillRect(kLeft, kTop, kRight - kLeft, kBottom - kTop, kMenu);
  painter.setPen(kMenuText);
  const QRect text(kLeft + iconWidth + 6, kTop, kRight - 20 - (kLeft + iconWidth + 6), kBottom - kTop);
  const int flags = Qt::TextSingleLine | Qt::AlignVCenter;
  painter.drawText(text, flags | Qt::AlignLeft, label);
  painter.drawText(text, flags | Qt::AlignRight, shortcut);
  return canvas;
}

std::set<QRgb> ColoursIn(const QImage& image, const QRect& area) {
  std::set<QRgb> colours;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) colours.insert(image.pixel(x, y) | 0xFF000000u);
  return colours;
}

std::set<QRgb> Rgb(std::initializer_list<QColor> colours) {
  std::set<QRgb> set;
  for (const QColor& c : colours) set.insert(c.rgb());
  return set;
}

const QRect kItem(QPoint(kLeft, kTop), QPoint(kRight - 1, kBottom - 1));

// The leftmost column of the item holding a pixel of colour; -1 when none does.
int FirstColumnOf(const QImage& image, const QColor& colour) {
  for (int x = kItem.left(); x <= kItem.right(); ++x)
    for (int y = kItem.top(); y <= kItem.bottom(); ++y)
      if ((image.pixel(x, y) | 0xFF000000u) == colour.rgb()) return x;
  return -1;
}

TEST(IconMenuItem, TheLabelEndsAtTheFirstTabAndTheShortcutStartsAfterTheLast) {
  struct Case {
    const char* text;
    const char* label;
    const char* shortcut;
  };
  const Case cases[] = {
      {"Open", "Open", ""},
      {"Open\tCtrl+O", "Open", "Ctrl+O"},
      {"Open\tmiddle\tCtrl+O", "Open", "Ctrl+O"},
      {"\tCtrl+O", "", "Ctrl+O"},
      {"Open\t", "Open", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Render(c.text, nullptr, 0), Expected(c.label, c.shortcut, kDefaultMenuIconWidth));
  }
}

TEST(IconMenuItem, AnItemWithoutAUsableImageDrawsNoIconAndItsTextAfterTheCell) {
  const auto images = TestImages(20, 18, 3);
  for (int image : {-1, 3, 40}) {
    SCOPED_TRACE(image);
    EXPECT_EQ(Render("Open\tCtrl+O", images.get(), image), Expected("Open", "Ctrl+O", 20));
  }
  // The text does not move for an icon.
  EXPECT_EQ(FirstColumnOf(Render("Wide", images.get(), 0), kMenuText),
            FirstColumnOf(Render("Wide", images.get(), -1), kMenuText));
}

TEST(IconMenuItem, StatesPaintInTheirSystemColours) {
  struct Case {
    const char* name;
    State state;
    std::set<QRgb> colours;
  };
  const Case cases[] = {
      {"plain", {}, Rgb({kMenu, kMenuText})},
      {"selected", {true, false, false}, Rgb({kHighlight, kHighlightText})},
      {"grayed", {false, true, false}, Rgb({kMenu, kButtonHighlight, kGrayText})},
      {"grayed and selected", {true, true, false}, Rgb({kHighlight, kGrayText})},
      {"checked", {false, false, true}, Rgb({kMenu, kMenuText})},
      {"checked and selected", {true, false, true}, Rgb({kHighlight, kHighlightText})},
      {"checked and grayed", {false, true, true}, Rgb({kMenu, kButtonHighlight, kGrayText})},
  };
  // The check mark lies over the right of the icon cell: from L - 16 to L - 8 (and its pen).
  const int textLeft = kLeft + kDefaultMenuIconWidth + 6;
  const QRect mark(QPoint(textLeft - 17, kTop), QPoint(textLeft - 7, kBottom - 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage image = Render("File\tCtrl+F", nullptr, -1, c.state);
    EXPECT_EQ(ColoursIn(image, kItem), c.colours);
    const std::set<QRgb> inMark = ColoursIn(image, mark);
    EXPECT_EQ(inMark.size() > 1, c.state.checked);
  }
  // A grayed item's text stands on its shadow, one pixel down and right.
  const QImage grayed = Render("File", nullptr, -1, {false, true, false});
  EXPECT_EQ(FirstColumnOf(grayed, kButtonHighlight), FirstColumnOf(grayed, kGrayText) + 1);
}

TEST(IconMenuItem, AnIconSitsInItsCellRaisedWhenSelectedAndFlatWhenGrayed) {
  const auto images = TestImages(20, 18, 2);
  const QPoint origin(kLeft + 2, kTop + 1);
  const QPoint inside = origin + QPoint(5, 5), border = origin, highlightPixel = origin + QPoint(2, 2);
  const QPoint cellTopLeft(kLeft, kTop), cellBottomRight(kLeft + 20 + 4, kBottom - 1);
  struct Case {
    const char* name;
    State state;
    QColor inside, border, highlightPixel, cellTopLeft, cellBottomRight;
  };
  const Case cases[] = {
      {"plain", {}, kIcon, kMenu, kButtonHighlight, kMenu, kMenu},
      {"selected", {true, false, false}, kIcon, kMenu, kButtonHighlight, kButtonHighlight,
       kButtonShadow},
      // The background of a grayed icon, and its pixels of the button-highlight colour, take
      // the device's background colour.
      {"grayed", {false, true, false}, kGrayText, kMenu, kMenu, kMenu, kMenu},
      {"grayed and selected", {true, true, false}, kGrayText, kHighlight, kHighlight, kMenu, kMenu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage image = Render("Item", images.get(), 1, c.state);
    EXPECT_EQ(image.pixelColor(inside), c.inside);
    EXPECT_EQ(image.pixelColor(border), c.border);
    EXPECT_EQ(image.pixelColor(highlightPixel), c.highlightPixel);
    EXPECT_EQ(image.pixelColor(cellTopLeft), c.cellTopLeft);
    EXPECT_EQ(image.pixelColor(cellBottomRight), c.cellBottomRight);
  }
}

TEST(IconMenuItem, MeasuresTheTextBesideTheIconAtLeastAMenuBarHigh) {
  const QFontMetrics metrics(SystemMenuFont());
  const int text = metrics.horizontalAdvance("Properties...");
  const auto small = TestImages(20, 12, 1);
  const auto tall = TestImages(16, 40, 1);
  struct Case {
    const char* name;
    const char* text;
    const CImageList* images;
    int width, height;
  };
  const int bar = SystemMenuBarHeight();
  const Case cases[] = {
      {"no image list", "Properties...", nullptr, 16 + 26 + text, std::max(15 + 3, bar)},
      {"no text", nullptr, nullptr, 16 + 26, std::max(15 + 3, bar)},
      {"a small image list", "Properties...", small.get(), 20 + 26 + text, std::max(12 + 3, bar)},
      {"a tall image list", "Properties...", tall.get(), 16 + 26 + text, 40 + 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeasureItemRequest request;
    MeasureIconMenuItem(request, c.text, c.images);
    EXPECT_EQ(request.itemWidth, c.width);
    EXPECT_EQ(request.itemHeight, c.height);
  }
  EXPECT_GT(bar, 15 + 3);  // so the menu bar height is what the first cases measure
}

// The entry that an item of menu draws with (its item data).
int EntryOf(const QAction* action) { return action->data().toInt(); }

TEST(IconMenu, ItemsWithEqualTextsShareOneEntryDrawnWithTheImageGivenLast) {
  const auto images = TestImages(20, 18, 3);
  CIconMenu menu(images.get());
  menu.AppendItem(MF_STRING, 1, "Same", 0);
  menu.AppendItem(MF_SEPARATOR, 0, "", 0);
  menu.AppendItem(MF_GRAYED, 2, "Other", 2);
  menu.AppendItem(MF_CHECKED, 3, "Same", -1);
  const QList<QAction*> actions = menu.Menu().actions();
  ASSERT_EQ(actions.size(), 4);
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_EQ(menu.GetEntryCount(), 2);
  EXPECT_EQ(EntryOf(actions[0]), EntryOf(actions[3]));
  EXPECT_FALSE(actions[2]->isEnabled());
  EXPECT_TRUE(actions[3]->isChecked());
  EXPECT_FALSE(actions[0]->isChecked());
  EXPECT_EQ(menu.CommandOf(actions[0]), 1u);
  EXPECT_EQ(menu.CommandOf(actions[3]), 3u);
  EXPECT_EQ(menu.CommandOf(nullptr), 0u);

  // Both "Same" items draw with no icon now, as the last one asked.
  QImage drawn = Canvas();
  QPainter painter(&drawn);
  menu.DrawItem(RequestOn(painter), EntryOf(actions[0]));
  painter.end();
  EXPECT_EQ(drawn, Expected("Same", "", 20));
}

// Types keys into the popup that is open at that moment, one key per turn of the event loop.
void TypeIntoPopups(std::vector<int> keys) {
  if (keys.empty()) return;
  QTimer::singleShot(0, [keys]() mutable {
    QWidget* popup = QApplication::activePopupWidget();
    if (popup == nullptr) return;
    QKeyEvent press(QEvent::KeyPress, keys.front(), Qt::NoModifier);
    QApplication::sendEvent(popup, &press);
    keys.erase(keys.begin());
    TypeIntoPopups(keys);
  });
}

TEST(IconMenu, AMenuDefinitionBuildsIntoItAndTheChosenItemAnswersItsCommand) {
  CMenuDef sub("Sub");
  sub.SafeAddOption(new CMenuOption("X", "x;", true, "", 0, nullptr));
  sub.SafeAddOption(new CMenuOption("Y", "y;", true, "", 1, nullptr));
  CMenuDef outer("Outer");
  outer.SafeAddOption(new CMenuOption("A", "a;", true, "", 0, nullptr));
  outer.SafeAddOption(new CMenuOption("S", "", true, "", 0, &sub));
  outer.SafeAddOption(new CMenuOption(CMenuOption::kSeparator));
  outer.SafeAddOption(new CMenuOption("B", "b;", true, "", 2, nullptr));
  const auto images = TestImages(16, 16, 3);
  CIconMenu menu(images.get());
  unsigned nextId = 0x8800;
  outer.BuildPopup(menu, nextId, 0x8FFF, nullptr);
  EXPECT_EQ(nextId, 0x8804u);
  const QList<QAction*> actions = menu.Menu().actions();
  ASSERT_EQ(actions.size(), 4);
  ASSERT_NE(actions[1]->menu(), nullptr);
  EXPECT_EQ(actions[1]->text(), "S");
  EXPECT_EQ(actions[1]->menu()->actions().size(), 2);

  struct Case {
    const char* name;
    std::vector<int> keys;
    unsigned command;
  };
  const Case cases[] = {
      {"the first item", {Qt::Key_Down, Qt::Key_Return}, 0x8800},
      {"the second item of the sub-menu",
       {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return}, 0x8802},
      {"the item after the separator", {Qt::Key_Up, Qt::Key_Return}, 0x8803},
      {"dismissed", {Qt::Key_Escape}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TypeIntoPopups(c.keys);
    EXPECT_EQ(menu.Track(QPoint(40, 40)), c.command);
  }
}

TEST(IconMenu, TheMenuWindowSizesAndPaintsItsItemsThroughTheItemRoutines) {
  const auto images = TestImages(16, 16, 1);
  CIconMenu menu(images.get());
  menu.AppendItem(MF_STRING, 1, "&Open\tCtrl+O", 0);
  menu.AppendItem(MF_CHECKED, 2, "Show &Grid", -1);
  menu.AppendItem(MF_SEPARATOR, 0, "", 0);
  menu.AppendItem(MF_GRAYED, 3, "Delete\tDel", 0);
  menu.AppendPopup(MF_STRING, "More")->AppendItem(MF_STRING, 4, "Inner", 0);
  QMenu& window = menu.Menu();
  window.popup(QPoint(0, 0));
  QApplication::processEvents();
  const QList<QAction*> actions = window.actions();
  int widest = 0;
  for (QAction* action : actions) {
    if (action->isSeparator()) continue;
    MeasureItemRequest request;
    menu.MeasureItem(request, EntryOf(action));
    widest = std::max(widest, request.itemWidth);
    EXPECT_EQ(window.actionGeometry(action).height(), request.itemHeight);
  }
  EXPECT_EQ(window.actionGeometry(actions[0]).width(), widest);

  window.setActiveAction(actions[0]);
  const QImage shown = window.grab().toImage();
  window.hide();
  // The selected first item is filled with the highlight colour of the menu's palette, its
  // icon sitting on the menu colour in a raised cell.
  const QRect first = window.actionGeometry(actions[0]);
  const QPalette palette = window.palette();
  EXPECT_EQ(shown.pixelColor(first.right() - 2, first.center().y()), palette.color(QPalette::Highlight));
  EXPECT_EQ(shown.pixelColor(first.left() + 2 + 5, first.top() + 1 + 5), kIcon);
  EXPECT_EQ(shown.pixelColor(first.topLeft()), palette.color(QPalette::Light));
}

}  // namespace
}  // namespace zarn
