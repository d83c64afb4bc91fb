// The linked-document registry: its records and their order, new and opened projects with the
// meta-model's start-up scripts, binding, the release cascade and the check of handles.
#include "model/files/LinkedDocuments.h"

#include <gtest/gtest.h>

#include <set>

#include "LinkedDocumentsFixture.h"
#include "model/DocumentInstance.h"

namespace zarn::testing {
namespace {

// Each search starts one character after the last match, so overlapping matches count too: "aa"
// occurs twice in "aaa". An empty piece would match at every position, the end included.
std::size_t Occurrences(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++count;
  return count;
}

// For records that still have their document: the pointer is followed unchecked, so this must not
// be called after ClearTarget or once the project has been released.
CDocumentInstance& DocumentOf(CLinkRecord& record) {
  return dynamic_cast<CDocumentInstance&>(*record.GetTargetDocument());
}

class LinkedDocumentsTest : public LinkedDocumentsFixture {
 protected:
  // Gives a root without parent or home that belongs to the caller until a record takes it. Where
  // AddRecord is expected to refuse, the test has to free the root itself.
  CInstance* NewRoot() { return plan->FindType("Project")->CreateInstance(nullptr, nullptr); }

  // A main project with a link into the project file at path (key projectId), bound by
  // opening that project as the document does.
  CRemoteRelationship* LinkMainTo(const std::string& path, std::uint32_t projectId) {
    // Main is found through the entry link, so a project must have been opened or created there
    // before. If there is none, the helper reports it and returns null.
    CLinkRecord* main = store.FindByTarget(document.rootLink->GetLinkedDocument());
    EXPECT_NE(main, nullptr);
    if (main == nullptr) return nullptr;
    CRemoteRelationship* link = AddLink(linkType, main->GetTargetDocument(), path, projectId);
    // A failed open is reported but the link is still returned, so a non-null result means only
    // that the link was made. Tests check the binding themselves.
    EXPECT_EQ(document.OpenLinkedProject(*link), ERR_NONE);
    return link;
  }
};

// --- Records ---------------------------------------------------------------------------------

TEST_F(LinkedDocumentsTest, RecordsAreOrderedByIdThenVersionAndAnyVersionFindsAFlaggedOne) {
  // The version is taken from the third argument, not from the key: a is added with version 0 in
  // its key and 2 beside it, and ends up as version 2.
  CLinkRecord* a = store.AddRecord(CReferenceKey(7, 0, "Project"), NewRoot(), 2, true);
  CLinkRecord* b = store.AddRecord(CReferenceKey(7, 0, "Project"), NewRoot(), 1, false);
  CLinkRecord* c = store.AddRecord(CReferenceKey(3, 9, "Project"), NewRoot(), 1, true);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->GetKey().GetProjectVersion(), 2u);
  // Held here because a refused record does not take the root over. The refusal itself comes from
  // id 7 with version 1, which b already has; the 5 in the key makes no difference.
  std::unique_ptr<CInstance> refused(NewRoot());
  EXPECT_EQ(store.AddRecord(CReferenceKey(7, 5, "Project"), refused.get(), 1, true), nullptr);
  EXPECT_EQ(store.FindByKey(CReferenceKey(7, 1, "")), b);
  EXPECT_EQ(store.FindByKey(CReferenceKey(7, 2, "")), a);
  EXPECT_EQ(store.FindByKey(CReferenceKey(7, 3, "")), nullptr);
  // Version 0 matches only records made here (flag set): b's flag is clear.
  EXPECT_EQ(store.FindByKey(CReferenceKey(7, 0, "")), a);
  EXPECT_EQ(store.FindByKey(CReferenceKey(3, 0, "")), c);
  EXPECT_EQ(store.FindByKey(CReferenceKey(4, 0, "")), nullptr);
  // The list runs in the order of addition. Sorted by id and version it would be c, b, a, so the
  // order used for finding records is kept apart from the order of walking them.
  EXPECT_EQ(store.GetRecords(), (std::vector<CLinkRecord*>{a, b, c}));
}

TEST_F(LinkedDocumentsTest, ARecordWithoutDocumentIsNotFoundAndGoesAtTheNextAddition) {
  CLinkRecord* a = store.AddRecord(CReferenceKey(1, 0, "Project"), NewRoot(), 1, true);
  ASSERT_NE(a, nullptr);
  // The root is deleted while the record can still name it, and ClearTarget then removes the
  // pointer. Leaving that out would keep a dangling address in the record.
  delete a->GetTargetDocument();
  a->ClearTarget();
  EXPECT_EQ(store.FindByKey(CReferenceKey(1, 1, "")), nullptr);
  // The same id and version can be had again once the old record is purged.
  CLinkRecord* again = store.AddRecord(CReferenceKey(1, 0, "Project"), NewRoot(), 1, true);
  ASSERT_NE(again, nullptr);
  // Only the new record is listed, so the addition removed the emptied one first. Otherwise id 1
  // with version 1 would have counted as taken, and the pointer a must not be used any more.
  EXPECT_EQ(store.GetRecords(), std::vector<CLinkRecord*>{again});
}

TEST_F(LinkedDocumentsTest, ARaisedProjectVersionKeepsTheWalkOrderAndIsFoundUnderTheNewKey) {
  CLinkRecord* a = store.AddRecord(CReferenceKey(5, 0, "Project"), NewRoot(), 1, true);
  CLinkRecord* b = store.AddRecord(CReferenceKey(2, 0, "Project"), NewRoot(), 1, true);
  ASSERT_TRUE(a && b);
  // Raising the version moves the record from key (5, 1) to (5, 2) for searches: the new key finds
  // it and the old one no longer does. Its place in the walk stays as it was.
  ASSERT_TRUE(a->SetProjectVersion(2));
  EXPECT_EQ(store.FindByKey(CReferenceKey(5, 2, "")), a);
  EXPECT_EQ(store.FindByKey(CReferenceKey(5, 1, "")), nullptr);
  EXPECT_EQ(store.GetRecords(), (std::vector<CLinkRecord*>{a, b}));
  CLinkRecord* c = store.AddRecord(CReferenceKey(5, 0, "Project"), NewRoot(), 3, true);
  ASSERT_NE(c, nullptr);
  // Version 3 of project 5 now belongs to c, so the change is refused. The record must then be
  // left entirely as before, with version 2 and still found under it.
  EXPECT_FALSE(a->SetProjectVersion(3));
  EXPECT_EQ(a->GetKey().GetProjectVersion(), 2u);
  EXPECT_EQ(store.FindByKey(CReferenceKey(5, 2, "")), a);
}

TEST_F(LinkedDocumentsTest, EveryRecordHasAGuidOfItsOwnInItsStandardTextForm) {
  CLinkRecord* a = store.AddRecord(CReferenceKey(1, 0, "Project"), NewRoot(), 1, true);
  CLinkRecord* b = store.AddRecord(CReferenceKey(2, 0, "Project"), NewRoot(), 1, true);
  ASSERT_TRUE(a && b);
  // The standard text form has 32 hexadecimal digits in groups of 8, 4, 4, 4 and 12 with four
  // hyphens between them, 36 characters in all. The first hyphen is therefore at index 8.
  EXPECT_EQ(a->GetGuidString().size(), 36u);
  EXPECT_EQ(a->GetGuidString()[8], '-');
  EXPECT_NE(a->GetGuidString(), b->GetGuidString());
}

// --- New and opened projects -----------------------------------------------------------------

TEST_F(LinkedDocumentsTest, ANewProjectIsEditableModifiedAndHeldByTheEntryLink) {
  // Read before the project exists, since only the difference matters: each open project holds one
  // use of its meta-model, which releasing the project gives back.
  const int users = plan->GetUserCount();
  CLinkRecord* record = NewProject("Orders");
  ASSERT_NE(record, nullptr);
  CDocumentInstance& root = DocumentOf(*record);
  EXPECT_EQ(record->GetKey().GetProjectId(), 1u);
  EXPECT_EQ(record->GetKey().GetProjectVersion(), 1u);
  EXPECT_TRUE(record->IsFlagSet());
  EXPECT_FALSE(record->HasFile());
  // The single reference is the entry link's. It is what keeps the main project open, and the
  // binding can be seen from both sides: the link names the record and the root, and the root
  // names the record.
  EXPECT_EQ(record->GetReferenceCount(), 1);
  EXPECT_FALSE(root.IsReadOnly());
  EXPECT_TRUE(root.IsModified());
  EXPECT_TRUE(root.IsTouched());
  EXPECT_EQ(root.GetHomeDocument(), document.rootLink.get());
  EXPECT_EQ(document.rootLink->GetTargetRecord(), record);
  EXPECT_EQ(document.rootLink->GetTarget(), &root);
  EXPECT_EQ(document.rootLink->GetKey().GetProjectId(), 1u);
  EXPECT_EQ(plan->GetUserCount(), users + 1);
  EXPECT_EQ(root.GetLinkRecord(), record);
}

TEST_F(LinkedDocumentsTest, OnInitRunsOncePerLoadedMetaModelAndOnLoadBeforeEveryDocument) {
  SaveProjectFile(PathOf("b.zarn"), "b");
  CLinkRecord* record = NewProject();
  ASSERT_NE(record, nullptr);
  LinkMainTo(PathOf("b.zarn"), 2);
  // The start-up script runs once although several documents use the meta-model. The load script
  // has run three times by now: for the project made to write b.zarn, for the main project and for
  // b as it was opened.
  EXPECT_EQ(Occurrences(out.text, "Plan initialised"), 1u);
  EXPECT_EQ(Occurrences(out.text, "Plan loaded"), 3u);
}

TEST_F(LinkedDocumentsTest, AProjectFileOpensNamedAfterItsPathInTheModeAsked) {
  const std::string path = PathOf("orders.zarn");
  SaveProjectFile(path, "crate");
  // Both modes use the same path and key, so each round must end with the project released. If the
  // first stayed open, the second would get its record back, still editable.
  for (bool edit : {true, false}) {
    CLinkRecord* record = nullptr;
    ASSERT_EQ(OpenProject(path, record, edit), ERR_NONE);
    ASSERT_NE(record, nullptr);
    CDocumentInstance& root = DocumentOf(*record);
    EXPECT_EQ(root.GetName(), path);
    EXPECT_EQ(root.IsReadOnly(), !edit);
    // Reading fills the tree without counting as a change, so a project just opened can be closed
    // without a question about saving. A new project, in contrast, starts out modified.
    EXPECT_FALSE(root.IsModified());
    EXPECT_TRUE(root.IsTouched());
    EXPECT_TRUE(record->HasFile());
    ASSERT_EQ(root.GetCount(), 1);
    EXPECT_EQ(root.FindByOid(2)->GetName(), "crate");
    EXPECT_EQ(document.rootLink->GetTarget(), &root);
    EXPECT_EQ(record->GetReferenceCount(), 1);
    ASSERT_EQ(store.ReleaseDocument(&root), ERR_NONE);
    EXPECT_EQ(OpenRecords(), 0);
  }
}

TEST_F(LinkedDocumentsTest, OpeningAnOpenKeyAgainGivesTheFirstRecordWithoutReadingTheFile) {
  const std::string path = PathOf("orders.zarn");
  SaveProjectFile(path, "crate");
  CLinkRecord* first = nullptr;
  ASSERT_EQ(OpenProject(path, first), ERR_NONE);
  // With the file gone, reading it again could only fail with ERR_CANT_OPEN_FILE. Success below
  // shows that the open record is found by its key before the file is looked at.
  std::filesystem::remove(path);
  CLinkRecord* second = nullptr;
  EXPECT_EQ(store.OpenDocumentFile(document.rootLink->GetKey(), "Plan", true, second, path),
            ERR_NONE);
  EXPECT_EQ(second, first);
  EXPECT_EQ(store.GetRecords().size(), 1u);
}

TEST_F(LinkedDocumentsTest, ASecondProjectMadeHereCollidesWithTheFirstAndLeavesNothing) {
  CLinkRecord* main = NewProject();
  ASSERT_NE(main, nullptr);
  // These counts are taken before the failing call, so that the checks after it can show that no
  // use of the meta-model and no stray instance is left.
  const int users = plan->GetUserCount();
  const std::size_t live = main->GetTargetDocument()->GetCount();
  // Id 0 means that the link names no project yet, so creating one gives it an id. Without a
  // repository that id is 1, which the main project already has, so the new record is refused.
  CRemoteRelationship* link = AddLink(linkType, main->GetTargetDocument(), "sub", 0);
  ASSERT_NE(link, nullptr);
  CLinkRecord* record = nullptr;
  EXPECT_EQ(store.CreateRemoteDocument(*link, record), ERR_CREATION);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(store.GetRecords(), std::vector<CLinkRecord*>{main});
  // The failed call leaves the assigned id 1 in the link's key although nothing is bound. The last
  // step of the test uses that: the link now names the open main project.
  EXPECT_EQ(link->GetKey().GetProjectId(), 1u);
  EXPECT_EQ(link->GetTargetRecord(), nullptr);
  EXPECT_EQ(plan->GetUserCount(), users);
  // The one instance more is the link added above, not something the failed creation left in the
  // tree.
  EXPECT_EQ(static_cast<std::size_t>(main->GetTargetDocument()->GetCount()), live + 1);
  // The repository is told to free the id; with no connection that failure is shown.
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_NE(ui.boxes[0].text.find("201"), std::string::npos);
  // A relationship whose key names the open project gets its record back.
  EXPECT_EQ(store.CreateRemoteDocument(*link, record), ERR_PROJECT_NAME_IN_USE);
  // This error comes with a record, unlike the others in these tests: the caller is handed the
  // project that already uses the key.
  EXPECT_EQ(record, main);
}

struct OpenFailure {
  const char* what;
  std::string bytes;  // written to the file; "-" for no file at all
  error_t result;
};

TEST_F(LinkedDocumentsTest, AFileThatCannotBeReadLeavesNoRecordNoRootAndNoMetaModelUse) {
  // Lengths are given for every piece because the literals contain zero bytes. The second piece
  // starts with a length of 4, low byte first, for the name "Plan"; together they are the 32 bytes
  // that the last two cases build on.
  const std::string header = std::string("zARN\1\0\0\0\1\0\0\0\1\0\0\0\0\0\0\0", 20) +
                             std::string("\4\0\0\0Plan\0\0\0\0", 12);
  // The cases fail further and further in: at opening, at the first bytes, at the version, in the
  // middle of a record and at a child's type name. The later version differs from a good header in
  // its ninth byte, 2 instead of 1.
  const OpenFailure cases[] = {
      {"no file", "-", ERR_CANT_OPEN_FILE},
      {"not a project file", "PK\3\4 something else", ERR_INVALID_FILE_FORMAT},
      {"a later version", std::string("zARN\1\0\0\0\2\0\0\0\0\0\0\0", 16),
       ERR_LATER_PROJECT_VERSION},
      {"cut short", header + std::string("\1\0\0", 3), ERR_FILE},
      {"an unknown child type",
       header + std::string("\1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\1\0\0\0\4\0\0\0Nope", 28),
       ERR_UNKNOWN_META_TYPE_NAME},
  };
  const int users = plan->GetUserCount();
  for (const OpenFailure& c : cases) {
    const std::string path = PathOf("bad.zarn");
    // All cases share one path, so the file of the case before is removed. The case without a file
    // would otherwise find old bytes there.
    std::filesystem::remove(path);
    if (c.bytes != "-") Write("bad.zarn", c.bytes);
    CLinkRecord* record = nullptr;
    EXPECT_EQ(OpenProject(path, record), c.result) << c.what;
    EXPECT_EQ(record, nullptr) << c.what;
    EXPECT_TRUE(store.GetRecords().empty()) << c.what;
    // Compared after every case, because the later ones fail when the meta-model is already in
    // use. A use left behind would keep it from ever being given up.
    EXPECT_EQ(plan->GetUserCount(), users) << c.what;
    EXPECT_EQ(document.rootLink->GetTargetRecord(), nullptr) << c.what;
  }
}

TEST_F(LinkedDocumentsTest, OnlyAPlainFolderNameCanChooseTheMetaModelWhoseScriptsRun) {
  // A meta-model outside the meta-models folder that would show that it ran.
  Write("Evil/Def.tdl", "BEGIN\n  print(\"evil defined\");\nEND;\n");
  Write("Evil/OnLoad.tml", "BEGIN\n  print(\"evil loaded\");\nEND;\n");
  SaveProjectFile(PathOf("p.zarn"), "x");
  const CReferenceKey key(1, 0, "Project");
  // The first two names would climb out of the meta-models folder to another one. The rest are
  // empty, the folder itself, an absolute path, or contain a backslash or a colon, and all are
  // refused with the same error.
  for (const char* name : {"../Evil", "Plan/../../Evil", "", ".", "/tmp", "a\\b", "C:Evil"}) {
    CLinkRecord* record = nullptr;
    EXPECT_EQ(store.OpenDocumentFile(key, name, true, record, PathOf("p.zarn")),
              ERR_MISSING_META_MODEL)
        << name;
    EXPECT_EQ(record, nullptr);
  }
  CLinkRecord* main = NewProject();
  ASSERT_NE(main, nullptr);
  // A CRemoteHeteroRel names its meta-model itself, so this is a second way for a name to come in.
  // Creating a project through it has to refuse the name just as opening a file does.
  auto* far = Add<CRemoteHeteroRel>(farType, main->GetTargetDocument(), "far");
  ASSERT_NE(far, nullptr);
  far->SetRemoteTarget(0, "Project");
  far->SetMetaModelName("../Evil");
  CLinkRecord* record = nullptr;
  EXPECT_EQ(store.CreateRemoteDocument(*far, record), ERR_MISSING_META_MODEL);
  // Neither of the two scripts may have printed anything. The error codes alone would not show
  // whether a script ran before the call failed.
  EXPECT_EQ(out.text.find("evil"), std::string::npos);
}

TEST_F(LinkedDocumentsTest, TheRootTypeMustExistAndBeADocumentType) {
  SaveProjectFile(PathOf("p.zarn"), "x");
  const int users = plan->GetUserCount();
  const struct {
    const char* type;
    error_t result;
  } cases[] = {{"Nope", ERR_INVALID_META_NAME},
               {"Thing", ERR_NON_ROOT_TYPE},
               {"'#!$&*()@", ERR_NON_ROOT_TYPE}};
  // Each type is tried by opening a file and by creating a project, and both must give the same
  // error. The meta-model's uses are compared after both, so neither may keep one.
  for (const auto& [type, result] : cases) {
    CLinkRecord* record = nullptr;
    EXPECT_EQ(store.OpenDocumentFile(CReferenceKey(1, 0, type), "Plan", true, record,
                                     PathOf("p.zarn")),
              result)
        << type;
    CRemoteHeteroRel& link = document.MakeRootLink(*plan, type);
    EXPECT_EQ(store.CreateRemoteDocument(link, record), result) << type;
    EXPECT_EQ(plan->GetUserCount(), users) << type;
  }
  EXPECT_TRUE(store.GetRecords().empty());
}

// --- Binding and checking --------------------------------------------------------------------

TEST_F(LinkedDocumentsTest, ARemoteRelationshipBindsToItsTargetAndIsAmongItsReferrers) {
  SaveProjectFile(PathOf("b.zarn"), "crate");
  ASSERT_NE(NewProject(), nullptr);
  CRemoteRelationship* link = LinkMainTo(PathOf("b.zarn"), 2);
  ASSERT_NE(link, nullptr);
  CLinkRecord* b = store.FindByKey(CReferenceKey(2, 0, ""));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(link->GetTargetRecord(), b);
  // The link is bound to the record, which counts references, and to the target instance, which
  // lists its referrers. Both sides have to agree, so the count and the list are checked as well.
  EXPECT_EQ(link->GetTarget(), b->GetTargetDocument());
  EXPECT_EQ(b->GetReferenceCount(), 1);
  EXPECT_TRUE(b->IsDocumentReadOnly());
  // NextActive returns the referrer at the position and moves the position on, so this reads the
  // first entry of the list.
  CTreeNode* position = b->GetTargetDocument()->GetReferrers().FirstActive();
  EXPECT_EQ(b->GetTargetDocument()->GetReferrers().NextActive(position), link);
  // Binding again takes no second reference.
  store.ResolveAll();
  EXPECT_EQ(b->GetReferenceCount(), 1);
}

TEST_F(LinkedDocumentsTest, ALostTargetOrAChangedVersionRunsTheRelationshipsHandler) {
  SaveProjectFile(PathOf("b.zarn"), "crate");
  CLinkRecord* main = NewProject();
  ASSERT_NE(main, nullptr);
  CRemoteRelationship* kept = LinkMainTo(PathOf("b.zarn"), 2);
  // This link names oid 99 in project 2, which has no such instance, while the first link's target
  // exists. Resolving must tell the two apart: one is lost, the other only outdated.
  CRemoteRelationship* gone = AddLink(linkType, main->GetTargetDocument(), "b", 2, 99);
  ASSERT_TRUE(kept && gone);
  // A version that differs from the target's makes the next ResolveAll treat the target as
  // changed. It runs the handler and then stores the target's present version in the link.
  kept->SetTargetVersion(5);
  store.ResolveAll();
  EXPECT_EQ(Occurrences(out.text, "lost"), 1u);
  EXPECT_EQ(gone->GetTargetRecord(), nullptr);
  EXPECT_EQ(Occurrences(out.text, "updated"), 1u);
  EXPECT_EQ(kept->GetTargetVersion(), kept->GetTarget()->GetVersion());
  // Only the link that found its target holds a reference. The lost one must not count, or project
  // b could not close when its last real link lets go.
  EXPECT_EQ(store.FindByKey(CReferenceKey(2, 0, ""))->GetReferenceCount(), 1);
}

TEST_F(LinkedDocumentsTest, AutoLoadedLinksOpenTheirProjectsWithTheProjectThatHoldsThem) {
  SaveProjectFile(PathOf("c.zarn"), "c");
  SaveLinkingProjectFile(PathOf("b.zarn"), PathOf("c.zarn"), 3);
  // From here on, opening a project also opens what its links of this type name. b is opened by
  // the test, and c follows because b's file holds a link to it.
  linkType->SetAutoLoad(true);
  ASSERT_NE(NewProject(), nullptr);
  ASSERT_NE(LinkMainTo(PathOf("b.zarn"), 2), nullptr);
  EXPECT_EQ(OpenRecords(), 3);
  CLinkRecord* c = store.FindByKey(CReferenceKey(3, 0, ""));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetReferenceCount(), 1);
  // The first entry is main's link to b and the second is b's link to c, so the document was asked
  // to open each project exactly once.
  ASSERT_EQ(document.opened.size(), 2u);
  EXPECT_EQ(document.opened[1]->GetName(), PathOf("c.zarn"));
}

