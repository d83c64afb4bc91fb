// Pictures decoded into BMP bytes: the formats taken, their first frame, the row order and
// what is refused.
#include "platform/PictureLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/DibFormat.h"
#include "platform/LittleEndian.h"
#include "support/BmpBytes.h"
#include "support/PictureBytes.h"

namespace zarn {
namespace {

using namespace testing;

// The pixels of BMP bytes, top row first, after the header checks of every reader.
std::vector<std::uint32_t> PixelsOf(const std::vector<unsigned char>& bmp, int& bitCount) {
  std::uint32_t offset = 0;
  std::size_t blockSize = 0;
  DibLayout layout;
  EXPECT_TRUE(LoadBmpFileHeader(bmp.data(), offset) && DibHeaderBlockSize(offset, blockSize) &&
              ParseDibHeaderBlock(bmp.data() + 14, blockSize, layout));
  bitCount = layout.header.biBitCount;
  const DibView view{&layout.header, nullptr, 0, bmp.data() + offset, bmp.size() - offset};
  EXPECT_TRUE(IsDrawableDib(view));
  const int width = layout.header.biWidth;
  const int height = std::abs(layout.header.biHeight);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
  for (int row = 0; row < height; ++row) DecodeDibRow(view, row, pixels.data() + row * width);
  for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

const std::vector<std::uint32_t> kFour = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

TEST(PictureLoader, PngAndGifBecomeBottomUp24BitBitmapsOfTheSamePixels) {
  const std::vector<std::vector<unsigned char>> pictures = {
      MakePng(2, 2, kFour),
      // The second frame is all green; only the first counts.
      MakeGif(2, 2, kFour, {0, 1, 2, 3}, 2),
  };
  for (const auto& picture : pictures) {
    std::vector<unsigned char> bmp;
    ASSERT_TRUE(LoadPictureAsBmp(picture, bmp));
    EXPECT_EQ(LoadLittleEndian<std::uint32_t>(bmp.data() + 10), 54u);
    EXPECT_GT(LoadLittleEndian<std::int32_t>(bmp.data() + 22), 0) << "bottom-up";
    int bitCount = 0;
    EXPECT_EQ(PixelsOf(bmp, bitCount), kFour);
    EXPECT_EQ(bitCount, 24);
  }
}

TEST(PictureLoader, JpegDecodesNearItsColours) {
  const std::vector<std::uint32_t> orange(64, 0xFF8000);
  std::vector<unsigned char> bmp;
  ASSERT_TRUE(LoadPictureAsBmp(MakeJpeg(8, 8, orange), bmp));
  int bitCount = 0;
  for (std::uint32_t p : PixelsOf(bmp, bitCount)) {
    EXPECT_NEAR(static_cast<int>(p >> 16), 0xFF, 6);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x80, 6);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 0x00, 6);
  }
}

TEST(PictureLoader, BmpBytesPassAsTheyAre) {
  const std::vector<unsigned char> original = MakeBmp(BmpSpec{});
  std::vector<unsigned char> bmp;
  ASSERT_TRUE(LoadPictureAsBmp(original, bmp));
  EXPECT_EQ(bmp, original);
}

TEST(PictureLoader, OtherBytesAndPicturesBeyondTheBoundAreRefused) {
  std::vector<unsigned char> huge = MakePng(2, 2, kFour);
  // The header's width and height (big-endian) claim 100000 by 100000 pixels.
  for (int at : {16, 20}) {
    huge[at] = 0;
    huge[at + 1] = 0x01;
    huge[at + 2] = 0x86;
    huge[at + 3] = 0xA0;
  }
  std::vector<unsigned char> truncated = MakePng(2, 2, kFour);
  truncated.resize(40);
  const std::vector<std::vector<unsigned char>> refused = {
      {}, {'P', 'K', 3, 4, 0, 0}, {'G', 'I', 'F'}, huge, truncated,
      // A format the decoder knows but the system's loader does not take.
      {'P', '6', '\n', '1', ' ', '1', '\n', '2', '5', '5', '\n', 1, 2, 3},
  };
  for (const auto& bytes : refused) {
    std::vector<unsigned char> bmp{1};
    EXPECT_FALSE(LoadPictureAsBmp(bytes, bmp)) << bytes.size();
    EXPECT_TRUE(bmp.empty());
  }
}

}  // namespace
}  // namespace zarn
