/*
 * Paints the small pictures of tool bars, menus and the Navigator with QPainter and turns them
 * into what the frames use. Paint draws one glyph on an image that DrawGlyph has filled with the
 * mask colour. From there GlyphIcon makes an icon for a Qt action, while GlyphStrip sets several
 * side by side for ImageListFromStrip to cut up. The button tables tie command ids to glyphs and
 * tips; FillBar reads them for actions and ButtonStrip for images. Both skip the rows with id 0
 * when they look for a picture.
 */
#include "app/ui/FrameBars.h"

#include <QAction>
#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>
#include <vector>

#include "app/ui/MenuBars.h"
#include "app/zARNWin32App.h"
#include "diagram/DiagramDisplay.h"
#include "diagram/Dib.h"
#include "diagram/ImageList.h"
#include "platform/Command.h"
#include "platform/MemFile.h"
#include "platform/qt/CommandRouter.h"
#include "platform/qt/QtText.h"

namespace zarn {
namespace {

// The glyph of a row with id 0 is only a filler, since the id is tested first. The order of the
// rows sets both the buttons and the strip, but the strip leaves separators out: Undo is row 6
// here, yet image 4.
constexpr BarButton kMainButtons[] = {
    {ID_FILE_NEW, Glyph::kNew, "New Project"},
    {ID_FILE_OPEN, Glyph::kOpen, "Open Project"},
    {ID_SAVE_PROJECT, Glyph::kSave, "Save Project"},
    {0, Glyph::kNew, nullptr},
    {ID_PRINT_DIAGRAM, Glyph::kPrint, "Print"},
    {0, Glyph::kNew, nullptr},
    {ID_EDIT_UNDO, Glyph::kUndo, "Undo"},
    {ID_EDIT_REDO, Glyph::kRedo, "Redo"},
    {0, Glyph::kNew, nullptr},
    {ID_GENERAL_HELP, Glyph::kHelp, "General Help"},
};

// Without separators the row number and the image number are the same here; adding one would part
// them.
constexpr BarButton kBrowserButtons[] = {
    {ID_BROWSER_BACK, Glyph::kBack, "Back"},
    {ID_BROWSER_FORWARD, Glyph::kForward, "Forward"},
    {ID_BROWSER_REFRESH, Glyph::kRefresh, "Refresh"},
    {ID_BROWSER_STOP, Glyph::kStop, "Stop"},
    {ID_BROWSER_HOME, Glyph::kHome, "Home"},
};

// The menu items that carry an icon; the other items are drawn without one.
constexpr BarButton kMenuIconButtons[] = {
    {ID_FILE_NEW, Glyph::kNew, nullptr},
    {ID_FILE_OPEN, Glyph::kOpen, nullptr},
    {ID_SAVE_PROJECT, Glyph::kSave, nullptr},
    {ID_PRINT_DIAGRAM, Glyph::kPrint, nullptr},
    {ID_FILE_PRINT_PREVIEW, Glyph::kPreview, nullptr},
    {ID_EDIT_UNDO, Glyph::kUndo, nullptr},
    {ID_EDIT_REDO, Glyph::kRedo, nullptr},
    {ID_EDIT_CUT, Glyph::kCut, nullptr},
    {ID_EDIT_COPY, Glyph::kCopy, nullptr},
    {ID_EDIT_PASTE, Glyph::kPaste, nullptr},
    {ID_CONTEXT_HELP, Glyph::kContextHelp, nullptr},
    {ID_GENERAL_HELP, Glyph::kHelp, nullptr},
    {ID_APP_ABOUT, Glyph::kAbout, nullptr},
    {ID_BROWSER_BACK, Glyph::kBack, nullptr},
    {ID_BROWSER_FORWARD, Glyph::kForward, nullptr},
    {ID_BROWSER_STOP, Glyph::kStop, nullptr},
    {ID_BROWSER_REFRESH, Glyph::kRefresh, nullptr},
    {ID_BROWSER_HOME, Glyph::kHome, nullptr},
};

// The position in this table is the image's index in NavigatorBitmap, folder 0 to text 5, so a new
// glyph belongs at the end if the present indexes are to hold.
constexpr Glyph kNavigatorGlyphs[] = {Glyph::kFolder, Glyph::kDocument, Glyph::kDiagram,
                                      Glyph::kNode,   Glyph::kLink,     Glyph::kText};

const QColor kInk(0x20, 0x20, 0x20);
// Slightly off white on purpose of the mask: 0xFFFFF0 differs from kBitmapMaskColour, so paper
// stays opaque. Parts painted in Qt::white equal the mask and let the background through.
const QColor kPaper(0xFF, 0xFF, 0xF0);
const QColor kBlue(0x20, 0x50, 0xB0);
const QColor kYellow(0xF0, 0xC8, 0x40);
const QColor kGreen(0x20, 0x90, 0x40);
const QColor kRed(0xC0, 0x20, 0x20);

// A page with a folded corner.
void Page(QPainter& p, int x, int y, int w, int h) {
  // The outline reaches x + w and y + h inclusive, so a page at 3 with width 10 covers columns 3
  // to 13. The corner is cut by 4 pixels, here from (9, y) to (13, y + 4), and the two lines below
  // close the fold.
  QPolygon page({{x, y}, {x + w - 4, y}, {x + w, y + 4}, {x + w, y + h}, {x, y + h}});
  p.setPen(kInk);
  p.setBrush(kPaper);
  p.drawPolygon(page);
  p.drawLine(x + w - 4, y, x + w - 4, y + 4);
  p.drawLine(x + w - 4, y + 4, x + w, y + 4);
}

void Folder(QPainter& p, bool open) {
  p.setPen(kInk);
  p.setBrush(kYellow);
  p.drawPolygon(QPolygon({{1, 3}, {6, 3}, {7, 5}, {13, 5}, {13, 13}, {1, 13}}));
  // The front flap overlaps the body, so it has to be drawn after it.
  if (open) p.drawPolygon(QPolygon({{3, 8}, {15, 8}, {13, 13}, {1, 13}}));
}

// A curved arrow: to the left for undo, to the right for redo.
void TurnArrow(QPainter& p, bool right) {
  // The saved state keeps the mirroring, pen and brush from reaching whatever is painted next.
  p.save();
  // Mirrors the left arrow by x' = 15 - x: its point at column 1 lands on 14. One set of
  // coordinates thus serves both directions.
  if (right) p.setTransform(QTransform(-1, 0, 0, 1, 15, 0));
  QPainterPath path;
  path.moveTo(12, 12);
  path.cubicTo(13, 5, 8, 3, 4, 6);
  p.setPen(QPen(kBlue, 2));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  p.drawPolygon(QPolygon({{1, 4}, {6, 2}, {6, 9}}));
  p.restore();
}

void StraightArrow(QPainter& p, bool right) {
  p.save();
  // Here x' = 16 - x, which swaps columns 2 and 14, so both arrows fill the same columns.
  if (right) p.setTransform(QTransform(-1, 0, 0, 1, 16, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  p.drawPolygon(QPolygon({{2, 7}, {8, 1}, {8, 5}, {14, 5}, {14, 10}, {8, 10}, {8, 14}}));
  p.restore();
}

// Changes the painter's font and pen without restoring them, so callers draw it last. The size is
// in pixels, not points, to fit the fixed 9 by 13 cell at any screen resolution.
void QuestionMark(QPainter& p, int x, int y) {
  QFont font = p.font();
  font.setPixelSize(12);
  font.setBold(true);
  p.setFont(font);
  p.setPen(kBlue);
  p.drawText(QRect(x, y, 9, 13), Qt::AlignCenter, "?");
}

// Coordinates are fixed pixels for a cell of about 16 by 16 and are not scaled: a larger image
// only gains empty room. Each case sets the pen and brush it needs, and later shapes cover earlier
// ones, so the order within a case matters. An outlined rectangle reaches one pixel past its width
// and height.
void Paint(QPainter& p, Glyph glyph) {
  switch (glyph) {
    case Glyph::kNew:
      Page(p, 3, 1, 10, 13);
      break;
    case Glyph::kOpen:
      Folder(p, true);
      break;
    case Glyph::kSave:
      p.setPen(kInk);
      p.setBrush(kBlue);
      p.drawRect(1, 1, 13, 13);
      p.setBrush(Qt::white);
      p.drawRect(4, 1, 7, 5);
      p.setBrush(QColor(0xC0, 0xC0, 0xC0));
      p.drawRect(4, 9, 7, 5);
      break;
    case Glyph::kPrint:
      Page(p, 4, 0, 8, 6);
      p.setPen(kInk);
      p.setBrush(QColor(0xB0, 0xB0, 0xB0));
      p.drawRect(1, 6, 14, 6);
      p.setBrush(Qt::white);
      p.drawRect(4, 10, 8, 4);
      break;
    case Glyph::kPreview:
      Page(p, 1, 1, 9, 12);
      p.setPen(QPen(kInk, 2));
      p.setBrush(QColor(0xD0, 0xE8, 0xFF));
      p.drawEllipse(6, 5, 6, 6);
      p.drawLine(11, 10, 14, 13);
      break;
    case Glyph::kUndo:
      TurnArrow(p, false);
      break;
    case Glyph::kRedo:
      TurnArrow(p, true);
      break;
    case Glyph::kCut:
      p.setPen(kInk);
      p.drawLine(4, 1, 10, 9);
      p.drawLine(11, 1, 5, 9);
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(1, 9, 4, 4);
      p.drawEllipse(10, 9, 4, 4);
      break;
    case Glyph::kCopy:
      Page(p, 1, 1, 8, 10);
      // Drawn second so that it hides the part of the first page beneath it.
      Page(p, 6, 4, 8, 10);
      break;
    case Glyph::kPaste:
      p.setPen(kInk);
      p.setBrush(QColor(0xB0, 0x80, 0x40));
      p.drawRect(1, 2, 10, 12);
      p.setBrush(QColor(0xC0, 0xC0, 0xC0));
      p.drawRect(4, 1, 4, 2);
      Page(p, 6, 5, 8, 9);
      break;
    case Glyph::kHelp:
      p.setPen(kInk);
      p.setBrush(kYellow);
      p.drawEllipse(1, 0, 14, 14);
      QuestionMark(p, 4, 1);
      break;
    case Glyph::kContextHelp:
      p.setPen(Qt::NoPen);
      p.setBrush(kInk);
      p.drawPolygon(QPolygon({{1, 1}, {1, 12}, {4, 9}, {7, 13}, {8, 12}, {6, 8}, {9, 8}}));
      QuestionMark(p, 7, 1);
      break;
    case Glyph::kAbout:
      p.setPen(kInk);
      p.setBrush(kBlue);
      p.drawEllipse(1, 0, 14, 14);
      p.setPen(QPen(Qt::white, 2));
      p.drawPoint(8, 4);
      p.drawLine(8, 7, 8, 11);
      break;
    case Glyph::kBack:
      StraightArrow(p, false);
      break;
    case Glyph::kForward:
      StraightArrow(p, true);
      break;
    case Glyph::kRefresh: {
      p.setPen(QPen(kGreen, 2));
      p.setBrush(Qt::NoBrush);
      // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: the arc starts
      // at the top and runs 270 degrees round to the right. The upper right quarter stays open for
      // the arrow head.
      p.drawArc(2, 2, 11, 11, 90 * 16, 270 * 16);
      p.setPen(Qt::NoPen);
      p.setBrush(kGreen);
      p.drawPolygon(QPolygon({{7, 0}, {11, 3}, {7, 6}}));
      break;
    }
    case Glyph::kStop:
      p.setPen(kInk);
      p.setBrush(kRed);
      p.drawPolygon(QPolygon({{5, 0}, {10, 0}, {14, 4}, {14, 9}, {10, 13}, {5, 13}, {1, 9}, {1, 4}}));
      p.setPen(QPen(Qt::white, 2));
      p.drawLine(5, 4, 10, 9);
      p.drawLine(10, 4, 5, 9);
      break;
    case Glyph::kHome:
      p.setPen(kInk);
      p.setBrush(kRed);
      p.drawPolygon(QPolygon({{1, 7}, {8, 1}, {15, 7}}));
      p.setBrush(kPaper);
      p.drawRect(3, 7, 10, 7);
      p.setBrush(kBlue);
      p.drawRect(7, 10, 3, 4);
      break;
    case Glyph::kFolder:
      Folder(p, false);
      break;
    case Glyph::kDocument:
      // The lower edge falls on row 15, which exists only at the Navigator's height of 16, not at
      // a bar image's 15.
      Page(p, 3, 1, 10, 14);
      p.setPen(kBlue);
      // Gives four lines of text, at rows 5, 7, 9 and 11.
      for (int y = 5; y <= 12; y += 2) p.drawLine(5, y, 11, y);
      break;
    case Glyph::kDiagram:
      p.setPen(kInk);
      p.setBrush(kPaper);
      p.drawRect(0, 1, 15, 13);
      p.setBrush(kBlue);
      p.drawRect(2, 3, 4, 3);
      p.setBrush(kGreen);
      p.drawRect(9, 9, 4, 3);
      p.drawLine(6, 5, 9, 10);
      break;
    case Glyph::kNode:
      p.setPen(kInk);
      p.setBrush(kBlue);
      p.drawRoundedRect(1, 3, 13, 9, 2, 2);
      break;
    case Glyph::kLink:
      p.setPen(QPen(kInk, 2));
      p.drawLine(2, 13, 13, 2);
      p.setBrush(kGreen);
      p.setPen(kInk);
      // The two ends come after the line so that they cover its tips.
      p.drawEllipse(0, 11, 4, 4);
      p.drawEllipse(11, 0, 4, 4);
      break;
    case Glyph::kText:
      p.setPen(kInk);
      p.setBrush(kPaper);
      p.drawRect(1, 1, 13, 13);
      p.setPen(QPen(kInk, 2));
      p.drawLine(4, 4, 11, 4);
      p.drawLine(7, 4, 7, 12);
      break;
  }
}

// The glyphs side by side, each kBarImageWidth wide.
QImage GlyphStrip(std::span<const Glyph> glyphs, int height) {
  // Six glyphs give a strip 96 pixels wide. Each glyph is painted on an image of its own first, so
  // it cannot spill into its neighbour and starts with fresh painter settings.
  QImage strip(kBarImageWidth * static_cast<int>(glyphs.size()), height, QImage::Format_RGB32);
  QPainter painter(&strip);
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    painter.drawImage(static_cast<int>(i) * kBarImageWidth, 0,
                      DrawGlyph(glyphs[i], kBarImageWidth, height));
  return strip;
}

// The strip as a 24-bit BMP file held in memory; empty when it cannot be written.
std::vector<unsigned char> BmpBytes(const QImage& strip) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Saving fails for a null image too, and the caller takes the empty result as failure.
  if (!strip.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP")) return {};
  return {bytes.begin(), bytes.end()};
}

}  // namespace

// The spans point into tables of static storage, so they stay valid however long a caller keeps
// them.
std::span<const BarButton> MainToolBarButtons() { return kMainButtons; }
std::span<const BarButton> BrowserToolBarButtons() { return kBrowserButtons; }
std::span<const BarButton> MenuIconToolBarButtons() { return kMenuIconButtons; }

QImage DrawGlyph(Glyph glyph, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  // A new QImage has undefined pixels; this fill also makes all that Paint leaves untouched count
  // as background.
  image.fill(QColor::fromRgb(kBitmapMaskColour));
  QPainter painter(&image);
  Paint(painter, glyph);
  return image;
}

QIcon GlyphIcon(Glyph glyph) {
  // RGB32 has no alpha channel, so the image needs ARGB32 before pixels can become transparent.
  QImage image = DrawGlyph(glyph).convertToFormat(QImage::Format_ARGB32);
  // The mask colour is the button's face.
  for (int y = 0; y < image.height(); ++y) {
    // The test below drops the alpha byte, as the converted background reads 0xFFFFFFFF; a match
    // becomes 0, fully transparent.
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((row[x] & 0xFFFFFF) == kBitmapMaskColour) row[x] = 0;
  }
  return QIcon(QPixmap::fromImage(image));
}

QImage NavigatorBitmap() { return GlyphStrip(kNavigatorGlyphs, kNavigatorImageHeight); }

// Image numbers count real buttons only: the main tool bar's ten rows give seven images, a strip
// of 112 by 15.
QImage ButtonStrip(std::span<const BarButton> buttons) {
  std::vector<Glyph> glyphs;
  for (const BarButton& button : buttons)
    if (button.id != 0) glyphs.push_back(button.glyph);
  return GlyphStrip(glyphs, kBarImageHeight);
}

// The strip travels as a BMP file in memory because CDib reads its pixels from a file. Each step
// that fails returns null, and the caller owns the list otherwise.
std::unique_ptr<CImageList> ImageListFromStrip(const QImage& strip, int width) {
  std::vector<unsigned char> bytes = BmpBytes(strip);
  // The width is checked here since it divides the strip's width below.
  if (bytes.empty() || width <= 0) return nullptr;
  CMemFile file;
  file.Attach(std::move(bytes));
  CDib dib;
  if (dib.ReadBmp(file) != ERR_NONE) return nullptr;
  // The count is a whole division: 112 / 16 makes 7 images, and a remainder would not be counted.
  auto list = std::make_unique<CImageList>(width, strip.height(), 24, strip.width() / width);
  if (!list->AddMasked(dib, kBitmapMaskColour)) return nullptr;
  return list;
}

// Appends to whatever the bar already holds, in table order. Each picture is drawn anew as an
// icon, so no image list is involved.
void FillBar(QToolBar& bar, std::span<const BarButton> buttons, CCommandRouter& router,
             CMDIChildFrame* frame) {
  for (const BarButton& button : buttons) {
    if (button.id == 0) {
      bar.addSeparator();
      continue;
    }
    QAction* action = router.MakeAction(button.id, ToQString(button.tip), &bar, frame);
    action->setIcon(GlyphIcon(button.glyph));
    // Fly-by help: the tip shows in the status bar too while the pointer is over the button.
    action->setStatusTip(action->text());
    bar.addAction(action);
  }
}

}  // namespace zarn
