// Definition operations on shapes and images: shape names, the kinds and ratios of parts,
// their colours and styles, named images read once from the "res" folder, and the icon list
// whose strips must all match the first.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "DefinitionFixture.h"

namespace zarn::testing {
namespace {

// Runs shape, part, image and icon list operations against fake diagram layers, with real files in
// a temporary folder made for each test. SetUp points the registry at that folder, WriteImage puts
// down a short text giving width, height and bit count, and Image loads it through the definition.
// Shape and Part create objects and downcast them to fakes whose recorded fields the tests
// compare. The tests write an image before loading it, and load it before a part or pattern names
// it.
class MetaModelDefinitionShapesTest : public DefinitionFixture {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the X's, so this has to be a writable array and not a
    // literal.
    char pattern[] = "/tmp/zarn-definition-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    registry.SetMetaModelsFolder(root_);
    // Also makes the parents Test and res. WriteImage needs them, since opening a stream creates
    // no folders.
    std::filesystem::create_directories(root_ + "/Test/res/icons");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // An image file of the fake format in the meta-model's "res" folder.
  void WriteImage(const std::string& name, const std::string& content) {
    // The temporary stream is closed at the end of the statement, so the content is written out
    // before the image is loaded.
    std::ofstream(root_ + "/Test/res/" + name) << content;
  }
  FakeShape* Shape(const char* name) {
    CObject* shape = nullptr;
    EXPECT_EQ(definition.CreateShape(name, 0, shape), ERR_NONE) << name;
    return static_cast<FakeShape*>(shape);
  }
  // The ratio of 0.5 and the offset of 0.1 add up to 0.6, well within the limit of 1.1.
  FakeSubShape* Part(void* shape, const char* kind) {
    CObject* part = nullptr;
    EXPECT_EQ(definition.CreateSubShape(shape, kind, 0.5f, 0.5f, 0.1f, 0.1f, part), ERR_NONE);
    return static_cast<FakeSubShape*>(part);
  }
  CObject* Image(const char* name) {
    CObject* image = nullptr;
    EXPECT_EQ(definition.LoadImage(name, image), ERR_NONE) << name;
    return image;
  }

