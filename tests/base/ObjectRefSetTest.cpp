/*
 * Checks a set of relationship pointers that keeps the order of adding, can switch entries off
 * without removing them, and tells a registered notifier about changes and deletions.
 * RecordingRefNotifier registers itself for the length of a test, logs what it is told and can
 * then run a callback. Through that callback the later tests alter or notify the set in the middle
 * of its own walk.
 */
#include "base/ObjectRefSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zarn {
namespace {

// Records what the set tells the referrers' meta types and can react like a script would.
class RecordingRefNotifier : public IRefNotifier {
 public:
  RecordingRefNotifier() : previous_(SetRefNotifier(this)) {}
  // Puts the former notifier back, so none outlives its test as the registered one.
  ~RecordingRefNotifier() override { SetRefNotifier(previous_); }

  void FireRefDelete(CInstance* relationship) override {
    // Logged before the callback runs, so calls caused by the callback come after the one that
    // triggered them.
    calls.push_back({'D', relationship});
    if (onCall) onCall('D', relationship);
  }
  void FireRefUpdate(CInstance* relationship) override {
    calls.push_back({'U', relationship});
    if (onCall) onCall('U', relationship);
  }

  struct Call {
    char kind;
    CInstance* relationship;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  std::function<void(char, CInstance*)> onCall;

 private:
  IRefNotifier* previous_;
};

class ObjectRefSetTest : public ::testing::Test {
 protected:
  // Stand-ins for relationship instances: only their addresses are used.
  CInstance* Rel(int i) { return reinterpret_cast<CInstance*>(&storage_[i]); }

  std::vector<CInstance*> ActiveWalk() const {
    std::vector<CInstance*> walk;
    // NextActive returns the entry at the position and moves the position on, to null after the
    // last active one.
    for (CTreeNode* pos = set.FirstActive(); pos;) walk.push_back(set.NextActive(pos));
    return walk;
  }

  RecordingRefNotifier notifier;
  CObjectRefSet set;

