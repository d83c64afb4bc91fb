// printf-style formatting as the system's texts are written: formats of 32-bit Windows, where
// `long` is 32 bits (so "%li" and "%lu" take 32-bit arguments and "%I64d" a 64-bit one), and
// always under the C locale whatever the process locale is.
#pragma once

#include <cstdarg>
#include <string>

namespace zarn {

std::string Format(const char* format, ...);
std::string FormatV(const char* format, va_list args);

// The Windows-style format rewritten for this platform's printf; exposed for tests.
std::string TranslateFormat(const char* format);

}  // namespace zarn
