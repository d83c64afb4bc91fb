// The Navigator's items over a project document: what each item shows, the cycle guard, the
// lazy build against the eager one, the refreshes, and the context menu's entries and commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ApplicationFixture.h"
#include "DocumentFixture.h"
#include "app/NavigatorTree.h"
#include "model/MenuDef.h"
#include "model/MenuFakes.h"
#include "model/OpenRecord.h"
#include "platform/SaveFileDialog.h"

namespace zarn::testing {
namespace {

// Records the windows that a show opens.
class RecordingTemplate final : public IDocumentTemplate {
 public:
  // Registers itself on construction and keeps what it replaced, so the destructor can put that
  // back and templates for one kind can nest.
  explicit RecordingTemplate(int kind) : kind_(kind), previous_(SetDocumentTemplate(kind, this)) {}
  ~RecordingTemplate() override { SetDocumentTemplate(kind_, previous_); }
  IDocumentView* OpenWindow(CzARNWin32Doc&, CInstance& instance, bool maximise) override {
    opened.push_back(&instance);
    maximised.push_back(maximise);
    return nullptr;
  }
  std::vector<CInstance*> opened;
  std::vector<bool> maximised;

 private:
  int kind_;
  IDocumentTemplate* previous_;
};

// "text image" of every built item, indented by depth.
void Dump(const NavigatorItem& item, int depth, std::vector<std::string>& out) {
  // The top item itself is not written: it just holds the root's item, which therefore comes out
  // at depth 0. Nothing is built here, so a level that has not been made yet is missing from the
  // result.
  for (const auto& child : item.children) {
    out.push_back(std::string(2 * depth, ' ') + child->text + " " + std::to_string(child->image));
    Dump(*child, depth + 1, out);
  }
}

std::vector<std::string> Dump(const CNavigatorTree& tree) {
  std::vector<std::string> out;
  Dump(tree.Top(), 0, out);
  return out;
}

void ExpandAll(CNavigatorTree& tree, NavigatorItem& item) {
  // Expanding comes first because it makes the children that the loop then walks. The recursion
  // ends since an item that leads back to an ancestor has no children.
  tree.SetExpanded(item, true);
  for (auto& child : item.children) ExpandAll(tree, *child);
}

// The tree built all at once, each level as it is inserted: the reference of the lazy build.
struct EagerItem {
  CInstance* instance;
  const EagerItem* parent;
};

// Looks up the chain of parents, not at the item itself. FollowRelationship changes its argument
// to the target, so an ancestor counts both by its own instance and by what it shows. Below X, a
// relationship to Y and then one back to X matches at X.
bool EagerAncestorShows(const EagerItem& item, const CInstance* instance) {
  for (const EagerItem* ancestor = item.parent; ancestor; ancestor = ancestor->parent) {
    CInstance* shown = ancestor->instance;
    CNavigatorTree::FollowRelationship(shown);
    if (ancestor->instance == instance || shown == instance) return true;
  }
  return false;
}

void EagerInsert(const EagerItem& item, int depth, std::vector<std::string>& out) {
  CInstance* shown = item.instance;
  std::string text = shown->GetName();
  int image = shown->GetIcon();
  bool listChildren = true;
  if (CNavigatorTree::FollowRelationship(shown)) {
    text = shown->GetName();
    // Just a relationship can close a cycle, so the ancestors are not searched for other items. On
    // a match the target's name stays, but the image becomes -1 and the branch stops here.
    listChildren = !EagerAncestorShows(item, shown);
    image = listChildren ? shown->GetIcon() : -1;
  }
  out.push_back(std::string(2 * depth, ' ') + text + " " + std::to_string(image));
  if (!listChildren) return;
  // Walks the children of what is shown, so a relationship's item lists its target's children
  // rather than its own.
  for (POSITION position = shown->GetHeadPosition(); position;) {
    CInstance* child = shown->GetNextChild(position);
    // The parent link points into this call's frame, which is enough because the recursion returns
    // before the frame ends.
    if (child->GetMetaType()->IsInTree()) EagerInsert({child, &item}, depth + 1, out);
  }
}

std::vector<std::string> Eager(CInstance* root) {
  std::vector<std::string> out;
  EagerInsert({root, nullptr}, 0, out);
  return out;
}

class NavigatorTreeTest : public DocumentFixture {
 protected:
  NavigatorTreeTest() {
    root = NewProject();
    // Only the types the tests make are in the tree.
    document->FindHelpInstance()->GetMetaType()->SetInTree(false);
    // Registered after the project is made, so the tree starts without a root and a test decides
    // when to give it one.
    previous_ = SetDocumentNavigator(&tree);
  }
  // The body runs before the tree member is destroyed and before the base class tears down, so
  // nothing that happens there can still reach the tree through the registration.
  ~NavigatorTreeTest() override { SetDocumentNavigator(previous_); }

