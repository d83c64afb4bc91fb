// The file builtins in a temporary folder: the open modes and their failures, output, input,
// close and close_all, and the archive work behind them against files that fail.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "InterpreterFixture.h"
#include "script/GeneralBuiltins.h"
#include "script/GeneralBuiltinsFiles.h"

namespace zarn::testing {
namespace {

// Each test works in a new folder of its own, with the general builtins registered and a common
// set of globals declared, so that its main blocks need no VAR part. Results are read back from
// those globals, from the files on disk and from the recorded message boxes.
class FileBuiltinsTest : public InterpreterFixture {
 protected:
  // EXPECT is used because the fatal ASSERT macros return from the function, which a constructor
  // does not allow.
  FileBuiltinsTest() { EXPECT_TRUE(RegisterGeneralBuiltins(interpreter)); }
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/zarn-gb-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // The globals the tests' main blocks use.
    ASSERT_EQ(Run("VAR OID f, g; INTEGER r, e, e2; CHAR s[], t[];\nBEGIN\nEND;", true), 0);
  }
  // Runs before the fixture's members are destroyed, so a file that a test left open, such as
  // "busy", may still be open when its name is removed.
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Path(const char* name) const { return folder_ + "/" + name; }
  // The temporary stream is closed at the end of the statement, so the bytes are on disk before a
  // script opens the file. Binary mode keeps line ends as given.
  void Put(const char* name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  // Reads what has reached the disk, not what an open archive still buffers. A file that cannot be
  // opened also gives "".
  std::string Get(const char* name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A main block run with "$" replaced by the folder; the run's result.
  int Main(std::string body) {
    // The search starts again from the front after each replacement, so it ends only because the
    // folder's name contains no "$".
    for (std::size_t at; (at = body.find('$')) != std::string::npos;) body.replace(at, 1, folder_);
    return Run("BEGIN\n" + body + "\nEND;");
  }
  std::int32_t Int(const char* name) { return Global(name)->GetInteger(); }
  std::string Text(const char* name) { return Global(name)->ToString(); }

  std::string folder_;
};

// The second argument of output is written without a line end, except that an empty string writes
// one; the third is a number of spaces put before each line.
TEST_F(FileBuiltinsTest, WritesWhatOutputGivesWithoutLineEnds) {
  // Script literals cannot hold a line feed: s is "a", a line feed, "b", a line feed.
  ASSERT_EQ(Main("t := string(char(10)); s := \"a\" + t + \"b\" + t;\n"
                 "f := open(\"$/out.txt\", 'w');\n"
                 "output(f, \"abc\"); output(f, 42); output(f, \"\"); output(f, 'x');\n"
                 "output(f, TRUE); output(f, 1.5, 2); output(f, s, 3);\n"
                 "r := output(f, \"\", 1); r := close(f);"),
            0)
      << LastBox();
  // The pieces in order: "abc", "42", CR LF for the empty string, "x", "true", two spaces and
  // 1.500000. Then s with indent 3 gives "   a", "   b" and three more spaces after its last line
  // feed. The final empty string with indent 1 adds one space and CR LF, which makes four spaces
  // on the last line.
  EXPECT_EQ(Get("out.txt"), "abc42\r\nxtrue  1.500000   a\n   b\n    \r\n");
  EXPECT_EQ(Int("r"), 1);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(FileBuiltinsTest, ArraysOtherThanStringsWriteNothing) {
  // Run is called directly because the array needs a VAR part before BEGIN, which Main does not
  // allow for.
  ASSERT_EQ(Run("VAR INTEGER a[3];\nBEGIN\n  f := open(\"" + Path("arr") +
                "\", 'w');\n  r := output(f, a);\n  close(f);\nEND;"),
            0);
  // Writing nothing still counts as success.
  EXPECT_EQ(Int("r"), 1);
  EXPECT_EQ(Get("arr"), "");
}

// The first run must leave none of the old contents, and the second must add after what the first
// wrote. Neither adds a line end of its own: the only one comes from string(char(10)).
TEST_F(FileBuiltinsTest, WriteModeEmptiesAndAppendModeAddsAtTheEnd) {
  Put("log", "old contents\n");
  ASSERT_EQ(Main("f := open(\"$/log\", 'w'); output(f, \"new\"); output(f, string(char(10)));\n"
                 "close(f);"), 0);
  EXPECT_EQ(Get("log"), "new\n");
  ASSERT_EQ(Main("f := open(\"$/log\", 'a'); output(f, \"more\"); close(f);"), 0);
  EXPECT_EQ(Get("log"), "new\nmore");
}

// CR LF and a lone LF both end a line and are both removed, and the last line needs no end. The
// third read is a real empty line and the fifth is past the end; both give "" and the read past
// the end leaves error_code at 0.
TEST_F(FileBuiltinsTest, ReadsLinesAndEmptyStringsPastTheEnd) {
  Put("in", "first\r\nsecond\n\nlast");
  ASSERT_EQ(Run("VAR CHAR l1[], l2[], l3[], l4[], l5[];\nBEGIN\n  f := open(\"" + Path("in") +
                "\", 'r');\n  l1 := input(f); l2 := input(f); l3 := input(f); l4 := input(f);\n"
                "  l5 := input(f); e := error_code; close(f);\nEND;",
                true),
            0);
  EXPECT_EQ(Text("l1"), "first");
  EXPECT_EQ(Text("l2"), "second");
  EXPECT_EQ(Text("l3"), "");
  EXPECT_EQ(Text("l4"), "last");
  EXPECT_EQ(Text("l5"), "");
  EXPECT_EQ(Int("e"), 0);
}

TEST_F(FileBuiltinsTest, BackslashesInPathsSeparateFolders) {
  // The folder has to exist already: open does not create one, as the "nofolder/new" row shows.
  std::filesystem::create_directory(Path("sub"));
  // Two levels of escaping apply: four backslashes here are two in the script text, which its
  // string literal turns into one in the path.
  ASSERT_EQ(Main("f := open(\"$\\\\sub\\\\x\", 'w'); output(f, \"x\"); close(f);"), 0);
  EXPECT_EQ(Get("sub/x"), "x");
}

// A file "plain" exists and "busy" is held open for writing.
struct OpenFailure {
  // Relative to the test's folder.
  const char* path;
  char mode;
  // The second line of the box, below "Unable to open file".
  const char* box;
};

class OpenFailureTest : public FileBuiltinsTest,
                        public ::testing::WithParamInterface<OpenFailure> {};

// A failed open tells its cause in a box and gives a null f, while error_code stays 0. The output
// to that null file is what sets ERR_FILE_NOT_OPEN, and the run's result is 1000 plus that code.
TEST_P(OpenFailureTest, ShowsTheCauseAndGivesANullFileWithoutErrorCode) {
  const OpenFailure& c = GetParam();
  Put("plain", "x");
  // Opened in an earlier run and held by g, since files stay open between runs of the same
  // program.
  ASSERT_EQ(Main("g := open(\"$/busy\", 'w');"), 0);
  ASSERT_EQ(Main(std::string("f := open(\"$/") + c.path + "\", '" + c.mode +
                 "'); e := error_code; r := output(f, 1); e2 := error_code;"),
            1000 + ERR_FILE_NOT_OPEN);
  EXPECT_EQ(Global("f")->GetOid(), nullptr);
  EXPECT_EQ(Int("e"), 0);
  EXPECT_EQ(Int("r"), 0);
  EXPECT_EQ(Int("e2"), ERR_FILE_NOT_OPEN);
  // The first box comes from open, the second from the nonzero error_code that output left.
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].text, std::string("Unable to open file\n") + c.box);
  EXPECT_EQ(ui.boxes[0].style, unsigned(MB_ICONSTOP));
  // A failed open must not have emptied or changed an existing file.
  EXPECT_EQ(Get("plain"), "x");
}

// Modes are case sensitive, so 'R' is unknown. Append does not create a missing file, a path that
// goes through a plain file counts as not found, and a folder gives access denied. A second writer
// on "busy" is refused in both writing modes.
INSTANTIATE_TEST_SUITE_P(
    Causes, OpenFailureTest,
    ::testing::Values(OpenFailure{"plain", 'x', "Unknown op-mode when during file open() call"},
                      OpenFailure{"plain", 'R', "Unknown op-mode when during file open() call"},
                      OpenFailure{"missing", 'r', "File not found"},
                      OpenFailure{"missing", 'a', "File not found"},
                      OpenFailure{"nofolder/new", 'w', "File not found"},
                      OpenFailure{"plain/inside", 'r', "File not found"},
                      OpenFailure{".", 'r', "Access Denied"},
                      OpenFailure{"busy", 'w', "Sharing Violation"},
                      OpenFailure{"busy", 'a', "Sharing Violation"}));

// f is open for writing only and g for reading only. Using either the wrong way gives the same
// code as a file that is not open, and e has to be taken before output sets error_code again.
TEST_F(FileBuiltinsTest, FilesWorkOnlyInTheirDirection) {
  Put("in", "line\n");
  ASSERT_EQ(Main("f := open(\"$/w\", 'w'); g := open(\"$/in\", 'r');\n"
                 "s := input(f); e := error_code; r := output(g, \"x\"); e2 := error_code;"),
            1000 + ERR_FILE_NOT_OPEN);
  EXPECT_EQ(Text("s"), "");
  EXPECT_EQ(Int("e"), ERR_FILE_NOT_OPEN);
  EXPECT_EQ(Int("r"), 0);
  EXPECT_EQ(Int("e2"), ERR_FILE_NOT_OPEN);
  EXPECT_EQ(ui.boxes.size(), 2u);  // each nonzero error_code at trace level 0
}

// The inner input sets error_code and the outer trim then succeeds; that success must not reset
// the code to 0 or show a second box.
TEST_F(FileBuiltinsTest, AFailedReadInsideAnotherBuiltinKeepsItsStatus) {
  // f is no open file; trim succeeds on the empty line.
  EXPECT_EQ(Main("t := trim(input(f)); e := error_code;"), 1000 + ERR_FILE_NOT_OPEN);
  EXPECT_EQ(Int("e"), ERR_FILE_NOT_OPEN);
  EXPECT_EQ(ui.boxes.size(), 1u);
}

// After the first close, f still holds the old handle. The second close has to find that it is no
// longer one of the program's files, and gives 0 with ERR_FILE_NOT_OPEN.
TEST_F(FileBuiltinsTest, CloseRemovesOnlyOpenFilesOfTheProgram) {
  ASSERT_EQ(Main("f := open(\"$/a\", 'w'); r := close(f); e := close(f); e2 := error_code;"),
            1000 + ERR_FILE_NOT_OPEN);
  EXPECT_EQ(Int("r"), 1);
  EXPECT_EQ(Int("e"), 0);
  EXPECT_EQ(Int("e2"), ERR_FILE_NOT_OPEN);
  CScriptValue value;
  ASSERT_EQ(Eval("close(g)", value), ERR_NONE);  // a null OID
  EXPECT_EQ(value.GetInteger(), 0);
  EXPECT_EQ(Global("error_code")->GetInteger(), ERR_FILE_NOT_OPEN);
  // A handle of the model is no file: only compared, never used.
  interpreter.DefinePredefinedSymbols(program);
  // Makes the name "this" refer to a model object, a non-null OID that is not a file.
  ASSERT_EQ(interpreter.SetContextVariables(program, nullptr, model.AddObject("node"), nullptr),
            ERR_NONE);
  ASSERT_EQ(Eval("close(this)", value), ERR_NONE);
  EXPECT_EQ(value.GetInteger(), 0);
  EXPECT_EQ(Global("error_code")->GetInteger(), ERR_FILE_NOT_OPEN);
}

// Here e and e2 hold the return values of output and close, not error codes: both are 0 because
// close_all has already closed f and g.
TEST_F(FileBuiltinsTest, CloseAllClosesEveryFileOfTheProgram) {
  ASSERT_EQ(Main("f := open(\"$/a\", 'w'); g := open(\"$/b\", 'w'); output(f, \"A\");\n"
                 "output(g, \"B\"); r := close_all(); e := output(f, 1); e2 := close(g);"),
            1000 + ERR_FILE_NOT_OPEN);
  EXPECT_EQ(Int("r"), 1);
  EXPECT_EQ(Int("e"), 0);
  EXPECT_EQ(Int("e2"), 0);
  EXPECT_EQ(Get("a"), "A");
  EXPECT_EQ(Get("b"), "B");
}

// The variable f and the file behind it both outlast a run, so the second run goes on writing
// through the same handle, and closing delivers both pieces in order.
TEST_F(FileBuiltinsTest, FilesStayOpenAcrossRunsUntilTheProgramGoes) {
  ASSERT_EQ(Main("f := open(\"$/kept\", 'w'); output(f, \"one\");"), 0);
  ASSERT_EQ(Main("output(f, \"two\");"), 0);
  EXPECT_EQ(Get("kept"), "");  // still in the archive's buffer
  EXPECT_TRUE(program.HasFile(static_cast<IOpenFile*>(Global("f")->GetOid())));
  program.CloseAllFiles();
  EXPECT_EQ(Get("kept"), "onetwo");
}

// On Linux each write to /dev/full fails as if the disk were full. The 600 characters do not fit
// in the buffer, so output meets the failure itself; "small" is only buffered, so its failure
// appears when close writes it out.
TEST_F(FileBuiltinsTest, AFullDiskIsReportedByOutputAndByClose) {
  std::string big(600, 'x');
  ASSERT_EQ(Run("BEGIN\n  f := open(\"/dev/full\", 'w');\n  r := output(f, \"" + big +
                "\");\n  e := error_code;\n  output(f, \"small\");\n  e2 := close(f);\nEND;"),
            1000 + ERR_DISK_FULL);
  EXPECT_EQ(Int("r"), 0);
  EXPECT_EQ(Int("e"), ERR_DISK_FULL);
  EXPECT_EQ(Int("e2"), 0);
  // A close that fails still removes the file from the program.
  EXPECT_FALSE(program.HasFile(static_cast<IOpenFile*>(Global("f")->GetOid())));
}

// A file whose reads and writes fail with a chosen cause.
class FailingFile final : public CFile {
 public:
  explicit FailingFile(CFileException::Cause cause) : cause_(cause) {
    // Read and write access lets the same file serve a loading and a storing archive.
    SetOpenState(modeReadWrite, "failing");
  }
  bool IsOpen() const override { return true; }
  // ThrowCause does not return, so no byte count is needed here.
  std::size_t Read(void*, std::size_t) override { ThrowCause(cause_); }
  void Write(const void*, std::size_t) override { ThrowCause(cause_); }
  // Closing never fails, so an error from CloseScriptFile can come only from writing out what was
  // still buffered.
  void Close() override {}
  void Abort() override {}

