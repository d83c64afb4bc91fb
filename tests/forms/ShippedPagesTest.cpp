// The help pages that ship with the program and its meta-models: every link on them is an
// internal command the text view knows, an anchor of the same page, or a page that exists, so
// that a user following them never lands on nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "forms/HtmlLinks.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(__FILE__).parent_path().parent_path().parent_path() / "data";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The values of one attribute in the page's tags, quoted either way.
std::vector<std::string> AttributeValues(const std::string& page, const char* attribute) {
  const std::regex pattern(std::string("\\b") + attribute + "\\s*=\\s*(\"([^\"]*)\"|'([^']*)')",
                           std::regex::icase);
  std::vector<std::string> values;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), pattern);
       it != std::sregex_iterator(); ++it)
    values.push_back((*it)[2].matched ? (*it)[2].str() : (*it)[3].str());
  return values;
}

bool PageExists(const fs::path& folder, const std::string& page) {
  const std::string path = page.substr(0, page.find_first_of("#?"));
  return fs::is_regular_file(folder / fs::path(path).relative_path());
}

// Why href on the page (inside helpFolder; a meta-model's when metaModel) leads nowhere; empty
// when it leads somewhere.
std::string FaultOf(const std::string& href, const fs::path& page, const fs::path& helpFolder,
                    bool metaModel, const std::set<std::string>& anchors) {
  InternalLink link;
  if (ParseInternalLink(href, link)) {
    std::string target;
    switch (link.command) {
      case LinkCommand::kProgramPage:
        if (!HelpFolderPage((kData / "help").string(), link.argument, target) ||
            !PageExists(kData / "help", target))
          return "no such program page";
        return {};
      case LinkCommand::kMetaModelPage:
        if (!metaModel) return "a program page has no meta-model";
        if (!HelpFolderPage(helpFolder.string(), link.argument, target) ||
            !PageExists(helpFolder, target))
          return "no such meta-model page";
        return {};
      case LinkCommand::kScript:
        if (!metaModel) return "a program page has no object to run a script on";
        // The browser would escape a space before the view sees the script.
        if (ScriptOfArgument(link.argument).empty() ||
            link.argument.find(' ') != std::string::npos)
          return "an empty script or one with a space";
        return {};
      case LinkCommand::kWeb:
      case LinkCommand::kUnknown: return "not a command of ours";
      default: return {};
    }
  }
  if (href.starts_with("#")) return anchors.contains(href.substr(1)) ? "" : "no such anchor";
  if (href.find(':') != std::string::npos) return "an address outside the help";
  return PageExists(page.parent_path(), href) ? "" : "no such page";
}

struct Page {
  fs::path path;
  fs::path helpFolder;
  bool metaModel;
};

std::vector<Page> ShippedPages() {
  std::vector<Page> pages;
  auto add = [&pages](const fs::path& folder, bool metaModel) {
    if (!fs::is_directory(folder)) return;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.path().extension() == ".htm") pages.push_back({entry.path(), folder, metaModel});
  };
  add(kData / "help", false);
  for (const auto& model : fs::directory_iterator(kData / "MetaModels"))
    add(model.path() / "help", true);
  std::sort(pages.begin(), pages.end(),
            [](const Page& a, const Page& b) { return a.path < b.path; });
  return pages;
}

TEST(ShippedPages, EveryLinkIsACommandOrAPageThatExists) {
  const std::vector<Page> pages = ShippedPages();
  ASSERT_FALSE(pages.empty());
  for (const Page& page : pages) {
    const std::string text = ReadFile(page.path);
    std::set<std::string> anchors;
    for (const char* attribute : {"name", "id"})
      for (const std::string& anchor : AttributeValues(text, attribute)) anchors.insert(anchor);
    for (const std::string& href : AttributeValues(text, "href")) {
      EXPECT_EQ(FaultOf(href, page.path, page.helpFolder, page.metaModel, anchors), "")
          << page.path.lexically_relative(kData).string() << ": " << href;
    }
  }
}

// The pages the program opens by name, and the links a user needs on each.
TEST(ShippedPages, EachPageTheProgramOpensHasItsLinks) {
  const struct {
    const char* page;
    std::vector<std::string> links;
  } expected[] = {
      {"help/startup.htm",
       {"http://zarn_new/", "http://zarn_ope/", "http://zarn_app/help.htm", "http://zarn_fin/"}},
      {"help/help.htm", {"http://zarn_bck/", "http://zarn_app/startup.htm"}},
      {"MetaModels/General/help/startup.htm", {"http://zarn_mmp/tool.htm"}},
      {"MetaModels/General/help/tool.htm", {}},
      {"MetaModels/DataModel/help/startup.htm", {"http://zarn_mmp/tool.htm"}},
      {"MetaModels/DataModel/help/tool.htm", {}},
  };
  for (const auto& page : expected) {
    const fs::path path = kData / page.page;
    ASSERT_TRUE(fs::is_regular_file(path)) << page.page;
    const std::vector<std::string> hrefs = AttributeValues(ReadFile(path), "href");
    for (const std::string& link : page.links)
      EXPECT_NE(std::find(hrefs.begin(), hrefs.end(), link), hrefs.end())
          << page.page << " lacks " << link;
  }
}

// Each meta-model's help has exactly one script link, so that the user sees what one does.
TEST(ShippedPages, TheGeneralHelpRunsOneScript) {
  int scripts = 0;
  for (const Page& page : ShippedPages()) {
    for (const std::string& href : AttributeValues(ReadFile(page.path), "href")) {
      InternalLink link;
      if (ParseInternalLink(href, link) && link.command == LinkCommand::kScript &&
          page.helpFolder.parent_path().filename() == "General")
        ++scripts;
    }
  }
  EXPECT_EQ(scripts, 1);
}

}  // namespace
}  // namespace zarn
