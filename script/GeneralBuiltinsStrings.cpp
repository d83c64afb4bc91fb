// to_upper, to_lower, replace, the trims, format, split, left, right and mid: their handlers
// and the text functions behind them.
#include "script/GeneralBuiltinsStrings.h"

#include <algorithm>

#include "script/GeneralBuiltins.h"
#include "script/GeneralBuiltinsSupport.h"
#include "script/ScriptInterpreter.h"

namespace zarn {
namespace {

// Byte-wise text functions that build a new string from a view, and the handlers that bring script
// arguments to them. Nothing is shared between calls: a handler checks the count, fetches the
// arguments in order, stops in check mode, and gives the function's string to SetStringResult. Two
// templates take the text function as a compile-time parameter, so the one-string builtins share
// one handler and left and right another. Letters are tested by plain ranges, so the locale has no
// influence and bytes beyond ASCII pass unchanged.
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
char ToUpper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
char ToLower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Negates in unsigned arithmetic, which wraps instead of overflowing: -5 has the bits 4294967291,
// and 0 minus that is 5.
std::uint32_t Magnitude(std::int32_t value) {
  std::uint32_t bits = static_cast<std::uint32_t>(value);
  return value < 0 ? 0u - bits : bits;
}

std::string UpperCased(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), ToUpper);
  return out;
}

std::string LowerCased(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), ToLower);
  return out;
}

std::string ReplacedChar(std::string_view text, char from, char to) {
  std::string out(text);
  std::replace(out.begin(), out.end(), from, to);
  return out;
}

// Both loops keep first <= last. For a text of white space alone the leading loop runs up to last,
// the trailing loop then does nothing, and the result is empty.
std::string Trimmed(std::string_view text, bool leading, bool trailing) {
  std::size_t first = 0, last = text.size();
  if (leading) {
    while (first < last && IsWhiteSpace(text[first])) ++first;
  }
  if (trailing) {
    while (last > first && IsWhiteSpace(text[last - 1])) --last;
  }
  return std::string(text.substr(first, last - first));
}

std::string FormattedName(std::string_view text) {
  std::string trimmed = Trimmed(text, true, true);
  // Without an inner blank or dot there is one word, and this short way gives what the loop below
  // would. An inner tab is no separator here.
  if (trimmed.find_first_of(" .") == std::string::npos) {
    if (!trimmed.empty()) trimmed[0] = ToUpper(trimmed[0]);
    return trimmed;
  }
  std::string out;
  bool startsWord = true;
  for (char c : trimmed) {
    if (c == ' ') {
      startsWord = true;
      continue;
    }
    out += startsWord ? ToUpper(c) : c;
    // A dot is kept and starts a word, whereas a blank starts one and is dropped. In "my
    // type.name" the m, t and n are raised, giving "MyType.Name".
    startsWord = c == '.';
  }
  return out;
}

std::string SplitName(std::string_view text) {
  std::string out;
  bool afterLower = false;
  for (char c : text) {
    if (c == '-' || c == '_') {
      out += ' ';  // a separator keeps what came before it
      continue;
    }
    // A blank goes in only where a capital follows a small letter, so "myType" becomes "my Type"
    // but "XMLFile" stays whole. As a separator leaves afterLower alone, "my_Type" gets two
    // blanks: one for the underscore and one for the capital.
    if (afterLower && IsUpper(c)) out += ' ';
    out += c;
    afterLower = IsLower(c);
  }
  return out;
}

std::string LeftOf(std::string_view text, std::int32_t count) {
  return std::string(text.substr(0, std::min<std::size_t>(Magnitude(count), text.size())));
}

std::string RightOf(std::string_view text, std::int32_t count) {
  // The clamp must come before the subtraction below, which would otherwise wrap around and make
  // substr throw. For "abcdef" and 2 the slice starts at 4 and gives "ef"; -2 gives the same.
  std::size_t length = std::min<std::size_t>(Magnitude(count), text.size());
  return std::string(text.substr(text.size() - length));
}

std::string MidOf(std::string_view text, std::int32_t start, std::int32_t count) {
  std::size_t from = Magnitude(start);
  // Positions count from 0: "abcdef" with 2 and 3 gives "cde". A start past the end would make
  // substr throw, so it is answered here; a count that is too long needs no clamp, as substr stops
  // at the end.
  if (from >= text.size()) return std::string();
  return std::string(text.substr(from, Magnitude(count)));
}

namespace {

using builtins::DeclareResult;
using builtins::RequireCount;
using builtins::SetStringResult;

// A builtin of one string argument whose result is a function of it.
template <std::string (*Transform)(std::string_view)>
void TextHandler(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  const char* s = interpreter.GetArgString(arguments, position);
  if (interpreter.IsCheckMode()) return DeclareResult(result, SV_STRING);
  // The argument is seen as a view up to its first NUL, and Transform returns a string of its own,
  // so the result does not depend on the argument's memory.
  SetStringResult(result, Transform(s));
}

// These fix the two flags of Trimmed, because TextHandler accepts only functions of a single view.
std::string TrimLeft(std::string_view text) { return Trimmed(text, true, false); }
std::string TrimRight(std::string_view text) { return Trimmed(text, false, true); }
std::string TrimBoth(std::string_view text) { return Trimmed(text, true, true); }

void Replace(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 3);
  std::size_t position = 0;
  const char* s = interpreter.GetArgString(arguments, position);
  // Each getter moves the position on, so the fetches stand in statements of their own. As
  // arguments of one call their order would be unspecified, and the two characters could change
  // places.
  char from = interpreter.GetArgChar(arguments, position);
  char to = interpreter.GetArgChar(arguments, position);
  if (interpreter.IsCheckMode()) return DeclareResult(result, SV_STRING);
  // A NUL as the new character ends the result early: "abc" with b replaced by NUL gives "a".
  SetStringResult(result, ReplacedChar(s, from, to));
}

// left and right: a string and a length.
template <std::string (*Slice)(std::string_view, std::int32_t)>
void SliceHandler(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2);
  std::size_t position = 0;
  const char* s = interpreter.GetArgString(arguments, position);
  std::int32_t n = interpreter.GetArgInt(arguments, position);
  if (interpreter.IsCheckMode()) return DeclareResult(result, SV_STRING);
  SetStringResult(result, Slice(s, n));
}

void Mid(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 3);
  std::size_t position = 0;
  const char* s = interpreter.GetArgString(arguments, position);
  std::int32_t n = interpreter.GetArgInt(arguments, position);
  std::int32_t m = interpreter.GetArgInt(arguments, position);
  if (interpreter.IsCheckMode()) return DeclareResult(result, SV_STRING);
  SetStringResult(result, MidOf(s, n, m));
}

// Each name is paired with its handler here, and the table is static, so the span handed out below
// stays valid.
const BuiltinRegistration kStringBuiltins[] = {
    {"to_upper", &TextHandler<UpperCased>},
    {"to_lower", &TextHandler<LowerCased>},
    {"replace", &Replace},
    {"trim_left", &TextHandler<TrimLeft>},
    {"trim_right", &TextHandler<TrimRight>},
    {"trim", &TextHandler<TrimBoth>},
    {"format", &TextHandler<FormattedName>},
    {"split", &TextHandler<SplitName>},
    {"left", &SliceHandler<LeftOf>},
    {"right", &SliceHandler<RightOf>},
    {"mid", &Mid},
};

}  // namespace

std::span<const BuiltinRegistration> StringBuiltins() { return kStringBuiltins; }

}  // namespace zarn
