/*
 * Exercises CFile and CFileException on real files. The fixture gives each test a new temporary
 * folder and removes it afterwards, while Put and Get reach the files through standard streams, so
 * that what CFile did is checked without CFile. Failures come back in two ways: Open returns false
 * and fills the exception object it was handed, while the constructor, Read, Write, Seek and
 * SetLength throw. The final test needs no folder, as it only maps errno values to causes.
 */
#include "platform/File.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zarn {
namespace {

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zarn-file-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Path(const char* name) const { return folder_ + "/" + name; }
  void Put(const char* name, const std::string& bytes) const {
    // The unnamed stream dies at the end of the statement, which flushes and closes it, so the
    // bytes are on the file before a test opens it. An existing file of that name is emptied
    // first.
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Get(const char* name) const {
    std::ifstream in(Path(name), std::ios::binary);
    // The empty braces make the end-of-stream iterator. A missing file also reads as an empty
    // string, so Get alone cannot prove that a file exists.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string folder_;
};

TEST_F(FileTest, OpenFailuresCarryTheirCause) {
  Put("plain", "x");
  // Each row pairs a path and mode with the cause expected. "plain/f" uses an ordinary file as if
  // it were a folder, which is a bad path and not a missing file. On Linux a plain read-only
  // open() accepts a folder, so the refusal of folder_ for reading has to come from CFile itself.
  struct Case {
    std::string path;
    unsigned flags;
    CFileException::Cause cause;
  } cases[] = {
      {Path("missing"), CFile::modeRead, CFileException::fileNotFound},
      {Path("nofolder/f"), CFile::modeCreate | CFile::modeWrite, CFileException::fileNotFound},
      {Path("missing"), CFile::modeWrite, CFileException::fileNotFound},
      {Path("plain/f"), CFile::modeRead, CFileException::badPath},
      {folder_, CFile::modeRead, CFileException::accessDenied},
      {folder_, CFile::modeCreate | CFile::modeWrite, CFileException::accessDenied},
  };
  for (const Case& c : cases) {
    // A new file and a new exception for each row keep the result of one row from passing for that
    // of the next.
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(c.path, c.flags, &error)) << c.path;
    EXPECT_EQ(error.cause, c.cause) << c.path;
    EXPECT_EQ(error.fileName, c.path);
    EXPECT_FALSE(file.IsOpen());
  }
}

TEST_F(FileTest, ThrowingConstructorReportsTheCause) {
  try {
    CFile file(Path("missing"), CFile::modeRead);
    // Reached only if the constructor did not throw; without it the test would pass with nothing
    // checked.
    FAIL() << "opened a missing file";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.cause, CFileException::fileNotFound);
    EXPECT_EQ(e.osError, ENOENT);
  }
}

TEST_F(FileTest, CreateEmptiesAndNoTruncateKeeps) {
  Put("a", "old content");
  {
    // The inner block destroys the CFile, and so closes it, before Get looks at the result.
    CFile file(Path("a"), CFile::modeCreate | CFile::modeWrite);
    file.Write("new", 3);
  }
  EXPECT_EQ(Get("a"), "new");

  Put("b", "old content");
  {
    // An existing file opened for writing without creation: writing starts at its beginning.
    CFile file(Path("b"), CFile::modeWrite);
    // Only the first three bytes are replaced: "old content" becomes "NEW content", which also
    // shows that opening did not cut the file.
    file.Write("NEW", 3);
  }
  EXPECT_EQ(Get("b"), "NEW content");

  Put("c", "kept");
  { CFile file(Path("c"), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite); }
  EXPECT_EQ(Get("c"), "kept");
  { CFile file(Path("d"), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite); }
  // Asks for existence because Get would return an empty string for a missing file as well as for
  // an empty one.
  EXPECT_TRUE(std::filesystem::exists(Path("d")));
}

TEST_F(FileTest, DenyWriteExcludesOtherWritersWithoutEmptyingTheirFile) {
  // This handle stays open through the refusals below; its hold on the file is what they run into.
  CFile writer(Path("w"), CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite);
  writer.Write("abc", 3);

  CFile second;
  CFileException error;
  // The refused open also asks for modeCreate, which empties a file, so the sharing check has to
  // come before the truncation. Both handles belong to one process, so the exclusion must work
  // between open files; classic POSIX record locks, which belong to the process, would let this
  // open through.
  EXPECT_FALSE(second.Open(Path("w"), CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite,
                           &error));
  EXPECT_EQ(error.cause, CFileException::sharingViolation);
  EXPECT_FALSE(second.Open(Path("w"), CFile::modeRead | CFile::shareDenyWrite, &error));
  EXPECT_EQ(error.cause, CFileException::sharingViolation);
  // Still "abc" after two refused opens. The writer is not closed yet, so this also needs Write to
  // have passed its bytes on to the system already.
  EXPECT_EQ(Get("w"), "abc");

  // A reader that denies nothing may read alongside.
  EXPECT_TRUE(second.Open(Path("w"), CFile::modeRead | CFile::shareDenyNone));
  second.Close();

  // Closing gives up the denial, and the same open that failed above now succeeds.
  writer.Close();
  EXPECT_TRUE(second.Open(Path("w"), CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite));
}

