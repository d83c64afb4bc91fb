// CXmlStream: writing with indentation, the tolerant line-based reader, and the escape and
// hexadecimal helpers.
#include "base/XmlStream.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/Format.h"

namespace zarn {

namespace {

// The bytes that end a name or an unquoted value, by class, in a table indexed by the byte.
enum CharClass : unsigned char {
  kBlank = 1,  // CR too: a writer that ended lines with CR CR LF left one at the line's end
  kSlash = 2,
  kClose = 4,  // '>'
  kEquals = 8,
  kCapital = 16,
};

struct CharClasses {
  constexpr CharClasses() {
    of[static_cast<unsigned char>(' ')] = kBlank;
    of[static_cast<unsigned char>('\t')] = kBlank;
    of[static_cast<unsigned char>('\r')] = kBlank;
    of[static_cast<unsigned char>('/')] = kSlash;
    of[static_cast<unsigned char>('>')] = kClose;
    of[static_cast<unsigned char>('=')] = kEquals;
    for (char c = 'A'; c <= 'Z'; ++c) of[static_cast<unsigned char>(c)] = kCapital;
  }
  unsigned char of[256] = {};
};
constexpr CharClasses kCharClasses;

unsigned ClassOf(char c) { return kCharClasses.of[static_cast<unsigned char>(c)]; }

bool IsBlank(char c) { return (ClassOf(c) & kBlank) != 0; }

char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether found, a name read (so lower-cased), is name.
bool IsLoweredName(std::string_view found, const char* name) {
  std::size_t i = 0;
  for (; name[i] != '\0'; ++i)
    if (i == found.size() || found[i] != LowerChar(name[i])) return false;
  return i == found.size();
}

struct Entity {
  char character;
  std::string_view text;
};

// Line breaks and tabs are character references so that a quoted value stays on one line.
constexpr Entity kEntities[] = {
    {'"', "&quot;"}, {'&', "&amp;"},  {'\'', "&apos;"}, {'<', "&lt;"},
    {'>', "&gt;"},   {'\r', "&#13;"}, {'\n', "&#10;"},  {'\t', "&#9;"},
};

// The entity of each byte, empty for a byte written as it is.
struct EscapeTable {
  constexpr EscapeTable() {
    for (const Entity& entity : kEntities) text[static_cast<unsigned char>(entity.character)] = entity.text;
  }
  std::string_view text[256] = {};
};
constexpr EscapeTable kEscapes;

// Calls write(run) for each stretch of bytes that stay as they are and write(entity) for each
// byte replaced, in order.
template <class Write>
void ForEachEscapedPiece(std::string_view text, Write&& write) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view entity = kEscapes.text[static_cast<unsigned char>(text[i])];
    if (entity.empty()) continue;
    if (i != run) write(text.substr(run, i - run));
    write(entity);
    run = i + 1;
  }
  if (run != text.size()) write(text.substr(run));
}

// The first c in [at, end), or end: eight bytes at a time, as most searches cross a few words.
const char* FindByte(const char* at, const char* end, char c) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  const std::uint64_t pattern = kOnes * static_cast<unsigned char>(c);
  for (; end - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    const std::uint64_t x = word ^ pattern;
    // The lowest byte flagged is the first equal one; bytes above it may be flagged wrongly.
    const std::uint64_t found = (x - kOnes) & ~x & kHighs;
    if (found) return at + (std::countr_zero(found) >> 3);
  }
  while (at != end && *at != c) ++at;
  return at;
}

constexpr std::string_view kBlanks = "                                                                ";

}  // namespace

// --- writing ---------------------------------------------------------------------------------

error_t CXmlStream::Open(CFile* file, unsigned archiveMode) {
  // A file written goes out in fewer, larger writes, which its flush to disk takes much less
  // time over; reading keeps the buffer that lines are views into.
  const bool storing = (archiveMode & CArchive::load) == 0;
  error_t error = OpenFile(file, archiveMode, false, storing ? 65536 : 4096);
  if (error != ERR_NONE) return error;
  SetRawStrings(IsStoring());
  line_ = {};
  position_ = 0;
  lastTag_ = {};
  pushedBack_ = false;
  lineNumber_ = 0;
  indent_ = 0;
  return ERR_NONE;
}

