// The project document: hint routing, idle work, undo and redo, closing and its save question,
// mail, the loaded-root checks, the message server's queue and instance creation.
#include <algorithm>
#include <string>
#include <vector>

#include "DocumentFixture.h"

namespace zarn::testing {
namespace {

using DocumentTest = DocumentFixture;

// Who of the views, the drawable form and the script form heard which hint.
struct RoutingCase {
  // The kind of hint, which may be joined with HINT_VIEWS_ONLY to narrow who hears it.
  long hint;
  bool fromViewA;  // the first view is the sender
  // The expected receivers in the order they are told: views first, then drawable forms, then
  // script forms.
  std::vector<std::string> told;
};

// Runs its one test once for each RoutingCase listed below, with a new document each time.
class HintRoutingTest : public DocumentFixture, public ::testing::WithParamInterface<RoutingCase> {};

TEST_P(HintRoutingTest, ReachesTheReceiversOfItsKind) {
  // All four receivers write to one log, so the order between the lists is checked too, not just
  // who was told.
  std::vector<Told> log;
  FakeForm viewA("viewA", log), viewB("viewB", log), drawable("drawable", log),
      script("script", log);
  document->AddView(&viewA);
  document->AddView(&viewB);
  document->GetDrawableFormViews().push_back(&drawable);
  document->GetScriptFormViews().push_back(&script);
  // The view passed as the sender is left out, since it is the one the change comes from; null
  // leaves nobody out.
  document->BroadcastHint(GetParam().fromViewA ? &viewA : nullptr, GetParam().hint, nullptr);
  std::vector<std::string> told;
  for (const Told& entry : log) {
    EXPECT_EQ(entry.hint, GetParam().hint);
    told.push_back(entry.who);
  }
  EXPECT_EQ(told, GetParam().told);
  Forget(&viewA, &viewB);
}

// HINT_VIEWS_ONLY keeps the hint from script forms, but drawable forms still hear it. The sender
// is skipped with and without that flag.
INSTANTIATE_TEST_SUITE_P(
    Hints, HintRoutingTest,
    ::testing::Values(
        RoutingCase{HINT_CHANGED, false, {"viewA", "viewB", "drawable", "script"}},
        RoutingCase{HINT_CHANGED, true, {"viewB", "drawable", "script"}},
        RoutingCase{HINT_VIEWS_ONLY | HINT_CLIPBOARD, false, {"viewA", "viewB", "drawable"}},
        RoutingCase{HINT_VIEWS_ONLY | HINT_DELETED, true, {"viewB", "drawable"}}));

// Script forms and drawable forms are kept in separate lists, and finding or removing a form looks
// at the list asked for. When the document goes, a form already closed is destroyed, while one
// still open is merely told to forget the document.
TEST_F(DocumentTest, TheFormsOpenWhenTheDocumentGoesForgetItAndTheClosedOnesAreDestroyed) {
  std::vector<Told> log;
  FakeForm open("open", log), closed("closed", log), shown("shown", log);
  closed.closed = true;
  // A view joins its list once however often it is added, and leaves it once.
  EXPECT_TRUE(document->AddFormView(&open));
  EXPECT_TRUE(document->AddFormView(&open));
  EXPECT_TRUE(document->AddFormView(&closed));
  EXPECT_TRUE(document->AddDrawableFormView(&shown));
  EXPECT_EQ(document->GetScriptFormViews(), (std::vector<IFormView*>{&open, &closed}));
  // The form is looked up by its view interface. The second argument picks the list: false does
  // not find a drawable form, true does.
  EXPECT_EQ(document->FindFormView(static_cast<IDocumentView*>(&shown), false), nullptr);
  EXPECT_EQ(document->FindFormView(static_cast<IDocumentView*>(&shown), true), &shown);
  EXPECT_FALSE(document->RemoveFormView(&shown));
  // Destroys the document while the forms, which are locals, still exist, so their counters can be
  // read afterwards.
  document.reset();
  EXPECT_EQ(closed.destroyed, 1);
  // Destroying and forgetting exclude each other: a closed form gets the first and not the second.
  EXPECT_EQ(closed.forgotten, 0);
  EXPECT_EQ(open.forgotten, 1);
  EXPECT_EQ(shown.forgotten, 1);
}

// IdleWork takes the number of the pass and returns whether more passes are wanted: true after 1
// and 2, false after 3 and 4. Pass 3 stores an undo state if the project was touched, which is how
// the later tests store their states.
TEST_F(DocumentTest, IdlePassesTellTheViewsDropClosedFormsAndCheckpointOnlyWhenTouched) {
  CInstance* root = NewProject();
  ASSERT_NE(root, nullptr);
  std::vector<Told> log;
  FakeForm view("view", log), open("open", log), closed("closed", log);
  closed.closed = true;
  document->AddView(&view);
  // The list is returned by reference and replaced here as a whole, with the closed form in front,
  // so dropping it must not make the pass miss the open form behind it.
  document->GetScriptFormViews() = {&closed, &open};

  EXPECT_TRUE(document->IdleWork(1));
  EXPECT_TRUE(document->IdleWork(2));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].who, "view");
  EXPECT_EQ(log[0].hint, HINT_IDLE);
  EXPECT_EQ(closed.destroyed, 1);
  EXPECT_EQ(document->GetScriptFormViews(), std::vector<IFormView*>{&open});