// The active referrers of target, in the order they were entered.
std::vector<CInstance*> ReferrersOf(CInstance& target) {
  std::vector<CInstance*> referrers;
  // The loop has no step of its own because NextActive moves the position on as it returns the
  // referrer. The position becomes null after the last one, and a list without active referrers
  // gives an empty result.
  for (CTreeNode* position = target.GetReferrers().FirstActive(); position;)
    referrers.push_back(target.GetReferrers().NextActive(position));
  return referrers;
}

TEST_F(LinkedDocumentsTest, AutoLoadedLinksDeepInAReadProjectOpenInWalkOrderAndAreBound) {
  SaveProjectFile(PathOf("c.zarn"), "c");
  SaveProjectFile(PathOf("d.zarn"), "d");
  const std::string path = PathOf("b.zarn");
  {
    CLinkRecord* b = NewProject(path);
    ASSERT_NE(b, nullptr);
    CInstance* root = b->GetTargetDocument();
    // The link to c sits two levels down, under box and lid, and the link to d comes after box at
    // the top. A depth-first walk meets c first; a search of the top level alone would miss it.
    CInstance* lid = Add(thingType, Add(thingType, root, "box"), "lid");
    ASSERT_NE(lid, nullptr);
    AddLink(linkType, lid, PathOf("c.zarn"), 3);
    AddLink(linkType, root, PathOf("d.zarn"), 4);
    // A failed ASSERT inside a helper leaves only the helper. This macro ends the test as well, so
    // it does not go on with a file that was never written.
    ASSERT_NO_FATAL_FAILURE(SaveAndRelease(*b, path));
  }
  linkType->SetAutoLoad(true);
  CLinkRecord* b = nullptr;
  ASSERT_EQ(OpenProject(path, b), ERR_NONE);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(document.opened.size(), 2u);
  EXPECT_EQ(document.opened[0]->GetName(), PathOf("c.zarn"));
  EXPECT_EQ(document.opened[1]->GetName(), PathOf("d.zarn"));
  EXPECT_EQ(OpenRecords(), 3);
  for (CInstance* opened : document.opened) {
    auto* link = dynamic_cast<CRemoteRelationship*>(opened);
    ASSERT_NE(link, nullptr);
    // The document must have been handed the links of the tree just read. Links of the project
    // that was saved and released would have the same names but would not belong to b.
    EXPECT_TRUE(b->ContainsInstance(link, true)) << link->GetName();
    auto* record = dynamic_cast<CLinkRecord*>(link->GetTargetRecord());
    ASSERT_NE(record, nullptr) << link->GetName();
    EXPECT_EQ(link->GetTarget(), record->GetTargetDocument()) << link->GetName();
    // One reference per project although links are bound again after each open. A second pass that
    // counted twice would show up here as 2.
    EXPECT_EQ(record->GetReferenceCount(), 1) << link->GetName();
  }
}

