// Nodes: the type's shape and style, drawing with the shape or the own bitmap, the outline, the
// image files and their error numbers, an unknown shape name, and the stored forms with the
// bitmap flag, read back from the project and XML files.
#include "diagram/Node.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ListNodeFixture.h"
#include "support/BmpBytes.h"
#include "support/PictureBytes.h"
#include "support/RecordingDC.h"

namespace zarn::testing {
namespace {

// The tests judge a node by the figures and stretches a recording device receives, by the error
// numbers of its image calls and by what a reopened diagram holds. Each test has its own device
// and its own folder under /tmp; File puts bytes there and returns the path that LoadImage is then
// given. The storage tests write the diagram, read it into a second one and compare the nodes of
// both. The device keeps its records from one Draw to the next, so a test clears them or counts on
// from the earlier ones.
constexpr int kSolidFill = SHAPE_SOLID | SHAPE_FILL;

class NodeTest : public ListNodeFixture {
 protected:
  NodeTest() : dc(254) {
    // In this mode, with 254 passed to the device, a rectangle is recorded with the node's own
    // numbers at zoom 1: {10, 20, 110, 80} comes back as (10, 20) and (110, 80).
    dc.SetMapMode(MM_LOMETRIC);
    // mkdtemp writes the final name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/zarn-node-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  ~NodeTest() override { std::filesystem::remove_all(folder); }

  std::string File(const std::string& name, const std::vector<unsigned char>& bytes) const {
    const std::string path = folder + "/" + name;
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before the path is returned. An existing file of that name is emptied first, and an empty
    // vector leaves an empty file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // A node that shows a 3 by 1 picture of its own.
  CNode& NodeWithImage(const CIntRect& rect = {10, 20, 110, 80}) {
    CNode& node = AddNode(rect);
    EXPECT_EQ(node.LoadImage(File("three.png", MakePng(3, 1, {0xFF0000, 0x00FF00, 0x0000FF}))),
              ERR_NONE);
    return node;
  }
  // Follows the image pointer unchecked, so the node must have an image; the loops below assert
  // IsImage before they call it.
  static CSize SizeOf(const CNode& node) { return node.GetImage()->GetDimensions(); }

  RecordingDC dc;
  std::string folder;
};

TEST_F(NodeTest, ANewNodeTakesItsTypesShapeAndStyleWhichItsRowsRead) {
  CNode& node = AddNode({0, 0, 100, 100});
  EXPECT_EQ(node.GetShape(), box);
  EXPECT_EQ(node.GetNodeShape(), box);
  EXPECT_EQ(node.GetStyleWord(), kSolidFill);
  EXPECT_FALSE(node.IsImage());
  CScriptValue value;
  ASSERT_EQ(node.GetPropertyValue("Shape", value), ERR_NONE);
  // The row gives the shape's name, where GetShape gives the pointer.
  EXPECT_STREQ(value.GetString(), "Box");
  ASSERT_EQ(node.GetPropertyValue("IsImage", value), ERR_NONE);
  EXPECT_EQ(value.GetInteger(), 0);
  // The IsImage row follows the node's present state: the same query gives 0 before this load and
  // 1 after it.
  node.LoadImage(File("one.png", MakePng(1, 1, {0})));
  ASSERT_EQ(node.GetPropertyValue("IsImage", value), ERR_NONE);
  EXPECT_EQ(value.GetInteger(), 1);
}

TEST_F(NodeTest, PointsArePlacedOnTheEllipseOfAShapeWhoseOutlineIsElliptic) {
  CNode& node = AddNode({100, 100, 400, 300});
  CShape oval("Oval", 0);
  for (CShape* shape : {box, &oval}) {
    node.SetShape(shape);
    // PlaceOnBorder overwrites both coordinates, so each pass starts again from the centre of the
    // node, (250, 200).
    std::int32_t x = 250, y = 200;
    node.PlaceOnBorder(x, y, 550, 500, false);
    // For the box, the line from (250, 200) towards (550, 500) runs at 45 degrees and meets the
    // bottom edge y = 300 at x = 350, before it could reach the right edge at 400. The oval yields
    // a different point for the same line.
    EXPECT_EQ(x, shape == box ? 350 : 321) << shape->GetName();
    EXPECT_EQ(y, shape == box ? 300 : 293) << shape->GetName();
  }
  // oval is a local that ends with this test, while the node lives on in the diagram until the
  // fixture is torn down, so the node must let go of the pointer here.
  node.SetShape(nullptr);
}

TEST_F(NodeTest, ANodeDrawsItsShapeInItsColoursOrElseItsOwnBitmapStretchedOverIt) {
  CNode& node = AddNode({10, 20, 110, 80});
  node.SetFg(0x00FF00);
  node.SetBg(0x0000FF);
  node.Draw(dc, 1.0f, 0, 0);
  ASSERT_EQ(dc.figures.size(), 1u);
  EXPECT_EQ(dc.figures[0].kind, DeviceFigure::Kind::kRectangle);
  EXPECT_EQ(dc.figures[0].points, (std::vector<CPoint>{{10, 20}, {110, 80}}));
  // The value given to SetBg ends up in the pen and the one given to SetFg in the brush.
  EXPECT_EQ(dc.figures[0].pen.GetColour(), 0x0000FFu);
  EXPECT_EQ(dc.figures[0].brush.GetColour(), 0x00FF00u);
  EXPECT_TRUE(dc.stretches.empty());

  // At zoom 0.74 the picture starts at (7.4, 14.8) and is 74 by 44.4 units.
  ASSERT_EQ(node.LoadImage(File("two.png", MakePng(2, 1, {0xFF0000, 0x0000FF}))), ERR_NONE);
  dc.figures.clear();
  node.Draw(dc, 0.74f, 0, 0);
  EXPECT_TRUE(dc.figures.empty());
  ASSERT_EQ(dc.stretches.size(), 1u);
  // Fractions are cut off, not rounded: 14.8 becomes 14, where rounding would give 15.
  EXPECT_EQ(dc.stretches[0].destination.origin, (CPoint{7, 14}));
  EXPECT_EQ(dc.stretches[0].destination.extent, (CSize{74, 44}));

  node.SetFlag(kDrawableVisible, false);
  node.Draw(dc, 1.0f, 0, 0);
  // The records were not cleared, so a count still at 1 means the hidden node added nothing.
  EXPECT_EQ(dc.stretches.size(), 1u);
}

TEST_F(NodeTest, TheOutlineIsADashedRectangleWithAnImageOrElseTheShapeInDashes) {
  CNode& shaped = AddNode({10, 20, 110, 80});
  // The outline goes into the rectangle passed in, not into the node's own, which stays at {10,
  // 20, 110, 80}.
  shaped.DrawOutline(dc, 1.0f, {30, 40, 130, 100});
  ASSERT_EQ(dc.figures.size(), 1u);
  EXPECT_EQ(dc.figures[0].points, (std::vector<CPoint>{{30, 40}, {130, 100}}));
  EXPECT_EQ(dc.figures[0].pen.GetStyle(), PS_DASH);
  EXPECT_EQ(dc.figures[0].brush.GetKind(), CBrush::Kind::kHollow);  // no fill in an outline
  EXPECT_EQ(dc.GetCurrentPen(), GetStockPen(NULL_PEN));

  CNode& pictured = NodeWithImage();
  dc.figures.clear();
  // The first outline left NULL_PEN selected. Without another pen selected here, the last check
  // would hold even if the second outline left the pen alone.
  dc.SelectStockObject(BLACK_PEN);
  pictured.DrawOutline(dc, 1.0f, {30, 40, 130, 100});
  ASSERT_EQ(dc.figures.size(), 1u);
  EXPECT_EQ(dc.figures[0].kind, DeviceFigure::Kind::kRectangle);
  EXPECT_EQ(dc.figures[0].points, (std::vector<CPoint>{{30, 40}, {130, 100}}));
  EXPECT_EQ(dc.figures[0].pen.GetStyle(), PS_DASH);
  EXPECT_EQ(dc.figures[0].bkMode, TRANSPARENT);
  EXPECT_EQ(dc.GetCurrentPen(), GetStockPen(NULL_PEN));
}

TEST_F(NodeTest, AFailedLoadKeepsTheImageTheNodeHadAndReturnsTheLoadersNumber) {
  CNode& node = NodeWithImage();
  struct Case {
    std::string path;
    // A file that cannot be opened and one that opens without holding a picture give different
    // numbers; an empty file counts as the second kind.
    error_t result;
  } cases[] = {
      {folder + "/missing.png", ERR_CANT_OPEN_FILE},
      {File("archive.bmp", {'P', 'K', 3, 4, 0, 0, 0, 0}), ERR_BAD_IMAGE_FORMAT},
      {File("empty.png", {}), ERR_BAD_IMAGE_FORMAT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(node.LoadImage(c.path), c.result) << c.path;
    ASSERT_TRUE(node.IsImage()) << c.path;
    EXPECT_EQ(SizeOf(node), (CSize{3, 1})) << c.path;
  }
  // A load that succeeds does replace the image, here 3 by 1 with the 2 by 2 that a default
  // BmpSpec describes.
  EXPECT_EQ(node.LoadImage(File("bmp.bmp", MakeBmp(BmpSpec{}))), ERR_NONE);
  EXPECT_EQ(SizeOf(node), (CSize{2, 2}));
}

TEST_F(NodeTest, SavingWritesTheOwnBitmapAsABmpFileAndFreeingDropsIt) {
  CNode& node = NodeWithImage();
  const std::string saved = folder + "/saved.bmp";
  EXPECT_EQ(node.SaveImage(folder + "/no/such/folder.bmp"), ERR_CANT_OPEN_FILE);
  // The old content is longer than the bitmap of three pixels, so the size check below fails if
  // the save only writes over the start of the file.
  File("saved.bmp", std::vector<unsigned char>(5000, 'x'));  // emptied first
  ASSERT_EQ(node.SaveImage(saved), ERR_NONE);
  CNode& copy = AddNode({0, 0, 10, 10});
  // The image came from a PNG file; reading the saved file into another node shows that it is a
  // complete picture by itself.
  ASSERT_EQ(copy.LoadImage(saved), ERR_NONE);
  EXPECT_EQ(SizeOf(copy), (CSize{3, 1}));
  EXPECT_LT(std::filesystem::file_size(saved), 5000u);

  EXPECT_TRUE(node.FreeImage());
  EXPECT_FALSE(node.IsImage());
  // The result tells whether there was an image to free, so a second call gives false.
  EXPECT_FALSE(node.FreeImage());
  EXPECT_EQ(node.SaveImage(saved), ERR_IMAGE_NOT_LOADED);
}

TEST_F(NodeTest, ANodeWithItsOwnBitmapIsSavedAndReopenedFromBothFiles) {
  CNode& node = NodeWithImage({10, 20, 110, 80});
  // The second node has no image and is the last one in the diagram, which is how GetTail finds
  // its copy below.
  AddNode({200, 20, 260, 80});
  std::unique_ptr<CDiagram> copy;
  for (bool xml : {false, true}) {
    std::string text;
    ASSERT_EQ(xml ? ReopenXml(copy, text) : Reopen(copy), ERR_NONE) << xml;
    const CNode& read = FirstOf<CNode>(*copy);
    ASSERT_TRUE(read.IsImage()) << xml;
    EXPECT_EQ(SizeOf(read), (CSize{3, 1}));
    EXPECT_EQ(read.GetShape(), box);
    // The style word reads back without the image flag, although the XML text checked below stores
    // the two in one number.
    EXPECT_EQ(read.GetStyleWord(), kSolidFill);
    EXPECT_EQ(read.GetRect(), node.GetRect());
    const auto& plain = dynamic_cast<const CNode&>(*copy->GetTail());
    EXPECT_FALSE(plain.IsImage()) << xml;
    EXPECT_EQ(plain.GetShape(), box);
    if (xml) {
      // 0x11 with the flag 0x1000 on the node that carries a bitmap.
      EXPECT_NE(text.find("metatype=\"Thing\" shape_style=\"4113\" shape=\"Box\" x1=\"10\""),
                std::string::npos)
          << text;
      EXPECT_NE(text.find("metatype=\"Thing\" shape_style=\"17\" shape=\"Box\" x1=\"200\""),
                std::string::npos);
      // The first and the last occurrence are the same, so the node without an image wrote no such
      // element.
      EXPECT_EQ(text.find("<bmp_image"), text.rfind("<bmp_image"));
    }
  }
}

TEST_F(NodeTest, AShapeNameTheTableDoesNotHoldLeavesANodeThatDrawsNothingButKeepsItsPlace) {
  CNode& node = AddNode({10, 20, 110, 80});
  // A node without a shape is stored with an empty shape name, and the diagram still reopens
  // without an error.
  node.SetShape(nullptr);
  std::unique_ptr<CDiagram> copy;
  std::string text;
  ASSERT_EQ(ReopenXml(copy, text), ERR_NONE);
  EXPECT_NE(text.find("shape=\"\""), std::string::npos);
  // The shape has to be set again, since the replacement below looks for the name Box in the
  // stored text.
  node.SetShape(box);
  ASSERT_EQ(ReopenXml(copy, text), ERR_NONE);
  const std::string stored = "shape=\"Box\"";
  text.replace(text.find(stored), stored.size(), "shape=\"Hexagon\"");
  CMemFile file;
  file.Attach(std::vector<unsigned char>(text.begin(), text.end()));
  CXmlStream stream;
  std::string name;
  ASSERT_EQ(OpenProjectXml(file, stream, name), ERR_NONE);
  copy = NewDiagram();
  // An unknown shape name is no error for the reader: the project opens and the node just ends up
  // with a null shape.
  ASSERT_EQ(ReadProjectXmlRoot(stream, *copy), ERR_NONE);
  CNode& read = FirstOf<CNode>(*copy);
  EXPECT_EQ(read.GetShape(), nullptr);
  EXPECT_FALSE(read.IsImage());
  EXPECT_EQ(read.GetRect(), (CIntRect{10, 20, 110, 80}));
  read.Draw(dc, 1.0f, 0, 0);
  EXPECT_TRUE(dc.figures.empty());
  EXPECT_TRUE(dc.stretches.empty());
}

}  // namespace
}  // namespace zarn::testing
