// The binary project file: the header's bytes and its reader's refusals, whole projects read
// back, and the replacement of a file that never leaves a half-written one.
#include "model/files/ProjectFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "LinkedDocumentsFixture.h"
#include "base/DataStream.h"
#include "model/DocumentInstance.h"
#include "model/PreorderWalk.h"
#include "platform/MemFile.h"

namespace zarn::testing {
namespace {

// Copies the value in the host's own byte order. The expected bytes spelled out in the tests, such
// as 1 as "\1\0\0\0", match it on a little-endian machine.
Bytes Dword(std::uint32_t value) {
  Bytes bytes(4, '\0');
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

// A string is a four-byte length followed by its characters with no terminating zero, so "Plan"
// takes 8 bytes: 4, 0, 0, 0, then the four letters.
Bytes String(const std::string& text) {
  return Dword(static_cast<std::uint32_t>(text.size())) + text;
}

// The first 16 bytes of a file: the four-letter magic and three four-byte numbers. Triple(1, 0, 0)
// starts a 1.0.0 file. What follows depends on that version, so callers append it themselves.
Bytes Triple(std::uint32_t release, std::uint32_t major, std::uint32_t minor) {
  return "zARN" + Dword(release) + Dword(major) + Dword(minor);
}

// Takes the contents from the start up to the file's length, whatever the current position, so it
// can be called right after writing without seeking back. The result is a copy that callers can
// cut or patch while the file stays as it was.
Bytes BytesOf(const CMemFile& file) {
  return Bytes(reinterpret_cast<const char*>(file.Data()),
               static_cast<std::size_t>(file.GetLength()));
}

// An empty root of plan's project type, as a read is given.
std::unique_ptr<CInstance> NewRoot(CMetaModel& plan) {
  // The caller owns the root. ReadProject fills an instance it is given rather than making one, so
  // each read needs a new empty root of its own.
  return std::unique_ptr<CInstance>(plan.FindType("Project")->CreateInstance(nullptr, nullptr));
}

// Root's project written into file as a save writes it.
void WriteProjectTo(CMemFile& file, CInstance& root) {
  // The ASSERT here leaves just this helper, not the calling test, so after a failed open the
  // caller goes on with an empty file. The stream is closed before returning because callers go
  // straight on to the file's contents.
  CDataStream stream;
  ASSERT_EQ(stream.OpenFile(&file, CArchive::store, false, kProjectFileBufferSize), ERR_NONE);
  WriteProject(root, stream);
  stream.Close();
}

// What one header read left behind: the result, both output arguments and the triple the stream
// remembers. The triple's numbers mean something only when knowsTriple is true.
struct HeaderRead {
  error_t result;
  std::string name;
  int version;
  bool knowsTriple;
  int release, major, minor;
};

// Runs the header reader over the given bytes. The file is declared before the stream that points
// to it, so it is destroyed after it.
HeaderRead ReadHeader(const Bytes& bytes) {
  CMemFile file;
  file.Attach(std::vector<unsigned char>(bytes.begin(), bytes.end()));
  CDataStream stream;
  stream.OpenFile(&file, CArchive::load, false, kProjectFileBufferSize);
  HeaderRead read{};
  // Values no case expects. A refused header must come back with an empty name and version 0, and
  // starting from "stale" and -5 shows that the reader sets them itself instead of leaving the
  // arguments untouched.
  read.name = "stale";
  read.version = -5;
  read.result = ReadProjectHeader(stream, read.name, read.version);
  read.knowsTriple = stream.GetVersion(read.release, read.major, read.minor);
  return read;
}

using ProjectFileTest = LinkedDocumentsFixture;

// Pins the format byte by byte, which a write followed by a read could not do, as both sides might
// change together. The whole file is 66 bytes: 20 of fixed header, 8 for "Plan", 4 for the meta
// model's version and 34 for the root's record.
TEST_F(ProjectFileTest, AProjectStartsWithTheMagicThreeOnesAZeroThenTheMetaModel) {
  // A version other than 0 and 1 can't be mistaken for one of the header's neighbouring words when
  // the bytes are compared.
  plan->SetVersion(3);
  CLinkRecord* record = NewProject("Orders");
  ASSERT_NE(record, nullptr);
  CMemFile file;
  CDataStream stream;
  ASSERT_EQ(stream.OpenFile(&file, CArchive::store, false, kProjectFileBufferSize), ERR_NONE);
  WriteProject(*record->GetTargetDocument(), stream);
  stream.Close();
  // The root's record: oid 1, version 0, its name, icon -1, no children, no values, next_oid.
  const Bytes root = Dword(1) + Dword(0) + String("Orders") + Dword(0xFFFFFFFF) + Dword(0) +
                     Dword(0) + Dword(1);
  // The length 20 has to be given: built from the literal alone, the string would end at the first
  // zero byte, after "zARN\1". The record's last word is 1 because next_oid holds the last oid
  // given out, here the root's own.
  EXPECT_EQ(BytesOf(file), Bytes("zARN\1\0\0\0\1\0\0\0\1\0\0\0\0\0\0\0", 20) + String("Plan") +
                               Dword(3) + root);
}

// One header and all that reading it must give. For a refused header, name and version are the
// cleared values, not those read before the failure.
struct HeaderCase {
  const char* what;
  Bytes bytes;
  error_t result;
  std::string name;
  int version;
};

// The word after the triple is skipped whatever it holds, as the 9 in the 1.0.1 case shows. Too
// few bytes for the magic count as a foreign file, while an end later on is a read error. In the
// last case the name "Plan" is complete but the version is missing, and the name must still come
// back empty.
TEST_F(ProjectFileTest, TheHeaderReaderAcceptsOlderTriplesAndRefusesForeignOrLaterFiles) {
  const HeaderCase cases[] = {
      {"current", Triple(1, 1, 1) + Dword(0) + String("Plan") + Dword(7), ERR_NONE, "Plan", 7},
      {"1.0.1 has the word and the version", Triple(1, 0, 1) + Dword(9) + String("P") + Dword(2),
       ERR_NONE, "P", 2},
      {"1.0.0 has neither", Triple(1, 0, 0) + String("Plan") + "rest", ERR_NONE, "Plan", 0},
      {"another magic", "zARX" + Bytes(12, '\1'), ERR_INVALID_FILE_FORMAT, "", 0},
      {"shorter than the magic", "zAR", ERR_INVALID_FILE_FORMAT, "", 0},
      {"empty", "", ERR_INVALID_FILE_FORMAT, "", 0},
      {"major 2", Triple(1, 2, 0), ERR_LATER_PROJECT_VERSION, "", 0},
      {"release 2", Triple(2, 0, 0), ERR_LATER_PROJECT_VERSION, "", 0},
      {"minor 2", Triple(1, 1, 2), ERR_LATER_PROJECT_VERSION, "", 0},
      {"ends in the triple", "zARN" + Dword(1) + "\1", ERR_FILE, "", 0},
      {"a name longer than the file", Triple(1, 1, 1) + Dword(0) + Dword(1000) + "ab",
       ERR_END_OF_FILE, "", 0},
      {"ends before the version", Triple(1, 1, 1) + Dword(0) + String("Plan"), ERR_FILE, "", 0},
  };
  // The label is printed with each failure, since the loop runs all cases and the line alone would
  // not tell which one failed.
  for (const HeaderCase& c : cases) {
    const HeaderRead read = ReadHeader(c.bytes);
    EXPECT_EQ(read.result, c.result) << c.what;
    EXPECT_EQ(read.name, c.name) << c.what;
    EXPECT_EQ(read.version, c.version) << c.what;
  }
}

// The layout after the triple differs between versions, so the stream has to remember which one it
// is reading. A triple that is refused as too new must not be remembered.
TEST_F(ProjectFileTest, TheTripleReadIsKeptForTheRecordReaders) {
  const HeaderRead old = ReadHeader(Triple(1, 0, 0) + String("Plan"));
  ASSERT_TRUE(old.knowsTriple);
  // Folds the three numbers into one for the comparison: 1.0.0 gives 1 * 100 + 0 * 10 + 0 = 100.
  EXPECT_EQ(old.release * 100 + old.major * 10 + old.minor, 100);
  EXPECT_FALSE(ReadHeader(Triple(1, 2, 0)).knowsTriple);
}

// The root has oid 1, the crate 2 and the lid 3, so the stored counter is 3 and the first instance
// added to the copy gets 4. A counter lost in reading would hand out an oid already in use.
TEST_F(ProjectFileTest, AProjectReadBackHasItsInstancesValuesAndOidCounter) {
  CLinkRecord* record = NewProject("Orders");
  ASSERT_NE(record, nullptr);
  CInstance* root = record->GetTargetDocument();
  CInstance* crate = Add(thingType, root, "crate");
  Add(thingType, crate, "lid");
  CScriptValue size;
  size.SetInteger(42);
  ASSERT_EQ(crate->SetPropertyValue("size", size), ERR_NONE);
  CMemFile file;
  WriteProjectTo(file, *root);
  // Writing left the position at the end, and ReadProject starts at the current position, so
  // without this it would find no data.
  file.SeekToBegin();
  std::unique_ptr<CInstance> copy = NewRoot(*plan);
  ASSERT_EQ(ReadProject(file, *copy), ERR_NONE);
  // GetCount counts direct children, so the answer is 1 although the lid is in the tree too; the
  // lid is counted under the crate below.
  ASSERT_EQ(copy->GetCount(), 1);
  CInstance* readCrate = copy->FindByOid(crate->GetOid());
  ASSERT_NE(readCrate, nullptr);
  EXPECT_EQ(readCrate->GetName(), "crate");
  CScriptValue readSize;
  ASSERT_EQ(readCrate->GetPropertyValue("size", readSize), ERR_NONE);
  EXPECT_EQ(readSize.GetInteger(), 42);
  EXPECT_EQ(readCrate->GetCount(), 1);
  // The counter goes on after the oids read, so a new instance gets a fresh oid.
  EXPECT_EQ(Add(thingType, copy.get())->GetOid(), 4u);
}

// The read lists the tree as it makes it: every instance, each before its children, children
// in order, with the oids read; a read that fails lists nothing.
TEST_F(ProjectFileTest, TheReadListsTheTreeInPreorderWithItsOidsOrNothingWhenItFails) {
  // A page is a document nested in the project. With it in the tree, the list is shown to go down
  // into nested documents and to come back out for the sibling after them.
  CMetaType* pageType = Create("TEXTBOX", "Page");
  ASSERT_NE(pageType, nullptr);
  CLinkRecord* record = NewProject("Orders");
  ASSERT_NE(record, nullptr);
  CInstance* root = record->GetTargetDocument();
  CInstance* crate = Add(thingType, root, "crate");
  CInstance* lid = Add(thingType, crate, "lid");
  Add(thingType, lid, "knob");
  Add(thingType, crate, "side");
  CInstance* page = Add(pageType, root, "page");
  Add(thingType, page, "note");
  Add(usesType, root, "uses");
  CMemFile file;
  WriteProjectTo(file, *root);
  const Bytes saved = BytesOf(file);

  // The saved bytes are attached to a fresh file for each read, so the full and the cut read start
  // from the same data, both at the beginning.
  CMemFile whole;
  whole.Attach(std::vector<unsigned char>(saved.begin(), saved.end()));
  std::unique_ptr<CInstance> copy = NewRoot(*plan);
  std::vector<COidIndex::Entry> walk;
  ASSERT_EQ(ReadProject(whole, *copy, walk), ERR_NONE);
  // The order wanted is root, crate, lid, knob, side, page, note, uses. It is taken from the
  // original tree by oid and name, as the copy's instances are other objects.
  std::vector<std::pair<std::uint32_t, std::string>> expected;
  VisitPreorder(*root, [&](CInstance* i) { expected.emplace_back(i->GetOid(), i->GetName()); });
  // Entries taken from the finished copy show that the list points to the copy's own instances.
  // Comparing with the original alone would check oids and names, but the copy could still be in
  // the wrong order in both places.
  std::vector<COidIndex::Entry> tree;
  VisitPreorder(*copy, [&](CInstance* i) { tree.push_back(COidIndex::Entry::Of(*i)); });
  EXPECT_EQ(walk, tree);
  ASSERT_EQ(walk.size(), expected.size());
  for (std::size_t at = 0; at < walk.size(); ++at) {
    EXPECT_EQ(walk[at].oid, expected[at].first) << at;
    EXPECT_EQ(walk[at].instance->GetName(), expected[at].second) << at;
  }

  // Cut inside the last record: everything before it was read and then freed.
  CMemFile cut;
  // The file's last four bytes are the project's counter, so dropping six also takes two bytes
  // from the end of the last child's record.
  cut.Attach(std::vector<unsigned char>(saved.begin(), saved.end() - 6));
  std::unique_ptr<CInstance> partial = NewRoot(*plan);
  // Filled beforehand so that an empty list afterwards proves the failed read cleared it. Entries
  // left from such a read would point to instances already freed.
  walk.assign(3, COidIndex::Entry(7, nullptr));
  EXPECT_NE(ReadProject(cut, *partial, walk), ERR_NONE);
  EXPECT_TRUE(walk.empty());
}

// The header is valid in each case, so the errors come from the records. rootStart stops just
// before the child count, and a case goes on from there with a count and either a child's type
// name or the number of values. The huge child count is not refused up front: reading fails when
// the data runs out in the first child.
TEST_F(ProjectFileTest, DamagedRecordsAfterAGoodHeaderGiveTheSystemsErrors) {
  const Bytes header = Triple(1, 1, 1) + Dword(0) + String("Plan") + Dword(0);
  const Bytes rootStart = Dword(1) + Dword(0) + String("R") + Dword(0);
  struct Case {
    const char* what;
    Bytes bytes;
    error_t result;
  } cases[] = {
      {"no record", header, ERR_FILE},
      {"an unknown child type", header + rootStart + Dword(1) + String("Nope"),
       ERR_UNKNOWN_META_TYPE_NAME},
      {"the hidden type as a child", header + rootStart + Dword(1) + String("'#!$&*()@"),
       ERR_UNKNOWN_META_TYPE_NAME},
      {"more values than slots", header + rootStart + Dword(0) + Dword(5), ERR_INVALID_FILE_FORMAT},
      {"a child count past the data", header + rootStart + Dword(0x7FFFFFFF) + String("Thing"),
       ERR_FILE},
  };
  for (const Case& c : cases) {
    CMemFile file;
    file.Attach(std::vector<unsigned char>(c.bytes.begin(), c.bytes.end()));
    std::unique_ptr<CInstance> root = NewRoot(*plan);
    EXPECT_EQ(ReadProject(file, *root), c.result) << c.what;
  }
}

// The program never writes one oid twice and the XML reader refuses a repeated one, so a file
// that holds one is damaged, whichever instances share it.
TEST_F(ProjectFileTest, AnOidRepeatedAnywhereInTheTreeIsADamagedFile) {
  // The oids run root 1, crate 2, lid 3, box 4. The lid is the one changed, as it has a parent, a
  // root above that and an instance in another branch to clash with.
  CLinkRecord* record = NewProject("Orders");
  ASSERT_NE(record, nullptr);
  CInstance* root = record->GetTargetDocument();
  CInstance* crate = Add(thingType, root, "crate");
  CInstance* lid = Add(thingType, crate, "lid");
  CInstance* box = Add(thingType, root, "box");
  CMemFile file;
  WriteProjectTo(file, *root);
  const Bytes saved = BytesOf(file);
  // Oid, version and name together make a pattern long enough to find one record in the file. The
  // oid comes first, so overwriting the four bytes at the match changes just that.
  const Bytes lidStart = Dword(lid->GetOid()) + Dword(lid->GetVersion()) + String("lid");
  const Bytes boxStart = Dword(box->GetOid()) + Dword(box->GetVersion()) + String("box");
  ASSERT_NE(saved.find(lidStart), Bytes::npos);
  ASSERT_NE(saved.find(boxStart), Bytes::npos);
  // Oids far above the tree's count are checked another way than those of a counter.
  constexpr std::uint32_t kFar = 0xFFFFFFF0u;
  // The case "another branch's" gives the lid 2 + 2 = 4, the box's oid, which is read after it.
  // "its own" changes nothing and shows that patching by itself does no damage; "a far one" shows
  // that a large oid is accepted as long as it is not repeated.
  const struct {
    const char* what;
    std::uint32_t oid;
    std::uint32_t boxOid;
    error_t result;
  } cases[] = {
      {"its parent's", crate->GetOid(), box->GetOid(), ERR_INVALID_FILE_FORMAT},
      {"the root's", root->GetOid(), box->GetOid(), ERR_INVALID_FILE_FORMAT},
      {"another branch's", crate->GetOid() + 2, box->GetOid(), ERR_INVALID_FILE_FORMAT},
      {"its own", lid->GetOid(), box->GetOid(), ERR_NONE},
      {"a far one", kFar, box->GetOid(), ERR_NONE},
      {"a far one the box has too", kFar, kFar, ERR_INVALID_FILE_FORMAT},
  };
  for (const auto& c : cases) {
    // Each case patches a new copy of the saved bytes, because the patterns searched for hold the
    // original oids and would no longer be found after an earlier change.
    Bytes bytes = saved;
    bytes.replace(bytes.find(lidStart), 4, Dword(c.oid));
    bytes.replace(bytes.find(boxStart), 4, Dword(c.boxOid));
    CMemFile damaged;
    damaged.Attach(std::vector<unsigned char>(bytes.begin(), bytes.end()));
    std::unique_ptr<CInstance> copy = NewRoot(*plan);
    EXPECT_EQ(ReadProject(damaged, *copy), c.result) << c.what;
  }
}

// The counter read must end above every oid of the tree, those inside nested documents too,
// whichever way of reading the file took it; a stored counter above them all stays.
TEST_F(ProjectFileTest, TheCounterReadEndsAtTheLargestOidOfTheTreeNestedDocumentsIncluded) {
  // The note is inside the page, a nested document, so its oid is the one a search of the root's
  // direct children would miss.
  CMetaType* pageType = Create("TEXTBOX", "Page");
  ASSERT_NE(pageType, nullptr);
  CLinkRecord* record = NewProject("Orders");
  ASSERT_NE(record, nullptr);
  CInstance* root = record->GetTargetDocument();
  CInstance* page = Add(pageType, root, "page");
  CInstance* note = Add(thingType, page, "note");
  Add(thingType, root, "crate");
  CMemFile file;
  WriteProjectTo(file, *root);
  const Bytes saved = BytesOf(file);
  const Bytes noteStart = Dword(note->GetOid()) + Dword(note->GetVersion()) + String("note");
  ASSERT_NE(saved.find(noteStart), Bytes::npos);
  // The counter is the last oid given out, not the next one free, so it may equal the largest oid
  // in the tree but must not be below it.
  const std::uint32_t storedCounter = dynamic_cast<CDocumentInstance&>(*root).GetNextOid();
  // The project's counter is the last word of the file.
  ASSERT_EQ(saved.substr(saved.size() - 4), Dword(storedCounter));
  constexpr std::uint32_t kFar = 0xFFFFFFF0u;
  // The result wanted is the larger of the stored counter and the largest oid: a note of 50 over a
  // small counter gives 50, while a stored 900 over the same note stays 900.
  const struct {
    const char* what;
    std::uint32_t noteOid;
    std::uint32_t counter;
    std::uint32_t expected;
  } cases[] = {
      {"as written", note->GetOid(), storedCounter, storedCounter},
      {"a nested oid above the counter", 50, storedCounter, 50},
      {"a nested oid far above", kFar, storedCounter, kFar},
      {"a counter above every oid", 50, 900, 900},
      {"a counter at the last oid", kFar, CInstance::kLastOid, CInstance::kLastOid},
  };
  for (const auto& c : cases) {
    Bytes bytes = saved;
    bytes.replace(bytes.find(noteStart), 4, Dword(c.noteOid));
    bytes.replace(bytes.size() - 4, 4, Dword(c.counter));
    // Both forms of ReadProject, with and without the list of entries, must arrive at the same
    // counter.
    for (const bool listed : {false, true}) {
      CMemFile damaged;
      damaged.Attach(std::vector<unsigned char>(bytes.begin(), bytes.end()));
      std::unique_ptr<CInstance> copy = NewRoot(*plan);
      std::vector<COidIndex::Entry> walk;
      ASSERT_EQ(listed ? ReadProject(damaged, *copy, walk) : ReadProject(damaged, *copy), ERR_NONE)
          << c.what;
      EXPECT_EQ(dynamic_cast<CDocumentInstance&>(*copy).GetNextOid(), c.expected)
          << c.what << (listed ? ", listed" : "");
      // The page and the crate. The note belongs to the page and is not counted here.
      ASSERT_EQ(copy->GetCount(), 2) << c.what;
      // The nested document's counter is not stored, so reading leaves it where it starts.
      EXPECT_EQ(dynamic_cast<CDocumentInstance&>(*copy->GetHead()).GetNextOid(), 1u) << c.what;
    }
  }
}

// --- Replacing files ---------------------------------------------------------------------------

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // A directory iterator gives its entries in no set order, so they are sorted to compare with a
  // fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

void WriteText(CFile& file, const std::string& text) { file.Write(text.data(), text.size()); }

// ReplaceFile catches what the writer throws and returns its code. The failure comes after some
// bytes are written, so a version that wrote straight into the target would have lost the old
// contents. The save has a folder to itself, where a leftover temporary file would show as a
// second entry.
TEST_F(ProjectFileTest, AWriterThatFailsMidwayLeavesTheOldFileWholeAndNoTemporaryFile) {
  std::filesystem::create_directories(PathOf("saves"));
  const std::string path = PathOf("saves/project.zarn");
  Write("saves/project.zarn", "old contents");
  const error_t result = ReplaceFile(path, [](CFile& file) {
    WriteText(file, "half of the new");
    throw CzARNPLError(ERR_BLOB_PATH_INVALID);
  });
  EXPECT_EQ(result, ERR_BLOB_PATH_INVALID);
  EXPECT_EQ(Read(path), "old contents");
  EXPECT_EQ(Entries(PathOf("saves")), std::vector<std::string>{"project.zarn"});
}

// Putting a new file in place of the old one could lose two things: the mode, as a new file gets a
// default one, and the link, which a rename onto its path would replace with a plain file. The new
// contents must arrive in the file the link points to.
TEST_F(ProjectFileTest, ReplacingKeepsTheFilesPermissionsAndALinkToIt) {
  const std::string real = PathOf("real.zarn");
  const std::string link = PathOf("link.zarn");
  Write("real.zarn", "old");
  ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  ASSERT_EQ(ReplaceFile(link, [](CFile& file) { WriteText(file, "new"); }), ERR_NONE);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Read(real), "new");
  struct stat status {};
  ASSERT_EQ(::stat(real.c_str(), &status), 0);
  // The mask drops the file type bits that st_mode also carries, leaving the permissions to
  // compare with the 0600 set above.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

// The writers do nothing, so the error comes from ReplaceFile itself. A missing parent folder is
// not made on the way, and a folder at the target path stays a folder.
TEST_F(ProjectFileTest, APathThatCannotBeCreatedOrIsAFolderGives38AndCreatesNothing) {
  EXPECT_EQ(ReplaceFile(PathOf("missing/p.zarn"), [](CFile&) {}), ERR_CANT_OPEN_FILE);
  EXPECT_FALSE(std::filesystem::exists(PathOf("missing")));
  std::filesystem::create_directories(PathOf("folder.zarn"));
  EXPECT_EQ(ReplaceFile(PathOf("folder.zarn"), [](CFile&) {}), ERR_CANT_OPEN_FILE);
  EXPECT_TRUE(std::filesystem::is_directory(PathOf("folder.zarn")));
}

// With no earlier file to keep, a failed save must leave the path empty. Exceptions from the
// standard library are turned into codes as well: bad_alloc becomes ERR_MEMORY.
TEST_F(ProjectFileTest, AFailedFirstSaveLeavesNoFileBehind) {
  const std::string path = PathOf("new.zarn");
  EXPECT_EQ(ReplaceFile(path, [](CFile&) { throw std::bad_alloc(); }), ERR_MEMORY);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace zarn::testing
