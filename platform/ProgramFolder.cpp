/*
 * Finds the executable's folder and works on paths mostly as text: unifying separators, joining
 * pieces and resolving dot words. Only ProgramFolder and PageFileExists ask the file system.
 */
#include "platform/ProgramFolder.h"

#include <vector>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>

namespace zarn {

std::string ProgramFolder() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::error_code ec;
  // The error_code overload gives an empty path on failure instead of throwing.
  if (n <= 0) return std::filesystem::current_path(ec).string();
  // readlink adds no terminator, so the length comes from n.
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
  // With no folder the name keeps its leading slash, so an absolute name stays absolute.
  if (left.empty()) return right;
  while (!left.empty() && left.back() == '/' && left.size() > 1) left.pop_back();
  size_t skip = 0;
  while (skip < right.size() && right[skip] == '/') ++skip;
  // A root folder already ends in its slash; adding another would turn "/" and "a" into "//a".
  if (left == "/") return left + right.substr(skip);
  return left + "/" + right.substr(skip);
}

bool PageFileExists(const std::string& folder, const std::string& page) {
  std::string file = NormalizePath(page);
  // Cuts at the last "#", so "/a#b.htm#top" opens "/a#b.htm".
  if (const std::size_t anchor = file.rfind('#'); anchor != std::string::npos) file.resize(anchor);
  std::FILE* opened = std::fopen((NormalizePath(folder) + file).c_str(), "rb");
  if (opened == nullptr) return false;
  std::fclose(opened);
  return true;
}

bool ResolveDotWords(std::string_view path, std::string& out) {
  std::vector<std::string_view> words;
  bool inside = true;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view word = path.substr(start, slash - start);
    if (word == "..") {
      // The extra ".." is dropped and the walk goes on: "/../a" yields "/a" and false.
      if (words.empty()) inside = false;
      else words.pop_back();
    } else if (!word.empty() && word != ".") {
      words.push_back(word);
    }
    start = slash + 1;
  }
  out.clear();
  for (std::string_view word : words) (out += '/') += word;
  if (out.empty()) out = "/";
  return inside;
}

}  // namespace zarn
