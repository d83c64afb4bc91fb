// Projects without a repository number, which share their keys, each known by its file: two
// files open side by side, each link bound to the project of its own file, a project saved to
// another file found under that file, and the entry link kept through a reopen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LinkedDocumentsFixture.h"

namespace zarn::testing {
namespace {

class LinkedFileProjectsTest : public LinkedDocumentsFixture {
 protected:
  // The names of root's children, in order.
  static std::vector<std::string> Children(const CInstance* root) {
    std::vector<std::string> names;
    if (root == nullptr) return names;
    for (POSITION at = root->GetHeadPosition(); at;)
      names.push_back(root->GetNextChild(at)->GetName());
    return names;
  }
};

TEST_F(LinkedFileProjectsTest, EachLinkWithoutRepositoryNumberOpensTheProjectOfItsOwnFile) {
  SaveProjectFile(PathOf("main.zarn"), "home");
  SaveProjectFile(PathOf("a.zarn"), "alpha");
  SaveProjectFile(PathOf("b.zarn"), "beta");
  CLinkRecord* main = nullptr;
  ASSERT_EQ(OpenProject(PathOf("main.zarn"), main), ERR_NONE);
  CInstance* home = main->GetTargetDocument();
  // 0 as a link made without a number has it, 1 as every project made or opened here.
  for (std::uint32_t id : {0u, 1u}) {
    SCOPED_TRACE(id);
    CRemoteRelationship* a = AddLink(linkType, home, PathOf("a.zarn"), id);
    CRemoteRelationship* b = AddLink(linkType, home, PathOf("b.zarn"), id);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(document.OpenLinkedProject(*a), ERR_NONE);
    EXPECT_EQ(Children(a->GetLinkedDocument()), std::vector<std::string>{"alpha"});
    EXPECT_EQ(b->GetTargetRecord(), nullptr) << "bound to the other file's project";
    ASSERT_EQ(document.OpenLinkedProject(*b), ERR_NONE);
    EXPECT_EQ(Children(b->GetLinkedDocument()), std::vector<std::string>{"beta"});
    EXPECT_EQ(Children(a->GetLinkedDocument()), std::vector<std::string>{"alpha"});
    EXPECT_EQ(OpenRecords(), 3);
    EXPECT_EQ(document.rootLink->GetLinkedDocument(), home);

    // Saved to another file, a's project is found under that file, and a's old file opens
    // as a project of its own.
    auto* record = dynamic_cast<CLinkRecord*>(a->GetTargetRecord());
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(store.SaveToFile(*record, PathOf("c.zarn")), ERR_NONE);
    EXPECT_EQ(record->GetFile(), PathOf("c.zarn"));
    EXPECT_EQ(store.FindForFile(a->GetKey(), PathOf("c.zarn")), record);
    EXPECT_EQ(store.FindForFile(a->GetKey(), PathOf("a.zarn")), nullptr);
    CRemoteRelationship* again = AddLink(linkType, home, PathOf("a.zarn"), id);
    ASSERT_EQ(document.OpenLinkedProject(*again), ERR_NONE);
    ASSERT_NE(again->GetTargetRecord(), record);
    EXPECT_EQ(Children(again->GetLinkedDocument()), std::vector<std::string>{"alpha"});
    EXPECT_EQ(OpenRecords(), 4);

    // Let go of, each project closes; the links stay, of another id than the next ones.
    for (CRemoteRelationship* link : {a, b, again}) EXPECT_EQ(link->DetachLinkRecord(), ERR_NONE);
    EXPECT_EQ(OpenRecords(), 1);
  }
}

TEST_F(LinkedFileProjectsTest, TheEntryLinkHoldsItsProjectReadAgainFromTheFileItWasSavedTo) {
  SaveProjectFile(PathOf("main.zarn"), "home");
  CLinkRecord* main = nullptr;
  ASSERT_EQ(OpenProject(PathOf("main.zarn"), main), ERR_NONE);
  ASSERT_EQ(store.SaveToFile(*main, PathOf("moved.zarn")), ERR_NONE);
  Add(thingType, main->GetTargetDocument(), "unsaved");
  document.answer = IDNO;
  bool done = false;
  ASSERT_EQ(store.DowngradeToView(*main, done), ERR_NONE);
  EXPECT_TRUE(done);
  CInstance* reopened = document.rootLink->GetLinkedDocument();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->GetName(), PathOf("moved.zarn"));
  EXPECT_EQ(Children(reopened), std::vector<std::string>{"home"});
  EXPECT_TRUE(reopened->IsDocumentReadOnly());
}

}  // namespace
}  // namespace zarn::testing
