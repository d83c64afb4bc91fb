// Saving projects (to their file, through the save dialog, into a mail's archive), publishing
// what a save reaches, edit and view mode through the repository's locks, and the other
// operations on a record.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "LinkedDocumentsFixture.h"
#include "base/DataStream.h"
#include "model/Blob.h"
#include "model/DocumentInstance.h"
#include "model/files/ProjectFile.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"
#include "platform/SaveFileDialog.h"
#include "platform/UserInterface.h"

namespace zarn::testing {
namespace {

// A repository that answers as the test says and keeps what it was asked.
class ScriptedRepository final : public ILinkRepository {
 public:
  // Installs itself on construction and keeps whatever SetLinkRepository returns, which the
  // destructor puts back. The object's scope therefore decides when a repository is connected:
  // code that ran before its declaration saw the earlier one.
  ScriptedRepository() : previous_(SetLinkRepository(this)) {}
  ~ScriptedRepository() override { SetLinkRepository(previous_); }

  error_t SendDocument(CLinkRecord& record, bool flag) override {
    calls.push_back(flag ? "send 1" : "send 0");
    // Keeps the address, not a copy, so that a test can tell which records were sent and in what
    // order. The pointers are for comparing while those projects are still open.
    sent.push_back(&record);
    return sendResult;
  }
  error_t Publish(CLinkRecord&) override {
    calls.push_back("publish");
    return publishResult;
  }
  // Both answers are filled in even when openResult is an error, so a test can combine a refused
  // request with either flag.
  error_t OpenForEdit(CLinkRecord&, bool& readOnly, bool& newer) override {
    calls.push_back("open for edit");
    readOnly = lockedByOther;
    newer = newerOnServer;
    return openResult;
  }
  void ReturnEditLock(const CReferenceKey&) override { calls.push_back("lock back"); }
  void ReleaseProject(std::uint32_t) override { calls.push_back("release id"); }
  error_t DeleteProject(CLinkRecord&) override {
    calls.push_back("delete");
    return ERR_NONE;
  }
  void CloseDocument(CLinkRecord&) override { calls.push_back("closed"); }

  std::vector<std::string> calls;
  std::vector<CLinkRecord*> sent;
  error_t sendResult = ERR_NONE;
  error_t publishResult = ERR_NONE;
  error_t openResult = ERR_NONE;
  bool lockedByOther = false;
  bool newerOnServer = false;

 private:
  ILinkRepository* previous_;
};

// A save dialog that hands out the paths the test gives (cancelling once they run out) and
// keeps the requests.
class ScriptedSaveDialog final : public ISaveFileDialog {
 public:
  ScriptedSaveDialog() : previous_(SetSaveFileDialog(this)) {}
  ~ScriptedSaveDialog() override { SetSaveFileDialog(previous_); }

  // The request is stored before the check for a path, so a cancelled dialog counts in requests
  // too. On cancel chosen is left as the caller passed it.
  bool Run(const SaveFileRequest& request, std::string& chosen) override {
    requests.push_back(request);
    if (paths.empty()) return false;
    chosen = paths.front();
    paths.pop_front();
    return true;
  }

  std::deque<std::string> paths;
  std::vector<SaveFileRequest> requests;

 private:
  ISaveFileDialog* previous_;
};

// DIAGRAM documents of a test: a sheet that cannot be written while fail is set.
class SheetType final : public CMetaDocument {
 public:
  SheetType(std::string name, CMetaType* parent, IMetaModel* model, CPropertyTable* table)
      : CMetaDocument(std::move(name), parent, model, table, DIAGRAM) {}
};

class UnwritableSheet final : public CDocumentInstance {
 public:
  using CDocumentInstance::CDocumentInstance;
  // Storing first writes a string and only then throws, so the failure comes when some output has
  // already been produced, not before the first byte. Reading is passed on unchanged whatever fail
  // says.
  void SerializeBinary(CDataStream& stream) override {
    if (stream.IsStoring() && fail) {
      stream.WriteString("part of a record");
      throw CzARNPLError(ERR_BLOB_PATH_INVALID);
    }
    CDocumentInstance::SerializeBinary(stream);
  }
  bool fail = true;
};

// The dialog is a member, so it is installed before the test body runs and stays for the whole
// test. A SaveDocument that asks for a path without one queued is answered as cancelled and shows
// no real dialog.
class LinkedDocumentsSavingTest : public LinkedDocumentsFixture {
 protected:
  // The record must still have its document, since the pointer is followed unchecked. A target
  // that is not a CDocumentInstance makes the reference cast throw std::bad_cast, which fails the
  // test instead of giving a null to follow.
  CDocumentInstance& RootOf(CLinkRecord& record) {
    return dynamic_cast<CDocumentInstance&>(*record.GetTargetDocument());
  }

