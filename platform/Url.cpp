// The URL parser: scheme, then for the schemes with a server its host and port.
#include "platform/Url.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace zarn {

namespace {

// hasServer sends what follows the colon to ParseServerPart; without it that text is kept whole as
// rest.
struct SchemeName {
  const char* name;
  UrlScheme scheme;
  bool hasServer;
};

constexpr std::array<SchemeName, 6> kSchemes{{
    {"ftp", UrlScheme::kFtp, true},
    {"http", UrlScheme::kHttp, true},
    {"https", UrlScheme::kHttps, true},
    {"gopher", UrlScheme::kGopher, true},
    {"mailto", UrlScheme::kMailto, false},
    {"file", UrlScheme::kFile, false},
}};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsControl(char c) {
  // Taken as unsigned, so that bytes from 0x80 up do not count as below 0x20 where char is signed.
  auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsSchemeCharacter(char c) {
  return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '+' || c == '-' || c == '.';
}

// Judges by the characters alone and looks nothing up; the bracketed form is for IPv6 literals
// such as "[::1]".
bool IsHostName(std::string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return false;
    return std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
      return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
    });
  }
  return std::all_of(host.begin(), host.end(), [](char c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-' || c == '.' || c == '_';
  });
}

// Writes port only on success. The limit of five digits keeps value at 99999 or less, well within
// int, before the range is checked.
bool ParsePort(std::string_view digits, int& port) {
  if (digits.empty() || digits.size() > 5) return false;
  int value = 0;
  for (char c : digits) {
    if (!IsAsciiDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return false;
  port = value;
  return true;
}

// "//[user@]host[:port]" and what follows.
bool ParseServerPart(std::string_view text, UrlParts& out) {
  if (text.size() < 2 || !IsSeparator(text[0]) || !IsSeparator(text[1])) return false;
  text.remove_prefix(2);
  // The character that ends the authority stays in rest: "//host:80/a" leaves "/a", and "//host"
  // leaves an empty rest.
  std::size_t end = text.find_first_of("/\\?#");
  std::string_view authority = text.substr(0, end);
  out.rest = end == std::string_view::npos ? std::string() : std::string(text.substr(end));
  // The last '@' ends the user part, so one within that part does not end it early: "a@b@host"
  // gives "host".
  std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  std::size_t colon = authority.rfind(':');
  // A ']' after the last colon means that the colon belongs to an IPv6 literal: "[::1]" has no
  // port, "[::1]:80" has port 80.
  if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
    host = authority.substr(0, colon);
    if (!ParsePort(authority.substr(colon + 1), out.port)) return false;
  }
  if (!IsHostName(host)) return false;
  out.host = std::string(host);
  return true;
}

}  // namespace

bool ParseUrl(std::string_view text, UrlParts& out) {
  text = Trim(text);
  // Checked after trimming, so that a line end around the text is forgiven while one inside it
  // refuses the URL.
  if (std::any_of(text.begin(), text.end(), IsControl)) return false;
  std::size_t colon = text.find(':');
  // A colon at 2 or later also guarantees that text[0] exists. "c:\dir" has its colon at 1 and is
  // refused.
  if (colon == std::string_view::npos || colon < 2 || !IsAsciiLetter(text[0])) return false;
  if (!std::all_of(text.begin(), text.begin() + colon, IsSchemeCharacter)) return false;

  // Clears what an earlier parse left in out; a failure from here on can leave it partly filled.
  out = UrlParts{};
  for (char c : text.substr(0, colon))
    out.schemeName += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string_view remainder = text.substr(colon + 1);

  // The name is in lower case by now, so "HTTP:" finds its entry too.
  const auto* known = std::find_if(kSchemes.begin(), kSchemes.end(), [&](const SchemeName& s) {
    return out.schemeName == s.name;
  });
  // An unknown scheme keeps the default kOther and needs only some text after the colon.
  if (known == kSchemes.end()) {
    out.rest = std::string(remainder);
    return !remainder.empty();
  }
  out.scheme = known->scheme;
  if (known->hasServer) return ParseServerPart(remainder, out);

  // file and mailto: something must follow, beyond the slashes of "file://".
  std::string_view body = remainder;
  while (!body.empty() && IsSeparator(body.front()) && out.scheme == UrlScheme::kFile)
    body.remove_prefix(1);
  out.rest = std::string(remainder);
  return !body.empty();
}

// Other schemes give false even when they parse, file and ftp among them.
bool IsWebAddress(std::string_view text) {
  UrlParts parts;
  if (!ParseUrl(text, parts)) return false;
  return parts.scheme == UrlScheme::kHttp || parts.scheme == UrlScheme::kHttps ||
         parts.scheme == UrlScheme::kMailto;
}

}  // namespace zarn
