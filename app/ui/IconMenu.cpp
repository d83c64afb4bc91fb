/*
 * Lets Qt menus measure and paint their own items, as owner-drawn Win32 menus do. One shared proxy
 * style catches the item calls for a COwnerDrawnMenu, finds the item's action through the style
 * option and passes a request to the menu. IconMenuWidget hands it on to its CIconMenu with the
 * entry number kept in the action's data, under which the text and image are stored. Track goes
 * the other way, from the chosen action to its command id, through the sub-menus as well.
 */
#include "app/ui/IconMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include "platform/qt/QtText.h"

namespace zarn {

// QWidget::setStyle does not take ownership, so many menus can share the one style. Child widgets
// do not inherit it, which is why each menu sets it for itself.
COwnerDrawnMenu::COwnerDrawnMenu(QWidget* parent) : QMenu(parent) {
  setStyle(OwnerDrawnMenuStyle());
}

COwnerDrawnMenu::COwnerDrawnMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {
  setStyle(OwnerDrawnMenuStyle());
}

// The base call must come first, because it fills the option from the widget, styleObject
// included. Putting the action there is what lets OwnerDrawnItem find it; without it the items
// would be drawn by the ordinary style. The const is cast away only to fit the field, and is put
// back on reading.
void COwnerDrawnMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
  QMenu::initStyleOption(option, action);
  option->styleObject = const_cast<QAction*>(action);
}

// The menu window of a CIconMenu: every item but separators has an entry, its data.
class IconMenuWidget final : public COwnerDrawnMenu {
 public:
  // Has no Qt parent: the CIconMenu owns it and so outlives the reference kept here.
  explicit IconMenuWidget(CIconMenu& owner) : owner_(owner) {}
  void DrawItem(const DrawItemRequest& request, const QAction& item) const override {
    owner_.DrawItem(request, item.data().toInt());
  }
  void MeasureItem(MeasureItemRequest& request, const QAction& item) const override {
    owner_.MeasureItem(request, item.data().toInt());
  }

 private:
  CIconMenu& owner_;
};

namespace {

// The room at an item's right that its text leaves free, where a popup item's arrow goes.
constexpr int kArrowRoom = 20;

// The owner-drawn item of a menu that an option describes, or null for anything else.
const QAction* OwnerDrawnItem(const QStyleOption* option, const QWidget* widget,
                              const COwnerDrawnMenu*& owner) {
  // Both casts give null for a null or foreign argument, so the style can ask about anything it is
  // given.
  const auto* menu = dynamic_cast<const COwnerDrawnMenu*>(widget);
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (menu == nullptr || item == nullptr) return nullptr;
  // Separators and the menu's other parts keep the ordinary look.
  if (item->menuItemType != QStyleOptionMenuItem::Normal &&
      item->menuItemType != QStyleOptionMenuItem::SubMenu)
    return nullptr;
  const auto* action = qobject_cast<const QAction*>(item->styleObject);
  if (action == nullptr) return nullptr;
  // Set only on success; callers test the returned action before they use owner.
  owner = menu;
  return action;
}

// Hands the sizing and painting of icon menu items to their menus; everything else, and every
// other widget, is left to the application's style.
class IconMenuStyle final : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const COwnerDrawnMenu* owner = nullptr;
    const QAction* action =
        element == CE_MenuItem ? OwnerDrawnItem(option, widget, owner) : nullptr;
    if (action == nullptr) {
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    // OwnerDrawnItem has already checked the option's type, so a static cast is enough.
    const auto* item = static_cast<const QStyleOptionMenuItem*>(option);
    DrawItemRequest request;
    request.painter = painter;
    request.left = item->rect.left();
    request.top = item->rect.top();
    // Right and bottom are exclusive, unlike QRect::right(): an item at left 2 with width 100
    // gives 102, not 101.
    request.right = item->rect.left() + item->rect.width();
    request.bottom = item->rect.top() + item->rect.height();
    request.selected = (item->state & State_Selected) != 0;
    request.grayed = (item->state & State_Enabled) == 0;
    request.checked = item->checked;
    request.palette = item->palette;
    // DrawItem may change the painter, which the menu goes on using for its other items.
    painter->save();
    painter->setFont(item->font);
    // The device's background colour is the item's, as the system prepares it.
    painter->setBackground(
        item->palette.color(QPalette::Active, request.selected ? QPalette::Highlight : QPalette::Window));
    owner->DrawItem(request, *action);
    // Comes after DrawItem, whose background would otherwise cover the arrow.
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) DrawArrow(*item, painter, widget);
    painter->restore();
  }

  // The size that Qt proposes is ignored for owner-drawn items; what MeasureItem puts in the
  // request decides alone.
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    const COwnerDrawnMenu* owner = nullptr;
    const QAction* action = type == CT_MenuItem ? OwnerDrawnItem(option, widget, owner) : nullptr;
    if (action == nullptr) return QProxyStyle::sizeFromContents(type, option, size, widget);
    MeasureItemRequest request;
    owner->MeasureItem(request, *action);
    return {request.itemWidth, request.itemHeight};
  }

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    // Grayed items are highlighted under the mouse like the others, though never chosen.
    if (hint == SH_Menu_AllowActiveAndDisabled && dynamic_cast<const COwnerDrawnMenu*>(widget))
      return 1;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }

 private:
  // The sub-menu arrow, which the system adds to every popup item.
  void DrawArrow(const QStyleOptionMenuItem& item, QPainter* painter, const QWidget* widget) const {
    // Copies just the base part of the option, so the new rectangle and colour do not touch the
    // item's own.
    QStyleOption arrow = item;
    // QRect::right() is the last column inside, hence the + 1: for an item of columns 0 to 99 the
    // arrow takes 80 to 99.
    arrow.rect = QRect(item.rect.right() - kArrowRoom + 1, item.rect.top(), kArrowRoom,
                       item.rect.height());
    arrow.palette.setColor(QPalette::ButtonText,
                           item.palette.color(item.state & State_Selected ? QPalette::HighlightedText
                                                                          : QPalette::WindowText));
    drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
  }
};

}  // namespace

