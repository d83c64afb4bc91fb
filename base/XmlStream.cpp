// CXmlStream: writing with indentation, the tolerant line-based reader, and the escape and
// hexadecimal helpers.
#include "base/XmlStream.h"

#include <cstring>
#include <string_view>

#include "platform/Format.h"

namespace zarn {

namespace {

// Blanks between tokens; CR covers a line end left by a writer that ended lines with CR CR LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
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
  if (indent_ > 0) Write(std::string(static_cast<std::size_t>(indent_), ' ').data(),
                         static_cast<std::size_t>(indent_));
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
  // Nothing but blanks after the '<': the name is on a later line.
  if (line_.find_first_not_of(" \t\r", position_) == std::string::npos && !SkipBlankLines())
    return;
  std::size_t start = position_;
  while (!AtEnd() && !IsBlank(Peek()) && Peek() != '>') ++position_;
  std::string name = line_.substr(start, position_ - start);
  if (!name.empty() && name.back() == '/') {
    name.pop_back();
    --position_;
  }
  lastTag_ = Lower(std::move(name));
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
      value.append(line_, position_, quote - position_);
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
    std::size_t start = position_;
    while (!AtEnd() && !IsBlank(Peek()) && Peek() != '/' && Peek() != '>' && Peek() != '=')
      ++position_;
    name = Lower(line_.substr(start, position_ - start));
    if (SkipBlankLines() && Peek() == '=') {
      ++position_;
      if (SkipBlankLines()) {
        if (Peek() == '"') {
          ReadQuotedValue(value);
        } else {
          std::size_t valueStart = position_;
          while (!AtEnd() && !IsBlank(Peek()) && Peek() != '/' && Peek() != '>') ++position_;
          value = line_.substr(valueStart, position_ - valueStart);
        }
      }
    }
  }
  if (!SkipBlankLines()) return false;
  return line_.compare(position_, 2, "/>") == 0;
}

bool CXmlStream::ReadExpectedAttribute(const char* name, std::string& value) {
  std::string found;
  bool ends = ReadAttribute(found, value);
  if (found != Lower(name ? name : ""))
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
  for (char c : text) {
    const Entity* entity = nullptr;
    for (const Entity& e : kEntities)
      if (e.character == c) entity = &e;
    if (entity)
      out += entity->text;
    else
      out += c;
  }
  return out;
}

std::string XmlEscape(const char* text) { return text ? XmlEscapeString(text) : std::string(); }

std::string XmlUnescape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::string_view rest(text);
  while (!rest.empty()) {
    char c = rest.front();
    if (c == '&') {
      const Entity* match = nullptr;
      for (const Entity& e : kEntities)
        if (rest.substr(0, e.text.size()) == e.text) match = &e;
      if (match) {
        out += match->character;
        rest.remove_prefix(match->text.size());
        continue;
      }
    }
    out += c;
    rest.remove_prefix(1);
  }
  return out;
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
