// Pictures: loading a picture file (an old bitmap outlives a failed load), saving and freeing
// the bitmap, drawing it stretched into the rectangle, and the binary and XML forms.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DrawableStreams.h"
#include "MetaTypesFixture.h"
#include "diagram/MetaPicture.h"
#include "diagram/Picture.h"
#include "platform/File.h"
#include "support/BmpBytes.h"
#include "support/RecordingDC.h"
#include "support/XmlElementBody.h"

namespace zarn::testing {
namespace {

// The tests drive CPicture through files, a recording device and its two stored forms, and compare
// mostly by the bitmap's size in pixels. SetUp makes a folder for each test and TearDown removes
// it; Write puts bytes into it and Loaded turns a generated BMP file into a picture that has a
// bitmap. The storage tests write one picture and read the result into another, often one that
// already has a bitmap, to see that reading replaces the state and does not add to it.
class PictureTest : public MetaTypesFixture {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zarn-pictures-XXXXXX";
    // A fatal check is possible here because SetUp returns void; when it fails, the test body does
    // not run.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // Only builds the name and creates nothing, so it also serves for files that must be missing and
  // for targets of a save.
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  // The default rectangle is 300 by 150, twice as wide as high, so the 3 by 2 bitmap used below is
  // really distorted when it fills the rectangle.
  CPicture& NewPicture(CIntRect rect = {100, 200, 400, 350}) {
    auto& picture = Add<CPicture>(type);
    picture.SetRect(rect);
    return picture;
  }
  // A picture holding a bitmap of width by height pixels.
  CPicture& Loaded(int width, int height) {
    CPicture& picture = NewPicture();
    BmpSpec spec;
    spec.width = width;
    spec.height = height;
    // Each call writes in.bmp anew; pictures loaded earlier keep their bitmap.
    EXPECT_EQ(picture.LoadImage(Write("in.bmp", MakeBmp(spec))), ERR_NONE);
    return picture;
  }

  // Members are initialized after the base class, so the model exists and the type factories are
  // registered when Make runs here.
  CMetaPicture& type = Make<CMetaPicture>("PICTURE", "Photo");

