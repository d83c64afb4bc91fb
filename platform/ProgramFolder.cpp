#include "platform/ProgramFolder.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>

namespace zarn {

std::string ProgramFolder() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::error_code ec;
  if (n <= 0) return std::filesystem::current_path(ec).string();
  std::filesystem::path exe(std::string(buffer, static_cast<size_t>(n)));
  return exe.parent_path().string();
}

std::string NormalizePath(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  std::string left = NormalizePath(folder);
  std::string right = NormalizePath(name);
  if (left.empty()) return right;
  while (!left.empty() && left.back() == '/' && left.size() > 1) left.pop_back();
  size_t skip = 0;
  while (skip < right.size() && right[skip] == '/') ++skip;
  if (left == "/") return left + right.substr(skip);
  return left + "/" + right.substr(skip);
}

bool PageFileExists(const std::string& folder, const std::string& page) {
  std::string file = NormalizePath(page);
  if (const std::size_t anchor = file.rfind('#'); anchor != std::string::npos) file.resize(anchor);
  std::FILE* opened = std::fopen((NormalizePath(folder) + file).c_str(), "rb");
  if (opened == nullptr) return false;
  std::fclose(opened);
  return true;
}

}  // namespace zarn
