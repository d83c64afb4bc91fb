/*
 * A QTreeView is kept in step with the items of a CNavigatorTree, which owns the data and decides
 * what commands do. Changes travel from the tree through the bar's INavigatorTreeView overrides to
 * NavigatorModel, which raises Qt's notifications for the view. User actions go the other way:
 * double clicks, expanding, collapsing and context menus are turned from model indexes into items
 * and handed to the tree. Dragging stays within the view and the bar, which makes the picture.
 */
#include "app/ui/NavigatorBar.h"

#include <QAbstractItemModel>
#include <QDrag>
#include <QMimeData>
#include <QTreeView>
#include <QVBoxLayout>
#include <utility>

#include "app/ui/IconMenu.h"
#include "app/ui/IconMenuDrawing.h"
#include "app/ui/MainFrame.h"
#include "diagram/ImageList.h"
#include "model/Instance.h"
#include "platform/qt/QtText.h"

namespace zarn {

namespace {

// One tracker serves all bars and is made on first use. It starts empty, which means that the real
// popup is used.
CNavigatorBar::ContextMenuTracker& Tracker() {
  static CNavigatorBar::ContextMenuTracker tracker;
  return tracker;
}

}  // namespace

// The items as a tree model: each index points at its item, whose children are made when the
// view first asks to fetch them.
class NavigatorModel final : public QAbstractItemModel {
 public:
  explicit NavigatorModel(CNavigatorTree& tree) : tree_(tree) {}

  // An invalid index stands for the tree's top item, which has no row of its own. Valid indexes
  // carry a raw item pointer, so an item must not be deleted without the remove or reset
  // notifications around it.
  NavigatorItem* Item(const QModelIndex& index) const {
    return index.isValid() ? static_cast<NavigatorItem*>(index.internalPointer()) : &tree_.Top();
  }
  // The inverse of Item. It trusts item.row, which must therefore match the item's position in its
  // parent's children, or the view would address the wrong row.
  QModelIndex IndexOf(const NavigatorItem& item) const {
    if (&item == &tree_.Top()) return {};
    return createIndex(item.row, 0, const_cast<NavigatorItem*>(&item));
  }

  QModelIndex index(int row, int column, const QModelIndex& parent) const override {
    const NavigatorItem* owner = Item(parent);
    if (column != 0 || row < 0 || row >= static_cast<int>(owner->children.size())) return {};
    return createIndex(row, 0, owner->children[row].get());
  }
  // For an item directly under the top item, IndexOf answers an invalid index, which is how Qt
  // expects a top-level row to name its parent.
  QModelIndex parent(const QModelIndex& index) const override {
    if (!index.isValid()) return {};
    const NavigatorItem* owner = Item(index)->parent;
    return owner ? IndexOf(*owner) : QModelIndex();
  }
  int rowCount(const QModelIndex& parent) const override {
    if (parent.column() > 0) return 0;
    return static_cast<int>(Item(parent)->children.size());
  }
  int columnCount(const QModelIndex&) const override { return 1; }
  // Asks the tree instead of counting children, because an item not yet built has none to count
  // but still needs its expand mark, without which the user could not open it.
  bool hasChildren(const QModelIndex& parent) const override {
    return parent.isValid() ? tree_.HasChildren(*Item(parent)) : !tree_.Top().children.empty();
  }
  // An item can be fetched until its built flag is set. The top item is excluded here and in
  // fetchMore, so its children have to come through the tree's own notifications.
  bool canFetchMore(const QModelIndex& parent) const override {
    return parent.isValid() && !Item(parent)->built;
  }
  void fetchMore(const QModelIndex& parent) override {
    if (parent.isValid()) tree_.BuildChildren(*Item(parent));
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const NavigatorItem* item = Item(index);
    if (role == Qt::DisplayRole) return ToQString(item->text);
    // An image number of -1, or one past the end such as 5 with five pixmaps, leaves the item
    // without an icon.
    if (role == Qt::DecorationRole && item->image >= 0 &&
        item->image < static_cast<int>(pixmaps_.size())) {
      return pixmaps_[item->image];
    }
    return {};
  }

