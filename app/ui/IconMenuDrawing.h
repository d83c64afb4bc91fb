// How one item of an icon menu is sized and painted: an icon from an image list in a cell at
// the left, then the label, the shortcut right-aligned, a check mark over the cell's right
// edge; gray when disabled. The main window's own menus are drawn with the same routines.
#pragma once

#include <QFont>
#include <QImage>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;

namespace zarn {

class CImageList;
class CInstance;

// The icon cell's size without an image list.
inline constexpr int kDefaultMenuIconWidth = 16;
inline constexpr int kDefaultMenuIconHeight = 15;

struct MeasureItemRequest {
  int itemWidth = 0;
  int itemHeight = 0;
};

struct DrawItemRequest {
  // The device, its font the menu font and its background colour the item's.
  QPainter* painter = nullptr;
  // In device pixels; right and bottom are exclusive, as item rectangles are.
  int left = 0, top = 0, right = 0, bottom = 0;
  bool selected = false;
  bool grayed = false;
  bool checked = false;
  // The system colours of menus.
  QPalette palette;
};

// Image index of images, transparent where its mask was; it shares the list's pixels (null for
// an index out of range).
QImage ImageListImage(const CImageList& images, int index);

// The image list of instance's meta-model; null when it has none.
const CImageList* MetaModelImages(const CInstance& instance);

// The system's menu font and the height of a one-line menu bar in it.
QFont SystemMenuFont();
int SystemMenuBarHeight();

// Sets the item's width and height for text (null for none) beside images (null for none).
void MeasureIconMenuItem(MeasureItemRequest& request, const char* text,
                         const CImageList* images);
// Paints the item: text is the label, a tab and the shortcut after the last tab.
void DrawIconMenuItem(const DrawItemRequest& request, const char* text,
                      const CImageList* images, int image);
// Paints image as a flat shape in the gray-text colour on the painter's background colour.
void DrawDisabledIcon(QPainter& painter, const QPalette& palette, const CImageList& images,
                      int image, QPoint origin, QSize size);

}  // namespace zarn