  auto* project = dynamic_cast<CDocumentInstance*>(root);
  ASSERT_TRUE(project->IsTouched());
  // The new project counts as touched, so this pass stores the first state and clears the mark.
  // The same pass repeated finds nothing touched and the count stays at 1.
  EXPECT_FALSE(document->IdleWork(3));
  EXPECT_EQ(document->GetUndoHistory().GetCount(), 1);
  EXPECT_FALSE(project->IsTouched());
  EXPECT_FALSE(document->IdleWork(3));
  EXPECT_EQ(document->GetUndoHistory().GetCount(), 1);
  EXPECT_FALSE(document->IdleWork(4));
  Forget(&view);
}

TEST_F(DocumentTest, UndoAndRedoSwapTheRootWithoutDeletedHintsAndLeaveItUntouched) {
  CInstance* first = NewProject();
  ASSERT_NE(first, nullptr);
  // Stores the state with just the Help instance; the pump goes into a second state, so there is
  // one step to undo.
  document->IdleWork(3);
  AddThing(first, "pump");
  document->IdleWork(3);
  ASSERT_EQ(document->GetUndoHistory().GetCount(), 2);
  std::vector<Told> log;
  FakeForm view("view", log);
  // Added after the changes were stored, so the log holds nothing but what the undo itself sends.
  document->AddView(&view);

  ASSERT_EQ(document->UndoRedo(false), ERR_NONE);
  CInstance* restored = document->GetProjectRoot();
  ASSERT_NE(restored, nullptr);
  // The undo reads the stored state into a new tree. Pointers into the former tree are stale from
  // here on, so the old root serves for comparing addresses only.
  EXPECT_NE(restored, first);
  EXPECT_EQ(ChildNames(restored), std::vector<std::string>{"Help"});
  EXPECT_FALSE(restored->IsDocumentReadOnly());
  EXPECT_TRUE(restored->IsDocumentModified());
  EXPECT_FALSE(dynamic_cast<CDocumentInstance*>(restored)->IsTouched());
  // The record and the navigator must follow the swap, or they would still lead to the tree that
  // was replaced.
  EXPECT_EQ(RootRecord(), document->GetRootLink()->GetTargetRecord());
  EXPECT_EQ(navigator.root, document->GetRootLink());
  // One reload hint stands for the whole swap; a hint for every instance that went would make this
  // more than one.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].hint, HINT_RELOADED);
  // The next checkpoint would otherwise drop the redo state.
  EXPECT_FALSE(document->IdleWork(3));
  EXPECT_TRUE(document->GetUndoHistory().CanRedo());

  ASSERT_EQ(document->UndoRedo(true), ERR_NONE);
  EXPECT_EQ(ChildNames(document->GetProjectRoot()), (std::vector<std::string>{"Help", "pump"}));
  // Purging the replaced trees must not take the current root out of the lookup by oid.
  document->PurgeDeletedInstances();
  EXPECT_EQ(document->FindInstanceByOid(document->GetProjectRoot()->GetOid()),
            document->GetProjectRoot());
  Forget(&view);
}