// Project a had no links when it was read, so its tree might be passed over when links are bound.
// The link added later must still be found, or it would stay unbound although b is open.
TEST_F(LinkedDocumentsTest, ALinkAddedToAProjectReadWithoutLinksIsBoundByTheNextOpen) {
  SaveProjectFile(PathOf("a.zarn"), "a");
  // b links to a project that stays closed, so its own open leaves nothing to skip.
  SaveLinkingProjectFile(PathOf("b.zarn"), PathOf("c.zarn"), 3);
  CLinkRecord* a = nullptr;
  ASSERT_EQ(OpenProject(PathOf("a.zarn"), a), ERR_NONE);
  ASSERT_NE(a, nullptr);
  // Opening b binds everything again, the link added to a's tree since a was read included.
  CRemoteRelationship* link = LinkMainTo(PathOf("b.zarn"), 2);
  ASSERT_NE(link, nullptr);
  CLinkRecord* b = store.FindByKey(CReferenceKey(2, 0, ""));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(link->GetTargetRecord(), b);
  EXPECT_EQ(link->GetTarget(), b->GetTargetDocument());
  EXPECT_EQ(ReferrersOf(*b->GetTargetDocument()), std::vector<CInstance*>{link});
}

TEST_F(LinkedDocumentsTest, AnOpenedProjectFindsTargetsAfterTheirRelationshipsAndKeepsADanglingOid) {
  const std::string path = PathOf("forward.zarn");
  {
    CLinkRecord* saved = NewProject(path);
    ASSERT_NE(saved, nullptr);
    CInstance* root = saved->GetTargetDocument();
    // Every relationship comes before its target in the tree; one names an oid that is gone.
    auto* first = Add<CRelationship>(usesType, root, "first");
    auto* dangling = Add<CRelationship>(usesType, root, "dangling");
    CInstance* box = Add(thingType, root, "box");
    auto* inner = Add<CRelationship>(usesType, box, "inner");
    CInstance* lid = Add(thingType, box, "lid");
    CInstance* hinge = Add(thingType, lid, "hinge");
    ASSERT_TRUE(first && dangling && inner && hinge);
    first->SetTarget(hinge);
    inner->SetTarget(hinge);
    dangling->SetTarget(lid);
    // The link is first given a real target and then an oid that no instance has. It is thus
    // stored like any other relationship, but its oid leads nowhere when the project is read.
    dangling->SetTargetOid(4242);
    ASSERT_NO_FATAL_FAILURE(SaveAndRelease(*saved, path));
  }
  CLinkRecord* record = nullptr;
  ASSERT_EQ(OpenProject(path, record), ERR_NONE);
  ASSERT_NE(record, nullptr);
  CInstance& root = *record->GetTargetDocument();
  // Looks among the direct children only and returns the first with that name, or null.
  // GetNextChild moves the position on, so the loop needs no step.
  auto named = [&](CInstance& parent, const std::string& name) -> CInstance* {
    for (POSITION at = parent.GetHeadPosition(); at;) {
      CInstance* child = parent.GetNextChild(at);
      if (child->GetName() == name) return child;
    }
    return nullptr;
  };
  CInstance* box = named(root, "box");
  ASSERT_NE(box, nullptr);
  CInstance* lid = named(*box, "lid");
  ASSERT_NE(lid, nullptr);
  CInstance* hinge = named(*lid, "hinge");
  // A dynamic_cast of null gives null, so a child that is missing and one of the wrong type are
  // both caught by the assertion below.
  auto* first = dynamic_cast<CRelationship*>(named(root, "first"));
  auto* inner = dynamic_cast<CRelationship*>(named(*box, "inner"));
  auto* dangling = dynamic_cast<CRelationship*>(named(root, "dangling"));
  ASSERT_TRUE(hinge && first && inner && dangling);
  EXPECT_EQ(first->GetTarget(), hinge);
  EXPECT_EQ(inner->GetTarget(), hinge);
  EXPECT_EQ(first->GetTargetOid(), hinge->GetOid());
  // The oid that names nothing stays stored, so a later save writes it back unchanged.
  EXPECT_EQ(dangling->GetTarget(), nullptr);
  EXPECT_EQ(dangling->GetTargetOid(), 4242u);
  // Both relationships were read before hinge existed, so they can only have been bound once the
  // whole tree was there. They are entered in walk order: first at the top, then inner inside box.
  EXPECT_EQ(ReferrersOf(*hinge), (std::vector<CInstance*>{first, inner}));
  // The relationship that pointed to lid before its oid was changed must not reappear here,
  // because only the stored oid counts.
  EXPECT_TRUE(ReferrersOf(*lid).empty());
}

