// Drawables: the binary record and the XML attributes of their geometry, and the refusal of
// XML attributes out of order or without a number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawableFixture.h"
#include "base/DataStream.h"
#include "base/XmlStream.h"
#include "diagram/Drawable.h"
#include "platform/MemFile.h"
#include "support/XmlElementBody.h"

namespace zarn {
namespace {

using testing::DrawableFixture;
using testing::ReadXmlBody;
using testing::XmlBody;

// Sends a drawable through the binary stream and through its XML element body, then compares the
// geometry that comes back with the geometry that went in. Sample supplies the original,
// ExpectSameGeometry does the comparing, and the box that receives the data starts with a zero
// rectangle, so matching values must have come from the stream. The last two tests edit XML text
// by hand instead of writing it. One damages a single attribute per row and expects the error
// code, the other spells the same 32-bit value in two ways.
class DrawableSerializationTest : public DrawableFixture {
 protected:
  // A drawable with a value in every field and a child.
  CDrawable* Sample() {
    // The values sit at the edges on purpose: a negative and the largest 32-bit coordinate, a
    // colour with its top bit set and a link_move of -1 would show a wrong sign or a narrowed
    // field.
    CDrawable* box = AddBox(nullptr, {-5, 20, 300, 2147483647});
    box->SetZ1(-3);
    box->SetLimits(1, 2, 3000, 4000);
    box->SetFg(0xFFFFFFFF);
    box->SetBg(0x00C0FFEE);
    box->SetLinkMove(-1);
    box->SetFlag(kDrawableSelectable, false);
    box->SetFlag(kDrawableKeepRatio, true);
    box->SetName("sample");
    // The child lets the tests see that nested instances travel with their parent.
    AddBox(box, {1, 2, 3, 4})->SetName("child");
    return box;
  }

  // Compares a drawable's own fields but not its children, so callers check GetCount and then pass
  // the child pair in themselves.
  static void ExpectSameGeometry(const CDrawable& copy, const CDrawable& original) {
    EXPECT_EQ(copy.GetRect(), original.GetRect());
    EXPECT_EQ(copy.GetZ1(), original.GetZ1());
    EXPECT_EQ(copy.GetZ2(), original.GetZ2());
    EXPECT_EQ(copy.GetMinWidth(), original.GetMinWidth());
    EXPECT_EQ(copy.GetMinHeight(), original.GetMinHeight());
    EXPECT_EQ(copy.GetMaxWidth(), original.GetMaxWidth());
    EXPECT_EQ(copy.GetMaxHeight(), original.GetMaxHeight());
    EXPECT_EQ(copy.GetFg(), original.GetFg());
    EXPECT_EQ(copy.GetBg(), original.GetBg());
    EXPECT_EQ(copy.GetLinkMove(), original.GetLinkMove());
    EXPECT_EQ(copy.GetFlags(), original.GetFlags());
    EXPECT_EQ(copy.GetName(), original.GetName());
  }
};

TEST_F(DrawableSerializationTest, TheBinaryRecordKeepsEveryField) {
  CDrawable* original = Sample();
  CMemFile file;
  CDataStream out;
  ASSERT_EQ(out.OpenFile(&file, CArchive::store, false, 4096), ERR_NONE);
  original->SerializeBinary(out);
  // The stream is closed before Detach takes the bytes, so that the record is complete when it is
  // examined.
  out.Close();
  const std::vector<unsigned char> bytes = file.Detach();
  // The record ends with the flags byte, after link_move.
  ASSERT_GE(bytes.size(), 5u);
  EXPECT_EQ(bytes.back(), original->GetFlags());
  // The four bytes before the flags are link_move. Its value of -1 is 0xFF in each byte, so the
  // check holds for either byte order.
  EXPECT_EQ(std::vector<unsigned char>(bytes.end() - 5, bytes.end() - 1),
            (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFF}));

