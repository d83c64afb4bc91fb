// The URL parser: which texts are URLs and which scheme they name.
#include "platform/Url.h"

#include <gtest/gtest.h>

#include <utility>

namespace zarn {
namespace {

// A text and the outcome expected of it. The scheme is compared only where parses is true, so
// kOther in the refused rows is just a filler.
struct UrlCase {
  const char* text;
  bool parses;
  UrlScheme scheme;
};

class UrlParseTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlParseTest, ParsesAndNamesTheScheme) {
  const UrlCase& c = GetParam();
  UrlParts parts;
  // Stops here on a mismatch, so parts is not examined after a parse that should have worked but
  // failed.
  ASSERT_EQ(ParseUrl(c.text, parts), c.parses) << c.text;
  if (c.parses) {
    EXPECT_EQ(parts.scheme, c.scheme) << c.text;
  }
}

// Accepted texts may have a scheme in any letter case, blanks around them and backslashes for
// slashes; an unlisted scheme such as news still parses, as kOther. Refused are a drive letter
// taken as a scheme, a scheme starting with a digit, blanks or line breaks inside, http without
// slashes or host, and a port that is empty, 0 or above 65535.
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlParseTest,
    ::testing::Values(
        UrlCase{"http://example.com", true, UrlScheme::kHttp},
        UrlCase{"HTTPS://Example.COM:8443/a/b?c#d", true, UrlScheme::kHttps},
        UrlCase{"  ftp://user:pw@files.example.org/pub  ", true, UrlScheme::kFtp},
        UrlCase{"gopher://gopher.example.net:70/1", true, UrlScheme::kGopher},
        UrlCase{"mailto:someone@example.com", true, UrlScheme::kMailto},
        UrlCase{"file:///home/user/a.txt", true, UrlScheme::kFile},
        UrlCase{"file:C:\\docs\\a.txt", true, UrlScheme::kFile},
        UrlCase{"http:\\\\host\\path", true, UrlScheme::kHttp},
        UrlCase{"http://[::1]:80/", true, UrlScheme::kHttp},
        UrlCase{"news:comp.lang", true, UrlScheme::kOther},
        UrlCase{"", false, UrlScheme::kOther},
        UrlCase{"example.com", false, UrlScheme::kOther},
        UrlCase{"C:\\docs\\a.txt", false, UrlScheme::kOther},
        UrlCase{"http:", false, UrlScheme::kOther},
        UrlCase{"http://", false, UrlScheme::kOther},
        UrlCase{"http:example.com", false, UrlScheme::kOther},
        UrlCase{"http://exa mple.com/", false, UrlScheme::kOther},
        UrlCase{"http://example.com:0/", false, UrlScheme::kOther},
        UrlCase{"http://example.com:65536/", false, UrlScheme::kOther},
        UrlCase{"http://example.com:/", false, UrlScheme::kOther},
        UrlCase{"http://example.com/a\nb", false, UrlScheme::kOther},
        UrlCase{"mailto:", false, UrlScheme::kOther},
        UrlCase{"file://", false, UrlScheme::kOther},
        UrlCase{"1http://example.com", false, UrlScheme::kOther}));

TEST(UrlParse, KeepsHostPortAndRest) {
  UrlParts parts;
  // The user name before the at sign is not part of the host, and the rest starts at the slash
  // after the port and keeps the query.
  ASSERT_TRUE(ParseUrl("http://user@www.example.com:8080/x/y?q=1", parts));
  EXPECT_EQ(parts.schemeName, "http");
  EXPECT_EQ(parts.host, "www.example.com");
  EXPECT_EQ(parts.port, 8080);
  EXPECT_EQ(parts.rest, "/x/y?q=1");
}

// What may be handed to the desktop: web and mail addresses only, and only whole ones.
TEST(UrlParse, WebAddressesAreHttpHttpsAndMailtoOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"http://example.org/a", true},       {"HTTPS://Example.org", true},
      {"mailto:someone@example.org", true}, {"file:///etc/passwd", false},
      {"ftp://files.example.org", false},   {"javascript:alert(1)", false},
      {"/usr/bin/xterm", false},            {"--help", false},
      {"http://", false},                   {"mailto:", false},
      {"", false},
  };
  for (const auto& [text, web] : cases) EXPECT_EQ(IsWebAddress(text), web) << text;
}

}  // namespace
}  // namespace zarn
