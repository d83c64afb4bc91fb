// Diagrams: the background colour in the binary record and the XML element, and the
// renumbering of z values on both writing and reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawableFixture.h"
#include "base/DataStream.h"
#include "diagram/Diagram.h"
#include "diagram/Drawable.h"
#include "platform/MemFile.h"
#include "support/XmlElementBody.h"

namespace zarn {
namespace {

using testing::DrawableFixture;
using testing::ReadXmlBody;
using testing::XmlBody;

// The fixture builds one small diagram, writes and reads it in both formats, and reads back the
// three z values that the tests compare.
class DiagramSerializationTest : public DrawableFixture {
 protected:
  // The diagram's boxes with z values 7, 12 and 40, one of them nested.
  void Populate(CDiagram& into) {
    // The colour's four bytes all differ, so their order in the binary record can be checked.
    into.SetBackgroundColour(0x00123456);
    CDrawable* first = AddBox(&into, {0, 0, 10, 10});
    first->SetZ1(40);
    AddBox(first, {1, 1, 5, 5})->SetZ1(7);
    AddBox(&into, {20, 20, 30, 30})->SetZ1(12);
  }
  std::unique_ptr<CDiagram> Fresh() {
    return std::make_unique<CDiagram>(diagram->GetMetaType(), nullptr, nullptr, &owner);
  }
  // z1 of the first child, of its child, and of the second child.
  static std::vector<std::int32_t> Zs(CDiagram& of) {
    // Relies on the shape that Populate builds: two top-level boxes, the first with one child.
    // With any other shape the head or tail would be a different drawable or none.
    auto* first = CDrawable::From(static_cast<CInstance*>(of.GetHead()));
    auto* nested = CDrawable::From(static_cast<CInstance*>(first->GetHead()));
    auto* second = CDrawable::From(static_cast<CInstance*>(of.GetTail()));
    return {first->GetZ1(), nested->GetZ1(), second->GetZ1()};
  }

