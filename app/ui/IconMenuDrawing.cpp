/*
 * Measures and paints one menu item at a time from a text, an image list and an image index,
 * keeping no state between calls. Both paths take the icon size from one helper and the font from
 * the system menu font, so a measured width matches the room that painting leaves for the text.
 * Painting turns the palette into a set of colours, splits the text at its tabs, fills the item,
 * draws the texts and any check mark, and ends with the icon cell. Disabled icons take a path of
 * their own that reduces the image to a two-colour shape.
 */
#include "app/ui/IconMenuDrawing.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "diagram/ImageList.h"
#include "model/Instance.h"
#include "model/MetaModel.h"
#include "model/MetaType.h"
#include "platform/qt/QtText.h"

namespace zarn {
namespace {

// The seven system colours that menu items are drawn in.
struct MenuColours {
  // All colours but the gray text come from the Active group, so an item looks the same whichever
  // window has the focus. Gray text is the Disabled group's version of the normal text colour.
  explicit MenuColours(const QPalette& palette)
      : menu(palette.color(QPalette::Active, QPalette::Window)),
        menuText(palette.color(QPalette::Active, QPalette::WindowText)),
        highlight(palette.color(QPalette::Active, QPalette::Highlight)),
        highlightText(palette.color(QPalette::Active, QPalette::HighlightedText)),
        buttonHighlight(palette.color(QPalette::Active, QPalette::Light)),
        buttonShadow(palette.color(QPalette::Active, QPalette::Dark)),
        grayText(palette.color(QPalette::Disabled, QPalette::WindowText)) {}

