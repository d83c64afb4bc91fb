// The tokenizer and number lexer of CScriptProgram: script text in, token bytes out (the format
// is in ScriptProgram.h). Characters are looked at here once; everything later reads tokens.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "script/NameTable.h"
#include "script/ScriptProgram.h"

namespace zarn {

namespace {

// Turns zero-ended text into token bytes in one forward pass. The first character of each item
// picks a handler, which consumes its text, moves the shared offset and appends to the program's
// buffer; the first error ends the pass with the bytes so far left in place. A routine keyword
// sets a state that the next name consumes, so routines enter the global scope while the text is
// still being read. Number lexing keeps no state of its own and works on any text and offset.
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
// The -1 for any other character, the ending zero included, is what stops the digit loop in
// ParseNumber.
int HexDigit(unsigned char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One pass over a text, appending to the program's buffer.
class CTokenizer {
 public:
  CTokenizer(CScriptProgram& program, const char* text, CNameTable& names, int lastReservedId,
             int procedureId, int functionId, std::vector<int>* defined)
      : program_(program),
        text_(reinterpret_cast<const unsigned char*>(text)),
        names_(names),
        lastReservedId_(lastReservedId),
        procedureId_(procedureId),
        functionId_(functionId),
        defined_(defined) {}

  error_t Run() {
    while (text_[at_] != 0) {
      unsigned char c = text_[at_];
      error_t error = ERR_NONE;
      // Control characters count as blanks too, so a tab or carriage return leaves no token; a
      // newline leaves a line marker.
      if (c <= ' ') {
        error = SkipBlanks();
      } else if (c == '"') {
        error = StringLiteral();
      } else if (c == '#') {
        // False with ERR_NONE in `error` means the comment ran to the end of the text, which is a
        // normal end of the pass.
        if (!Comment(error)) return error;
      } else if (c == '\'') {
        error = CharacterLiteral();
      } else if (IsDigit(c)) {
        error = Number();
      } else if (IsNameStart(c)) {
        error = Identifier();
      } else {
        error = Put(c);
        ++at_;
      }
      if (error != ERR_NONE) return error;
    }
    return ERR_NONE;
  }

 private:
  error_t Put(unsigned char byte) { return program_.AppendByte(byte) ? ERR_NONE : ERR_MEMORY; }

  error_t PutLineMarker() { return program_.AppendLineMarker() ? ERR_NONE : ERR_MEMORY; }
  error_t Append(std::initializer_list<std::uint8_t> bytes) {
    return program_.AppendToken(bytes) ? ERR_NONE : ERR_MEMORY;
  }

  error_t SkipBlanks() {
    for (unsigned char c = text_[at_]; c != 0 && c <= ' '; c = text_[++at_]) {
      if (c == '\n' && PutLineMarker() != ERR_NONE) return ERR_MEMORY;
    }
    return ERR_NONE;
  }

  error_t StringLiteral() {
    if (Put('"') != ERR_NONE) return ERR_MEMORY;
    ++at_;
    for (;;) {
      unsigned char c = text_[at_];
      if (c == 0 || c == '\n' || c == '\r' || c == '"') break;
      if (c == '\\') {
        unsigned char next = text_[at_ + 1];
        // The backslash stays in the token and the character after it is copied untested, so the
        // inner quote of "a\"b" does not end the literal. Before a line end or the end of the text
        // only the backslash is copied; the next round then stops there and the quote is reported
        // missing.
        if (Put(c) != ERR_NONE) return ERR_MEMORY;
        ++at_;
        if (next == 0 || next == '\n' || next == '\r') continue;
        c = next;
      }
      if (Put(c) != ERR_NONE) return ERR_MEMORY;
      ++at_;
    }
    if (text_[at_] != '"') return ERR_MISSING_DOUBLE_QUOTE;
    ++at_;
    return Put('"');
  }

  // A comment stands for one line end. False when it ends the text (or fails).
  bool Comment(error_t& error) {
    while (text_[at_] != 0 && text_[at_] != '\n') ++at_;
    error = PutLineMarker();
    if (error != ERR_NONE || text_[at_] == 0) return false;
    // The newline is consumed here because its marker is already written; left in place,
    // SkipBlanks would count the line twice.
    ++at_;
    return true;
  }

  error_t CharacterLiteral() {
    if (Put('\'') != ERR_NONE) return ERR_MEMORY;
    unsigned char c = text_[++at_];
    // This also catches the ending zero, so the step to the closing quote cannot run past the
    // text. A backslash is an ordinary character here.
    if (c < ' ') return ERR_INVALID_CHAR_LITERAL;
    if (Put(c) != ERR_NONE) return ERR_MEMORY;
    if (text_[++at_] != '\'') return ERR_EXPECTED_SINGLE_QUOTE;
    ++at_;
    return Put('\'');
  }

  error_t Number() {
    CScriptValue value;
    std::size_t position = at_;
    error_t error = CScriptProgram::ParseNumber(reinterpret_cast<const char*>(text_), position,
                                                value);
    // Taken over even on an error, so the offset stands where the lexer stopped.
    at_ = position;
    if (error != ERR_NONE) return error;
    if (value.Type() == SV_REAL) {
      std::uint64_t bits = std::bit_cast<std::uint64_t>(value.GetReal());
      error = Append({kTokenEscape, kTokenReal});
      // The bit pattern is stored low byte first whatever the host's byte order, so the exact
      // double is kept.
      for (int i = 0; i < 8 && error == ERR_NONE; ++i) error = Put((bits >> (8 * i)) & 0xFF);
      return error;
    }
    std::uint32_t bits = static_cast<std::uint32_t>(value.GetInteger());
    error = Append({kTokenEscape, kTokenInteger});
    // Low byte first as well: 258 becomes 02 01 00 00.
    for (int i = 0; i < 4 && error == ERR_NONE; ++i) error = Put((bits >> (8 * i)) & 0xFF);
    return error;
  }

  error_t Identifier() {
    std::size_t length = 0;
    int id = names_.LookupOrAdd(reinterpret_cast<const char*>(text_ + at_), length);
    if (id == 0) return length == 0 ? ERR_NAME_TOO_LONG : ERR_MEMORY;
    if (id > CNameTable::kMaxNames) return ERR_TOO_MANY_IDENTIFIERS;
    at_ += length;
    // Five high bits, then eight low ones: id 300 (0x12C) becomes 01 2C. The first byte thus stays
    // below 0x20, apart from the printable characters that stand for themselves.
    error_t error = Append({static_cast<std::uint8_t>((id >> 8) & 0x1F),
                            static_cast<std::uint8_t>(id & 0xFF)});
    if (error != ERR_NONE) return error;
    if (declaring_ != 0) return DeclareRoutine(id);
    if (id == procedureId_ || id == functionId_) {
      while (text_[at_] == ' ' || text_[at_] == '\t') ++at_;
      // The name must follow on the same line. Checking it here ensures that the next item is an
      // identifier, which clears `declaring_` at once.
      if (!IsNameStart(text_[at_])) return ERR_EXPECTED_ROUTINE_NAME;
      declaring_ = id == procedureId_ ? SV_PROCEDURE : SV_FUNCTION;
    }
    return ERR_NONE;
  }

  // The name after PROCEDURE or FUNCTION: known, with the position of its parameter list,
  // before anything runs, so that calls may stand before declarations.
  error_t DeclareRoutine(int id) {
    std::uint32_t type = declaring_;
    declaring_ = 0;
    if (id <= lastReservedId_) return ERR_KEYWORD_AS_ROUTINE;
    // The name's two bytes are already appended, so Length() is the position just after them. It
    // is stored as the symbol's count, which CallProcedure reads back as the declaration's
    // position.
    error_t error = program_.GlobalScope().Define(id, type, program_.Length(), 0);
    if (error != ERR_NONE) return error;
    if (defined_ != nullptr) {
      try {
        defined_->push_back(id);
      } catch (const std::bad_alloc&) {
        // Keeps scope and list in step: a name that could not be listed must not stay defined.
        program_.GlobalScope().Remove(id);
        return ERR_MEMORY;
      }
    }
    return ERR_NONE;
  }

  CScriptProgram& program_;
  const unsigned char* text_;
  CNameTable& names_;
  int lastReservedId_;
  int procedureId_;
  int functionId_;
  std::vector<int>* defined_;
  std::size_t at_ = 0;
  std::uint32_t declaring_ = 0;  // SV_PROCEDURE or SV_FUNCTION after those keywords
};

}  // namespace

error_t CScriptProgram::Tokenize(const char* text, CNameTable& names, int lastReservedId,
                                 int procedureId, int functionId, std::vector<int>* defined) {
  if (text == nullptr) return ERR_NONE;
  CTokenizer tokenizer(*this, text, names, lastReservedId, procedureId, functionId, defined);
  return tokenizer.Run();
}

error_t CScriptProgram::ParseNumber(const char* text, std::size_t& position,
                                    CScriptValue& value) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  std::size_t at = position;
  // INTEGER literals wrap at 32 bits; unsigned arithmetic keeps that defined.
  std::uint32_t integer = 0;
  if (s[at] == '0' && (s[at + 1] == 'x' || s[at + 1] == 'X')) {
    at += 2;
    std::size_t first = at;
    // Only the low 32 bits survive: 0xFFFFFFFF gives -1.
    for (int digit; (digit = HexDigit(s[at])) >= 0; ++at) integer = integer * 16 + digit;
    position = at;
    if (at == first) return ERR_INVALID_HEX;
    return value.SetInteger(static_cast<std::int32_t>(integer)) == 0 ? ERR_NONE : ERR_MEMORY;
  }
  // All decimal digits are scanned before a base is chosen, so 010.5 is the REAL 10.5 and not an
  // octal number.
  std::size_t runEnd = at;
  while (IsDigit(s[runEnd])) ++runEnd;
  if (s[runEnd] == '.') {
    // The whole literal is converted at once, correctly rounded and never wrapped.
    std::size_t fractionEnd = runEnd + 1;
    if (!IsDigit(s[fractionEnd])) {
      position = fractionEnd;
      return ERR_INVALID_REAL;
    }
    while (IsDigit(s[fractionEnd])) ++fractionEnd;
    double real = 0.0;
    auto [end, status] = std::from_chars(text + at, text + fractionEnd, real,
                                         std::chars_format::fixed);
    if (status == std::errc::result_out_of_range) {
      // Too large for a double (a tiny value cannot be written without an exponent unless
      // it rounds to zero).
      bool anyWholeDigit = std::any_of(s + at, s + runEnd, [](unsigned char c) { return c != '0'; });
      // from_chars leaves `real` untouched when out of range, so the result is set here: infinity
      // if a nonzero digit stands before the point, else zero.
      real = anyWholeDigit ? HUGE_VAL : 0.0;
    }
    position = fractionEnd;
    return value.SetReal(real) == 0 ? ERR_NONE : ERR_MEMORY;
  }
  // A leading zero means octal: 017 gives 15, a lone 0 gives 0, and 018 fails with the position at
  // the 8.
  if (s[at] == '0') {
    while (s[at] >= '0' && s[at] <= '7') integer = integer * 8 + (s[at++] - '0');
    position = at;
    if (s[at] == '8' || s[at] == '9') return ERR_INVALID_OCTAL;
  } else {
    // Wraps like the other bases: 2147483648 becomes -2147483648.
    for (; at < runEnd; ++at) integer = integer * 10 + (s[at] - '0');
    position = at;
  }
  return value.SetInteger(static_cast<std::int32_t>(integer)) == 0 ? ERR_NONE : ERR_MEMORY;
}

}  // namespace zarn
