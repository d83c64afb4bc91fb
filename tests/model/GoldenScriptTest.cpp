// Golden-file tests of the language: every golden/NAME.zpl runs through the script test driver
// and its transcript must equal golden/NAME.expected (see GoldenFiles.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GoldenFiles.h"
#include "ScriptDriver.h"

namespace zarn::testing {
namespace {

std::filesystem::path GoldenFolder() {
  return std::filesystem::path(__FILE__).parent_path() / "golden";
}

class GoldenScriptTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenScriptTest, TranscriptMatches) {
  const std::filesystem::path script = GoldenFolder() / (GetParam() + ".zpl");
  ScriptDriverOptions options;
  std::string error;
  ASSERT_TRUE(ParseScriptDriverArguments(GoldenDriverArguments(script), options, error)) << error;
  ExpectGoldenTranscript(script, RunScriptDriver(options));
}

INSTANTIATE_TEST_SUITE_P(Scripts, GoldenScriptTest,
                         ::testing::ValuesIn(GoldenScripts(GoldenFolder())),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace zarn::testing
