// Golden-file runs shared by the layers' golden tests: every NAME.zpl of a folder runs through a
// driver and its transcript must equal NAME.expected beside it. A first line "# driver: ARGS"
// gives the driver's arguments, "$" standing for the script itself and other names for files
// beside it. ZARN_UPDATE_GOLDEN=1 rewrites the expected files instead of comparing.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zarn::testing {

inline std::string ReadGoldenFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> GoldenDriverArguments(const std::filesystem::path& script) {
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

// The names of the folder's scripts, without their extension, sorted.
inline std::vector<std::string> GoldenScripts(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".zpl") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Compares transcript with the expected file of script, or rewrites it when asked to.
inline void ExpectGoldenTranscript(const std::filesystem::path& script,
                                   const std::string& transcript) {
  std::filesystem::path expected = script;
  expected.replace_extension(".expected");
  if (std::getenv("ZARN_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(expected, std::ios::binary) << transcript;
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(expected)) << expected << " is missing";
  EXPECT_EQ(transcript, ReadGoldenFile(expected)) << script;
}

}  // namespace zarn::testing
