// The program's settings: a file of "key=value" lines that the user keeps and the program only
// reads, $XDG_CONFIG_HOME/zarn-tandrel/settings.ini (~/.config/zarn-tandrel/ when unset).
#pragma once

#include <optional>
#include <string>

namespace zarn {

// The settings file's path; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string SettingsFilePath();

// The value of key in the settings file (surrounding blanks trimmed); nothing when the file or
// the key is missing. Lines starting with "#" or ";" and section lines ("[...]") are skipped;
// the first line of a key counts.
std::optional<std::string> ReadSetting(const std::string& key);
// The same from the file at path.
std::optional<std::string> ReadSetting(const std::string& path, const std::string& key);

}  // namespace zarn
