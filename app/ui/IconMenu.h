// CIconMenu: a popup menu whose items are drawn with an icon from an image list beside their
// text. The core fills it through IPopupMenu; a style hook hands the menu's item sizing and
// painting to MeasureItem and DrawItem.
#pragma once

#include <QMenu>
#include <QPoint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/IdStringList.h"
#include "platform/PopupMenu.h"
#include "app/ui/IconMenuDrawing.h"

class QAction;

namespace zarn {

class CImageList;
class IconMenuWidget;

// A menu window whose items (all but separators) are sized and painted by the menu itself,
// through a style hook shared by every such menu.
class COwnerDrawnMenu : public QMenu {
 public:
  // Made with OwnerDrawnMenuStyle().
  explicit COwnerDrawnMenu(QWidget* parent = nullptr);
  COwnerDrawnMenu(const QString& title, QWidget* parent);
  virtual void DrawItem(const DrawItemRequest& request, const QAction& item) const = 0;
  virtual void MeasureItem(MeasureItemRequest& request, const QAction& item) const = 0;

 protected:
  // Each item's style option carries its action, so that the style hook finds the item.
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

// The style that hands owner-drawn menus' items to their menus; owned by the application.
QStyle* OwnerDrawnMenuStyle();

class CIconMenu final : public IPopupMenu {
 public:
  // An empty menu drawing icons from images (not owned; null for none).
  explicit CIconMenu(const CImageList* images = nullptr);
  // Deletes the sub-menus, the entries, then the menu.
  ~CIconMenu() override;
  CIconMenu(const CIconMenu&) = delete;
  CIconMenu& operator=(const CIconMenu&) = delete;

  // With MF_SEPARATOR a plain separator; otherwise an item sending commandId, grayed and
  // checked as flags say, drawn with the entry of (text, image). Items with equal texts share
  // one entry, whose image is the one given last.
  void AppendItem(unsigned flags, unsigned commandId, const std::string& text, int image) override;
  // The popup item of subMenu, which this menu then owns; drawn like the other items.
  void AppendItem(unsigned flags, std::unique_ptr<CIconMenu> subMenu, const std::string& text,
                  int image);
  void AppendSeparator() override;
  // A new sub-menu with this menu's image list, appended as a popup item without an image.
  IPopupMenu* AppendPopup(unsigned flags, const std::string& text) override;

  // Paints and sizes the item whose data is entry; nothing for an entry it does not have.
  void DrawItem(const DrawItemRequest& request, int entry) const;
  void MeasureItem(MeasureItemRequest& request, int entry) const;

  // Shows the menu at globalPos until an item is chosen or the menu is dismissed; the chosen
  // item's command id, 0 when none was chosen.
  unsigned Track(const QPoint& globalPos);
  // The command id of one of this menu's items (or of its sub-menus'); 0 for any other.
  unsigned CommandOf(const QAction* action) const;

  QMenu& Menu();
  int GetEntryCount() const { return entries_.GetSize(); }
  // The images the items are drawn from; null for none.
  const CImageList* GetImageList() const { return images_; }

 private:
  QAction* AddOwnerDrawn(QAction* action, unsigned flags, const std::string& text, int image);

  std::unique_ptr<IconMenuWidget> menu_;
  CIdStringList entries_;
  const CImageList* images_;
  std::vector<std::unique_ptr<CIconMenu>> subMenus_;
  std::vector<std::pair<const QAction*, unsigned>> commands_;
};

}  // namespace zarn