  CMemFile source;
  source.Attach(bytes);
  CDataStream in;
  ASSERT_EQ(in.OpenFile(&source, CArchive::load, false, 4096), ERR_NONE);
  CDrawable* copy = AddBox(nullptr, {0, 0, 0, 0});
  copy->SerializeBinary(in);
  ExpectSameGeometry(*copy, *original);
  // This stops the test on a wrong count, since GetHead below needs a child to return.
  ASSERT_EQ(copy->GetCount(), 1);
  ExpectSameGeometry(*CDrawable::From(static_cast<CInstance*>(copy->GetHead())),
                     *CDrawable::From(static_cast<CInstance*>(original->GetHead())));
}

TEST_F(DrawableSerializationTest, TheXmlAttributesComeBeforeTheInstancesInTheirOrder) {
  CDrawable* original = Sample();
  const std::string body = XmlBody(*original);
  // Cutting at the first oid leaves just the drawable's own attributes. Coordinates and z values
  // are written signed, while colours and link_move are written unsigned, so the -1 from Sample
  // appears as 4294967295. The background colour comes before the foreground.
  EXPECT_EQ(body.substr(0, body.find(" oid=")),
            " x1=\"-5\" y1=\"20\" x2=\"300\" y2=\"2147483647\" z1=\"-3\" z2=\"0\" min_w=\"1\""
            " min_h=\"2\" max_w=\"3000\" max_h=\"4000\" bg_col=\"12648430\""
            " fg_col=\"4294967295\" link_move=\"4294967295\" flags=\"30\"");
  CDrawable* copy = AddBox(nullptr, {0, 0, 0, 0});
  ASSERT_EQ(ReadXmlBody(*copy, body), ERR_NONE);
  ExpectSameGeometry(*copy, *original);
  ASSERT_EQ(copy->GetCount(), 1);
  ExpectSameGeometry(*CDrawable::From(static_cast<CInstance*>(copy->GetHead())),
                     *CDrawable::From(static_cast<CInstance*>(original->GetHead())));
}

TEST_F(DrawableSerializationTest, XmlGeometryOutOfOrderOrWithoutANumberIsRefused) {
  const std::string good =
      " x1=\"0x10\" y1=\"-2\" x2=\"30\" y2=\"40\" z1=\"0\" z2=\"0\" min_w=\"0\" min_h=\"0\""
      " max_w=\"20000\" max_h=\"20000\" bg_col=\"0\" fg_col=\"16777215\" link_move=\"2\""
      " flags=\"31\" oid=\"9\" version=\"0\" name=\"n\" icon=\"0\">";
  struct Case {
    const char* what;
    std::string from, to;
    error_t error;
  } cases[] = {
      {"as written", "", "", ERR_NONE},
      {"y1 before x1", " x1=\"0x10\" y1=\"-2\"", " y1=\"-2\" x1=\"0x10\"", ERR_INVALID_XML},
      {"flags missing", " flags=\"31\"", "", ERR_INVALID_XML},
      {"bg after fg", " bg_col=\"0\" fg_col=\"16777215\"", " fg_col=\"16777215\" bg_col=\"0\"",
       ERR_INVALID_XML},
      {"a word for a number", "x2=\"30\"", "x2=\"wide\"", ERR_INVALID_XML},
      {"an empty colour", "fg_col=\"16777215\"", "fg_col=\"\"", ERR_INVALID_XML},
      {"a sign alone", "flags=\"31\"", "flags=\"-\"", ERR_INVALID_XML},
      // Numbers that no 32-bit field holds are refused where they would wrap.
      {"x1 past 32 bits", "x1=\"0x10\"", "x1=\"999999999999\"", ERR_INVALID_XML},
      {"x1 past 32 bits in hexadecimal", "x1=\"0x10\"", "x1=\"0x100000010\"", ERR_INVALID_XML},
      {"y1 below 32 bits", "y1=\"-2\"", "y1=\"-2147483649\"", ERR_INVALID_XML},
      {"a colour past 32 bits", "fg_col=\"16777215\"", "fg_col=\"4294967296\"",
       ERR_INVALID_XML},
      {"flags below 32 bits", "flags=\"31\"", "flags=\"-4294967265\"", ERR_INVALID_XML},
  };
  // Several out-of-range rows would look valid if they wrapped: 0x100000010 would become 0x10,
  // 4294967296 would become 0, and -4294967265 would become 31, the very value it replaces. The
  // expected error therefore proves that the range is checked before narrowing.
  for (const Case& c : cases) {
    std::string body = good;
    // The from text must occur in good exactly as spelled, because replace throws when find
    // returns npos.
    if (!c.from.empty()) body.replace(body.find(c.from), c.from.size(), c.to);
    CDrawable* copy = AddBox(nullptr, {0, 0, 0, 0});
    EXPECT_EQ(ReadXmlBody(*copy, body), c.error) << c.what;
    if (c.error == ERR_NONE) {
      // The hexadecimal 0x10 is read as 16, so both number bases are accepted in a coordinate.
      EXPECT_EQ(copy->GetRect(), (CIntRect{16, -2, 30, 40}));
    }
  }
}

// Both spellings of a 32-bit number read as the same value, at either end of the range.
TEST_F(DrawableSerializationTest, XmlNumbersReadInTheirSignedOrUnsignedSpelling) {
  const std::string body =
      " x1=\"X1\" y1=\"Y1\" x2=\"30\" y2=\"40\" z1=\"0\" z2=\"0\" min_w=\"0\" min_h=\"0\""
      " max_w=\"20000\" max_h=\"20000\" bg_col=\"0\" fg_col=\"0\" link_move=\"2\""
      " flags=\"31\" oid=\"9\" version=\"0\" name=\"n\" icon=\"0\">";
  // An unsigned spelling above the signed maximum stands for the value 2^32 lower: 4294967287 -
  // 4294967296 = -9, and 2147483648 becomes INT32_MIN.
  const struct {
    const char* x1;
    const char* y1;
    CIntRect rect;
  } cases[] = {
      {"-9", "4294967287", {-9, -9, 30, 40}},
      {"-2147483648", "2147483648", {INT32_MIN, INT32_MIN, 30, 40}},
      {"4294967295", "0xFFFFFFFF", {-1, -1, 30, 40}},
  };
  for (const auto& c : cases) {
    std::string text = body;
    // The search is case sensitive, so it finds the capital X1 placeholder and passes over the
    // attribute name x1.
    text.replace(text.find("X1"), 2, c.x1);
    text.replace(text.find("Y1"), 2, c.y1);
    CDrawable* copy = AddBox(nullptr, {0, 0, 0, 0});
    ASSERT_EQ(ReadXmlBody(*copy, text), ERR_NONE) << c.x1 << " " << c.y1;
    EXPECT_EQ(copy->GetRect(), c.rect) << c.x1 << " " << c.y1;
  }
}

}  // namespace
}  // namespace zarn