  // Copies the whole list into pixmaps at once, so later changes to the list's images do not show
  // until it is set again. It sends no notification; SetImageList repaints the view.
  void SetImages(const CImageList* images) {
    pixmaps_.clear();
    if (images == nullptr) return;
    for (int index = 0; index < images->GetImageCount(); ++index)
      pixmaps_.push_back(QPixmap::fromImage(ImageListImage(*images, index)));
  }

  // The tree's notifications, passed on as the model's.
  void BeginReset() { beginResetModel(); }
  void EndReset() { endResetModel(); }
  // Must be called before the children change, with EndInsert after it; first and last are
  // inclusive rows. The same order holds for removal.
  void BeginInsert(NavigatorItem& parent, int first, int last) {
    beginInsertRows(IndexOf(parent), first, last);
  }
  void EndInsert() { endInsertRows(); }
  void BeginRemove(NavigatorItem& parent, int first, int last) {
    beginRemoveRows(IndexOf(parent), first, last);
  }
  void EndRemove() { endRemoveRows(); }
  void Changed(NavigatorItem& item) {
    const QModelIndex changed = IndexOf(item);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::DecorationRole});
  }

 private:
  CNavigatorTree& tree_;
  std::vector<QPixmap> pixmaps_;
};

// The tree control: a drag makes the item's picture and carries nothing that can be dropped.
class NavigatorTreeView final : public QTreeView {
 public:
  explicit NavigatorTreeView(CNavigatorBar& bar) : QTreeView(&bar), bar_(bar) {}

 protected:
  void startDrag(Qt::DropActions) override {
    const QModelIndex index = currentIndex();
    if (!index.isValid()) return;
    // Has to come before setPixmap, which dereferences the bar's dragImage_; that is null until
    // the first drag.
    bar_.MakeDragImage(index);
    auto* drag = new QDrag(this);
    drag->setMimeData(new QMimeData);
    drag->setPixmap(*bar_.dragImage_);
    drag->exec(Qt::IgnoreAction);
  }

 private:
  CNavigatorBar& bar_;
};

CNavigatorBar::CNavigatorBar(QWidget* parent)
    : QWidget(parent),
      model_(std::make_unique<NavigatorModel>(tree_)),
      view_(new NavigatorTreeView(*this)) {
  view_->setObjectName(QString::number(CNavigatorTree::kTreeId));
  view_->setHeaderHidden(true);
  view_->setRootIsDecorated(true);
  view_->setUniformRowHeights(true);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setDragEnabled(true);
  view_->setDragDropMode(QAbstractItemView::DragOnly);
  // A double click shows the instance; it does not open or close the item.
  view_->setExpandsOnDoubleClick(false);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  view_->setModel(model_.get());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);

  connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (NavigatorItem* item = ItemAt(index)) tree_.ShowItem(*item);
  });
  // The tree learns of expansion from the view's signals, so when ExpandItem opens an item through
  // view_->expand, SetExpanded can be called from here as well.
  connect(view_, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    if (NavigatorItem* item = ItemAt(index)) tree_.SetExpanded(*item, true);
  });
  connect(view_, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
    if (NavigatorItem* item = ItemAt(index)) tree_.SetExpanded(*item, false);
  });
  connect(view_, &QWidget::customContextMenuRequested, this, &CNavigatorBar::ShowContextMenu);
  tree_.SetView(this);
}

// A registration is withdrawn only if it is this bar's own tree, so one made for another tree
// stays in place. Detaching the tree from its view then stops callbacks before the view and model
// are destroyed.
CNavigatorBar::~CNavigatorBar() {
  // Nothing may reach the items once the bar goes.
  if (&DocumentNavigator() == &tree_) SetDocumentNavigator(nullptr);
  if (&InstanceObserver() == &tree_) SetInstanceObserver(nullptr);
  tree_.SetView(nullptr);
  // The view goes before the model it shows.
  delete view_;
}