TEST_F(LinkedDocumentsTest, AnOpenedProjectWhoseOidsRunOutOfWalkOrderFindsEachTargetByOid) {
  const std::string path = PathOf("shuffled.zarn");
  // The walk's oids after the root: 60, 20, 45, 21, 59, 3, ... so that neither their order
  // nor their distance from the first tells an instance's place.
  const std::uint32_t oids[] = {60, 20, 45, 21, 59, 3};
  {
    CLinkRecord* saved = NewProject(path);
    ASSERT_NE(saved, nullptr);
    CInstance* root = saved->GetTargetDocument();
    // Each thing is named by a relationship before it in the walk and one after it.
    std::vector<CRelationship*> before;
    for (std::uint32_t oid : oids) {
      before.push_back(Add<CRelationship>(usesType, root));
      ASSERT_NE(before.back(), nullptr);
      // The relationships get oids from 103 to 160 and the later ones from 203 to 260, while the
      // things have 3 to 60. No two ranges overlap, so each target oid names one instance.
      before.back()->SetOid(100 + oid);
    }
    std::vector<CInstance*> things;
    CInstance* parent = root;
    for (std::uint32_t oid : oids) {
      CInstance* thing = Add(thingType, parent, "t" + std::to_string(oid));
      ASSERT_NE(thing, nullptr);
      thing->SetOid(oid);
      things.push_back(thing);
      // Things are nested in pairs: t60 lies under the root and t20 under t60, then t45 under the
      // root and t21 under t45, and so on. The walk thus meets the oids in the order of the list,
      // across two levels.
      parent = things.size() % 2 ? thing : root;
    }
    for (std::size_t i = 0; i < things.size(); ++i) {
      // These go under the last thing, t3, which the walk reaches after all the others, so each of
      // them follows its target. The ones in before are the root's first children and precede it.
      auto* after = Add<CRelationship>(usesType, things.back(), "to " + things[i]->GetName());
      ASSERT_NE(after, nullptr);
      after->SetOid(200 + things[i]->GetOid());
      after->SetTarget(things[i]);
      // The name repeats the target's name, independent of any oid. After reading, comparing the
      // two shows whether an oid was matched to the wrong instance.
      before[i]->SetName("to " + things[i]->GetName());
      before[i]->SetTarget(things[i]);
    }
    ASSERT_NO_FATAL_FAILURE(SaveAndRelease(*saved, path));
  }
  CLinkRecord* record = nullptr;
  ASSERT_EQ(OpenProject(path, record), ERR_NONE);
  ASSERT_NE(record, nullptr);
  int resolved = 0;
  // The function returns false for every instance so that the search never counts one as found and
  // walks the entire tree.
  FindInSubtree(record->GetTargetDocument(), [&](CInstance* instance) {
    if (auto* relationship = dynamic_cast<CRelationship*>(instance)) {
      CInstance* target = relationship->GetTarget();
      EXPECT_NE(target, nullptr) << instance->GetName();
      if (target == nullptr) return false;
      EXPECT_EQ(relationship->GetName(), "to " + target->GetName());
      EXPECT_EQ(target->GetOid(), relationship->GetTargetOid());
      EXPECT_EQ(ReferrersOf(*target).size(), 2u) << target->GetName();
      ++resolved;
    }
    return false;
  });
  // Six relationships before the things and six after them. The number guards against a walk that
  // finds no relationship and so checks nothing.
  EXPECT_EQ(resolved, 12);
}