TEST_F(FileTest, ReadersThatDenyWriteShare) {
  Put("r", "data");
  CFile first(Path("r"), CFile::modeRead | CFile::shareDenyWrite);
  CFile second;
  EXPECT_TRUE(second.Open(Path("r"), CFile::modeRead | CFile::shareDenyWrite));
  CFileException error;
  CFile writer;
  // Both readers still hold the file here. They tolerate each other because neither writes, but
  // each denies this writer.
  EXPECT_FALSE(writer.Open(Path("r"), CFile::modeWrite | CFile::shareDenyWrite, &error));
  EXPECT_EQ(error.cause, CFileException::sharingViolation);
}

TEST_F(FileTest, ReadSeekAndLength) {
  Put("f", "0123456789");
  CFile file(Path("f"), CFile::modeRead);
  // A regular file has a length to report; the device in FullDiskIsReported does not.
  EXPECT_TRUE(file.HasKnownLength());
  EXPECT_EQ(file.GetLength(), 10u);
  char buffer[16] = {};
  EXPECT_EQ(file.Read(buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(file.GetPosition(), 4u);
  // Offsets from the end are negative to go back: 10 - 2 = 8, which leaves two bytes for the next
  // read.
  EXPECT_EQ(file.Seek(-2, CFile::end), 8u);
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 2u);  // short at the end
  // Reading at the end gives a count of zero and does not throw, so callers have to look at the
  // count.
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
  EXPECT_EQ(file.SeekToBegin(), 0u);
  try {
    file.Seek(-1, CFile::begin);
    FAIL() << "seek before the beginning";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.cause, CFileException::badSeek);
  }
}

TEST_F(FileTest, DirectionIsEnforcedAndLengthCanBeSet) {
  Put("f", "0123456789");
  CFile reader(Path("f"), CFile::modeRead);
  EXPECT_THROW(reader.Write("x", 1), CFileException);
  EXPECT_THROW(reader.SetLength(0), CFileException);

  // modeNoTruncate matters here: without it the ten digits would be gone before SetLength could
  // cut them to "012".
  CFile writer(Path("f"), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
  char c;
  EXPECT_THROW(writer.Read(&c, 1), CFileException);
  writer.SetLength(3);
  writer.Close();
  EXPECT_EQ(Get("f"), "012");
  // A closed file refuses writing with the same exception type as one opened for the wrong
  // direction.
  EXPECT_THROW(writer.Write("x", 1), CFileException);
}

TEST_F(FileTest, FullDiskIsReported) {
  CFile full;
  // On Linux /dev/full opens normally but fails each write with ENOSPC, which gives a full disk
  // without filling one. Systems that lack the device skip the test.
  if (!full.Open("/dev/full", CFile::modeWrite)) GTEST_SKIP() << "no /dev/full";
  EXPECT_FALSE(full.HasKnownLength());
  try {
    full.Write("x", 1);
    FAIL() << "wrote to a full device";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.cause, CFileException::diskFull);
    EXPECT_EQ(e.fileName, "/dev/full");
  }
}

TEST_F(FileTest, RunningOutOfDescriptorsIsTooManyOpenFiles) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' own checks need a spare descriptor; the plain build runs this test.
  GTEST_SKIP() << "not under the sanitizers";
#endif
  Put("f", "x");
  CFile file;
  CFileException error;
  // The same failing path once with descriptors to spare, so that a sanitizer's first-time
  // checks (which need a descriptor of their own) are done before the limit bites.
  ASSERT_FALSE(file.Open(Path("missing"), CFile::modeRead, &error));
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // dup returns the lowest free descriptor number, and the limit is one above the highest number
  // that may be given out. With 0, 1 and 2 in use, dup gives 3, and a limit of 3 leaves no number
  // for the next open, which fails with EMFILE.
  int lowest = dup(0);
  ASSERT_GE(lowest, 0);
  close(lowest);
  rlimit tight = saved;
  // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft one
  // again.
  tight.rlim_cur = static_cast<rlim_t>(lowest);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  bool opened = file.Open(Path("f"), CFile::modeRead, &error);
  // Restored before the first check, since reporting a failure may itself need a descriptor and
  // later tests certainly do.
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_FALSE(opened);
  EXPECT_EQ(error.cause, CFileException::tooManyOpenFiles);
}

// EWOULDBLOCK is what a non-blocking flock reports when another holder has the lock, hence the
// sharing violation. EINVAL stands for a code without a cause of its own, and zero has to stay
// "none".
TEST(FileException, ErrnoMapsToTheLibraryCauses) {
  struct Case {
    int error;
    CFileException::Cause cause;
  } cases[] = {
      {ENOENT, CFileException::fileNotFound},   {ENOTDIR, CFileException::badPath},
      {ENAMETOOLONG, CFileException::badPath},  {EMFILE, CFileException::tooManyOpenFiles},
      {ENFILE, CFileException::tooManyOpenFiles}, {EACCES, CFileException::accessDenied},
      {EROFS, CFileException::accessDenied},    {EBADF, CFileException::invalidFile},
      {ESPIPE, CFileException::badSeek},        {EIO, CFileException::hardIO},
      {EWOULDBLOCK, CFileException::sharingViolation}, {ENOLCK, CFileException::lockViolation},
      {ENOSPC, CFileException::diskFull},       {EDQUOT, CFileException::diskFull},
      {EINVAL, CFileException::generic},        {0, CFileException::none},
  };
  for (const Case& c : cases) EXPECT_EQ(CFileException::ErrnoToCause(c.error), c.cause) << c.error;
}

}  // namespace
}  // namespace zarn