  // A main project linked to the project file b.zarn, opened editable or not.
  CLinkRecord* MainLinkedToB(bool editable) {
    SaveProjectFile(PathOf("b.zarn"), "b");
    CLinkRecord* main = NewProject();
    // A function that returns a value cannot use the ASSERT macros, so failure is handed back as
    // null and each caller asserts on the result.
    if (main == nullptr) return nullptr;
    // The link carries project id 2, and b is opened under this very key. That is what lets
    // ResolveAll match the link to b's record, and what lets tests find b again with
    // CReferenceKey(2, 0, "").
    CRemoteRelationship* link = AddLink(linkType, main->GetTargetDocument(), PathOf("b.zarn"), 2);
    CLinkRecord* b = nullptr;
    EXPECT_EQ(store.OpenDocumentFile(link->GetKey(), "Plan", editable, b, PathOf("b.zarn")),
              ERR_NONE);
    store.ResolveAll();
    EXPECT_EQ(link->GetTargetRecord(), b);
    return main;
  }

  ScriptedSaveDialog dialog;
};

// A successful save changes three things together: the modified state is cleared, the record gets
// its file, and the root's name changes from "Orders" to the full path.
TEST_F(LinkedDocumentsSavingTest, ASavedProjectIsNoLongerModifiedHasItsFileAndStartsAsAProjectFile) {
  CLinkRecord* record = NewProject("Orders");
  ASSERT_NE(record, nullptr);
  const std::string path = PathOf("orders.zarn");
  ASSERT_EQ(store.SaveToFile(*record, path), ERR_NONE);
  EXPECT_FALSE(RootOf(*record).IsModified());
  EXPECT_TRUE(record->HasFile());
  EXPECT_EQ(RootOf(*record).GetName(), path);
  const std::string bytes = Read(path);
  // The length 20 has to be given because the literal contains zero bytes. Built from the literal
  // alone, the string would stop at the first of them, after the five characters of "zARN\1".
  EXPECT_EQ(bytes.substr(0, 20), std::string("zARN\1\0\0\0\1\0\0\0\1\0\0\0\0\0\0\0", 20));
  // The root's record carries the file's own path, never the temporary file it was written to.
  EXPECT_NE(bytes.find(path), std::string::npos);
  EXPECT_EQ(bytes.find(".zarn-save"), std::string::npos);
}

// The parent folders do not exist, so the file cannot be created. The root is renamed and marked
// as saved only by a save that succeeds, hence the old name "Orders", the modified state and the
// missing file.
TEST_F(LinkedDocumentsSavingTest, APathThatCannotBeCreatedGives38AndTheRootKeepsItsNameAndState) {
  CLinkRecord* record = NewProject("Orders");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(store.SaveToFile(*record, PathOf("no/such/folder/p.zarn")), ERR_CANT_OPEN_FILE);
  EXPECT_EQ(RootOf(*record).GetName(), "Orders");
  EXPECT_TRUE(RootOf(*record).IsModified());
  EXPECT_FALSE(record->HasFile());
}

TEST_F(LinkedDocumentsSavingTest, ASaveThatFailsWhileWritingKeepsTheOldFileNameAndModifiedByte) {
  // Both factories are needed before the type is created: the first makes the DIAGRAM type a
  // SheetType, the second makes its instances the UnwritableSheet that throws while it is stored.
  registry.RegisterTypeFactory(DIAGRAM, MakeMetaType<SheetType>);
  SetInstanceFactory(DIAGRAM, [](CMetaType& type, CInstance* parent, CInstance* home,
                                 IInstanceOwner* owner) -> CInstance* {
    return new UnwritableSheet(&type, parent, home, owner);
  });
  CMetaType* sheetType = Create("DIAGRAM", "Sheet");
  ASSERT_NE(sheetType, nullptr);
  CLinkRecord* record = NewProject("Orders");
  ASSERT_NE(record, nullptr);
  const std::string path = PathOf("orders.zarn");
  // This save runs before the unwritable sheet is added, so it succeeds and leaves a good file
  // whose bytes the failing saves are compared with.
  ASSERT_EQ(store.SaveToFile(*record, path), ERR_NONE);
  const std::string saved = Read(path);
  Add(sheetType, record->GetTargetDocument(), "sheet");
  // The first save cleared the modified state. Setting it again gives the check at the end
  // something to prove: a failed save must not clear it.
  record->GetTargetDocument()->SetDocumentModified(true);
  // Two failures are tried, one to a new path and one over the existing file. The first must not
  // create elsewhere.zarn or rename the root to it, the second must leave the old bytes as they
  // were.
  EXPECT_EQ(store.SaveToFile(*record, PathOf("elsewhere.zarn")), ERR_BLOB_PATH_INVALID);
  EXPECT_EQ(store.SaveToFile(*record, path), ERR_BLOB_PATH_INVALID);
  EXPECT_EQ(Read(path), saved);
  EXPECT_FALSE(std::filesystem::exists(PathOf("elsewhere.zarn")));
  EXPECT_EQ(RootOf(*record).GetName(), path);
  EXPECT_TRUE(RootOf(*record).IsModified());
  // orders.zarn is the one regular file expected in the folder. A count of 2 or 3 would mean that
  // the failed saves had left files behind.
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u) << "no temporary file stays";
}

TEST_F(LinkedDocumentsSavingTest, ABlobWhoseFileIsGoneIsSavedEmptyOnlyWhenTheUserSaysYes) {
  CMetaType* fileType = Create("BLOB", "Attachment");
  ASSERT_NE(fileType, nullptr);
  CLinkRecord* record = NewProject("Orders");
  ASSERT_NE(record, nullptr);
  const std::string path = PathOf("orders.zarn");
  // The project is saved before the BLOB is added so that it already has a file in the test's
  // folder. The BLOB's relative path "data.bin" is then found next to it, as the full path in the
  // later question shows.
  ASSERT_EQ(store.SaveToFile(*record, path), ERR_NONE);
  std::ofstream(PathOf("data.bin"), std::ios::binary) << "the attachment";
  Add<CBlob>(fileType, record->GetTargetDocument(), "plan")->SetFilePath("data.bin");
  ASSERT_EQ(store.SaveToFile(*record, path), ERR_NONE);
  const std::string saved = Read(path);
  ASSERT_NE(saved.find("the attachment"), std::string::npos);
  // While the file can be read, its content goes into the project and nobody is asked. Every box
  // counted below therefore comes from the missing file.
  ASSERT_TRUE(ui.boxes.empty());

  std::filesystem::remove(PathOf("data.bin"));
  record->GetTargetDocument()->SetDocumentModified(true);
  // Without a user to ask, as while a script runs, the save fails as it always did.
  {
    // The scope object covers just this one save. Once the block ends the user can be asked again,
    // which the next two saves depend on.
    CUnattendedScope script;
    EXPECT_EQ(store.SaveToFile(*record, path), ERR_BLOB_PATH_INVALID);
  }
  EXPECT_TRUE(ui.boxes.empty());
  // No: nothing changes.
  ui.Answer(IDNO);
  EXPECT_EQ(store.SaveToFile(*record, path), ERR_BLOB_PATH_INVALID);
  // One box in all: the unattended save added none and the save answered with No added exactly
  // one.
  ASSERT_EQ(ui.boxes.size(), 1u);
  // The question has to name both the instance and the full path looked for, although the BLOB
  // itself stores only "data.bin". Without them the user could not tell which attachment would be
  // lost.
  EXPECT_NE(ui.boxes[0].text.find("\"plan\""), std::string::npos) << ui.boxes[0].text;
  EXPECT_NE(ui.boxes[0].text.find(PathOf("data.bin")), std::string::npos) << ui.boxes[0].text;
  EXPECT_EQ(ui.boxes[0].style, unsigned(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(Read(path), saved);
  EXPECT_TRUE(RootOf(*record).IsModified());
  // Yes: the project is saved with the BLOB empty, its path kept, and no file is made.
  ui.Answer(IDYES);
  EXPECT_EQ(store.SaveToFile(*record, path), ERR_NONE);
  // The count goes from 1 to 2, so the answer given to the earlier save is not remembered: each
  // save that meets the missing file asks anew.
  EXPECT_EQ(ui.boxes.size(), 2u);
  const std::string emptied = Read(path);
  EXPECT_EQ(emptied.find("the attachment"), std::string::npos);
  EXPECT_NE(emptied.find("data.bin"), std::string::npos);
  EXPECT_FALSE(RootOf(*record).IsModified());
  EXPECT_FALSE(std::filesystem::exists(PathOf("data.bin")));
}

TEST_F(LinkedDocumentsSavingTest, SavingWithoutAFileAsksForOneInTheDefaultFolderAndForgetsIt) {
  CLinkRecord* record = NewProject("Orders");
  ASSERT_NE(record, nullptr);
  document.defaultFolder = folder;
  // Only one path is queued. If the second save below asked again, it would be cancelled and the
  // request count would rise to 2, so the test would notice.
  dialog.paths.push_back(PathOf("chosen.zarn"));
  ASSERT_EQ(store.SaveDocument(*record), ERR_NONE);
  ASSERT_EQ(dialog.requests.size(), 1u);
  // This refers to an element of dialog.requests, and another Run may move the elements. It must
  // not be used after the second save, so all checks on it come first.
  const SaveFileRequest& request = dialog.requests[0];
  EXPECT_EQ(request.defaultExtension, "zarn");
  EXPECT_EQ(request.fileName, "Orders");
  EXPECT_EQ(request.filter, "zARN Files (*.zarn)|*.zarn||");
  EXPECT_EQ(request.initialFolder, folder);
  EXPECT_TRUE(request.overwritePrompt);
  EXPECT_TRUE(request.hideReadOnly);
  // The default folder serves one successful save and is then emptied. A cancelled dialog keeps
  // it, as the next test shows.
  EXPECT_TRUE(document.defaultFolder.empty());
  EXPECT_EQ(RootOf(*record).GetName(), PathOf("chosen.zarn"));
  // Once it has a file, saving goes there without asking.
  Add(thingType, record->GetTargetDocument(), "crate");
  ASSERT_EQ(store.SaveDocument(*record), ERR_NONE);
  EXPECT_EQ(dialog.requests.size(), 1u);
  EXPECT_NE(Read(PathOf("chosen.zarn")).find("crate"), std::string::npos);
}

// No path is queued, so the dialog cancels. The result is ERR_NONE all the same, so a caller that
// must know whether anything was written has to look at the modified state or HasFile, not at the
// error code.
TEST_F(LinkedDocumentsSavingTest, ACancelledSaveDialogWritesNothingAndSucceeds) {
  CLinkRecord* record = NewProject("Orders");
  ASSERT_NE(record, nullptr);
  document.defaultFolder = folder;
  EXPECT_EQ(store.SaveDocument(*record), ERR_NONE);
  EXPECT_EQ(document.defaultFolder, folder);
  EXPECT_TRUE(RootOf(*record).IsModified());
  EXPECT_FALSE(record->HasFile());
}

// No repository is connected here, so sending the editable project b must fail. The file is
// written before that, so this error does not mean that main was left unsaved: main.zarn exists
// and main is no longer modified.
TEST_F(LinkedDocumentsSavingTest, ASaveThatReachesAnEditableLinkedProjectWritesThenReports201) {
  CLinkRecord* main = MainLinkedToB(true);
  ASSERT_NE(main, nullptr);
  dialog.paths.push_back(PathOf("main.zarn"));
  EXPECT_EQ(store.SaveDocument(*main), ERR_REMOTE_CONNECTION_CLOSED);
  EXPECT_EQ(Read(PathOf("main.zarn")).substr(0, 4), "zARN");
  EXPECT_FALSE(RootOf(*main).IsModified());
}

// The same arrangement as in the test before, but with b read-only. There is still no repository,
// so an attempt to send b would give ERR_REMOTE_CONNECTION_CLOSED; ERR_NONE shows that none was
// made.
TEST_F(LinkedDocumentsSavingTest, ReadOnlyLinkedProjectsAreSearchedThroughWithoutSending) {
  CLinkRecord* main = MainLinkedToB(false);
  ASSERT_NE(main, nullptr);
  dialog.paths.push_back(PathOf("main.zarn"));
  EXPECT_EQ(store.SaveDocument(*main), ERR_NONE);
}

TEST_F(LinkedDocumentsSavingTest, PublishingSendsEachEditableLinkedProjectOnceAndClearsItsMark) {
  ScriptedRepository repository;
  CLinkRecord* main = MainLinkedToB(true);
  ASSERT_NE(main, nullptr);
  // A second link into the same project: its record is marked by then.
  AddLink(linkType, main->GetTargetDocument(), PathOf("b.zarn"), 2);
  store.ResolveAll();
  // Version 0 finds the record without the test having to know which version of project 2 was
  // opened.
  CLinkRecord* b = store.FindByKey(CReferenceKey(2, 0, ""));
  ASSERT_NE(b, nullptr);
  b->GetTargetDocument()->SetDocumentModified(true);
  // The search and the publishing both mark the records they visit and skip marked ones. Each
  // therefore needs cleared marks first, with main marked as the starting point, and this pair of
  // calls is repeated before every one of them.
  store.ClearMarks();
  main->SetMarked(true);
  EXPECT_TRUE(ReachesEditableLinkedDocument(*main->GetTargetDocument(), true));
  store.ClearMarks();
  main->SetMarked(true);
  // Opening the projects may already have reached the repository, so the list is emptied to leave
  // only what publishing asks for.
  repository.calls.clear();
  EXPECT_EQ(PublishLinkedDocuments(*main->GetTargetDocument()), ERR_NONE);
  // Two links lead to b, yet it is sent once: the first visit marks its record and the second link
  // finds the mark.
  EXPECT_EQ(repository.sent, std::vector<CLinkRecord*>{b});
  EXPECT_EQ(repository.calls, std::vector<std::string>{"send 0"});
  EXPECT_FALSE(b->GetTargetDocument()->IsDocumentModified());
  store.ClearMarks();
  main->SetMarked(true);
  // After sending, b is still editable but no longer modified. A search for modified projects only
  // now finds nothing, while the same search without that limit still reaches b.
  EXPECT_FALSE(ReachesEditableLinkedDocument(*main->GetTargetDocument(), true));
  store.ClearMarks();
  main->SetMarked(true);
  EXPECT_TRUE(ReachesEditableLinkedDocument(*main->GetTargetDocument(), false));
}

// The registry's search may answer without walking when no open project could end it; it must
// still answer as the walk does, also with an open project that nothing links to.
TEST_F(LinkedDocumentsSavingTest, TheRegistrysSearchForEditableLinkedProjectsAnswersAsTheWalk) {
  // The file for c is opened below under key 3, but main never gets a link to it. It is the open
  // project that could end a search and yet cannot be reached.
  SaveProjectFile(PathOf("c.zarn"), "c");
  CLinkRecord* main = MainLinkedToB(true);
  ASSERT_NE(main, nullptr);
  CLinkRecord* b = store.FindByKey(CReferenceKey(2, 0, ""));
  ASSERT_NE(b, nullptr);
  CLinkRecord* c = nullptr;
  ASSERT_EQ(store.OpenDocumentFile(CReferenceKey(3, 0, "Project"), "Plan", true, c,
                                   PathOf("c.zarn")),
            ERR_NONE);
  store.ResolveAll();
  ASSERT_NE(c, nullptr);
  // Counts the searches that reach b. b is editable in 16 of the 32 rounds; in 8 of them any
  // editable project counts, and in the other 8 only the 4 with b modified do, which makes 12.
  int reached = 0;
  // Each round is one combination of five bits: bit 0 is modifiedOnly, bits 1 and 2 make b
  // editable and modified, bits 3 and 4 do so for c. With bits 7 b is both and is reached; with
  // bits 3 it is editable but unmodified, so a search for modified projects misses it.
  for (int bits = 0; bits < 32; ++bits) {
    const bool modifiedOnly = bits & 1;
    for (const auto& [record, shift] : {std::pair{b, 1}, std::pair{c, 3}}) {
      auto& root = dynamic_cast<CDocumentInstance&>(RootOf(*record));
      root.SetReadOnly((bits >> shift & 1) == 0);
      root.SetDocumentModified((bits >> (shift + 1) & 1) != 0);
    }
    // The free function relies on its caller for the marks. ReachesEditableFrom below is called
    // twice in a row without this preparation, so it has to see to the marks itself.
    store.ClearMarks();
    main->SetMarked(true);
    const bool walked = ReachesEditableLinkedDocument(*main->GetTargetDocument(), modifiedOnly);
    reached += walked;
    // Marks left over from the last search must not hide a project from the next.
    EXPECT_EQ(store.ReachesEditableFrom(*main, modifiedOnly), walked) << bits;
    EXPECT_EQ(store.ReachesEditableFrom(*main, modifiedOnly), walked) << bits;
  }
  // Only the linked project ends the search: editable, and modified for half of the searches.
  EXPECT_EQ(reached, 12);
  // The last round, bits 31, left c editable and modified. The answer is still false, because the
  // project a search starts from does not count and c holds no links to others.
  EXPECT_FALSE(store.ReachesEditableFrom(*c, false));
}

TEST_F(LinkedDocumentsSavingTest, PublishingSendsALinkedProjectAndWhatItLinksBeforeTheRest) {
  ScriptedRepository repository;
  SaveProjectFile(PathOf("c.zarn"), "c");
  SaveProjectFile(PathOf("d.zarn"), "d");
  // b's file holds a link to d under project id 4, and main has no link to d. Sending d therefore
  // depends on the walk going on into b's own tree.
  SaveLinkingProjectFile(PathOf("b.zarn"), PathOf("d.zarn"), 4);
  CLinkRecord* main = NewProject();
  ASSERT_NE(main, nullptr);
  CInstance* root = main->GetTargetDocument();
  // b's link lies deep in main, c's after it at the top; d is reached through b only.
  CRemoteRelationship* toB = AddLink(linkType, Add(thingType, root, "box"), PathOf("b.zarn"), 2);
  CRemoteRelationship* toC = AddLink(linkType, root, PathOf("c.zarn"), 3);
  ASSERT_TRUE(toB && toC);
  // Opens the project under the link's own key, with the link's name as the path, and binds the
  // links at once. It gives null if the open failed, which the callers assert on.
  const auto open = [&](CRemoteRelationship& link) {
    CLinkRecord* record = nullptr;
    EXPECT_EQ(store.OpenDocumentFile(link.GetKey(), "Plan", true, record, link.GetName()),
              ERR_NONE);
    store.ResolveAll();
    return record;
  };
  CLinkRecord* b = open(*toB);
  CLinkRecord* c = open(*toC);
  ASSERT_TRUE(b && c);
  // b's link exists only once b has been read from its file. It is taken as the first child of b's
  // root, so the test relies on SaveLinkingProjectFile putting it there.
  auto* toD = dynamic_cast<CRemoteRelationship*>(
      b->GetTargetDocument()->GetAt(b->GetTargetDocument()->GetHeadPosition()));
  ASSERT_NE(toD, nullptr);
  CLinkRecord* d = open(*toD);
  ASSERT_NE(d, nullptr);
  store.ClearMarks();
  main->SetMarked(true);
  EXPECT_EQ(PublishLinkedDocuments(*root), ERR_NONE);
  // The walk goes depth first: box comes before the link to c, so b is sent, then d from inside b,
  // and c last. Going level by level would give c before b or before d.
  EXPECT_EQ(repository.sent, (std::vector<CLinkRecord*>{b, d, c}));
}

TEST_F(LinkedDocumentsSavingTest, TheProjectForAMailIsTheSameBytesAsItsFile) {
  CLinkRecord* record = NewProject("Orders");
  ASSERT_NE(record, nullptr);
  Add(thingType, record->GetTargetDocument(), "crate");
  // The save comes first because it renames the root to the path, and the root's record carries
  // that name. Written before it, the archive would hold "Orders" and could not match the file.
  ASSERT_EQ(store.SaveToFile(*record, PathOf("orders.zarn")), ERR_NONE);
  CMemFile file;
  {
    CArchive archive(&file, CArchive::store);
    store.WriteToArchive(*record, archive);
    // Closing the archive flushes its buffer into the memory file. Comparing the bytes before that
    // could miss the end of the project.
    archive.Close();
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.Data()),
                        static_cast<std::size_t>(file.GetLength())),
            Read(PathOf("orders.zarn")));
  EXPECT_EQ(store.MailDocument(*record), ERR_NONE);
  EXPECT_EQ(document.mailed, std::vector<CLinkRecord*>{record});
}

TEST_F(LinkedDocumentsSavingTest, PublishingOnlyEditableProjectsAndDeletingThroughTheRepository) {
  CLinkRecord* record = NewProject();
  ASSERT_NE(record, nullptr);
  // No repository connected.
  EXPECT_EQ(store.PublishDocument(*record), ERR_REMOTE_CONNECTION_CLOSED);
  EXPECT_TRUE(RootOf(*record).IsModified());
  EXPECT_EQ(store.DeleteDocument(*record), ERR_REMOTE_CONNECTION_CLOSED);
  // A read-only project has nothing to publish or delete in the repository, so both calls succeed
  // although none is connected. The same calls failed just above while the project was editable.
  RootOf(*record).SetReadOnly(true);
  EXPECT_EQ(store.PublishDocument(*record), ERR_NONE);
  EXPECT_EQ(store.DeleteDocument(*record), ERR_NONE);
  RootOf(*record).SetReadOnly(false);
  // The repository is connected only from here on, so its list can hold nothing but the last
  // publish. That publish also clears the modified state, which the failed one had left set.
  ScriptedRepository repository;
  EXPECT_EQ(store.PublishDocument(*record), ERR_NONE);
  EXPECT_FALSE(RootOf(*record).IsModified());
  EXPECT_EQ(repository.calls, std::vector<std::string>{"publish"});
}

TEST_F(LinkedDocumentsSavingTest, XmiExportWritesNothing) {
  CLinkRecord* record = NewProject();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(store.ExportDocumentXmi(*record), ERR_NONE);
}

// --- Edit and view mode ----------------------------------------------------------------------

class EditModeTest : public LinkedDocumentsSavingTest {
 protected:
  // The project file p.zarn opened in view mode.
  CLinkRecord* OpenInViewMode() {
    // Opens with edit off and then empties the repository's list, so that tests can compare the
    // whole list with what switching the mode asks for.
    SaveProjectFile(PathOf("p.zarn"), "crate");
    CLinkRecord* record = nullptr;
    EXPECT_EQ(OpenProject(PathOf("p.zarn"), record, false), ERR_NONE);
    repository.calls.clear();
    return record;
  }
  // Looks the record up through the entry link each time. A switch of mode may close the project
  // and open it again, after which a record pointer taken earlier no longer names the open
  // project.
  CLinkRecord* Current() { return store.FindByTarget(document.rootLink->GetLinkedDocument()); }

