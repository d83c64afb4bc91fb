// Links: the binary record and the XML element with points and decorators, the refusal of
// damaged point and decorator counts and of attributes out of order, and finding the ends
// again after a read.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DrawableStreams.h"
#include "LinkFixture.h"
#include "base/DataStream.h"
#include "base/XmlStream.h"
#include "diagram/Diagram.h"
#include "diagram/Link.h"
#include "model/OidIndex.h"
#include "platform/MemFile.h"
#include "support/XmlElementBody.h"

namespace zarn {
namespace {

using testing::LinkFixture;
using testing::LoadBinary;
using testing::StoredBinary;
using testing::ReadXmlBody;
using testing::XmlBody;

// What a stored link record holds after its drawable part.
struct Record {
  // The points are stored as one flat run of x, y pairs, so the default is two points, (100, 200)
  // and (300, 400), the fewest a link may have.
  std::vector<std::uint32_t> coordinates{100, 200, 300, 400};
  std::int32_t sourceCount = 0;
  std::int32_t destinationCount = 0;
  // An oid of zero resolves to the diagram itself as the end.
  std::uint32_t sourceOid = 0;
  std::uint32_t destinationOid = 0;
};

class LinkSerializationTest : public LinkFixture {
 protected:
  // A link with a value in every field of its own.
  CLink* Sample() {
    box = AddBox(nullptr, {0, 0, 100, 100});
    other = AddBox(nullptr, {5000, 0, 5100, 100});
    // One coordinate is negative, and below each end has a different flag off, so that a lost sign
    // or swapped flags show up in the comparison.
    CLink* link = AddLink({{50, 50}, {-7, 4000}, {5050, 50}}, box, other);
    link->SetEndFlag(LinkEnd::kSource, LinkEndFlag::kStick, false);
    link->SetEndFlag(LinkEnd::kDestination, LinkEndFlag::kRestrict, false);
    link->SetLineWidth(3);
    link->SetStyles(2, 0x11, 4);
    link->AddDecorator(1, DECOR_ARROW, 25, 12, 3);
    link->AddDecorator(1 | 2, DECOR_DOT, 20, 10, 0);
    link->AddDecorator(0, DECOR_CROW, 30, 40, 0);
    return link;
  }

  // The ends are not compared, since a read yields just their oids; the tests check them after
  // ResolveEnds.
  static void ExpectSameLink(const CLink& copy, const CLink& original) {
    EXPECT_EQ(copy.GetPoints(), original.GetPoints());
    EXPECT_EQ(copy.GetRect(), original.GetRect());
    EXPECT_EQ(copy.GetLength(), original.GetLength());
    EXPECT_EQ(copy.GetLineWidth(), original.GetLineWidth());
    int a[3], b[3];
    copy.GetStyles(a[0], a[1], a[2]);
    original.GetStyles(b[0], b[1], b[2]);
    EXPECT_EQ(std::vector<int>(a, a + 3), std::vector<int>(b, b + 3));
    for (LinkEnd end : {LinkEnd::kSource, LinkEnd::kDestination}) {
      for (LinkEndFlag flag : {LinkEndFlag::kStick, LinkEndFlag::kRestrict})
        EXPECT_EQ(copy.GetEndFlag(end, flag), original.GetEndFlag(end, flag));
    }
    for (bool sourceEnd : {true, false}) {
      const auto& got = copy.GetDecorators(sourceEnd);
      const auto& want = original.GetDecorators(sourceEnd);
      // On different sizes ASSERT_EQ returns from this helper, which keeps the loop from indexing
      // past the shorter list.
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i]->GetStyle(), want[i]->GetStyle());
        EXPECT_EQ(got[i]->GetLength(), want[i]->GetLength());
        EXPECT_EQ(got[i]->GetWidth(), want[i]->GetWidth());
        EXPECT_EQ(got[i]->GetGap(), want[i]->GetGap());
        EXPECT_EQ(got[i]->IsCentre(), want[i]->IsCentre());
      }
    }
  }

  // A record with the drawable part of a plain new link and the given fields after it.
  std::vector<unsigned char> Crafted(const Record& record) {
    auto pattern = std::make_unique<CLink>(&lineType, diagram.get(), &owner);
    CMemFile file;
    CDataStream out;
    EXPECT_EQ(out.OpenFile(&file, CArchive::store, false, 4096), ERR_NONE);
    // The qualified call skips the link's own override and writes just the drawable part. The
    // fields after it are written by hand in the order the link reads them, counts before
    // coordinates and oids last.
    pattern->CDrawable::SerializeBinary(out);
    out.WriteInt(record.sourceCount);
    out.WriteInt(record.destinationCount);
    out.WriteDwordArray(record.coordinates);
    for (int i = 0; i < 4; ++i) out.WriteByte(1);
    for (int i = 0; i < 4; ++i) out.WriteInt(1);
    out.WriteInt(static_cast<std::int32_t>(record.sourceOid));
    out.WriteInt(static_cast<std::int32_t>(record.destinationOid));
    // Closing flushes what the stream still buffers into the file, so it must come before Detach
    // takes the bytes.
    out.Close();
    return file.Detach();
  }

  // A new link in the diagram to read into, with a decorator the read must clear.
  CLink* Target() {
    CLink* link = AddLink({{0, 0}, {1, 1}});
    link->AddDecorator(0, DECOR_I, 5, 5, 5);
    return link;
  }

  CDrawable* box = nullptr;
  CDrawable* other = nullptr;
};