 private:
  long storage_[8] = {};
};

TEST_F(ObjectRefSetTest, AddRefusesARelationshipAlreadyPresent) {
  ASSERT_NE(set.Add(Rel(2)), nullptr);
  ASSERT_NE(set.Add(Rel(1)), nullptr);
  EXPECT_EQ(set.Add(Rel(2)), nullptr);
  EXPECT_EQ(set.Add(nullptr), nullptr);
  EXPECT_EQ(set.GetCount(), 2);
  EXPECT_EQ(ActiveWalk(), (std::vector<CInstance*>{Rel(2), Rel(1)}));
}

TEST_F(ObjectRefSetTest, DeactivatedEntriesStayButAreSkipped) {
  for (int i : {3, 0, 5, 1}) set.Add(Rel(i));
  set.Deactivate(Rel(3));
  set.Deactivate(Rel(5));
  set.Deactivate(Rel(7));  // no entry: nothing happens
  EXPECT_EQ(set.GetCount(), 4);
  EXPECT_EQ(ActiveWalk(), (std::vector<CInstance*>{Rel(0), Rel(1)}));
  CObjectRefKey* entry = set.Activate(Rel(5));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetRelationship(), Rel(5));
  EXPECT_TRUE(entry->IsActive());
  EXPECT_EQ(set.Activate(Rel(6)), nullptr);
  // A reactivated entry returns to its old place, between 0 and 1, not to the end; 3 is still
  // switched off.
  EXPECT_EQ(ActiveWalk(), (std::vector<CInstance*>{Rel(0), Rel(5), Rel(1)}));
}

TEST_F(ObjectRefSetTest, NoActiveEntryMeansNoFirstActive) {
  EXPECT_EQ(set.FirstActive(), nullptr);
  set.Add(Rel(1));
  set.Deactivate(Rel(1));
  EXPECT_EQ(set.FirstActive(), nullptr);
  // NextActive changes its argument, so it needs a variable; a null position is accepted and gives
  // null.
  CTreeNode* none = nullptr;
  EXPECT_EQ(set.NextActive(none), nullptr);
}

TEST_F(ObjectRefSetTest, NotifyChangedTellsActiveReferrersInTheOrderAdded) {
  for (int i : {4, 2, 6}) set.Add(Rel(i));
  set.Deactivate(Rel(2));
  EXPECT_EQ(set.NotifyChanged(), 0);
  using Call = RecordingRefNotifier::Call;
  EXPECT_EQ(notifier.calls, (std::vector<Call>{{'U', Rel(4)}, {'U', Rel(6)}}));
  // A change leaves the set as it was, inactive entry included, whereas a deletion empties it.
  EXPECT_EQ(set.GetCount(), 3);
}

TEST_F(ObjectRefSetTest, NotifyDeletedTellsActiveReferrersThenEmptiesTheSet) {
  for (int i : {4, 2, 6}) set.Add(Rel(i));
  set.Deactivate(Rel(6));
  set.NotifyDeleted();
  using Call = RecordingRefNotifier::Call;
  EXPECT_EQ(notifier.calls, (std::vector<Call>{{'D', Rel(4)}, {'D', Rel(2)}}));
  EXPECT_TRUE(set.IsEmpty());
  EXPECT_EQ(set.FirstActive(), nullptr);
}

// An OnRefDelete script deletes its relationship, which detaches from the target.
TEST_F(ObjectRefSetTest, ReferrersDetachingDuringTheWalkAreNotToldAgain) {
  for (int i : {1, 2, 3}) set.Add(Rel(i));
  // The call for 1 switches off 1 and also 3, which the walk hasn't reached yet. So 2 is still
  // told, 3 no longer is, and the set is emptied at the end.
  notifier.onCall = [&](char, CInstance* relationship) {
    set.Deactivate(relationship);
    set.Deactivate(Rel(3));
  };
  set.NotifyDeleted();
  using Call = RecordingRefNotifier::Call;
  EXPECT_EQ(notifier.calls, (std::vector<Call>{{'D', Rel(1)}, {'D', Rel(2)}}));
  EXPECT_TRUE(set.IsEmpty());
}

TEST_F(ObjectRefSetTest, ReferrersAddedDuringTheWalkAreMet) {
  set.Add(Rel(1));
  // The entry is appended while the walk stands on the last one, so the walk has to look for a
  // successor only after the call returns.
  notifier.onCall = [&](char, CInstance* relationship) {
    if (relationship == Rel(1)) set.Add(Rel(2));
  };
  set.NotifyChanged();
  using Call = RecordingRefNotifier::Call;
  EXPECT_EQ(notifier.calls, (std::vector<Call>{{'U', Rel(1)}, {'U', Rel(2)}}));
}

// An OnRefUpdate script deletes the instance it refers to: the set is notified of the deletion
// while it is being walked for the change.
TEST_F(ObjectRefSetTest, ADeletionInsideAChangeWalkTellsEachReferrerOnceAndEmptiesAfter) {
  for (int i : {1, 2, 3}) set.Add(Rel(i));
  notifier.onCall = [&](char kind, CInstance*) {
    if (kind == 'U') set.NotifyDeleted();
  };
  set.NotifyChanged();
  using Call = RecordingRefNotifier::Call;
  // The change reaches 1, whose callback starts the deletion walk over 1, 2 and 3. When that
  // returns, the outer walk tells nobody else, so 2 and 3 get no update after their deletion
  // notice.
  EXPECT_EQ(notifier.calls, (std::vector<Call>{
                                {'U', Rel(1)}, {'D', Rel(1)}, {'D', Rel(2)}, {'D', Rel(3)}}));
  // The entries can only go once the outer walk is over, as it still stands on one of them.
  EXPECT_TRUE(set.IsEmpty());
}

// Uses no fixture, since that would register a notifier. The set has to work without one, and a
// deletion still empties it.
TEST(RefNotifierSeam, WithoutARegisteredNotifierNothingIsTold) {
  CObjectRefSet set;
  long storage = 0;
  set.Add(reinterpret_cast<CInstance*>(&storage));
  set.NotifyChanged();
  set.NotifyDeleted();
  EXPECT_TRUE(set.IsEmpty());
  EXPECT_EQ(SetRefNotifier(nullptr), nullptr);
}

}  // namespace
}  // namespace zarn