void CXmlStream::WriteIndent() {
  for (int left = indent_; left > 0;) {
    const std::size_t n = std::min(static_cast<std::size_t>(left), kBlanks.size());
    Write(kBlanks.data(), n);
    left -= static_cast<int>(n);
  }
}

void CXmlStream::WriteEscaped(std::string_view text) {
  ForEachEscapedPiece(text, [this](std::string_view piece) { WriteRaw(piece); });
}

void CXmlStream::WriteDecimal(std::uint32_t number) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  Write(digits, static_cast<std::size_t>(end - digits));
}

void CXmlStream::WriteDecimal(std::int32_t number) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  Write(digits, static_cast<std::size_t>(end - digits));
}

// --- reading ---------------------------------------------------------------------------------

bool CXmlStream::ReadLine() {
  // The last tag may still be unread after the line it is a view into has gone.
  if (!lastTag_.empty() && lastTag_.data() != tagBuffer_.data()) {
    tagBuffer_.assign(lastTag_);
    lastTag_ = tagBuffer_;
  }
  line_ = {};
  position_ = 0;
  CArchive* archive = GetArchive();
  if (!archive || !archive->IsLoading() || !archive->ReadLine(line_, spill_)) {
    line_ = {};
    return false;
  }
  ++lineNumber_;
  return true;
}

void CXmlStream::SkipBlanks() {
  while (!AtEnd() && IsBlank(Peek())) ++position_;
}

bool CXmlStream::SkipBlankLines() {
  for (;;) {
    SkipBlanks();
    if (!AtEnd()) return true;
    if (!ReadLine()) return false;
  }
}

void CXmlStream::SkipRun(char c) {
  while (!AtEnd() && Peek() == c) ++position_;
}

std::size_t CXmlStream::TokenEnd(unsigned stops, bool& capitals) const {
  const char* const data = line_.data();
  const std::size_t size = line_.size();
  stops |= kBlank;
  unsigned seen = 0;
  std::size_t end = position_;
  for (; end < size; ++end) {
    const unsigned c = ClassOf(data[end]);
    if (c & stops) break;
    seen |= c;
  }
  capitals = (seen & kCapital) != 0;
  return end;
}

std::string_view CXmlStream::TakeLowered(std::size_t start, std::size_t end,
                                         std::string& out) const {
  const std::string_view bytes = line_.substr(start, end - start);
  // An append into the kept capacity costs less than a general assign.
  out.clear();
  out.append(bytes);
  for (char* c = out.data(), *last = c + out.size(); c != last; ++c) *c = LowerChar(*c);
  return out;
}

void CXmlStream::ReadTag(std::string& tag) { tag.assign(ReadTag()); }

std::string_view CXmlStream::ReadTag() {
  if (pushedBack_) {
    pushedBack_ = false;
    return lastTag_;
  }
  lastTag_ = {};
  // What is left of the previous tag ("/>" or ">") goes first.
  for (;;) {
    const char* const data = line_.data();
    const char* const end = data + line_.size();
    const char* at = data + position_;
    while (at != end && IsBlank(*at)) ++at;
    while (at != end && *at == '/') ++at;
    while (at != end && *at == '>') ++at;
    while (at != end && IsBlank(*at)) ++at;
    position_ = static_cast<std::size_t>(at - data);
    if (at != end) break;
    if (!ReadLine()) return {};
    // A new line's indentation goes eight blanks at a time.
    constexpr std::uint64_t kEightBlanks = 0x2020202020202020ull;
    for (std::uint64_t word; position_ + 8 <= line_.size(); position_ += 8) {
      std::memcpy(&word, line_.data() + position_, 8);
      if (word != kEightBlanks) break;
    }
    // Most lines start a tag after their indentation: nothing else is to be passed over.
    while (!AtEnd() && Peek() == ' ') ++position_;
    if (!AtEnd() && Peek() == '<') break;
  }
  if (Peek() != '<') return {};  // character data
  SkipRun('<');
  // Nothing but blanks after the '<': the name is on a later line. Blanks before a name on the
  // same line are not passed over.
  std::size_t next = position_;
  while (next < line_.size() && IsBlank(line_[next])) ++next;
  if (next == line_.size() && !SkipBlankLines()) return {};
  const std::size_t start = position_;
  bool capitals = false;
  position_ = TokenEnd(kClose, capitals);
  if (position_ > start && line_[position_ - 1] == '/') --position_;
  lastTag_ = capitals ? TakeLowered(start, position_, tagBuffer_)
                     : line_.substr(start, position_ - start);
  return lastTag_;
}

