// The undo history: seven states with the oldest dropped, undo and redo between them, states
// that hold the whole project, and writes or reads that fail without losing a state.
#include "model/files/UndoHistory.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "LinkedDocumentsFixture.h"
#include "XmlProjectFixture.h"
#include "base/zARNPLError.h"
#include "model/Blob.h"
#include "model/DocumentInstance.h"
#include "model/KindInstancesFixture.h"
#include "support/RecordingUserInterface.h"

namespace zarn::testing {
namespace {

class UndoHistoryTest : public KindInstancesFixture {
 protected:
  // The project named label stored as the current state.
  bool Store(const std::string& label) {
    project->SetName(label);
    return history.SaveState(*project, projectFile);
  }

  // A new root of the project's type, as the document makes one for a restore.
  std::unique_ptr<CInstance> FreshRoot() {
    return std::unique_ptr<CInstance>(NewRoot(projectType));
  }

  // The name of the state that an undo (or redo) brings back; empty when it fails.
  std::string Step(bool redo = false) {
    std::unique_ptr<CInstance> root = FreshRoot();
    const bool done = redo ? history.Redo(*root, projectFile) : history.Undo(*root, projectFile);
    return done ? root->GetName() : std::string();
  }

  CUndoHistory history;
  std::string projectFile;  // the open project's file; none until a test saves one
};

TEST_F(UndoHistoryTest, AnEmptyHistoryHasNothingToUndoOrRedo) {
  std::unique_ptr<CInstance> root = FreshRoot();
  EXPECT_EQ(history.GetCount(), 0);
  EXPECT_FALSE(history.Undo(*root, projectFile));
  EXPECT_FALSE(history.Redo(*root, projectFile));
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(history.GetLastError(), ERR_NONE);
}

TEST_F(UndoHistoryTest, TheFirstStateIsTheStartAndCannotBeUndone) {
  ASSERT_TRUE(Store("start"));
  EXPECT_EQ(history.GetCount(), 1);
  EXPECT_EQ(Step(), "");
  EXPECT_EQ(history.GetCount(), 1);
  EXPECT_FALSE(history.CanRedo());
}

TEST_F(UndoHistoryTest, EightStatesKeepTheLastSevenAndSixOfThemCanBeUndone) {
  for (int state = 1; state <= 8; ++state) ASSERT_TRUE(Store(std::to_string(state)));
  EXPECT_EQ(history.GetCount(), CUndoHistory::kSlotCount);
  for (int slot = 0; slot < CUndoHistory::kSlotCount; ++slot) EXPECT_TRUE(history.HasState(slot));
  std::vector<std::string> undone;
  for (int step = 0; step < 7; ++step) undone.push_back(Step());
  // State 1 was dropped; the seventh undo finds nothing before state 2.
  EXPECT_EQ(undone, (std::vector<std::string>{"7", "6", "5", "4", "3", "2", ""}));
  EXPECT_EQ(history.GetCount(), 1);
  EXPECT_TRUE(history.CanRedo());
}

TEST_F(UndoHistoryTest, RedoBringsBackWhatWasUndoneUntilANewStateIsStored) {
  for (const char* label : {"a", "b", "c"}) ASSERT_TRUE(Store(label));
  EXPECT_EQ(Step(), "b");
  EXPECT_EQ(Step(), "a");
  EXPECT_TRUE(history.CanRedo());
  EXPECT_EQ(Step(true), "b");
  EXPECT_EQ(Step(true), "c");
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(Step(true), "");
  EXPECT_EQ(history.GetCount(), 3);

  EXPECT_EQ(Step(), "b");
  EXPECT_EQ(Step(), "a");
  ASSERT_TRUE(Store("d"));
  EXPECT_FALSE(history.CanRedo());
  EXPECT_FALSE(history.HasState(2));
  EXPECT_EQ(history.GetCount(), 2);
  EXPECT_EQ(Step(), "a");
  EXPECT_EQ(Step(true), "d");
}

TEST_F(UndoHistoryTest, AFullHistoryHasNoRedoOnceItsLastStateIsCurrent) {
  for (int state = 1; state <= 7; ++state) ASSERT_TRUE(Store(std::to_string(state)));
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(Step(), "6");
  EXPECT_TRUE(history.CanRedo());
  EXPECT_EQ(Step(true), "7");
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(Step(true), "");
}

TEST_F(UndoHistoryTest, ClearForgetsEveryState) {
  for (const char* label : {"a", "b", "c"}) ASSERT_TRUE(Store(label));
  EXPECT_EQ(Step(), "b");
  history.Clear();
  EXPECT_EQ(history.GetCount(), 0);
  EXPECT_FALSE(history.CanRedo());
  for (int slot = 0; slot < CUndoHistory::kSlotCount; ++slot) EXPECT_FALSE(history.HasState(slot));
  ASSERT_TRUE(Store("again"));
  EXPECT_EQ(Step(), "");
}

TEST_F(UndoHistoryTest, AStateHoldsTheWholeTreeWithItsOidsAndCounter) {
  auto* page = Add<CTextBox>(textBoxType, project.get());
  auto* note = Add<CTextInstance>(textType, page);
  CInstance* thing = Add(thingType, project.get());
  auto* uses = Add<CRelationship>(relationshipType, thing);
  note->SetText("first words");
  page->SetTitle("Page one");
  uses->SetTarget(note);
  ASSERT_TRUE(history.SaveState(*project));
  const Bytes first = Written(*project);
  const std::uint32_t nextOid = dynamic_cast<CProject&>(*project).GetNextOid();

  Add(thingType, project.get())->SetName("later");
  note->SetText("changed");
  ASSERT_TRUE(history.SaveState(*project));

  std::unique_ptr<CInstance> restored = FreshRoot();
  ASSERT_TRUE(history.Undo(*restored, projectFile));
  EXPECT_EQ(Written(*restored), first);
  EXPECT_EQ(dynamic_cast<CProject&>(*restored).GetNextOid(), nextOid);
  // The relationship finds its target again by oid, inside the restored tree.
  auto* restoredUses = dynamic_cast<CRelationship*>(restored->FindByOid(uses->GetOid()));
  ASSERT_NE(restoredUses, nullptr);
  restoredUses->ResolveTarget(CRelationship::kResolveByOid);
  auto* restoredNote = dynamic_cast<CTextInstance*>(restoredUses->GetTarget());
  ASSERT_NE(restoredNote, nullptr);
  EXPECT_EQ(restoredNote->GetText(), "first words");
  EXPECT_TRUE(restored->HasDescendant(restoredNote));
  // New instances go on from the stored counter, so no oid is handed out twice.
  EXPECT_EQ(Add(thingType, restored.get())->GetOid(), nextOid + 1);
}

TEST_F(UndoHistoryTest, AFailedWriteLeavesEveryStateAndTheRedoAsTheyWere) {
  for (int state = 1; state <= 7; ++state) ASSERT_TRUE(Store(std::to_string(state)));
  EXPECT_EQ(Step(), "6");
  // A subtree moved below the deepest instance cannot be written: the state is refused.
  CInstance* tip = project.get();
  for (int level = 0; level < CInstance::kMaxDepth; ++level) tip = Add(thingType, tip);
  CInstance* extra = Add(thingType, project.get());
  project->RemoveAt(project->Find(extra));
  tip->AddTail(extra);
  const std::uint64_t sizeBefore = history.GetStateSize(5);
  EXPECT_FALSE(Store("8"));
  EXPECT_EQ(history.GetLastError(), ERR_INVALID_FILE_FORMAT);
  EXPECT_EQ(history.GetCount(), 6);
  EXPECT_EQ(history.GetStateSize(5), sizeBefore);
  EXPECT_TRUE(history.CanRedo());
  EXPECT_EQ(Step(true), "7");
  EXPECT_EQ(history.GetLastError(), ERR_NONE);

  // Nor does a full history drop its oldest state for a write that fails.
  EXPECT_FALSE(Store("8"));
  EXPECT_EQ(history.GetCount(), 7);
  std::vector<std::string> undone;
  for (int step = 0; step < 6; ++step) undone.push_back(Step());
  EXPECT_EQ(undone, (std::vector<std::string>{"6", "5", "4", "3", "2", "1"}));
}

// A thing whose record write fails before any of the record is written, while fail is set.
class UnwritableThing final : public CInstance {
 public:
  using CInstance::CInstance;
  void SerializeBinary(CDataStream& stream) override {
    if (stream.IsStoring() && fail) throw CzARNPLError(ERR_BLOB_PATH_INVALID);
    CInstance::SerializeBinary(stream);
  }
  bool fail = true;
};

// A write that fails as a child's record begins leaves nothing of it to the next write: the
// next state is the project's record alone, and reads back.
TEST_F(UndoHistoryTest, AWriteFailingAsAChildsRecordBeginsLeavesNothingToTheNextState) {
  ASSERT_TRUE(Store("1"));
  auto* unwritable = new UnwritableThing(thingType, project.get(), nullptr);
  project->AddTail(unwritable);
  EXPECT_FALSE(Store("failed"));
  EXPECT_EQ(history.GetLastError(), ERR_BLOB_PATH_INVALID);
  unwritable->fail = false;
  ASSERT_TRUE(Store("2"));
  EXPECT_EQ(history.GetStateSize(1), Written(*project).size());
  EXPECT_EQ(Step(), "1");
  EXPECT_EQ(Step(true), "2");
}

// Once states have been dropped, a write goes into memory they gave up: one that fails must
// still leave every kept state's bytes alone, and the next one must hold only its own.
TEST_F(UndoHistoryTest, AFailedWriteAfterDroppedStatesSparesTheKeptOnes) {
  auto* note = Add<CTextInstance>(textType, project.get());
  std::vector<Bytes> kept;  // what the history should hold, oldest first
  for (int state = 1; state <= 9; ++state) {
    note->SetText(std::string(static_cast<std::size_t>(4000 * (10 - state)),
                              static_cast<char>('a' + state)));
    ASSERT_TRUE(Store(std::to_string(state)));
    kept.push_back(Written(*project));
  }
  kept.erase(kept.begin(), kept.begin() + 2);  // states 1 and 2 were dropped
  // Undoes to the oldest state and redoes back to the current one, each as it was stored.
  auto checkAll = [&] {
    ASSERT_EQ(history.GetCount(), static_cast<int>(kept.size()));
    for (int slot = history.GetCount() - 2; slot >= 0; --slot) {
      std::unique_ptr<CInstance> root = FreshRoot();
      ASSERT_TRUE(history.Undo(*root, projectFile));
      EXPECT_EQ(Written(*root), kept[static_cast<std::size_t>(slot)]) << "slot " << slot;
    }
    for (int slot = 1; slot < static_cast<int>(kept.size()); ++slot) {
      std::unique_ptr<CInstance> root = FreshRoot();
      ASSERT_TRUE(history.Redo(*root, projectFile));
      EXPECT_EQ(Written(*root), kept[static_cast<std::size_t>(slot)]) << "slot " << slot;
      EXPECT_EQ(history.GetStateSize(slot), kept[static_cast<std::size_t>(slot)].size());
    }
  };

  CInstance* tip = project.get();
  for (int level = 0; level < CInstance::kMaxDepth; ++level) tip = Add(thingType, tip);
  CInstance* extra = Add(thingType, project.get());
  project->RemoveAt(project->Find(extra));
  tip->AddTail(extra);
  note->SetText(std::string(90000, 'z'));
  EXPECT_FALSE(Store("too deep"));
  checkAll();

  tip->RemoveAt(tip->Find(extra));
  project->AddTail(extra);
  note->SetText("short");
  ASSERT_TRUE(Store("10"));
  kept.erase(kept.begin());
  kept.push_back(Written(*project));
  checkAll();
}

// States of very different sizes, each far larger or smaller than the room made for it from
// the one before, stored as the oldest state of a full history goes and after undos leave redo
// states for a new state to end: each kept state reads back, undone or redone, as it was
// stored and with its own size.
TEST_F(UndoHistoryTest, StatesOfChangingSizesReadBackAsStoredAfterOthersWereDropped) {
  auto* note = Add<CTextInstance>(textType, project.get());
  const std::size_t lengths[] = {60000, 300, 90000, 20,     150000, 7, 40000,
                                 100000, 1, 70000, 5000, 200000, 3,      45000};
  std::vector<Bytes> kept;  // what the history should hold, oldest first
  int current = 0;          // how many of them undo has not taken back
  int stored = 0;
  auto store = [&] {
    const std::size_t length = lengths[stored % std::size(lengths)];
    // Each state's own letter: bytes of an older state left in its place would show.
    note->SetText(std::string(length, static_cast<char>('a' + stored % 26)));
    ASSERT_TRUE(Store(std::to_string(stored)));
    ++stored;
    kept.resize(static_cast<std::size_t>(current));
    kept.push_back(Written(*project));
    if (kept.size() > CUndoHistory::kSlotCount) kept.erase(kept.begin());
    current = static_cast<int>(kept.size());
  };
  // An undo or redo, and the state it brought back, which is then the current one.
  auto stepAndCheck = [&](bool redo) {
    std::unique_ptr<CInstance> root = FreshRoot();
    ASSERT_TRUE(redo ? history.Redo(*root, projectFile) : history.Undo(*root, projectFile));
    current += redo ? 1 : -1;
    const int slot = current - 1;
    EXPECT_EQ(Written(*root), kept[static_cast<std::size_t>(slot)]) << "slot " << slot;
    EXPECT_EQ(history.GetStateSize(slot), kept[static_cast<std::size_t>(slot)].size())
        << "slot " << slot;
  };

  for (int i = 0; i < 10; ++i) store();
  for (int i = 0; i < 3; ++i) stepAndCheck(false);
  store();  // ends the three redo states
  store();
  stepAndCheck(false);
  store();  // ends one
  store();
  ASSERT_EQ(history.GetCount(), current);
  ASSERT_EQ(history.GetCount(), static_cast<int>(kept.size()));
  for (int i = 0; i < CUndoHistory::kSlotCount && current > 1; ++i) stepAndCheck(false);
  EXPECT_EQ(current, 1);
  EXPECT_FALSE(history.Undo(*FreshRoot(), projectFile));
  for (int i = 0; i < CUndoHistory::kSlotCount && history.CanRedo(); ++i) stepAndCheck(true);
  EXPECT_EQ(current, static_cast<int>(kept.size()));
  EXPECT_FALSE(history.CanRedo());
}

TEST_F(UndoHistoryTest, AStateThatNoLongerFitsTheMetaModelIsRefusedAndKept) {
  ASSERT_TRUE(Store("a"));
  ASSERT_TRUE(Store("b"));
  // The root type gains a property instance the stored records cannot have.
  model.AddProperty(*projectType, "owner", SV_OID).GetValue()->SetOid(thingType);
  std::unique_ptr<CInstance> root = FreshRoot();
  EXPECT_FALSE(history.Undo(*root, projectFile));
  EXPECT_EQ(history.GetLastError(), ERR_INVALID_FILE_FORMAT);
  EXPECT_EQ(history.GetCount(), 2);
  EXPECT_FALSE(history.CanRedo());
  // The project in use was never touched and can still be stored.
  EXPECT_EQ(project->GetName(), "b");
  EXPECT_TRUE(Store("c"));
  EXPECT_EQ(history.GetCount(), 3);
}

TEST_F(UndoHistoryTest, ATreeTooDeepToReadBackIsNoState) {
  ASSERT_TRUE(Store("a"));
  CInstance* tip = project.get();
  for (int level = 0; level < CInstance::kMaxDepth; ++level) tip = Add(thingType, tip);
  ASSERT_TRUE(Store("at the limit"));
  // A subtree hung below the deepest instance, as a move would, goes one level too deep.
  CInstance* extra = Add(thingType, project.get());
  project->RemoveAt(project->Find(extra));
  tip->AddTail(extra);
  EXPECT_FALSE(Store("too deep"));
  EXPECT_EQ(history.GetLastError(), ERR_INVALID_FILE_FORMAT);
  EXPECT_EQ(history.GetCount(), 2);
  EXPECT_EQ(Step(), "a");
  EXPECT_EQ(Step(true), "at the limit");
}

TEST_F(UndoHistoryTest, AnUndoneBlobStaysWithItsFileBesideTheProject) {
  char pattern[] = "/tmp/zarn-undo-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  projectFile = folder + "/p.zarn";
  const std::string data = folder + "/data.bin";
  auto put = [&](const std::string& bytes) { std::ofstream(data, std::ios::binary) << bytes; };
  auto get = [&] {
    std::ifstream in(data, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::unique_ptr<CBlob> made = Make<CBlob>(blobType, project.get());
  ASSERT_NE(made, nullptr);
  CBlob* blob = made.release();
  project->AddTail(blob);
  ASSERT_TRUE(blob->SetStoredFilePath("data.bin", &projectFile));
  put("first");
  ASSERT_TRUE(Store("first"));
  put("second");
  ASSERT_TRUE(Store("second"));

  // The file has other bytes than the state: it goes back only when the user says so.
  RecordingUserInterface ui;
  ui.Answer(IDYES);
  std::unique_ptr<CInstance> restored = FreshRoot();
  ASSERT_TRUE(history.Undo(*restored, projectFile)) << history.GetLastError();
  auto* restoredBlob = dynamic_cast<CBlob*>(static_cast<CInstance*>(restored->GetHead()));
  ASSERT_NE(restoredBlob, nullptr);
  EXPECT_TRUE(restoredBlob->IsPathAccepted());
  EXPECT_EQ(get(), "first");
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_NE(ui.boxes[0].text.find(data), std::string::npos) << ui.boxes[0].text;
  // The user goes on editing the file: the next save takes the file's bytes, not the state's.
  put("third, after the undo");
  const Bytes record = Written(*restoredBlob);
  EXPECT_EQ(record.substr(record.size() - 21), "third, after the undo");
  std::filesystem::remove_all(folder);
}

TEST_F(UndoHistoryTest, ABlobWhoseFileIsGoneGoesIntoTheStateEmptyAndTheCheckpointsGoOn) {
  char pattern[] = "/tmp/zarn-undo-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  projectFile = folder + "/p.zarn";
  std::unique_ptr<CBlob> made = Make<CBlob>(blobType, project.get());
  ASSERT_NE(made, nullptr);
  CBlob* blob = made.release();
  project->AddTail(blob);
  ASSERT_TRUE(blob->SetStoredFilePath("gone.bin", &projectFile));
  // A script's relative path means the project's folder, where no such file is either.
  std::unique_ptr<CBlob> other = Make<CBlob>(blobType, project.get());
  ASSERT_NE(other, nullptr);
  other->SetFilePath("also-gone.bin");
  project->AddTail(other.release());

  ASSERT_TRUE(Store("a")) << history.GetLastError();
  ASSERT_TRUE(Store("b")) << history.GetLastError();
  EXPECT_EQ(history.GetCount(), 2);
  // Length 0, path kept: reading the state creates no file and the path is still the BLOB's.
  std::unique_ptr<CInstance> restored = FreshRoot();
  ASSERT_TRUE(history.Undo(*restored, projectFile)) << history.GetLastError();
  auto* restoredBlob = dynamic_cast<CBlob*>(static_cast<CInstance*>(restored->GetHead()));
  ASSERT_NE(restoredBlob, nullptr);
  EXPECT_EQ(restoredBlob->GetFilePath(), "gone.bin");
  EXPECT_TRUE(restoredBlob->IsPathAccepted());
  EXPECT_TRUE(restoredBlob->GetKeptBytes().empty());
  EXPECT_FALSE(std::filesystem::exists(folder + "/gone.bin"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/also-gone.bin"));
  std::filesystem::remove_all(folder);
}

CInstance* FailingFactory(CMetaType&, CInstance*, CInstance*, IInstanceOwner*) {
  throw std::bad_alloc();
}

TEST_F(UndoHistoryTest, MemoryRunningOutWhileReadingKeepsTheStateForALaterTry) {
  Add<CTextInstance>(textType, project.get())->SetText("kept");
  ASSERT_TRUE(Store("a"));
  ASSERT_TRUE(Store("b"));
  struct Case {
    bool redo;
    std::string expected;
  };
  for (const Case& c : {Case{false, "a"}, Case{true, "b"}}) {
    const int count = history.GetCount();
    const InstanceFactory previous = SetInstanceFactory(TEXT, FailingFactory);
    std::unique_ptr<CInstance> root = FreshRoot();
    EXPECT_FALSE(c.redo ? history.Redo(*root, projectFile) : history.Undo(*root, projectFile));
    SetInstanceFactory(TEXT, previous);
    EXPECT_EQ(history.GetLastError(), ERR_CREATION) << c.expected;
    EXPECT_EQ(history.GetCount(), count) << c.expected;

    std::unique_ptr<CInstance> again = FreshRoot();
    ASSERT_TRUE(c.redo ? history.Redo(*again, projectFile) : history.Undo(*again, projectFile))
        << c.expected;
    EXPECT_EQ(again->GetName(), c.expected);
    ASSERT_EQ(again->GetCount(), 1);
    auto* text = dynamic_cast<CTextInstance*>(static_cast<CInstance*>(again->GetHead()));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "kept");
  }
}

// --- A state many times larger than the first room its file makes for it ---------------------

class UndoHistoryLargeStateTest : public XmlProjectFixture {
 protected:
  // Instances of every content kind with values of every stored type, many times over, so the
  // state outgrows the room its file starts with over and over.
  void Fill() {
    model.AddProperty(*thingType, "count", SV_INTEGER);
    model.AddProperty(*thingType, "label", SV_STRING);
    model.AddProperty(*thingType, "when", SV_DATE);
    model.AddProperty(*thingType, "ratio", SV_REAL);
    model.AddProperty(*thingType, "done", SV_BOOL);
    model.AddProperty(*thingType, "mark", SV_CHAR);
    model.AddProperty(*thingType, "counts", (SV_INTEGER << SV_ARRAY_SHIFT) | SV_OPEN);
    model.AddProperty(*thingType, "dates", (SV_DATE << SV_ARRAY_SHIFT) | SV_OPEN);
    for (int round = 0; round < 60; ++round) {
      const std::string n = std::to_string(round);
      CInstance* thing = Add(thingType, project.get());
      thing->SetName("thing " + n);
      thing->GetSlotValue(0)->SetInteger(-round);
      thing->GetSlotValue(1)->SetString(("a label of \xE9 some length, " + n).c_str());
      thing->GetSlotValue(2)->SetDate(DateRecord{45000.25 + round, kDateValid});
      thing->GetSlotValue(3)->SetReal(round / 3.0);
      thing->GetSlotValue(4)->SetBool(round % 2);
      thing->GetSlotValue(5)->SetChar(static_cast<char>('a' + round % 26));
      ASSERT_TRUE(thing->GetSlotValue(6)->Allocate((SV_INTEGER << SV_ARRAY_SHIFT) | SV_OPEN,
                                                   static_cast<std::uint32_t>(round % 5), 0));
      for (int i = 0; i < round % 5; ++i) thing->GetSlotValue(6)->Integers()[i] = i * round;
      ASSERT_TRUE(thing->GetSlotValue(7)->Allocate((SV_DATE << SV_ARRAY_SHIFT) | SV_OPEN, 2, 0));
      thing->GetSlotValue(7)->Dates()[0] = DateRecord{40000.5 + round, kDateValid};
      thing->GetSlotValue(7)->Dates()[1] = DateRecord{0.0, kDateInvalid};
      auto* page = Add<CTextBox>(textBoxType, project.get());
      page->SetTitle("Page " + n);
      page->SetBody("<html><body>Text " + n + " &amp; more</body></html>\n");
      Add<CTextInstance>(textType, page)->SetText(std::string(round * 7, 'w') + "\nlast");
      Add<CTextTag>(tagType, thing)->SetText("/tag" + n);
      Add<CRelationship>(relationshipType, thing)->SetTarget(page);
      Add<CUrlInstance>(addressType, project.get())->SetUrl("http://x.org/?page=" + n);
      auto* value = Add<CValueInstance>(valueType, thing);
      value->Retype(SV_REAL);
      value->GetValue().SetReal(round * 1.5);
    }
  }

  std::unique_ptr<CInstance> Step(bool redo) {
    std::unique_ptr<CInstance> root(NewRoot(projectType));
    EXPECT_TRUE(redo ? history.Redo(*root, std::string()) : history.Undo(*root, std::string()));
    return root;
  }

  CUndoHistory history;
};

TEST_F(UndoHistoryLargeStateTest, UndoAndRedoBringBackTheSameRecordAndExport) {
  Fill();
  ASSERT_TRUE(history.SaveState(*project));
  ASSERT_GT(history.GetStateSize(0), 4 * CUndoHistory::kGrowBytes);
  const Bytes before = Written(*project);
  const std::string exportedBefore = Exported(*project);
  std::unique_ptr<CInstance> removed(static_cast<CInstance*>(project->GetHead()));
  project->RemoveAt(project->GetHeadPosition());
  Add(thingType, project.get())->SetName("later");
  ASSERT_TRUE(history.SaveState(*project));
  const Bytes after = Written(*project);
  const std::string exportedAfter = Exported(*project);

  std::unique_ptr<CInstance> undone = Step(false);
  EXPECT_EQ(Written(*undone), before);
  EXPECT_EQ(Exported(*undone), exportedBefore);
  std::unique_ptr<CInstance> redone = Step(true);
  EXPECT_EQ(Written(*redone), after);
  EXPECT_EQ(Exported(*redone), exportedAfter);
}

// --- A project of the registry, restored as the project document restores it -----------------

class UndoHistoryRegistryTest : public LinkedDocumentsFixture {
 protected:
  CInstance* Root() const { return document.rootLink->GetLinkedDocument(); }

  // The neighbouring state becomes the project: a fresh root reads it, the old root is
  // released and the fresh one takes a record under the entry link's key. False (nothing
  // changed) when the history has no such state.
  bool Restore(bool redo) {
    CInstance* current = Root();
    CLinkRecord* old = store.FindByTarget(current);
    if (current == nullptr || old == nullptr) return false;
    std::unique_ptr<CInstance> fresh(
        current->GetMetaType()->CreateInstance(nullptr, document.rootLink.get()));
    // The document passes its project's file, which the root is named after once it has one.
    const std::string file = old->HasFile() ? current->GetName() : std::string();
    if (!(redo ? history.Redo(*fresh, file) : history.Undo(*fresh, file))) return false;
    plan->AddUser();
    const std::uint32_t version = old->GetKey().GetProjectVersion();
    const bool flag = old->IsFlagSet();
    const bool hasFile = old->HasFile();
    EXPECT_EQ(store.ReleaseDocument(current), ERR_NONE);
    dynamic_cast<CDocumentInstance&>(*fresh).SetReadOnly(false);
    fresh->SetDocumentModified(true);
    CLinkRecord* record =
        store.AddRecord(document.rootLink->GetKey(), fresh.get(), version, flag);
    EXPECT_NE(record, nullptr);
    if (record == nullptr) return false;
    fresh.release();
    record->SetHasFile(hasFile);
    record->ResolveReferences();
    store.ResolveAll();
    return true;
  }

  CUndoHistory history;
};

TEST_F(UndoHistoryRegistryTest, UndoAndRedoReplaceTheRootOfTheOpenProject) {
  CLinkRecord* record = NewProject("Orders");
  ASSERT_NE(record, nullptr);
  CInstance* first = Root();
  CInstance* thing = Add(thingType, first, "customer");
  auto* uses = Add<CRelationship>(usesType, first, "uses");
  uses->SetTarget(thing);
  const int users = plan->GetUserCount();
  ASSERT_TRUE(history.SaveState(*first));
  Add(thingType, first, "invoice");
  ASSERT_TRUE(history.SaveState(*first));

  ASSERT_TRUE(Restore(false));
  CInstance* restored = Root();
  ASSERT_NE(restored, nullptr);
  EXPECT_NE(restored, first);
  // The old root was handed over to be purged, not deleted under the views.
  EXPECT_EQ(document.parked, std::vector<CInstance*>{first});
  EXPECT_EQ(restored->GetName(), "Orders");
  EXPECT_EQ(restored->GetCount(), 2);
  auto* restoredUses = dynamic_cast<CRelationship*>(restored->FindByOid(uses->GetOid()));
  ASSERT_NE(restoredUses, nullptr);
  EXPECT_EQ(restoredUses->GetTarget(), restored->FindByOid(thing->GetOid()));
  EXPECT_FALSE(restored->IsDocumentReadOnly());
  EXPECT_TRUE(restored->IsDocumentModified());
  EXPECT_EQ(OpenRecords(), 1);
  EXPECT_EQ(ValidateInstance(store, restoredUses, 255), ERR_NONE);
  EXPECT_TRUE(history.CanRedo());

  ASSERT_TRUE(Restore(true));
  EXPECT_EQ(Root()->GetCount(), 3);
  EXPECT_FALSE(history.CanRedo());
  EXPECT_FALSE(Restore(true));
  EXPECT_EQ(OpenRecords(), 1);
  // Each restore took a use of the meta-model for the new root and the release gave the old
  // root's back.
  EXPECT_EQ(plan->GetUserCount(), users);
}

}  // namespace
}  // namespace zarn::testing
