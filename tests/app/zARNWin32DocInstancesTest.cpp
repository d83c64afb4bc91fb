// The document's instance operations: placement rules, relationships, list items, copies,
// deletes (a failed one included), property paths, sub-projects and project links, scripts,
// programs and desktop opens.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DocumentFixture.h"
#include "model/Blob.h"
#include "model/MetaRelationshipTypes.h"

namespace zarn::testing {
namespace {

// Each test starts on the new project that SetUp makes, so types and instances added by one test
// are not there for the next.
class InstanceOperationsTest : public DocumentFixture {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use root
  // without checking it again.
  void SetUp() override {
    root = NewProject();
    ASSERT_NE(root, nullptr);
  }
  CInstance* root = nullptr;
};

// Answers in place of the project dialogs for as long as it lives. It installs itself when built
// and puts the earlier chooser back when destroyed, so a test needs only a local one, and nested
// ones must end in reverse order.
class FakeChooser final : public IProjectChooser {
 public:
  FakeChooser() : previous_(SetProjectChooser(this)) {}
  ~FakeChooser() override { SetProjectChooser(previous_); }
  // Accepts with the same answers until newChoices is used up, then returns false as a cancelled
  // dialog would. The root type NoSuchRoot is one the tests never define, so a project made from
  // these answers fails.
  bool ChooseNewProject(std::string& name, std::string& metaModelName, std::string& rootTypeName,
                        const std::string&) override {
    if (newChoices == 0) return false;
    --newChoices;
    name = "Sub";
    metaModelName = "Plan";
    rootTypeName = "NoSuchRoot";
    return true;
  }
  // Gives fixed answers that differ from one another, so a test can tell which one reached which
  // field of the link.
  bool ChooseProjectToLink(std::uint32_t& projectId, std::string& name,
                           std::string& metaModelName, std::string& rootTypeName,
                           std::uint32_t& version) override {
    projectId = 41;
    name = "Stock";
    metaModelName = "Other";
    rootTypeName = "Store";
    version = 3;
    return true;
  }
  // How many more times a new project is chosen before the chooser cancels. At 0, the default, the
  // first question is cancelled.
  int newChoices = 0;