void CXmlStream::UnreadTag() {
  if (lastTag_.empty()) return;
  // An unread tag may outlive the line it came from.
  if (lastTag_.data() != tagBuffer_.data()) {
    tagBuffer_.assign(lastTag_);
    lastTag_ = tagBuffer_;
  }
  pushedBack_ = true;
}

std::string_view CXmlStream::ReadQuotedValue(std::string_view& name) {
  ++position_;  // the opening quote
  const char* const data = line_.data();
  const char* const end = data + line_.size();
  const char* const quote = FindByte(data + position_, end, '"');
  if (quote != end) {
    const std::size_t closing = static_cast<std::size_t>(quote - data);
    const std::string_view value = line_.substr(position_, closing - position_);
    position_ = closing + 1;
    return value;
  }
  if (name.data() != nameBuffer_.data()) {
    nameBuffer_.assign(name);
    name = nameBuffer_;
  }
  valueBuffer_.clear();
  for (;;) {
    // Files of the original layout carry line breaks inside values as they are.
    valueBuffer_.append(line_.substr(position_));
    valueBuffer_ += '\n';
    if (!ReadLine())
      throw CzARNPLError(ERR_INVALID_XML,
                         Format("XML file line %d, unterminated attribute value\n", lineNumber_)
                             .c_str());
    const std::size_t closing = line_.find('"');
    if (closing != std::string_view::npos) {
      valueBuffer_.append(line_.substr(0, closing));
      position_ = closing + 1;
      return valueBuffer_;
    }
  }
}

bool CXmlStream::SkipBlankLinesKeeping(std::string_view& name, std::string_view& value) {
  SkipBlanks();
  if (!AtEnd()) return true;
  // The next line may take the place of the bytes the views show.
  const auto keep = [](std::string_view& view, std::string& buffer) {
    if (view.data() == buffer.data()) return;
    buffer.assign(view);
    view = buffer;
  };
  keep(name, nameBuffer_);
  keep(value, valueBuffer_);
  return SkipBlankLines();
}

bool CXmlStream::ReadAttribute(std::string_view& name, std::string_view& value) {
  name = {};
  value = {};
  // Most often the next byte is no blank: no call is needed to find that out.
  const auto more = [this, &name, &value] {
    return (!AtEnd() && !IsBlank(Peek())) || SkipBlankLinesKeeping(name, value);
  };
  if ((AtEnd() || IsBlank(Peek())) && !SkipBlankLines()) return false;
  if (Peek() != '/' && Peek() != '>') {
    const std::size_t start = position_;
    bool capitals = false;
    position_ = TokenEnd(kSlash | kClose | kEquals, capitals);
    name = capitals ? TakeLowered(start, position_, nameBuffer_)
                    : line_.substr(start, position_ - start);
    if (more() && Peek() == '=') {
      ++position_;
      if (more()) {
        if (Peek() == '"') {
          value = ReadQuotedValue(name);
        } else {
          const std::size_t valueStart = position_;
          position_ = TokenEnd(kSlash | kClose, capitals);
          value = line_.substr(valueStart, position_ - valueStart);
        }
      }
    }
  }
  if (!more()) return false;
  return AtEmptyTagEnd();
}

bool CXmlStream::ReadAttribute(std::string_view& name, std::string_view& value,
                               const char* likely) {
  if (likely && ((!AtEnd() && !IsBlank(Peek())) || SkipBlankLines())) {
    // The name as it stands, then '=' and the opening quote: the bytes that the general read
    // would take as this name and a quoted value, without lowering or a search.
    const char* const data = line_.data();
    const char* const end = data + line_.size();
    const char* at = data + position_;
    const char* expected = likely;
    for (; *expected != '\0' && at != end && *at == *expected; ++expected) ++at;
    if (*expected == '\0' && end - at >= 2 && at[0] == '=' && at[1] == '"') {
      name = std::string_view(likely, static_cast<std::size_t>(expected - likely));
      const char* const quote = FindByte(at + 2, end, '"');
      if (quote != end) {
        value = std::string_view(at + 2, static_cast<std::size_t>(quote - at - 2));
        position_ = static_cast<std::size_t>(quote + 1 - data);
      } else {
        position_ = static_cast<std::size_t>(at + 1 - data);
        value = ReadQuotedValue(name);
      }
      // Most often one blank and the next attribute follow.
      if (position_ + 1 < line_.size() && line_[position_] == ' ' &&
          !IsBlank(line_[position_ + 1])) {
        ++position_;
        return AtEmptyTagEnd();
      }
      if ((AtEnd() || IsBlank(Peek())) && !SkipBlankLinesKeeping(name, value)) return false;
      return AtEmptyTagEnd();
    }
  }
  return ReadAttribute(name, value);
}

