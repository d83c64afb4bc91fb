// The metafile recorder: the records a reader needs, the header that frames what was drawn, and
// a file another program converts into the same figures.
#include "platform/EmfDC.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/LittleEndian.h"
#include "support/RecordingDC.h"

namespace zarn {
namespace {

struct EmfRecord {
  std::uint32_t type;
  std::vector<unsigned char> bytes;  // the whole record
  std::int32_t Int(std::size_t at) const { return LoadLittleEndian<std::int32_t>(bytes.data() + at); }
};

// Splits a metafile into records, checking each size; empty when the sizes do not add up.
std::vector<EmfRecord> ReadRecords(const std::vector<unsigned char>& file) {
  std::vector<EmfRecord> records;
  for (std::size_t at = 0; at + 8 <= file.size();) {
    const auto type = LoadLittleEndian<std::uint32_t>(file.data() + at);
    const auto size = LoadLittleEndian<std::uint32_t>(file.data() + at + 4);
    if (size < 8 || size % 4 != 0 || at + size > file.size()) return {};
    records.push_back({type, {file.begin() + at, file.begin() + at + size}});
    at += size;
  }
  return records;
}

ScreenScale Scale96() { return DefaultScreenScale(); }

// A rectangle, an ellipse and a line of text, as a diagram draws them in the low-metric mapping.
std::vector<unsigned char> Sample(const std::string& text) {
  testing::RecordingDC reference;
  CEmfDC dc(reference, Scale96());
  dc.SetMapMode(MM_LOMETRIC);
  CPen pen(PS_SOLID, 0, 0x0000FF);
  CBrush brush;
  brush.CreateSolidBrush(0x00FF00);
  dc.SelectObject(&pen);
  dc.SelectObject(&brush);
  dc.Rectangle(254, -254, 508, -508);  // one inch from the origin, one inch wide
  dc.Ellipse(762, -254, 1016, -508);
  LOGFONT logfont;
  logfont.lfHeight = -40;
  SetFaceName(logfont, "Arial");
  CFont font;
  font.CreateFontIndirect(logfont);
  dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  dc.TextOut(254, -600, text);
  return dc.Close();
}

TEST(EmfDCTest, HeaderFramesTheDrawnExtentOnTheScreensScale) {
  const std::vector<unsigned char> file = Sample("A");
  const std::vector<EmfRecord> records = ReadRecords(file);
  ASSERT_GE(records.size(), 2u);
  const EmfRecord& header = records.front();
  EXPECT_EQ(header.type, 1u);
  EXPECT_EQ(header.Int(40), 0x464D4520);                      // signature
  EXPECT_EQ(header.Int(48), static_cast<int>(file.size()));    // bytes
  EXPECT_EQ(header.Int(52), static_cast<int>(records.size()));  // records
  EXPECT_EQ(records.back().type, 14u);
  // Bounds in pixels: the rectangle starts at 96, 96 (with the pen's margin); the text ends
  // lowest. The frame is the same box in 0.01 mm.
  const int left = header.Int(8), top = header.Int(12), right = header.Int(16);
  EXPECT_EQ(left, 95);
  EXPECT_EQ(top, 95);
  EXPECT_EQ(right, 385);
  EXPECT_EQ(header.Int(24), 2514);  // 95 px at 96 DPI
  EXPECT_EQ(header.Int(28), 2514);
  EXPECT_EQ(header.Int(32), 10213);  // (385 + 1) px
  // The reference device: 1024 by 768 pixels at 96 DPI, 271 by 203 mm.
  EXPECT_EQ(header.Int(72), 1024);
  EXPECT_EQ(header.Int(76), 768);
  EXPECT_EQ(header.Int(80), 271);
  EXPECT_EQ(header.Int(84), 203);
  EXPECT_EQ(header.Int(100), 270933);  // micrometres
}

TEST(EmfDCTest, AnEmptyPictureHasAnEmptyFrame) {
  testing::RecordingDC reference;
  CEmfDC dc(reference, Scale96());
  const std::vector<EmfRecord> records = ReadRecords(dc.Close());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].Int(16), -1);
  EXPECT_EQ(records[0].Int(20), -1);
}

