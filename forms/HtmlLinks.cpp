#include "forms/HtmlLinks.h"

#include <filesystem>
#include <system_error>

#include "platform/ProgramFolder.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFileScheme = "file://";

struct CommandName {
  std::string_view name;
  LinkCommand command;
};

constexpr CommandName kCommands[] = {
    {"mmp", LinkCommand::kMetaModelPage}, {"tml", LinkCommand::kScript},
    {"app", LinkCommand::kProgramPage},   {"fin", LinkCommand::kFinish},
    {"ope", LinkCommand::kOpenProject},   {"new", LinkCommand::kNewProject},
    {"cls", LinkCommand::kCloseWindow},   {"bck", LinkCommand::kBack},
    {"www", LinkCommand::kWeb},
};

LinkCommand CommandNamed(std::string_view name) {
  for (const CommandName& entry : kCommands)
    if (entry.name == name) return entry.command;
  return LinkCommand::kUnknown;
}

// The path with its symbolic links, "." and ".." resolved as far as it exists; empty when it
// cannot be.
fs::path Resolved(const fs::path& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(path, error);
  return error ? fs::path() : resolved;
}

// Whether path lies inside folder, both resolved.
bool LiesInside(const fs::path& path, const fs::path& folder) {
  const fs::path inner = Resolved(path);
  const fs::path outer = Resolved(folder);
  if (inner.empty() || outer.empty()) return false;
  auto innerPart = inner.begin();
  for (const fs::path& part : outer) {
    if (part.empty()) continue;  // the empty last element of a folder ending in "/"
    if (innerPart == inner.end() || *innerPart != part) return false;
    ++innerPart;
  }
  return innerPart != inner.end();
}

// The page's own path split from its "#" or "?" part.
std::size_t EndOfPath(std::string_view text) {
  const std::size_t end = text.find_first_of("#?");
  return end == std::string_view::npos ? text.size() : end;
}

}  // namespace

bool ParseInternalLink(std::string_view href, InternalLink& link) {
  if (!href.starts_with(kInternalLinkPrefix)) return false;
  const std::string_view command = href.substr(kInternalLinkPrefix.size(), 3);
  link.command = CommandNamed(command);
  link.argument = href.size() > kInternalArgumentStart
                      ? std::string(href.substr(kInternalArgumentStart))
                      : std::string();
  return true;
}

PageOrigin OriginOfPage(bool built, const std::string& url,
                        const std::vector<std::string>& helpFolders) {
  if (built) return PageOrigin::kBuilt;
  if (!url.starts_with(kFileScheme)) return PageOrigin::kOther;
  const std::string_view path = std::string_view(url).substr(kFileScheme.size());
  for (std::string folder : helpFolders) {
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    // The folder's own name may hold a "#": only the page's part ends at one.
    if (folder.empty() || !path.starts_with(folder + "/")) continue;
    const std::string_view page = path.substr(folder.size());
    if (LiesInside(folder + std::string(page.substr(0, EndOfPath(page))), folder))
      return PageOrigin::kHelpFolder;
  }
  return PageOrigin::kOther;
}

LinkPermission PermissionOf(LinkCommand command, PageOrigin origin) {
  switch (origin) {
    case PageOrigin::kHelpFolder: return LinkPermission::kAllowed;
    case PageOrigin::kBuilt:
      return command == LinkCommand::kScript ? LinkPermission::kAsk : LinkPermission::kAllowed;
    case PageOrigin::kOther: break;
  }
  return LinkPermission::kRefused;
}

std::string ScriptOfArgument(std::string argument) {
  while (!argument.empty() && argument.back() == '/') argument.pop_back();
  return argument;
}

bool HelpFolderPage(const std::string& helpFolder, std::string_view argument, std::string& page) {
  if (helpFolder.empty()) return false;
  const std::size_t end = EndOfPath(argument);
  const std::string path = NormalizePath(std::string(argument.substr(0, end)));
  // Resolved by its words first, so that a ".." that climbs out is refused even where the
  // folders it names do not exist.
  std::string resolved;
  if (!ResolveDotWords(path, resolved) || resolved == "/") return false;
  std::string folder = helpFolder;
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  if (!LiesInside(folder + resolved, helpFolder)) return false;
  page = resolved + std::string(argument.substr(end));
  return true;
}

}  // namespace zarn
