// BLOB documents: which stored paths may be used, the file contents inside the record, and
// refused paths whose bytes stay in the instance.
#include "model/Blob.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "KindInstancesFixture.h"
#include "platform/File.h"
#include "support/RecordingSinks.h"

namespace zarn::testing {
namespace {

namespace fs = std::filesystem;

Bytes Dword(std::uint32_t value) {
  Bytes bytes(4, '\0');
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

Bytes String(const std::string& text) { return Dword(static_cast<std::uint32_t>(text.size())) + text; }

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A project folder with a sub-folder, a linked folder and a linked file, and a folder outside.
class BlobTest : public KindInstancesFixture {
 protected:
  BlobTest() {
    char pattern[] = "/tmp/zarn-blob-XXXXXX";
    base = mkdtemp(pattern);
    folder = base / "project";
    outside = base / "outside";
    fs::create_directories(folder / "sub");
    fs::create_directories(outside);
    WriteFile(outside / "secret.txt", "private");
    fs::create_directory_symlink(outside, folder / "link");
    fs::create_symlink(outside / "secret.txt", folder / "linkfile");
    projectFile = (folder / "p.zarn").string();
    WriteFile(projectFile, "zARN");
  }
  ~BlobTest() override { fs::remove_all(base); }

  // A top BLOB record: the instance part, the counter, then path, length and bytes.
  static Bytes BlobRecord(const std::string& path, const Bytes& contents) {
    return Dword(1) + Dword(0) + String("b") + Dword(static_cast<std::uint32_t>(-1)) + Dword(0) +
           Dword(0) + Dword(1) + String(path) + Dword(static_cast<std::uint32_t>(contents.size())) +
           contents;
  }

  // Reads a BLOB record (and a marker after it) with or without the project file.
  std::unique_ptr<CBlob> ReadBlob(const Bytes& record, bool withProjectFile, int* error = nullptr,
                                  bool* markerFollows = nullptr) {
    Loaded loaded(record + Dword(0x5A5A5A5A));
    std::unique_ptr<CBlob> blob = Make<CBlob>(blobType, nullptr);
    std::unique_ptr<CBlobFolderScope> scope;
    if (withProjectFile) scope = std::make_unique<CBlobFolderScope>(loaded.stream, projectFile);
    const int code = ReadInto(*blob, loaded.stream);
    if (error) {
      *error = code;
    } else {
      EXPECT_EQ(code, 0);
    }
    if (markerFollows && code == 0) *markerFollows = loaded.stream.ReadDword() == 0x5A5A5A5A;
    return blob;
  }

  // The contents part of a top BLOB's written record: what follows the instance part (no
  // children, no values), the counter and the path.
  Bytes WrittenContents(CBlob& blob) {
    const Bytes bytes = Written(blob);
    const std::size_t at = 24 + blob.GetName().size() + 4 + 4 + blob.GetFilePath().size();
    EXPECT_EQ(bytes.substr(at - 4 - blob.GetFilePath().size(), 4 + blob.GetFilePath().size()),
              String(blob.GetFilePath()));
    return bytes.substr(at);
  }

  fs::path base;
  fs::path folder;
  fs::path outside;
  std::string projectFile;
  RecordingMessageSink messages;
};

struct PathCase {
  const char* stored;
  const char* resolvedInside;  // null: refused
};

TEST_F(BlobTest, OnlyPathsInsideTheProjectFolderAreAccepted) {
  const PathCase cases[] = {
      {"a.bin", "a.bin"},
      {"sub\\a.bin", "sub/a.bin"},
      {"./sub/./a.bin", "sub/a.bin"},
      {"sub//a.bin", "sub/a.bin"},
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
  EXPECT_TRUE(AcceptBlobPath(projectFile, (folder / "sub" / "b.bin").string(), resolved));
  EXPECT_FALSE(AcceptBlobPath("", "a.bin", resolved));
  EXPECT_FALSE(AcceptBlobPath(projectFile, std::string("a\0b", 3), resolved));
}

TEST_F(BlobTest, AnAcceptedPathIsRecreatedAndReadBackOnTheNextWrite) {
  bool markerFollows = false;
  std::unique_ptr<CBlob> blob =
      ReadBlob(BlobRecord("sub\\data.bin", "contents"), true, nullptr, &markerFollows);
  EXPECT_TRUE(markerFollows);
  EXPECT_TRUE(blob->IsPathAccepted());
  EXPECT_EQ(blob->GetFilePath(), "sub\\data.bin");
  EXPECT_EQ(ReadFile(folder / "sub" / "data.bin"), "contents");
  EXPECT_TRUE(blob->GetKeptBytes().empty());
  EXPECT_TRUE(messages.lines.empty());

  WriteFile(folder / "sub" / "data.bin", "changed on disk");
  EXPECT_EQ(WrittenContents(*blob), Dword(15) + "changed on disk");
}

TEST_F(BlobTest, AStoredLengthOfZeroLeavesTheFileAlone) {
  WriteFile(folder / "keep.bin", "old bytes");
  ReadBlob(BlobRecord("keep.bin", ""), true);
  EXPECT_EQ(ReadFile(folder / "keep.bin"), "old bytes");
}

TEST_F(BlobTest, ARefusedPathKeepsItsBytesAndWritesThemBackUnchanged) {
  for (const char* path : {"../escape.bin", "/tmp/zarn-absolute.bin", "link/secret.txt"}) {
    messages.lines.clear();
    bool markerFollows = false;
    std::unique_ptr<CBlob> blob =
        ReadBlob(BlobRecord(path, Bytes("\0x\xff", 3)), true, nullptr, &markerFollows);
    EXPECT_TRUE(markerFollows) << path;
    EXPECT_FALSE(blob->IsPathAccepted()) << path;
    EXPECT_EQ(Bytes(blob->GetKeptBytes().begin(), blob->GetKeptBytes().end()), Bytes("\0x\xff", 3));
    ASSERT_FALSE(messages.lines.empty());
    EXPECT_NE(messages.lines.front().find(path), std::string::npos) << messages.lines.front();
    EXPECT_EQ(WrittenContents(*blob), Dword(3) + Bytes("\0x\xff", 3)) << path;
  }
  EXPECT_FALSE(fs::exists(base / "escape.bin"));
  EXPECT_FALSE(fs::exists("/tmp/zarn-absolute.bin"));
  EXPECT_EQ(ReadFile(outside / "secret.txt"), "private");
}

TEST_F(BlobTest, AStreamWithoutProjectFileAcceptsNoPath) {
  std::unique_ptr<CBlob> blob = ReadBlob(BlobRecord("a.bin", "abc"), false);
  EXPECT_FALSE(blob->IsPathAccepted());
  EXPECT_FALSE(fs::exists(folder / "a.bin"));
  EXPECT_EQ(WrittenContents(*blob), Dword(3) + "abc");
}

TEST_F(BlobTest, ACraftedPathNeverCopiesAnotherFileIntoTheProject) {
  const std::string secret = (outside / "secret.txt").string();
  std::unique_ptr<CBlob> blob = ReadBlob(BlobRecord(secret, ""), true);
  EXPECT_EQ(WrittenContents(*blob), Dword(0));
}

TEST_F(BlobTest, AnUncreatablePathInsideTheFolderKeepsTheBytesAndTheLoadGoesOn) {
  // Another open that denies writing keeps the file from being created afresh.
  WriteFile(folder / "busy.bin", "in use");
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
    record.resize(record.size() - 10);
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
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder / "sub"))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"kept.bin"}) << cut;
  }
  ReadBlob(whole, true);
  EXPECT_EQ(ReadFile(folder / "sub" / "kept.bin"), Bytes(9000, 'n'));
}