// --- Releasing -------------------------------------------------------------------------------

TEST_F(LinkedDocumentsTest, ReleasingTheLastLinkClosesThatProjectAndWhatOnlyItReached) {
  SaveProjectFile(PathOf("c.zarn"), "c");
  SaveLinkingProjectFile(PathOf("b.zarn"), PathOf("c.zarn"), 3);
  linkType->SetAutoLoad(true);
  ASSERT_NE(NewProject(), nullptr);
  CRemoteRelationship* link = LinkMainTo(PathOf("b.zarn"), 2);
  ASSERT_NE(link, nullptr);
  // The roots are noted while the links and records still lead to them, because after the release
  // neither can be looked up any more.
  CInstance* bRoot = link->GetLinkedDocument();
  CInstance* cRoot = store.FindByKey(CReferenceKey(3, 0, ""))->GetTargetDocument();
  const int users = plan->GetUserCount();
  // Writing the files has already released projects, so these lists are not empty. The sizes taken
  // here mark where the entries of the release under test begin.
  const std::size_t broadcast = document.broadcastDeleted.size();
  const std::size_t parked = document.parked.size();
  // This link holds the only reference to b, so letting go of it closes b, and with b the only
  // link to c. The main project is held by the entry link and stays.
  EXPECT_EQ(link->DetachLinkRecord(), ERR_NONE);
  EXPECT_EQ(OpenRecords(), 1);
  // b goes first; closing it lets go of c, which is parked before b.
  EXPECT_EQ(std::vector<CInstance*>(document.broadcastDeleted.begin() + broadcast,
                                    document.broadcastDeleted.end()),
            (std::vector<CInstance*>{bRoot, cRoot}));
  EXPECT_EQ(std::vector<CInstance*>(document.parked.begin() + parked, document.parked.end()),
            (std::vector<CInstance*>{cRoot, bRoot}));
  EXPECT_EQ(plan->GetUserCount(), users - 2);
  // The parked roots stay alive until the document purges them.
  EXPECT_TRUE(CInstance::IsValidPointer(bRoot));
}