// The tree read back from a state is bound as a project read from a file is: each relationship
// points at its target's new instance, which lists it once among its referrers and tells it
// when it goes.
TEST_F(DocumentTest, UndoAndRedoBindRelationshipsOfTheStateReadBackToTheirTargets) {
  CInstance* root = NewProject();
  ASSERT_NE(root, nullptr);
  CInstance* pump = AddThing(root, "pump");
  Type("RELATIONSHIP", "Uses");
  auto* uses = dynamic_cast<CRelationship*>(Add("Uses", root, "uses"));
  ASSERT_NE(uses, nullptr);
  uses->SetTarget(pump);
  // The first state holds the pump and the relationship to it. The valve merely makes a second
  // state, so that there is something to undo.
  document->IdleWork(3);
  AddThing(root, "valve");
  document->IdleWork(3);
  ASSERT_EQ(document->GetUndoHistory().GetCount(), 2);
  // Gives the first child of that name, or null. The children must be looked up again after each
  // swap, because the tree they were in has been replaced.
  const auto child = [](CInstance* parent, const std::string& name) -> CInstance* {
    for (POSITION position = parent->GetHeadPosition(); position;) {
      CInstance* found = parent->GetNextChild(position);
      if (found->GetName() == name) return found;
    }
    return nullptr;
  };

  // The second undo reads the first state once more, so binding must not use up or change what was
  // stored.
  for (const bool redo : {false, true, false}) {
    SCOPED_TRACE(redo ? "redo" : "undo");
    ASSERT_EQ(document->UndoRedo(redo), ERR_NONE);
    CInstance* restoredPump = child(document->GetProjectRoot(), "pump");
    auto* restoredUses =
        dynamic_cast<CRelationship*>(child(document->GetProjectRoot(), "uses"));
    ASSERT_NE(restoredPump, nullptr);
    ASSERT_NE(restoredUses, nullptr);
    EXPECT_NE(restoredPump, pump);
    EXPECT_EQ(restoredUses->GetRelationshipTarget(), restoredPump);
    std::vector<CInstance*> referrers;
    // FirstActive gives the starting position and NextActive moves it on until it is null. The
    // whole list is compared, so a referrer entered twice fails the check as a missing one does.
    for (CTreeNode* position = restoredPump->GetReferrers().FirstActive(); position;)
      referrers.push_back(restoredPump->GetReferrers().NextActive(position));
    EXPECT_EQ(referrers, std::vector<CInstance*>{restoredUses});
  }
  auto* current = dynamic_cast<CRelationship*>(child(document->GetProjectRoot(), "uses"));
  ASSERT_NE(current, nullptr);
  // Deleting the pump in the tree read back shows that the binding works both ways: the pump knows
  // who points at it and clears that pointer.
  ASSERT_EQ(document->DeleteInstance(child(document->GetProjectRoot(), "pump")), ERR_NONE);
  EXPECT_EQ(current->GetRelationshipTarget(), nullptr) << "the target's going reached it";
}

// Undo and redo pressed before idle work stored the last change: the change is stored first,
// so the undo takes back just it and the redo cannot drop it.
TEST_F(DocumentTest, AChangeNotYetStoredIsWhatUndoTakesBackAndRedoKeeps) {
  CInstance* root = NewProject();
  ASSERT_NE(root, nullptr);
  document->IdleWork(3);
  AddThing(root, "pump");
  document->IdleWork(3);
  // Two states are stored, {Help} and {Help, pump}, and the valve is in neither. The undo first
  // stores a third with the valve and then goes back to the second. Without that step it would go
  // back to {Help} and take the pump away too.
  AddThing(root, "valve");
  EXPECT_TRUE(document->HasChangesSinceState());
  ASSERT_EQ(document->UndoRedo(false), ERR_NONE);
  EXPECT_EQ(ChildNames(document->GetProjectRoot()), (std::vector<std::string>{"Help", "pump"}));
  ASSERT_EQ(document->UndoRedo(true), ERR_NONE);
  EXPECT_EQ(ChildNames(document->GetProjectRoot()),
            (std::vector<std::string>{"Help", "pump", "valve"}));

  ASSERT_EQ(document->UndoRedo(false), ERR_NONE);
  // A new change after an undo replaces what could be redone. Storing the gate drops the state
  // with the valve, so the redo has nothing ahead and the tree stays at Help, pump and gate.
  AddThing(document->GetProjectRoot(), "gate");
  ASSERT_EQ(document->UndoRedo(true), ERR_NONE);
  EXPECT_EQ(ChildNames(document->GetProjectRoot()),
            (std::vector<std::string>{"Help", "pump", "gate"}));
  EXPECT_FALSE(document->HasChangesSinceState());
}

