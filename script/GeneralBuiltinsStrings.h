// The text functions of the general builtins as plain functions over byte texts. Letters are
// only those of A-Z and a-z; white space is blank, tab, line feed, vertical tab, form feed and
// carriage return. Negative lengths and positions count by their magnitude and are clamped to
// the text, so every input has a defined result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zarn {

std::string UpperCased(std::string_view text);
std::string LowerCased(std::string_view text);
std::string ReplacedChar(std::string_view text, char from, char to);
std::string Trimmed(std::string_view text, bool leading, bool trailing);
// "my type.name" becomes "MyType.Name": see the format builtin.
std::string FormattedName(std::string_view text);
// "myType_name" becomes "my Type name": see the split builtin.
std::string SplitName(std::string_view text);
std::string LeftOf(std::string_view text, std::int32_t count);
std::string RightOf(std::string_view text, std::int32_t count);
std::string MidOf(std::string_view text, std::int32_t start, std::int32_t count);

// The magnitude of `value` without overflow (2147483648 for INT32_MIN).
std::uint32_t Magnitude(std::int32_t value);

}  // namespace zarn
