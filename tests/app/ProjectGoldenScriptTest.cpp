// Golden-file tests of scripts on a project: every golden/NAME.zpl runs through the project
// mode of the script test driver and its transcript must equal golden/NAME.expected (see
// model/GoldenFiles.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ProjectScriptDriver.h"
#include "model/GoldenFiles.h"

namespace zarn::testing {
namespace {

std::filesystem::path GoldenFolder() {
  return std::filesystem::path(__FILE__).parent_path() / "golden";
}

class ProjectGoldenScriptTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ProjectGoldenScriptTest, TranscriptMatches) {
  const std::filesystem::path script = GoldenFolder() / (GetParam() + ".zpl");
  ProjectScriptDriverOptions options;
  std::string error;
  ASSERT_TRUE(ParseProjectScriptDriverArguments(GoldenDriverArguments(script), options, error))
      << error;
  ExpectGoldenTranscript(script, RunProjectScriptDriver(options));
}

INSTANTIATE_TEST_SUITE_P(Scripts, ProjectGoldenScriptTest,
                         ::testing::ValuesIn(GoldenScripts(GoldenFolder())),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace zarn::testing