// The only state is the current one, so there is nothing to go back to. That is no error, and the
// root stays the same object rather than being read again.
TEST_F(DocumentTest, UndoWithOneStateChangesNothing) {
  CInstance* root = NewProject();
  ASSERT_NE(root, nullptr);
  document->IdleWork(3);
  EXPECT_EQ(document->UndoRedo(false), ERR_NONE);
  EXPECT_EQ(document->GetProjectRoot(), root);
  EXPECT_EQ(document->GetUndoHistory().GetCount(), 1);
}

TEST_F(DocumentTest, AFailedUndoKeepsTheProjectAndReportsTheError) {
  CInstance* root = NewProject();
  ASSERT_NE(root, nullptr);
  AddThing(root, "pump");
  document->IdleWork(3);
  AddThing(root, "valve");
  document->IdleWork(3);
  // The stored things can no longer be made, so reading the earlier state fails halfway.
  SetInstanceFactory(TEXTBOX, nullptr);
  // The earlier tree must be read in full before the current one is given up. After the failure
  // the root is still the same object with both things below it, no state is lost and the
  // navigator was not rebuilt.
  EXPECT_NE(document->UndoRedo(false), ERR_NONE);
  EXPECT_EQ(document->GetProjectRoot(), root);
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Help", "pump", "valve"}));
  EXPECT_EQ(document->GetUndoHistory().GetCount(), 2);
  EXPECT_EQ(navigator.rebuilds, 0);
}

// The answer comes back in the two flags while the status stays ERR_NONE, even when the user
// cancels. A caller must read the flags to know whether to go on.
TEST_F(DocumentTest, SaveQuestionNamesAnEditableProjectOnly) {
  CInstance* root = NewProject();
  ASSERT_NE(root, nullptr);
  // Both start true, so the call that asks nothing has to clear them.
  bool cancelled = true, declined = true;
  // Unmodified, with nothing linked: no question.
  EXPECT_EQ(document->ConfirmSaveBefore(root, "closing ?", cancelled, declined), ERR_NONE);
  EXPECT_FALSE(cancelled || declined);
  EXPECT_TRUE(ui.boxes.empty());

  root->SetDocumentModified(true);
  ui.Answer(IDNO);
  EXPECT_EQ(document->ConfirmSaveBefore(root, "closing ?", cancelled, declined), ERR_NONE);
  EXPECT_TRUE(declined);
  // A read-only project is still asked about here, but the text leaves out its name: compare the
  // two box texts below.
  dynamic_cast<CDocumentInstance*>(root)->SetReadOnly(true);
  ui.Answer(IDCANCEL);
  EXPECT_EQ(document->ConfirmSaveBefore(root, "closing ?", cancelled, declined), ERR_NONE);
  EXPECT_TRUE(cancelled);
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].text, "Save 'Orders' before closing ?");
  EXPECT_EQ(ui.boxes[1].text, "Save before closing ?");
  EXPECT_EQ(ui.boxes[0].caption, "Confirm");
  EXPECT_EQ(ui.boxes[0].style, static_cast<unsigned>(MB_YESNOCANCEL | MB_ICONQUESTION));

  // A child of the project is refused, since the question is about a root.
  CInstance* help = document->FindHelpInstance();
  EXPECT_EQ(document->ConfirmSaveBefore(help, "closing ?", cancelled, declined),
            ERR_ILLEGAL_INSTANCE);
}

