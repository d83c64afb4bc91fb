// New universally unique identifiers in their standard text form, over libuuid.
#pragma once

#include <string>

namespace zarn {

// A new random UUID as 36 lower-case characters: hexadecimal groups of 8-4-4-4-12 joined by
// '-'.
std::string NewUuidText();

}  // namespace zarn
