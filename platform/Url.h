// Our small URL parser: it tells whether a text is a URL a browser would take and which scheme
// it names (ftp, http, https, gopher, mailto, file or another).
#pragma once

#include <string>
#include <string_view>

namespace zarn {

enum class UrlScheme { kFtp, kHttp, kHttps, kGopher, kMailto, kFile, kOther };

// The pieces of a parsed URL. host and port are filled for ftp, http, https and gopher only;
// port is 0 when the URL gives none.
struct UrlParts {
  UrlScheme scheme = UrlScheme::kOther;
  std::string schemeName;  // lower case
  std::string host;
  int port = 0;
  std::string rest;  // everything after the host (or after "scheme:" for the other schemes)
};

// Blanks around the text are ignored. A URL is a scheme of two or more characters (a letter,
// then letters, digits, '+', '-' or '.'), a colon and a non-empty remainder without control
// characters; a one-letter scheme is a drive letter, not a URL. ftp, http, https and gopher
// also need "//" (or "\\"), a host and, when given, a port from 1 to 65535. False, with out
// unspecified, when the text does not parse.
bool ParseUrl(std::string_view text, UrlParts& out);

// Whether text parses as an http, https or mailto URL: the addresses that may be handed to the
// desktop, which opens them in a browser or a mail composer and never runs them.
bool IsWebAddress(std::string_view text);

}  // namespace zarn
