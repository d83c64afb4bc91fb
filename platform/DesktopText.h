// Texts handed to desktop programs: the system's raw 8-bit bytes as UTF-8, read as UTF-8 when
// they are valid UTF-8 and as Windows-1252 otherwise.
#pragma once

#include <string>
#include <string_view>

namespace zarn {

bool IsValidUtf8(std::string_view bytes);
std::string ToDesktopUtf8(std::string_view bytes);

}  // namespace zarn
