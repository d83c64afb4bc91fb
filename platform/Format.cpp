/*
 * Formats text printf-style, accepting Windows length prefixes and ignoring the locale the thread
 * has set. Format collects its arguments for FormatV, which has TranslateFormat rewrite the format
 * string and then prints under the C locale. The thread's previous locale returns when FormatV
 * ends.
 */
#include "platform/Format.h"

#include <locale.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace zarn {
namespace {

// A C locale of our own, made once; uselocale switches only the calling thread.
locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

class CLocaleScope {
 public:
  CLocaleScope() : previous_(uselocale(CLocale())) {}
  ~CLocaleScope() { uselocale(previous_); }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_;
};

bool IsIntegerConversion(char c) { return std::strchr("diouxXc", c) != nullptr; }

}  // namespace

// Rewrites length prefixes only: "%5I64d" becomes "%5lld" and "%lu" becomes "%u", while "%%" and
// ordinary text pass through unchanged.
std::string TranslateFormat(const char* format) {
  std::string out;
  for (const char* p = format; *p;) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    out += *p++;
    if (*p == '%') {
      out += *p++;
      continue;
    }
    while (*p && std::strchr("-+ #0123456789.*", *p)) out += *p++;
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      out += "ll";
      p += 3;
    } else if (p[0] == 'l' && p[1] != 'l' && IsIntegerConversion(p[1])) {
      ++p;  // a Windows long is an int here
    }
    while (*p && std::strchr("hlLqjzt", *p)) out += *p++;
    if (*p) out += *p++;
  }
  return out;
}

std::string FormatV(const char* format, va_list args) {
  const std::string translated = TranslateFormat(format);
  CLocaleScope c_locale;
  va_list copy;
  // Printing uses up a va_list, so the first attempt works on a copy and args stays fresh for the
  // second.
  va_copy(copy, args);
  char small[256];
  int n = std::vsnprintf(small, sizeof small, translated.c_str(), copy);
  va_end(copy);
  if (n < 0) return std::string();
  // n leaves out the terminator: 255 characters still fit the 256 bytes, 256 need the larger
  // buffer.
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::vector<char> big(static_cast<size_t>(n) + 1);
  std::vsnprintf(big.data(), big.size(), translated.c_str(), args);
  return std::string(big.data(), static_cast<size_t>(n));
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  return text;
}

}  // namespace zarn