  QColor menu, menuText, highlight, highlightText, buttonHighlight, buttonShadow, grayText;
};

// Measuring and painting both rely on this size. Without an image list the default cell still
// reserves room, so texts keep their indent.
QSize IconSize(const CImageList* images) {
  return images ? QSize(images->GetImageWidth(), images->GetImageHeight())
                : QSize(kDefaultMenuIconWidth, kDefaultMenuIconHeight);
}

// A label before the first tab and a shortcut after the last; without a tab no shortcut.
struct SplitText {
  QString label;
  QString shortcut;
};

// Only the first and last tabs count: "Copy\tx\tCtrl+C" gives the label "Copy" and the shortcut
// "Ctrl+C", and the middle part is dropped. With a single tab both searches find the same one. A
// null text gives two empty strings.
SplitText Split(const char* text) {
  const std::string whole = text ? text : "";
  const std::size_t first = whole.find('\t');
  if (first == std::string::npos) return {ToQString(whole), {}};
  return {ToQString(whole.substr(0, first)), ToQString(whole.substr(whole.rfind('\t') + 1))};
}

constexpr int kLineFlags = Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::AlignVCenter;

// Label and shortcut share one rectangle and are aligned to its opposite sides, so nothing here
// keeps them apart in an item that is too narrow.
void DrawTexts(QPainter& painter, const QRect& rect, const SplitText& texts, const QColor& colour) {
  painter.setPen(colour);
  painter.drawText(rect, kLineFlags | Qt::AlignLeft, texts.label);
  if (!texts.shortcut.isEmpty()) painter.drawText(rect, kLineFlags | Qt::AlignRight, texts.shortcut);
}

// left is the text's left edge, and the mark lies to the left of it. For left 22, top 0 and bottom
// 18 the points are (14,6), (10,12) and (6,8): a long stroke down to the left, then a short one
// up. The pen is set back to none afterwards, as the caller had it before drawing texts.
void DrawCheckMark(QPainter& painter, int left, int top, int bottom, const QColor& colour) {
  painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  const QPoint mark[] = {{left - 8, top + 6}, {left - 12, bottom - 6}, {left - 16, bottom - 10}};
  painter.drawPolyline(mark, 3);
  painter.setPen(Qt::NoPen);
}

// A frame of one-pixel lines on the cell's edges, the right and bottom ones just inside it.
void DrawRaisedFrame(QPainter& painter, const QRect& cell, const MenuColours& colours) {
  // The last column and row that belong to the cell. The light lines stop one pixel short of them,
  // so the top right and bottom left corners belong to the shadow lines.
  const int right = cell.left() + cell.width() - 1;
  const int bottom = cell.top() + cell.height() - 1;
  painter.fillRect(QRect(cell.left(), cell.top(), cell.width() - 1, 1), colours.buttonHighlight);
  painter.fillRect(QRect(cell.left(), cell.top(), 1, cell.height() - 1), colours.buttonHighlight);
  painter.fillRect(QRect(cell.left(), bottom, cell.width(), 1), colours.buttonShadow);
  painter.fillRect(QRect(right, cell.top(), 1, cell.height()), colours.buttonShadow);
}

// The caller has checked that image is a valid index. The cell is five pixels wider than the icon:
// a 16-pixel icon sits at x 2 to 17 in a cell covering 0 to 20, and the text starts at 22.
void DrawIcon(const DrawItemRequest& request, const CImageList& images, int image, int iconWidth,
              const MenuColours& colours) {
  QPainter& painter = *request.painter;
  const QSize size = IconSize(&images);
  const QPoint origin(request.left + 2, request.top + 1);
  const QRect cell(request.left, request.top, iconWidth + 5, request.bottom - request.top);
  // The cell goes back to the menu colour even in a selected item, so the highlight shows only
  // beside the icon and the raised frame marks the selection here.
  painter.fillRect(cell, colours.menu);
  // A grayed item leaves before the frame is drawn, so its icon is never raised, even when the
  // item is selected.
  if (request.grayed) {
    DrawDisabledIcon(painter, request.palette, images, image, origin, size);
    return;
  }
  if (request.selected) DrawRaisedFrame(painter, cell, colours);
  painter.drawImage(origin, ImageListImage(images, image));
}

}  // namespace

// The result wraps the list's pixel memory without copying it, so it must not be used after the
// list or its pixels are gone.
QImage ImageListImage(const CImageList& images, int index) {
  const std::vector<std::uint32_t>& pixels = images.GetImagePixels(index);
  const QSize size = IconSize(&images);
  // The image constructor cannot check the buffer's length, so the count must match exactly, for
  // example 240 pixels for 16 by 15. Anything else gives a null image instead of a read past the
  // end.
  if (pixels.size() != static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height()))
    return {};
  return QImage(reinterpret_cast<const uchar*>(pixels.data()), size.width(), size.height(),
                size.width() * 4, QImage::Format_ARGB32);
}

// Each step tolerates a missing link: a null type, a null or differently typed meta-model, and a
// null or differently typed image list all end in null.
const CImageList* MetaModelImages(const CInstance& instance) {
  const CMetaType* type = instance.GetMetaType();
  const auto* metaModel = type ? dynamic_cast<const CMetaModel*>(type->GetMetaModel()) : nullptr;
  return metaModel ? dynamic_cast<const CImageList*>(metaModel->GetImageList()) : nullptr;
}

QFont SystemMenuFont() { return QApplication::font("QMenu"); }

// The current style is asked for the height of a menu bar item holding a single "M" in the menu
// font, so the result follows both the style and the font.
int SystemMenuBarHeight() {
  const QFont font = SystemMenuFont();
  const QFontMetrics metrics(font);
  QStyleOptionMenuItem option;
  option.font = font;
  option.fontMetrics = metrics;
  option.menuItemType = QStyleOptionMenuItem::Normal;
  option.text = QStringLiteral("M");
  const QSize text(metrics.horizontalAdvance(option.text), metrics.height());
  return QApplication::style()->sizeFromContents(QStyle::CT_MenuBarItem, &option, text, nullptr)
      .height();
}