TEST_F(DocumentTest, SaveQuestionShortensALongNameInItsMiddle) {
  CInstance* root = NewProject();
  ASSERT_NE(root, nullptr);
  // Sixty characters is the longest name shown in full. A longer one becomes its first 29
  // characters, an ellipsis and its last 30, which makes 60 again.
  const std::string sixty(60, 'n');
  const std::string ellipsis = "\xE2\x80\xA6";
  // Twenty-one "Straße", each six characters in seven bytes: cut between characters.
  const auto strasse = [](int times) {
    std::string text;
    // The literal is split before the last letter because e is a hex digit and would otherwise be
    // read as part of the escape.
    for (int i = 0; i < times; ++i) text += "Stra\xC3\x9F" "e";
    return text;
  };
  struct Case {
    std::string name;
    std::string shown;
  };
  // The 61-character name loses two: "a" and 28 of the n make the first 29, and 30 stay at the
  // end. In the 126 characters of the repeated word, the first 29 are four words and five letters,
  // and the last 30 are five whole words. Counting bytes would cut elsewhere.
  const Case cases[] = {
      {"Orders", "Orders"},
      {sixty, sixty},
      {"a" + sixty, "a" + std::string(28, 'n') + ellipsis + std::string(30, 'n')},
      {std::string(40, 'x') + std::string(40, 'y'),
       std::string(29, 'x') + ellipsis + std::string(30, 'y')},
      {strasse(21), strasse(4) + "Stra\xC3\x9F" + ellipsis + strasse(5)},
      // Not UTF-8: a byte a character, and the Windows-1252 ellipsis.
      {std::string(40, '\xE9') + std::string(40, 'z'),
       std::string(29, '\xE9') + "\x85" + std::string(30, 'z')},
  };
  for (const Case& c : cases) {
    root->SetName(c.name);
    root->SetDocumentModified(true);
    ui.boxes.clear();
    // Cancelling ends the question without saving, so the same project can be used for the next
    // name.
    ui.Answer(IDCANCEL);
    bool cancelled = false, declined = false;
    EXPECT_EQ(document->ConfirmSaveBefore(root, "closing ?", cancelled, declined), ERR_NONE);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Save '" + c.shown + "' before closing ?") << c.name;
    EXPECT_EQ(root->GetName(), c.name) << "the name itself stays";
  }
}

// Cancelling must leave everything as it was, down to the message lines. Going on ends the
// server's listening and clears the navigator, the messages and the undo states, and gives back
// the project's use of the meta-model.
TEST_F(DocumentTest, CancellingTheCloseQuestionKeepsTheProjectOpen) {
  CInstance* root = NewProject();
  ASSERT_NE(root, nullptr);
  plan->AddUser();  // keeps the meta-model loaded past the close
  root->SetDocumentModified(true);
  messageWindow.lines.AddMessage("kept while the project stays", root, "");
  ui.Answer(IDCANCEL);
  EXPECT_FALSE(document->CloseProject());
  EXPECT_EQ(document->GetProjectRoot(), root);
  EXPECT_EQ(messageWindow.lines.GetCount(), 1);

  // Declining to save lets the close go on, with the change thrown away.
  ui.Answer(IDNO);
  server->listening = true;
  EXPECT_TRUE(document->CloseProject());
  EXPECT_EQ(document->GetProjectRoot(), nullptr);
  EXPECT_FALSE(server->listening);
  EXPECT_EQ(navigator.root, nullptr);
  EXPECT_EQ(messageWindow.lines.GetCount(), 0);
  EXPECT_EQ(document->GetUndoHistory().GetCount(), 0);
  // The project's own use has been given back and the one added above remains.
  EXPECT_EQ(plan->GetUserCount(), 1);
  // A second close gives nothing back twice.
  EXPECT_TRUE(document->CloseProject());
  EXPECT_EQ(plan->GetUserCount(), 1);
}

// The server is stopped even with no root to close, so an early way out for an empty document must
// come after that step.
TEST_F(DocumentTest, ClosingWithoutAProjectStillStopsTheServer) {
  server->listening = true;
  EXPECT_TRUE(document->CloseProject());
  EXPECT_FALSE(server->listening);
}

TEST_F(DocumentTest, AFailedNewProjectLeavesNoRootBehind) {
  plan = Plan();
  ASSERT_NE(plan, nullptr);
  // The help instance cannot be made.
  SetInstanceFactory(TEXTBOX, nullptr);
  // The start fails after the root has been begun, because its help instance cannot be made. What
  // was set up until then has to be undone: the root link, the records' target documents and the
  // use of the meta-model.
  EXPECT_EQ(document->InitNewProject("Orders", plan, "Project", 0, true), ERR_CREATION);
  EXPECT_EQ(document->GetRootLink(), nullptr);
  for (CLinkRecord* record : document->GetStore().GetRecords())
    EXPECT_EQ(record->GetTargetDocument(), nullptr);
  EXPECT_EQ(plan->GetUserCount(), 1);  // the caller's use only
  // Nothing is checked after this; the call itself has to get through whatever the failed start
  // left behind.
  document->PurgeDeletedInstances();
}