  CInstance* Relate(CInstance* source, CInstance* target, const std::string& name) {
    CInstance* made = nullptr;
    EXPECT_EQ(document->CreateRelationship(source, target, nullptr, made), ERR_NONE);
    if (made) made->SetName(name);
    return made;
  }
  CInstance* Thing(CInstance* parent, const std::string& name, int icon) {
    CInstance* made = AddThing(parent, name);
    made->SetIcon(icon);
    return made;
  }
  void Show() { tree.SetRoot(document->GetRootLink()); }
  // Goes down by row numbers from the top: {0} is the project root, {0, 0, 1} the second child of
  // its first child. Each level is built before it is indexed, as the tree makes children lazily.
  // The reference holds just until a refresh remakes that level.
  NavigatorItem& Item(std::initializer_list<int> rows) {
    NavigatorItem* item = &tree.Top();
    for (int row : rows) {
      tree.BuildChildren(*item);
      item = item->children.at(row).get();
    }
    return *item;
  }
  // The context menu of the item at rows, as "text=id" with "(gray)" for grayed entries.
  std::vector<std::string> Menu(NavigatorItem& item) {
    RecordingPopup popup;
    // This sets the context that BuildContextMenu reads and a later RunCommand acts on, which is
    // why tests call Menu first and then run a command without naming the item again.
    EXPECT_TRUE(tree.PrepareContextMenu(&item));
    tree.BuildContextMenu(popup);
    std::vector<std::string> out;
    for (const auto& entry : popup.items) {
      if (entry.kind == RecordingPopup::Item::kSeparator) {
        out.push_back("-");
        continue;
      }
      // Ids are written relative to kFirstCommand, so "Delete=1" is run as kFirstCommand + 1.
      out.push_back(entry.text + "=" + std::to_string(entry.id - CNavigatorTree::kFirstCommand) +
                    ((entry.flags & MF_GRAYED) ? " (gray)" : ""));
    }
    return out;
  }

  CInstance* root = nullptr;
  CNavigatorTree tree;