QTreeView* CNavigatorBar::TreeView() const { return view_; }

QSize CNavigatorBar::sizeHint() const {
  return {CzARNWin32MainFrame::kNavigatorWidth, CzARNWin32MainFrame::kNavigatorHeight};
}

// The list stays the caller's and must live until it is replaced, as the pointer is kept and
// returned by the next call. With null the icons go but the view's icon size stays as it was.
const CImageList* CNavigatorBar::SetImageList(const CImageList* images) {
  const CImageList* previous = std::exchange(images_, images);
  model_->SetImages(images);
  if (images != nullptr)
    view_->setIconSize(QSize(images->GetImageWidth(), images->GetImageHeight()));
  view_->viewport()->update();
  return previous;
}

// Passing an empty function brings back the real popup, and the returned tracker lets a caller
// restore the earlier one.
CNavigatorBar::ContextMenuTracker CNavigatorBar::SetContextMenuTracker(
    ContextMenuTracker tracker) {
  return std::exchange(Tracker(), std::move(tracker));
}

QModelIndex CNavigatorBar::IndexOf(const NavigatorItem& item) const {
  return model_->IndexOf(item);
}

// Unlike the model's Item, this answers null for an invalid index, so a click on blank space is
// not taken for the top item.
NavigatorItem* CNavigatorBar::ItemAt(const QModelIndex& index) const {
  return index.isValid() ? model_->Item(index) : nullptr;
}

void CNavigatorBar::BeginReset() { model_->BeginReset(); }
void CNavigatorBar::EndReset() { model_->EndReset(); }
void CNavigatorBar::BeginInsertChildren(NavigatorItem& parent, int first, int last) {
  model_->BeginInsert(parent, first, last);
}
void CNavigatorBar::EndInsertChildren() { model_->EndInsert(); }
void CNavigatorBar::BeginRemoveChildren(NavigatorItem& parent, int first, int last) {
  model_->BeginRemove(parent, first, last);
}
void CNavigatorBar::EndRemoveChildren() { model_->EndRemove(); }
void CNavigatorBar::ItemChanged(NavigatorItem& item) { model_->Changed(item); }
void CNavigatorBar::ExpandItem(NavigatorItem& item) { view_->expand(IndexOf(item)); }
void CNavigatorBar::SelectItem(NavigatorItem& item) { view_->setCurrentIndex(IndexOf(item)); }

// A click beside the items passes null to the tree, which may refuse the menu. The tree then holds
// the context instance while the menu is built, shown and answered, and the icons come from that
// instance's meta-model, or from menuImages_ if it has none.
void CNavigatorBar::ShowContextMenu(const QPoint& position) {
  if (!tree_.PrepareContextMenu(ItemAt(view_->indexAt(position)))) return;
  const CImageList* images = MetaModelImages(*tree_.GetContextInstance());
  CIconMenu menu(images ? images : menuImages_);
  tree_.BuildContextMenu(menu);
  // The options' pre-conditions may have taken the instance away.
  if (tree_.GetContextInstance() == nullptr) return;
  const QPoint at = view_->viewport()->mapToGlobal(position);
  const unsigned chosen = Tracker() ? Tracker()(menu, at) : menu.Track(at);
  // An answer outside the tree's command range runs nothing.
  if (chosen >= CNavigatorTree::kFirstCommand && chosen <= CNavigatorTree::kLastCommand)
    tree_.RunCommand(chosen);
}

// visualRect is in viewport coordinates, so the picture is grabbed from the viewport and not from
// the view with its frame.
void CNavigatorBar::MakeDragImage(const QModelIndex& index) {
  dragImage_ = std::make_unique<QPixmap>(view_->viewport()->grab(view_->visualRect(index)));
}

}  // namespace zarn
