// BLOB documents: which stored paths may be used, the file contents inside the record, and
// refused paths whose bytes stay in the instance.
#include "model/Blob.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "KindInstancesFixture.h"
#include "platform/File.h"
#include "support/RecordingSinks.h"
#include "support/RecordingUserInterface.h"

namespace zarn::testing {
namespace {

namespace fs = std::filesystem;

// Copies the value in the machine's own byte order, so on a little-endian machine 15 becomes the
// bytes 0F 00 00 00. Expected lengths built this way can be compared directly with written
// records.
Bytes Dword(std::uint32_t value) {
  Bytes bytes(4, '\0');
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

// Length prefix first, then the raw characters with no terminator: "b" takes 4 + 1 = 5 bytes. The
// offset arithmetic in ContentsOf relies on this layout.
Bytes String(const std::string& text) { return Dword(static_cast<std::uint32_t>(text.size())) + text; }

// Opening truncates an existing file, so the bytes given become its whole contents. Binary mode
// keeps them exactly as passed.
void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A file that cannot be opened reads as empty, so a comparison with non-empty text fails for a
// missing file too.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A project folder with a sub-folder, a linked folder and a linked file, and a folder outside.
class BlobTest : public KindInstancesFixture {
 protected:
  BlobTest() {
    // mkdtemp fills in the XXXXXX in place, so the pattern has to be a writable array, not a
    // pointer to a literal. Each test gets a fresh folder and finds no files left by another.
    char pattern[] = "/tmp/zarn-blob-XXXXXX";
    base = mkdtemp(pattern);
    folder = base / "project";
    outside = base / "outside";
    fs::create_directories(folder / "sub");
    fs::create_directories(outside);
    WriteFile(outside / "secret.txt", "private");
    // Both links lie inside the project but lead outside it. A check on the text of the path alone
    // would let them through.
    fs::create_directory_symlink(outside, folder / "link");
    fs::create_symlink(outside / "secret.txt", folder / "linkfile");
    projectFile = (folder / "p.zarn").string();
    WriteFile(projectFile, "zARN");
  }
  // Everything the fixture creates lies under base, and remove_all deletes links themselves
  // without following them.
  ~BlobTest() override { fs::remove_all(base); }

  // A top BLOB record: the instance part, the counter, then path, length and bytes.
  static Bytes BlobRecord(const std::string& path, const Bytes& contents) {
    // The first six items are the instance part, 24 bytes plus the one-letter name, and the
    // following Dword(1) is the counter. ContentsOf counts on the same sizes when it skips them.
    return Dword(1) + Dword(0) + String("b") + Dword(static_cast<std::uint32_t>(-1)) + Dword(0) +
           Dword(0) + Dword(1) + String(path) + Dword(static_cast<std::uint32_t>(contents.size())) +
           contents;
  }

  // Reads a BLOB record (and a marker after it) with or without the project file.
  std::unique_ptr<CBlob> ReadBlob(const Bytes& record, bool withProjectFile, int* error = nullptr,
                                  bool* markerFollows = nullptr) {
    // The marker after the record shows whether the read consumed exactly the record. A refused
    // path that left its bytes unread, or read too many, would make the next dword differ.
    Loaded loaded(record + Dword(0x5A5A5A5A));
    std::unique_ptr<CBlob> blob = Make<CBlob>(blobType, nullptr);
    // Declared after loaded, so the scope is gone before the stream it refers to. It must exist
    // before ReadInto, since the path is judged during the read, and it ends with this method, so
    // the returned BLOB is later written without it.
    std::unique_ptr<CBlobFolderScope> scope;
    if (withProjectFile) scope = std::make_unique<CBlobFolderScope>(loaded.stream, projectFile);
    const int code = ReadInto(*blob, loaded.stream);
    // A caller that passes error takes over checking the code; otherwise a non-zero code fails the
    // test here.
    if (error) {
      *error = code;
    } else {
      EXPECT_EQ(code, 0);
    }
    // After a failed read the caller's flag stays as it was, which is why callers start it at
    // false.
    if (markerFollows && code == 0) *markerFollows = loaded.stream.ReadDword() == 0x5A5A5A5A;
    return blob;
  }

  // The contents part of a top BLOB's written record: what follows the instance part (no
  // children, no values), the counter and the path.
  static Bytes ContentsOf(const CBlob& blob, const Bytes& bytes) {
    // 24 fixed bytes and the name make the instance part, then come 4 for the counter, 4 for the
    // path's length and the path itself. With name "b" and path "sub/mine.txt" the contents start
    // at 24 + 1 + 4 + 4 + 12 = 45.
    const std::size_t at = 24 + blob.GetName().size() + 4 + 4 + blob.GetFilePath().size();
    // Checks the arithmetic above: the length-prefixed path must end exactly at the computed
    // offset. A BLOB with children or values would shift it and fail here instead of yielding
    // wrong contents.
    EXPECT_EQ(bytes.substr(at - 4 - blob.GetFilePath().size(), 4 + blob.GetFilePath().size()),
              String(blob.GetFilePath()));
    return bytes.substr(at);
  }
  Bytes WrittenContents(CBlob& blob) { return ContentsOf(blob, Written(blob)); }

  // The same, written while a folder scope names project with rule; empty, with error set to
  // the code of the CzARNPLError raised, when the write fails.
  Bytes ScopedContents(CBlob& blob, const std::string& project, BlobMissingFile rule,
                       int& error) {
    CMemFile file;
    CDataStream stream;
    EXPECT_EQ(stream.OpenFile(&file, CArchive::store, false, 4096), ERR_NONE);
    // The scope has to be in place before SerializeBinary, because it gives the write both the
    // folder for relative paths and the rule for a missing file.
    CBlobFolderScope scope(stream, project, rule);
    error = 0;
    // Only CzARNPLError becomes a code; another exception passes through and fails the test.
    try {
      blob.SerializeBinary(stream);
    } catch (const CzARNPLError& failure) {
      error = failure.code;
      return {};
    }
    // Closed before the memory file's bytes are taken, so that nothing the stream still buffers is
    // missing from them.
    stream.Close();
    return ContentsOf(blob, Bytes(reinterpret_cast<const char*>(file.Data()),
                                  static_cast<std::size_t>(file.GetLength())));
  }

  fs::path base;
  fs::path folder;
  fs::path outside;
  std::string projectFile;
  // Tests that loop over cases clear the lines at the start of each turn, so that front() belongs
  // to the current case.
  RecordingMessageSink messages;
};

// Who is there while it lives to answer the system's questions: a user giving answer (0: no
// user interface at all), or a script that runs in front of that user.
struct Answerer {
  Answerer(int answer, bool unattended) {
    if (answer != 0) {
      ui.emplace();
      ui->Answer(answer);
    }
    if (unattended) script.emplace();
  }
  std::optional<RecordingUserInterface> ui;
  // Declared after ui, so it is destroyed first and the user interface outlasts the script that
  // runs in front of it.
  std::optional<CUnattendedScope> script;
};

// A table row: the path as a record stores it, and the expected result relative to the project's
// folder with forward slashes.
struct PathCase {
  const char* stored;
  const char* resolvedInside;  // null: refused
};

TEST_F(BlobTest, OnlyPathsInsideTheProjectFolderAreAccepted) {
  // Backslashes and doubled slashes are evened out, while a part starting with a dot is refused
  // wherever it stands. The file itself need not exist, as "a.bin" shows, but its folder must, as
  // "missing/a.bin" shows. The project file and an existing folder are refused as targets.
  const PathCase cases[] = {
      {"a.bin", "a.bin"},
      {"sub\\a.bin", "sub/a.bin"},
      {"sub//a.bin", "sub/a.bin"},
      {"./sub/a.bin", nullptr},
      {"sub/./a.bin", nullptr},
      {".bashrc", nullptr},
      {".ssh/authorized_keys", nullptr},
      {"sub/.hidden", nullptr},
      {"sub\\.hidden", nullptr},
      {"..data", nullptr},
      {"../a.bin", nullptr},
      {"sub/../a.bin", nullptr},
      {"sub\\..\\..\\outside\\secret.txt", nullptr},
      {"/etc/passwd", nullptr},
      {"C:\\data\\a.bin", nullptr},
      {"c:a.bin", nullptr},
      {"\\\\server\\share\\a.bin", nullptr},
      {"link/secret.txt", nullptr},
      {"linkfile", nullptr},
      {"missing/a.bin", nullptr},
      {"p.zarn", nullptr},
      {"sub", nullptr},
      {"sub/", nullptr},
      {".", nullptr},
      {"", nullptr},
  };
  for (const PathCase& c : cases) {
    std::string resolved;
    const bool accepted = AcceptBlobPath(projectFile, c.stored, resolved);
    EXPECT_EQ(accepted, c.resolvedInside != nullptr) << c.stored;
    if (accepted && c.resolvedInside) {
      EXPECT_EQ(resolved, (folder / c.resolvedInside).string()) << c.stored;
    }
  }
  std::string resolved;
  // An absolute path is not refused as such: it passes when it lies in the project's folder, and
  // the rule against dot names still applies to the part below that folder.
  EXPECT_TRUE(AcceptBlobPath(projectFile, (folder / "sub" / "b.bin").string(), resolved));
  EXPECT_FALSE(AcceptBlobPath(projectFile, (folder / ".profile").string(), resolved));
  // Only the parts inside the project's folder count: a project may be kept in a hidden one.
  fs::create_directories(base / ".kept" / "sub");
  const std::string hiddenProject = (base / ".kept" / "p.zarn").string();
  EXPECT_TRUE(AcceptBlobPath(hiddenProject, "sub/a.bin", resolved));
  EXPECT_TRUE(AcceptBlobPath(hiddenProject, (base / ".kept" / "a.bin").string(), resolved));
  // An empty project path gives no folder to measure against, so even a plain name is refused.
  EXPECT_FALSE(AcceptBlobPath("", "a.bin", resolved));
  // The explicit length 3 keeps the zero byte in the string; built from the literal alone it would
  // stop after "a" and be an acceptable name.
  EXPECT_FALSE(AcceptBlobPath(projectFile, std::string("a\0b", 3), resolved));
}

TEST_F(BlobTest, AnAcceptedPathIsRecreatedAndReadBackOnTheNextWrite) {
  bool markerFollows = false;
  // No file of that name exists yet, so the read creates it without a question, and no user
  // interface is needed here.
  std::unique_ptr<CBlob> blob =
      ReadBlob(BlobRecord("sub\\data.bin", "contents"), true, nullptr, &markerFollows);
  EXPECT_TRUE(markerFollows);
  EXPECT_TRUE(blob->IsPathAccepted());
  // The stored spelling survives with its backslash, although the file is created under sub/ on
  // disk.
  EXPECT_EQ(blob->GetFilePath(), "sub\\data.bin");
  EXPECT_EQ(ReadFile(folder / "sub" / "data.bin"), "contents");
  EXPECT_TRUE(blob->GetKeptBytes().empty());
  EXPECT_TRUE(messages.lines.empty());

  // The next write must take its contents from the disk and not from the record read earlier: 15
  // is the length of the new text, not the 8 of "contents".
  WriteFile(folder / "sub" / "data.bin", "changed on disk");
  EXPECT_EQ(WrittenContents(*blob), Dword(15) + "changed on disk");
}

// Treating zero as ordinary contents would truncate the existing file. The record is read without
// error and the old bytes stay.
TEST_F(BlobTest, AStoredLengthOfZeroLeavesTheFileAlone) {
  WriteFile(folder / "keep.bin", "old bytes");
  ReadBlob(BlobRecord("keep.bin", ""), true);
  EXPECT_EQ(ReadFile(folder / "keep.bin"), "old bytes");
}

TEST_F(BlobTest, ARefusedPathKeepsItsBytesAndWritesThemBackUnchanged) {
  WriteFile(folder / ".bashrc", "the user's settings");
  // Refused whatever a user would answer: nobody is asked.
  RecordingUserInterface ui;
  // One yes for each path, so that a question, if it were asked, would be agreed to and show up in
  // boxes at the end.
  for (int i = 0; i < 4; ++i) ui.Answer(IDYES);
  for (const char* path :
       {"../escape.bin", "/tmp/zarn-absolute.bin", "link/secret.txt", ".bashrc"}) {
    messages.lines.clear();
    bool markerFollows = false;
    std::unique_ptr<CBlob> blob =
        ReadBlob(BlobRecord(path, Bytes("\0x\xff", 3)), true, nullptr, &markerFollows);
    EXPECT_TRUE(markerFollows) << path;
    EXPECT_FALSE(blob->IsPathAccepted()) << path;
    EXPECT_EQ(Bytes(blob->GetKeptBytes().begin(), blob->GetKeptBytes().end()), Bytes("\0x\xff", 3));
    ASSERT_FALSE(messages.lines.empty());
    EXPECT_NE(messages.lines.front().find(path), std::string::npos) << messages.lines.front();
    // "link/secret.txt" and ".bashrc" exist on disk with other contents, so a write that opened
    // the refused path would be caught here. The bytes have to come from those kept in the BLOB.
    EXPECT_EQ(WrittenContents(*blob), Dword(3) + Bytes("\0x\xff", 3)) << path;
  }
  EXPECT_FALSE(fs::exists(base / "escape.bin"));
  EXPECT_FALSE(fs::exists("/tmp/zarn-absolute.bin"));
  EXPECT_EQ(ReadFile(outside / "secret.txt"), "private");
  EXPECT_EQ(ReadFile(folder / ".bashrc"), "the user's settings");
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(BlobTest, AnExistingFileWithOtherBytesIsReplacedOnlyWhenTheUserSaysYes) {
  // Replacing takes both a registered user who answers yes and no running script; each of the
  // other rows lacks one of these.
  struct Case {
    const char* who;
    int answer;       // 0: no user interface registered
    bool unattended;  // read while a script runs
    bool replaced;
  };
  const Case cases[] = {
      {"user says yes", IDYES, false, true},
      {"user says no", IDNO, false, false},
      {"no user", 0, false, false},
      {"a script", IDYES, true, false},
  };
  const fs::path mine = folder / "sub" / "mine.txt";
  for (const Case& c : cases) {
    messages.lines.clear();
    // Written anew each turn, because the first case replaces the file.
    WriteFile(mine, "the user's own");
    // Must be alive before ReadBlob, as the question is put during the read. It ends with the
    // turn, so the next case starts without this user or script.
    const Answerer answerer(c.answer, c.unattended);
    bool markerFollows = false;
    std::unique_ptr<CBlob> blob =
        ReadBlob(BlobRecord("sub/mine.txt", "the project's"), true, nullptr, &markerFollows);
    const std::optional<RecordingUserInterface>& ui = answerer.ui;
    EXPECT_TRUE(markerFollows) << c.who;
    EXPECT_EQ(ReadFile(mine), c.replaced ? "the project's" : "the user's own") << c.who;
    EXPECT_EQ(blob->IsPathAccepted(), c.replaced) << c.who;
    const bool asked = c.answer != 0 && !c.unattended;
    // In the script's case a user interface exists but must have shown nothing, whereas without a
    // user there is no object to ask, and that counts as 0.
    ASSERT_EQ(ui ? ui->boxes.size() : 0u, asked ? 1u : 0u) << c.who;
    if (asked) {
      EXPECT_NE(ui->boxes[0].text.find(mine.string()), std::string::npos) << ui->boxes[0].text;
      EXPECT_EQ(ui->boxes[0].style, unsigned(MB_YESNO | MB_ICONQUESTION));
    }
    if (!c.replaced) {
      ASSERT_FALSE(messages.lines.empty()) << c.who;
      EXPECT_NE(messages.lines.front().find("sub/mine.txt"), std::string::npos)
          << messages.lines.front();
    }
    // Either way the project's bytes go out again: from the file, or kept unchanged.
    EXPECT_EQ(WrittenContents(*blob), Dword(13) + "the project's") << c.who;
  }

  // The same bytes: nothing to ask and nothing written.
  WriteFile(mine, "the project's");
  // The file is dated a day back, so that a rewrite, even with identical bytes, would show as a
  // newer time.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(mine, old);
  RecordingUserInterface ui;
  std::unique_ptr<CBlob> blob = ReadBlob(BlobRecord("sub/mine.txt", "the project's"), true);
  EXPECT_TRUE(blob->IsPathAccepted());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(fs::last_write_time(mine), old);
}

TEST_F(BlobTest, AFileThatIsGoneIsWrittenEmptyOnlyWhereTheStreamsRuleAllows) {
  struct Case {
    const char* what;
    BlobMissingFile rule;
    int answer;  // 0: no user interface registered
    bool unattended;
    bool empty;  // else 138
  };
  const Case cases[] = {
      {"a copy", BlobMissingFile::kFail, IDYES, false, false},
      {"an undo state", BlobMissingFile::kWriteEmpty, 0, false, true},
      {"a save, yes", BlobMissingFile::kAsk, IDYES, false, true},
      {"a save, no", BlobMissingFile::kAsk, IDNO, false, false},
      {"a save without a user", BlobMissingFile::kAsk, 0, false, false},
      {"a script's save", BlobMissingFile::kAsk, IDYES, true, false},
  };
  // One BLOB serves every case, so a failed or empty write must not change its path or acceptance;
  // the end of each turn checks that.
  std::unique_ptr<CBlob> blob = Make<CBlob>(blobType, nullptr);
  blob->SetName("attachment");
  ASSERT_TRUE(blob->SetStoredFilePath("sub/gone.bin", &projectFile));
  for (const Case& c : cases) {
    const Answerer answerer(c.answer, c.unattended);
    const std::optional<RecordingUserInterface>& ui = answerer.ui;
    int error = 0;
    const Bytes contents = ScopedContents(*blob, projectFile, c.rule, error);
    EXPECT_EQ(error, c.empty ? 0 : ERR_BLOB_PATH_INVALID) << c.what;
    // Written empty means a length of 0 with no bytes after it, and the write counts as a success.
    if (c.empty) {
      EXPECT_EQ(contents, Dword(0)) << c.what;
    }
    const bool asked = c.rule == BlobMissingFile::kAsk && c.answer != 0 && !c.unattended;
    ASSERT_EQ(ui ? ui->boxes.size() : 0u, asked ? 1u : 0u) << c.what;
    if (asked) {
      // The question names the BLOB and its file.
      EXPECT_NE(ui->boxes[0].text.find("\"attachment\""), std::string::npos) << ui->boxes[0].text;
      EXPECT_NE(ui->boxes[0].text.find((folder / "sub" / "gone.bin").string()), std::string::npos)
          << ui->boxes[0].text;
    }
    EXPECT_EQ(blob->GetFilePath(), "sub/gone.bin") << c.what;
    EXPECT_TRUE(blob->IsPathAccepted()) << c.what;
  }
  // Writing the record, even with empty contents, must not create the missing file on disk.
  EXPECT_FALSE(fs::exists(folder / "sub" / "gone.bin"));
}

TEST_F(BlobTest, AScriptsRelativePathMeansTheProjectsFolderWhateverTheWorkingFolder) {
  // Two files share the relative name but differ in text, so the contents reveal which folder was
  // used.
  WriteFile(folder / "sub" / "notes.txt", "beside the project");
  fs::create_directories(outside / "sub");
  WriteFile(outside / "sub" / "notes.txt", "in the working folder");
  const fs::path working = fs::current_path();
  // This changes the whole process, so it is undone before the test ends. No ASSERT may stand in
  // between, since it would return early and leave the process in a folder about to be deleted.
  fs::current_path(outside);
  std::unique_ptr<CBlob> blob = Make<CBlob>(blobType, nullptr);
  blob->SetFilePath("sub\\notes.txt");
  EXPECT_EQ(blob->FileLocation(projectFile), (folder / "sub" / "notes.txt").string());
  EXPECT_EQ(blob->FileLocation(""), "") << "no project file, no folder";
  int error = 0;
  const Bytes contents = ScopedContents(*blob, projectFile, BlobMissingFile::kFail, error);
  // Without a project file the path names no file at all.
  int unsaved = 0;
  // A matching file does lie in the working folder, so the error expected below shows that the
  // write did not fall back on it.
  ScopedContents(*blob, "", BlobMissingFile::kFail, unsaved);
  // A path set this way may lie outside the project, unlike one that comes from a record.
  blob->SetFilePath((outside / "sub" / "notes.txt").string());
  const std::string absolute = blob->FileLocation(projectFile);
  fs::current_path(working);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(contents, Dword(18) + "beside the project");
  EXPECT_EQ(unsaved, ERR_BLOB_PATH_INVALID);
  EXPECT_EQ(absolute, (outside / "sub" / "notes.txt").string());
}


// Without a scope the stream has no folder, so even a plain name is refused and its bytes are kept
// for the next write.
TEST_F(BlobTest, AStreamWithoutProjectFileAcceptsNoPath) {
  std::unique_ptr<CBlob> blob = ReadBlob(BlobRecord("a.bin", "abc"), false);
  EXPECT_FALSE(blob->IsPathAccepted());
  EXPECT_FALSE(fs::exists(folder / "a.bin"));
  EXPECT_EQ(WrittenContents(*blob), Dword(3) + "abc");
}

TEST_F(BlobTest, ACraftedPathNeverCopiesAnotherFileIntoTheProject) {
  const std::string secret = (outside / "secret.txt").string();
  // A length of 0 means no bytes to keep. Had the path been accepted, the next write would have
  // put the 7 bytes of "private" into the record.
  std::unique_ptr<CBlob> blob = ReadBlob(BlobRecord(secret, ""), true);
  EXPECT_EQ(WrittenContents(*blob), Dword(0));
}

TEST_F(BlobTest, AnUncreatablePathInsideTheFolderKeepsTheBytesAndTheLoadGoesOn) {
  // Another open that denies writing keeps the file from being created afresh, though the
  // user agrees to replace it.
  RecordingUserInterface ui;
  // Without this yes the file would be left alone for lack of consent, and the failing creation
  // would never be reached.
  ui.Answer(IDYES);
  WriteFile(folder / "busy.bin", "in use");
  // Stays open to the end of the test, so the file is still held while the record is read.
  CFile holder((folder / "busy.bin").string(), CFile::modeRead | CFile::shareDenyWrite);
  bool markerFollows = false;
  std::unique_ptr<CBlob> blob =
      ReadBlob(BlobRecord("busy.bin", "12345"), true, nullptr, &markerFollows);
  EXPECT_TRUE(markerFollows);
  EXPECT_FALSE(blob->IsPathAccepted());
  EXPECT_EQ(ReadFile(folder / "busy.bin"), "in use");
  EXPECT_EQ(WrittenContents(*blob), Dword(5) + "12345");
  ASSERT_FALSE(messages.lines.empty());
  EXPECT_NE(messages.lines.front().find("busy.bin"), std::string::npos);
}

TEST_F(BlobTest, ContentsShorterThanTheirLengthAre207) {
  for (const char* path : {"short.bin", "../short.bin"}) {
    Bytes record = BlobRecord(path, Bytes(5000, 'q'));
    // The stored length still says 5000 but only 4990 bytes follow. Both an accepted and a refused
    // path must report this.
    record.resize(record.size() - 10);
    // Loaded directly, because ReadBlob appends its marker and would supply four of the missing
    // bytes.
    Loaded loaded(record);
    std::unique_ptr<CBlob> blob = Make<CBlob>(blobType, nullptr);
    CBlobFolderScope scope(loaded.stream, projectFile);
    EXPECT_EQ(ReadInto(*blob, loaded.stream), ERR_REMOTE_RECEIVE_FAILED) << path;
  }
}

TEST_F(BlobTest, ARecordCutShortLeavesTheFileBesideTheProjectAsItWas) {
  WriteFile(folder / "sub" / "kept.bin", "the user's bytes");
  const Bytes whole = BlobRecord("sub/kept.bin", Bytes(9000, 'n'));
  // Cut inside the first chunk, inside a later one, and right before the last byte.
  for (const std::size_t cut : {20u, 5000u, 1u}) {
    Loaded loaded(whole.substr(0, whole.size() - cut));
    std::unique_ptr<CBlob> blob = Make<CBlob>(blobType, nullptr);
    CBlobFolderScope scope(loaded.stream, projectFile);
    EXPECT_EQ(ReadInto(*blob, loaded.stream), ERR_REMOTE_RECEIVE_FAILED) << cut;
    EXPECT_EQ(ReadFile(folder / "sub" / "kept.bin"), "the user's bytes") << cut;
    // The listing also includes hidden names, so a partly written file left behind under another
    // name would be noticed.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder / "sub"))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"kept.bin"}) << cut;
  }
  // The uncut record with a yes does replace the file, so it was the cut alone that protected it
  // above.
  RecordingUserInterface ui;
  ui.Answer(IDYES);
  ReadBlob(whole, true);
  EXPECT_EQ(ReadFile(folder / "sub" / "kept.bin"), Bytes(9000, 'n'));
}

TEST_F(BlobTest, ANewBlobWithoutPathWritesNoContents) {
  std::unique_ptr<CBlob> blob = Make<CBlob>(blobType, nullptr);
  EXPECT_EQ(blob->GetFilePath(), "");
  // An empty path is no missing file: it gives a length of 0 and no error, and the record reads
  // back without a folder scope.
  EXPECT_EQ(WrittenContents(*blob), Dword(0));
  Loaded loaded(Written(*blob));
  std::unique_ptr<CBlob> copy = Make<CBlob>(blobType, nullptr);
  EXPECT_EQ(ReadInto(*copy, loaded.stream), 0);
  EXPECT_EQ(copy->GetFilePath(), "");
}

TEST_F(BlobTest, APathSetByAScriptIsReadInChunksAndAMissingFileIs138) {
  Bytes contents;
  // The cast keeps the low byte, so i = 37 gives 259 - 256 = 3. The values run through all 256
  // bytes, zero included, and a lost or doubled byte shifts what follows.
  for (int i = 0; i < 10000; ++i) contents += static_cast<char>(i * 7);
  WriteFile(outside / "big.bin", contents);
  std::unique_ptr<CBlob> blob = Make<CBlob>(blobType, nullptr);
  blob->SetFilePath((outside / "big.bin").string());
  EXPECT_TRUE(blob->IsPathAccepted());
  EXPECT_EQ(WrittenContents(*blob), Dword(10000) + contents);

  blob->SetFilePath((outside / "none.bin").string());
  try {
    Written(*blob);
    // Reached only when the write does not throw, which would otherwise pass unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const CzARNPLError& error) {
    EXPECT_EQ(error.code, ERR_BLOB_PATH_INVALID);
  }
}

TEST_F(BlobTest, AStoredPathCanBeCheckedWithoutContents) {
  std::unique_ptr<CBlob> blob = Make<CBlob>(blobType, nullptr);
  // Acceptance concerns the path alone: sub exists, x.bin does not and is not created by the call.
  // A null project file refuses the same path.
  EXPECT_TRUE(blob->SetStoredFilePath("sub/x.bin", &projectFile));
  EXPECT_FALSE(blob->SetStoredFilePath("../x.bin", &projectFile));
  EXPECT_FALSE(blob->SetStoredFilePath("sub/x.bin", nullptr));
  EXPECT_EQ(blob->GetFilePath(), "sub/x.bin");
}

}  // namespace
}  // namespace zarn::testing
