// Replacing a file whole: through a temporary file where the folder allows it, in place where
// the folder takes no new file or the file has further names, and through symbolic links.
#include "platform/FileReplacement.h"

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace zarn {
namespace {

namespace fs = std::filesystem;

// Permission checks as an ordinary user sees them: root passes every one otherwise.
class UnprivilegedFileChecks {
 public:
  // Root passes permission checks whatever the mode bits say. Changing the thread's file-system
  // user makes Linux apply those bits to it, while the effective user stays root and can change
  // back.
  UnprivilegedFileChecks() {
    if (::geteuid() == 0) {
      ::setfsuid(kNobody);
      active_ = true;
    }
  }
  // Restores root's access at the end of the scope, and only if the constructor gave it up.
  ~UnprivilegedFileChecks() {
    if (active_) ::setfsuid(0);
  }

 private:
  static constexpr uid_t kNobody = 65534;
  bool active_ = false;
};

// Gives each test a folder of its own, so that the complete list of entries can be compared and a
// leftover temporary file would show.
class FileReplacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zarn-replace-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array and is
    // copied only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // A test may have left the folder without write permission, and an ordinary user could then
    // not remove its entries.
    fs::permissions(folder_, fs::perms::owner_all);
    fs::remove_all(folder_);
  }

  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  void Put(const std::string& name, const std::string& bytes) const {
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // when this returns.
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order; sorting makes the comparison stable.
    std::sort(names.begin(), names.end());
    return names;
  }
  // The inode tells a file that was rewritten, which keeps its number, from a new one that took
  // over its name.
  static ino_t Inode(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_ino;
  }
  // One complete replacement: Begin chooses the way, the bytes go to Output, and Commit makes them
  // the file's contents.
  static void Replace(const std::string& path, const std::string& bytes, bool expectInPlace) {
    CFileReplacement replacement;
    ASSERT_TRUE(replacement.Begin(path)) << path;
    EXPECT_EQ(replacement.IsInPlace(), expectInPlace) << path;
    replacement.Output().Write(bytes.data(), bytes.size());
    replacement.Commit();
  }

  std::string folder_;
};

TEST_F(FileReplacementTest, ANewFileReplacesTheOldOneOnlyOnCommit) {
  Put("p.zarn", "the old contents, longer than the new");
  {
    // Goes out of scope without Commit, which must drop the bytes written and remove any temporary
    // file.
    CFileReplacement replacement;
    ASSERT_TRUE(replacement.Begin(Path("p.zarn")));
    replacement.Output().Write("half", 4);
    EXPECT_EQ(Get("p.zarn"), "the old contents, longer than the new");
  }
  EXPECT_EQ(Get("p.zarn"), "the old contents, longer than the new");
  EXPECT_EQ(Entries(), std::vector<std::string>{"p.zarn"});

  const ino_t before = Inode(Path("p.zarn"));
  Replace(Path("p.zarn"), "new", false);
  EXPECT_EQ(Get("p.zarn"), "new");
  // A different inode shows that a new file took the name.
  EXPECT_NE(Inode(Path("p.zarn")), before);
  EXPECT_EQ(Entries(), std::vector<std::string>{"p.zarn"});
}

TEST_F(FileReplacementTest, AWritableFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
  Put("p.zarn", "the old contents, longer than the new");
  // Anyone may write the file, nobody may add to the folder.
  ASSERT_EQ(::chmod(Path("p.zarn").c_str(), 0666), 0);
  const ino_t before = Inode(Path("p.zarn"));
  // The owner loses the write bit too, so the folder is closed both to an ordinary user who owns
  // it and to the one that root switches to.
  ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
  {
    // Declared before the replacement, so it is destroyed after it and the whole replacement runs
    // without root's access.
    UnprivilegedFileChecks unprivileged;
    CFileReplacement replacement;
    ASSERT_TRUE(replacement.Begin(Path("p.zarn")));
    EXPECT_TRUE(replacement.IsInPlace());
    replacement.Output().Write("half", 4);
    // Even in place nothing reaches the file before Commit, so discarding leaves the old contents
    // complete.
    replacement.Discard();
    EXPECT_EQ(Get("p.zarn"), "the old contents, longer than the new");
    Replace(Path("p.zarn"), "new", true);
    // A file that does not exist yet cannot be made there at all.
    EXPECT_FALSE(CFileReplacement().Begin(Path("other.zarn")));
  }
  // The new text is shorter than the old; reading exactly these three bytes shows that the old
  // tail was cut off.
  EXPECT_EQ(Get("p.zarn"), "new");
  EXPECT_EQ(Inode(Path("p.zarn")), before);
  EXPECT_EQ(Entries(), std::vector<std::string>{"p.zarn"});
}

