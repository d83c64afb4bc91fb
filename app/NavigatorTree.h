// CNavigatorTree: the Navigator's items over the open project (built lazily, level by level),
// their refreshes and relabels, and the context menu's entries and commands. The Navigator bar
// shows it in a tree view; the document and the instances reach it through their seams.
// Files: NavigatorTree.cpp (items and refreshes), NavigatorCommands.cpp (double click, context
// menu, commands).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/DocumentSeams.h"
#include "model/InstanceSeams.h"

namespace zarn {

class CInstance;
class CzARNWin32Doc;
class IPopupMenu;

// One item of the tree. Its instance is the one it was inserted for (a relationship item holds
// the relationship, not its target); text and image are what it shows. Its child items exist
// once built; an item that is not built yet has none, whatever it would list.
struct NavigatorItem {
  CInstance* instance = nullptr;
  // The instance's oid when the item was made: it names the instance in a tree read back in
  // place of this one, without reading an instance that may be gone.
  std::uint32_t oid = 0;
  std::string text;
  int image = -1;
  NavigatorItem* parent = nullptr;
  // The item's place among its parent's children.
  int row = 0;
  std::vector<std::unique_ptr<NavigatorItem>> children;
  bool built = false;
  bool expanded = false;
};

// The tree view over the items: told before and after every change, in the order of a tree
// model's notifications.
class INavigatorTreeView {
 public:
  virtual ~INavigatorTreeView() = default;
  virtual void BeginReset() = 0;
  virtual void EndReset() = 0;
  virtual void BeginInsertChildren(NavigatorItem& parent, int first, int last) = 0;
  virtual void EndInsertChildren() = 0;
  virtual void BeginRemoveChildren(NavigatorItem& parent, int first, int last) = 0;
  virtual void EndRemoveChildren() = 0;
  virtual void ItemChanged(NavigatorItem& item) = 0;
  // The view expands the item (its children are built), or makes it the selected one.
  virtual void ExpandItem(NavigatorItem& item) = 0;
  virtual void SelectItem(NavigatorItem& item) = 0;
};

// An entry of the context menu built in for the kind of the context instance.
enum class NavigatorAction {
  kOpenToEdit,
  kOpenToView,
  kDeleteRelationship,
  kOpenUrl,
  kDeleteReference,
  kShowDocument,
  kCloseDocument,
  kSaveDocument,
  kSaveProjectAs,
  kDuplicate,
  kDelete,
  kLocateAndShow,
};

struct NavigatorEntry {
  NavigatorAction action;
  std::string text;
  bool grayed = false;
};

// Items hold instances by pointer; each is checked against the live instances before it is
// read, and items of parked or freed instances are dropped at the next walk over them (or when
// the document parks the instance), so no item reads a freed instance.
class CNavigatorTree final : public IDocumentNavigator, public IInstanceObserver {
 public:
  // The tree's child id, and the range of the context menu's commands.
  static constexpr int kTreeId = 0x8000;
  static constexpr unsigned kFirstCommand = 0x8800;
  static constexpr unsigned kLastCommand = 0x8FFF;

  static constexpr const char* kOpenForEditFailure = "Unable to open for edit";
  static constexpr const char* kOpenForViewFailure = "Unable to open for view";
  static constexpr const char* kOpenUrlFailure = "Unable to open URL";
  static constexpr const char* kSaveFailure = "Unable to save project";

  CNavigatorTree() = default;
  CNavigatorTree(const CNavigatorTree&) = delete;
  CNavigatorTree& operator=(const CNavigatorTree&) = delete;

  // Not owned; null for none.
  void SetView(INavigatorTreeView* view) { view_ = view; }

  // The invisible item whose children are the top-level items.
  NavigatorItem& Top() { return top_; }
  const NavigatorItem& Top() const { return top_; }

  // --- What the document and the instances call

  // Forgets the context instance, rebuilds the tree, expands and selects the
  // first item. Null empties the tree.
  void SetRoot(CInstance* root) override;
  // The items of the old tree are matched with the new one by the oids along their path; an
  // item the new tree lacks, and everything below it, is left out.
  void ReloadRoot(CInstance* root) override;
  CInstance* GetRoot() const override { return root_; }
  // Deletes every item and forgets the root.
  void Clear();
  // With a root: the children of every item that shows instance are built again.
  void RefreshInstance(CInstance& instance) override;
  // With a root: every item that shows instance takes its current name and icon.
  void RelabelInstance(CInstance& instance);
  // With a root: every relationship item is resolved again.
  void RefreshAll() override;
  // Items of parked (or freed) instances go.
  void ForgetInstance(CInstance& instance) override;
  void InstanceRenamed(CInstance& instance) override { RelabelInstance(instance); }
  void InstanceIconChanged(CInstance& instance) override { RelabelInstance(instance); }
  // What waits is done in one walk: the parked instances' items go, then every item that
  // shows a refreshed instance lists its children again and every item that shows a relabelled
  // one takes its label, then the relationship items are resolved again when a RefreshAll
  // waits. The end state is that of the calls made one by one.
  void HoldRefreshes() override { ++holds_; }
  void ReleaseRefreshes() override;
  void FlushRefreshes() override;
  // Something waits for a flush.
  bool HasHeldRefreshes() const;