// The suffix is added when the root's name lacks it and not doubled when it is there, so both
// names give Plan.zarn.
TEST_F(DocumentTest, MailAttachesTheProjectUnderItsRootNameWithOneSuffix) {
  FakeMailer mailer;
  for (const char* name : {"Plan.zarn", "Plan"}) {
    SCOPED_TRACE(name);
    CInstance* root = NewProject(name);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(document->MailProject(*RootRecord()), ERR_NONE);
    ASSERT_FALSE(mailer.sent.empty());
    // Just the file name is compared, since the folder it is written to does not matter here.
    EXPECT_EQ(std::filesystem::path(mailer.sent.back().attachment).filename(), "Plan.zarn");
    EXPECT_EQ(mailer.attachments.back().substr(0, 4), "zARN");
    // Writing the attachment must not act like a save under another name: the document keeps its
    // path name and stays unmodified.
    EXPECT_EQ(document->GetPathName(), name);
    EXPECT_FALSE(document->IsModified());
    // Closes the project so that the next round can start a new one in the same document.
    ASSERT_TRUE(document->CloseProject());
  }
  CInstance* root = NewProject();
  ASSERT_NE(root, nullptr);
  // Makes the mailer report that it is unavailable, which the store turns into an error of its
  // own.
  mailer.result = MailResult::Unavailable;
  EXPECT_EQ(document->GetStore().MailDocument(*RootRecord()), ERR_MAIL_INIT_FAILED);
}

TEST_F(DocumentTest, LoadedRootOperationsCheckTheirRoot) {
  CInstance* root = NewProject();
  ASSERT_NE(root, nullptr);
  CInstance* help = document->FindHelpInstance();
  ASSERT_NE(help, nullptr);
  CInstance* newRoot = nullptr;
  EXPECT_EQ(document->SetProjectMode(help, true, newRoot), ERR_ILLEGAL_INSTANCE);
  // True asks for write access, which this root already has, and false below asks a read-only root
  // to become read-only. A change to the mode already held fails, and no new root is handed back.
  EXPECT_EQ(document->SetProjectMode(root, true, newRoot), ERR_UPGRADE_FAIL);
  dynamic_cast<CDocumentInstance*>(root)->SetReadOnly(true);
  EXPECT_EQ(document->SetProjectMode(root, false, newRoot), ERR_DOWNGRADE_FAIL);
  EXPECT_EQ(newRoot, nullptr);
  EXPECT_EQ(document->ChangeRootPermissions(root), ERR_REMOTE_CONNECTION_CLOSED);
}

TEST_F(DocumentTest, OpeningASubProjectNeedsAnUnopenedRemoteRelationship) {
  CInstance* root = NewProject();
  ASSERT_NE(root, nullptr);
  CInstance* opened = nullptr;
  CInstance* local = nullptr;
  // A local relationship has no other project to open, so it gets the same error as null.
  ASSERT_EQ(document->CreateInstance("LOCAL_REL", root, local, false, false), ERR_NONE);
  EXPECT_EQ(document->OpenSubProject(local, opened, true, false), ERR_INVALID_FOREIGN_LINK);
  EXPECT_EQ(document->OpenSubProject(nullptr, opened, true, false), ERR_INVALID_FOREIGN_LINK);
  CInstance* link = nullptr;
  ASSERT_EQ(document->CreateInstance("REMOTE_HOMO_REL", root, link, false, false), ERR_NONE);
  auto* remote = dynamic_cast<CRemoteRelationship*>(link);
  // The record is that of the project now open, so opening it through the relationship would load
  // the same project a second time.
  remote->SetLinkRecord(RootRecord());
  EXPECT_EQ(document->OpenSubProject(link, opened, true, false), ERR_PROJECT_ALREADY_OPEN);
  EXPECT_EQ(opened, nullptr);
  // Undoes SetLinkRecord above, so the relationship no longer holds the root's record when the
  // project is taken down.
  remote->DetachLinkRecord();
}