TEST(EmfDCTest, PatternAndHollowBrushesAreRecordedAsAReaderCreatesThem) {
  testing::RecordingDC reference;
  CEmfDC dc(reference, Scale96());
  CBrush halftone;
  halftone.CreateHalftoneBrush(0x0000FF, 0xFF0000);  // red where x + y is even, else blue
  dc.SelectObject(&halftone);
  dc.Rectangle(0, 0, 10, 10);
  CBrush hollow;
  hollow.CreateHollowBrush();
  dc.SelectObject(&hollow);
  dc.Rectangle(0, 0, 10, 10);
  const std::vector<EmfRecord> records = ReadRecords(dc.Close());
  constexpr std::uint32_t kCreatePattern = 94, kSelect = 37, kDelete = 40;
  // The first record of type after from (with that object handle when one is given).
  auto at = [&](std::uint32_t type, std::size_t from, std::int64_t handle = -1) {
    for (std::size_t i = from; i < records.size(); ++i) {
      if (records[i].type == type && (handle < 0 || records[i].Int(8) == std::int32_t(handle)))
        return i;
    }
    return records.size();
  };
  const std::size_t created = at(kCreatePattern, 0);
  ASSERT_LT(created, records.size());
  const EmfRecord& pattern = records[created];
  EXPECT_EQ(pattern.Int(16), 32) << "the bitmap header follows the fixed part";
  EXPECT_EQ(pattern.Int(24), 72) << "the bits follow the 40-byte header";
  EXPECT_EQ(pattern.Int(28), 8 * 8 * 4);
  EXPECT_EQ(pattern.Int(36), 8);
  EXPECT_EQ(pattern.Int(40), 8) << "bottom-up rows";
  // The first stored row is the bottom one: (0, 7) is odd, (1, 7) even; pixels are 0x00RRGGBB.
  EXPECT_EQ(pattern.Int(72), 0x0000FF);
  EXPECT_EQ(pattern.Int(76), 0xFF0000);

  // The hollow brush is the stock null brush, and the pattern goes once it is replaced.
  EXPECT_LT(at(kSelect, created + 1, pattern.Int(8)), records.size());
  const std::size_t stock = at(kSelect, created + 1, 0x80000005u);
  ASSERT_LT(stock + 1, records.size()) << "the stock null brush is selected";
  EXPECT_EQ(records[stock + 1].type, kDelete);
  EXPECT_EQ(records[stock + 1].Int(8), pattern.Int(8));
}

// The 8-bit text as the UTF-16 units of the text record.
std::u16string RecordedText(const std::vector<unsigned char>& file) {
  for (const EmfRecord& record : ReadRecords(file)) {
    if (record.type != 84) continue;
    const int count = record.Int(44);
    const int offset = record.Int(48);
    std::u16string units;
    for (int i = 0; i < count; ++i)
      units += static_cast<char16_t>(LoadLittleEndian<std::uint16_t>(record.bytes.data() + offset + 2 * i));
    return units;
  }
  return u"<no text>";
}

TEST(EmfDCTest, TextsAreRecordedAsUtf16) {
  const struct {
    std::string bytes;
    std::u16string units;
  } cases[] = {
      {"Plain", u"Plain"},
      {"Gr\xC3\xBC\xC3\x9F" "e", u"Gr\u00FC\u00DFe"},  // valid UTF-8
      {"Gr\xFC\xDF" "e \x80", u"Gr\u00FC\u00DFe \u20AC"},  // Windows-1252
      {"\xF0\x9F\x99\x82", u"\U0001F642"},              // beyond 16 bits: a surrogate pair
  };
  for (const auto& c : cases) EXPECT_EQ(RecordedText(Sample(c.bytes)), c.units) << c.bytes;
}

// Runs the desktop's converter on file; the SVG text, or empty when it failed.
std::string ConvertToSvg(const std::vector<unsigned char>& file) {
  const std::string in = ::testing::TempDir() + "emf_test.emf";
  const std::string out = ::testing::TempDir() + "emf_test.svg";
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                           static_cast<std::streamsize>(file.size()));
  std::remove(out.c_str());
  const std::string command = "emf2svg-conv -i '" + in + "' -o '" + out + "' 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  std::ostringstream svg;
  svg << std::ifstream(out).rdbuf();
  return svg.str();
}

TEST(EmfDCTest, TheDesktopsConverterDrawsTheFigures) {
  if (std::system("command -v emf2svg-conv >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "emf2svg-conv is not installed";
  const std::string svg = ConvertToSvg(Sample("Label"));
  ASSERT_FALSE(svg.empty());
  // One inch is 96 pixels; the picture starts where the drawing does.
  EXPECT_NE(svg.find("width=\"290.0000\" height=\"150.0000\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("translate(-95.0000, -95.0000)"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<rect x=\"96.0000\" y=\"96.0000\" width=\"96.0000\" height=\"96.0000\"  "
                     "fill=\"#00FF00\" stroke=\"#FF0000\""),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<ellipse cx=\"336.0000\" cy=\"144.0000\" rx=\"48.0000\" ry=\"48.0000\""),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("font-family=\"Arial\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("x=\"96.0000\" y=\"240.5000\" font-size=\"15.0000\" ><![CDATA[Label]]>"),
            std::string::npos)
      << svg;
}

}  // namespace
}  // namespace zarn
