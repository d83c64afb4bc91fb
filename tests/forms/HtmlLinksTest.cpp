// The text view's links: which hrefs are internal commands and what they carry, which pages may
// use them, and which help pages their arguments may reach.
#include "forms/HtmlLinks.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace zarn {
namespace {

namespace fs = std::filesystem;

// An href is read as a prefix of 12 characters, a command of three, one separator and the
// argument, which in the first row starts at offset 16. The prefix must match in case too.
TEST(HtmlLinks, OnlyAnHrefStartingWithThePrefixIsACommand) {
  struct Case {
    const char* href;
    bool internal;
    LinkCommand command;
    const char* argument;
  };
  // An unknown command still counts as internal and keeps its argument. Arguments come back
  // undecoded, with %20, fragments and closing slashes in place. A missing separator, as in the
  // first zarn_fin row, does not spoil the command.
  const Case cases[] = {
      {"http://zarn_app/help.htm", true, LinkCommand::kProgramPage, "help.htm"},
      {"http://zarn_mmp/tool.htm#top", true, LinkCommand::kMetaModelPage, "tool.htm#top"},
      {"http://zarn_tml/message(\"a%20b\");//", true, LinkCommand::kScript, "message(\"a%20b\");//"},
      {"http://zarn_fin", true, LinkCommand::kFinish, ""},
      {"http://zarn_new/", true, LinkCommand::kNewProject, ""},
      {"http://zarn_ope/x", true, LinkCommand::kOpenProject, "x"},
      {"http://zarn_cls/", true, LinkCommand::kCloseWindow, ""},
      {"http://zarn_bck/", true, LinkCommand::kBack, ""},
      {"http://zarn_www/https://example.org", true, LinkCommand::kWeb, "https://example.org"},
      {"http://zarn_xyz/a", true, LinkCommand::kUnknown, "a"},
      // Shorter than the prefix, command and separator: no argument.
      {"http://zarn_ap", true, LinkCommand::kUnknown, ""},
      // The prefix in the middle is an ordinary address.
      {"http://example.org/?next=http://zarn_tml/spawn(\"x\")", false, LinkCommand::kUnknown, ""},
      {"see http://zarn_fin", false, LinkCommand::kUnknown, ""},
      {"HTTP://ZARN_FIN/", false, LinkCommand::kUnknown, ""},
      {"help.htm", false, LinkCommand::kUnknown, ""},
  };
  for (const Case& c : cases) {
    InternalLink link;
    ASSERT_EQ(ParseInternalLink(c.href, link), c.internal) << c.href;
    // For an ordinary address only the false result is checked, not what link then holds.
    if (!c.internal) continue;
    EXPECT_EQ(link.command, c.command) << c.href;
    EXPECT_EQ(link.argument, c.argument) << c.href;
  }
  // Slashes closing the argument are not part of the script; an argument of slashes alone gives an
  // empty one.
  EXPECT_EQ(ScriptOfArgument("message(\"x\");//"), "message(\"x\");");
  EXPECT_EQ(ScriptOfArgument("///"), "");
}

// The answer depends on command and origin together: a built page must ask before a script but may
// start a new project without a question.
TEST(HtmlLinks, PagesOfOursMayUseThemAndBuiltPagesAskBeforeAScript) {
  struct Case {
    LinkCommand command;
    PageOrigin origin;
    LinkPermission permission;
  };
  const Case cases[] = {
      {LinkCommand::kScript, PageOrigin::kHelpFolder, LinkPermission::kAllowed},
      {LinkCommand::kScript, PageOrigin::kBuilt, LinkPermission::kAsk},
      {LinkCommand::kScript, PageOrigin::kOther, LinkPermission::kRefused},
      {LinkCommand::kNewProject, PageOrigin::kBuilt, LinkPermission::kAllowed},
      {LinkCommand::kFinish, PageOrigin::kOther, LinkPermission::kRefused},
      {LinkCommand::kWeb, PageOrigin::kOther, LinkPermission::kRefused},
      {LinkCommand::kProgramPage, PageOrigin::kHelpFolder, LinkPermission::kAllowed},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PermissionOf(c.command, c.origin), c.permission)
        << static_cast<int>(c.command) << " " << static_cast<int>(c.origin);
}

// A program folder with a help folder, a page beside it and a link from inside it to outside.
class HelpFolderTest : public ::testing::Test {
 protected:
  HelpFolderTest() {
    // mkdtemp fills in the name in place, so this must be a writable array and root is set after
    // the call.
    char pattern[] = "/tmp/zarn-links-XXXXXX";
    // The ASSERT macros return from the function and cannot be used in a constructor.
    EXPECT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    help = root + "/help";
    fs::create_directories(help + "/sub");
    fs::create_directories(root + "/elsewhere");
    // The temporary streams close at the end of their statements, so the files are complete before
    // a test reads them.
    std::ofstream(help + "/help.htm") << "<html></html>";
    std::ofstream(help + "/sub/deep.htm") << "<html></html>";
    std::ofstream(root + "/secret.htm") << "<html></html>";
    std::ofstream(root + "/elsewhere/page.htm") << "<html></html>";
    // Both links have a path inside help and a target outside it, one a folder and one a file;
    // comparing the path's text alone would accept them.
    fs::create_symlink(root + "/elsewhere", help + "/out");
    fs::create_symlink(root + "/secret.htm", help + "/secret.htm");
  }
  // The links are removed themselves and not followed; their targets go as ordinary entries of
  // root.
  ~HelpFolderTest() override { fs::remove_all(root); }
  std::string root;
  std::string help;
};

TEST_F(HelpFolderTest, APageIsOursOnlyWhenItsResolvedFileLiesInAHelpFolder) {
  // The first folder does not exist and must be passed over without ending the search.
  const std::vector<std::string> folders = {root + "/nothing-here", help};
  struct Case {
    // The url cannot tell a built page: about:blank is kBuilt with true here and kOther with
    // false.
    bool built;
    std::string url;
    PageOrigin origin;
  };
  // Paths are resolved before the comparison, so sub/../help.htm is inside while both links lead
  // outside. The folder itself is not a page.
  const Case cases[] = {
      {true, "about:blank", PageOrigin::kBuilt},
      {false, "file://" + help + "/help.htm", PageOrigin::kHelpFolder},
      {false, "file://" + help + "/sub/deep.htm#part", PageOrigin::kHelpFolder},
      {false, "file://" + help + "/sub/../help.htm", PageOrigin::kHelpFolder},
      {false, "file://" + help + "/../secret.htm", PageOrigin::kOther},
      {false, "file://" + help + "/out/page.htm", PageOrigin::kOther},
      {false, "file://" + help + "/secret.htm", PageOrigin::kOther},
      {false, "file://" + root + "/secret.htm", PageOrigin::kOther},
      {false, "file://" + help, PageOrigin::kOther},
      {false, "http://example.org/help.htm", PageOrigin::kOther},
      {false, "about:blank", PageOrigin::kOther},
  };
  for (const Case& c : cases) EXPECT_EQ(OriginOfPage(c.built, c.url, folders), c.origin) << c.url;
  EXPECT_EQ(OriginOfPage(false, "file://" + help + "/help.htm", {help + "/"}),
            PageOrigin::kHelpFolder)
      << "a folder given with its trailing separator";
}

// Backslashes count as separators, and a leading slash means the help folder. Dot steps are worked
// out first: sub/../help.htm stays inside, sub/../../secret.htm does not. Text after ? or # is
// carried over as it is, dots included.
TEST_F(HelpFolderTest, AnArgumentNamesAPageInsideItsHelpFolderOnly) {
  struct Case {
    const char* argument;
    bool found;
    const char* page;
  };
  // A page need not exist to be accepted, as missing.htm shows. An empty argument and sub/.. both
  // come to the folder itself and are refused.
  const Case cases[] = {
      {"help.htm", true, "/help.htm"},
      {"/help.htm", true, "/help.htm"},
      {"sub/deep.htm#part", true, "/sub/deep.htm#part"},
      {"sub\\..\\help.htm", true, "/help.htm"},
      {"./sub/./deep.htm?x=../..", true, "/sub/deep.htm?x=../.."},
      {"missing.htm", true, "/missing.htm"},
      {"../secret.htm", false, ""},
      {"sub/../../secret.htm", false, ""},
      {"..\\secret.htm", false, ""},
      {"out/page.htm", false, ""},
      {"secret.htm", false, ""},
      {"", false, ""},
      {"sub/..", false, ""},
  };
  for (const Case& c : cases) {
    // Preset to show that a refusal leaves the caller's string untouched.
    std::string page = "unchanged";
    ASSERT_EQ(HelpFolderPage(help, c.argument, page), c.found) << c.argument;
    EXPECT_EQ(page, c.found ? c.page : "unchanged") << c.argument;
  }
  std::string page;
  EXPECT_FALSE(HelpFolderPage("", "help.htm", page)) << "no folder";
}

}  // namespace
}  // namespace zarn