TEST_F(DocumentTest, QueuedTextsRunOnTheRootOnlyWhileTheServerListens) {
  CInstance* root = NewProject();
  ASSERT_NE(root, nullptr);
  // With listening refused, the start fails and the queued texts must stay in the queue unrun, not
  // be dropped.
  server->canListen = false;
  EXPECT_EQ(document->StartRemoteCommands(nullptr), ERR_REMOTE_OPEN_FAILED);
  server->queue = {"print(this.Name);", "print(\"second\");"};
  document->ProcessServerMessages();
  EXPECT_EQ(out.text, "");
  EXPECT_EQ(server->queue.size(), 2u);

  server->canListen = true;
  ASSERT_EQ(document->StartRemoteCommands("2311"), ERR_NONE);
  // One call works through the whole queue in order. The first text prints this.Name, and the
  // output starting with Orders shows that `this` is the project root.
  document->ProcessServerMessages();
  EXPECT_EQ(out.text.find("Orders"), 0u);
  EXPECT_LT(out.text.find("Orders"), out.text.find("second"));
  EXPECT_TRUE(server->queue.empty());
}

TEST_F(DocumentTest, CreateInstanceChecksTheParentThenTheType) {
  CInstance* root = NewProject();
  ASSERT_NE(root, nullptr);
  CInstance* made = nullptr;
  // The address of a plain int serves as a parent that is no instance. The check must find this
  // out by looking the address up, because reading through it as an instance would be undefined.
  int stale = 0;
  EXPECT_EQ(document->CreateInstance("Thing", document->GetRootLink(), made, true, false),
            ERR_IS_ABS_ROOT);
  EXPECT_EQ(document->CreateInstance("Thing", reinterpret_cast<CInstance*>(&stale), made, true,
                                     false),
            ERR_INVALID_PARENT);
  EXPECT_EQ(document->CreateInstance("Nothing", root, made, true, false), ERR_INVALID_META_NAME);
  dynamic_cast<CDocumentInstance*>(root)->SetReadOnly(true);
  // The type name is as unknown as in the call before, but now the missing right is reported: the
  // parent is checked in full before the type is looked up.
  EXPECT_EQ(document->CreateInstance("Nothing", root, made, true, false), ERR_PERMISSION_DENIED);
  dynamic_cast<CDocumentInstance*>(root)->SetReadOnly(false);
  EXPECT_EQ(made, nullptr);

  CMetaType* thing = nullptr;
  ASSERT_EQ(plan->CreateType("OBJECT", "Thing", thing), ERR_NONE);
  // This script runs as part of creation, and its output is checked at the end.
  thing->SetOnCreate("print(\"created\");");
  const std::uint32_t version = root->GetVersion();
  // Cleared so that the mark found afterwards can come only from the creation; the version is kept
  // for the same reason.
  root->SetDocumentModified(false);
  ASSERT_EQ(document->CreateInstance("Thing", root, made, true, true), ERR_NONE);
  EXPECT_EQ(made->GetParent(), root);
  EXPECT_TRUE(made->IsReferenced());
  EXPECT_TRUE(root->IsDocumentModified());
  EXPECT_GT(root->GetVersion(), version);
  // Searching backwards from position 0 can match only at the very start, so this tests that the
  // output begins with the word.
  EXPECT_EQ(out.text.rfind("created", 0), 0u);
}

TEST_F(DocumentTest, NewProjectHasItsHelpInstanceAndAnUnmodifiedRoot) {
  CInstance* root = NewProject();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetName(), "Orders");
  // The help instance is made while the project is being set up, yet that must not count as a
  // change, or closing a new project at once would ask to save it.
  EXPECT_FALSE(root->IsDocumentModified());
  EXPECT_EQ(document->GetPathName(), "Orders");
  CInstance* help = document->FindHelpInstance();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->GetName(), "Help");
  EXPECT_EQ(help->GetMetaType()->GetTypeName(), "zARN_Help");
  // Looking it up again gives the same instance; the lookup does not make a second one.
  EXPECT_EQ(document->FindHelpInstance(), help);
  EXPECT_EQ(document->FindInstanceByOid(help->GetOid()), help);
}

}  // namespace
}  // namespace zarn::testing