 private:
  CFileException::Cause cause_;
};

// Only endOfFile gets the code for the end; other causes are read failures. The input builtin
// relies on the difference to give "" without an error at the end of a file.
TEST(ScriptFileArchive, ReadFailuresTellTheEndFromOtherCauses) {
  struct Case {
    CFileException::Cause cause;
    error_t error;
  } cases[] = {{CFileException::endOfFile, ERR_END_OF_FILE},
               {CFileException::hardIO, ERR_FILE_READ_FAILED},
               {CFileException::accessDenied, ERR_FILE_READ_FAILED}};
  for (const Case& c : cases) {
    FailingFile file(c.cause);
    CArchive archive(&file, CArchive::load, kScriptFileBuffer);
    // Text left from an earlier read must be cleared even when the read fails.
    std::string line = "stale";
    EXPECT_EQ(ReadScriptFileLine(archive, line), c.error);
    EXPECT_EQ(line, "");
  }
  FailingFile file(CFileException::none);
  // Reading from a storing archive is refused by the archive, so the file's own cause plays no
  // part.
  CArchive storing(&file, CArchive::store, kScriptFileBuffer);
  std::string line;
  EXPECT_EQ(ReadScriptFileLine(storing, line), ERR_FILE_READ_FAILED);  // archive failure
}

TEST(ScriptFileArchive, WriteFailuresTellAFullDiskFromOtherCauses) {
  CScriptValue big;
  // One character more than the buffer holds, so the write has to reach the file at once, while
  // the one-character string below stays in the buffer.
  big.SetString(std::string(kScriptFileBuffer + 1, 'x').c_str());
  struct Case {
    CFileException::Cause cause;
    error_t error;
  } cases[] = {{CFileException::diskFull, ERR_DISK_FULL},
               {CFileException::hardIO, ERR_FILE_WRITE_FAILED}};
  for (const Case& c : cases) {
    FailingFile file(c.cause);
    CArchive archive(&file, CArchive::store, kScriptFileBuffer);
    EXPECT_EQ(WriteToScriptFile(archive, big, 0), c.error);
    CScriptValue small;
    small.SetString("x");
    // The failed write before it must leave the archive usable, so that this one can still be
    // buffered.
    EXPECT_EQ(WriteToScriptFile(archive, small, 0), ERR_NONE);  // only buffered
    // Closing writes out the buffered "x" and meets the same cause, so a failure that was held
    // back is still reported.
    EXPECT_EQ(CloseScriptFile(archive), c.error);
  }
  FailingFile file(CFileException::none);
  CArchive loading(&file, CArchive::load, kScriptFileBuffer);
  EXPECT_EQ(WriteToScriptFile(loading, big, 0), ERR_FILE_WRITE_FAILED);  // archive failure
}

// A bad path shares the code for a missing file, and causes without a number of their own, here
// hardIO and generic, fall back to ERR_FILE_OPEN_FAILED.
TEST(ScriptFileArchive, OpenFailureCausesMapToTheirNumbers) {
  struct Case {
    CFileException::Cause cause;
    error_t error;
  } cases[] = {{CFileException::fileNotFound, ERR_FILE_NOT_FOUND},
               {CFileException::badPath, ERR_FILE_NOT_FOUND},
               {CFileException::tooManyOpenFiles, ERR_TOO_MANY_OPEN_FILES},
               {CFileException::accessDenied, ERR_ACCESS_DENIED},
               {CFileException::sharingViolation, ERR_SHARING_VIOLATION},
               {CFileException::diskFull, ERR_DISK_FULL},
               {CFileException::hardIO, ERR_FILE_OPEN_FAILED},
               {CFileException::generic, ERR_FILE_OPEN_FAILED}};
  for (const Case& c : cases) EXPECT_EQ(OpenFailureCode(c.cause), c.error) << c.cause;
}

}  // namespace
}  // namespace zarn::testing