TEST_F(LinkSerializationTest, TheBinaryRecordKeepsPointsDecoratorsFlagsStylesAndEnds) {
  CLink* original = Sample();
  CLink* copy = Target();
  ASSERT_EQ(LoadBinary(*copy, StoredBinary(*original)), ERR_NONE);
  // Reading leaves the ends null with just their oids kept; ResolveEnds later turns these into
  // shapes of the diagram.
  EXPECT_EQ(copy->GetLinkSource(), nullptr);
  EXPECT_EQ(copy->GetStoredOid(LinkEnd::kSource), box->GetOid());
  EXPECT_EQ(copy->GetStoredOid(LinkEnd::kDestination), other->GetOid());
  copy->ResolveEnds(0);
  EXPECT_EQ(copy->GetLinkSource(), box);
  EXPECT_EQ(copy->GetLinkDestination(), other);
  ExpectSameLink(*copy, *original);
}

TEST_F(LinkSerializationTest, TheXmlElementKeepsTheSameWithPointLinesAndDecoratorElements) {
  CLink* original = Sample();
  const std::string body = XmlBody(*original);
  // The text before x1 is compared whole, because the reader refuses attributes out of order.
  // Styles are written in decimal, so 0x11 appears as 17.
  EXPECT_EQ(body.substr(0, body.find(" x1=")),
            " s_restrict=\"1\" d_restrict=\"0\" s_stick=\"0\" d_stick=\"1\" width=\"3\""
            " linestyle=\"2\" sourcestyle=\"17\" deststyle=\"4\" Source=\"" +
                std::to_string(box->GetOid()) + "\" Dest=\"" + std::to_string(other->GetOid()) +
                "\"");
  // Coordinates are written as unsigned 32-bit numbers: -7 becomes 4294967296 - 7 = 4294967289.
  // The full comparison below shows that reading restores the sign.
  EXPECT_NE(body.find("\n  <POINT x=\"4294967289\" y=\"4000\"/>\n"), std::string::npos);
  EXPECT_NE(
      body.find("<s_decor style=\"6\" length=\"20\" width=\"10\" gap=\"0\" is_centre=\"1\"/>"),
      std::string::npos);
  EXPECT_LT(body.find("<s_decor"), body.find("<d_decor"));
  CLink* copy = Target();
  ASSERT_EQ(ReadXmlBody(*copy, body), ERR_NONE);
  copy->ResolveEnds(0);
  EXPECT_EQ(copy->GetLinkSource(), box);
  EXPECT_EQ(copy->GetLinkDestination(), other);
  ExpectSameLink(*copy, *original);
}

TEST_F(LinkSerializationTest, XmlWithAttributesOutOfOrderOrFewerThanTwoPointsIsRefused) {
  const std::string good = XmlBody(*Sample());
  // These strings must match the written text to the last space, as the edits look them up
  // literally.
  const std::string secondPoint = "  <POINT x=\"4294967289\" y=\"4000\"/>\n";
  const std::string lastPoint = "  <POINT x=\"5050\" y=\"50\"/>\n";
  const std::string firstPoint = "  <POINT x=\"50\" y=\"50\"/>\n";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> edits;
    error_t error;
  } cases[] = {
      {"as written", {}, ERR_NONE},
      {"d_restrict first",
       {{" s_restrict=\"1\" d_restrict=\"0\"", " d_restrict=\"0\" s_restrict=\"1\""}},
       ERR_INVALID_XML},
      {"no Dest", {{" Dest=", " Target="}}, ERR_INVALID_XML},
      {"two points", {{secondPoint, ""}}, ERR_NONE},
      {"one point", {{secondPoint, ""}, {lastPoint, ""}}, ERR_INVALID_XML},
      {"no points", {{secondPoint, ""}, {lastPoint, ""}, {firstPoint, ""}}, ERR_INVALID_XML},
      {"a point without y", {{" y=\"4000\"", ""}}, ERR_INVALID_XML},
  };
  for (const Case& c : cases) {
    std::string body = good;
    for (const auto& [from, to] : c.edits) {
      // An edit that finds nothing would leave the body intact and test nothing, so it ends the
      // test here.
      ASSERT_NE(body.find(from), std::string::npos) << c.what;
      body.replace(body.find(from), from.size(), to);
    }
    EXPECT_EQ(ReadXmlBody(*Target(), body), c.error) << c.what;
  }
}

