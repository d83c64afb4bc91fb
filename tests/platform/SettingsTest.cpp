/*
 * Checks how a setting is looked up in the user's file and where that file is expected. The lookup
 * test writes a file into a temporary folder and asks ReadSetting for one key after another. The
 * location test changes the process environment instead, so it has to save both variables first
 * and put them back at the end.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/Settings.h"

namespace zarn {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zarn-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string File(const std::string& text) {
    const std::string path = folder_ + "/settings.ini";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string folder_;
};

TEST_F(SettingsTest, KeysAreReadFromTheirFirstLineWithBlanksTrimmed) {
  const std::string path = File(
      "; kept by the user\r\n[Settings]\r\n# DefaultDir=/commented\r\n"
      "  DefaultDir =  /srv/zarn models  \r\nDefaultDir=/second\r\nHomePage=\r\n"
      "NoEquals\r\nFaqPage=https://example.org/a=b\r\n");
  struct Case {
    const char* key;
    std::optional<std::string> value;
  };
  // An empty value differs from no value: HomePage= gives an empty string, while a line without an
  // equals sign, a key in other letter case and an absent key give nullopt. A line splits at its
  // first equals sign, so a=b stays whole.
  const Case cases[] = {
      {"DefaultDir", "/srv/zarn models"},     {"HomePage", ""},
      {"FaqPage", "https://example.org/a=b"}, {"NoEquals", std::nullopt},
      {"defaultdir", std::nullopt},           {"NewsPage", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadSetting(path, c.key), c.value) << c.key;
  EXPECT_EQ(ReadSetting(folder_ + "/missing.ini", "DefaultDir"), std::nullopt);
}

TEST_F(SettingsTest, TheFileLivesInTheUsersConfigurationFolder) {
  const char* config = getenv("XDG_CONFIG_HOME");
  const char* home = getenv("HOME");
  // Copied at once, because setenv may invalidate the pointer that getenv returned.
  const std::optional<std::string> savedConfig =
      config ? std::optional<std::string>(config) : std::nullopt;
  const std::optional<std::string> savedHome =
      home ? std::optional<std::string>(home) : std::nullopt;
  setenv("XDG_CONFIG_HOME", "/etc/xdg-test", 1);
  EXPECT_EQ(SettingsFilePath(), "/etc/xdg-test/zarn-tandrel/settings.ini");
  // An empty variable counts as unset, so the path falls back to .config under HOME.
  setenv("XDG_CONFIG_HOME", "", 1);
  setenv("HOME", "/home/ann", 1);
  EXPECT_EQ(SettingsFilePath(), "/home/ann/.config/zarn-tandrel/settings.ini");
  // A variable that was absent is removed again, not left empty. The checks above are EXPECTs, so
  // a failure still gets here.
  if (savedConfig)
    setenv("XDG_CONFIG_HOME", savedConfig->c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  if (savedHome)
    setenv("HOME", savedHome->c_str(), 1);
  else
    unsetenv("HOME");
}

}  // namespace
}  // namespace zarn