// Made at first use and owned by the application. The QPointer turns null when the application
// deletes the style, so a later call makes a new one instead of returning a dangling pointer.
QStyle* OwnerDrawnMenuStyle() {
  static QPointer<IconMenuStyle> style;
  if (style.isNull()) {
    style = new IconMenuStyle;
    style->setParent(qApp);
  }
  return style.data();
}

// The image list is kept as a bare pointer and has to outlive the menu. The widget only stores the
// reference to this object, which is still being built.
CIconMenu::CIconMenu(const CImageList* images)
    : menu_(std::make_unique<IconMenuWidget>(*this)), images_(images) {}

CIconMenu::~CIconMenu() {
  // addMenu does not take ownership, so each sub-menu's window is freed by its own CIconMenu, here
  // while the parent window still exists.
  subMenus_.clear();
  entries_.RemoveAll();
  menu_.reset();
}

QMenu& CIconMenu::Menu() { return *menu_; }

// With MF_SEPARATOR the id, text and image are ignored. Otherwise the action is created empty,
// since AddOwnerDrawn fills it in, and is then paired with its id for CommandOf.
void CIconMenu::AppendItem(unsigned flags, unsigned commandId, const std::string& text, int image) {
  if (flags & MF_SEPARATOR) {
    AppendSeparator();
    return;
  }
  QAction* action = AddOwnerDrawn(menu_->addAction(QString()), flags, text, image);
  commands_.emplace_back(action, commandId);
}

// Takes ownership of subMenu, and does nothing when it is null. The window is attached before the
// move, which leaves the parameter empty.
void CIconMenu::AppendItem(unsigned flags, std::unique_ptr<CIconMenu> subMenu,
                           const std::string& text, int image) {
  if (subMenu == nullptr) return;
  AddOwnerDrawn(menu_->addMenu(subMenu->menu_.get()), flags, text, image);
  subMenus_.push_back(std::move(subMenu));
}

void CIconMenu::AppendSeparator() { menu_->addSeparator(); }

IPopupMenu* CIconMenu::AppendPopup(unsigned flags, const std::string& text) {
  auto subMenu = std::make_unique<CIconMenu>(images_);
  // Taken before the move empties subMenu; it stays valid as long as this menu, which owns the
  // object.
  CIconMenu* made = subMenu.get();
  AppendItem(flags, std::move(subMenu), text, -1);
  return made;
}

QAction* CIconMenu::AddOwnerDrawn(QAction* action, unsigned flags, const std::string& text,
                                  int image) {
  // The window sees the label only, for its mnemonics: a shortcut after a tab would widen
  // every item by the shortcut's width, besides what the item measured.
  action->setText(ToQString(text.substr(0, text.find('\t'))));
  // The entry keeps the whole text for drawing: "Save\tCtrl+S" shows "Save" to the window but is
  // stored with its shortcut. The number returned is what DrawItem and MeasureItem get back.
  action->setData(entries_.SetAtId(text, static_cast<unsigned>(image)));
  action->setEnabled((flags & MF_GRAYED) == 0);
  // QAction reports a check mark only on checkable actions, so both are set from the same flag.
  action->setCheckable((flags & MF_CHECKED) != 0);
  action->setChecked((flags & MF_CHECKED) != 0);
  return action;
}

void CIconMenu::DrawItem(const DrawItemRequest& request, int entry) const {
  const std::string* text = entries_.GetStringAt(entry);
  if (text == nullptr) return;
  DrawIconMenuItem(request, text->c_str(), images_, entries_.GetIdAt(entry));
}

// An unknown entry leaves the request as it was.
void CIconMenu::MeasureItem(MeasureItemRequest& request, int entry) const {
  const std::string* text = entries_.GetStringAt(entry);
  if (text == nullptr) return;
  MeasureIconMenuItem(request, text->c_str(), images_);
}

// Blocks until the menu closes; dismissing it gives a null action and so 0.
unsigned CIconMenu::Track(const QPoint& globalPos) { return CommandOf(menu_->exec(globalPos)); }

// Searches this menu first, then each sub-menu in depth. Since 0 means not found, an item with
// command id 0 looks the same as no choice.
unsigned CIconMenu::CommandOf(const QAction* action) const {
  if (action == nullptr) return 0;
  for (const auto& [item, commandId] : commands_) {
    if (item == action) return commandId;
  }
  for (const auto& subMenu : subMenus_) {
    if (const unsigned commandId = subMenu->CommandOf(action)) return commandId;
  }
  return 0;
}

}  // namespace zarn
