// Content instances: defaults from their types, their stored fields, value types from data,
// the URL check, and the formatting of embedded relationships.
#include "model/ContentInstances.h"

#include <gtest/gtest.h>

#include <cstring>

#include "KindInstancesFixture.h"

namespace zarn::testing {
namespace {

// The four bytes are copied in the host's own byte order, so on a little-endian machine Dword(5)
// is 05 00 00 00.
Bytes Dword(std::uint32_t value) {
  Bytes bytes(4, '\0');
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

// A stored text is its length as a dword and then its characters, with no terminator: String("t")
// takes five bytes and an empty text is just Dword(0).
Bytes String(const std::string& text) { return Dword(static_cast<std::uint32_t>(text.size())) + text; }

// The instance part of a record without children and values.
Bytes BareRecord(const std::string& name) {
  // The fields are oid 1, version 0, the name, icon -1, then a child count and a value count of
  // zero. A test appends the data of its own kind directly after this.
  return Dword(1) + Dword(0) + String(name) + Dword(static_cast<std::uint32_t>(-1)) + Dword(0) +
         Dword(0);
}

using ContentTest = KindInstancesFixture;

TEST_F(ContentTest, RichTextBytesGoThroughTheRecordAndAnEmptyOneStoresItsSize) {
  auto* rich = Add<CRichText>(richTextType, project.get());
  // A new rich text holds no bytes, and its record then ends in a size of zero rather than leaving
  // the size out.
  EXPECT_TRUE(rich->GetBytes().empty());
  EXPECT_EQ(Written(*rich).substr(Written(*rich).size() - 4), Dword(0));
  // The zero byte in the middle shows that the stored size ends the data: a copy that stopped at
  // the first zero would come back with five bytes instead of seven.
  rich->SetBytes({'{', '\\', 'r', 't', 'f', '\0', '}'});
  std::unique_ptr<CInstance> copy = RoundTrip(*rich);
  EXPECT_EQ(dynamic_cast<CRichText&>(*copy).GetBytes(), rich->GetBytes());
}

TEST_F(ContentTest, RichTextLongerThanItsDataIsRefused) {
  // The size claims 0x7FFFFFFF bytes and only three follow. The read must end with an end-of-file
  // error and leave the instance empty, without keeping the "abc" it could have read.
  Loaded loaded(BareRecord("r") + Dword(0x7FFFFFFF) + "abc");
  std::unique_ptr<CInstance> rich(NewRoot(richTextType));
  EXPECT_EQ(ReadInto(*rich, loaded.stream), ERR_END_OF_FILE);
  EXPECT_TRUE(dynamic_cast<CRichText&>(*rich).GetBytes().empty());
}

TEST_F(ContentTest, TextsAndTagsStartWithTheirTypesDefaults) {
  // The defaults are set before the instances are made, because an instance takes them at its
  // creation.
  textType->SetDefaultText("note");
  tagType->SetDefaultText("tag");
  tagType->SetVisible(false);
  auto* text = Add<CTextInstance>(textType, project.get());
  auto* tag = Add<CTextTag>(tagType, project.get());
  EXPECT_EQ(text->GetText(), "note");
  EXPECT_EQ(tag->GetText(), "tag");
  EXPECT_FALSE(tag->IsVisible());
  // A tag type whose visibility was never set makes visible tags, so the hidden tag above owes its
  // state to SetVisible(false) on its type.
  EXPECT_TRUE(Add<CTextTag>(Adopt<CMetaTextTag>("Other", TEXT_TAG), project.get())->IsVisible());
}

TEST_F(ContentTest, TextsAndTagsStoreTextAndVisibility) {
  auto* text = Add<CTextInstance>(textType, project.get());
  text->SetText("line one\r\nline two");
  auto* tag = Add<CTextTag>(tagType, project.get());
  tag->SetText("t");
  tag->SetVisible(false);
  // The last six bytes are the tag's own data: four for the length, one for the "t" and one byte
  // for the visibility, which is zero when hidden.
  EXPECT_EQ(Written(*tag).substr(Written(*tag).size() - 6), String("t") + Bytes(1, '\0'));
  // The carriage return and line feed must both come back, so the text may not pass through any
  // line-end conversion.
  EXPECT_EQ(dynamic_cast<CTextInstance&>(*RoundTrip(*text)).GetText(), "line one\r\nline two");
  std::unique_ptr<CInstance> tagCopy = RoundTrip(*tag);
  EXPECT_FALSE(dynamic_cast<CTextTag&>(*tagCopy).IsVisible());
  EXPECT_EQ(dynamic_cast<CTextTag&>(*tagCopy).GetText(), "t");
}

TEST_F(ContentTest, AValueHoldsAFreshValueOfItsTypesValueType) {
  EXPECT_EQ(Add<CValueInstance>(valueType, project.get())->GetValue().Type(), SV_INTEGER);
  // The type changes between the two creations, so the first instance starts as an integer and the
  // second as an empty string.
  valueType->SetValueType(SV_STRING);
  auto* text = Add<CValueInstance>(valueType, project.get());
  EXPECT_EQ(text->GetValue().Type(), SV_STRING);
  EXPECT_STREQ(text->GetValue().GetString(), "");
  text->GetValue().SetString("abc");
  // Retype drops the old content instead of converting it: "abc" is gone and the value is a real
  // of 0.0.
  text->Retype(SV_REAL);
  EXPECT_EQ(text->GetValue().Type(), SV_REAL);
  EXPECT_EQ(text->GetValue().GetReal(), 0.0);
}

TEST_F(ContentTest, AValueStoresItsTypeBeforeItsForm) {
  valueType->SetValueType(SV_REAL);
  auto* value = Add<CValueInstance>(valueType, project.get());
  value->GetValue().SetReal(2.5);
  double real = 2.5;
  Bytes form(8, '\0');
  // The expected form of a real is the eight bytes of a double as they lie in memory.
  std::memcpy(form.data(), &real, 8);
  Bytes bytes = Written(*value);
  // Twelve bytes are compared: four for the type and eight for the double. The type has to come
  // first, since a reader needs it to know what form follows.
  EXPECT_EQ(bytes.substr(bytes.size() - 12), Dword(SV_REAL) + form);

  // The stored type wins over the type's present value type.
  valueType->SetValueType(SV_INTEGER);
  // The instance still holds a real although its type now says integer, so the record names
  // SV_REAL and the copy must follow the record.
  std::unique_ptr<CInstance> copy = RoundTrip(*value);
  EXPECT_EQ(dynamic_cast<CValueInstance&>(*copy).GetValue().Type(), SV_REAL);
  EXPECT_EQ(dynamic_cast<CValueInstance&>(*copy).GetValue().GetReal(), 2.5);
}

TEST_F(ContentTest, StoredValueTypesAreCheckedBeforeTheyAreUsed) {
  struct Case {
    std::uint32_t type;
    int expected;
  };
  // A stored type must be refused when it is zero, when it joins two scalar types as SV_INTEGER |
  // SV_REAL does, and when it is a kind that a value instance may not hold, such as SV_OID or
  // SV_PROCEDURE. The expected error is the format error, so the type has to be rejected before
  // its form is read.
  const Case cases[] = {
      {SV_INTEGER, 0},           {SV_BOOL, 0},
      {SV_STRING, 0},            {0x11000, 0},
      {0, ERR_INVALID_FILE_FORMAT},      {SV_OID, ERR_INVALID_FILE_FORMAT},
      {SV_POS, ERR_INVALID_FILE_FORMAT}, {SV_STRING | SV_TWO_DIMENSIONS, ERR_INVALID_FILE_FORMAT},
      {0x100, ERR_INVALID_FILE_FORMAT},  {SV_INTEGER | SV_REAL, ERR_INVALID_FILE_FORMAT},
      {SV_PROCEDURE, ERR_INVALID_FILE_FORMAT}, {0xFFFFFFFF, ERR_INVALID_FILE_FORMAT},
  };
  for (const Case& c : cases) {
    // Each legal form here is an empty array or a zero scalar of up to eight bytes.
    Loaded loaded(BareRecord("v") + Dword(c.type) + Bytes(8, '\0') + Bytes(24, '\0'));
    // Each case gets a new instance and a new stream, so what a refused read leaves behind cannot
    // affect the next case.
    std::unique_ptr<CInstance> value(NewRoot(valueType));
    EXPECT_EQ(ReadInto(*value, loaded.stream), c.expected) << std::hex << c.type;
    if (c.expected == 0) {
      // An accepted type is kept bit for bit: 0x11000 must come back as 0x11000 and not reduced to
      // some of its bits.
      EXPECT_EQ(dynamic_cast<CValueInstance&>(*value).GetValue().Type(), c.type);
    }
  }
}

// The service is a set of bits, so one case can allow several services at once.
struct UrlCase {
  std::uint32_t service;
  const char* url;
  bool valid;
};

TEST_F(ContentTest, AUrlIsValidWhenItsSchemeIsThatOfTheFirstServiceBit) {
  const UrlCase cases[] = {
      {4, "https://secure.example.com/x", true},
      {8, "https://secure.example.com/x", false},
      {1, "not a url at all", true},
      {1 | 8, "", true},
      {4, "http://example.com", true},
      {4, "ftp://example.com", false},
      {8 | 4, "http://example.com", false},  // FTP is tested first
      {8 | 4, "ftp://example.com", true},
      {0x10, "gopher://example.com", true},
      {0x20, "mailto:a@example.com", true},
      {0x20 | 2, "file:///tmp/x", false},  // mail comes before file
      {2, "file:///tmp/x", true},
      {2, "/tmp/x", false},
      {0, "http://example.com", false},
      {4, "http://", false},
  };
  for (const UrlCase& c : cases) {
    // The instance is held by this pointer and is destroyed at the end of each pass.
    std::unique_ptr<CUrlInstance> url = Make<CUrlInstance>(urlType, project.get());
    url->SetServiceType(c.service);
    url->SetUrl(c.url);
    EXPECT_EQ(url->IsValid(), c.valid) << c.service << " " << c.url;
  }
}

// A URL type with defaults, standing for the URL meta type.
class DefaultingUrlType : public CMetaType, public IUrlTypeDefaults {
 public:
  // The kind is URL as for an ordinary URL type; the second base class is what supplies the
  // defaults that a new instance starts with.
  DefaultingUrlType(IMetaModel* model, CPropertyTable* table)
      : CMetaType("Site", nullptr, model, table, URL) {}
  std::uint32_t GetDefaultService() const override { return CUrlInstance::kServiceHttp; }
  const std::string& GetDefaultUrl() const override { return url_; }

 private:
  // GetDefaultUrl returns a reference to this member, so the text must live as long as the type
  // does.
  std::string url_ = "http://example.org";
};

TEST_F(ContentTest, AUrlTakesItsTypesDefaultsAndStoresBoth) {
  std::unique_ptr<CUrlInstance> plain = Make<CUrlInstance>(urlType, project.get());
  EXPECT_EQ(plain->GetServiceType(), CUrlInstance::kServiceAny);
  EXPECT_EQ(plain->GetUrl(), "");

  // The type is a local declared before the instance made from it, so it is destroyed after that
  // instance.
  DefaultingUrlType siteType(&model, model.registry.GetTableOfKind(URL));
  std::unique_ptr<CUrlInstance> site = Make<CUrlInstance>(&siteType, project.get());
  EXPECT_EQ(site->GetServiceType(), CUrlInstance::kServiceHttp);
  EXPECT_EQ(site->GetUrl(), "http://example.org");
  Bytes bytes = Written(*site);
  EXPECT_EQ(bytes.substr(bytes.size() - 26), String("http://example.org") + Dword(4));

  Loaded loaded(bytes);
  // The copy is made from urlType, which gives an empty URL and kServiceAny, so the values checked
  // below can only have come from the record.
  std::unique_ptr<CUrlInstance> copy = Make<CUrlInstance>(urlType, nullptr);
  ASSERT_EQ(ReadInto(*copy, loaded.stream), 0);
  EXPECT_EQ(copy->GetUrl(), "http://example.org");
  EXPECT_EQ(copy->GetServiceType(), 4u);
}

// An embedded-relationship type without defaults of its own.
class PlainEmbeddedType : public CMetaRelationship {
 public:
  // Without IEmbeddedRelTypeDefaults the instance falls back on its built-in formatting: Arial,
  // size 120 and style 0.
  PlainEmbeddedType(const char* name, IMetaModel* model, CPropertyTable* table)
      : CMetaRelationship(name, nullptr, model, table, EMBEDDED_REL) {}
};

// An embedded-relationship type with defaults, standing for its meta type.
class DefaultingEmbeddedType : public CMetaRelationship, public IEmbeddedRelTypeDefaults {
 public:
  DefaultingEmbeddedType(IMetaModel* model, CPropertyTable* table)
      : CMetaRelationship("Mention", nullptr, model, table, EMBEDDED_REL) {}
  const std::string& GetDefaultFont() const override { return font_; }
  // The type's style already carries a mark beside the bold bit, and a new instance is expected to
  // start with both.
  std::int32_t GetDefaultStyle() const override { return CEmbeddedRel::kBold | 0x20; }
  std::int32_t GetDefaultFontSize() const override { return 100; }
  std::uint32_t GetDefaultColour() const override { return 0xFF0000; }

 private:
  std::string font_ = "Courier New";
};

TEST_F(ContentTest, AnEmbeddedRelationshipTakesItsTypesFormatting) {
  PlainEmbeddedType plainType("Plain", &model, model.registry.GetTableOfKind(EMBEDDED_REL));
  std::unique_ptr<CEmbeddedRel> plain = Make<CEmbeddedRel>(&plainType, project.get());
  EXPECT_EQ(plain->GetFont(), "Arial");
  EXPECT_EQ(plain->GetFontSize(), 120);
  EXPECT_EQ(plain->GetStyle(), 0);
  // Both positions start at -1, so a run that was never placed differs from one that starts at 0.
  EXPECT_EQ(plain->GetStartPos(), -1);
  EXPECT_EQ(plain->GetEndPos(), -1);
  EXPECT_TRUE(plain->GetFlag());

  DefaultingEmbeddedType mentionType(&model, model.registry.GetTableOfKind(EMBEDDED_REL));
  std::unique_ptr<CEmbeddedRel> run = Make<CEmbeddedRel>(&mentionType, project.get());
  EXPECT_EQ(run->GetFont(), "Courier New");
  EXPECT_EQ(run->GetFontSize(), 100);
  EXPECT_EQ(run->GetColour(), 0xFF0000u);
  // The type gives a font and a colour too, yet the style has no mark for either. Taking defaults
  // does not mark them, whereas the setters in the next test do.
  EXPECT_EQ(run->GetStyle(), CEmbeddedRel::kBold | CEmbeddedRel::kSizeGiven);
}

TEST_F(ContentTest, SettingARunsFontSizeOrColourMarksIt) {
  PlainEmbeddedType type("Run", &model, model.registry.GetTableOfKind(EMBEDDED_REL));
  std::unique_ptr<CEmbeddedRel> run = Make<CEmbeddedRel>(&type, project.get());
  // The style is set first, so that the marks of the later setters are added to the italic bit.
  run->SetStyle(CEmbeddedRel::kItalic);
  run->SetFont("Times");
  EXPECT_EQ(run->GetStyle(), CEmbeddedRel::kItalic | CEmbeddedRel::kFontGiven);
  run->SetFontSize(90);
  run->SetColour(0x00FF00);
  // The font and colour marks together make 0x50, as the stored form in the next test shows, which
  // leaves 0x21 for italic and the size mark.
  EXPECT_EQ(run->GetStyle(), 0x71);
  EXPECT_EQ(run->GetFont(), "Times");
  EXPECT_EQ(run->GetFontSize(), 90);
  EXPECT_EQ(run->GetColour(), 0x00FF00u);
}

TEST_F(ContentTest, AnEmbeddedRelationshipStoresStyleBeforeColourAndComesBackWithEndMinusOne) {
  PlainEmbeddedType type("Run", &model, model.registry.GetTableOfKind(EMBEDDED_REL));
  std::unique_ptr<CEmbeddedRel> run = Make<CEmbeddedRel>(&type, nullptr);
  run->SetTargetOid(5);
  run->SetStartPos(12);
  // The end position and the flag are set to values other than their defaults to show that the
  // record keeps neither of them.
  run->SetEndPos(20);
  run->SetFlag(false);
  run->SetFont("F");
  run->SetColour(0xABCDEF);
  // The order is target 5, start 12, font, size 120, style 0x50, colour, then an empty text and
  // three zeros. The size is stored although it was never set and has no mark, and the end
  // position 20 does not appear.
  const Bytes trailer = Dword(5) + Dword(12) + String("F") + Dword(120) + Dword(0x50) +
                        Dword(0xABCDEF) + String("") + Dword(0) + Dword(0) + Dword(0);
  Bytes bytes = Written(*run);
  EXPECT_EQ(bytes.substr(bytes.size() - trailer.size()), trailer);

  Loaded loaded(bytes);
  std::unique_ptr<CEmbeddedRel> copy = Make<CEmbeddedRel>(&type, nullptr);
  ASSERT_EQ(ReadInto(*copy, loaded.stream), 0);
  EXPECT_EQ(copy->GetTargetOid(), 5u);
  EXPECT_EQ(copy->GetStartPos(), 12);
  // Nothing in the record holds the end or the flag, so the copy keeps what its creation gave it:
  // -1 and true, not 20 and false.
  EXPECT_EQ(copy->GetEndPos(), -1);
  EXPECT_TRUE(copy->GetFlag());
  EXPECT_EQ(copy->GetStyle(), 0x50);
  EXPECT_EQ(copy->GetColour(), 0xABCDEFu);
  EXPECT_EQ(copy->GetFont(), "F");
}

TEST_F(ContentTest, EveryTruncationOfAProjectIsRefusedWithAnError) {
  Add<CTextInstance>(textType, project.get())->SetText("text");
  Add<CTextTag>(tagType, project.get())->SetText("tag");
  // A string makes the value's form variable in length, so cuts can fall inside its size as well
  // as inside its characters.
  valueType->SetValueType(SV_STRING);
  Add<CValueInstance>(valueType, project.get())->GetValue().SetString("value");
  Add<CRichText>(richTextType, project.get())->SetBytes({'r', 'i', 'c', 'h'});
  CInstance* page = Add(textBoxType, project.get());
  // Oid 2 is the text instance made first, so the relationship points at something that exists in
  // the tree.
  Add<CRelationship>(relationshipType, page)->SetTargetOid(2);
  Add<CRemoteHeteroRel>(heteroType, page)->SetMetaModelName("Other");
  const Bytes bytes = Written(*project);
  // The whole data must open before cuts are tried, or the refusals below would prove nothing. The
  // counter is 8 because the project has oid 1 and seven instances follow it, the two inside the
  // page included.
  ASSERT_EQ(dynamic_cast<CDocumentInstance&>(*RoundTrip(*project)).GetNextOid(), 8u);

  // The loop starts with no data at all and stops one byte short of the full record, so there is
  // no length at which a read may succeed.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    Loaded loaded(bytes.substr(0, length));
    // A read that fails may leave part of a tree behind, so every length starts with a new root.
    std::unique_ptr<CInstance> root(NewRoot(projectType));
    bool refused = false;
    // Reading reports failure by throwing, and either of the two error types counts as a refusal.
    // Any other exception leaves the loop and fails the test.
    try {
      root->SerializeBinary(loaded.stream);
    } catch (const CzARNPLError&) {
      refused = true;
    } catch (const CArchiveException&) {
      refused = true;
    }
    EXPECT_TRUE(refused) << length;
  }
}

}  // namespace
}  // namespace zarn::testing