 private:
  IDocumentNavigator* previous_ = nullptr;
};

TEST_F(NavigatorTreeTest, ShowsOnlyInTreeChildrenAndExpandsTheFirstItem) {
  root->SetName("Orders");
  Thing(root, "A", 3);
  Type("OBJECT", "Hidden")->SetInTree(false);
  Add("Hidden", root, "B");
  Show();
  // The root never gets an icon, hence its -1. "B" was added to the project but is left out
  // because its type is not in the tree.
  EXPECT_EQ(Dump(tree), (std::vector<std::string>{"Orders -1", "  A 3"}));
  EXPECT_TRUE(tree.Top().children.front()->expanded);
}

TEST_F(NavigatorTreeTest, ALocalRelationshipShowsItsTargetAndADoubleClickShowsTheTarget) {
  RecordingTemplate diagrams(DIAGRAM);
  root->SetName("Orders");
  CInstance* x = Thing(root, "X", 1);
  Type("DIAGRAM", "Sheet");
  CInstance* y = Add("Sheet", root, "Y");
  y->SetIcon(7);
  Thing(y, "inside", 2);
  Relate(x, y, "R");
  Show();
  ExpandAll(tree, tree.Top());
  // The relationship "R" never appears by name: its item shows Y's name, icon and children, so Y
  // is listed under X as well as under the root.
  EXPECT_EQ(Dump(tree), (std::vector<std::string>{"Orders -1", "  X 1", "    Y 7",
                                                  "      inside 2", "  Y 7", "    inside 2"}));
  // Row {0, 0, 0} is the item of the relationship, and yet the window must open on y.
  tree.ShowItem(Item({0, 0, 0}));
  ASSERT_EQ(diagrams.opened, std::vector<CInstance*>{y});
  EXPECT_EQ(diagrams.maximised, std::vector<bool>{false});
}

TEST_F(NavigatorTreeTest, ARelationshipBackToAnAncestorEndsTheBranch) {
  root->SetName("Orders");
  CInstance* x = Thing(root, "X", 1);
  CInstance* y = Thing(root, "Y", 2);
  Relate(x, y, "toY");
  Relate(y, x, "toX");
  Show();
  ExpandAll(tree, tree.Top());
  // Read from X: its relationship shows Y, and the one below Y leads back to X, which is already
  // above it, so it ends as "X -1". Under the root's own Y the same pair is cut at Y instead, as
  // the guard looks at the path and not at what was shown elsewhere.
  EXPECT_EQ(Dump(tree), (std::vector<std::string>{"Orders -1", "  X 1", "    Y 2", "      X -1",
                                                  "  Y 2", "    X 1", "      Y -1"}));
  EXPECT_FALSE(tree.HasChildren(Item({0, 0, 0, 0})));
}

TEST_F(NavigatorTreeTest, TheLazyTreeFullyExpandedIsTheEagerTree) {
  // Relationships that fan out over shared parts, and one that closes a cycle.
  root->SetName("Orders");
  std::vector<CInstance*> parts;
  for (int i = 0; i < 3; ++i) {
    CInstance* part = Thing(root, "part" + std::to_string(i), i);
    parts.push_back(part);
    Thing(part, "leaf" + std::to_string(i), 10 + i);
  }
  for (int i = 0; i < 3; ++i) {
    // Links 0 to 1, 0 to 2 and 1 to 2, so part2 is reached along several paths. The link from 2
    // back to 0 then makes a cycle through all three.
    for (int j = i + 1; j < 3; ++j) Relate(parts[i], parts[j], "r");
  }
  Relate(parts[2], parts[0], "back");
  Type("OBJECT", "Hidden")->SetInTree(false);
  Add("Hidden", parts[1], "unseen");
  Show();
  ExpandAll(tree, tree.Top());
  EXPECT_EQ(Dump(tree), Eager(document->GetRootLink()));
  // Before anything is expanded only the root's level is made.
  Show();
  // Four lines: the root and its three parts. The leaves and relationships are not made yet.
  EXPECT_EQ(Dump(tree).size(), 4u);
}

TEST_F(NavigatorTreeTest, ARemoteRelationshipShowsTheLinkedRootOnceItsProjectIsOpen) {
  root->SetName("Orders");
  CInstance* holder = Thing(root, "holder", 1);
  CInstance* link = Add("REMOTE_HOMO_REL", holder, "Far");
  auto* remote = dynamic_cast<CRemoteRelationship*>(link);
  ASSERT_NE(remote, nullptr);
  remote->SetRemoteTarget(0, "Project");
  link->SetIcon(4);
  Show();
  ExpandAll(tree, tree.Top());
  // While no project is bound, the item carries the relationship's own name and icon and has
  // nothing below it.
  EXPECT_EQ(Dump(tree), (std::vector<std::string>{"Orders -1", "  holder 1", "    Far 4"}));
  EXPECT_EQ(Menu(Item({0, 0, 0})),
            (std::vector<std::string>{"Open Project to Edit=0", "Open Project to view=1",
                                      "Delete Relationship=2", "-"}));

  // Made without a parent, so this second project is not part of the document and the test has to
  // delete it itself.
  CInstance* other = Type("PROJECT", "Project")->CreateInstance(nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  other->SetName("Elsewhere");
  other->SetIcon(9);
  CInstance* inside = plan->FindType("Thing")->CreateInstance(other, other);
  ASSERT_NE(inside, nullptr);
  inside->SetName("inside");
  // Creating the instance with a parent does not list it: it becomes a child, and so an item, by
  // being appended here.
  other->AddTail(inside);
  OpenRecord record(other);
  remote->SetLinkRecord(&record);
  remote->BindTarget(other);
  tree.RefreshAll();
  ExpandAll(tree, tree.Top());
  EXPECT_EQ(Dump(tree), (std::vector<std::string>{"Orders -1", "  holder 1", "    Elsewhere 9",
                                                  "      inside -1"}));
  // Closing it again brings the relationship's own label back.
  remote->DetachLinkRecord();
  tree.RefreshAll();
  EXPECT_EQ(Dump(tree), (std::vector<std::string>{"Orders -1", "  holder 1", "    Far 4"}));
  // Deleted after the relationship was detached and the tree refreshed, so no item leads to it any
  // more.
  delete other;
}

TEST_F(NavigatorTreeTest, RefreshesRelabelsAndDropsFollowTheModel) {
  root->SetName("Orders");
  CInstance* a = Thing(root, "A", 1);
  CInstance* b = Thing(root, "B", 2);
  Relate(b, a, "toA");
  Show();
  ExpandAll(tree, tree.Top());
  EXPECT_EQ(Dump(tree), (std::vector<std::string>{"Orders -1", "  A 1", "  B 2", "    A 1"}));

  // A rename reaches the tree through the instance observer.
  IInstanceObserver* previousObserver = SetInstanceObserver(&tree);
  // Neither change is followed by a refresh call: the observer alone must relabel both items, the
  // one below the root and the one that shows A through B's relationship.
  a->SetName("Alpha");
  a->SetIcon(5);
  SetInstanceObserver(previousObserver);
  EXPECT_EQ(Dump(tree), (std::vector<std::string>{"Orders -1", "  Alpha 5", "  B 2", "    Alpha 5"}));

  // A change below A lists its new child under both items that show it.
  Thing(a, "new", 6);
  tree.RefreshInstance(*a);
  EXPECT_EQ(Dump(tree), (std::vector<std::string>{"Orders -1", "  Alpha 5", "    new 6", "  B 2",
                                                  "    Alpha 5", "      new 6"}));

  // A deleted instance loses its items as soon as it is parked, before the purge frees it.
  ASSERT_EQ(document->DeleteInstance(a), ERR_NONE);
  // The relationship's item outlives its target and falls back to its own label: "toA", with -1
  // because it was never given an icon.
  EXPECT_EQ(Dump(tree), (std::vector<std::string>{"Orders -1", "  B 2", "    toA -1"}));
  document->PurgeDeletedInstances();
  tree.RefreshAll();
  EXPECT_EQ(Dump(tree), (std::vector<std::string>{"Orders -1", "  B 2", "    toA -1"}));
}

// Records what the tree asks of its view: the item last selected.
class SelectingView final : public INavigatorTreeView {
 public:
  void BeginReset() override {}
  void EndReset() override {}
  void BeginInsertChildren(NavigatorItem&, int, int) override {}
  void EndInsertChildren() override {}
  void BeginRemoveChildren(NavigatorItem&, int, int) override {}
  void EndRemoveChildren() override {}
  void ItemChanged(NavigatorItem&) override {}
  void ExpandItem(NavigatorItem&) override {}
  // Copies the text instead of keeping the item, since a later refresh may destroy the item.
  void SelectItem(NavigatorItem& item) override { selected = item.text; }
  std::string selected;
};

// What the document and the instances tell the Navigator, told to two trees.
class BothTrees final : public IDocumentNavigator, public IInstanceObserver {
 public:
  BothTrees(CNavigatorTree& first, CNavigatorTree& second) : first_(first), second_(second) {}
  void SetRoot(CInstance* root) override {
    first_.SetRoot(root);
    second_.SetRoot(root);
  }
  // One answer stands for both, as SetRoot gives the two trees the same root.
  CInstance* GetRoot() const override { return first_.GetRoot(); }
  void RefreshInstance(CInstance& instance) override {
    first_.RefreshInstance(instance);
    second_.RefreshInstance(instance);
  }
  void RefreshAll() override {
    first_.RefreshAll();
    second_.RefreshAll();
  }
  void ForgetInstance(CInstance& instance) override {
    first_.ForgetInstance(instance);
    second_.ForgetInstance(instance);
  }
  void FlushRefreshes() override {
    first_.FlushRefreshes();
    second_.FlushRefreshes();
  }
  void InstanceRenamed(CInstance& instance) override {
    first_.InstanceRenamed(instance);
    second_.InstanceRenamed(instance);
  }
  void InstanceIconChanged(CInstance& instance) override {
    first_.InstanceIconChanged(instance);
    second_.InstanceIconChanged(instance);
  }

 private:
  CNavigatorTree& first_;
  CNavigatorTree& second_;
};

// What the user sees: "text image" of every item under an expanded one, "+" for the expanded
// ones (whether a closed item has made its children yet is nobody's concern).
std::vector<std::string> DumpExpansion(const NavigatorItem& item, int depth = 0) {
  std::vector<std::string> out;
  for (const auto& child : item.children) {
    out.push_back(std::string(2 * depth, ' ') + child->text + " " +
                  std::to_string(child->image) + (child->expanded ? " +" : ""));
    // Closed items are skipped even if their children exist, because a tree that holds its
    // refreshes may have built a different set of hidden items than one that acts at once.
    if (!child->expanded) continue;
    for (std::string& line : DumpExpansion(*child, depth + 1)) out.push_back(std::move(line));
  }
  return out;
}

TEST_F(NavigatorTreeTest, HeldRefreshesEndAsTheCallsMadeOneByOne) {
  // The same changes told to a tree at once and to one that holds them until the end.
  CNavigatorTree held;
  SelectingView atOnceView, heldView;
  tree.SetView(&atOnceView);
  held.SetView(&heldView);
  BothTrees both(tree, held);
  struct Registered {
    IDocumentNavigator* navigator;
    IInstanceObserver* observer;
    CNavigatorTree& tree;
    CNavigatorTree& held;
    // Declared after the trees, the views and the pair, this object is destroyed before them, also
    // when an ASSERT leaves the test early. It takes the registrations and views back while what
    // they point to is still alive.
    ~Registered() {
      SetInstanceObserver(observer);
      SetDocumentNavigator(navigator);
      tree.SetView(nullptr);
      held.SetView(nullptr);
    }
  } registered{SetDocumentNavigator(&both), SetInstanceObserver(&both), tree, held};

  root->SetName("Orders");
  CInstance* a = Thing(root, "A", 1);
  CInstance* first = Thing(a, "a1", 2);
  CInstance* second = Thing(a, "a2", 3);
  CInstance* b = Thing(root, "B", 4);
  Thing(b, "b1", 5);
  Relate(b, a, "toA");
  both.SetRoot(document->GetRootLink());
  ExpandAll(tree, tree.Top());
  ExpandAll(held, held.Top());
  // Taken before the first hold, to prove later that none of the changes has reached the held
  // tree.
  const std::vector<std::string> before = DumpExpansion(held.Top());

  held.HoldRefreshes();
  held.HoldRefreshes();  // a nested run
  Thing(a, "a3", 6);
  document->NotifyInstanceChanged(a, true, nullptr);
  first->SetName("first");
  b->SetIcon(7);
  ASSERT_EQ(document->DeleteInstance(second), ERR_NONE);
  document->NotifyInstanceChanged(b, true, nullptr);
  // Asked for last, A's item is selected, though B's comes after it in the tree.
  document->NotifyInstanceChanged(a, true, nullptr);
  // Holds are counted: two were taken, so this release leaves one and the refreshes must stay
  // pending. The next one does the work.
  held.ReleaseRefreshes();
  EXPECT_EQ(DumpExpansion(held.Top()), before) << "nothing is done while a hold lasts";
  EXPECT_TRUE(held.HasHeldRefreshes());
  held.ReleaseRefreshes();
  EXPECT_FALSE(held.HasHeldRefreshes());
  EXPECT_EQ(DumpExpansion(held.Top()), DumpExpansion(tree.Top()));
  EXPECT_EQ(heldView.selected, atOnceView.selected);
  EXPECT_EQ(heldView.selected, "A");
  // "a2" is gone and "a3" is there, and A and B are still open. The A shown below B has lost its
  // "+", although ExpandAll had opened it: it comes out of B's refresh closed.
  EXPECT_EQ(DumpExpansion(held.Top()),
            (std::vector<std::string>{"Orders -1 +", "  A 1 +", "    first 2", "    a3 6",
                                      "  B 7 +", "    b1 5", "    A 1"}));

  // A purge while a hold lasts first drops the items of what it frees.
  held.HoldRefreshes();
  CInstance* gone = Thing(root, "gone", 9);
  document->NotifyInstanceChanged(root, true, nullptr);
  // Does the pending work without ending the hold. It is needed so that the held tree really has
  // an item for "gone", which the purge must then take away.
  held.FlushRefreshes();
  ASSERT_EQ(Dump(held).back(), "  gone 9");
  ASSERT_EQ(document->DeleteInstance(gone), ERR_NONE);
  document->PurgeDeletedInstances();
  EXPECT_EQ(Dump(held), (std::vector<std::string>{"Orders -1", "  A 1", "  B 7"}));
  // Balances the hold, which lasted through the delete and the purge above.
  held.ReleaseRefreshes();
}

TEST_F(NavigatorTreeTest, AnEmptyNavigatorIgnoresEveryRefresh) {
  CInstance* a = Thing(root, "A", 1);
  tree.RefreshInstance(*a);
  tree.RelabelInstance(*a);
  tree.RefreshAll();
  tree.ForgetInstance(*a);
  EXPECT_TRUE(tree.Top().children.empty());
  EXPECT_EQ(tree.GetRoot(), nullptr);
  EXPECT_FALSE(tree.PrepareContextMenu(nullptr));
  Show();
  tree.Clear();
  // After Clear the tree has no root to build from, so a full refresh must not bring the old
  // project back.
  tree.RefreshAll();
  EXPECT_TRUE(tree.Top().children.empty());
}

TEST_F(NavigatorTreeTest, EachKindHasItsEntriesAndGrays) {
  root->SetName("Orders");
  Type("DIAGRAM", "Sheet")->SetPrettyName("Class Sheet");
  CInstance* sheet = Add("Sheet", root, "sheet");
  Type("NODE", "Box");
  Add("Box", sheet, "node");
  CInstance* thing = Thing(root, "thing", 1);
  Type("URL", "Web");
  Add("Web", root, "web");
  Show();
  // Rows follow the order of adding: {0, 0} is the sheet, {0, 0, 0} the node on it, {0, 1} the
  // thing and {0, 2} the web reference. The node lies below a DIAGRAM and can be located; the
  // thing lies right below the root and has that entry gray.
  const std::vector<std::pair<std::vector<int>, std::vector<std::string>>> cases = {
      {{0}, {"Close Project=0", "Save Project=1", "Save Project As=2", "-"}},
      {{0, 0}, {"Show Class Sheet=0", "Duplicate=1", "Delete=2", "-"}},
      {{0, 0, 0}, {"Locate and Show=0", "Delete=1", "-"}},
      {{0, 1}, {"Locate and Show=0 (gray)", "Delete=1", "-"}},
      {{0, 2}, {"Open URL=0", "Delete Reference=1", "-"}},
  };
  for (const auto& [rows, expected] : cases) {
    NavigatorItem* item = &tree.Top();
    for (int row : rows) {
      tree.BuildChildren(*item);
      item = item->children.at(row).get();
    }
    EXPECT_EQ(Menu(*item), expected) << item->text;
  }

  // Read-only grays every change; a property instance or a type without Delete cannot go.
  thing->GetMetaType()->SetDeletable(false);
  EXPECT_EQ(Menu(Item({0, 1})),
            (std::vector<std::string>{"Locate and Show=0 (gray)", "Delete=1 (gray)", "-"}));
  dynamic_cast<CDocumentInstance*>(root)->SetReadOnly(true);
  // Read-only grays Save but not Save As or Close, which leave the project's contents alone. The
  // flag sits on the root and grays the entries of items below it as well.
  EXPECT_EQ(Menu(Item({0})), (std::vector<std::string>{"Close Project=0", "Save Project=1 (gray)",
                                                       "Save Project As=2", "-"}));
  EXPECT_EQ(Menu(Item({0, 0})), (std::vector<std::string>{"Show Class Sheet=0", "Duplicate=1 (gray)",
                                                          "Delete=2 (gray)", "-"}));
  EXPECT_EQ(Menu(Item({0, 2})),
            (std::vector<std::string>{"Open URL=0", "Delete Reference=1 (gray)", "-"}));
}

TEST_F(NavigatorTreeTest, TreeMenuOptionsFollowTheEntriesThatAreThere) {
  root->SetName("Orders");
  CMenuDef options("Tree");
  Fill(options, {Plain("First", 0, "print(\"first \" + this.Name);"), Separator(),
                 Plain("Second", 0, "print(\"second \" + this.Name);")});
  root->SetTreeMenu(&options);
  Type("DIAGRAM", "Sheet");
  CInstance* sheet = Add("Sheet", root, "sheet");
  sheet->SetTreeMenu(&options);
  Show();
  // The PROJECT root has no show entry: its options start one place earlier.
  EXPECT_EQ(Menu(Item({0})), (std::vector<std::string>{"Close Project=0", "Save Project=1",
                                                       "Save Project As=2", "-", "First=3",
                                                       "-", "Second=4"}));
  // The root's own entries take 0 to 2 and the separators take no id, so "First" is 3 and "Second"
  // is 4. This runs "Second" on the root.
  tree.RunCommand(CNavigatorTree::kFirstCommand + 4);
  Menu(Item({0, 0}));
  // The sheet also has three entries of its own, so 3 is its "First". The context is now the
  // sheet, because Menu was called for it.
  tree.RunCommand(CNavigatorTree::kFirstCommand + 3);
  tree.RunCommand(CNavigatorTree::kFirstCommand + 9);
  // The option after the last one runs nothing.
  const std::size_t second = out.text.find("second Orders");
  ASSERT_NE(second, std::string::npos) << out.text;
  // The search starts at the root's output, so this checks the order of the two runs too. The two
  // texts looked for next would show up if an id were off by one.
  EXPECT_NE(out.text.find("first sheet", second), std::string::npos) << out.text;
  EXPECT_EQ(out.text.find("first Orders"), std::string::npos);
  EXPECT_EQ(out.text.find("second sheet"), std::string::npos);
  // The menu is a local of this test while the instances live on in the document, so their
  // pointers to it are taken back before it goes.
  root->SetTreeMenu(nullptr);
  sheet->SetTreeMenu(nullptr);
}

TEST_F(NavigatorTreeTest, DeletingAsksAndNoKeepsTheInstance) {
  root->SetName("Orders");
  CInstance* thing = Thing(root, "thing", 1);
  Show();
  ASSERT_EQ(Menu(Item({0, 0}))[1], "Delete=1");
  // The answer is set before the command, since the question is asked and answered inside
  // RunCommand.
  ui.Answer(IDNO);
  tree.RunCommand(CNavigatorTree::kFirstCommand + 1);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Are you sure you want to delete 'thing' ?");
  EXPECT_EQ(ui.boxes[0].caption, "Confirm");
  EXPECT_EQ(ui.boxes[0].style, MB_YESNO | MB_ICONQUESTION);
  // Two names although the tree shows one child: root also has a child whose type is not in the
  // tree.
  EXPECT_EQ(ChildNames(root).size(), 2u);
  EXPECT_TRUE(CInstance::IsValidPointer(thing));

  ui.Answer(IDYES);
  // Menu is not called again: answering No leaves the context in place, so the same command can be
  // repeated.
  tree.RunCommand(CNavigatorTree::kFirstCommand + 1);
  // Removed, and freed by the purge that follows the command.
  EXPECT_FALSE(CInstance::IsValidPointer(thing));
  EXPECT_EQ(Dump(tree), std::vector<std::string>{"Orders -1"});
}

TEST_F(NavigatorTreeTest, AContextInstanceGoneBeforeItsCommandMakesTheCommandDoNothing) {
  root->SetName("Orders");
  CInstance* thing = Thing(root, "thing", 1);
  Show();
  Menu(Item({0, 0}));
  ASSERT_EQ(document->DeleteInstance(thing), ERR_NONE);
  document->PurgeDeletedInstances();
  // Yes is prepared so that a question asked by mistake would be answered and seen in the boxes
  // checked next.
  ui.Answer(IDYES);
  tree.RunCommand(CNavigatorTree::kFirstCommand + 1);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(tree.GetContextInstance(), nullptr);
}

TEST_F(NavigatorTreeTest, FailedOpensAreShownWithTheirTexts) {
  root->SetName("Orders");
  CInstance* link = Add("REMOTE_HOMO_REL", Thing(root, "holder", 1), "Far");
  dynamic_cast<CRemoteRelationship*>(link)->SetRemoteTarget(0, "Project");
  Type("URL", "Web");
  Add("Web", root, "web");
  Show();
  const std::vector<std::pair<std::vector<int>, std::string>> cases = {
      {{0, 0, 0}, "Unable to open for edit"},
      {{0, 0, 0}, "Unable to open for view"},
      {{0, 1}, "Unable to open URL"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    NavigatorItem* item = &tree.Top();
    for (int row : cases[i].first) {
      tree.BuildChildren(*item);
      item = item->children.at(row).get();
    }
    ASSERT_TRUE(tree.PrepareContextMenu(item));
    ui.boxes.clear();
    // The first two cases use the same link: case 0 runs its edit entry and case 1 its view entry,
    // one id further. The URL's open entry is again the first.
    tree.RunCommand(CNavigatorTree::kFirstCommand + (i == 1 ? 1 : 0));
    ASSERT_EQ(ui.boxes.size(), 1u) << cases[i].second;
    // Just the start is compared, as more text may follow it.
    EXPECT_EQ(ui.boxes[0].text.substr(0, cases[i].second.size()), cases[i].second);
    EXPECT_EQ(ui.boxes[0].style & MB_ICONMASK, MB_ICONSTOP);
  }
}

class NavigatorApplicationTest : public ApplicationFixture {};

TEST_F(NavigatorApplicationTest, ClosingTheApplicationsProjectAsksAndOpensNothingElse) {
  CNavigatorTree tree;
  // Registered before the start, so that the application's new project reaches this tree as its
  // root.
  IDocumentNavigator* previous = SetDocumentNavigator(&tree);
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app->NewProject("Plan", false));
  ASSERT_NE(tree.GetRoot(), nullptr);
  Root()->SetDocumentModified(true);
  ASSERT_TRUE(tree.PrepareContextMenu(tree.Top().children.front().get()));
  // The project is marked modified, so closing asks first. No must still close it, after that one
  // question and no further box.
  ui.Answer(IDNO);
  tree.RunCommand(CNavigatorTree::kFirstCommand);
  EXPECT_EQ(Document(), nullptr);
  EXPECT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(tree.GetRoot(), nullptr);
  SetDocumentNavigator(previous);
}

// A save dialog that answers with path, registered while it lives.
class ChosenFile final : public ISaveFileDialog {
 public:
  explicit ChosenFile(std::string chosen)
      : path(std::move(chosen)), previous_(SetSaveFileDialog(this)) {}
  ~ChosenFile() override { SetSaveFileDialog(previous_); }
  ChosenFile(const ChosenFile&) = delete;
  ChosenFile& operator=(const ChosenFile&) = delete;
  // Ignores the request and returns true, as if the user had picked path and confirmed.
  bool Run(const SaveFileRequest&, std::string& chosenPath) override {
    chosenPath = path;
    return true;
  }
  const std::string path;

 private:
  ISaveFileDialog* previous_;
};

TEST_F(NavigatorApplicationTest, SaveProjectAsOnTheApplicationsProjectMovesItsPathName) {
  ChosenFile dialog(folder + "/renamed.zarn");
  CNavigatorTree tree;
  IDocumentNavigator* previous = SetDocumentNavigator(&tree);
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app->NewProject("Plan", false));
  ASSERT_TRUE(tree.PrepareContextMenu(tree.Top().children.front().get()));
  // Entry 2 of the project root is "Save Project As", which takes its file from the dialog
  // registered above.
  tree.RunCommand(CNavigatorTree::kFirstCommand + 2);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_TRUE(std::filesystem::exists(dialog.path));
  EXPECT_EQ(Document()->GetPathName(), dialog.path);
  SetDocumentNavigator(previous);
}

// A save into a folder that does not exist fails: the Navigator's two entries say so with
// their own text, the File menu's commands with theirs.
TEST_F(NavigatorApplicationTest, AFailedSaveOfTheApplicationsProjectShowsTheTextOfWhereItCame) {
  ChosenFile dialog(folder + "/missing/renamed.zarn");
  CNavigatorTree tree;
  IDocumentNavigator* previous = SetDocumentNavigator(&tree);
  ASSERT_TRUE(Start());
  ASSERT_TRUE(app->NewProject("Plan", false));
  struct Case {
    const char* how;
    std::function<void()> save;
    std::string text;
  };
  auto fromNavigator = [&](int entry) {
    // A failed ASSERT leaves just this lambda, not the test. The check on the number of boxes
    // after save() then stops the test, as no command has run.
    ASSERT_TRUE(tree.PrepareContextMenu(tree.Top().children.front().get()));
    tree.RunCommand(CNavigatorTree::kFirstCommand + entry);
  };
  const Case cases[] = {
      {"Navigator's Save", [&] { fromNavigator(1); }, "Unable to save project"},
      {"Navigator's Save Project As", [&] { fromNavigator(2); }, "Unable to save project"},
      {"File menu's Save", [&] { app->OnSaveProject(); }, "Unable to save file"},
      {"File menu's Save As", [&] { app->OnSaveProjectAs(); }, "Unable to save file"},
  };
  for (const Case& c : cases) {
    ui.boxes.clear();
    c.save();
    ASSERT_EQ(ui.boxes.size(), 1u) << c.how;
    // Compares one character more than the text and expects a line break there, so the message
    // must be the whole first line and not merely begin with it.
    EXPECT_EQ(ui.boxes[0].text.substr(0, c.text.size() + 1), c.text + "\n") << c.how;
    EXPECT_EQ(ui.boxes[0].style & MB_ICONMASK, MB_ICONSTOP) << c.how;
  }
  // After four failed saves neither the file nor its folder may have been made.
  EXPECT_FALSE(std::filesystem::exists(dialog.path));
  SetDocumentNavigator(previous);
}

}  // namespace
}  // namespace zarn::testing