  // Takes the writing step as a callable, so that a test can store either the diagram's whole
  // record or one put together by hand.
  template <typename Write>
  static std::vector<unsigned char> Binary(Write write) {
    CMemFile file;
    CDataStream out;
    EXPECT_EQ(out.OpenFile(&file, CArchive::store, false, 4096), ERR_NONE);
    write(out);
    // Closed before the bytes are taken, so that whatever the stream still holds reaches the file
    // first.
    out.Close();
    return file.Detach();
  }
  static void ReadBinary(CDiagram& into, const std::vector<unsigned char>& bytes) {
    CMemFile source;
    source.Attach(bytes);
    CDataStream in;
    // A failed ASSERT leaves only this helper. The calling test goes on with a diagram that was
    // not read, and its own checks then fail too.
    ASSERT_EQ(in.OpenFile(&source, CArchive::load, false, 4096), ERR_NONE);
    into.SerializeBinary(in);
  }
};

TEST_F(DiagramSerializationTest, TheBinaryRecordRenumbersThenEndsWithTheBackground) {
  Populate(*diagram);
  const std::vector<unsigned char> bytes =
      Binary([&](CDataStream& out) { diagram->SerializeBinary(out); });
  // Writing renumbers the diagram being written, not just the record: 40, 7 and 12 become 2, 0 and
  // 1.
  EXPECT_EQ(Zs(*diagram), (std::vector<std::int32_t>{2, 0, 1}));
  // Guards the step back of four bytes from the end on the next check, which a shorter record
  // would not allow.
  ASSERT_GE(bytes.size(), 4u);
  // The colour is the last integer, stored low byte first: 0x00123456 ends the record as 56 34 12
  // 00.
  EXPECT_EQ(std::vector<unsigned char>(bytes.end() - 4, bytes.end()),
            (std::vector<unsigned char>{0x56, 0x34, 0x12, 0x00}));

  std::unique_ptr<CDiagram> copy = Fresh();
  ReadBinary(*copy, bytes);
  EXPECT_EQ(copy->GetBackgroundColour(), 0x00123456u);
  EXPECT_EQ(Zs(*copy), (std::vector<std::int32_t>{2, 0, 1}));
}

TEST_F(DiagramSerializationTest, ReadingTheBinaryRecordRenumbersWhatItHolds) {
  // As a file holds it when it was not renumbered: the document part as it stands.
  Populate(*diagram);
  const std::vector<unsigned char> bytes = Binary([&](CDataStream& out) {
    // The qualified call skips CDiagram's own version, and with it the renumbering and the colour,
    // so 40, 7 and 12 are stored as they are. The colour is then added by hand to complete the
    // record, and the copy's 2, 0, 1 must come from reading.
    diagram->CDocumentInstance::SerializeBinary(out);
    out.WriteInt(0x00ABCDEF);
  });
  std::unique_ptr<CDiagram> copy = Fresh();
  ReadBinary(*copy, bytes);
  EXPECT_EQ(copy->GetBackgroundColour(), 0x00ABCDEFu);
  EXPECT_EQ(Zs(*copy), (std::vector<std::int32_t>{2, 0, 1}));
}

TEST_F(DiagramSerializationTest, TheXmlElementPutsTheBackgroundFirstAndRenumbers) {
  Populate(*diagram);
  const std::string body = XmlBody(*diagram);
  // Everything before the counter must be the colour alone, written in decimal: 0x123456 is
  // 1193046.
  EXPECT_EQ(body.substr(0, body.find(" next_oid=")), " bg_colour=\"1193046\"");
  EXPECT_EQ(Zs(*diagram), (std::vector<std::int32_t>{2, 0, 1}));
  std::unique_ptr<CDiagram> copy = Fresh();
  ASSERT_EQ(ReadXmlBody(*copy, body), ERR_NONE);
  EXPECT_EQ(copy->GetBackgroundColour(), 0x00123456u);
  EXPECT_EQ(Zs(*copy), (std::vector<std::int32_t>{2, 0, 1}));
}

TEST_F(DiagramSerializationTest, ReadingTheXmlElementRenumbersAndWantsTheBackgroundFirst) {
  Populate(*diagram);
  std::string stored = XmlBody(*diagram);
  // Put the values of an element that was not renumbered back in.
  for (const auto& [from, to] : {std::pair{"z1=\"2\"", "z1=\"40\""}, {"z1=\"0\"", "z1=\"7\""},
                                 {"z1=\"1\"", "z1=\"12\""}})
    stored.replace(stored.find(from), std::string(from).size(), to);
  const std::string colour = " bg_colour=\"1193046\"";
  const std::size_t nextOid = stored.find(" next_oid=");
  // Starts with the blank before next_oid, so the search for the next blank from position 1 finds
  // the end of that attribute. The second case puts the colour in there.
  const std::string rest = stored.substr(nextOid);
  const struct {
    const char* what;
    std::string body;
    error_t error;
  } cases[] = {
      {"as stored", stored, ERR_NONE},
      {"colour after the counter",
       rest.substr(0, rest.find(' ', 1)) + colour + rest.substr(rest.find(' ', 1)),
       ERR_INVALID_XML},
      {"no colour", rest, ERR_INVALID_XML},
      {"a word for the colour", " bg_colour=\"grey\"" + rest, ERR_INVALID_XML},
  };
  for (const auto& c : cases) {
    std::unique_ptr<CDiagram> copy = Fresh();
    EXPECT_EQ(ReadXmlBody(*copy, c.body), c.error) << c.what;
    // The z values are compared only after a successful read; for the refused bodies the error
    // code is all that is checked.
    if (c.error == ERR_NONE) {
      EXPECT_EQ(Zs(*copy), (std::vector<std::int32_t>{2, 0, 1}));
    }
  }
}

}  // namespace
}  // namespace zarn