TEST_F(FileReplacementTest, EveryNameOfAHardLinkedFileSeesTheNewContents) {
  Put("p.zarn", "the old contents");
  ASSERT_EQ(::link(Path("p.zarn").c_str(), Path("backup.zarn").c_str()), 0);
  // In place, because a new file under this name would leave backup.zarn with the old contents.
  Replace(Path("p.zarn"), "new", true);
  EXPECT_EQ(Get("p.zarn"), "new");
  EXPECT_EQ(Get("backup.zarn"), "new");
  EXPECT_EQ(Inode(Path("p.zarn")), Inode(Path("backup.zarn")));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"backup.zarn", "p.zarn"}));
}

TEST_F(FileReplacementTest, SymbolicLinksStayAndTheFileTheyNameIsWritten) {
  fs::create_directories(Path("real"));
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // link name, what it names
    std::string target;                                       // the file written
    bool targetExists;
  };
  // The relative targets are resolved from the folder that holds the link, not from the working
  // directory. Where the target does not exist yet, Commit must create it there.
  const Case cases[] = {
      {"a link to a file", {{"a.zarn", Path("real/a.zarn")}}, "real/a.zarn", true},
      {"a relative dangling link", {{"b.zarn", "real/b.zarn"}}, "real/b.zarn", false},
      {"a chain ending nowhere", {{"c.zarn", "c2.zarn"}, {"c2.zarn", "real/c.zarn"}},
       "real/c.zarn", false},
  };
  for (const Case& c : cases) {
    if (c.targetExists) Put(c.target, "old");
    for (const auto& [name, target] : c.links)
      ASSERT_EQ(::symlink(target.c_str(), Path(name).c_str()), 0) << c.what;
    const std::string opened = Path(c.links.front().first);
    CFileReplacement replacement;
    ASSERT_TRUE(replacement.Begin(opened)) << c.what;
    // The weak form accepts a path whose last part does not exist yet, as with the dangling links.
    EXPECT_EQ(fs::weakly_canonical(replacement.GetTargetPath()),
              fs::weakly_canonical(Path(c.target)))
        << c.what;
    replacement.Output().Write("new", 3);
    replacement.Commit();
    // Putting a new file at the link's own name would have turned the link into a plain file.
    for (const auto& link : c.links) EXPECT_TRUE(fs::is_symlink(Path(link.first))) << c.what;
    EXPECT_EQ(Get(c.target), "new") << c.what;
  }
}

TEST_F(FileReplacementTest, WhatIsNoPlainFileIsRefusedAndNothingIsCreated) {
  fs::create_directories(Path("folder.zarn"));
  ASSERT_EQ(::symlink("missing/x.zarn", Path("nowhere.zarn").c_str()), 0);
  // A folder, a file in a folder that does not exist, and a link into such a folder: none leaves a
  // place to write.
  for (const char* name : {"folder.zarn", "missing/p.zarn", "nowhere.zarn"}) {
    CFileReplacement replacement;
    EXPECT_FALSE(replacement.Begin(Path(name))) << name;
  }
  // Neither the missing folder nor a temporary file was made by the failed attempts.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"folder.zarn", "nowhere.zarn"}));
}

}  // namespace
}  // namespace zarn
