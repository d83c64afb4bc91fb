// Word-breaking layout with one unit per byte: breaks between words, long words on lines of
// their own, the three line ends, and tab stops.
#include "platform/TextWrap.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zarn {
namespace {

int OnePerByte(std::string_view run) { return static_cast<int>(run.size()); }

TEST(TextWrap, LinesBreakBetweenWordsAndAtLineEnds) {
  const struct {
    const char* text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"one two three", 7, {"one two", "three"}},
      {"one two three", 6, {"one", "two", "three"}},
      {"one   two", 100, {"one   two"}},
      {"a enormousword b", 5, {"a", "enormousword", "b"}},  // never split inside a word
      {"enormousword", 3, {"enormousword"}},
      {"a\r\nb\rc\nd", 100, {"a", "b", "c", "d"}},
      {"a\r\n\r\nb", 100, {"a", "", "b"}},
      {"a\r\n", 100, {"a"}},
      {"", 100, {""}},
      {"ab\tc", 5, {"ab", "c"}},  // the tab reaches 8
      {"\tx", 100, {"\tx"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WrapText(c.text, c.width, OnePerByte, 8), c.lines) << c.text << " in " << c.width;
}

TEST(TextWrap, RunsBetweenTabsStartAtTheNextStop) {
  std::vector<std::pair<int, std::string>> runs;
  ForEachTabRun("ab\tcdefghijk\tl\t\tm", OnePerByte, 8,
                [&](int x, std::string_view run) { runs.emplace_back(x, std::string(run)); });
  EXPECT_EQ(runs, (std::vector<std::pair<int, std::string>>{
                      {0, "ab"}, {8, "cdefghijk"}, {24, "l"}, {40, "m"}}));
}

}  // namespace
}  // namespace zarn