void MeasureIconMenuItem(MeasureItemRequest& request, const char* text,
                         const CImageList* images) {
  const QSize icon = IconSize(images);
  // The 26 extra pixels are what DrawIconMenuItem takes off around the text: 6 after the icon and
  // 20 at the right. A 16-pixel icon and a text 50 wide give 92, and painting then leaves x 22 to
  // 71, exactly 50 pixels.
  int width = icon.width() + 26;
  if (text != nullptr) width += QFontMetrics(SystemMenuFont()).horizontalAdvance(ToQString(text));
  request.itemWidth = width;
  // Three pixels of space are added to the icon's height, so the default icon needs at least 18. A
  // taller menu bar line wins.
  request.itemHeight = std::max(icon.height() + 3, SystemMenuBarHeight());
}

void DrawIconMenuItem(const DrawItemRequest& request, const char* text,
                      const CImageList* images, int image) {
  QPainter& painter = *request.painter;
  const MenuColours colours(request.palette);
  const int iconWidth = IconSize(images).width();
  // A QRect made from two points includes both, while the request's right and bottom are
  // exclusive, hence the extra 1 taken off each.
  const QRect textRect(QPoint(request.left + iconWidth + 6, request.top),
                       QPoint(request.right - 20 - 1, request.bottom - 1));
  // Pen and background mode change below, so the caller's painter state is saved here and must be
  // restored on every way out.
  painter.save();
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.setPen(Qt::NoPen);
  const SplitText texts = Split(text);

  const QRect item(QPoint(request.left, request.top), QPoint(request.right - 1, request.bottom - 1));
  painter.fillRect(item, request.selected ? colours.highlight : colours.menu);
  QColor textColour = request.selected ? colours.highlightText : colours.menuText;
  if (request.grayed) {
    // The light copy one pixel down and to the right makes the gray text look engraved. It has to
    // be drawn before the gray text, which covers it, and is left out on the highlight colour.
    if (!request.selected) DrawTexts(painter, textRect.translated(1, 1), texts, colours.buttonHighlight);
    textColour = colours.grayText;
  }
  DrawTexts(painter, textRect, texts, textColour);
  if (request.checked) {
    const QColor markColour = request.grayed     ? colours.grayText
                              : request.selected ? colours.highlightText
                                                 : colours.menuText;
    DrawCheckMark(painter, textRect.left(), request.top, request.bottom, markColour);
  }
  // An index of -1, or one past the end, means no icon. The text position does not depend on it,
  // so such items still line up with the others.
  if (images && image >= 0 && image < images->GetImageCount())
    DrawIcon(request, *images, image, iconWidth, colours);
  painter.restore();
}

// An icon pixel that has exactly the button-highlight colour cannot be told from the background
// and drops out of the shape. A null image leaves only background.
void DrawDisabledIcon(QPainter& painter, const QPalette& palette, const CImageList& images,
                      int image, QPoint origin, QSize size) {
  const MenuColours colours(palette);
  // The image over the button-highlight colour, then every pixel of that colour counted as
  // background: what is left is the icon's shape.
  QImage colour(size, QImage::Format_RGB32);
  colour.fill(colours.buttonHighlight);
  {
    // The inner block ends this painter before the pixels of its image are read.
    QPainter onColour(&colour);
    onColour.drawImage(0, 0, ImageListImage(images, image));
  }
  // The top byte is forced to opaque on both sides of the comparison, so that only red, green and
  // blue decide.
  const QRgb background = colours.buttonHighlight.rgb() | 0xFF000000u;
  const QRgb shape = colours.grayText.rgb() | 0xFF000000u;
  const QRgb rest = painter.background().color().rgb() | 0xFF000000u;
  QImage flat(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    const QRgb* in = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
    QRgb* out = reinterpret_cast<QRgb*>(flat.scanLine(y));
    for (int x = 0; x < size.width(); ++x) out[x] = (in[x] | 0xFF000000u) == background ? rest : shape;
  }
  // The flat image is opaque and replaces the whole icon rectangle, which is why its background
  // pixels take the painter's background colour.
  painter.drawImage(origin, flat);
}

}  // namespace zarn