TEST_F(BlobTest, ANewBlobWithoutPathWritesNoContents) {
  std::unique_ptr<CBlob> blob = Make<CBlob>(blobType, nullptr);
  EXPECT_EQ(blob->GetFilePath(), "");
  EXPECT_EQ(WrittenContents(*blob), Dword(0));
  Loaded loaded(Written(*blob));
  std::unique_ptr<CBlob> copy = Make<CBlob>(blobType, nullptr);
  EXPECT_EQ(ReadInto(*copy, loaded.stream), 0);
  EXPECT_EQ(copy->GetFilePath(), "");
}

TEST_F(BlobTest, APathSetByAScriptIsReadInChunksAndAMissingFileIs138) {
  Bytes contents;
  for (int i = 0; i < 10000; ++i) contents += static_cast<char>(i * 7);
  WriteFile(outside / "big.bin", contents);
  std::unique_ptr<CBlob> blob = Make<CBlob>(blobType, nullptr);
  blob->SetFilePath((outside / "big.bin").string());
  EXPECT_TRUE(blob->IsPathAccepted());
  EXPECT_EQ(WrittenContents(*blob), Dword(10000) + contents);

  blob->SetFilePath((outside / "none.bin").string());
  try {
    Written(*blob);
    ADD_FAILURE() << "no error";
  } catch (const CzARNPLError& error) {
    EXPECT_EQ(error.code, ERR_BLOB_PATH_INVALID);
  }
}

TEST_F(BlobTest, AStoredPathCanBeCheckedWithoutContents) {
  std::unique_ptr<CBlob> blob = Make<CBlob>(blobType, nullptr);
  EXPECT_TRUE(blob->SetStoredFilePath("sub/x.bin", &projectFile));
  EXPECT_FALSE(blob->SetStoredFilePath("../x.bin", &projectFile));
  EXPECT_FALSE(blob->SetStoredFilePath("sub/x.bin", nullptr));
  EXPECT_EQ(blob->GetFilePath(), "sub/x.bin");
}

}  // namespace
}  // namespace zarn::testing