TEST_F(LinkSerializationTest, StoredDecoratorsAreKeptAsTheyAreAndANegativeWidthAddsNoMargin) {
  std::string body = XmlBody(*AddLink({{100, 100}, {300, 100}}));
  // The element goes in at the last blank line of the body. Its odd values come back as stored,
  // except that is_centre 7 is read as true.
  body.insert(body.rfind("\n\n"),
              "\n<d_decor style=\"99\" length=\"0\" width=\"-40\" gap=\"-5\" is_centre=\"7\"/>");
  CLink* copy = Target();
  ASSERT_EQ(ReadXmlBody(*copy, body), ERR_NONE);
  ASSERT_EQ(copy->GetDecorators(false).size(), 1u);
  const CLinkDecorator& stored = *copy->GetDecorators(false)[0];
  EXPECT_EQ(stored.GetStyle(), 99);
  EXPECT_EQ(stored.GetWidth(), -40);
  EXPECT_EQ(stored.GetGap(), -5);
  EXPECT_TRUE(stored.IsCentre());
  EXPECT_EQ(copy->GetRect(), (CIntRect{100, 100, 300, 100}));
}

TEST_F(LinkSerializationTest, DamagedPointAndDecoratorCountsAreFormatErrors) {
  struct Case {
    const char* what;
    // Braces fill the record from its first field on, and whatever is left out keeps its default:
    // an empty pair is a good record, while an inner empty pair means no coordinates at all.
    Record record;
    error_t error;
  } cases[] = {
      {"two points", {}, ERR_NONE},
      {"one point", {{1, 2}}, ERR_INVALID_FILE_FORMAT},
      {"no point", {{}}, ERR_INVALID_FILE_FORMAT},
      {"an odd number of coordinates", {{1, 2, 3, 4, 5}}, ERR_INVALID_FILE_FORMAT},
      {"a negative source count", {{1, 2, 3, 4}, -1}, ERR_INVALID_FILE_FORMAT},
      {"a negative destination count", {{1, 2, 3, 4}, 0, -2147483647 - 1},
       ERR_INVALID_FILE_FORMAT},
  };
  for (const Case& c : cases) {
    CLink* link = Target();
    EXPECT_EQ(LoadBinary(*link, Crafted(c.record)), c.error) << c.what;
    // A refused record must still leave the link with at least two points, the number it has from
    // construction on.
    EXPECT_GE(link->GetPointCount(), 2) << c.what;
  }
  // A count beyond the stored decorators runs into the end of the data.
  Record beyond;
  // The count itself is not refused, being positive; the reader then takes the following bytes for
  // decorators until the data runs out, which throws instead of returning an error code.
  beyond.sourceCount = 1000;
  EXPECT_THROW(LoadBinary(*Target(), Crafted(beyond)), CArchiveException);
}