  // Connected for the whole test, so the opening done by OpenInViewMode and every switch of mode
  // go through it. The flags and results start as a lock that is granted with no newer version.
  ScriptedRepository repository;
};

TEST_F(EditModeTest, AnUnlockedProjectWithoutANewerVersionBecomesEditableInPlace) {
  CLinkRecord* record = OpenInViewMode();
  ASSERT_NE(record, nullptr);
  CInstance* root = record->GetTargetDocument();
  bool done = false;
  EXPECT_EQ(store.UpgradeToEdit(*record, done), ERR_NONE);
  EXPECT_TRUE(done);
  // The same root address shows that the project was not read again: only its read-only state
  // changed. That is also why no question about saving was asked.
  EXPECT_EQ(Current()->GetTargetDocument(), root);
  EXPECT_FALSE(RootOf(*record).IsReadOnly());
  EXPECT_TRUE(document.confirmations.empty());
}

TEST_F(EditModeTest, ALockHeldElsewhereOrARefusedRequestLeavesTheProjectInViewMode) {
  CLinkRecord* record = OpenInViewMode();
  ASSERT_NE(record, nullptr);
  // Starts as true so that the check below proves UpgradeToEdit sets it to false and does not
  // merely leave it alone.
  bool done = true;
  repository.lockedByOther = true;
  // A lock held by someone else is not an error: the result is ERR_NONE and only done tells the
  // caller that the project stayed in view mode. A refused request, tried next, hands the
  // repository's own error on.
  EXPECT_EQ(store.UpgradeToEdit(*record, done), ERR_NONE);
  EXPECT_FALSE(done);
  EXPECT_TRUE(RootOf(*record).IsReadOnly());
  repository.openResult = ERR_INSTANCE_MODEL_LOCKED;
  EXPECT_EQ(store.UpgradeToEdit(*record, done), ERR_INSTANCE_MODEL_LOCKED);
  EXPECT_TRUE(RootOf(*record).IsReadOnly());
}

TEST_F(EditModeTest, ANewerVersionOnTheServerReopensTheProjectFromItsFileForEditing) {
  CLinkRecord* record = OpenInViewMode();
  ASSERT_NE(record, nullptr);
  // Kept only to compare addresses. With a newer version on the server the tree in memory cannot
  // be made editable as it is, so a different root is expected afterwards.
  CInstance* old = record->GetTargetDocument();
  repository.newerOnServer = true;
  bool done = false;
  EXPECT_EQ(store.UpgradeToEdit(*record, done), ERR_NONE);
  EXPECT_TRUE(done);
  EXPECT_EQ(document.confirmations, std::vector<std::string>{"upgrading to edit ?"});
  // From here on the test works with the record found now, not with the one passed to
  // UpgradeToEdit, whose project has been replaced.
  CLinkRecord* reopened = Current();
  ASSERT_NE(reopened, nullptr);
  EXPECT_NE(reopened->GetTargetDocument(), old);
  EXPECT_FALSE(RootOf(*reopened).IsReadOnly());
  EXPECT_FALSE(RootOf(*reopened).IsModified());
  EXPECT_EQ(reopened->GetTargetDocument()->FindByOid(2)->GetName(), "crate");
}

TEST_F(EditModeTest, CancellingTheSaveQuestionGivesTheLockBack) {
  CLinkRecord* record = OpenInViewMode();
  ASSERT_NE(record, nullptr);
  repository.newerOnServer = true;
  document.answer = IDCANCEL;
  bool done = true;
  EXPECT_EQ(store.UpgradeToEdit(*record, done), ERR_NONE);
  EXPECT_FALSE(done);
  // The lock has been granted before the question is asked, so cancelling has to return it, in
  // this order. Otherwise the project would stay locked for others while it is only viewed here.
  EXPECT_EQ(repository.calls, (std::vector<std::string>{"open for edit", "lock back"}));
  EXPECT_TRUE(RootOf(*record).IsReadOnly());
}

TEST_F(EditModeTest, DowngradingWithoutSavingDropsTheChangesByReopeningReadOnly) {
  SaveProjectFile(PathOf("p.zarn"), "crate");
  CLinkRecord* record = nullptr;
  ASSERT_EQ(OpenProject(PathOf("p.zarn"), record, true), ERR_NONE);
  Add(thingType, record->GetTargetDocument(), "unsaved");
  // Emptied so that the first entry checked at the end is the first thing the downgrade asks for,
  // not something left from opening.
  repository.calls.clear();
  document.answer = IDNO;
  bool done = false;
  EXPECT_EQ(store.DowngradeToView(*record, done), ERR_NONE);
  EXPECT_TRUE(done);
  EXPECT_EQ(document.confirmations, std::vector<std::string>{"downgrading to view ?"});
  CLinkRecord* reopened = Current();
  ASSERT_NE(reopened, nullptr);
  EXPECT_TRUE(RootOf(*reopened).IsReadOnly());
  // Only "crate" from the file is left. The unsaved thing would make the count 2, so this shows
  // that the tree was read again and not just switched to read-only.
  EXPECT_EQ(reopened->GetTargetDocument()->GetCount(), 1);
  // Only the first call is compared: the lock goes back before anything else, and closing and
  // reopening the project may add further calls after it.
  EXPECT_EQ(repository.calls.front(), "lock back");
}

TEST_F(EditModeTest, DowngradingAfterSavingKeepsTheDocumentAndCancellingChangesNothing) {
  SaveProjectFile(PathOf("p.zarn"), "crate");
  CLinkRecord* record = nullptr;
  ASSERT_EQ(OpenProject(PathOf("p.zarn"), record, true), ERR_NONE);
  CInstance* root = record->GetTargetDocument();
  Add(thingType, root, "saved");
  // With unsaved changes in place, the first answer is Cancel: done turns false and the project
  // stays editable. The second is Yes on the same record, which shows that cancelling left the
  // project usable.
  root->SetDocumentModified(true);
  bool done = true;
  document.answer = IDCANCEL;
  EXPECT_EQ(store.DowngradeToView(*record, done), ERR_NONE);
  EXPECT_FALSE(done);
  EXPECT_FALSE(RootOf(*record).IsReadOnly());
  document.answer = IDYES;
  EXPECT_EQ(store.DowngradeToView(*record, done), ERR_NONE);
  EXPECT_TRUE(done);
  // After saving, memory and file agree, so there is nothing to drop and the same root is kept
  // with its read-only state set. Answering No in the test above needs a reopen instead.
  EXPECT_EQ(Current()->GetTargetDocument(), root);
  EXPECT_TRUE(RootOf(*record).IsReadOnly());
  EXPECT_NE(Read(PathOf("p.zarn")).find("saved"), std::string::npos);
}

}  // namespace
}  // namespace zarn::testing
