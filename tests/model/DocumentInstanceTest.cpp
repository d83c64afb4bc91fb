// Document instances: the oid counter and its stored form, the document bytes, and text boxes
// with their defaults and both stored forms.
#include "model/DocumentInstance.h"

#include <gtest/gtest.h>

#include <cstring>

#include "KindInstancesFixture.h"

namespace zarn::testing {
namespace {

// The value is copied as it lies in memory, so the expected bytes have the byte order of the
// machine that runs the test.
Bytes Dword(std::uint32_t value) {
  Bytes bytes(4, '\0');
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

// The length counts characters only and no terminator follows, so an empty text still takes four
// bytes.
Bytes String(const std::string& text) { return Dword(static_cast<std::uint32_t>(text.size())) + text; }

// A record with no children and no properties: oid, version, name, icon, 0 children, 0 values.
Bytes BareRecord(std::uint32_t oid, const std::string& name) {
  // The record is 24 bytes plus the name. The oid is a parameter because the tests below store
  // oids that a running document would not hand out.
  return Dword(oid) + Dword(0) + String(name) + Dword(static_cast<std::uint32_t>(-1)) + Dword(0) +
         Dword(0);
}

using DocumentTest = KindInstancesFixture;

TEST_F(DocumentTest, TheRootHasOidOneAndHandsOutTheNextOidsAtAnyDepth) {
  auto* document = dynamic_cast<CDocumentInstance*>(project.get());
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(project->GetOid(), 1u);
  // Oids follow the order of creation and not the place in the tree: b, one level down, gets 3
  // before page gets 4.
  CInstance* a = Add(thingType, project.get());
  CInstance* b = Add(thingType, a);
  CInstance* page = Add(textBoxType, project.get());
  CInstance* c = Add(thingType, page);
  EXPECT_EQ(a->GetOid(), 2u);
  EXPECT_EQ(b->GetOid(), 3u);
  EXPECT_EQ(page->GetOid(), 4u);
  EXPECT_EQ(c->GetOid(), 5u);
  // The counter holds the last oid handed out, not the one to come. After five instances, the root
  // included, it is 5.
  EXPECT_EQ(document->GetNextOid(), 5u);
  // A nested document's own counter stays at 1, because c, made inside it, took its oid from the
  // top document.
  EXPECT_EQ(dynamic_cast<CDocumentInstance*>(page)->GetNextOid(), 1u);
}

TEST_F(DocumentTest, TheLastOidIsHandedOutOnceAndThenNothingMoreIsMade) {
  auto& document = dynamic_cast<CDocumentInstance&>(*project);
  constexpr std::uint32_t kLast = CInstance::kLastOid;
  // With the counter one below the limit, exactly one more oid can be given out, and that is kLast
  // itself.
  document.SetNextOid(kLast - 1);
  EXPECT_EQ(Add(thingType, project.get())->GetOid(), kLast);
  // Going round would give out 0 and then oids the tree already has.
  EXPECT_EQ(thingType->CreateInstance(project.get(), project->GetHomeDocument()), nullptr);
  // A refused creation leaves the counter where it was and adds no child; the single child is the
  // one that received kLast.
  EXPECT_EQ(document.GetNextOid(), kLast);
  EXPECT_EQ(project->GetCount(), 1);

  // A project stored at its last oid opens, and still makes nothing more.
  std::unique_ptr<CInstance> copy = RoundTrip(*project);
  EXPECT_EQ(dynamic_cast<CDocumentInstance&>(*copy).GetNextOid(), kLast);
  EXPECT_EQ(thingType->CreateInstance(copy.get(), copy->GetHomeDocument()), nullptr);
}

TEST_F(DocumentTest, StartsInViewModeWithTheTypesMenusAndItsHome) {
  CMenuDef* menu = model.AddMenu("Background");
  CMenuDef* palette = model.AddMenu("Palette");
  // The menus are set on the type before a new root is made, because a document takes them at its
  // creation and the fixture's project already exists.
  projectType->SetRootMenu(menu);
  projectType->SetRootToolBar(palette);
  std::unique_ptr<CInstance> root(NewRoot(projectType));
  auto& document = dynamic_cast<CDocumentInstance&>(*root);
  EXPECT_EQ(document.GetRootMenu(), menu);
  EXPECT_EQ(document.GetRootToolBar(), palette);
  EXPECT_TRUE(document.IsReadOnly());
  EXPECT_FALSE(document.IsModified());
  EXPECT_FALSE(document.IsTouched());
  EXPECT_EQ(root->GetHomeDocument(), rootLink.get());
  // A child shares the home of its root, which is the root link and not the root instance.
  EXPECT_EQ(Add(thingType, root.get())->GetHomeDocument(), rootLink.get());
}

TEST_F(DocumentTest, SetModifiedFlagChangesOnlyItsOwnByte) {
  auto& document = dynamic_cast<CDocumentInstance&>(*project);
  auto* page = Add<CDocumentInstance>(textBoxType, project.get());
  // The page is nested, so a flag that climbed to its parent would show on the project, which must
  // stay unmodified here.
  page->SetModifiedFlag(true);
  EXPECT_TRUE(page->IsModified());
  EXPECT_FALSE(page->IsTouched());
  EXPECT_FALSE(document.IsModified());
  // The walking form marks the top document, touched included.
  page->SetDocumentModified(true);
  EXPECT_TRUE(document.IsModified());
  EXPECT_TRUE(document.IsTouched());
}

TEST_F(DocumentTest, AProjectKeepsItsCounterAndANestedDocumentStoresNone) {
  project->SetName("P");
  Add(thingType, project.get());
  auto* page = Add<CTextBox>(textBoxType, project.get());
  page->SetName("T");
  // The font is replaced so that the expected record does not depend on the type's default font.
  page->SetFont("F");

  // The nested page: its record, then its five texts, with no counter between.
  Bytes pageBytes = Written(*page);
  // The page has oid 3 because the Thing took 2. The whole record is compared and not just its
  // end, so a counter stored anywhere in it would show.
  EXPECT_EQ(pageBytes, BareRecord(3, "T") + String("F") + String("") + String("") + String("") +
                           String(""));

  Bytes bytes = Written(*project);
  // The counter is the last field of the project's record, after its children and values.
  EXPECT_EQ(bytes.substr(bytes.size() - 4), Dword(3));
  std::unique_ptr<CInstance> copy = RoundTrip(*project);
  EXPECT_EQ(dynamic_cast<CDocumentInstance&>(*copy).GetNextOid(), 3u);
  ASSERT_EQ(copy->GetCount(), 2);
  // The copy continues from the stored counter: with 3 restored, the next oid is 4 and clashes
  // with nothing in the tree.
  EXPECT_EQ(Add(thingType, copy.get())->GetOid(), 4u);
}

TEST_F(DocumentTest, AStoredCounterBelowTheTreesOidsIsRaisedToTheLargest) {
  // A project whose only child has oid 7 but whose counter claims 2.
  Bytes bytes = Dword(1) + Dword(0) + String("P") + Dword(static_cast<std::uint32_t>(-1)) +
                Dword(1) + String("Thing") + BareRecord(7, "x") + Dword(0) + Dword(2);
  // Read in order, the data is the project's record with one child, the child's type name and
  // record, no values, and then the counter 2.
  Loaded loaded(bytes);
  std::unique_ptr<CInstance> root(NewRoot(projectType));
  ASSERT_EQ(ReadInto(*root, loaded.stream), 0);
  // The larger of 2 and 7 is kept. With a counter of 2 the new instances would get 3, 4, 5 and 6,
  // and the fifth would get 7, which the child already has.
  EXPECT_EQ(dynamic_cast<CDocumentInstance&>(*root).GetNextOid(), 7u);
  EXPECT_EQ(Add(thingType, root.get())->GetOid(), 8u);
}

TEST_F(DocumentTest, StoredOidsAndCountersOutsideTheirRangeAreRefused) {
  constexpr std::uint32_t kLast = CInstance::kLastOid;
  // A project with one child, then its counter.
  auto stored = [](std::uint32_t rootOid, std::uint32_t childOid, std::uint32_t counter) {
    // A child is stored as its type name followed by its record. The zero after it is the
    // project's value count, and the counter comes last.
    return Dword(rootOid) + Dword(0) + String("P") + Dword(0) + Dword(1) + String("Thing") +
           BareRecord(childOid, "x") + Dword(0) + Dword(counter);
  };
  struct Case {
    Bytes bytes;
    int expected;
  };
  // The first two cases are an ordinary project and one at the upper limit, both legal. The others
  // put 0 or 0xFFFFFFFF in one of the three places at a time: the root's oid, the child's oid and
  // the counter.
  const Case cases[] = {
      {stored(1, 2, 2), 0},
      {stored(1, kLast, kLast), 0},
      {stored(0, 2, 2), ERR_INVALID_FILE_FORMAT},
      {stored(0xFFFFFFFF, 2, 2), ERR_INVALID_FILE_FORMAT},
      {stored(1, 0, 2), ERR_INVALID_FILE_FORMAT},
      {stored(1, 0xFFFFFFFF, kLast), ERR_INVALID_FILE_FORMAT},
      {stored(1, 2, 0), ERR_INVALID_FILE_FORMAT},
      {stored(1, 2, 0xFFFFFFFF), ERR_INVALID_FILE_FORMAT},
  };
  for (const Case& c : cases) {
    Loaded loaded(c.bytes);
    std::unique_ptr<CInstance> root(NewRoot(projectType));
    // The bytes contain zeros, so they are printed through the test library rather than as plain
    // text.
    EXPECT_EQ(ReadInto(*root, loaded.stream), c.expected) << ::testing::PrintToString(c.bytes);
  }
  // Merged data keeps the oids given here, but what it stores must still be an oid.
  Loaded pasted(String("Thing") + BareRecord(0xFFFFFFFF, "x"), true);
  // Creating a child from an archive reports a bad oid by throwing, so getting past the call is
  // itself the failure.
  try {
    project->CreateChildFromArchive(pasted.stream, true);
    ADD_FAILURE() << "a pasted oid out of range was taken";
  } catch (const CzARNPLError& error) {
    EXPECT_EQ(error.code, ERR_INVALID_FILE_FORMAT);
  }
  // The child that was refused must not stay behind in the project.
  EXPECT_EQ(project->GetCount(), 0);
}

TEST_F(DocumentTest, ATextBoxStartsWithItsTypesTexts) {
  auto* page = Add<CTextBox>(textBoxType, project.get());
  EXPECT_EQ(page->GetFont(), "Arial");
  EXPECT_EQ(page->GetUrl(), "");
  EXPECT_EQ(page->GetBody(), "");

  CScriptValue value;
  // The type's properties change only after the first page was made, so only the second page can
  // start with them. One value object serves both calls.
  value.SetString("Courier New");
  ASSERT_EQ(textBoxType->SetTypeProperty("Font", value), ERR_NONE);
  value.SetString("<p>hello</p>");
  ASSERT_EQ(textBoxType->SetTypeProperty("Body", value), ERR_NONE);
  auto* second = Add<CTextBox>(textBoxType, project.get());
  EXPECT_EQ(second->GetFont(), "Courier New");
  EXPECT_EQ(second->GetBody(), "<p>hello</p>");
}

TEST_F(DocumentTest, ATextBoxKeepsItsFiveTextsThroughItsRecord) {
  std::unique_ptr<CInstance> root(NewRoot(textBoxType));
  auto& page = dynamic_cast<CTextBox&>(*root);
  // Each text is different, so two fields stored or read in the wrong order would be noticed.
  page.SetFont("f");
  page.SetUrl("u");
  page.SetBody("b\r\nline");
  page.SetTitle("t");
  page.SetScript("s");
  // After the counter of a top document, in the order font, url, body, title, script.
  const Bytes texts = String("f") + String("u") + String("b\r\nline") + String("t") + String("s");
  Bytes bytes = Written(page);
  // The four extra bytes are the counter, which is present because this text box is the top
  // document. It is 1, as nothing was made inside it. The texts take 31 bytes, so the last 35 are
  // compared.
  EXPECT_EQ(bytes.substr(bytes.size() - texts.size() - 4), Dword(1) + texts);
  std::unique_ptr<CInstance> copy = RoundTrip(page);
  auto& read = dynamic_cast<CTextBox&>(*copy);
  EXPECT_EQ(read.GetFont(), "f");
  EXPECT_EQ(read.GetUrl(), "u");
  EXPECT_EQ(read.GetBody(), "b\r\nline");
  EXPECT_EQ(read.GetTitle(), "t");
  EXPECT_EQ(read.GetScript(), "s");
}

// The form before 1.0.6: font, a block of k bytes and one u32, both skipped.
Bytes OldTextBox(std::uint32_t blockLength, const Bytes& block) {
  // The 9 is the counter of a top document. The length is passed apart from the block so that a
  // test can claim more bytes than it supplies.
  return BareRecord(1, "Old") + Dword(9) + String("Times") + Dword(blockLength) + block + Dword(77);
}

TEST_F(DocumentTest, AnOldTextBoxRecordGivesItsFontAndEmptyTexts) {
  // The skipped block is tried empty, short and long.
  for (std::uint32_t length : {0u, 5u, 10000u}) {
    // The record is followed by a marker that must be read next.
    Loaded loaded(OldTextBox(length, Bytes(length, 'x')) + Dword(0xABCD));
    // The version has to be set before the read, since it selects which form of the record is
    // expected.
    loaded.stream.SetVersion(1, 0, 5);
    std::unique_ptr<CInstance> root(NewRoot(textBoxType));
    auto& page = dynamic_cast<CTextBox&>(*root);
    // The URL is filled in first to show that reading the old form clears the texts it does not
    // store, instead of leaving the earlier ones.
    page.SetUrl("old url");
    ASSERT_EQ(ReadInto(page, loaded.stream), 0) << length;
    EXPECT_EQ(page.GetFont(), "Times");
    EXPECT_EQ(page.GetUrl(), "");
    EXPECT_EQ(page.GetBody(), "");
    EXPECT_EQ(page.GetTitle(), "");
    EXPECT_EQ(page.GetScript(), "");
    // Finding the marker proves that the block and the number behind it were skipped exactly; one
    // byte too many or too few would shift this value.
    EXPECT_EQ(loaded.stream.ReadDword(), 0xABCDu) << length;
  }
}

TEST_F(DocumentTest, AnOldTextBoxBlockLongerThanTheDataIsRefused) {
  // The block claims 0xFFFFFFF0 bytes while only 104 follow, the 100 of the block and the four of
  // the last number. Taken as a signed number the length would be -16, so it must not be treated
  // as one.
  Loaded loaded(OldTextBox(0xFFFFFFF0u, Bytes(100, 'x')));
  loaded.stream.SetVersion(1, 0, 5);
  std::unique_ptr<CInstance> root(NewRoot(textBoxType));
  EXPECT_EQ(ReadInto(*root, loaded.stream), ERR_END_OF_FILE);
}

TEST_F(DocumentTest, TextBoxDataOf106IsReadInTheNewForm) {
  std::unique_ptr<CInstance> root(NewRoot(textBoxType));
  dynamic_cast<CTextBox&>(*root).SetTitle("title");
  Loaded loaded(Written(*root));
  // Version 1.0.6 is the first to use the new form; the tests above read 1.0.5 as the old one, so
  // the boundary lies between the two.
  loaded.stream.SetVersion(1, 0, 6);
  std::unique_ptr<CInstance> copy(NewRoot(textBoxType));
  ASSERT_EQ(ReadInto(*copy, loaded.stream), 0);
  EXPECT_EQ(dynamic_cast<CTextBox&>(*copy).GetTitle(), "title");
}

}  // namespace
}  // namespace zarn::testing
