// The Navigator's items: following relationships, the lazy building of each level, and the
// refreshes and relabels that the document and the instances ask for.
#include "app/NavigatorTree.h"

#include <utility>

#include "model/Instance.h"
#include "model/MetaKind.h"
#include "platform/Document.h"

namespace zarn {
namespace {

// A project's root carries its file's path as its name once saved or opened; its item shows
// the project's name, as the main window's title does.
std::string ItemText(const CInstance& instance) {
  return instance.IsTopLevelDocument() ? TitleOfPath(instance.GetName()) : instance.GetName();
}

}  // namespace

bool CNavigatorTree::IsLive(const CInstance* instance) {
  return CInstance::IsValidPointer(instance) && !instance->IsDeleted();
}

bool CNavigatorTree::FollowRelationship(CInstance*& instance) {
  bool moved = false;
  while (IsLive(instance) && instance->IsRelationship()) {
    // A remote relationship has a target only while its project is open.
    if (instance->IsRemoteRelationship() && instance->GetLinkedDocument() == nullptr) break;
    CInstance* target = instance->GetRelationshipTarget();
    if (!IsLive(target)) break;
    instance = target;
    moved = true;
  }
  return moved;
}

bool CNavigatorTree::HasAncestorShowing(const NavigatorItem& item, const CInstance* instance) {
  for (const NavigatorItem* ancestor = item.parent; ancestor && ancestor->instance;
       ancestor = ancestor->parent) {
    CInstance* shown = ancestor->instance;
    if (shown == instance) return true;
    FollowRelationship(shown);
    if (shown == instance) return true;
  }
  return false;
}

// --- Building --------------------------------------------------------------------------------

void CNavigatorTree::SetRoot(CInstance* root) {
  // The new items show the project as it is now.
  DropHeld();
  context_ = nullptr;
  contextVia_ = nullptr;
  root_ = IsLive(root) ? root : nullptr;
  Rebuild();
  if (top_.children.empty()) return;
  NavigatorItem& first = *top_.children.front();
  first.expanded = true;
  if (view_) {
    view_->ExpandItem(first);
    view_->SelectItem(first);
  }
}

void CNavigatorTree::Clear() {
  DropHeld();
  root_ = nullptr;
  context_ = nullptr;
  contextVia_ = nullptr;
  Rebuild();
}

void CNavigatorTree::Rebuild() {
  // Inside a reset the view is told nothing else: the items it is given at the end are new.
  INavigatorTreeView* view = std::exchange(view_, nullptr);
  if (view) view->BeginReset();
  top_.children.clear();
  if (root_) {
    top_.children.push_back(MakeItem(*root_, top_, 0));
    InsertChildren(*top_.children.front(), true);
  }
  view_ = view;
  if (view) view->EndReset();
}

std::unique_ptr<NavigatorItem> CNavigatorTree::MakeItem(CInstance& instance,
                                                        NavigatorItem& parent, int row) {
  auto item = std::make_unique<NavigatorItem>();
  item->instance = &instance;
  item->text = ItemText(instance);
  item->image = instance.GetIcon();
  item->parent = &parent;
  item->row = row;
  // What the item shows is settled now, as the eager build would settle it; its own children
  // wait until it is expanded or refreshed.
  item->built = Resolve(*item, false) == nullptr;
  return item;
}

CInstance* CNavigatorTree::Resolve(NavigatorItem& item, bool notify) {
  CInstance* shown = item.instance;
  if (!IsLive(shown)) return nullptr;
  if (!FollowRelationship(shown)) return shown;
  item.text = ItemText(*shown);
  const bool cycle = HasAncestorShowing(item, shown);
  item.image = cycle ? -1 : shown->GetIcon();
  if (notify) Changed(item);
  return cycle ? nullptr : shown;
}

void CNavigatorTree::InsertChildren(NavigatorItem& item, bool buildNow) {
  RemoveChildren(item);
  item.built = Resolve(item, true) == nullptr;
  if (buildNow) BuildChildren(item);
}

CInstance* CNavigatorTree::ListedInstance(const NavigatorItem& item) {
  CInstance* shown = item.instance;
  if (!IsLive(shown)) return nullptr;
  if (FollowRelationship(shown) && HasAncestorShowing(item, shown)) return nullptr;
  return shown;
}

void CNavigatorTree::BuildChildren(NavigatorItem& item) {
  if (item.built) return;
  item.built = true;
  // Followed again: the model may have changed since the item was settled.
  CInstance* shown = ListedInstance(item);
  if (shown == nullptr) return;
  std::vector<std::unique_ptr<NavigatorItem>> made;
  for (POSITION position = shown->GetHeadPosition(); position;) {
    CInstance* child = shown->GetNextChild(position);
    if (child->GetMetaType()->IsInTree())
      made.push_back(MakeItem(*child, item, static_cast<int>(made.size())));
  }
  if (made.empty()) return;
  if (view_) view_->BeginInsertChildren(item, 0, static_cast<int>(made.size()) - 1);
  item.children = std::move(made);
  if (view_) view_->EndInsertChildren();
}

bool CNavigatorTree::HasChildren(const NavigatorItem& item) const {
  if (item.built) return !item.children.empty();
  CInstance* shown = ListedInstance(item);
  if (shown == nullptr) return false;
  for (POSITION position = shown->GetHeadPosition(); position;) {
    if (shown->GetNextChild(position)->GetMetaType()->IsInTree()) return true;
  }
  return false;
}

void CNavigatorTree::SetExpanded(NavigatorItem& item, bool expanded) {
  if (expanded) BuildChildren(item);
  item.expanded = expanded;
}

void CNavigatorTree::RemoveChildren(NavigatorItem& item) {
  if (item.children.empty()) return;
  if (view_) view_->BeginRemoveChildren(item, 0, static_cast<int>(item.children.size()) - 1);
  item.children.clear();
  if (view_) view_->EndRemoveChildren();
}

void CNavigatorTree::DropStaleChildren(NavigatorItem& item, bool parkedToo) {
  auto& children = item.children;
  for (int row = 0; row < static_cast<int>(children.size());) {
    const CInstance* instance = children[row]->instance;
    // An instance marked while its delete walk runs may stay when the walk fails: only the
    // park says for certain that it goes.
    if (parkedToo ? IsLive(instance) : CInstance::IsValidPointer(instance)) {
      ++row;
      continue;
    }
    if (view_) view_->BeginRemoveChildren(item, row, row);
    children.erase(children.begin() + row);
    // The view may ask for the places of the siblings that moved up before this walk reaches
    // them.
    for (int later = row; later < static_cast<int>(children.size()); ++later)
      children[later]->row = later;
    if (view_) view_->EndRemoveChildren();
  }
}

void CNavigatorTree::Changed(NavigatorItem& item) {
  if (view_) view_->ItemChanged(item);
}

bool CNavigatorTree::CheckRoot() {
  if (root_ == nullptr) return false;
  if (IsLive(root_)) return true;
  Clear();
  return false;
}

// --- Refreshes -------------------------------------------------------------------------------

void CNavigatorTree::RefreshInstance(CInstance& instance) {
  if (holds_ > 0) {
    if (root_ != nullptr) heldRefreshes_[&instance] = ++requests_;
    return;
  }
  if (!CheckRoot()) return;
  DropStaleChildren(top_);
  for (auto& item : top_.children) RefreshSubtree(instance, *item);
}

void CNavigatorTree::RefreshSubtree(CInstance& instance, NavigatorItem& item) {
  CInstance* shown = item.instance;
  FollowRelationship(shown);
  if (shown != &instance) {
    DropStaleChildren(item);
    for (auto& child : item.children) RefreshSubtree(instance, *child);
    return;
  }
  const bool wasExpanded = item.expanded;
  InsertChildren(item, true);
  if (!wasExpanded || !view_) return;
  view_->ExpandItem(item);
  view_->SelectItem(item);
}

void CNavigatorTree::RelabelInstance(CInstance& instance) {
  if (holds_ > 0) {
    if (root_ != nullptr) heldRelabels_.insert(&instance);
    return;
  }
  if (!CheckRoot()) return;
  DropStaleChildren(top_);
  for (auto& item : top_.children) RelabelItems(instance, *item);
}

void CNavigatorTree::RelabelItems(CInstance& instance, NavigatorItem& item) {
  CInstance* shown = item.instance;
  FollowRelationship(shown);
  if (shown == &instance) {
    item.text = ItemText(instance);
    item.image = instance.GetIcon();
    Changed(item);
  }
  DropStaleChildren(item);
  for (auto& child : item.children) RelabelItems(instance, *child);
}

void CNavigatorTree::RefreshAll() {
  if (holds_ > 0) {
    heldRefreshAll_ = root_ != nullptr;
    return;
  }
  RefreshAllNow();
}

void CNavigatorTree::RefreshAllNow() {
  if (!CheckRoot()) return;
  DropStaleChildren(top_);
  for (auto& item : top_.children) RefreshItems(*item);
}

void CNavigatorTree::RefreshItems(NavigatorItem& item) {
  CInstance* own = item.instance;
  if (own->IsRelationship()) {
    // Children that the user has not asked for yet stay unbuilt; built ones are made again.
    const bool buildNow = item.built;
    CInstance* shown = own;
    if (!FollowRelationship(shown)) {
      RemoveChildren(item);
      item.text = ItemText(*own);
      item.image = own->GetIcon();
      Changed(item);
      InsertChildren(item, buildNow);
    } else if (shown->IsRemoteRelationship() || !HasChildren(item)) {
      InsertChildren(item, buildNow);
    } else if (!item.built) {
      // Its children wait until it is expanded, but it names what it leads to now: a project
      // just opened through it, say.
      const std::string text = item.text;
      const int image = item.image;
      Resolve(item, false);
      if (item.text != text || item.image != image) Changed(item);
    }
  }
  DropStaleChildren(item);
  for (auto& child : item.children) RefreshItems(*child);
}

void CNavigatorTree::ForgetInstance(CInstance& /*instance*/) {
  if (holds_ > 0) {
    // Parked instances stay allocated until the purge, which flushes first.
    heldForget_ = root_ != nullptr;
    return;
  }
  ForgetParked();
}

void CNavigatorTree::ForgetParked() {
  // The parked instances and their subtrees are marked deleted: the walk drops every item of
  // them, wherever a relationship had shown them.
  if (!CheckRoot()) return;
  std::vector<NavigatorItem*> pending{&top_};
  while (!pending.empty()) {
    NavigatorItem* item = pending.back();
    pending.pop_back();
    DropStaleChildren(*item, true);
    for (auto& child : item->children) pending.push_back(child.get());
  }
}

// --- Held refreshes --------------------------------------------------------------------------

bool CNavigatorTree::HasHeldRefreshes() const {
  return heldForget_ || heldRefreshAll_ || !heldRefreshes_.empty() || !heldRelabels_.empty();
}

void CNavigatorTree::DropHeld() {
  heldRefreshes_.clear();
  heldRelabels_.clear();
  heldForget_ = false;
  heldRefreshAll_ = false;
}

void CNavigatorTree::ReleaseRefreshes() {
  if (holds_ > 0 && --holds_ == 0) FlushRefreshes();
}

void CNavigatorTree::FlushRefreshes() {
  if (!HasHeldRefreshes()) return;
  // What the walks ask for while they run (none of them runs a script) is done at once.
  const int holds = std::exchange(holds_, 0);
  const bool forget = heldForget_;
  const bool refreshAll = heldRefreshAll_;
  heldForget_ = heldRefreshAll_ = false;
  if (forget) ForgetParked();
  if ((!heldRefreshes_.empty() || !heldRelabels_.empty()) && CheckRoot()) {
    NavigatorItem* select = nullptr;
    std::uint64_t selectOrder = 0;
    DropStaleChildren(top_);
    for (auto& item : top_.children) CatchUp(*item, select, selectOrder);
    if (select != nullptr && view_) view_->SelectItem(*select);
  }
  heldRefreshes_.clear();
  heldRelabels_.clear();
  if (refreshAll) RefreshAllNow();
  holds_ = holds;
}

void CNavigatorTree::CatchUp(NavigatorItem& item, NavigatorItem*& select,
                             std::uint64_t& selectOrder) {
  CInstance* shown = item.instance;
  FollowRelationship(shown);
  if (IsLive(shown) && heldRelabels_.count(shown) != 0) {
    item.text = ItemText(*shown);
    item.image = shown->GetIcon();
    Changed(item);
  }
  if (const auto refresh = heldRefreshes_.find(shown); refresh != heldRefreshes_.end()) {
    // As RefreshSubtree: the new children show the model as it is, so none is searched.
    const bool wasExpanded = item.expanded;
    InsertChildren(item, true);
    if (!wasExpanded || !view_) return;
    view_->ExpandItem(item);
    if (refresh->second >= selectOrder) {
      select = &item;
      selectOrder = refresh->second;
    }
    return;
  }
  DropStaleChildren(item);
  for (auto& child : item.children) CatchUp(*child, select, selectOrder);
}

}  // namespace zarn
