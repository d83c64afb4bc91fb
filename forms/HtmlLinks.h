// The links of the HTML text view: the internal command links ("http://zarn_" followed by a
// three-letter command and its argument), which pages may use them, and the help pages and web
// addresses that their arguments may name. Pages are outside input, so each rule here says what
// a link can never reach.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarn {

inline constexpr std::string_view kInternalLinkPrefix = "http://zarn_";
// The prefix, the command and one separator: the argument starts after them.
inline constexpr std::size_t kInternalArgumentStart = 16;

enum class LinkCommand {
  kMetaModelPage,  // "mmp": a page of the object's meta-model's help folder
  kScript,         // "tml": a script run on the object
  kProgramPage,    // "app": a page of the program's help folder
  kFinish,         // "fin": the program closes
  kOpenProject,    // "ope"
  kNewProject,     // "new"
  kCloseWindow,    // "cls"
  kBack,           // "bck"
  kWeb,            // "www": an address opened by the desktop
  kUnknown,        // any other command: nothing happens
};

struct InternalLink {
  LinkCommand command = LinkCommand::kUnknown;
  // The rest of the address after the separator, as it arrived (never unescaped); empty for an
  // address too short to have one.
  std::string argument;
};

// Whether href is an internal link, which only an address starting with the prefix is (one
// that merely contains it is an ordinary address); fills link when it is.
bool ParseInternalLink(std::string_view href, InternalLink& link);

// Where the page that holds a link came from: built by the view from a TEXTBOX, a file inside a
// help folder, or anything else.
enum class PageOrigin { kBuilt, kHelpFolder, kOther };

// url: the page's address ("file://" and an absolute path for a file); helpFolders: the
// program's and each loaded meta-model's. A file counts as inside a folder only once "..",
// "." and symbolic links of both are resolved.
PageOrigin OriginOfPage(bool built, const std::string& url,
                        const std::vector<std::string>& helpFolders);

// What a click on an internal link does on a page of that origin.
enum class LinkPermission {
  kRefused,   // nothing: the page is not one of ours
  kAsk,       // a script from a built page, which came with the project: the user decides
  kAllowed,
};
LinkPermission PermissionOf(LinkCommand command, PageOrigin origin);

// The script of a "tml" argument: its trailing "/" cut.
std::string ScriptOfArgument(std::string argument);

// The page ("/" and its path below helpFolder, with its "#" or "?" part) that a "mmp" or "app"
// argument names ("\\" taken as "/"); false when the page, with its "." and ".." and symbolic
// links resolved, would lie outside the folder.
bool HelpFolderPage(const std::string& helpFolder, std::string_view argument, std::string& page);

}  // namespace zarn
