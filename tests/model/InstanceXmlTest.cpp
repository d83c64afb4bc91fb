// The XML element bodies of instances: identity, children and value slots, the attributes of
// each class of documents, contents and relationships, character data that comes back as it
// was, what the form leaves out, and the refusals of damaged or hostile elements.
#include "model/InstanceXml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/Blob.h"
#include "model/ContentInstances.h"
#include "model/DocumentInstance.h"
#include "model/MetaModel.h"
#include "model/Relationship.h"
#include "model/files/XmlProjectFixture.h"

namespace zarn::testing {
namespace {

// A file of the exported layout around the root element's body (what follows its
// `<child metatype="Project"`).
std::string FileAround(const std::string& rootBody) {
  return "<?xml version = \"1.0\"?>\n"
         "<zarn_tandrel release=\"1\" major=\"1\" minor=\"1\" meta_model=\"TinyModel\" "
         "mm_ver=\"0\">\n"
         "  <child metatype=\"Project\"" +
         rootBody + "\n  </child>\n</zarn_tandrel>\n";
}

// A child element with the four identity attributes after attributes of its class.
std::string Element(const std::string& type, const std::string& ownAttributes,
                    const std::string& oid, const std::string& body = "") {
  // The result starts and ends with a line end, so the start tag stands on a line of its own and
  // tests can work out its line number. The arguments go in as they stand: a caller passes names
  // and texts already escaped, and each attribute in ownAttributes with its leading blank.
  // ownAttributes come before the identity attributes because some classes are read in a fixed
  // order.
  return "\n    <child metatype=\"" + type + "\"" + ownAttributes + " oid=\"" + oid +
         "\" version=\"0\" name=\"n\" icon=\"0\">" + body + "\n    </child>\n";
}

// Tests either build a tree under project and compare it with what comes back, or hand-write XML
// and check the error code, the resulting tree and the message box. LastBoxText gives an empty
// string when no box was shown, so a search for an expected message fails as a normal test failure
// instead of reading from an empty list.
class InstanceXmlTest : public XmlProjectFixture {
 protected:
  // The detail text of the last box shown, if any.
  std::string LastBoxText() const { return boxes.boxes.empty() ? "" : boxes.boxes.back().text; }
};

TEST_F(InstanceXmlTest, IdentityChildrenAndValueSlotsComeBack) {
  // An instance-valued slot names its target type through the oid of the property's own value, so
  // Part has to exist before the partner property is added below.
  CMetaType* partType = &model.AddType("Part", OBJECT);
  model.AddProperty(*thingType, "count", SV_INTEGER);
  model.AddProperty(*thingType, "label", SV_STRING);
  model.AddProperty(*thingType, "partner", SV_OID).GetValue()->SetOid(partType);
  project->SetName("P");
  CInstance* thing = Add(thingType, project.get());
  // The name holds the five characters XML has entities for, so the exported text and the name
  // read back test escaping and unescaping separately.
  thing->SetName("a<b&c\"d'e>f");
  thing->SetVersion(7);
  thing->SetIcon(-1);
  CInstance* part = Add(partType, thing);
  part->SetName("part");
  thing->GetSlotValue(0)->SetInteger(-42);
  thing->GetSlotValue(1)->SetString("two\nlines");
  thing->SetSlotOid(2, part->GetOid());

  const std::string file = Exported(*project);
  EXPECT_NE(file.find("name=\"a&lt;b&amp;c&quot;d&apos;e&gt;f\""), std::string::npos) << file;
  // The project has oid 1, the thing 2 and the part 3, so the slot that refers to the part is
  // written as an element holding 3 and not as a nested instance.
  EXPECT_NE(file.find("<property oid=\"3\"/>"), std::string::npos) << file;

  CInstance& root = RoundTrip(*project);
  EXPECT_EQ(root.GetName(), "P");
  ASSERT_EQ(root.GetCount(), 1);
  CInstance* thingBack = ChildAt(root, 0);
  ASSERT_NE(thingBack, nullptr);
  EXPECT_EQ(thingBack->GetMetaType(), thingType);
  EXPECT_EQ(thingBack->GetOid(), thing->GetOid());
  EXPECT_EQ(thingBack->GetVersion(), 7u);
  EXPECT_EQ(thingBack->GetName(), "a<b&c\"d'e>f");
  EXPECT_EQ(thingBack->GetIcon(), -1);
  EXPECT_EQ(thingBack->GetSlotValue(0)->GetInteger(), -42);
  EXPECT_STREQ(thingBack->GetSlotValue(1)->GetString(), "two\nlines");
  ASSERT_EQ(thingBack->GetCount(), 1);
  EXPECT_EQ(ChildAt(*thingBack, 0)->GetName(), "part");
  // The slot stays unresolved until the references are resolved after the read.
  EXPECT_EQ(thingBack->GetSlotInstance(2), nullptr);
  // The slot keeps the target's oid apart from the instance pointer. The part is a child of the
  // thing that refers to it, so it does not exist yet when the slot is read, and the pointer can
  // be found only after the whole tree is in.
  EXPECT_EQ(thingBack->GetSlotOid(2), part->GetOid());
  thingBack->ResolvePropertyReferences(1);
  EXPECT_EQ(thingBack->GetSlotInstance(2), ChildAt(*thingBack, 0));
}

TEST_F(InstanceXmlTest, TheIdentityAttributesComeInAnyOrderAndUnknownOnesArePassedOver) {
  // next_oid stays in front although the identity attributes behind it are shuffled, because a
  // document needs its counter first. The unknown extra and colour attributes stand between known
  // ones, so skipping them must not lose the attributes that follow.
  const std::string reordered =
      " next_oid=\"9\" icon=\"4\" extra=\"x\" name=\"R&amp;D\" version=\"2\" oid=\"1\">"
      "\n    <child metatype=\"Thing\" icon=\"3\" name=\"n\" colour=\"red\" oid=\"5\" "
      "version=\"6\">\n    </child>\n";
  ASSERT_EQ(Import(FileAround(reordered)), ERR_NONE) << LastBoxText();
  EXPECT_EQ(imported->GetOid(), 1u);
  EXPECT_EQ(imported->GetVersion(), 2u);
  EXPECT_EQ(imported->GetName(), "R&D");
  EXPECT_EQ(imported->GetIcon(), 4);
  CInstance* thing = ChildAt(*imported, 0);
  ASSERT_NE(thing, nullptr);
  EXPECT_EQ(thing->GetOid(), 5u);
  EXPECT_EQ(thing->GetVersion(), 6u);
  EXPECT_EQ(thing->GetIcon(), 3);
}

TEST_F(InstanceXmlTest, DocumentsKeepTheirOidsAndTheRootCounterCountsTheInstancesRead) {
  auto* page = Add<CTextBox>(textBoxType, project.get());  // a nested document
  Add(textType, page);
  Add(thingType, project.get());
  auto& stored = dynamic_cast<CDocumentInstance&>(*project);
  // The counter holds the last oid handed out, not the next free one: the project took 1, the page
  // 2, the text 3 and the thing 4.
  ASSERT_EQ(stored.GetNextOid(), 4u);

  auto& root = dynamic_cast<CDocumentInstance&>(RoundTrip(*project));
  auto* pageBack = ChildAt<CTextBox>(root, 0);
  ASSERT_NE(pageBack, nullptr);
  EXPECT_EQ(pageBack->GetOid(), 2u);
  EXPECT_EQ(ChildAt(*pageBack, 0)->GetOid(), 3u);
  EXPECT_EQ(ChildAt(root, 1)->GetOid(), 4u);
  // Each instance read took a new oid first: three more than the stored counter.
  EXPECT_EQ(root.GetNextOid(), 4u + 3u);
  // The page's own counter comes back as it was stored, with nothing added for the text inside it,
  // because the new oids are taken from the root's counter.
  EXPECT_EQ(pageBack->GetNextOid(), page->GetNextOid());
}

TEST_F(InstanceXmlTest, ACounterBelowTheOidsReadIsRaisedAboveThem) {
  const std::string body = " next_oid=\"1\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">" +
                           Element("Thing", "", "50");
  ASSERT_EQ(Import(FileAround(body)), ERR_NONE) << LastBoxText();
  // The thing first takes the new oid 2 and then gets its stored 50. The counter is lifted to 50,
  // the last oid in use, so that the next instance cannot receive an oid that is already in the
  // tree.
  EXPECT_EQ(dynamic_cast<CDocumentInstance&>(*imported).GetNextOid(), 50u);
}

TEST_F(InstanceXmlTest, OidsAndTheRootCounterOutsideTheirRangeAreRefusedWithTheLine) {
  // A Page needs its five texts in this order and before next_oid. Leaving them out would make the
  // element fail for another reason than the counter under test.
  const std::string pageTexts = " font=\"\" url=\"\" body=\"\" title=\"\" script=\"\"";
  struct Case {
    std::string rootBody;
    error_t expected;
  };
  // Oids and the root counter run from 1 to 4294967294. Zero, 4294967295 and -1, which would wrap
  // to 4294967295, are refused. A nested document's counter may also be 4294967295, since no oid
  // is taken from it. In the accepted Thing case the root counter has already run out, which does
  // no harm because the element brings its own oid.
  const Case cases[] = {
      // Too large for 32 bits: once taken as the largest number, its export could not be read.
      {" next_oid=\"2\" oid=\"99999999999\" version=\"0\" name=\"p\" icon=\"0\">" +
           Element("Thing", "", "2"),
       ERR_INVALID_XML},
      {" next_oid=\"99999999999\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">" +
           Element("Thing", "", "2"),
       ERR_INVALID_XML},
      {" next_oid=\"4294967295\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">", ERR_INVALID_XML},
      {" next_oid=\"0\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">", ERR_INVALID_XML},
      {" next_oid=\"2\" oid=\"0\" version=\"0\" name=\"p\" icon=\"0\">", ERR_INVALID_XML},
      {" next_oid=\"2\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">" +
           Element("Thing", "", "4294967295"),
       ERR_INVALID_XML},
      {" next_oid=\"2\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">" +
           Element("Thing", "", "-1"),
       ERR_INVALID_XML},
      {" next_oid=\"2\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">" +
           Element("Thing", "", "0"),
       ERR_INVALID_XML},
      // A nested document's counter hands nothing out, but is a 32-bit number all the same.
      {" next_oid=\"3\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">" +
           Element("Page", pageTexts + " next_oid=\"99999999999\"", "2"),
       ERR_INVALID_XML},
      // The last oid, and a nested counter at the top of the range.
      {" next_oid=\"4294967294\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">" +
           Element("Thing", "", "4294967294"),
       ERR_NONE},
      {" next_oid=\"3\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">" +
           Element("Page", pageTexts + " next_oid=\"4294967295\"", "2"),
       ERR_NONE},
  };
  for (const Case& c : cases) {
    // A box left by the previous case would otherwise satisfy the message check of this one.
    boxes.boxes.clear();
    EXPECT_EQ(Import(FileAround(c.rootBody)), c.expected) << c.rootBody;
    if (c.expected != ERR_NONE) {
      EXPECT_NE(LastBoxText().find("attribute out of range"), std::string::npos) << LastBoxText();
    }
  }
  ASSERT_EQ(Import(FileAround(cases[0].rootBody)), ERR_INVALID_XML);
  EXPECT_NE(LastBoxText().find("XML file line 3, 'oid' attribute out of range"), std::string::npos)
      << LastBoxText();
}

TEST_F(InstanceXmlTest, AProjectStoredNearItsLastOidReadsBackWithItsOids) {
  constexpr std::uint32_t kLast = CInstance::kLastOid;
  auto& document = dynamic_cast<CDocumentInstance&>(*project);
  // The three instances take kLast - 3, kLast - 2 and kLast - 1, which leaves one unused oid for a
  // read that would like three new ones.
  document.SetNextOid(kLast - 4);
  CInstance* a = Add(thingType, project.get());
  Add(thingType, a);
  Add(thingType, project.get());
  ASSERT_EQ(document.GetNextOid(), kLast - 1);

  // Reading takes a new oid for each of the three before its stored one: the counter runs out
  // on the way, and ends at the last oid.
  const std::string file = Exported(*project);
  ASSERT_EQ(Import(file), ERR_NONE) << LastBoxText();
  auto& root = dynamic_cast<CDocumentInstance&>(*imported);
  // The first instance read takes kLast, and the other two find the counter empty. That must not
  // fail the read, because both have a stored oid to use instead.
  ASSERT_EQ(root.GetCount(), 2);
  EXPECT_EQ(ChildAt(root, 0)->GetOid(), kLast - 3);
  EXPECT_EQ(ChildAt(*ChildAt(root, 0), 0)->GetOid(), kLast - 2);
  EXPECT_EQ(ChildAt(root, 1)->GetOid(), kLast - 1);
  EXPECT_EQ(root.GetNextOid(), kLast);
  // Nothing more can be made, and what is written now reads back as well.
  EXPECT_EQ(thingType->CreateInstance(&root, root.GetHomeDocument()), nullptr);
  EXPECT_EQ(root.GetCount(), 2);
  const std::string again = Exported(root);
  EXPECT_NE(again.find("next_oid=\"4294967294\""), std::string::npos) << again;
  ASSERT_EQ(Import(again), ERR_NONE) << LastBoxText();
  EXPECT_EQ(ChildAt(*imported, 1)->GetOid(), kLast - 1);
  // With the counter at its end, reading adds nothing to it, so exporting the tree again gives the
  // same text. Further back from the limit the two texts would differ in next_oid, because a read
  // moves the counter on.
  EXPECT_EQ(Exported(*imported), again);

  // With oids left after the read, new instances go on from the counter.
  const std::string roomy = " next_oid=\"4294967290\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">" +
                            Element("Thing", "", "4294967290");
  ASSERT_EQ(Import(FileAround(roomy)), ERR_NONE) << LastBoxText();
  // The thing read takes 4294967291 before it gets its stored 4294967290. The next new instance
  // therefore receives 4294967292, which is kLast - 2, and one oid is skipped.
  EXPECT_EQ(Add(thingType, imported.get())->GetOid(), kLast - 2);
}

TEST_F(InstanceXmlTest, AnElementWithoutAnOidIsMadeOnlyWhileTheCounterHasOneLeft) {
  // With no oid attribute the instance keeps the new oid it took from the root's counter. An empty
  // counter is therefore fatal here, though not for elements that carry an oid.
  const std::string noOid =
      "\n    <child metatype=\"Thing\" version=\"0\" name=\"n\" icon=\"0\">\n    </child>\n";
  // 4294967293 leaves exactly one oid, the last one, and the thing must receive it. One step
  // further, at 4294967294, creation fails with ERR_CREATION instead of ERR_INVALID_XML.
  const std::string last = " next_oid=\"4294967293\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">";
  ASSERT_EQ(Import(FileAround(last + noOid)), ERR_NONE) << LastBoxText();
  EXPECT_EQ(ChildAt(*imported, 0)->GetOid(), CInstance::kLastOid);
  const std::string none = " next_oid=\"4294967294\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">";
  EXPECT_EQ(Import(FileAround(none + noOid)), ERR_CREATION);
}

TEST_F(InstanceXmlTest, TextBoxTextsOnSeveralLinesComeBack) {
  auto* page = Add<CTextBox>(textBoxType, project.get());
  page->SetFont("Courier New");
  page->SetUrl("file:///tmp/page.htm");
  // The texts are stored as attributes. An XML reader may turn raw line ends and tabs in an
  // attribute into blanks, so the CR, LF and tab here come back unchanged only if the writer
  // escapes them.
  page->SetBody("<html>\r\n<body class=\"x\">\tA & B</body>\n</html>\n");
  page->SetTitle("It's \"quoted\"");
  page->SetScript("VAR INTEGER i;\nBEGIN\n  i := 1;\nEND;");

  const std::string file = Exported(*project);
  // Every start tag stays on one line, so readers that take lines see whole tags.
  const std::size_t start = file.find("<child metatype=\"Page\"");
  ASSERT_NE(start, std::string::npos);
  // The search for '>' starts past the metatype attribute, and the first line end after the tag's
  // beginning must come later than the '>' it finds. A raw line break from the body or script
  // would come first and fail the check.
  EXPECT_LT(file.find('>', start + 30), file.find('\n', start));

  auto* back = ChildAt<CTextBox>(RoundTrip(*project), 0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetFont(), page->GetFont());
  EXPECT_EQ(back->GetUrl(), page->GetUrl());
  EXPECT_EQ(back->GetBody(), page->GetBody());
  EXPECT_EQ(back->GetTitle(), page->GetTitle());
  EXPECT_EQ(back->GetScript(), page->GetScript());
}

TEST_F(InstanceXmlTest, ATextBoxReadsItsFiveTextsInTheirOrderOnly) {
  // Here url and font have changed places and everything else is valid. Unlike the identity
  // attributes, these texts are not looked up by name in any order, so the swap alone is enough
  // for a refusal.
  const std::string own =
      " url=\"u\" font=\"f\" body=\"b\" title=\"t\" script=\"s\" next_oid=\"1\"";
  const std::string body = " next_oid=\"3\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">" +
                           Element("Page", own, "2");
  EXPECT_EQ(Import(FileAround(body)), ERR_INVALID_XML);
  // Refused without the line text of the other attributes.
  EXPECT_EQ(LastBoxText().find("expected"), std::string::npos) << LastBoxText();
}

TEST_F(InstanceXmlTest, ADocumentWithoutItsCounterFirstIsRefusedWithTheLine) {
  // The same attributes would be accepted with next_oid in front. The counter is expected at a
  // fixed place, so finding oid there counts as a missing counter even though next_oid follows
  // directly.
  const std::string body = " oid=\"1\" next_oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">";
  EXPECT_EQ(Import(FileAround(body)), ERR_INVALID_XML);
  EXPECT_NE(LastBoxText().find("XML file line 3, expected 'next_oid' attribute"),
            std::string::npos)
      << LastBoxText();
}

TEST_F(InstanceXmlTest, ContentClassesKeepTheirFields) {
  auto* value = Add<CValueInstance>(valueType, project.get());
  // A value instance carries its own data type, so each of the two is retyped before its value is
  // set. Both are of the same meta type, and only the stored type tells the reader how to take the
  // value element.
  value->Retype(SV_REAL);
  value->GetValue().SetReal(2.5);
  auto* names = Add<CValueInstance>(valueType, project.get());
  names->Retype(SV_STRING);
  names->GetValue().SetString("x\"<y");
  auto* url = Add<CUrlInstance>(addressType, project.get());
  url->SetServiceType(CUrlInstance::kServiceHttp);
  url->SetUrl("https://example.org/a?b=1&c=\"2\"");
  auto* tag = Add<CTextTag>(tagType, project.get());
  tag->SetText("tagged");
  tag->SetVisible(false);

  CInstance& root = RoundTrip(*project);
  auto* valueBack = ChildAt<CValueInstance>(root, 0);
  auto* namesBack = ChildAt<CValueInstance>(root, 1);
  auto* urlBack = ChildAt<CUrlInstance>(root, 2);
  auto* tagBack = ChildAt<CTextTag>(root, 3);
  // The pointers are checked together before use, so a child that is missing or of another class
  // ends the test here instead of being dereferenced below.
  ASSERT_TRUE(valueBack && namesBack && urlBack && tagBack);
  EXPECT_EQ(valueBack->GetValue().Type(), static_cast<std::uint32_t>(SV_REAL));
  EXPECT_DOUBLE_EQ(valueBack->GetValue().GetReal(), 2.5);
  EXPECT_STREQ(namesBack->GetValue().GetString(), "x\"<y");
  EXPECT_EQ(urlBack->GetServiceType(), CUrlInstance::kServiceHttp);
  EXPECT_EQ(urlBack->GetUrl(), url->GetUrl());
  EXPECT_EQ(tagBack->GetText(), "tagged");
  EXPECT_FALSE(tagBack->IsVisible());
}

TEST_F(InstanceXmlTest, AValueTypeIsCheckedBeforeTheValueIsRetyped) {
  struct Case {
    const char* type;
    const char* element;
    error_t expected;
  };
  // The number combines a dimension count in units of 65536 with a basic type: 66560 is 65536 +
  // 1024, one dimension and so a string, while 131073 is 2 * 65536 + 1, integers in two
  // dimensions. A type that a value instance cannot hold has to be refused before the value is
  // retyped to it.
  const Case cases[] = {
      {"1", "<value value=\"7\"/>", ERR_NONE},                        // INTEGER
      {"66560", "<value size=\"2\" value=\"37,00\"/>", ERR_NONE},      // a string
      {"8", "<value value=\"\"/>", ERR_INVALID_XML},                    // a handle
      {"131073", "<value size=\"1\" value=\"7\"/>", ERR_INVALID_XML},  // two dimensions
      {"4096", "<value value=\"7\"/>", ERR_INVALID_XML},                // no type at all
  };
  for (const Case& c : cases) {
    const std::string body = " next_oid=\"2\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">" +
                             Element("Amount", std::string(" type=\"") + c.type + "\"", "2",
                                     std::string("\n      ") + c.element + "\n");
    EXPECT_EQ(Import(FileAround(body)), c.expected) << c.type << " " << LastBoxText();
  }
  // The last case of the loop was refused, so the string is imported once more to look at its
  // value.
  ASSERT_EQ(Import(FileAround(" next_oid=\"2\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">" +
                              Element("Amount", " type=\"66560\"", "2",
                                      "\n      <value size=\"2\" value=\"37,00\"/>\n"))),
            ERR_NONE);
  // The array is written as hexadecimal bytes: 37 is the character '7' and 00 the terminator. The
  // size of 2 counts both.
  EXPECT_STREQ(ChildAt<CValueInstance>(*imported, 0)->GetValue().GetString(), "7");
}

TEST_F(InstanceXmlTest, RelationshipsKeepTargetOidsVersionsAndTheirFormatting) {
  CInstance* thing = Add(thingType, project.get());
  auto* uses = Add<CRelationship>(relationshipType, project.get());
  uses->SetTarget(thing);
  auto* link = Add<CRemoteHomoRel>(homoType, project.get());
  // No instance with oid 44 exists in this project. A remote target is kept as plain numbers and
  // need not be found when the file is read.
  link->SetTargetOid(44);
  link->SetTargetVersion(9);
  auto* far = Add<CRemoteHeteroRel>(heteroType, project.get());
  far->SetMetaModelName("Other & Co");
  auto* run = Add<CEmbeddedRel>(runType, project.get());
  run->SetStartPos(12);
  // The end position and the flag are set to values that differ from those of a new run, so the
  // checks on runBack can tell a field that was left out from one that was stored.
  run->SetEndPos(30);
  run->SetFont("Times <New>");
  run->SetFontSize(100);
  run->SetColour(0xFF00FFu);
  run->SetStyle(CEmbeddedRel::kBold | CEmbeddedRel::kFontGiven);
  run->SetFlag(false);
  run->SetTarget(thing);

  CInstance& root = RoundTrip(*project);
  auto* usesBack = ChildAt<CRelationship>(root, 1);
  auto* linkBack = ChildAt<CRemoteHomoRel>(root, 2);
  auto* farBack = ChildAt<CRemoteHeteroRel>(root, 3);
  auto* runBack = ChildAt<CEmbeddedRel>(root, 4);
  ASSERT_TRUE(usesBack && linkBack && farBack && runBack);
  EXPECT_EQ(usesBack->GetTargetOid(), thing->GetOid());
  EXPECT_EQ(usesBack->GetTarget(), nullptr);  // found again when the references are resolved
  // Resolving looks for the oid in the tree that was read, so the target is the new copy of the
  // thing and not the one in the source project.
  usesBack->ResolveTarget(CRelationship::kResolveByOid);
  EXPECT_EQ(usesBack->GetTarget(), ChildAt(root, 0));
  EXPECT_EQ(linkBack->GetTargetOid(), 44u);
  EXPECT_EQ(linkBack->GetTargetVersion(), 9u);
  EXPECT_EQ(farBack->GetMetaModelName(), "Other & Co");
  EXPECT_EQ(runBack->GetStartPos(), 12);
  EXPECT_EQ(runBack->GetEndPos(), -1);  // not stored
  // The flag was set to false and still comes back true, so the form does not carry it, just as it
  // leaves out the end position.
  EXPECT_TRUE(runBack->GetFlag());
  EXPECT_EQ(runBack->GetFont(), "Times <New>");
  EXPECT_EQ(runBack->GetFontSize(), 100);
  EXPECT_EQ(runBack->GetColour(), 0xFF00FFu);
  EXPECT_EQ(runBack->GetStyle(), CEmbeddedRel::kBold | CEmbeddedRel::kFontGiven);
  EXPECT_EQ(runBack->GetTargetOid(), thing->GetOid());
}

TEST_F(InstanceXmlTest, RichTextBytesBlobContentsAndRemoteKeysAreLeftOut) {
  auto* rich = Add<CRichText>(richTextType, project.get());
  // The instances themselves survive the round trip. What is lost is the rich text's bytes and the
  // link's key, so the checks below expect an empty vector, project id 0 and an empty root type
  // name where values had been set.
  rich->SetBytes({'{', '\\', 'r', 't', 'f', '}'});
  auto* blob = Add<CBlob>(fileType, project.get());
  blob->SetFilePath("/tmp/zarn-never-read.bin");
  auto* link = Add<CRemoteHomoRel>(homoType, project.get());
  link->SetRemoteTarget(5, "Root");
  link->SetProjectId(77);

  CInstance& root = RoundTrip(*project);
  auto* richBack = ChildAt<CRichText>(root, 0);
  auto* blobBack = ChildAt<CBlob>(root, 1);
  auto* linkBack = ChildAt<CRemoteHomoRel>(root, 2);
  ASSERT_TRUE(richBack && blobBack && linkBack);
  EXPECT_TRUE(richBack->GetBytes().empty());
  EXPECT_EQ(blobBack->GetFilePath(), "/tmp/zarn-never-read.bin");
  // A path from a file names no file the next save may read: no project file allows it.
  EXPECT_FALSE(blobBack->IsPathAccepted());
  EXPECT_EQ(linkBack->GetKey().GetProjectId(), 0u);
  EXPECT_EQ(linkBack->GetKey().GetRootTypeName(), "");
}

// Character data between the start tag (or the last value element) and the closing tag.
TEST_F(InstanceXmlTest, TextsComeBackByteForByte) {
  // These texts clash with the layout around them. Leading blanks or a lone line end look like
  // indentation, a leading slash or '>' looks like part of a tag, and &#32; must come back as five
  // characters and not as a blank, so its ampersand has to be escaped too.
  const char* texts[] = {
      "",
      "plain",
      "  leading and trailing blanks  ",
      "/leading slash",
      "//two slashes",
      ">greater",
      "\ttab first",
      "two\nlines\n",
      "\n",
      "crlf\r\nend",
      "<tag> & \"quotes\"",
      "&#32;written as it stands",
      "   ",
  };
  // With a value slot too, so that texts also follow a value element.
  CMetaText* valuedType = Adopt<CMetaText>("Valued", TEXT);
  // The integer slot puts a value element between the start tag and the text, so the reader has to
  // find where the text begins in a second place.
  model.AddProperty(*valuedType, "n", SV_INTEGER);
  for (const char* text : texts) {
    // A fresh root for each text keeps the three instances at indexes 0, 1 and 2.
    project.reset(NewRoot(projectType));
    Add<CTextInstance>(textType, project.get())->SetText(text);
    Add<CTextInstance>(valuedType, project.get())->SetText(text);
    auto* tag = Add<CTextTag>(tagType, project.get());
    tag->SetText(text);
    Add(thingType, tag);  // and after a child element
    CInstance& root = RoundTrip(*project);
    EXPECT_EQ(ChildAt<CTextInstance>(root, 0)->GetText(), text);
    EXPECT_EQ(ChildAt<CTextInstance>(root, 1)->GetText(), text);
    EXPECT_EQ(ChildAt<CTextTag>(root, 2)->GetText(), text);
    // A text such as "<tag>" must not be taken for an element, and no text may make the reader
    // swallow the element after it. Either would change the number of children.
    EXPECT_EQ(root.GetCount(), 3);
  }
}

TEST_F(InstanceXmlTest, TextsOfTheOriginalLayoutLoseOnlyTheWritersLineEnd) {
  // The text follows the '>' directly, and Element adds a line end and indentation before the
  // closing tag. That ending is layout and is dropped, while the line end inside "first
  // line\nsecond line" belongs to the text and stays.
  const std::string body =
      " next_oid=\"4\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">" +
      Element("Note", "", "2", "Hello &amp; welcome") +
      Element("Note", "", "3", "first line\nsecond line") +
      Element("Tag", " visible=\"0\"", "4", "tag text");
  ASSERT_EQ(Import(FileAround(body)), ERR_NONE) << LastBoxText();
  EXPECT_EQ(ChildAt<CTextInstance>(*imported, 0)->GetText(), "Hello & welcome");
  EXPECT_EQ(ChildAt<CTextInstance>(*imported, 1)->GetText(), "first line\nsecond line");
  EXPECT_EQ(ChildAt<CTextTag>(*imported, 2)->GetText(), "tag text");
  EXPECT_FALSE(ChildAt<CTextTag>(*imported, 2)->IsVisible());
}

TEST_F(InstanceXmlTest, AnInstanceValuedSlotNeedsItsPropertyElement) {
  CMetaType* partType = &model.AddType("Part", OBJECT);
  model.AddProperty(*thingType, "partner", SV_OID).GetValue()->SetOid(partType);
  const std::string good = " next_oid=\"2\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">" +
                           Element("Thing", "", "2", "\n      <property oid=\"12\"/>\n");
  ASSERT_EQ(Import(FileAround(good)), ERR_NONE) << LastBoxText();
  // Nothing in the file has oid 12. The slot still takes the number, because a missing target
  // matters only when references are resolved.
  EXPECT_EQ(ChildAt(*imported, 0)->GetSlotOid(0), 12u);
  const std::string bad = " next_oid=\"2\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">" +
                          Element("Thing", "", "2", "\n      <value value=\"12\"/>\n");
  // The number is the same as in the accepted file. The slot's type decides which element must
  // follow, so a value element is refused and not converted.
  EXPECT_EQ(Import(FileAround(bad)), ERR_INVALID_XML);
}

TEST_F(InstanceXmlTest, AnUnknownTypeEndsTheReadAndTheChildrenReadBeforeStay) {
  const std::string body = " next_oid=\"3\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">" +
                           Element("Thing", "", "2") + Element("Nothing", "", "3");
  EXPECT_EQ(Import(FileAround(body)), ERR_UNKNOWN_META_TYPE_NAME);
  // An error does not undo the read: the thing that came before the unknown element is still in
  // the tree. A caller that sees an error code must be ready for a partly filled root.
  EXPECT_EQ(imported->GetCount(), 1);
  // The hidden root-link type is never a child either.
  const std::string link = " next_oid=\"3\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">" +
                           Element(XmlEscapeString(std::string(CMetaModel::kRootLinkTypeName)),
                                   " meta_model=\"m\" dest_version=\"0\" dest_oid=\"0\"", "2");
  // The model does have this type, yet an element naming it gets the same error as a name the
  // model does not know.
  EXPECT_EQ(Import(FileAround(link)), ERR_UNKNOWN_META_TYPE_NAME);
}

// Each child gets the type its element names, whatever type its sibling before it or its
// parent had.
TEST_F(InstanceXmlTest, SiblingsOfMixedTypesEachGetTheirOwn) {
  CMetaType* partType = &model.AddType("Part", OBJECT);
  // The order has the same type twice in a row as well as changes of type, and the inner Thing is
  // followed by a Part one level up. A type remembered from the sibling or parent would show up as
  // a wrong entry in the expected list.
  const std::string body = " next_oid=\"7\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">" +
                           Element("Thing", "", "2") +
                           Element("Part", "", "3", Element("Part", "", "4") +
                                                        Element("Thing", "", "5")) +
                           Element("Part", "", "6") + Element("Thing", "", "7");
  ASSERT_EQ(Import(FileAround(body)), ERR_NONE) << LastBoxText();
  ASSERT_EQ(imported->GetCount(), 4);
  const CMetaType* expected[] = {thingType, partType, partType, thingType};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ChildAt(*imported, i)->GetMetaType(), expected[i]) << i;
  CInstance* middle = ChildAt(*imported, 1);
  ASSERT_EQ(middle->GetCount(), 2);
  EXPECT_EQ(ChildAt(*middle, 0)->GetMetaType(), partType);
  EXPECT_EQ(ChildAt(*middle, 1)->GetMetaType(), thingType);
  // "Things" begins with the name of the sibling just before it, so a comparison that stopped at
  // the length of "Thing" would wrongly accept it.
  const std::string longer = " next_oid=\"3\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">" +
                             Element("Thing", "", "2") + Element("Things", "", "3");
  EXPECT_EQ(Import(FileAround(longer)), ERR_UNKNOWN_META_TYPE_NAME);
}

TEST_F(InstanceXmlTest, ChildrenNestNoDeeperThanTheRecordLimit) {
  // Opens depth elements inside one another and then closes them. Oids count up from 2, since the
  // root has 1 and a repeated oid would be refused with the same error code as excessive depth.
  auto nested = [](int depth) {
    std::string body = " next_oid=\"1\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">";
    for (int i = 0; i < depth; ++i)
      body += "\n<child metatype=\"Thing\" oid=\"" + std::to_string(i + 2) +
              "\" version=\"0\" name=\"\" icon=\"0\">";
    for (int i = 0; i < depth; ++i) body += "\n</child>\n";
    return body;
  };
  // The root does not count towards the limit: kMaxDepth things below it are accepted, and one
  // more is refused.
  EXPECT_EQ(Import(FileAround(nested(CInstance::kMaxDepth))), ERR_NONE) << LastBoxText();
  EXPECT_EQ(Import(FileAround(nested(CInstance::kMaxDepth + 1))), ERR_INVALID_XML);
  // A refused file leaves no depth behind for the next one.
  EXPECT_EQ(Import(FileAround(nested(CInstance::kMaxDepth))), ERR_NONE) << LastBoxText();
}

TEST_F(InstanceXmlTest, ATreeDeeperThanTheReaderGoesIsNotExported) {
  CInstance* tip = project.get();
  // After the loop, tip is the deepest instance, kMaxDepth levels below the root. This tree still
  // exports and imports, so the limits of writer and reader agree.
  for (int level = 0; level < CInstance::kMaxDepth; ++level) tip = Add(thingType, tip);
  EXPECT_EQ(Import(Exported(*project)), ERR_NONE) << LastBoxText();
  // A subtree hung below the deepest instance, as a move would, goes one level too deep.
  CInstance* extra = Add(thingType, project.get());
  // The instance is taken out of the root's children before it is added below tip, so it is not
  // listed under two parents.
  project->RemoveAt(project->Find(extra));
  tip->AddTail(extra);
  CMemFile file;
  CXmlStream xml;
  ASSERT_EQ(xml.Open(&file, CArchive::store), ERR_NONE);
  try {
    // The writer is called directly so that its error can be caught here. It raises the code an
    // import of such a tree would return, and the line after it is reached only when nothing was
    // raised.
    WriteProjectXml(*project, xml);
    ADD_FAILURE() << "a tree too deep to import was exported";
  } catch (const CzARNPLError& error) {
    EXPECT_EQ(error.code, ERR_INVALID_XML);
  }
}

TEST_F(InstanceXmlTest, TwoInstancesOfOneOidInAProjectAreRefusedNamingTheLine) {
  const std::string twice = " next_oid=\"9\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">" +
                            Element("Thing", "", "2") +
                            Element("Thing", "", "3", Element("Thing", "", "2"));
  EXPECT_EQ(Import(FileAround(twice)), ERR_INVALID_XML);
  // The inner element's start tag is on the file's eighth line.
  EXPECT_NE(LastBoxText().find("line 8, oid 2"), std::string::npos) << LastBoxText();
  // The root's own oid counts as well, so a child may not reuse 1.
  const std::string root = " next_oid=\"9\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">" +
                           Element("Thing", "", "1");
  EXPECT_EQ(Import(FileAround(root)), ERR_INVALID_XML);
  const std::string distinct = " next_oid=\"9\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">" +
                               Element("Thing", "", "2") + Element("Thing", "", "3");
  EXPECT_EQ(Import(FileAround(distinct)), ERR_NONE) << LastBoxText();

  // Oids of any size and spacing: each repeat is found, and no two distinct oids collide.
  struct Case {
    std::vector<std::string> oids;
    error_t result;
  } cases[] = {
      {{"63", "64", "127", "128"}, ERR_NONE},
      {{"2", "100000", "2"}, ERR_INVALID_XML},
      {{"100000", "3", "100000"}, ERR_INVALID_XML},
      {{"16777215", "16777216", "16777217"}, ERR_NONE},
      {{"16777216", "16777216"}, ERR_INVALID_XML},
      {{"16777215", "3", "16777215"}, ERR_INVALID_XML},
      {{"2", "16777218", "4294967290", "4294967290"}, ERR_INVALID_XML},
      {{"2", "16777218", "33554434", "4294967290"}, ERR_NONE},
  };
  for (const Case& c : cases) {
    std::string body = " next_oid=\"9\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">";
    for (const std::string& oid : c.oids) body += Element("Thing", "", oid);
    EXPECT_EQ(Import(FileAround(body)), c.result) << body << LastBoxText();
  }
}

// A number that would wrap is refused with its line, wherever it stands; the two spellings of
// a 32-bit number still read.
TEST_F(InstanceXmlTest, NumbersOutsideThirtyTwoBitsAreRefusedWithTheLine) {
  // Both fields accept the signed and the unsigned spelling of the same 32 bits: version -1 is
  // 4294967295, and icon 4294967287 is 2^32 - 9, which reads as -9. The refused numbers are too
  // large for 32 bits or one below the smallest signed value.
  const struct {
    const char* version;
    const char* icon;
    error_t expected;
    const char* text;
  } cases[] = {
      {"99999999999", "0", ERR_INVALID_XML, "XML file line 3, 'version' attribute out of range"},
      {"0", "-2147483649", ERR_INVALID_XML, "XML file line 3, 'icon' attribute out of range"},
      {"4294967295", "-9", ERR_NONE, ""},
      {"-1", "4294967287", ERR_NONE, ""},
  };
  for (const auto& c : cases) {
    boxes.boxes.clear();
    const std::string body = std::string(" next_oid=\"2\" oid=\"1\" version=\"") + c.version +
                             "\" name=\"p\" icon=\"" + c.icon + "\">";
    EXPECT_EQ(Import(FileAround(body)), c.expected) << body;
    if (c.expected != ERR_NONE) {
      EXPECT_NE(LastBoxText().find(c.text), std::string::npos) << LastBoxText();
    } else {
      // The two accepted cases spell the icon differently, and both must give -9.
      EXPECT_EQ(imported->GetIcon(), -9) << body;
    }
  }
}

TEST_F(InstanceXmlTest, NumberAttributesScanAsTheCLibraryDoes) {
  struct Case {
    const char* text;
    bool scanned;
    std::uint32_t unsignedValue;
    std::int32_t anyBase;
  };
  // The unsigned scan is decimal and stops at 4294967295 when the number is too large. The integer
  // scan keeps the low 32 bits, so 4294967296 gives 0, and it takes the base from the prefix: 010
  // is 8 and 0x1F is 31, where the decimal scan stops at the x and gives 0. 0123456789 is read as
  // octal up to the 8, which gives 342391.
  const Case cases[] = {
      {"42", true, 42, 42},
      {"  +7", true, 7, 7},
      {"-1", true, 0xFFFFFFFFu, -1},
      {"99999999999", true, 0xFFFFFFFFu, static_cast<std::int32_t>(99999999999ull & 0xFFFFFFFF)},
      {"4294967295", true, 0xFFFFFFFFu, -1},
      {"4294967296", true, 0xFFFFFFFFu, 0},
      {"0123456789", true, 123456789, 01234567},
      {"0", true, 0, 0},
      {"010", true, 10, 8},
      {"0x1F", true, 0, 31},
      {"12abc", true, 12, 12},
      {"", false, 0, 0},
      {"x1", false, 0, 0},
  };
  for (const Case& c : cases) {
    std::uint32_t u = 0;
    std::int32_t i = 0;
    EXPECT_EQ(ScanXmlUnsigned(c.text, u), c.scanned) << c.text;
    EXPECT_EQ(ScanXmlInteger(c.text, i, true), c.scanned) << c.text;
    // When nothing could be scanned, the test makes no demand on what the output variables hold.
    if (!c.scanned) continue;
    EXPECT_EQ(u, c.unsignedValue) << c.text;
    EXPECT_EQ(i, c.anyBase) << c.text;
  }
  std::int32_t decimal = 0;
  // With the last argument false, a leading zero has no meaning and 010 is ten, where the any-base
  // scan above gives 8.
  EXPECT_TRUE(ScanXmlInteger("010", decimal, false));
  EXPECT_EQ(decimal, 10);
}

}  // namespace
}  // namespace zarn::testing