TEST_F(LinkedDocumentsTest, ReleasingTheMainProjectReleasesEveryProject) {
  SaveProjectFile(PathOf("b.zarn"), "b");
  // Counted before the main project is created, so the number must come back to exactly this once
  // both projects have closed.
  const int users = plan->GetUserCount();
  const std::size_t parked = document.parked.size();
  CLinkRecord* main = NewProject();
  ASSERT_NE(main, nullptr);
  ASSERT_NE(LinkMainTo(PathOf("b.zarn"), 2), nullptr);
  EXPECT_EQ(store.ReleaseDocument(main->GetTargetDocument()), ERR_NONE);
  EXPECT_TRUE(store.GetRecords().empty());
  EXPECT_EQ(document.rootLink->GetTargetRecord(), nullptr);
  EXPECT_EQ(plan->GetUserCount(), users);
  EXPECT_EQ(document.parked.size(), parked + 2);
}

// Only the links into the project released let go, however many there are, and a project
// that nothing links to closes without touching the links of the others.
TEST_F(LinkedDocumentsTest, ReleasingAProjectLetsEveryLinkIntoItGoAndLeavesTheOthersBound) {
  SaveProjectFile(PathOf("b.zarn"), "b");
  SaveProjectFile(PathOf("c.zarn"), "c");
  ASSERT_NE(NewProject(), nullptr);
  CRemoteRelationship* toB = LinkMainTo(PathOf("b.zarn"), 2);
  CRemoteRelationship* toC = LinkMainTo(PathOf("c.zarn"), 3);
  // The project under key 3 is already open, so this link shares its record. That makes three
  // records for the three links and the entry link: main, b and c.
  CRemoteRelationship* toCAgain = LinkMainTo(PathOf("c.zarn"), 3);
  ASSERT_TRUE(toB && toC && toCAgain);
  CInstance* cRoot = toC->GetLinkedDocument();
  ASSERT_NE(cRoot, nullptr);
  ASSERT_EQ(toCAgain->GetLinkedDocument(), cRoot);
  ASSERT_EQ(OpenRecords(), 3);
  // The project is released directly, not by its links letting go, so both links into c have to be
  // unbound here. Otherwise they would go on naming a project that is closed.
  EXPECT_EQ(store.ReleaseDocument(cRoot), ERR_NONE);
  EXPECT_EQ(toC->GetTargetRecord(), nullptr);
  EXPECT_EQ(toCAgain->GetTargetRecord(), nullptr);
  EXPECT_EQ(OpenRecords(), 2);
  ASSERT_NE(toB->GetLinkedDocument(), nullptr);
  plan->AddUser();  // the use the release gives back
  CLinkRecord* loose = store.AddRecord(CReferenceKey(9, 0, "Project"), NewRoot(), 1, true);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(store.ReleaseDocument(loose->GetTargetDocument()), ERR_NONE);
  EXPECT_EQ(OpenRecords(), 2);
  // No link leads to the loose project, so releasing it must unbind nothing. The link to b keeps
  // both its record and its target through both releases.
  EXPECT_NE(toB->GetLinkedDocument(), nullptr);
  EXPECT_NE(toB->GetTarget(), nullptr);
}

