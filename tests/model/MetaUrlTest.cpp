// URL meta types: the service names, the defaults that new URLs and derived types take, and the
// URL rows on the type and on an instance.
#include "model/MetaUrl.h"

#include <gtest/gtest.h>

#include <memory>

#include "KindInstancesFixture.h"
#include "KindTypeFakes.h"

namespace zarn::testing {
namespace {

// Works on the fixture's URL type and project; reading is shared here because a property comes
// back as a script value that has to be unpacked before it can be compared.
class MetaUrlTest : public KindInstancesFixture {
 protected:
  // A failed read is reported with the property's name but does not end the test, and a value that
  // is not a string comes back as empty text.
  std::string ReadText(CInstance& instance, const char* name) {
    CScriptValue value;
    EXPECT_EQ(instance.GetPropertyValue(name, value), ERR_NONE) << name;
    return value.IsString() ? value.GetString() : "";
  }
};

TEST(MetaUrlServiceNames, EachNameHasOneFlagAndEveryOtherTextOrValueNone) {
  // The flags are single bits and do not follow the order of the names: GOPHER is 16 although it
  // stands before FTP with 8.
  const struct {
    const char* name;
    std::uint32_t flag;
  } names[] = {{"ANY", 1}, {"FILE", 2}, {"HTTP", 4}, {"GOPHER", 16}, {"FTP", 8}, {"MAIL", 32}};
  for (const auto& entry : names) {
    EXPECT_EQ(CMetaUrl::ParseServiceName(entry.name), entry.flag) << entry.name;
    EXPECT_STREQ(CMetaUrl::GetServiceName(entry.flag), entry.name);
  }
  // Names match exactly, so another case, a trailing blank or a longer word gives 0, which is no
  // service's flag.
  for (const char* other : {"", "http", "ANY ", "HTTPS", "WWW"})
    EXPECT_EQ(CMetaUrl::ParseServiceName(other), 0u) << other;
  // A flag has to be one known bit: 3 joins ANY and FILE, and 0x40 is the next bit above MAIL.
  for (const std::uint32_t other : {0u, 3u, 0x40u, 0xFFFFFFFFu})
    EXPECT_STREQ(CMetaUrl::GetServiceName(other), "") << other;
}

TEST_F(MetaUrlTest, NewUrlsAndDerivedTypesTakeTheTypesServiceAndUrl) {
  EXPECT_EQ(urlType->GetDefaultService(), CUrlInstance::kServiceAny);
  EXPECT_EQ(urlType->GetDefaultUrl(), "");
  ASSERT_EQ(urlType->SetTypeProperty("UrlType", Text("HTTP")), ERR_NONE);
  ASSERT_EQ(urlType->SetTypeProperty("Url", Text("http://example.org")), ERR_NONE);

  // Created only after both rows were set, since a new URL takes what the type holds at that
  // moment.
  auto* url = Add<CUrlInstance>(urlType, project.get());
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(url->GetServiceType(), CUrlInstance::kServiceHttp);
  EXPECT_EQ(url->GetUrl(), "http://example.org");

  auto* site = Adopt<CMetaUrl>("Site", URL, urlType);
  EXPECT_EQ(site->GetDefaultService(), CUrlInstance::kServiceHttp);
  EXPECT_EQ(site->GetDefaultUrl(), "http://example.org");
  // Later changes of the parent do not reach the derived type.
  ASSERT_EQ(urlType->SetTypeProperty("UrlType", Text("FTP")), ERR_NONE);
  EXPECT_EQ(site->GetDefaultService(), CUrlInstance::kServiceHttp);
}

TEST_F(MetaUrlTest, AnUnknownServiceNameGives186AndKeepsTheService) {
  EXPECT_EQ(urlType->SetTypeProperty("UrlType", Text("WWW")), ERR_UNKNOWN_SERVICE_NAME);
  EXPECT_EQ(urlType->GetDefaultService(), CUrlInstance::kServiceAny);

  auto* url = Add<CUrlInstance>(urlType, project.get());
  ASSERT_NE(url, nullptr);
  // MAIL differs from the type's ANY, so a refused write that fell back to the default would show.
  url->SetServiceType(CUrlInstance::kServiceMail);
  // Lower case is refused even though the word names the service already set.
  EXPECT_EQ(url->SetPropertyValue("UrlType", Text("mail")), ERR_UNKNOWN_SERVICE_NAME);
  EXPECT_EQ(url->GetServiceType(), CUrlInstance::kServiceMail);
}

TEST_F(MetaUrlTest, OnAUrlTheRowsReadAndWriteTheInstance) {
  auto* url = Add<CUrlInstance>(urlType, project.get());
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(ReadText(*url, "UrlType"), "ANY");
  ASSERT_EQ(url->SetPropertyValue("UrlType", Text("HTTP")), ERR_NONE);
  // The write succeeds although the address is for another service; only the Valid row tells of
  // the mismatch.
  ASSERT_EQ(url->SetPropertyValue("Url", Text("ftp://files.example.org/a")), ERR_NONE);
  EXPECT_EQ(url->GetServiceType(), CUrlInstance::kServiceHttp);
  EXPECT_EQ(ReadText(*url, "Url"), "ftp://files.example.org/a");
  // The type keeps its own defaults.
  EXPECT_EQ(urlType->GetDefaultService(), CUrlInstance::kServiceAny);
  EXPECT_EQ(urlType->GetDefaultUrl(), "");

  CScriptValue valid;
  ASSERT_EQ(url->GetPropertyValue("Valid", valid), ERR_NONE);
  EXPECT_EQ(valid.GetInteger(), 0);  // an FTP address for an HTTP service
  ASSERT_EQ(url->SetPropertyValue("UrlType", Text("FTP")), ERR_NONE);
  ASSERT_EQ(url->GetPropertyValue("Valid", valid), ERR_NONE);
  EXPECT_EQ(valid.GetInteger(), 1);
  EXPECT_EQ(url->SetPropertyValue("Valid", Integer(0)), ERR_SET_CONSTANT_PROPERTY);
  // The same write that an instance refuses returns ERR_NONE on the type.
  EXPECT_EQ(urlType->SetTypeProperty("Valid", Integer(0)), ERR_NONE);

  // A service value read from a file that is none of the six has no name.
  url->SetServiceType(CUrlInstance::kServiceHttp | CUrlInstance::kServiceFtp);
  // 4 | 8 is 12, which matches no single name, so the read succeeds with empty text.
  CScriptValue name;
  ASSERT_EQ(url->GetPropertyValue("UrlType", name), ERR_NONE);
  EXPECT_STREQ(name.GetString(), "");
}

TEST_F(MetaUrlTest, TheUrlRowsRefuseAnInstanceOfAnotherClass) {
  // It is given the URL type, so the row names are known, yet it is not a CUrlInstance whose
  // service and address they could read.
  FakeInstance stranger(urlType, nullptr, nullptr, nullptr);
  CScriptValue value;
  for (const char* row : {"UrlType", "Url", "Valid"})
    EXPECT_EQ(stranger.GetPropertyValue(row, value), ERR_ILLEGAL_TYPE) << row;
}

}  // namespace
}  // namespace zarn::testing
