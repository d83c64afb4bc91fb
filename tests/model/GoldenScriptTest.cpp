// Golden-file tests of the language: every golden/NAME.zpl runs through the script test driver
// and its transcript must equal golden/NAME.expected. A first line "# driver: ARGS" gives the
// driver's arguments, "$" standing for the script itself and other names for files beside it.
// ZARN_UPDATE_GOLDEN=1 rewrites the expected files instead of comparing.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScriptDriver.h"

namespace zarn::testing {
namespace {

namespace fs = std::filesystem;

fs::path GoldenFolder() { return fs::path(__FILE__).parent_path() / "golden"; }

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> DriverArguments(const fs::path& script) {
  std::string firstLine;
  std::ifstream in(script);
  std::getline(in, firstLine);
  std::vector<std::string> arguments;
  const std::string directive = "# driver:";
  if (firstLine.rfind(directive, 0) != 0) return {script.string()};
  std::istringstream words(firstLine.substr(directive.size()));
  for (std::string word; words >> word;) {
    if (word == "$") {
      arguments.push_back(script.string());
    } else if (word.rfind("--", 0) == 0 || std::isdigit(static_cast<unsigned char>(word[0])) ||
               word[0] == '-') {
      arguments.push_back(word);
    } else {
      arguments.push_back((script.parent_path() / word).string());
    }
  }
  return arguments;
}

std::vector<std::string> GoldenScripts() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(GoldenFolder())) {
    if (entry.path().extension() == ".zpl") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class GoldenScriptTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenScriptTest, TranscriptMatches) {
  fs::path script = GoldenFolder() / (GetParam() + ".zpl");
  fs::path expected = GoldenFolder() / (GetParam() + ".expected");
  ScriptDriverOptions options;
  std::string error;
  ASSERT_TRUE(ParseScriptDriverArguments(DriverArguments(script), options, error)) << error;
  std::string transcript = RunScriptDriver(options);
  if (std::getenv("ZARN_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(expected, std::ios::binary) << transcript;
    return;
  }
  ASSERT_TRUE(fs::exists(expected)) << expected << " is missing";
  EXPECT_EQ(transcript, ReadAll(expected)) << script;
}

INSTANTIATE_TEST_SUITE_P(Scripts, GoldenScriptTest, ::testing::ValuesIn(GoldenScripts()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace zarn::testing