TEST_F(LinkedDocumentsTest, AnUnreachableProjectThatNothingEverHeldIsReleasedToo) {
  ASSERT_NE(NewProject(), nullptr);
  plan->AddUser();  // the use the release gives back
  CLinkRecord* loose = store.AddRecord(CReferenceKey(9, 0, "Project"), NewRoot(), 1, true);
  ASSERT_NE(loose, nullptr);
  // No link ever held this project, so no reference count can fall to zero and close it. Only this
  // search for projects that cannot be reached from the entry link finds it.
  EXPECT_EQ(store.ReleaseUnreachable(), ERR_NONE);
  EXPECT_EQ(OpenRecords(), 1);
  EXPECT_EQ(store.FindByKey(CReferenceKey(9, 0, "")), nullptr);
}

// --- Handles ---------------------------------------------------------------------------------

TEST_F(LinkedDocumentsTest, AHandleMustNameALiveInstanceOfAnOpenProjectOfTheKindAsked) {
  CLinkRecord* main = NewProject();
  ASSERT_NE(main, nullptr);
  CInstance* root = main->GetTargetDocument();
  CInstance* crate = Add(thingType, root, "crate");
  CInstance* lid = Add(thingType, crate, "lid");
  EXPECT_EQ(ValidateInstance(store, lid, 255), ERR_NONE);
  EXPECT_EQ(ValidateInstance(store, root, PROJECT), ERR_NONE);
  // The instance is alive and belongs to an open project, but it is not of the kind asked for.
  // That gives an error of its own, distinct from a handle that names no instance.
  EXPECT_EQ(ValidateInstance(store, lid, PROJECT), ERR_ILLEGAL_TYPE);
  // The address of a plain int stands for a handle that never was an instance. The check has to
  // decide by the address, since reading through it as an instance would be undefined behaviour.
  int notAnInstance = 0;
  EXPECT_EQ(ValidateInstance(store, &notAnInstance, 255), ERR_ILLEGAL_INSTANCE);
  EXPECT_EQ(ValidateInstance(store, nullptr, 255), ERR_ILLEGAL_INSTANCE);
  // A live instance that belongs to no open project. Being alive is not enough, so it is refused
  // with the same error as an address that is no instance at all.
  std::unique_ptr<CInstance> outside(NewRoot());
  EXPECT_EQ(ValidateInstance(store, outside.get(), 255), ERR_ILLEGAL_INSTANCE);
  // While tracing, the search goes down from each open document.
  interpreter.SetTraceLevel(1);
  EXPECT_EQ(ValidateInstance(store, lid, 255), ERR_NONE);
  EXPECT_EQ(ValidateInstance(store, outside.get(), 255), ERR_ILLEGAL_INSTANCE);
  // Switched off again so that the last check, on an instance of a released project, goes the
  // usual way and not the way used while tracing.
  interpreter.SetTraceLevel(0);
  // A released project's instances are parked, alive, but no longer in an open project.
  ASSERT_EQ(store.ReleaseDocument(root), ERR_NONE);
  EXPECT_TRUE(CInstance::IsValidPointer(lid));
  EXPECT_EQ(ValidateInstance(store, lid, 255), ERR_ILLEGAL_INSTANCE);
}