TEST_F(LinkSerializationTest, EndsAreFoundOnTheirOwnAndOnlyAmongTheDiagramsShapes) {
  Sample();
  CLink* elsewhere = AddLink({{0, 0}, {10, 10}});
  CDrawable* label = AddBox(elsewhere, {0, 0, 10, 10});
  // Flag 2 makes ResolveEnds match old oids. A lookup of 900 finds box with the flag and nothing
  // without it, and the current oid of other finds nothing while the flag is set.
  box->SetOldOid(900);
  CInstance* const theDiagram = diagram.get();
  struct Case {
    const char* what;
    std::uint32_t sourceOid, destinationOid;
    int flags;
    CInstance* source;
    // An oid that is zero, unknown, or belongs to the diagram, a link or a link's label gives the
    // diagram, so an end that cannot be found is still not null after resolving.
    CInstance* destination;
  } cases[] = {
      {"both found", box->GetOid(), other->GetOid(), 0, box, other},
      {"a zero source", 0, other->GetOid(), 0, theDiagram, other},
      {"a zero destination", box->GetOid(), 0, 0, box, theDiagram},
      {"not found", 4000000, box->GetOid(), 0, theDiagram, box},
      {"the diagram itself", theDiagram->GetOid(), box->GetOid(), 0, theDiagram, box},
      {"a link", elsewhere->GetOid(), box->GetOid(), 0, theDiagram, box},
      {"a link's label", box->GetOid(), label->GetOid(), 0, box, theDiagram},
      {"by old oid", 900, other->GetOid(), 2, box, theDiagram},
      {"an old oid by oid", 900, other->GetOid(), 0, theDiagram, other},
  };
  for (const Case& c : cases) {
    CLink* link = Target();
    Record record;
    record.sourceOid = c.sourceOid;
    record.destinationOid = c.destinationOid;
    ASSERT_EQ(LoadBinary(*link, Crafted(record)), ERR_NONE) << c.what;
    EXPECT_EQ(link->ResolveEnds(c.flags), 0);
    EXPECT_EQ(link->GetLinkSource(), c.source) << c.what;
    EXPECT_EQ(link->GetLinkDestination(), c.destination) << c.what;
    // ResolveEnds uses up the stored oids, found or not. A later call therefore sees zeros, yet it
    // does not fall back to the diagram for ends that are already set.
    EXPECT_EQ(link->GetStoredOid(LinkEnd::kSource), 0u) << c.what;
    EXPECT_EQ(link->GetStoredOid(LinkEnd::kDestination), 0u) << c.what;
    // Resolving again, as a later refresh does, keeps what was found.
    link->ResolveEnds(c.flags);
    EXPECT_EQ(link->GetLinkSource(), c.source) << c.what;
  }

  // A link that is not directly in its diagram is not found when its ends go: it keeps none.
  auto nested = std::make_unique<CLink>(&lineType, box, &owner);
  Record record;
  record.sourceOid = other->GetOid();
  record.destinationOid = other->GetOid();
  ASSERT_EQ(LoadBinary(*nested, Crafted(record)), ERR_NONE);
  nested->ResolveEnds(0);
  EXPECT_EQ(nested->GetLinkSource(), theDiagram);
  EXPECT_EQ(nested->GetLinkDestination(), theDiagram);
}

// Inside a resolution pass the ends come from the pass's index of the whole project; an oid
// that the index finds outside the diagram first (repeated elsewhere) is still looked for in
// the diagram.
TEST_F(LinkSerializationTest, EndsFoundThroughAPassAreTheDiagramsOwn) {
  Sample();
  CDiagram elsewhere(diagram->GetMetaType(), nullptr, nullptr, &owner);
  // This diagram carries box's oid and goes first in the walk, so a lookup by that oid meets it
  // before box.
  elsewhere.SetOid(box->GetOid());
  std::vector<COidIndex::Entry> walk{{box->GetOid(), &elsewhere}};
  // std::function gives the lambda a name it can call itself by, to go down through the children
  // depth first.
  const std::function<void(CInstance&)> list = [&](CInstance& instance) {
    walk.emplace_back(instance.GetOid(), &instance);
    // The loop has no step of its own, as GetNextChild moves position on and leaves it null after
    // the last child.
    for (POSITION position = instance.GetHeadPosition(); position;)
      list(*instance.GetNextChild(position));
  };
  list(*diagram);
  CInstance* const theDiagram = diagram.get();
  const struct {
    const char* what;
    std::uint32_t oid;
    CInstance* found;
  } cases[] = {
      {"repeated before the diagram", box->GetOid(), box},
      {"only in the diagram", other->GetOid(), other},
      {"nowhere", 4000000, theDiagram},
  };
  // The pass lasts until the end of the test, so each ResolveEnds below runs inside it. The walk
  // is filled first since the pass is built from it.
  CResolvePassScope pass(*diagram, walk);
  for (const auto& c : cases) {
    CLink* link = Target();
    Record record;
    record.sourceOid = c.oid;
    record.destinationOid = c.oid;
    ASSERT_EQ(LoadBinary(*link, Crafted(record)), ERR_NONE) << c.what;
    link->ResolveEnds(0);
    EXPECT_EQ(link->GetLinkSource(), c.found) << c.what;
    EXPECT_EQ(link->GetLinkDestination(), c.found) << c.what;
  }
}

}  // namespace
}  // namespace zarn