  // --- What the tree view calls

  // Whether the item lists children: for an item not built yet, whether building would make
  // any.
  bool HasChildren(const NavigatorItem& item) const;
  // Makes the item's children when they are not built yet.
  void BuildChildren(NavigatorItem& item);
  // The view expanded or collapsed the item.
  void SetExpanded(NavigatorItem& item, bool expanded);
  // Double click: shows the item's instance (followed) with mode 1 unless it is an unresolved
  // relationship.
  void ShowItem(NavigatorItem& item);
  // Right click on item: selects it and makes its followed instance the context instance;
  // false, with no context, when there is no item or its instance is gone.
  bool PrepareContextMenu(NavigatorItem* item);
  // The context instance while it is live; null otherwise.
  CInstance* GetContextInstance() const;
  // The built-in entries for the context instance, a separator, then its tree menu's options.
  void BuildContextMenu(IPopupMenu& menu);
  // A command of the context menu, followed by the document's purge (except after closing the
  // application's project). Nothing when the context instance is gone.
  void RunCommand(unsigned id);

  // --- The parts of the building, public for the bar and for tests

  // Replaces instance by the target of each relationship that can be followed: a local one, or
  // a remote one whose project is open, that has a live target. Whether it moved.
  static bool FollowRelationship(CInstance*& instance);
  // Some ancestor of item stands for instance, directly or after following.
  static bool HasAncestorShowing(const NavigatorItem& item, const CInstance* instance);
  // The built-in entries for instance, reached through the item's own instance via.
  static std::vector<NavigatorEntry> ContextEntries(CInstance& instance, CInstance* via);

 private:
  // The expanded items below an item, by oid.
  struct Expansion {
    std::uint32_t oid;
    std::vector<Expansion> children;
  };
  static std::vector<Expansion> ExpandedBelow(const NavigatorItem& item);
  void Expand(NavigatorItem& item, const std::vector<Expansion>& expanded);

  static bool IsLive(const CInstance* instance);
  void Rebuild();
  // The first part of inserting an item's children: its text and image from what it shows.
  // The instance whose children it lists, or null when it lists none (a cycle, or gone).
  CInstance* Resolve(NavigatorItem& item, bool notify);
  // The instance whose children item lists: its own, followed; null for a cycle or when it
  // is gone.
  static CInstance* ListedInstance(const NavigatorItem& item);
  // The items of the InTree children of what item shows; built now with buildNow, else left
  // to the first expansion.
  void InsertChildren(NavigatorItem& item, bool buildNow);
  std::unique_ptr<NavigatorItem> MakeItem(CInstance& instance, NavigatorItem& parent, int row);
  void RemoveChildren(NavigatorItem& item);
  // Drops the children whose instance was freed, or with parkedToo also parked.
  void DropStaleChildren(NavigatorItem& item, bool parkedToo = false);
  void RefreshSubtree(CInstance& instance, NavigatorItem& item);
  // The held refreshes and relabels below item; the latest expanded item refreshed so far (by
  // the order of the requests) is the one to select.
  void CatchUp(NavigatorItem& item, NavigatorItem*& select, std::uint64_t& selectOrder);
  void ForgetParked();
  void RefreshAllNow();
  void DropHeld();
  void RelabelItems(CInstance& instance, NavigatorItem& item);
  void RefreshItems(NavigatorItem& item);
  void Changed(NavigatorItem& item);
  // A root that went away without the document saying so empties the tree; false then.
  bool CheckRoot();

  // The commands.
  void RunEntry(const NavigatorEntry& entry, CInstance& instance, CzARNWin32Doc& document,
                bool& purge);
  void OpenLinkedProject(CInstance& relationship, CzARNWin32Doc& document, bool edit);
  bool CloseDocument(CInstance& root, CzARNWin32Doc& document);
  void SaveDocument(CInstance& root, CzARNWin32Doc& document, bool saveAs);
  void DeleteContext(CInstance& instance, CzARNWin32Doc& document, bool reference);

  NavigatorItem top_;
  CInstance* root_ = nullptr;
  CInstance* context_ = nullptr;
  // The own instance of the item at the last right click: the relationship that led to the
  // context instance, when one did.
  CInstance* contextVia_ = nullptr;
  INavigatorTreeView* view_ = nullptr;

  // What waits while held: the refreshed instances by the order of their latest request, the
  // relabelled ones, and whether parked instances or a RefreshAll wait. The instances are
  // only compared with what items show, never read.
  int holds_ = 0;
  std::unordered_map<const CInstance*, std::uint64_t> heldRefreshes_;
  std::unordered_set<const CInstance*> heldRelabels_;
  std::uint64_t requests_ = 0;
  bool heldForget_ = false;
  bool heldRefreshAll_ = false;
};

}  // namespace zarn
