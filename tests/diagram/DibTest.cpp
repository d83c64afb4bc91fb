// Bitmaps: their layout as written, the checks of the three readers, the layouts other
// writers produce read back as our own, and the stored forms' edge cases.
#include "diagram/Dib.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "DibFixture.h"
#include "support/BmpBytes.h"
#include "support/PictureBytes.h"
#include "support/RecordingDC.h"

namespace zarn {
namespace {

using namespace testing;

// Loads four bytes at a file offset, low byte first, as BMP headers store their numbers. There is
// no bounds check, so the bytes must reach at least at + 4. The tests use it on the file size at
// 2, the offset of the bits at 10, the header size at 14 and the compression at 30.
std::uint32_t At32(const Bytes& bytes, std::size_t at) {
  return LoadLittleEndian<std::uint32_t>(bytes.data() + at);
}


// Three pixels of 24 bits take 9 bytes, padded to 12 so that a row ends on a multiple of four. Two
// rows make 24 bytes after the 14-byte file header and the 40-byte info header, 78 in all.
TEST(Dib, A24BitBitmapIsWrittenWithoutATableAndItsBitsAt54) {
  CDib dib(3, 2, 24);
  ASSERT_NE(dib.CreateDibSection(), nullptr);
  const Bytes file = BmpFileOf(dib);
  EXPECT_EQ(At32(file, 10), 54u);
  EXPECT_EQ(At32(file, 2), 54u + 2 * 12);
  CDib back;
  ASSERT_EQ(ReadBmpBytes(back, file), ERR_NONE);
  EXPECT_EQ(back.GetColourCount(), 0u);
  // Comparing whole files also catches a header field that changes on the way through the reader,
  // which the picture alone would not show.
  EXPECT_EQ(BmpFileOf(back), file);
}

// An 8-bit bitmap may have 256 colours, but a used-colour count of 16 cuts both the table and the
// palette to 16. The bits then start at 54 + 16 * 4 = 118, and two rows of 4 bytes follow.
TEST(Dib, UsedColoursSetTheTableSize) {
  BmpSpec spec;
  spec.width = 4;
  spec.bitCount = 8;
  spec.clrUsed = 16;
  spec.colours.assign(16, RGBQUAD{1, 2, 3, 0});
  CDib dib;
  ASSERT_EQ(ReadBmpBytes(dib, MakeBmp(spec)), ERR_NONE);
  EXPECT_EQ(dib.GetColourCount(), 16u);
  ASSERT_NE(dib.GetPalette(), nullptr);
  EXPECT_EQ(dib.GetPalette()->GetEntries().size(), 16u);
  // RGBQUAD holds blue, green, red in that order, so {1, 2, 3, 0} has red 3. The palette entry has
  // to swap the order, not copy the bytes.
  EXPECT_EQ(dib.GetPalette()->GetEntries()[0].peRed, 3);
  const Bytes file = BmpFileOf(dib);
  EXPECT_EQ(At32(file, 10), 118u);
  EXPECT_EQ(file.size(), 118u + 8);
}

// The row of 513 pixels is padded to 516 bytes, which splits into 256 + 256 + 4. The last line
// must come out short, not filled up to 256.
TEST(Dib, BitsAreWrittenInXmlLinesOf256Bytes) {
  BmpSpec spec;
  spec.width = 513;  // rows of 516 bytes
  spec.height = 1;
  spec.bitCount = 8;
  spec.colours.assign(256, RGBQUAD{});
  spec.bits.assign(516, 0xAB);
  CDib dib;
  ASSERT_EQ(ReadBmpBytes(dib, MakeBmp(spec)), ERR_NONE);
  const std::string xml = XmlOf(dib);
  std::vector<std::size_t> lengths;
  for (std::size_t at = xml.find("<data>"); at != std::string::npos;
       at = xml.find("<data>", at + 1)) {
    // The 6 is the length of the opening tag, and the halving turns hexadecimal digits into bytes.
    lengths.push_back((xml.find("</data>", at) - at - 6) / 2);
  }
  EXPECT_EQ(lengths, (std::vector<std::size_t>{256, 256, 4}));
  // 424D is the signature BM in hexadecimal. The line break and the indentation are part of the
  // comparison, so a change in how the writer lays out its elements fails here.
  const std::string start = "\n  <bmp_image file_header=\"424D";
  EXPECT_EQ(xml.substr(0, start.size()), start);
  EXPECT_NE(xml.find("\n    <image_data>\n      <data>ABAB"), std::string::npos);
  EXPECT_NE(xml.find("</data>\n    </image_data>\n  </bmp_image>\n"), std::string::npos);
  CDib back;
  ASSERT_EQ(ReadXmlText(back, xml), 0);
  EXPECT_EQ(BmpFileOf(back), BmpFileOf(dib));
}

// The file form treats a bitmap without a header as nothing to write and reports success, while
// the binary and XML forms throw, because an empty result there could not be read back.
TEST(Dib, WithoutAHeaderTheFileFormWritesNothingAndTheStoredFormsRefuse) {
  CDib dib;
  CMemFile file;
  EXPECT_EQ(dib.WriteBmp(file), ERR_NONE);
  EXPECT_EQ(file.GetLength(), 0u);
  EXPECT_THROW(BinaryOf(dib), CzARNPLError);
  EXPECT_THROW(XmlOf(dib), CzARNPLError);
  // Starts at 0 so that a call that throws nothing fails the comparison below. EXPECT_THROW checks
  // the type of the exception but not its number.
  int refused = 0;
  try {
    BinaryOf(dib);
  } catch (const CzARNPLError& error) {
    refused = error.code;
  }
  EXPECT_EQ(refused, ERR_IMAGE_NOT_LOADED);
}

// --- Malformed files: a 4-bit 4 by 2 bitmap of 16 colours (bits at 118, 8 bytes of bits) with
// one thing wrong, through the file, binary and XML readers. 0 means the reader takes it.

Bytes Valid() {
  // Four pixels of 4 bits are 2 bytes, padded to 4, so two rows take 8. The table of 16 colours
  // takes 64, which puts the bits at 14 + 40 + 64 = 118 and the end of the file at 126.
  BmpSpec spec;
  spec.width = 4;
  spec.bitCount = 4;
  spec.colours.assign(16, RGBQUAD{});
  return MakeBmp(spec);
}

// One way to spoil the bytes of Valid(), applied in place, and the number each reader must answer
// with. The readers differ where bytes run out: the same cut gives 40 from a file and 207 from the
// binary stream, but 107 from XML, where the elements are whole and only their data is too short.
struct Malformed {
  const char* what;
  std::function<void(Bytes&)> damage;
  int file;
  int binary;
  int xml;  // -1: no XML form to try
};

// The patched offsets are header fields: 10 bits offset, 14 header size, 18 width, 22 height, 26
// planes, 28 bits per pixel, 30 compression, 34 image size, 46 used colours. Several rows sit just
// past a limit. A header of 105 bytes is one more than the 104 between 14 and 118, and an image
// size of 13 is 5 over the 8 bytes of rows, more than a row of 4. A bits offset of 2000 is
// plausible and merely runs out of bytes, while 0xFFFFFFF0 is refused as a bad format.
const Malformed kMalformed[] = {
    {"empty", [](Bytes& b) { b.clear(); }, 40, 207, -1},
    {"zip signature", [](Bytes& b) { b[0] = 'P'; b[1] = 'K'; }, 107, 107, 107},
    {"cut in the file header", [](Bytes& b) { b.resize(10); }, 40, 207, 107},
    {"cut in the header", [](Bytes& b) { b.resize(30); }, 40, 207, 107},
    {"bits offset below a header", [](Bytes& b) { Put32(b, 10, 40); }, 107, 107, 107},
    {"bits offset below the file header", [](Bytes& b) { Put32(b, 10, 3); }, 107, 107, 107},
    {"bits offset far past the file", [](Bytes& b) { Put32(b, 10, 0xFFFFFFF0); }, 107, 107, 107},
    {"bits offset past the file", [](Bytes& b) { Put32(b, 10, 2000); }, 40, 207, 107},
    {"header of 12 bytes", [](Bytes& b) { Put32(b, 14, 12); }, 107, 107, 107},
    {"header longer than its block", [](Bytes& b) { Put32(b, 14, 105); }, 107, 107, 107},
    {"two planes", [](Bytes& b) { b[26] = 2; }, 107, 107, 107},
    {"3 bits", [](Bytes& b) { b[28] = 3; }, 107, 107, 107},
    {"width 0", [](Bytes& b) { Put32(b, 18, 0); }, 107, 107, 107},
    {"negative width", [](Bytes& b) { Put32(b, 18, 0xFFFFFFFC); }, 107, 107, 107},
    {"height 0", [](Bytes& b) { Put32(b, 22, 0); }, 107, 107, 107},
    {"lowest height", [](Bytes& b) { Put32(b, 22, 0x80000000); }, 107, 107, 107},
    {"pixels past the bound", [](Bytes& b) { Put32(b, 18, 100000); Put32(b, 22, 100000); },
     107, 107, 107},
    {"more used colours than 4 bits have", [](Bytes& b) { Put32(b, 46, 17); }, 107, 107, 107},
    {"table past its block", [](Bytes& b) { b[28] = 8; }, 107, 107, 107},
    {"image size below the rows", [](Bytes& b) { Put32(b, 34, 4); }, 107, 107, 107},
    {"image size padded past a row", [](Bytes& b) { Put32(b, 34, 13); }, 107, 107, 107},
    {"one pixel claiming 256 MB", [](Bytes& b) { Put32(b, 18, 1); Put32(b, 22, 1);
                                                // 1u << 28 is 256 MB, claimed for a picture whose
                                                // single row takes 4 bytes. The size must be held
                                                // against the rows, not only against an overall
                                                // bound.
                                                Put32(b, 34, 1u << 28); }, 107, 107, 107},
    {"image size past the bound", [](Bytes& b) { Put32(b, 34, 0x7FFFFFFF); }, 107, 107, 107},
    {"JPEG inside", [](Bytes& b) { Put32(b, 30, 4); }, 107, 107, 107},
    {"8-bit runs at 4 bits", [](Bytes& b) { Put32(b, 30, BI_RLE8); }, 107, 107, 107},
    {"bit fields at 4 bits", [](Bytes& b) { Put32(b, 30, BI_BITFIELDS); }, 107, 107, 107},
    {"top-down runs", [](Bytes& b) { Put32(b, 22, 0xFFFFFFFE); Put32(b, 30, BI_RLE4);
                                     // 0xFFFFFFFE is -2 as a signed height, which means top-down
                                     // rows. The size of 8 is filled in so that the refusal is not
                                     // the one for runs without a size, which has its own row
                                     // below.
                                     Put32(b, 34, 8); }, 107, 107, 107},
    {"runs without a size", [](Bytes& b) { Put32(b, 30, BI_RLE4); }, 107, 107, 107},
    // 4 by 2 pixels take at most 24 bytes of code.
    {"runs past the longest code", [](Bytes& b) { Put32(b, 30, BI_RLE4); Put32(b, 34, 28); },
     107, 107, 107},
    {"bits cut short", [](Bytes& b) { b.pop_back(); }, 40, 207, 107},
    {"nothing wrong", [](Bytes&) {}, 0, 0, 0},
};

class DibMalformed : public ::testing::TestWithParam<Malformed> {};

TEST_P(DibMalformed, EachReaderGivesItsNumberAndLeavesTheBitmapEmpty) {
  const Malformed& c = GetParam();
  Bytes bytes = Valid();
  c.damage(bytes);
  // Starts with a header, so finding none after a refused file shows that the reader cleared the
  // bitmap and did not just leave it alone.
  CDib dib(2, 2, 8);
  EXPECT_EQ(ReadBmpBytes(dib, bytes), c.file) << c.what;
  EXPECT_EQ(dib.HasHeader(), c.file == 0);
  EXPECT_EQ(ReadBinaryBytes(dib, bytes), c.binary) << c.what;
  EXPECT_EQ(dib.HasHeader(), c.binary == 0);
  // A negative number marks a row that has no XML form, so the reader is not called for it.
  if (c.xml >= 0) {
    EXPECT_EQ(ReadXmlText(dib, XmlOfFileBytes(bytes)), c.xml) << c.what;
    EXPECT_EQ(dib.HasHeader(), c.xml == 0);
  }
}

// Each row becomes a test of its own, numbered by its place in the array, so inserting a row in
// the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Dib, DibMalformed, ::testing::ValuesIn(kMalformed));

// Pixels of a bitmap as 0xRRGGBB, top row first.
std::vector<std::uint32_t> PixelsOf(const CDib& dib) {
  CBitmap* bitmap = dib.GetDeviceBitmap();
  // A bitmap without bits gives an empty list, so a comparison with the expected pixels fails
  // cleanly instead of dereferencing null.
  if (bitmap == nullptr) return {};
  std::vector<std::uint32_t> pixels = bitmap->GetPixels();
  // Drops the top byte, which is not part of the colour, so that pixels compare equal whatever it
  // holds.
  for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

// --- Layouts of other writers: read, written in ours, read back as the same picture.

const std::vector<std::uint32_t> kPicture = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// 2 by 2 pixels of 32 bits under masks that put red low and blue high, bottom row first.
Bytes MasksReversed32(std::uint32_t headerSize) {
  BmpSpec spec;
  spec.bitCount = 32;
  spec.headerSize = headerSize;
  spec.compression = BI_BITFIELDS;
  spec.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
  // The first pixel's bytes 0, 0, 0xFF, 0 load as 0x00FF0000, which the third mask makes blue, the
  // bottom left of kPicture. White follows, then the top row of red and green. A reader that
  // ignored the masks would swap red and blue.
  spec.bits = {0, 0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0};
  return MakeBmp(spec);
}

// The same picture in 5-6-5 pixels of 16 bits.
Bytes Masks565() {
  BmpSpec spec;
  spec.bitCount = 16;
  spec.compression = BI_BITFIELDS;
  spec.masks = {0xF800, 0x07E0, 0x001F};
  // Little-endian pairs: 0x001F is blue, 0xFFFF white, 0xF800 red and 0x07E0 green, bottom row
  // first. Two pixels fill 4 bytes, so the rows need no padding. The full 5 and 6 bits must widen
  // to 0xFF for the colours to equal kPicture.
  spec.bits = {0x1F, 0x00, 0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07};
  return MakeBmp(spec);
}

// A 4 by 2 picture of 8-bit runs: an absolute run of three (padded to an even length) and a
// run of one on the bottom row, then a run of four on the top row.
Bytes Runs8() {
  BmpSpec spec;
  spec.width = 4;
  spec.bitCount = 8;
  spec.compression = BI_RLE8;
  spec.clrUsed = 4;
  spec.colours = {{0, 0, 0, 0}, {0, 0, 0xFF, 0}, {0, 0xFF, 0, 0}, {0xFF, 0, 0, 0}};
  // 0, 3 announces three literal pixels 1, 2, 3, and the 0 after them is the padding byte. 1, 1 is
  // one pixel of colour 1, 0, 0 ends the row, 4, 2 is four pixels of colour 2, and 0, 1 ends the
  // bitmap. The bottom row is thus red, green, blue, red.
  spec.bits = {0, 3, 1, 2, 3, 0, 1, 1, 0, 0, 4, 2, 0, 1};
  spec.sizeImage = static_cast<std::uint32_t>(spec.bits.size());
  return MakeBmp(spec);
}

// The same in 4-bit runs: the bottom row's two pixels of colours 1 and 2 alternate in one run.
Bytes Runs4() {
  BmpSpec spec;
  spec.width = 4;
  spec.bitCount = 4;
  spec.compression = BI_RLE4;
  spec.clrUsed = 4;
  spec.colours = {{0, 0, 0, 0}, {0, 0, 0xFF, 0}, {0, 0xFF, 0, 0}, {0xFF, 0, 0, 0}};
  // 4, 0x12 gives the pixels 1, 2, 1, 2, and 0, 0 ends the row. 0, 4 announces four literal
  // pixels, packed as 0x33, 0x30 into 3, 3, 3, 0. They fill two whole bytes, so no padding comes
  // before the closing 0, 1.
  spec.bits = {4, 0x12, 0, 0, 0, 4, 0x33, 0x30, 0, 1};
  spec.sizeImage = static_cast<std::uint32_t>(spec.bits.size());
  return MakeBmp(spec);
}

struct Layout {
  const char* what;
  Bytes bytes;
  // Bit fields of 16 bits are widened to 24, while runs are unpacked at their own depth and keep
  // their colour table.
  int bitCount;  // after reading
  std::vector<std::uint32_t> pixels;
};

TEST(DibLayouts, OtherWritersLayoutsReadBackAsTheSamePictureFromEveryStoredForm) {
  const Layout layouts[] = {
      {"V5 header with bit fields", MasksReversed32(124), 32, kPicture},
      {"V4 header with bit fields", MasksReversed32(108), 32, kPicture},
      {"bit fields after the header", MasksReversed32(40), 32, kPicture},
      {"5-6-5 bit fields", Masks565(), 24, kPicture},
      {"8-bit runs", Runs8(), 8, {0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00,
                                  0xFF0000, 0x00FF00, 0x0000FF, 0xFF0000}},
      {"4-bit runs", Runs4(), 4, {0x0000FF, 0x0000FF, 0x0000FF, 0,
                                  0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00}},
  };
  for (const Layout& layout : layouts) {
    CDib dib;
    ASSERT_EQ(ReadBmpBytes(dib, layout.bytes), ERR_NONE) << layout.what;
    EXPECT_EQ(dib.GetBitCount(), layout.bitCount) << layout.what;
    EXPECT_EQ(PixelsOf(dib), layout.pixels) << layout.what;
    const Bytes file = BmpFileOf(dib);
    // Whatever header came in, ours goes out: 40 bytes, no compression, and the bits right behind
    // the table. For the runs with four colours that is 54 + 16 = 70, for the pixels without a
    // table 54.
    EXPECT_EQ(At32(file, 14), 40u) << layout.what;
    EXPECT_EQ(At32(file, 30), BI_RGB) << layout.what;
    EXPECT_EQ(At32(file, 10), 54u + 4 * dib.GetColourCount()) << layout.what;
    CDib fromFile, fromBinary, fromXml;
    ASSERT_EQ(ReadBmpBytes(fromFile, file), ERR_NONE) << layout.what;
    ASSERT_EQ(ReadBinaryBytes(fromBinary, BinaryOf(dib)), 0) << layout.what;
    ASSERT_EQ(ReadXmlText(fromXml, XmlOf(dib)), 0) << layout.what;
    for (const CDib* back : {&fromFile, &fromBinary, &fromXml}) {
      EXPECT_EQ(PixelsOf(*back), layout.pixels) << layout.what;
      // Equal bytes, not just equal pixels, show that our own layout is stable: reading it and
      // writing it again changes nothing.
      EXPECT_EQ(BmpFileOf(*back), file) << layout.what;
    }
  }
}

// Two bytes past the rows, as some writers pad them: the picture reads, and so does every
// stored form of it, so projects that keep such a bitmap still open.
TEST(DibLayouts, BitsPaddedPastTheRowsReadFromEveryStoredForm) {
  // Two pixels of 24 bits are 6 bytes, padded to 8, so the rows need 16 and the image size of 18
  // leaves two over. That is less than one more row, unlike the 13 for 8 that the malformed files
  // are refused for.
  BmpSpec spec;
  spec.sizeImage = 18;  // rows of 8 bytes each, and two more
  // With the same value in every byte, each pixel is 0x404040 wherever the reader starts a row, so
  // this test is about acceptance and not about row order.
  spec.bits.assign(18, 0x40);
  CDib dib;
  ASSERT_EQ(ReadBmpBytes(dib, MakeBmp(spec)), ERR_NONE);
  const std::vector<std::uint32_t> pixels(4, 0x404040);
  EXPECT_EQ(PixelsOf(dib), pixels);
  CDib fromBinary, fromXml;
  ASSERT_EQ(ReadBinaryBytes(fromBinary, BinaryOf(dib)), 0);
  ASSERT_EQ(ReadXmlText(fromXml, XmlOf(dib)), 0);
  EXPECT_EQ(PixelsOf(fromBinary), pixels);
  EXPECT_EQ(PixelsOf(fromXml), pixels);
}

// --- The stored forms' own failures

// Elements out of place are the XML reader's 106; hexadecimal that is not exactly what the
// headers ask for is a damaged bitmap, 107.
TEST(DibXml, ElementsOutOfPlaceGive106AndDataOtherThanTheHeadersAsk107) {
  BmpSpec spec;
  spec.width = 260;  // two lines of bits: 256 bytes and 4
  spec.bitCount = 8;
  spec.height = 1;
  spec.colours.assign(256, RGBQUAD{});
  CDib dib;
  ASSERT_EQ(ReadBmpBytes(dib, MakeBmp(spec)), ERR_NONE);
  const std::string xml = XmlOf(dib);
  // The unaltered text must read first, so that each number below is the work of its replacement.
  ASSERT_EQ(ReadXmlText(dib, xml), 0);
  // Works on a copy and changes the first occurrence only. The check reports the text it looked
  // for, which points at the cause when the writer's layout changes.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = xml;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  // Each line is taken whole, from its indentation to its line break; the 8 is the length of the
  // closing tag with that break. Removing or doubling such a line leaves well-formed XML, and only
  // the amount of data is wrong.
  const std::size_t first = xml.find("      <data>");
  const std::string firstLine = xml.substr(first, xml.find("</data>\n") + 8 - first);
  const std::size_t last = xml.rfind("      <data>");
  const std::string lastLine = xml.substr(last, xml.rfind("</data>\n") + 8 - last);
  // The 28 that opens info_header is the low byte of the header size, 40. The replacements drop a
  // byte, add one or spoil a digit. 0x and -1 keep the number of digits right, so they catch a
  // parser that accepts prefixes or signs.
  const struct {
    std::string text;
    int code;
  } cases[] = {
      {replaced("<bmp_image", "<bmp_picture"), 106},
      {replaced("file_header", "header"), 106},
      {replaced("<image_data>", "<image>"), 106},
      {replaced("</data>", "</datum>"), 106},
      {replaced("</image_data>", "</image>"), 106},
      {replaced("</bmp_image>", "</bmp>"), 106},
      {replaced("info_header=\"28", "info_header=\""), 107},
      {replaced("info_header=\"28", "info_header=\"2800"), 107},
      {replaced("info_header=\"28", "info_header=\"2G"), 107},
      {replaced("file_header=\"424D", "file_header=\"4D42"), 107},
      {replaced("file_header=\"424D", "file_header=\"42 4D"), 107},
      {replaced(firstLine, ""), 107},
      {replaced(lastLine, ""), 107},
      {replaced(lastLine, lastLine + lastLine), 107},
      {replaced("<data>00", "<data>"), 107},
      {replaced("<data>00", "<data>0000"), 107},
      {replaced("<data>00", "<data>0x"), 107},
      {replaced("<data>00", "<data>-1"), 107},
  };
  for (const auto& c : cases) {
    CDib read(2, 2, 8);
    EXPECT_EQ(ReadXmlText(read, c.text), c.code) << c.text;
    EXPECT_FALSE(read.HasHeader());
  }
}

// --- Drawing, bitmaps and pictures

TEST(DibDraw, TheWholePictureIsStretchedWithItsPaletteSelectedOnlyWhileDrawing) {
  BmpSpec spec;
  spec.bitCount = 8;
  spec.clrUsed = 2;
  spec.colours.assign(2, RGBQUAD{});
  CDib dib;
  ASSERT_EQ(ReadBmpBytes(dib, MakeBmp(spec)), ERR_NONE);
  RecordingDC dc;
  CPalette mine({});
  // A palette of the caller's own is selected beforehand, so the test can tell whether Draw puts
  // back what it found.
  dc.SelectPalette(&mine, false);
  dc.SetMapMode(MM_LOMETRIC);
  EXPECT_TRUE(dib.Draw(dc, 0, 0, 254, -508));
  ASSERT_EQ(dc.stretches.size(), 1u);
  const RecordedStretch& drawn = dc.stretches[0];
  EXPECT_EQ(drawn.stretchMode, COLORONCOLOR);
  EXPECT_EQ(drawn.palette, dib.GetPalette());
  EXPECT_EQ(dc.GetCurrentPalette(), &mine);
  // The mode counts tenths of a millimetre with y upwards. 254 units are one inch, or 96 pixels
  // here, and -508 units go two inches down, giving a positive height of 192.
  EXPECT_EQ(drawn.destination.extent, (CSize{96, 192}));
  EXPECT_EQ(drawn.source.width, 2);
  EXPECT_EQ(drawn.source.height, 2);
  EXPECT_EQ(drawn.dib.bits, dib.GetBits());

  CDib empty;
  EXPECT_FALSE(empty.Draw(dc, 0, 0, 10, 10));
  // Construction gives a header but no bits, so this is refused for another reason than the empty
  // bitmap above. The count below shows that neither call reached the context.
  CDib withoutBits(2, 2, 24);
  EXPECT_FALSE(withoutBits.Draw(dc, 0, 0, 10, 10));
  EXPECT_EQ(dc.stretches.size(), 1u);
}

TEST(DibBitmaps, ASectionGivesTheBitsThatAreThenStoredAndDrawn) {
  CDib dib(2, 1, 24);
  EXPECT_EQ(dib.GetDeviceBitmap(), nullptr);
  CBitmap* section = dib.CreateDibSection();
  ASSERT_NE(section, nullptr);
  // A second call gives null and leaves the first section in place, so pointers into its bits stay
  // usable.
  EXPECT_EQ(dib.CreateDibSection(), nullptr);
  ASSERT_EQ(section->GetDibBitsSize(), 8u);
  unsigned char* bits = section->GetDibBits();
  // Pixels are stored blue, green, red, so the third byte is red. The two pixels take 6 bytes,
  // padded to the 8 checked above.
  bits[2] = 0xFF;  // the first pixel red
  EXPECT_EQ(dib.GetBits(), bits);
  EXPECT_EQ(dib.GetDeviceBitmap(), section);
  EXPECT_EQ(PixelsOf(dib), (std::vector<std::uint32_t>{0xFF0000, 0}));
  CDib back;
  ASSERT_EQ(ReadBmpBytes(back, BmpFileOf(dib)), ERR_NONE);
  EXPECT_EQ(PixelsOf(back), (std::vector<std::uint32_t>{0xFF0000, 0}));
}

TEST(DibBitmaps, ConstructionTakesOnlySizesABitmapCanHave) {
  // A negative height means top-down rows and is allowed; the dimensions give it as 2. Three
  // pixels of 4 bits need 2 bytes, padded to 4, hence an image size of 8.
  CDib indexed(3, -2, 4);
  ASSERT_TRUE(indexed.HasHeader());
  EXPECT_EQ(indexed.GetColourCount(), 16u);
  EXPECT_EQ(indexed.GetInfo()->header.biClrUsed, 16u);
  EXPECT_EQ(indexed.GetImageSize(), 8u);
  EXPECT_EQ(indexed.GetDimensions(), (CSize{3, 2}));
  // A zero width, a zero height, a depth of 3 bits, ten thousand million pixels and a negative
  // width. The first entry names the tuple type because a list of bare braces has no type to
  // deduce.
  for (auto [width, height, bits] : {std::tuple{0, 2, 24}, {2, 0, 24}, {2, 2, 3},
                                     {100000, 100000, 24}, {-1, 2, 8}}) {
    CDib dib(width, height, bits);
    EXPECT_FALSE(dib.HasHeader()) << width << " " << height << " " << bits;
    EXPECT_EQ(dib.GetDimensions(), (CSize{0, 0}));
    EXPECT_EQ(dib.GetBitCount(), 0);
  }
}

TEST(DibPictures, PicturesLoadAsBitmapsAndOtherFilesGive107) {
  CDib dib;
  CMemFile png;
  png.Attach(MakePng(2, 2, kPicture));
  ASSERT_EQ(dib.LoadPicture(png), ERR_NONE);
  EXPECT_EQ(dib.GetBitCount(), 24);
  EXPECT_EQ(PixelsOf(dib), kPicture);
  CMemFile bmp;
  bmp.Attach(Masks565());
  // The same bitmap is loaded again, so the new picture must replace the old one completely.
  ASSERT_EQ(dib.LoadPicture(bmp), ERR_NONE);
  EXPECT_EQ(PixelsOf(dib), kPicture);
  CMemFile other;
  other.Attach({'P', 'K', 3, 4});
  EXPECT_EQ(dib.LoadPicture(other), ERR_BAD_IMAGE_FORMAT);
  // The refused load also drops the picture that was there before, as the readers do.
  EXPECT_FALSE(dib.HasHeader());
}

}  // namespace
}  // namespace zarn
