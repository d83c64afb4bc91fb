// CXmlStream: the line-based XML writer and tolerant reader of the project export, with the
// entity escapes and the hexadecimal form of binary blocks that its writers use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/DataStream.h"

namespace zarn {

// Writes through the data stream in raw-strings mode, lines ending in LF. Reads lines ending
// in LF or CR LF and tokenizes tags, attributes and character data; names come back
// lower-cased, closing tags with their slash ("/child").
class CXmlStream : public CDataStream {
 public:
  CXmlStream() = default;

  // The data stream on `file` (no import, buffer 4096); raw strings when storing.
  error_t Open(CFile* file, unsigned archiveMode);

  void Indent() { indent_ += 2; }
  void Outdent() { indent_ -= 2; }
  // `indent` blanks.
  void WriteIndent();

  // Pieces of a line written straight into the stream's buffer, so that an element is never
  // first built as a string: the bytes as they are, the text with XmlEscapeString's entities,
  // and numbers as "%lu" and "%li" write them.
  void WriteRaw(std::string_view text) { Write(text.data(), text.size()); }
  void WriteEscaped(std::string_view text);
  void WriteDecimal(std::uint32_t number);
  void WriteDecimal(std::int32_t number);

  // The next line into the current line; false at the end of the file (the line then empty).
  bool ReadLine();
  // The next tag's name, or empty when character data or the end of the file comes first.
  void ReadTag(std::string& tag);
  // As ReadTag, the name as a view that holds until the stream's next read.
  std::string_view ReadTag();
  // The next ReadTag returns the last tag again, when there was one.
  void UnreadTag();
  // The next attribute of the open tag, name lower-cased, value as written without its
  // quotes; an empty name when the tag ends. True when "/>" follows. A quoted value may run
  // over several lines (joined by LF); one whose closing quote never comes raises 106.
  bool ReadAttribute(std::string& name, std::string& value);
  // As ReadAttribute; raises 106 when the attribute has another name.
  bool ReadExpectedAttribute(const char* name, std::string& value);
  // The same reads giving views, which hold until the stream's next read: no bytes are copied
  // unless a name has capitals or a value runs over several lines.
  bool ReadAttribute(std::string_view& name, std::string_view& value);
  bool ReadExpectedAttribute(const char* name, std::string_view& value);
  // As the view ReadAttribute; when the attribute is likely (a lower-case name without blanks,
  // '/', '>' or '=') as written, followed by '=' and a quote, its name is taken without
  // lowering and comes back as a view of likely. ReadExpectedAttribute tries its name so.
  bool ReadAttribute(std::string_view& name, std::string_view& value, const char* likely);
  // Character data up to the next '<', lines joined by LF.
  void ReadText(std::string& text);

  int GetLineNumber() const { return lineNumber_; }
  // The unread rest of the current line.
  std::string CurrentLine() const { return std::string(line_.substr(position_)); }

 private:
  bool AtEnd() const { return position_ >= line_.size(); }
  char Peek() const { return line_[position_]; }
  bool AtEmptyTagEnd() const {
    return position_ + 1 < line_.size() && line_[position_] == '/' && line_[position_ + 1] == '>';
  }
  void SkipBlanks();
  // Skips blanks and lines that hold only blanks; false at the end of the file.
  bool SkipBlankLines();
  void SkipRun(char c);
  // The quoted value from the opening quote on; `name` is kept in nameBuffer_ before a line
  // is read that could end the bytes it shows.
  std::string_view ReadQuotedValue(std::string_view& name);
  // SkipBlankLines, keeping both views first when it must read a line.
  bool SkipBlankLinesKeeping(std::string_view& name, std::string_view& value);

  // Where the bytes from the current position up to the first blank or byte of the classes
  // stops end; capitals tells whether any of them is one.
  std::size_t TokenEnd(unsigned stops, bool& capitals) const;
  // The bytes from start to end of the current line, lower-cased: a view of the line when
  // they hold no capitals, else a view of out.
  std::string_view TakeLowered(std::size_t start, std::size_t end, std::string& out) const;

  std::string_view line_;  // into the archive's buffer or spill_
  std::string spill_;
  std::string nameBuffer_;
  std::string valueBuffer_;
  std::size_t position_ = 0;  // the current line is line_ from here on
  std::string_view lastTag_;  // into the line, or tagBuffer_
  std::string tagBuffer_;
  bool pushedBack_ = false;
  int lineNumber_ = 0;
  int indent_ = 0;
};

// The five entities, and CR, LF and TAB as character references; other bytes as they are.
std::string XmlEscape(const char* text);
std::string XmlEscapeString(const std::string& text);
// Turns those entities back in one left-to-right pass; any other '&' stays as it is.
std::string XmlUnescape(const std::string& text);
// The same pass as a view: text itself without an '&', else the result put in buffer.
std::string_view XmlUnescapeView(std::string_view text, std::string& buffer);
// The same pass over text itself, which never grows; nothing to do without an '&'.
void XmlUnescapeInPlace(std::string& text);
// Two upper-case hexadecimal digits per byte.
std::string HexEncode(const void* data, std::size_t count);
// Digit pairs into `buffer`, at most `capacity` bytes; an odd last digit is ignored. Returns
// the number of bytes stored.
std::size_t HexDecode(const char* text, void* buffer, std::size_t capacity);

}  // namespace zarn