TEST_F(LinkedDocumentsTest, ADeletedInstancePassesTheCheckButCannotTakeNewChildrenOrLinks) {
  CLinkRecord* main = NewProject();
  ASSERT_NE(main, nullptr);
  CInstance* crate = Add(thingType, main->GetTargetDocument(), "crate");
  CInstance* lid = Add(thingType, crate, "lid");
  // Only crate is notified, yet lid is refused below as well: whether something may be attached
  // depends on the ancestors too, since what hangs under a deleted instance goes with it.
  crate->NotifyDeleted();
  // Its OnDelete handler still runs on it.
  EXPECT_EQ(ValidateInstance(store, crate, 255), ERR_NONE);
  EXPECT_EQ(ValidateAttachableInstance(store, crate, 255), ERR_ILLEGAL_INSTANCE);
  EXPECT_EQ(ValidateAttachableInstance(store, lid, 255), ERR_ILLEGAL_INSTANCE);
  EXPECT_EQ(ValidateAttachableInstance(store, main->GetTargetDocument(), 255), ERR_NONE);
  // The kind is judged before the deletion: lid fails on both counts here, and the answer is the
  // error for the wrong kind.
  EXPECT_EQ(ValidateAttachableInstance(store, lid, PROJECT), ERR_ILLEGAL_TYPE);
}

}  // namespace
}  // namespace zarn::testing