  std::string root_;
};

TEST_F(MetaModelDefinitionShapesTest, ShapesHaveUniqueNonEmptyNames) {
  CObject* shape = nullptr;
  ASSERT_EQ(definition.CreateShape("Box", 7, shape), ERR_NONE);
  EXPECT_EQ(static_cast<FakeShape*>(shape)->value, 7);
  EXPECT_EQ(definition.FindShape("Box"), shape);
  // A non-null marker that is never dereferenced: it shows that a refused creation sets the output
  // to null.
  CObject* again = reinterpret_cast<CObject*>(1);
  EXPECT_EQ(definition.CreateShape("Box", 0, again), ERR_ILLEGAL_SHAPE_NAME);
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(definition.CreateShape("", 0, again), ERR_ILLEGAL_SHAPE_NAME);
  EXPECT_EQ(definition.CreateShape(nullptr, 0, again), ERR_ILLEGAL_SHAPE_NAME);
}

TEST_F(MetaModelDefinitionShapesTest, APartIsAFigureKindOrANamedImage) {
  FakeShape* shape = Shape("Box");
  WriteImage("logo.bmp", "16 16 8");
  CObject* logo = Image("logo.bmp");
  FakeSubShape* figure = Part(shape, "ELLIPSE");
  FakeSubShape* picture = Part(shape, "logo.bmp");
  ASSERT_EQ(shape->parts.size(), 2u);
  // A drawn figure has a kind and no image, while a named image has kind 0 and the image.
  EXPECT_EQ(figure->kind, 11);
  EXPECT_EQ(figure->image, nullptr);
  EXPECT_FLOAT_EQ(figure->widthRatio, 0.5f);
  EXPECT_FLOAT_EQ(figure->xOffset, 0.1f);
  EXPECT_EQ(picture->kind, 0);
  EXPECT_EQ(picture->image, logo);
  EXPECT_EQ(definition.FindSubShapeOwner(picture), shape);

  // Shares the name "Box" with the shape of this model, so the name can't be what refuses it.
  FakeShape* foreign = nullptr;
  {
    CObject* made = nullptr;
    ASSERT_EQ(CMetaModelDefinition(other).CreateShape("Box", 0, made), ERR_NONE);
    foreign = static_cast<FakeShape*>(made);
  }
  CObject* part = reinterpret_cast<CObject*>(1);
  EXPECT_EQ(definition.CreateSubShape(foreign, "ELLIPSE", 0, 0, 0, 0, part), ERR_ILLEGAL_SHAPE);
  EXPECT_EQ(definition.CreateSubShape(figure, "ELLIPSE", 0, 0, 0, 0, part), ERR_ILLEGAL_SHAPE);
  EXPECT_EQ(definition.CreateSubShape(nullptr, "ELLIPSE", 0, 0, 0, 0, part), ERR_ILLEGAL_SHAPE);
  // The kind is checked before the ratios.
  EXPECT_EQ(definition.CreateSubShape(shape, "OVAL", 2, 0, 0, 0, part), ERR_UNKNOWN_SHAPE_TYPE);
  EXPECT_EQ(part, nullptr);
  EXPECT_EQ(shape->parts.size(), 2u);
}

TEST_F(MetaModelDefinitionShapesTest, RatiosStayWithinTheOwnerAndATenthBeyond) {
  FakeShape* shape = Shape("Box");
  struct Case {
    float widthRatio, heightRatio, xOffset, yOffset;
    error_t expected;
  };
  const float nan = std::nanf("");
  // Ratio plus offset is limited to 1.1 and a ratio alone to 1: 0.5 + 0.55 = 1.05 passes, while
  // 1.01 with no offset fails although it is below 1.1. NaN makes every ordered comparison false,
  // so a check that only refuses values above a limit would let it in.
  const Case cases[] = {
      {0.5f, 0.5f, 0.5f, 0.5f, ERR_NONE},
      {0.6f, 0.5f, 0.6f, 0.0f, ERR_ILLEGAL_RATIO},  // 1.2
      // 0.6 held as a float lies above 0.6: the sum passes 1.1 as a double.
      {0.5f, 0.5f, 0.6f, 0.0f, ERR_ILLEGAL_RATIO},
      {0.5f, 0.6f, 0.0f, 0.5f, ERR_ILLEGAL_RATIO},
      {0.5f, 0.5f, 0.55f, 0.0f, ERR_NONE},
      // A ratio of 0 is the whole extent, with no offset.
      {0.0f, 0.5f, 0.2f, 0.0f, ERR_ILLEGAL_RATIO},
      {0.5f, 0.0f, 0.0f, 0.2f, ERR_ILLEGAL_RATIO},
      {0.0f, 0.0f, 0.0f, 0.0f, ERR_NONE},
      {1.0f, 1.0f, 0.0f, 0.0f, ERR_NONE},
      {1.01f, 0.5f, 0.0f, 0.0f, ERR_ILLEGAL_RATIO},
      {0.5f, 0.5f, -0.1f, 0.0f, ERR_ILLEGAL_RATIO},
      {nan, 0.5f, 0.0f, 0.0f, ERR_ILLEGAL_RATIO},
      {0.5f, 0.5f, 0.0f, nan, ERR_ILLEGAL_RATIO},
  };
  for (const Case& c : cases) {
    CObject* part = nullptr;
    EXPECT_EQ(definition.CreateSubShape(shape, "RECT1", c.widthRatio, c.heightRatio, c.xOffset,
                                        c.yOffset, part),
              c.expected)
        << c.widthRatio << " " << c.heightRatio << " " << c.xOffset << " " << c.yOffset;
  }
  // One part for each row that expects ERR_NONE; the refused rows added none.
  EXPECT_EQ(shape->parts.size(), 4u);
}

TEST_F(MetaModelDefinitionShapesTest, PartsTakeColoursPatternsAndStyles) {
  FakeShape* shape = Shape("Box");
  FakeSubShape* part = Part(shape, "RBOX1");
  WriteImage("hatch.bmp", "8 8 4");
  CObject* hatch = Image("hatch.bmp");
  ASSERT_EQ(definition.SetSubShapeColour(part, 0xFF0000, 0x00FF00, nullptr), ERR_NONE);
  EXPECT_TRUE(part->coloured);
  EXPECT_EQ(part->fill, 0xFF0000);
  EXPECT_EQ(part->pattern, nullptr);
  ASSERT_EQ(definition.SetSubShapeColour(part, 1, 2, "hatch.bmp"), ERR_NONE);
  EXPECT_EQ(part->pattern, hatch);
  // The fill stays 1 instead of becoming 3: the pattern name is resolved before the fill is
  // stored.
  EXPECT_EQ(definition.SetSubShapeColour(part, 3, 4, "none.bmp"), ERR_UNKNOWN_IMAGE_NAME);
  EXPECT_EQ(part->fill, 1);
  EXPECT_EQ(definition.SetSubShapeColour(shape, 3, 4, nullptr), ERR_ILLEGAL_SHAPE_ID);

  ASSERT_EQ(definition.SetSubShapeStyle(part, "DASH", "FILL"), ERR_NONE);
  EXPECT_EQ(part->style, 0x18);
  EXPECT_EQ(definition.SetSubShapeStyle(part, "DASHED", "FILL"), ERR_ILLEGAL_STYLE);
  EXPECT_EQ(definition.SetSubShapeStyle(part, "SOLID", "HATCHED"), ERR_ILLEGAL_STYLE);
  // SOLID was valid in the second refused call, so both names are checked before the value is
  // replaced.
  EXPECT_EQ(part->style, 0x18);
  EXPECT_EQ(definition.SetSubShapeStyle(nullptr, "SOLID", "FILL"), ERR_ILLEGAL_SHAPE_ID);
}

TEST_F(MetaModelDefinitionShapesTest, ImagesAreReadOnceFromTheResFolder) {
  WriteImage("icons/strip.bmp", "64 16 8");
  WriteImage("broken.bmp", "not an image");
  // The backslash in the name becomes a slash in the path below, so the file written above under
  // icons is found.
  CObject* strip = Image("icons\\strip.bmp");
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(static_cast<FakeImage*>(strip)->path, root_ + "/Test/res/icons/strip.bmp");
  EXPECT_EQ(Image("icons\\strip.bmp"), strip);
  // The second request returned the kept object without another read.
  EXPECT_EQ(layers.images.loads, 1);

  CObject* image = reinterpret_cast<CObject*>(1);
  EXPECT_EQ(definition.LoadImage("missing.bmp", image), ERR_CANT_OPEN_FILE);
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(definition.LoadImage("broken.bmp", image), ERR_BAD_IMAGE_FORMAT);
  // Only the strip is kept: an image that fails to load is not entered under its name.
  EXPECT_EQ(model.GetNamedImages().GetCount(), 1);
  EXPECT_EQ(definition.FindImage("broken.bmp"), nullptr);
}

TEST_F(MetaModelDefinitionShapesTest, IconStripsMustMatchTheFirstOne) {
  WriteImage("first.bmp", "64 32 8");
  WriteImage("second.bmp", "32 32 8");
  WriteImage("short.bmp", "32 16 8");
  WriteImage("deeper.bmp", "32 32 24");
  WriteImage("odd.bmp", "40 32 8");
  WriteImage("mono.bmp", "32 32 1");
  CObject* first = Image("first.bmp");
  // At 32 by 32 it could be cut at 32, which leaves the bit count of 1 as the reason for its
  // refusal.
  CObject* mono = Image("mono.bmp");
  // Neither a width of 0 nor one that does not divide the strip cuts anything.
  EXPECT_EQ(definition.LoadImageList(first, 0, kDefaultImageMask), ERR_BAD_IMAGE_FORMAT);
  EXPECT_EQ(definition.LoadImageList(first, -32, kDefaultImageMask), ERR_BAD_IMAGE_FORMAT);
  // 128 is wider than the strip, and 24 goes into 64 twice with 16 left over.
  EXPECT_EQ(definition.LoadImageList(first, 128, kDefaultImageMask), ERR_BAD_IMAGE_FORMAT);
  EXPECT_EQ(definition.LoadImageList(first, 24, kDefaultImageMask), ERR_BAD_IMAGE_FORMAT);
  EXPECT_EQ(definition.LoadImageList(nullptr, 32, kDefaultImageMask), ERR_BAD_IMAGE_FORMAT);
  EXPECT_EQ(definition.LoadImageList(mono, 32, kDefaultImageMask), ERR_BAD_IMAGE_FORMAT);
  EXPECT_EQ(model.GetImageList(), nullptr);

  ASSERT_EQ(definition.LoadImageList(first, 32, kDefaultImageMask), ERR_NONE);
  auto* list = static_cast<FakeImageList*>(model.GetImageList());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->width, 32);
  EXPECT_EQ(list->height, 32);
  EXPECT_EQ(list->bitCount, 8);
  // 64 / 32 gives 2 images from the first strip; the second strip adds 32 / 32 = 1, hence the
  // count of 3 below.
  EXPECT_EQ(list->initialCount, 2);
  ASSERT_EQ(definition.LoadImageList(Image("second.bmp"), 32, 0x00FF00), ERR_NONE);
  EXPECT_EQ(list->count, 3);
  EXPECT_EQ(list->masks.back(), 0x00FF00u);