 private:
  std::string folder_;
};

TEST_F(PictureTest, TheTypeMakesPicturesWithoutABitmap) {
  CPicture& picture = NewPicture();
  EXPECT_FALSE(picture.IsLoaded());
  EXPECT_FALSE(picture.FreeImage());
  EXPECT_EQ(picture.SaveImage(Path("out.bmp")), ERR_IMAGE_NOT_LOADED);
  // The refused save must not leave an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(Path("out.bmp")));
}

TEST_F(PictureTest, ALoadedBitmapSavesAsABmpFileAndFrees) {
  CPicture& picture = Loaded(3, 2);
  ASSERT_TRUE(picture.IsLoaded());
  EXPECT_EQ(picture.GetBitmap()->GetDimensions(), (CSize{3, 2}));
  ASSERT_EQ(picture.SaveImage(Path("out.bmp")), ERR_NONE);
  // The file is read with CDib directly, so the check does not depend on CPicture's own loading.
  CFile saved(Path("out.bmp"), CFile::modeRead);
  CDib copy;
  ASSERT_EQ(copy.ReadBmp(saved), ERR_NONE);
  EXPECT_EQ(copy.GetDimensions(), (CSize{3, 2}));
  EXPECT_TRUE(picture.FreeImage());
  EXPECT_FALSE(picture.IsLoaded());
}

TEST_F(PictureTest, AFailedLoadKeepsTheBitmapThereWas) {
  CPicture& picture = Loaded(3, 2);
  const std::vector<unsigned char> zip = {'P', 'K', 3, 4, 0, 0, 0, 0};
  const struct {
    const char* what;
    std::string path;
    error_t error;
  } cases[] = {
      {"missing file", Path("missing.bmp"), ERR_CANT_OPEN_FILE},
      {"no picture", Write("archive.zip", zip), ERR_BAD_IMAGE_FORMAT},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(picture.LoadImage(c.path), c.error) << c.what;
    // Fatal, because the next line follows the bitmap pointer.
    ASSERT_TRUE(picture.IsLoaded()) << c.what;
    EXPECT_EQ(picture.GetBitmap()->GetDimensions(), (CSize{3, 2})) << c.what;
  }
  // A picture that never had one stays without.
  CPicture& empty = NewPicture();
  // archive.zip was written when the table above was built, so this load fails on the content and
  // not on a missing file.
  EXPECT_EQ(empty.LoadImage(Path("archive.zip")), ERR_BAD_IMAGE_FORMAT);
  EXPECT_FALSE(empty.IsLoaded());
}

TEST_F(PictureTest, TheBitmapIsStretchedIntoTheMovedRectangle) {
  CPicture& picture = Loaded(3, 2);
  RecordingDC dc;
  dc.SetMapMode(MM_LOMETRIC);
  // The offset is added before the zoom: (100 + 10) * 0.5 = 55 and (200 + 20) * 0.5 = 110 for the
  // first corner, 205 and 185 for the second. The y values turn negative because y grows upwards
  // in MM_LOMETRIC.
  picture.Draw(dc, 0.5f, 10, 20);
  ASSERT_EQ(dc.stretches.size(), 1u);
  // Logical (55, -110) to (205, -185) at 96 DPI: an upright picture, not mirrored.
  const DeviceStretch& to = dc.stretches[0].destination;
  EXPECT_EQ(to.origin, dc.LPtoDP(CPoint{55, -110}));
  // The extent is the difference of two converted corners, so it carries the same rounding as the
  // corners and may differ from a converted width.
  EXPECT_EQ(to.extent, (CSize{dc.LPtoDP(CPoint{205, 0}).x - to.origin.x,
                              dc.LPtoDP(CPoint{0, -185}).y - to.origin.y}));
  EXPECT_GT(to.extent.cy, 0);

  // Two silent cases share this device: a hidden picture with a bitmap, and a visible one without.
  RecordingDC hidden;
  picture.SetFlag(kDrawableVisible, false);
  picture.Draw(hidden, 1.0f, 0, 0);
  NewPicture().Draw(hidden, 1.0f, 0, 0);
  EXPECT_TRUE(hidden.stretches.empty());
}

TEST_F(PictureTest, TheBinaryFormCarriesTheBitmapWhenThereIsOne) {
  CPicture& original = Loaded(3, 2);
  // Starts with an empty rectangle, so the comparison below shows that the record brought the
  // rectangle along.
  CPicture& copy = NewPicture({0, 0, 0, 0});
  ASSERT_EQ(LoadBinary(copy, StoredBinary(original)), ERR_NONE);
  ASSERT_TRUE(copy.IsLoaded());
  EXPECT_EQ(copy.GetBitmap()->GetDimensions(), (CSize{3, 2}));
  EXPECT_EQ(copy.GetRect(), original.GetRect());

  // Reading a record without a bitmap drops the one there was.
  const std::vector<unsigned char> bare = StoredBinary(NewPicture());
  // Without a bitmap the record ends in a zero byte and no image data follows.
  EXPECT_EQ(bare.back(), 0);
  ASSERT_EQ(LoadBinary(copy, bare), ERR_NONE);
  EXPECT_FALSE(copy.IsLoaded());
}

TEST_F(PictureTest, TheXmlFormCarriesTheBitmapAfterTheBody) {
  CPicture& original = Loaded(3, 2);
  const std::string body = XmlBody(original);
  // The image type and the loaded mark come before the coordinates.
  EXPECT_EQ(body.substr(0, body.find(" x1=")), " image_type=\"1\" loaded=\"1\"");
  EXPECT_GT(body.find("<bmp_image"), body.find(" oid="));
  CPicture& copy = NewPicture({0, 0, 0, 0});
  ASSERT_EQ(ReadXmlBody(copy, body), ERR_NONE);
  ASSERT_TRUE(copy.IsLoaded());
  EXPECT_EQ(copy.GetBitmap()->GetDimensions(), (CSize{3, 2}));

  const std::string bare = XmlBody(NewPicture());
  EXPECT_EQ(bare.substr(0, bare.find(" x1=")), " image_type=\"1\" loaded=\"0\"");
  // This copy still holds the bitmap from the first read, so loaded="0" has to remove it.
  ASSERT_EQ(ReadXmlBody(copy, bare), ERR_NONE);
  EXPECT_FALSE(copy.IsLoaded());
}

TEST_F(PictureTest, AnXmlImageTypeOtherThanOneIsRefused) {
  std::string body = XmlBody(NewPicture());
  for (const char* type : {"2", "0", "one"}) {
    std::string changed = body;
    // The first quoted 1 in the body is the image type, as it is the first attribute. Its three
    // characters, quotes included, are replaced, and loaded keeps its value.
    changed.replace(changed.find("\"1\""), 3, std::string("\"") + type + "\"");
    CPicture& copy = NewPicture();
    EXPECT_EQ(ReadXmlBody(copy, changed), ERR_BAD_IMAGE_FORMAT) << type;
  }
}

// The binary form insists on the one type as the XML form does: a picture read with another
// would make its project's export fail.
TEST_F(PictureTest, ABinaryImageTypeOtherThanOneIsRefused) {
  const std::vector<unsigned char> stored = StoredBinary(Loaded(3, 2));
  // The type is stored as four bytes, lowest first, right before the bitmap's leading BM.
  // Searching for both together finds the place without a fixed offset, and needs a picture that
  // has a bitmap.
  const std::vector<unsigned char> typeAndBitmap{1, 0, 0, 0, 'B', 'M'};
  const auto at = std::search(stored.begin(), stored.end(), typeAndBitmap.begin(),
                              typeAndBitmap.end());
  // Fatal, because without a match the index computed below would lie past the end of the record.
  ASSERT_NE(at, stored.end());
  for (const unsigned char type : {2, 0}) {
    std::vector<unsigned char> changed = stored;
    // Changing the lowest byte is enough, as the other three are zero: the type then reads as 2 or
    // 0.
    changed[static_cast<std::size_t>(at - stored.begin())] = type;
    CPicture& copy = NewPicture();
    EXPECT_EQ(LoadBinary(copy, changed), ERR_BAD_IMAGE_FORMAT) << int{type};
    EXPECT_FALSE(copy.IsLoaded()) << int{type};
  }
}

}  // namespace
}  // namespace zarn::testing