 private:
  IProjectChooser* previous_;
};

// A link lies on a diagram but not in a text box or a node. A node lies on a diagram or in another
// node, but not directly under the project root.
TEST_F(InstanceOperationsTest, DrawablesGoOnlyWhereTheirKindMayLie) {
  Type("DIAGRAM", "Sheet");
  Type("TEXTBOX", "Page");
  Type("NODE", "Box");
  Type("LINK", "Line");
  CInstance* sheet = Add("Sheet", root, "sheet");
  CInstance* page = Add("Page", root, "page");
  CInstance* box = Add("Box", sheet, "box");
  ASSERT_NE(box, nullptr);
  struct Case {
    const char* type;
    CInstance* parent;
    error_t expected;
  };
  // The expectations in the loop are not fatal, so one wrong case does not hide the later ones;
  // the message names the type and parent concerned.
  for (const Case& c : {Case{"Line", page, ERR_INVALID_PARENT}, Case{"Line", box, ERR_INVALID_PARENT},
                        Case{"Line", sheet, ERR_NONE}, Case{"Box", box, ERR_NONE},
                        Case{"Box", root, ERR_INVALID_PARENT}}) {
    // Reset in each round, so a pointer left from an earlier success cannot pass for the result of
    // a refused call.
    CInstance* made = nullptr;
    EXPECT_EQ(document->CreateInstance(c.type, c.parent, made, false, false), c.expected)
        << c.type << " under " << c.parent->GetName();
    EXPECT_EQ(made != nullptr, c.expected == ERR_NONE);
  }
}

TEST_F(InstanceOperationsTest, TypesAreFoundInTheInstancesMetaModelAndMatchTheirAncestors) {
  Type("OBJECT", "Thing");
  // The first argument may be a type made here as well as a built-in kind. Part thereby descends
  // from OBJECT through Thing.
  Type("Thing", "Part");
  CInstance* part = Add("Part", root, "part");
  bool kind = false;
  EXPECT_EQ(document->IsKindOf(part, "Thing", kind), ERR_NONE);
  EXPECT_TRUE(kind);
  // The call before left kind true, so the false checked next must have been written by this call.
  EXPECT_EQ(document->IsKindOf(AddThing(root, "thing"), "Part", kind), ERR_NONE);
  EXPECT_FALSE(kind);
  // Type names are matched with their case: Thing exists but thing does not, which is an error and
  // not just a false answer.
  EXPECT_EQ(document->IsKindOf(part, "thing", kind), ERR_INVALID_META_NAME);
  CMetaType* type = nullptr;
  EXPECT_EQ(document->FindMetaType("Thing", document->GetRootLink(), type), ERR_IS_ABS_ROOT);
  // The address of a local int serves as a handle that no project holds. The document must turn it
  // down without reading through it, since an int is no CInstance.
  int stale = 0;
  EXPECT_EQ(document->FindMetaType("Thing", reinterpret_cast<CInstance*>(&stale), type),
            ERR_ILLEGAL_INSTANCE);
  EXPECT_EQ(type, nullptr);
}

TEST_F(InstanceOperationsTest, ARelationshipIsLocalByDefaultAndHearsOfItsTargetsDeletion) {
  CInstance* source = AddThing(root, "source");
  CInstance* target = AddThing(root, "target");
  // Checks that the type exists, so that the refusal below is about its kind and not about an
  // unknown name. The name Nothing shows the other error.
  CMetaType* hetero = plan->FindType("REMOTE_HETERO_REL");
  ASSERT_NE(hetero, nullptr);
  CInstance* made = nullptr;
  EXPECT_EQ(document->CreateRelationship(source, target, "REMOTE_HETERO_REL", made),
            ERR_NON_REL_TYPE);
  EXPECT_EQ(document->CreateRelationship(source, target, "Nothing", made), ERR_INVALID_META_NAME);
  EXPECT_EQ(document->CreateRelationship(source, document->GetRootLink(), nullptr, made),
            ERR_IS_ABS_ROOT);
  // None of the refused calls may leave a half-made relationship under its source.
  EXPECT_EQ(source->GetCount(), 0);

  auto* local = dynamic_cast<CMetaRelationship*>(plan->FindType("LOCAL_REL"));
  ASSERT_NE(local, nullptr);
  // Must be set before the target is deleted, because the deletion is what runs it.
  local->SetOnRefDelete("print(\"lost \" + this.Name);");
  // With no type named, the document picks LOCAL_REL, and the new relationship lies under its
  // source and takes its target's name.
  ASSERT_EQ(document->CreateRelationship(source, target, nullptr, made), ERR_NONE);
  EXPECT_EQ(made->GetMetaType(), local);
  EXPECT_EQ(made->GetParent(), source);
  EXPECT_EQ(made->GetName(), "target");
  EXPECT_EQ(made->GetRelationshipTarget(), target);
  // A relationship cannot itself be the source of another one.
  CInstance* onRelationship = nullptr;
  EXPECT_EQ(document->CreateRelationship(made, target, nullptr, onRelationship),
            ERR_ILLEGAL_INSTANCE);

  ASSERT_EQ(document->DeleteInstance(target), ERR_NONE);
  // Searching backwards from position 0 matches only at the start, so the output must begin with
  // these words but may go on, for instance with a line end.
  EXPECT_EQ(out.text.rfind("lost target", 0), 0u);
  // The target is cleared by the deletion itself; no purge has been asked for yet.
  EXPECT_EQ(made->GetRelationshipTarget(), nullptr);
}

TEST_F(InstanceOperationsTest, ACopyBesideItsOriginalIsNamedAsADuplicate) {
  CInstance* thing = AddThing(root, "Order");
  CInstance* inner = AddThing(thing, "Line");
  CInstance* other = AddThing(root, "Archive");
  CInstance* beside = nullptr;
  // The copy goes under the parent that already holds the original, so the copy is renamed and the
  // original keeps its name.
  ASSERT_EQ(document->Clone(thing, root, beside), ERR_NONE);
  EXPECT_EQ(beside->GetName(), "Duplicate of Order");
  EXPECT_EQ(thing->GetName(), "Order");
  EXPECT_EQ(beside->GetParent(), root);
  EXPECT_NE(beside->GetOid(), thing->GetOid());
  EXPECT_EQ(ChildNames(beside), std::vector<std::string>{"Line"});
  // The child has the same name but is another instance: a copy is deep and does not share
  // children with its original.
  EXPECT_NE(beside->GetHead(), inner);

  CInstance* moved = nullptr;
  // Under another parent there is no original beside it, so the name stays Order.
  ASSERT_EQ(document->Clone(thing, other, moved), ERR_NONE);
  EXPECT_EQ(moved->GetName(), "Order");
  EXPECT_EQ(moved->GetParent(), other);
}

TEST_F(InstanceOperationsTest, ACopiedBlobKeepsItsFileBesideASavedProject) {
  Type("BLOB", "Attachment");
  auto* blob = dynamic_cast<CBlob*>(Add("Attachment", root, "attachment"));
  ASSERT_NE(blob, nullptr);
  const std::string project = folder + "/orders.zarn";
  ASSERT_EQ(document->GetStore().SaveToFile(*RootRecord(), project), ERR_NONE);
  Write("data.bin", "the attachment");
  // The stored path is relative and is resolved against the project file, so data.bin has to lie
  // in the same folder as orders.zarn.
  ASSERT_TRUE(blob->SetStoredFilePath("data.bin", &project));
  CInstance* copy = nullptr;
  ASSERT_EQ(document->Clone(blob, root, copy), ERR_NONE);
  auto* copied = dynamic_cast<CBlob*>(copy);
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(copied->IsPathAccepted());
  // The copy refers to the file by its path and carries no bytes of its own.
  EXPECT_TRUE(copied->GetKeptBytes().empty());
}

TEST_F(InstanceOperationsTest, ACopyIsRefusedForABadInstanceOrParent) {
  Type("DIAGRAM", "Sheet");
  Type("LINK", "Line");
  CInstance* line = Add("Line", Add("Sheet", root, "sheet"), "line");
  CInstance* thing = AddThing(root, "thing");
  CInstance* relationship = nullptr;
  // The relationship is made only to serve as an unfit parent below.
  ASSERT_EQ(document->CreateRelationship(thing, line, nullptr, relationship), ERR_NONE);
  int stale = 0;
  CInstance* copy = nullptr;
  EXPECT_EQ(document->Clone(reinterpret_cast<CInstance*>(&stale), root, copy),
            ERR_ILLEGAL_INSTANCE);
  EXPECT_EQ(document->Clone(thing, relationship, copy), ERR_INVALID_PARENT);
  // Copying obeys the same placement rules as creating: a link cannot lie under a plain object.
  EXPECT_EQ(document->Clone(line, thing, copy), ERR_INVALID_PARENT);
  // Set last, because the refusals above are meant to come from the instance or the parent and not
  // from a missing permission.
  dynamic_cast<CDocumentInstance*>(root)->SetReadOnly(true);
  EXPECT_EQ(document->Clone(thing, root, copy), ERR_PERMISSION_DENIED);
  EXPECT_EQ(copy, nullptr);
}

TEST_F(InstanceOperationsTest, DeletesAreCheckedAndChildrenKeepTheirPropertyInstances) {
  CInstance* parent = AddThing(root, "parent");
  AddThing(parent, "first");
  CInstance* held = nullptr;
  // The final true makes this a property instance, which cannot be deleted on its own. It is
  // placed between two ordinary children, so DeleteChildren has to step over it and still reach
  // the last one.
  ASSERT_EQ(document->CreateInstance("Thing", parent, held, false, true), ERR_NONE);
  held->SetName("held");
  AddThing(parent, "last");
  int stale = 0;
  EXPECT_EQ(document->DeleteInstance(document->GetRootLink()), ERR_IS_ABS_ROOT);
  EXPECT_EQ(document->DeleteInstance(reinterpret_cast<CInstance*>(&stale)),
            ERR_ILLEGAL_INSTANCE);
  EXPECT_EQ(document->DeleteInstance(root), ERR_IS_LOADED_ROOT);
  EXPECT_EQ(document->DeleteInstance(held), ERR_DELETE_PROPERTY_INSTANCE);
  // The flag is set on the root but also holds for the instances below it.
  dynamic_cast<CDocumentInstance*>(root)->SetReadOnly(true);
  EXPECT_EQ(document->DeleteInstance(parent), ERR_PERMISSION_DENIED);
  EXPECT_EQ(document->DeleteChildren(parent), ERR_PERMISSION_DENIED);
  dynamic_cast<CDocumentInstance*>(root)->SetReadOnly(false);

  ASSERT_EQ(document->DeleteChildren(parent), ERR_NONE);
  EXPECT_EQ(ChildNames(parent), std::vector<std::string>{"held"});
  document->PurgeDeletedInstances();
  // The purge disposes of the deleted siblings; the one that was kept must still be found by its
  // oid afterwards.
  EXPECT_EQ(document->FindInstanceByOid(held->GetOid()), held);
}

TEST_F(InstanceOperationsTest, AFailedDeleteLeavesTheInstanceAsItWasAndCanBeRetried) {
  CMetaType* stubborn = Type("OBJECT", "Stubborn");
  // The type has no property called Missing, so the script fails while the instance is being
  // deleted, and the delete is reported as ERR_MEMORY.
  stubborn->SetOnDelete("this.Missing := 1;");
  auto* local = dynamic_cast<CMetaRelationship*>(plan->FindType("LOCAL_REL"));
  local->SetOnRefDelete("print(\"told \" + this.Name);");
  CInstance* target = AddThing(root, "target");
  CInstance* instance = Add("Stubborn", root, "stubborn");
  CInstance* relationship = nullptr;
  ASSERT_EQ(document->CreateRelationship(instance, target, nullptr, relationship), ERR_NONE);

  EXPECT_EQ(document->DeleteInstance(instance), ERR_MEMORY);
  EXPECT_FALSE(instance->IsDeleted());
  // The relationship is a child of the instance, so a failed delete must leave it undeleted too.
  EXPECT_FALSE(relationship->IsDeleted());
  EXPECT_EQ(instance->GetParent(), root);
  // The order matters as well: the instance is back in its old place after target. Help is a child
  // that the new project already had.
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Help", "target", "stubborn"}));
  // The relationship still hears of its target, so it never points at a freed one.
  ASSERT_EQ(document->DeleteInstance(target), ERR_NONE);
  document->PurgeDeletedInstances();
  EXPECT_NE(out.text.find("told target"), std::string::npos);
  // Checked after the purge, when a relationship that had not been told would still point at the
  // purged target.
  EXPECT_EQ(relationship->GetRelationshipTarget(), nullptr);

  // With the failing script gone, the same instance can be deleted by an ordinary second call.
  stubborn->SetOnDelete("");
  EXPECT_EQ(document->DeleteInstance(instance), ERR_NONE);
  EXPECT_EQ(ChildNames(root), std::vector<std::string>{"Help"});
  // Deleted already: nothing more is done.
  EXPECT_EQ(document->DeleteInstance(instance), ERR_NONE);
}

// One path to split, the head expected from it, what should be left in the path, and whether the
// split reports more to follow.
struct SplitCase {
  std::string path;
  std::string head;
  std::string rest;
  bool more;
};

class SplitPropertyPathTest : public ::testing::TestWithParam<SplitCase> {};

// The path is both input and output: the head is taken off it and the remainder stays, so a caller
// can repeat the call to walk the path.
TEST_P(SplitPropertyPathTest, TakesTheHeadAndTheRestAfterItsDots) {
  std::string path = GetParam().path;
  std::string head;
  EXPECT_EQ(CzARNWin32Doc::SplitPropertyPath(path, head), GetParam().more);
  EXPECT_EQ(head, GetParam().head);
  EXPECT_EQ(path, GetParam().rest);
}

// A run of dots counts as one, so a..b splits like a.b. A dot at the end leaves nothing to follow,
// so owner. gives the same answer as a name without dots.
INSTANTIATE_TEST_SUITE_P(Paths, SplitPropertyPathTest,
                         ::testing::Values(SplitCase{"a.b.c", "a", "b.c", true},
                                           SplitCase{"a..b", "a", "b", true},
                                           SplitCase{"owner.", "owner", "", false},
                                           SplitCase{"name", "name", "", false}));

TEST_F(InstanceOperationsTest, PropertyPathsFollowOnlyLiveInstances) {
  CPropertyDef* definition = nullptr;
  ASSERT_EQ(Type("OBJECT", "Thing")->AddValueProperty("count", SV_INTEGER, false, definition),
            ERR_NONE);
  CInstance* order = AddThing(root, "order");
  CInstance* customer = AddThing(root, "customer");
  CInstance* link = nullptr;
  ASSERT_EQ(document->CreateRelationship(order, customer, nullptr, link), ERR_NONE);

  CScriptValue value;
  value.SetString("renamed");
  // The path goes from the link through Instance to customer and writes its Name there; the last
  // argument chooses writing over reading.
  ASSERT_EQ(document->AccessPropertyByPath(link, "Instance.Name", value, true), ERR_NONE);
  EXPECT_EQ(customer->GetName(), "renamed");
  CScriptValue read;
  EXPECT_TRUE(document->GetPropertyByPath(link, "Instance..Name", read));
  EXPECT_STREQ(read.GetString(), "renamed");
  // A path that ends in a dot stops at the object itself, so the value read is the customer and
  // not one of its properties.
  EXPECT_EQ(document->AccessPropertyByPath(link, "Instance.", read, false), ERR_NONE);
  EXPECT_EQ(read.GetOid(), customer);
  // Parent leads from the link to order, whose count is an integer. An integer has no properties,
  // so the step to Name fails.
  EXPECT_EQ(document->AccessPropertyByPath(link, "Parent.count.Name", read, false),
            ERR_PROPERTY_OF_NON_OBJECT);
  EXPECT_EQ(document->AccessPropertyByPath(link, "Missing.Name", read, false),
            ERR_INVALID_PROPERTY_NAME);

  // A hop to an instance of no open project is refused like any other bad handle.
  CInstance* loose = Type("DIAGRAM", "Sheet")->CreateInstance(nullptr, nullptr);
  ASSERT_NE(loose, nullptr);
  dynamic_cast<CRelationship*>(link)->SetTarget(loose);
  EXPECT_EQ(document->AccessPropertyByPath(link, "Instance.Name", read, false),
            ERR_ILLEGAL_INSTANCE);
  EXPECT_FALSE(document->GetPropertyByPath(link, "Instance.Name", read));
  // Points the link back at a live instance before loose is freed, so that it does not keep a
  // dangling target.
  dynamic_cast<CRelationship*>(link)->SetTarget(customer);
  delete loose;
}

TEST_F(InstanceOperationsTest, SubProjectsAreCheckedAndNothingIsMadeWithoutAChoice) {
  CInstance* thing = AddThing(root, "thing");
  int stale = 0;
  // Hides the fixture's out, which holds the script output, for the rest of this test.
  CInstance* out = nullptr;
  EXPECT_EQ(document->CreateSubProject(reinterpret_cast<CInstance*>(&stale), "Sub", nullptr,
                                       "Project", out),
            ERR_INVALID_PARENT);
  EXPECT_EQ(document->CreateSubProject(thing, "", nullptr, "Project", out),
            ERR_PROJECT_NAME_INVALID);
  // Projects made here all take the same number, which the open project holds already; the
  // relationship made for it is taken back.
  EXPECT_EQ(document->CreateSubProject(thing, "Sub", nullptr, "Project", out), ERR_CREATION);
  // No chooser is installed in this test, so nothing is chosen. That counts as a cancelled dialog
  // and not as an error: the result is ERR_NONE and out stays null.
  EXPECT_EQ(document->CreateSubProjectViaDialog(thing, "", out), ERR_NONE);
  EXPECT_EQ(document->CreateLinkToProject(thing, out), ERR_NONE);
  EXPECT_EQ(out, nullptr);
  document->PurgeDeletedInstances();
  EXPECT_EQ(thing->GetCount(), 0);
  dynamic_cast<CDocumentInstance*>(root)->SetReadOnly(true);
  EXPECT_EQ(document->CreateSubProject(thing, "Sub", nullptr, "Project", out),
            ERR_PERMISSION_DENIED);
  EXPECT_EQ(document->CreateLinkToProject(thing, out), ERR_PERMISSION_DENIED);
}

TEST_F(InstanceOperationsTest, AFailedSubProjectIsTakenBackAndTheChoiceAskedAgain) {
  CInstance* thing = AddThing(root, "thing");
  FakeChooser chooser;
  // Two accepted choices both fail on the unknown root type, and each failure shows a message box
  // and asks again. The third question is cancelled, which ends the loop with ERR_NONE, two boxes
  // and no choices left.
  chooser.newChoices = 2;
  CInstance* out = nullptr;
  EXPECT_EQ(document->CreateSubProjectViaDialog(thing, "", out), ERR_NONE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(chooser.newChoices, 0);
  EXPECT_EQ(ui.boxes.size(), 2u);
  document->PurgeDeletedInstances();
  // Each attempt takes back what it made, so after the purge no child remains from either failure.
  EXPECT_EQ(thing->GetCount(), 0);
}

TEST_F(InstanceOperationsTest, ALinkToAProjectNamesItAndWaitsToBeOpened) {
  CInstance* thing = AddThing(root, "thing");
  FakeChooser chooser;
  CInstance* out = nullptr;
  ASSERT_EQ(document->CreateLinkToProject(thing, out), ERR_NONE);
  auto* link = dynamic_cast<CRemoteHeteroRel*>(out);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetKind(), REMOTE_HETERO_REL);
  EXPECT_EQ(link->GetParent(), thing);
  EXPECT_EQ(link->GetName(), "Stock");
  EXPECT_EQ(link->GetMetaModelName(), "Other");
  EXPECT_EQ(link->GetKey().GetProjectId(), 41u);
  EXPECT_EQ(link->GetKey().GetProjectVersion(), 3u);
  EXPECT_EQ(link->GetKey().GetRootTypeName(), "Store");
  // The chooser supplies no oid; the link sets 1 as its target by itself.
  EXPECT_EQ(link->GetTargetOid(), 1u);
  // Making the link does not open the project, so it has a key and an oid but neither a target
  // instance nor a record yet.
  EXPECT_EQ(link->GetTarget(), nullptr);
  EXPECT_EQ(link->GetTargetRecord(), nullptr);
}

TEST_F(InstanceOperationsTest, ScriptsRunOnTheInstanceAndTextBoxChecksNeedATextBox) {
  CInstance* thing = AddThing(root, "thing");
  // The script runs with the given instance as this, which is why it prints thing.
  EXPECT_EQ(document->ExecScript(thing, "print(this.Name);"), ERR_NONE);
  EXPECT_EQ(out.text.rfind("thing", 0), 0u);
  int stale = 0;
  EXPECT_EQ(document->ExecScript(reinterpret_cast<CInstance*>(&stale), "print(1);"),
            ERR_ILLEGAL_INSTANCE);
  CScriptValue position;
  position.SetInteger(3);
  Type("DIAGRAM", "Sheet");
  Type("TEXTBOX", "Page");
  CInstance* sheet = Add("Sheet", root, "sheet");
  CInstance* page = Add("Page", root, "page");
  // A diagram is refused by both text box operations, while a text box accepts the same arguments.
  EXPECT_EQ(document->ScrollTo(sheet, position), ERR_ILLEGAL_TYPE);
  EXPECT_EQ(document->CheckSelectionTarget(sheet, 0, 1), ERR_ILLEGAL_TYPE);
  EXPECT_EQ(document->ScrollTo(page, position), ERR_NONE);
  EXPECT_EQ(document->CheckSelectionTarget(page, 0, 1), ERR_NONE);
}

TEST_F(InstanceOperationsTest, OnlyUrlsAndBlobsAreOpenedOnTheDesktop) {
  FakeShell shell;
  Type("TEXT", "Note");
  Type("URL", "Site");
  CInstance* note = Add("Note", root, "note");
  CInstance* site = Add("Site", root, "site");
  // The space in the address checks that the URL reaches the shell unchanged.
  dynamic_cast<CUrlInstance*>(site)->SetUrl("https://example.org/a b");
  EXPECT_EQ(document->OpenUrl(note), ERR_ILLEGAL_TYPE);
  EXPECT_EQ(document->OpenUrl(site), ERR_NONE);
  // Sets the shell's answer for the next open. The request is still recorded, which is why the URL
  // appears twice in the list below.
  shell.result = SHELL_FILE_NOT_FOUND;
  EXPECT_EQ(document->OpenUrl(site), ERR_URL_NOT_FOUND);
  Type("BLOB", "Attachment");
  auto* blob = dynamic_cast<CBlob*>(Add("Attachment", root, "attachment"));
  ASSERT_NE(blob, nullptr);
  // An absolute path taken from stored data is not accepted, and the open is refused before it
  // reaches the shell. The same kind of path given through SetFilePath is allowed.
  blob->SetStoredFilePath("/etc/passwd", nullptr);
  EXPECT_EQ(document->OpenUrl(blob), ERR_BLOB_PATH_INVALID);
  blob->SetFilePath("/tmp/plan.pdf");
  shell.result = SHELL_OPENED;
  EXPECT_EQ(document->OpenUrl(blob), ERR_NONE);
  // Five opens were asked for, but only three reached the shell: the note and the stored path were
  // refused earlier.
  EXPECT_EQ(shell.opened, (std::vector<std::string>{"https://example.org/a b",
                                                    "https://example.org/a b", "/tmp/plan.pdf"}));
}

TEST_F(InstanceOperationsTest, ABlobOpensTheFileBesideItsProjectFromAnyWorkingFolder) {
  FakeShell shell;
  Type("BLOB", "Attachment");
  auto* stored = dynamic_cast<CBlob*>(Add("Attachment", root, "stored"));
  auto* scripted = dynamic_cast<CBlob*>(Add("Attachment", root, "scripted"));
  ASSERT_NE(stored, nullptr);
  ASSERT_NE(scripted, nullptr);
  // A script's relative path names no file while the project has none.
  scripted->SetFilePath("notes.txt");
  EXPECT_EQ(document->OpenUrl(scripted), ERR_BLOB_PATH_INVALID);
  Write("data.bin", "the project wrote this");
  Write("notes.txt", "a script chose this");
  // Files of the same names in another folder show whether a path is resolved against the working
  // folder instead of the project's.
  Write("elsewhere/data.bin", "not this");
  Write("elsewhere/notes.txt", "nor this");
  const std::string project = folder + "/orders.zarn";
  // Saving gives the project a file, and from then on the script's relative path has a folder to
  // start from.
  ASSERT_EQ(document->GetStore().SaveToFile(*RootRecord(), project), ERR_NONE);
  ASSERT_TRUE(stored->SetStoredFilePath("data.bin", &project));
  // The working folder belongs to the whole process, so it is remembered here and restored before
  // the results are checked, or later tests would run in the wrong place.
  const std::filesystem::path working = std::filesystem::current_path();
  std::filesystem::current_path(folder + "/elsewhere");
  const error_t openedStored = document->OpenUrl(stored);
  const error_t openedScripted = document->OpenUrl(scripted);
  std::filesystem::current_path(working);
  EXPECT_EQ(openedStored, ERR_NONE);
  EXPECT_EQ(openedScripted, ERR_NONE);
  EXPECT_EQ(shell.opened, (std::vector<std::string>{folder + "/data.bin", folder + "/notes.txt"}));
}

TEST_F(InstanceOperationsTest, CheckpointsGoOnPastABlobWhoseFileIsGone) {
  Type("BLOB", "Attachment");
  auto* blob = dynamic_cast<CBlob*>(Add("Attachment", root, "notes"));
  ASSERT_NE(blob, nullptr);
  Write("notes.txt", "kept by the undo state");
  blob->SetFilePath("notes.txt");
  ASSERT_EQ(document->GetStore().SaveToFile(*RootRecord(), folder + "/orders.zarn"), ERR_NONE);
  auto* project = dynamic_cast<CDocumentInstance*>(document->GetProjectRoot());
  // The idle work takes an undo state for a project marked as touched and clears the mark, so the
  // mark has to be set again before the second state.
  project->SetTouched(true);
  document->IdleWork(3);
  ASSERT_EQ(document->GetUndoHistory().GetCount(), 1);

  // The second state now has to be taken while the blob names a file that no longer exists. It
  // must still be added and the touched mark cleared.
  std::filesystem::remove(folder + "/notes.txt");
  AddThing(root, "pump");
  project->SetTouched(true);
  document->IdleWork(3);
  EXPECT_EQ(document->GetUndoHistory().GetCount(), 2);
  EXPECT_FALSE(project->IsTouched());
  // The first state read the file beside the project; undoing to it brings the file back.
  ASSERT_EQ(document->UndoRedo(false), ERR_NONE);
  // Read as binary so that the bytes are compared without any line-end conversion.
  std::ifstream file(folder + "/notes.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "kept by the undo state");
}

struct SpawnCase {
  std::vector<std::string> arguments;
  bool wait;
  error_t expected;
};

// The fixture already derives from the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class SpawnProgramTest : public DocumentFixture, public ::testing::WithParamInterface<SpawnCase> {};

TEST_P(SpawnProgramTest, MapsHowTheProgramStartedAndEnded) {
  EXPECT_EQ(document->SpawnProgram(GetParam().arguments, GetParam().wait), GetParam().expected);
}

// An exit status of 3 is an error only when the call waits for it; without waiting, a successful
// start is enough. Ending by a signal counts as abnormal too, and an empty argument list is
// reported like a program that is not found.
INSTANTIATE_TEST_SUITE_P(
    Programs, SpawnProgramTest,
    ::testing::Values(SpawnCase{{"sh", "-c", "exit 0"}, true, ERR_NONE},
                      SpawnCase{{"sh", "-c", "exit 3"}, true, ERR_ABNORMAL_TERMINATION},
                      SpawnCase{{"sh", "-c", "exit 3"}, false, ERR_NONE},
                      SpawnCase{{"sh", "-c", "kill -9 $$"}, true, ERR_ABNORMAL_TERMINATION},
                      SpawnCase{{"zarn-no-such-program"}, true, ERR_FILE_NOT_FOUND},
                      SpawnCase{{}, true, ERR_FILE_NOT_FOUND}));

}  // namespace
}  // namespace zarn::testing