  // Each of these four calls breaks one rule: height 16 against 32, 24 bits against 8, a width of
  // 40 that leaves 8 over, and a cut of 16 against the list's 32.
  EXPECT_EQ(definition.LoadImageList(Image("short.bmp"), 32, kDefaultImageMask),
            ERR_BAD_IMAGE_FORMAT);
  EXPECT_EQ(definition.LoadImageList(Image("deeper.bmp"), 32, kDefaultImageMask),
            ERR_BAD_IMAGE_FORMAT);
  EXPECT_EQ(definition.LoadImageList(Image("odd.bmp"), 32, kDefaultImageMask),
            ERR_BAD_IMAGE_FORMAT);
  EXPECT_EQ(definition.LoadImageList(first, 16, kDefaultImageMask), ERR_BAD_IMAGE_FORMAT);
  EXPECT_EQ(list->count, 3);
  EXPECT_EQ(model.GetImageList(), list);
}

TEST_F(MetaModelDefinitionShapesTest, WithoutTheDiagramLayerNothingIsMade) {
  SetShapeDefinitions(nullptr);
  SetImageDefinitions(nullptr);
  // The file exists, so a missing file can't be why the load below fails.
  WriteImage("logo.bmp", "16 16 8");
  CObject* out = reinterpret_cast<CObject*>(1);
  // The name is checked before the layer is needed, so an empty one still gets its own error and
  // only "Box" reaches ERR_CREATION.
  EXPECT_EQ(definition.CreateShape("", 0, out), ERR_ILLEGAL_SHAPE_NAME);
  EXPECT_EQ(definition.CreateShape("Box", 0, out), ERR_CREATION);
  EXPECT_EQ(definition.CreateSubShape(nullptr, "RECT1", 0, 0, 0, 0, out), ERR_ILLEGAL_SHAPE);
  EXPECT_EQ(definition.SetSubShapeStyle(nullptr, "SOLID", "FILL"), ERR_ILLEGAL_SHAPE_ID);
  EXPECT_EQ(definition.LoadImage("logo.bmp", out), ERR_CREATION);
  EXPECT_EQ(out, nullptr);
  // Failed creations leave no empty shape table behind.
  EXPECT_EQ(model.GetShapeTable(), nullptr);
  EXPECT_TRUE(model.GetNamedImages().IsEmpty());
}

}  // namespace
}  // namespace zarn::testing
