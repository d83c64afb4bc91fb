/*
 * Breaks text into lines by measured width. WrapText cuts the text at its line ends and hands each
 * paragraph to WrapParagraph, which adds one word at a time and asks AdvanceFrom where the line
 * would then end. ForEachTabRun places the runs of a line with the same AdvanceFrom, so that both
 * agree on positions when given the same advance function and tab stop.
 */
#include "platform/TextWrap.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace zarn {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int Clamped(std::int64_t x) {
  return static_cast<int>(std::clamp<std::int64_t>(x, 0, std::numeric_limits<int>::max()));
}

// Where x ends after piece drawn from x.
int AdvanceFrom(int x, std::string_view piece, const TextAdvance& advance, int tabStop) {
  std::int64_t at = x;
  // The division below needs a positive divisor, so a tab stop of 0 or less counts as 1.
  const std::int64_t stop = std::max(tabStop, 1);
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = piece.find('\t', start);
    at += advance(piece.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) break;
    // The next stop lies strictly beyond: with stops 40 apart, 35 goes to 40 and 40 goes to 80.
    at = (at / stop + 1) * stop;
    start = tab + 1;
  }
  return Clamped(at);
}

void WrapParagraph(std::string_view paragraph, int width, const TextAdvance& advance,
                   int tabStop, std::vector<std::string>& lines) {
  std::string line;
  int x = 0;
  std::size_t at = 0;
  // The second condition lets an empty paragraph in once, so that it yields its empty line.
  while (at < paragraph.size() || line.empty()) {
    // The next piece: the blanks before a word, then the word.
    std::size_t wordStart = at;
    while (wordStart < paragraph.size() && IsBlank(paragraph[wordStart])) ++wordStart;
    std::size_t wordEnd = wordStart;
    while (wordEnd < paragraph.size() && !IsBlank(paragraph[wordEnd])) ++wordEnd;
    const std::string_view piece = paragraph.substr(at, wordEnd - at);
    const int end = AdvanceFrom(x, piece, advance, tabStop);
    // An over-wide first word stays on its line, and blanks at the paragraph's end cause no break.
    if (!line.empty() && end > width && wordEnd > wordStart) {
      lines.push_back(std::move(line));
      line.clear();
      const std::string_view word = paragraph.substr(wordStart, wordEnd - wordStart);
      line.assign(word);
      x = AdvanceFrom(0, word, advance, tabStop);
    } else {
      line.append(piece);
      x = end;
    }
    at = wordEnd;
    if (at >= paragraph.size()) break;
  }
  lines.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> WrapText(std::string_view text, int width, const TextAdvance& advance,
                                  int tabStop) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find_first_of("\r\n", start);
    WrapParagraph(text.substr(start, end == std::string_view::npos ? end : end - start), width,
                  advance, tabStop, lines);
    if (end == std::string_view::npos) break;
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    // A line end that closes the text opens no further line: "a\n" gives one line, "a\n\n" two.
    if (start >= text.size()) break;
  }
  return lines;
}

void ForEachTabRun(std::string_view line, const TextAdvance& advance, int tabStop,
                   const std::function<void(int x, std::string_view run)>& place) {
  int x = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    const std::string_view run =
        line.substr(start, tab == std::string_view::npos ? tab : tab - start);
    if (!run.empty()) place(x, run);
    if (tab == std::string_view::npos) return;
    // The piece measured includes the tab, so x lands on the stop where the next run begins.
    x = AdvanceFrom(x, line.substr(start, tab + 1 - start), advance, tabStop);
    start = tab + 1;
  }
}

}  // namespace zarn
