// CXmlStream: writing with indentation, the tolerant line-based reader, and the escape and
// hexadecimal helpers.
#include "base/XmlStream.h"

#include <algorithm>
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
};

struct CharClasses {
  constexpr CharClasses() {
    of[static_cast<unsigned char>(' ')] = kBlank;
    of[static_cast<unsigned char>('\t')] = kBlank;
    of[static_cast<unsigned char>('\r')] = kBlank;
    of[static_cast<unsigned char>('/')] = kSlash;
    of[static_cast<unsigned char>('>')] = kClose;
    of[static_cast<unsigned char>('=')] = kEquals;
  }
  unsigned char of[256] = {};
};
constexpr CharClasses kCharClasses;

unsigned ClassOf(char c) { return kCharClasses.of[static_cast<unsigned char>(c)]; }

bool IsBlank(char c) { return (ClassOf(c) & kBlank) != 0; }

char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether found, a name read (so lower-cased), is name.
bool IsLoweredName(const std::string& found, const char* name) {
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

constexpr std::string_view kBlanks = "                                                                ";

}  // namespace

// --- writing ---------------------------------------------------------------------------------

error_t CXmlStream::Open(CFile* file, unsigned archiveMode) {
  error_t error = OpenFile(file, archiveMode, false, 4096);
  if (error != ERR_NONE) return error;
  SetRawStrings(IsStoring());
  line_.clear();
  position_ = 0;
  lastTag_.clear();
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
  line_.clear();
  position_ = 0;
  CArchive* archive = GetArchive();
  if (!archive || !archive->IsLoading() || !archive->ReadString(line_)) {
    line_.clear();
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

std::size_t CXmlStream::TokenEnd(unsigned stops) const {
  const char* const data = line_.data();
  const std::size_t size = line_.size();
  stops |= kBlank;
  std::size_t end = position_;
  while (end < size && (ClassOf(data[end]) & stops) == 0) ++end;
  return end;
}

void CXmlStream::TakeLowered(std::size_t start, std::size_t end, std::string& out) const {
  // An append into the kept capacity costs less than a general assign.
  out.clear();
  out.append(line_.data() + start, end - start);
  for (char* c = out.data(), *last = c + out.size(); c != last; ++c) *c = LowerChar(*c);
}

void CXmlStream::ReadTag(std::string& tag) {
  if (pushedBack_) {
    pushedBack_ = false;
    tag = lastTag_;
    return;
  }
  lastTag_.clear();
  tag.clear();
  // What is left of the previous tag ("/>" or ">") goes first.
  for (;;) {
    SkipBlanks();
    SkipRun('/');
    SkipRun('>');
    SkipBlanks();
    if (!AtEnd()) break;
    if (!ReadLine()) return;
  }
  if (Peek() != '<') return;  // character data
  SkipRun('<');
  // Nothing but blanks after the '<': the name is on a later line. Blanks before a name on the
  // same line are not passed over.
  std::size_t next = position_;
  while (next < line_.size() && IsBlank(line_[next])) ++next;
  if (next == line_.size() && !SkipBlankLines()) return;
  const std::size_t start = position_;
  position_ = TokenEnd(kClose);
  if (position_ > start && line_[position_ - 1] == '/') --position_;
  TakeLowered(start, position_, lastTag_);
  tag = lastTag_;
}

void CXmlStream::UnreadTag() {
  if (!lastTag_.empty()) pushedBack_ = true;
}

void CXmlStream::ReadQuotedValue(std::string& value) {
  ++position_;  // the opening quote
  for (;;) {
    std::size_t quote = line_.find('"', position_);
    if (quote != std::string::npos) {
      value.append(line_.data() + position_, quote - position_);
      position_ = quote + 1;
      return;
    }
    // Files of the original layout carry line breaks inside values as they are.
    value.append(line_, position_, std::string::npos);
    value += '\n';
    if (!ReadLine())
      throw CzARNPLError(ERR_INVALID_XML,
                         Format("XML file line %d, unterminated attribute value\n", lineNumber_)
                             .c_str());
  }
}

bool CXmlStream::ReadAttribute(std::string& name, std::string& value) {
  name.clear();
  value.clear();
  if (!SkipBlankLines()) return false;
  if (Peek() != '/' && Peek() != '>') {
    const std::size_t start = position_;
    position_ = TokenEnd(kSlash | kClose | kEquals);
    TakeLowered(start, position_, name);
    if (SkipBlankLines() && Peek() == '=') {
      ++position_;
      if (SkipBlankLines()) {
        if (Peek() == '"') {
          ReadQuotedValue(value);
        } else {
          const std::size_t valueStart = position_;
          position_ = TokenEnd(kSlash | kClose);
          value.assign(line_, valueStart, position_ - valueStart);
        }
      }
    }
  }
  if (!SkipBlankLines()) return false;
  return line_.compare(position_, 2, "/>") == 0;
}

bool CXmlStream::ReadExpectedAttribute(const char* name, std::string& value) {
  const bool ends = ReadAttribute(foundName_, value);
  if (!IsLoweredName(foundName_, name ? name : ""))
    throw CzARNPLError(ERR_INVALID_XML,
                       Format("XML file line %d, expected '%s' attribute\n", lineNumber_,
                              name ? name : "")
                           .c_str());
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
