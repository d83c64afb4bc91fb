// The meta-model's image operations over real bitmaps: named images read once from the "res"
// folder as Windows spells their names, and the icon list cut from them with a mask colour.
#include "diagram/ImageDefinitions.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "diagram/ImageList.h"
#include "diagram/NamedImage.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/define/MetaModelDefinition.h"
#include "model/define/MetaModelDefinitionShapes.h"
#include "script/ScriptInterpreter.h"
#include "support/BmpBytes.h"

namespace zarn {
namespace {

using testing::BmpSpec;
using testing::MakeBmp;

// Loads bitmaps from a temporary meta-model folder and examines the named images and the icon list
// they produce. The fixture registers the image operations, builds the folder tree and afterwards
// restores the previous operations. A test writes its bitmap files first, then loads them through
// the definition object, and finally inspects what the model holds. The pixels are made in code by
// Bitmap24, so the expected icon contents are known exactly.
constexpr std::uint32_t kMagenta = 0xFF00FF;

// width by height pixels of 24 bits, bottom row first, each pixel's 0xRRGGBB from pick.
std::vector<unsigned char> Bitmap24(int width, int height, std::uint32_t (*pick)(int x, int y)) {
  BmpSpec spec;
  spec.width = width;
  spec.height = height;
  // Bitmap rows are padded to a multiple of four bytes: a width of 2 needs 6 bytes and takes 8,
  // while a width of 4 takes exactly 12.
  const int stride = (width * 3 + 3) / 4 * 4;
  spec.bits.assign(static_cast<std::size_t>(stride * height), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The loop's y counts stored rows from the bottom, so it is flipped to let pick count from
      // the top.
      const std::uint32_t colour = pick(x, height - 1 - y);
      unsigned char* p = spec.bits.data() + y * stride + x * 3;
      // A 24-bit pixel is stored as blue, green, red.
      p[0] = static_cast<unsigned char>(colour);
      p[1] = static_cast<unsigned char>(colour >> 8);
      p[2] = static_cast<unsigned char>(colour >> 16);
    }
  }
  return MakeBmp(spec);
}

class ImageDefinitionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The current operations must be saved before registering replaces them, because TearDown puts
    // them back for later tests.
    previous_ = ImageDefinitions();
    RegisterImageDefinitions();
    // mkdtemp writes the final name into this buffer, so it has to be a writable array.
    char pattern[] = "/tmp/zarn-images-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    registry.SetMetaModelsFolder(root_);
    std::filesystem::create_directories(root_ + "/Test/res/Icons");
  }
  void TearDown() override {
    SetImageDefinitions(previous_);
    std::filesystem::remove_all(root_);
  }

  void Write(const std::string& name, const std::vector<unsigned char>& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test loads it. The folder must already exist, since ofstream does not create one.
    std::ofstream(root_ + "/Test/res/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }

  // The order of these members matters: each of the later three is constructed from ones declared
  // before it, and destruction runs in reverse.
  CScriptInterpreter interpreter;
  CMetaModelRegistry registry{&interpreter};
  CMetaModel model{"Test", registry, &interpreter};
  CMetaModelDefinition definition{model};
  std::string root_;

 private:
  IImageDefinitions* previous_ = nullptr;
};

TEST_F(ImageDefinitionsTest, ImagesAreFoundAsWindowsSpellsTheirNamesAndReadOnce) {
  Write("Icons/Strip.bmp", MakeBmp(BmpSpec{}));
  Write("broken.bmp", std::vector<unsigned char>{'P', 'K', 3, 4, 20, 0, 8, 0, 8, 0, 0, 0, 0, 0, 1, 2});
  CObject* image = nullptr;
  // Both the letter case and the separator differ from the file on disk, and the image keeps the
  // name as it was asked for.
  ASSERT_EQ(definition.LoadImage("icons\\strip.BMP", image), ERR_NONE);
  auto* named = dynamic_cast<CNamedImage*>(image);
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->GetName(), "icons\\strip.BMP");
  EXPECT_EQ(named->GetDib().GetDimensions(), (CSize{2, 2}));
  CObject* again = nullptr;
  EXPECT_EQ(definition.LoadImage("icons\\strip.BMP", again), ERR_NONE);
  EXPECT_EQ(again, image);
  EXPECT_EQ(definition.LoadImage("missing.bmp", again), ERR_CANT_OPEN_FILE);
  // The file is found despite its capital B, which is why the error differs from that of the
  // missing file. Its bytes do not start with the BM of a bitmap.
  EXPECT_EQ(definition.LoadImage("Broken.bmp", again), ERR_BAD_IMAGE_FORMAT);
  EXPECT_EQ(again, nullptr);
  // Neither the repeated load nor the two failures added an entry.
  EXPECT_EQ(model.GetNamedImages().GetCount(), 1);
}

TEST_F(ImageDefinitionsTest, TheIconListCutsStripsIntoMaskedImagesCountedAcrossStrips) {
  // Cells of 2 by 2: the left one red with a magenta top-left pixel, the right one blue.
  Write("strip.bmp", Bitmap24(4, 2, [](int x, int y) -> std::uint32_t {
          if (x == 0 && y == 0) return kMagenta;
          return x < 2 ? 0xFF0000 : 0x0000FF;
        }));
  Write("more.bmp", Bitmap24(2, 2, [](int, int) -> std::uint32_t { return 0x00FF00; }));
  Write("flat.bmp", Bitmap24(2, 1, [](int, int) -> std::uint32_t { return 0; }));
  CObject* strip = nullptr;
  CObject* more = nullptr;
  CObject* flat = nullptr;
  ASSERT_EQ(definition.LoadImage("strip.bmp", strip), ERR_NONE);
  ASSERT_EQ(definition.LoadImage("more.bmp", more), ERR_NONE);
  ASSERT_EQ(definition.LoadImage("flat.bmp", flat), ERR_NONE);

  // A cell width of 2 cuts the strip, 4 pixels wide, into two images.
  ASSERT_EQ(definition.LoadImageList(strip, 2, kMagenta), ERR_NONE);
  // The list already holds images 2 pixels high, so a strip 1 pixel high is refused and leaves the
  // count unchanged.
  EXPECT_EQ(definition.LoadImageList(flat, 2, kMagenta), ERR_BAD_IMAGE_FORMAT);
  ASSERT_EQ(definition.LoadImageList(more, 2, 0x00FF00), ERR_NONE);
  auto* list = dynamic_cast<CImageList*>(model.GetImageList());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetImageCount(), 3);
  EXPECT_EQ(list->GetBitCount(), 24);
  // Masked pixels become 0, and the others gain an alpha of 0xFF above their colour.
  EXPECT_EQ(list->GetImagePixels(0),
            (std::vector<std::uint32_t>{0, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000}));
  EXPECT_EQ(list->GetImagePixels(1), (std::vector<std::uint32_t>(4, 0xFF0000FF)));
  // The mask colour belongs to a single load: green was the mask for this strip, so the whole
  // image is transparent.
  EXPECT_EQ(list->GetImagePixels(2), (std::vector<std::uint32_t>(4, 0)));
  EXPECT_TRUE(list->GetImagePixels(3).empty());
}

}  // namespace
}  // namespace zarn