bool CXmlStream::ReadAttribute(std::string& name, std::string& value) {
  std::string_view nameView, valueView;
  const bool ends = ReadAttribute(nameView, valueView);
  name.assign(nameView);
  value.assign(valueView);
  return ends;
}

bool CXmlStream::ReadExpectedAttribute(const char* name, std::string_view& value) {
  std::string_view found;
  const bool ends = ReadAttribute(found, value, name);
  if (found.data() != name && !IsLoweredName(found, name ? name : ""))
    throw CzARNPLError(ERR_INVALID_XML,
                       Format("XML file line %d, expected '%s' attribute\n", lineNumber_,
                              name ? name : "")
                           .c_str());
  return ends;
}

bool CXmlStream::ReadExpectedAttribute(const char* name, std::string& value) {
  std::string_view view;
  const bool ends = ReadExpectedAttribute(name, view);
  value.assign(view);
  return ends;
}

void CXmlStream::ReadText(std::string& text) {
  text.clear();
  if (!SkipBlankLines()) return;
  SkipRun('/');
  SkipRun('>');
  for (;;) {
    std::size_t open = line_.find('<', position_);
    if (open != std::string::npos) {
      text.append(line_, position_, open - position_);
      position_ = open;
      return;
    }
    text.append(line_, position_, std::string::npos);
    position_ = line_.size();
    do {
      if (!ReadLine()) return;
    } while (line_.empty());
    text += '\n';
  }
}

// --- escaping and hexadecimal ----------------------------------------------------------------

std::string XmlEscapeString(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  ForEachEscapedPiece(text, [&out](std::string_view piece) { out += piece; });
  return out;
}

std::string XmlEscape(const char* text) { return text ? XmlEscapeString(text) : std::string(); }

std::string XmlUnescape(const std::string& text) {
  std::string out = text;
  XmlUnescapeInPlace(out);
  return out;
}

std::string_view XmlUnescapeView(std::string_view text, std::string& buffer) {
  if (text.find('&') == std::string_view::npos) return text;
  buffer.assign(text);
  XmlUnescapeInPlace(buffer);
  return buffer;
}

void XmlUnescapeInPlace(std::string& text) {
  std::size_t read = text.find('&');
  if (read == std::string::npos) return;
  // Every entity is longer than its byte, so what is written never overtakes what is read.
  std::size_t written = read;
  while (read < text.size()) {
    const char c = text[read];
    if (c == '&') {
      const std::string_view rest = std::string_view(text).substr(read);
      const Entity* match = nullptr;
      for (const Entity& e : kEntities)
        if (rest.starts_with(e.text)) match = &e;
      if (match) {
        text[written++] = match->character;
        read += match->text.size();
        continue;
      }
    }
    text[written++] = c;
    ++read;
  }
  text.resize(written);
}

std::string HexEncode(const void* data, std::size_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::string out;
  out.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0x0F];
  }
  return out;
}

namespace {

// Unchecked, as stored files were read: letters count from 10, anything else from '0'.
unsigned HexDigitValue(unsigned char c) {
  if (c >= 'a') return c - 'a' + 10u;
  if (c >= 'A') return c - 'A' + 10u;
  return c - unsigned{'0'};
}

}  // namespace

std::size_t HexDecode(const char* text, void* buffer, std::size_t capacity) {
  if (!text) return 0;
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t stored = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (stored < capacity && p[0] && p[1]) {
    out[stored++] = static_cast<unsigned char>((HexDigitValue(p[0]) << 4) + HexDigitValue(p[1]));
    p += 2;
  }
  return stored;
}

}  // namespace zarn
