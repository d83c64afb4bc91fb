/*
 * Finds the user's settings file from the environment and scans it from the top for one key. The
 * lookup by key alone goes through the overload with a path, and each lookup reopens the file, so
 * an edit shows at the next call.
 */
#include "platform/Settings.h"

#include <cstdlib>
#include <fstream>

namespace zarn {
namespace {

std::string Trimmed(const std::string& text) {
  // Lines of a CRLF file still end in "\r" here, as std::getline removes only the "\n".
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string SettingsFilePath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config != nullptr && *config != '\0') {
    folder = config;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    folder = std::string(home) + "/.config";
  } else {
    return {};
  }
  return folder + "/zarn-tandrel/settings.ini";
}

std::optional<std::string> ReadSetting(const std::string& key) {
  const std::string path = SettingsFilePath();
  if (path.empty()) return std::nullopt;
  return ReadSetting(path, key);
}

std::optional<std::string> ReadSetting(const std::string& path, const std::string& key) {
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    const std::string text = Trimmed(line);
    if (text.empty() || text[0] == '#' || text[0] == ';' || text[0] == '[') continue;
    // Only the first "=" splits the line: "a = b=c" gives "b=c" for key "a".
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || Trimmed(text.substr(0, equals)) != key) continue;
    return Trimmed(text.substr(equals + 1));
  }
  return std::nullopt;
}

}  // namespace zarn
