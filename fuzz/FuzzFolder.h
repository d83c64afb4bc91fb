// Folders of their own for the fuzz targets that read or write files.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "FuzzCheck.h"

// A new folder named by pattern (ending in XXXXXX, as mkdtemp takes it), removed with all it
// holds when the fuzzer ends.
inline std::string NewFuzzFolder(std::string pattern) {
  Check(::mkdtemp(pattern.data()) != nullptr);
  static std::string* removed = nullptr;
  Check(removed == nullptr);  // one folder a target
  removed = new std::string(pattern);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(*removed, ignored);
  });
  return pattern;
}
