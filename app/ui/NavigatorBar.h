// CNavigatorBar: the Navigator's tree view over its items, in the main window's Navigator dock.
// A double click shows the item's instance, a right click opens the icon menu of its commands,
// and a drag only shows the item's picture.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/NavigatorTree.h"

class QModelIndex;
class QTreeView;

namespace zarn {

class CIconMenu;
class CImageList;
class NavigatorModel;
class NavigatorTreeView;

class CNavigatorBar final : public QWidget, private INavigatorTreeView {
  Q_OBJECT

 public:
  // Shows the menu at a global position and answers the chosen command (0 for none); tests
  // choose without a real popup.
  using ContextMenuTracker = std::function<unsigned(CIconMenu& menu, const QPoint& at)>;

  explicit CNavigatorBar(QWidget* parent = nullptr);
  ~CNavigatorBar() override;

  // The items shown: what the program registers as the document's Navigator and as the
  // instances' observer.
  CNavigatorTree& Tree() { return tree_; }
  QTreeView* TreeView() const;

  void SetRoot(CInstance* root) { tree_.SetRoot(root); }
  void Clear() { tree_.Clear(); }
  void RefreshInstance(CInstance& instance) { tree_.RefreshInstance(instance); }
  void RelabelInstance(CInstance& instance) { tree_.RelabelInstance(instance); }
  void RefreshAll() { tree_.RefreshAll(); }
  // The items' images (not owned; null for none); returns the previous list.
  const CImageList* SetImageList(const CImageList* images);
  // The main window's menu icons, for the context menus of meta-models without images (not
  // owned; null for none).
  void SetMenuImageList(const CImageList* images) { menuImages_ = images; }

  // The bar's size in the main window's dock at first.
  QSize sizeHint() const override;

  // The picture made when the last drag started; null before any.
  const QPixmap* DragImage() const { return dragImage_.get(); }

  static ContextMenuTracker SetContextMenuTracker(ContextMenuTracker tracker);

  // The model index of the item (invalid for none).
  QModelIndex IndexOf(const NavigatorItem& item) const;
  NavigatorItem* ItemAt(const QModelIndex& index) const;

 private:
  friend class NavigatorTreeView;

  void BeginReset() override;
  void EndReset() override;
  void BeginInsertChildren(NavigatorItem& parent, int first, int last) override;
  void EndInsertChildren() override;
  void BeginRemoveChildren(NavigatorItem& parent, int first, int last) override;
  void EndRemoveChildren() override;
  void ItemChanged(NavigatorItem& item) override;
  void ExpandItem(NavigatorItem& item) override;
  void SelectItem(NavigatorItem& item) override;

  void ShowContextMenu(const QPoint& position);
  // The picture of the item at index, kept until the next drag starts.
  void MakeDragImage(const QModelIndex& index);

  CNavigatorTree tree_;
  std::unique_ptr<NavigatorModel> model_;
  NavigatorTreeView* view_;
  const CImageList* images_ = nullptr;
  const CImageList* menuImages_ = nullptr;
  std::unique_ptr<QPixmap> dragImage_;
};

}  // namespace zarn
