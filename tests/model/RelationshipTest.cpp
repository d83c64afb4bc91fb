// Relationships: finding targets after loads and merges, the target scripts on deletion and
// change, remote relationships with their link records and references, and stored forms.
#include "model/Relationship.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <typeinfo>

#include "KindInstancesFixture.h"

namespace zarn::testing {
namespace {

// Copies the number in the machine's byte order; on a little-endian one 0x01020304 becomes 04 03
// 02 01, the order in which the stream stores it.
Bytes Dword(std::uint32_t value) {
  Bytes bytes(4, '\0');
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

// The stored form of a text: its length, then its characters without a terminator, so Root takes 4
// + 4 = 8 bytes.
Bytes String(const std::string& text) { return Dword(static_cast<std::uint32_t>(text.size())) + text; }

// The registry's record of one open project, counting what the relationships do with it.
class FakeRecord final : public ILinkRecord {
 public:
  FakeRecord(CReferenceKey key, bool flag, CInstance* document)
      : key_(std::move(key)), flag_(flag), document_(document) {}
  const CReferenceKey& GetKey() const override { return key_; }
  bool IsFlagSet() const override { return flag_; }
  CInstance* GetTargetDocument() const override { return document_; }
  void AddReference() override { ++references; }
  // The reference counts as given back even when an error is returned, so a caller must not
  // release again after a failure.
  error_t ReleaseReference() override {
    --references;
    ++releases;
    return releaseResult;
  }

  // References still held: additions minus releases. It would drop below zero if a relationship
  // released more often than it took.
  int references = 0;
  int releases = 0;
  // Set by a test to make the next releases report an error.
  error_t releaseResult = ERR_NONE;

 private:
  CReferenceKey key_;
  bool flag_;
  CInstance* document_;
};

class RelationshipTest : public KindInstancesFixture {
 protected:
  // The scripts count their runs in the globals deleted and updated, so a test can tell how often
  // each notice arrived. Local and remote types get the same scripts and share the counters.
  RelationshipTest() {
    relationshipType->SetOnRefDelete("deleted := deleted + 1;");
    relationshipType->SetOnRefUpdate("updated := updated + 1;");
    homoType->SetOnRefDelete("deleted := deleted + 1;");
    homoType->SetOnRefUpdate("updated := updated + 1;");
    source = Add(thingType, project.get());
    target = Add(thingType, project.get());
    other = Add(thingType, project.get());
    // A second tree with its own root plays the linked project; its instances are not found by a
    // search of the local one.
    remoteProject.reset(NewRoot(projectType));
    remoteTarget = Add(thingType, remoteProject.get());
  }

  // Sets the target and also enters the relationship among its referrers, the way by which the
  // target's notices reach it. With null it stays without a target.
  CRelationship* Relate(CInstance* from, CInstance* to) {
    auto* relationship = Add<CRelationship>(relationshipType, from);
    relationship->SetTarget(to);
    if (to) to->AddReferrer(relationship);
    return relationship;
  }

  CInstance* source = nullptr;
  CInstance* target = nullptr;
  CInstance* other = nullptr;
  std::unique_ptr<CInstance> remoteProject;
  CInstance* remoteTarget = nullptr;
};

// --- Local targets -------------------------------------------------------------------------

TEST_F(RelationshipTest, ALoadedRelationshipFindsItsTargetByOidOrKeepsTheOid) {
  auto* found = Add<CRelationship>(relationshipType, source);
  found->SetTargetOid(target->GetOid());
  auto* missing = Add<CRelationship>(relationshipType, source);
  // No instance here has the oid 99. The number must survive a failed search, or saving the
  // document would lose the reference.
  missing->SetTargetOid(99);
  relationshipType->ResolveReferences(found, CRelationship::kResolveByOid);
  relationshipType->ResolveReferences(missing, CRelationship::kResolveByOid);
  EXPECT_EQ(found->GetTarget(), target);
  EXPECT_EQ(found->GetRelationshipTarget(), target);
  EXPECT_EQ(missing->GetTarget(), nullptr);
  EXPECT_EQ(missing->GetTargetOid(), 99u);
}

TEST_F(RelationshipTest, ASetTargetStaysAndAnOidOfZeroClearsIt) {
  CRelationship* relationship = Relate(source, target);
  // A differing oid alone does not move a relationship that already has its target; only 0 makes
  // resolving drop it.
  relationship->SetTargetOid(other->GetOid());
  relationship->ResolveTarget(CRelationship::kResolveByOid);
  EXPECT_EQ(relationship->GetTarget(), target);
  relationship->SetTargetOid(0);
  relationship->ResolveTarget(CRelationship::kResolveByOid);
  EXPECT_EQ(relationship->GetTarget(), nullptr);
  // It has also left the target's referrers.
  target->NotifyDeleted();
  EXPECT_EQ(GlobalInteger("deleted"), 0);
}

TEST_F(RelationshipTest, AMergedCopyPointsAtTheCopiedTarget) {
  CInstance* group = Add(thingType, project.get());
  CInstance* from = Add(thingType, group);
  CInstance* to = Add(thingType, group);
  Relate(from, to);
  const Bytes bytes = Written(*group);

  // Read back in import mode below the same project, as a paste or clone does.
  Loaded loaded(bytes, true);
  CInstance* copy = Add(thingType, project.get());
  ASSERT_EQ(ReadInto(*copy, loaded.stream), 0);
  // Children are read back in their written order, so the head is the copy of from and the tail
  // the copy of to.
  CInstance* copiedFrom = static_cast<CInstance*>(copy->GetHead());
  CInstance* copiedTo = static_cast<CInstance*>(copy->GetTail());
  auto* copied = dynamic_cast<CRelationship*>(static_cast<CInstance*>(copiedFrom->GetHead()));
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->GetTarget(), nullptr);
  // Until it is resolved, the copy still carries the oid of the original target, which also exists
  // in this project. A search by plain oid would therefore find the original and not its copy.
  EXPECT_EQ(copied->GetTargetOid(), to->GetOid());
  relationshipType->ResolveReferences(copied, CRelationship::kResolveByOldOid);
  EXPECT_EQ(copied->GetTarget(), copiedTo);
  EXPECT_EQ(copied->GetTargetOid(), copiedTo->GetOid());
  // The copy has received a new oid, and the relationship's own number was changed along with its
  // pointer.
  EXPECT_NE(copiedTo->GetOid(), to->GetOid());
}

// However a relationship found its target, it is among the target's referrers: it hears the
// target change, and a target freed before it (as a discarded tree frees its instances, with
// no deletion notice) takes the pointer with it, so an instance made later at the same address
// is never taken for the target.
TEST_F(RelationshipTest, AResolvedTargetIsHeardAndForgottenWhenFreedEvenIfItsAddressIsReused) {
  // Once by the oid alone, and once by the old oid with the plain oid as fallback.
  for (int flags : {int{CRelationship::kResolveByOid},
                    CRelationship::kResolveByOldOid | CRelationship::kResolveByOid}) {
    CInstance* doomed = Add(thingType, project.get());
    // The storage is later filled with a plain CInstance, so the object that leaves it must be
    // exactly of that class and size.
    ASSERT_EQ(typeid(*doomed), typeid(CInstance));
    auto* relationship = Add<CRelationship>(relationshipType, source);
    relationship->SetTargetOid(doomed->GetOid());
    relationship->ResolveTarget(flags);
    ASSERT_EQ(relationship->GetTarget(), doomed) << flags;
    const std::uint32_t oid = relationship->GetTargetOid();
    // The counter runs on through both rounds, so each round compares with its own starting value.
    const int updated = GlobalInteger("updated");
    doomed->NotifyChanged();
    EXPECT_EQ(GlobalInteger("updated"), updated + 1) << flags;

    // Taken out of the list first, since the list would otherwise go on pointing at a destroyed
    // instance.
    project->RemoveAt(project->Find(doomed));
    void* storage = doomed;
    // Ends the object but keeps its memory, so that the successor is sure to get the same address;
    // delete followed by new would leave that to the heap.
    doomed->~CInstance();
    auto* successor = new (storage) CInstance(thingType, project.get(), nullptr);
    project->AddTail(successor);
    EXPECT_EQ(relationship->GetTarget(), nullptr) << flags;
    // The oid stays, unlike after a deletion notice, which sets it to 0.
    EXPECT_EQ(relationship->GetTargetOid(), oid) << flags;
    successor->NotifyChanged();
    successor->NotifyDeleted();
    EXPECT_EQ(GlobalInteger("updated"), updated + 1) << flags;
    EXPECT_EQ(GlobalInteger("deleted"), 0) << flags;
  }
}

// Dropping or replacing the target leaves the old one's referrers, whichever way it happens.
TEST_F(RelationshipTest, ARelationshipThatDropsItsTargetLeavesItsReferrers) {
  // Three ways to lose the target: being read again, being given another one, and being resolved
  // with an oid of 0.
  auto* reread = Add<CRelationship>(relationshipType, source);
  reread->SetTarget(target);
  auto* retargeted = Add<CRelationship>(relationshipType, source);
  retargeted->SetTarget(target);
  retargeted->SetTarget(other);
  auto* cleared = Add<CRelationship>(relationshipType, source);
  cleared->SetTarget(target);
  cleared->SetTargetOid(0);
  cleared->ResolveTarget(CRelationship::kResolveByOid);
  // The bytes are taken while the target is still set; reading them back restores its oid but not
  // the pointer.
  Loaded loaded(Written(*reread), false);
  ASSERT_EQ(ReadInto(*reread, loaded.stream), 0);
  EXPECT_EQ(reread->GetTarget(), nullptr);
  // Any of the three still among the referrers would raise the counter here.
  target->NotifyDeleted();
  EXPECT_EQ(GlobalInteger("deleted"), 0);
  EXPECT_EQ(retargeted->GetTarget(), other);
}

TEST_F(RelationshipTest, ResolvingByOldOidFallsBackToTheOidOnlyWhenAsked) {
  struct Case {
    int flags;
    bool expectFound;
  };
  // The target was created here and not merged in, so a search by old oid does not find it.
  // Without the fallback the relationship ends with oid 0, whereas a failed search by plain oid
  // keeps the number.
  for (const Case& c : {Case{CRelationship::kResolveByOldOid, false},
                        Case{CRelationship::kResolveByOldOid | CRelationship::kResolveByOid, true}}) {
    auto* relationship = Add<CRelationship>(relationshipType, source);
    relationship->SetTargetOid(target->GetOid());
    relationship->ResolveTarget(c.flags);
    EXPECT_EQ(relationship->GetTarget(), c.expectFound ? target : nullptr) << c.flags;
    EXPECT_EQ(relationship->GetTargetOid(), c.expectFound ? target->GetOid() : 0u) << c.flags;
  }
}

TEST_F(RelationshipTest, DeletingATargetRunsOnRefDeleteOfEachActiveReferrerOnly) {
  CRelationship* first = Relate(source, target);
  CRelationship* second = Relate(other, target);
  CRelationship* retargeted = Relate(source, target);
  // Moves on to another target and so drops out of the first one's referrers.
  retargeted->SetTarget(other);
  CRelationship* detached = Relate(other, target);
  // Detaching ends the notices but keeps the pointer, which is why GetTarget still returns the
  // target at the end.
  detached->DetachFromTarget();

  target->NotifyDeleted();
  // Four relationships were made for this target, but only first and second are still active: 4 -
  // 2 = 2.
  EXPECT_EQ(GlobalInteger("deleted"), 2);
  for (CRelationship* relationship : {first, second}) {
    EXPECT_EQ(relationship->GetTarget(), nullptr);
    EXPECT_EQ(relationship->GetTargetOid(), 0u);
  }
  EXPECT_EQ(retargeted->GetTarget(), other);
  EXPECT_EQ(detached->GetTarget(), target);
}

TEST_F(RelationshipTest, AFreedRelationshipIsNoLongerAmongItsTargetsReferrers) {
  CRelationship* relationship = Relate(source, target);
  // Unlinked before it is deleted, so that the parent's list does not keep a pointer to freed
  // memory.
  source->RemoveAt(source->Find(relationship));
  delete relationship;
  target->NotifyChanged();
  target->NotifyDeleted();
  EXPECT_EQ(GlobalInteger("deleted") + GlobalInteger("updated"), 0);
}

// Either side may be freed first, and neither may keep a pointer to the other: the relationship
// forgets its target, and the target its referrer.
TEST_F(RelationshipTest, ATargetFreedFirstLeavesItsRelationshipsUnresolved) {
  for (const bool targetFirst : {true, false}) {
    CInstance* freed = Add(thingType, project.get());
    const std::uint32_t oid = freed->GetOid();
    CRelationship* relationship = Relate(source, freed);
    if (targetFirst) {
      project->RemoveAt(project->Find(freed));
      delete freed;
      EXPECT_EQ(relationship->GetTarget(), nullptr);
      EXPECT_EQ(relationship->GetTargetOid(), oid);
      // Walks through targets find nothing freed on their way.
      CObList path;
      EXPECT_FALSE(project->Reaches(remoteProject.get(), path));
      // Searching again by the kept oid finds nothing, because the instance is no longer in the
      // project.
      relationship->ResolveTarget(CRelationship::kResolveByOid);
      EXPECT_EQ(relationship->GetTarget(), nullptr);
    }
    source->RemoveAt(source->Find(relationship));
    delete relationship;
    if (!targetFirst) {
      EXPECT_EQ(freed->GetReferrers().FirstActive(), nullptr);
      project->RemoveAt(project->Find(freed));
      delete freed;
    }
  }
}

TEST_F(RelationshipTest, AChangedTargetRunsOnRefUpdateAfterItsOwnUpdate) {
  Relate(source, target);
  Relate(other, target);
  EXPECT_EQ(target->NotifyChanged(), 0);
  // One run for each of the two referrers.
  EXPECT_EQ(GlobalInteger("updated"), 2);
}

TEST_F(RelationshipTest, WithoutATargetNoScriptRuns) {
  auto* relationship = Add<CRelationship>(relationshipType, source);
  EXPECT_EQ(relationship->FireTargetDeleted(), 0);
  EXPECT_EQ(relationship->FireTargetUpdated(), 0);
  EXPECT_EQ(GlobalInteger("deleted") + GlobalInteger("updated"), 0);
}

TEST_F(RelationshipTest, TheRecordStoresTheTargetOidAndReadingDropsThePointer) {
  CRelationship* relationship = Relate(source, target);
  Bytes bytes = Written(*relationship);
  // The target's oid is the last field of a local relationship's record.
  EXPECT_EQ(bytes.substr(bytes.size() - 4), Dword(target->GetOid()));
  Loaded loaded(bytes);
  ASSERT_EQ(ReadInto(*relationship, loaded.stream), 0);
  EXPECT_EQ(relationship->GetTarget(), nullptr);
  EXPECT_EQ(relationship->GetTargetOid(), target->GetOid());
  // The stored oid still names this target, but until it is resolved again the relationship does
  // not hear its notices.
  target->NotifyDeleted();
  EXPECT_EQ(GlobalInteger("deleted"), 0);
}

// --- Remote relationships ------------------------------------------------------------------

TEST_F(RelationshipTest, ARemoteRelationshipHoldsOneReferencePerRecordItTakes) {
  FakeRecord first(CReferenceKey(7, 1, "Project"), true, remoteProject.get());
  FakeRecord second(CReferenceKey(8, 1, "Project"), true, remoteProject.get());
  auto* link = Add<CRemoteHomoRel>(homoType, source);
  // Gives the link a target first, to show that taking a record drops it.
  link->BindTarget(remoteTarget);
  link->SetLinkRecord(&first);
  EXPECT_EQ(link->GetTarget(), nullptr);
  // Setting the record it already holds takes no second reference.
  link->SetLinkRecord(&first);
  EXPECT_EQ(first.references, 1);
  EXPECT_EQ(link->GetLinkedDocument(), remoteProject.get());
  // Changing records gives the old reference back and takes one on the new, so the total held
  // stays at one.
  link->SetLinkRecord(&second);
  EXPECT_EQ(first.references, 0);
  EXPECT_EQ(second.references, 1);

  // The error is passed on, yet the record is let go all the same. The second detach finds nothing
  // to release, returns ERR_NONE and leaves the count of releases at 1.
  second.releaseResult = ERR_REMOTE_CONNECTION_CLOSED;
  EXPECT_EQ(link->DetachLinkRecord(), ERR_REMOTE_CONNECTION_CLOSED);
  EXPECT_EQ(link->DetachLinkRecord(), ERR_NONE);
  EXPECT_EQ(second.references, 0);
  EXPECT_EQ(second.releases, 1);
  EXPECT_EQ(link->GetTargetRecord(), nullptr);
  EXPECT_EQ(link->GetLinkedDocument(), nullptr);
}

TEST_F(RelationshipTest, AttachingARecordCopiesItsKeyAndAFlaggedRecordMeansAnyVersion) {
  for (bool flag : {true, false}) {
    FakeRecord record(CReferenceKey(42, 3, "Root"), flag, remoteProject.get());
    auto* link = Add<CRemoteHomoRel>(homoType, source);
    // Attaching a record resets this oid to 0, since it was not chosen in the record's document.
    link->SetTargetOid(9);
    link->AttachLinkRecord(&record);
    EXPECT_EQ(link->GetKey().GetProjectId(), 42u);
    // Version 0 in the key stands for any version; only a record without the flag passes on its
    // own number, here 3.
    EXPECT_EQ(link->GetKey().GetProjectVersion(), flag ? 0u : 3u);
    EXPECT_EQ(link->GetKey().GetRootTypeName(), "Root");
    EXPECT_EQ(link->GetTargetOid(), 0u);
    EXPECT_EQ(record.references, 1);
    // Attaching the same record again must not release and retake it, hence the check that
    // releases is still 0.
    link->AttachLinkRecord(&record);
    EXPECT_EQ(record.references, 1);
    EXPECT_EQ(record.releases, 0);
    // The record is local to this round while the link lives on in the project, so it has to let
    // go before the record is destroyed.
    link->DetachLinkRecord();
  }
}

TEST_F(RelationshipTest, ResolvingInTheRecordTakesTheTargetsOidAndVersion) {
  FakeRecord record(CReferenceKey(1, 1, "Project"), true, remoteProject.get());
  // Set before resolving, because the link copies the version at the moment it finds the target.
  remoteTarget->SetVersion(6);
  auto* link = Add<CRemoteHomoRel>(homoType, source);
  link->SetLinkRecord(&record);
  link->SetTargetOid(remoteTarget->GetOid());
  link->ResolveInRecord();
  EXPECT_EQ(link->GetTarget(), remoteTarget);
  EXPECT_EQ(link->GetTargetVersion(), 6u);

  // An oid that the linked document lacks clears the pointer but is kept, as for a local
  // relationship.
  link->SetTargetOid(555);
  link->ResolveInRecord();
  EXPECT_EQ(link->GetTarget(), nullptr);
  EXPECT_EQ(link->GetTargetOid(), 555u);
  link->DetachLinkRecord();
  // The oid is valid again, but without a record there is no document to search.
  link->SetTargetOid(remoteTarget->GetOid());
  link->ResolveInRecord();
  EXPECT_EQ(link->GetTarget(), nullptr);
}

TEST_F(RelationshipTest, ALostTargetGivesTheRecordBackAndRunsOnRefDelete) {
  FakeRecord record(CReferenceKey(1, 1, "Project"), true, remoteProject.get());
  auto* link = Add<CRemoteHomoRel>(homoType, source);
  // Without a target there is nothing to lose, so no script runs.
  EXPECT_EQ(link->LoseTarget(), 0);
  EXPECT_EQ(GlobalInteger("deleted"), 0);

  link->SetLinkRecord(&record);
  link->SetTargetOid(remoteTarget->GetOid());
  link->ResolveInRecord();
  // The failed release must not stop the script or show in the result, which stays 0.
  record.releaseResult = ERR_REMOTE_CONNECTION_CLOSED;
  EXPECT_EQ(link->LoseTarget(), 0);
  EXPECT_EQ(GlobalInteger("deleted"), 1);
  EXPECT_EQ(record.references, 0);
  EXPECT_EQ(link->GetTarget(), nullptr);
  EXPECT_EQ(link->GetTargetOid(), 0u);
  EXPECT_EQ(link->GetTargetRecord(), nullptr);
  // The first call left neither target nor record, so a repeated one runs no script and releases
  // nothing.
  EXPECT_EQ(link->LoseTarget(), 0);
  EXPECT_EQ(record.releases, 1);
}

TEST_F(RelationshipTest, ANewerTargetVersionRunsOnRefUpdateOnceAndIsTaken) {
  FakeRecord record(CReferenceKey(1, 1, "Project"), true, remoteProject.get());
  auto* link = Add<CRemoteHomoRel>(homoType, source);
  // Not resolved yet, so the call returns 0 and has no script to run.
  EXPECT_EQ(link->TargetChanged(), 0);
  link->SetLinkRecord(&record);
  link->SetTargetOid(remoteTarget->GetOid());
  link->ResolveInRecord();
  // The link took the earlier version when it was resolved; the difference from 11 is what makes
  // the script run.
  remoteTarget->SetVersion(11);
  EXPECT_EQ(link->TargetChanged(), 0);
  EXPECT_EQ(GlobalInteger("updated"), 1);
  EXPECT_EQ(link->GetTargetVersion(), 11u);
  link->DetachLinkRecord();
}

TEST_F(RelationshipTest, TheTargetsNoticesReachARemoteReferrerThroughItsType) {
  FakeRecord record(CReferenceKey(1, 1, "Project"), true, remoteProject.get());
  auto* link = Add<CRemoteHomoRel>(homoType, source);
  link->SetLinkRecord(&record);
  link->SetTargetOid(remoteTarget->GetOid());
  link->ResolveInRecord();
  // Entered by hand, so that the notices below start at the target and go through the referrer's
  // type.
  remoteTarget->AddReferrer(link);
  remoteTarget->NotifyChanged();
  // Compared with the target's present version, so the test does not depend on how the notice
  // numbers it.
  EXPECT_EQ(link->GetTargetVersion(), remoteTarget->GetVersion());
  EXPECT_EQ(GlobalInteger("updated"), 1);
  remoteTarget->NotifyDeleted();
  EXPECT_EQ(GlobalInteger("deleted"), 1);
  // A deletion notice also gives the record back, just as a direct LoseTarget does.
  EXPECT_EQ(record.references, 0);
}

TEST_F(RelationshipTest, ANewRemoteTargetGivesTheRecordBackAndSetsTheKey) {
  FakeRecord record(CReferenceKey(5, 1, "Project"), true, remoteProject.get());
  auto* link = Add<CRemoteHomoRel>(homoType, source);
  link->AttachLinkRecord(&record);
  link->BindTarget(remoteTarget);
  // The first argument is the version, not the project id. The id falls to 0 and has to be set
  // afterwards with SetProjectId, because this call would wipe an earlier one.
  link->SetRemoteTarget(4, "Other");
  EXPECT_EQ(record.references, 0);
  EXPECT_EQ(link->GetTarget(), nullptr);
  EXPECT_EQ(link->GetTargetOid(), 0u);
  EXPECT_EQ(link->GetKey().GetProjectId(), 0u);
  EXPECT_EQ(link->GetKey().GetProjectVersion(), 4u);
  EXPECT_EQ(link->GetKey().GetRootTypeName(), "Other");
  link->SetProjectId(12);
  EXPECT_EQ(link->GetKey().GetProjectId(), 12u);
}

TEST_F(RelationshipTest, ARemoteRecordStoresKeyVersionAndMetaModelName) {
  // The flag is false, so the version 2 reaches the key and can be seen in the stored bytes.
  FakeRecord record(CReferenceKey(0x01020304, 2, "Root"), false, remoteProject.get());
  auto* far = Add<CRemoteHeteroRel>(heteroType, source);
  far->AttachLinkRecord(&record);
  far->BindTarget(remoteTarget);
  remoteTarget->SetVersion(3);
  far->SetTargetVersion(3);
  far->SetMetaModelName("Other Model");
  // The record ends with oid, project id, project version, root type name, target version and meta
  // model name, in that order: 4 + 4 + 4 + 8 + 4 + 15 = 39 bytes. Comparing the tail leaves the
  // fields before it out of the test.
  const Bytes trailer = Dword(remoteTarget->GetOid()) + Dword(0x01020304) + Dword(2) +
                        String("Root") + Dword(3) + String("Other Model");
  Bytes bytes = Written(*far);
  EXPECT_EQ(bytes.substr(bytes.size() - trailer.size()), trailer);

  // Reading into it gives the record back.
  Loaded loaded(bytes);
  ASSERT_EQ(ReadInto(*far, loaded.stream), 0);
  // Reading replaces the key, so the record held for the old one must be given back first.
  EXPECT_EQ(record.references, 0);
  EXPECT_EQ(far->GetTargetRecord(), nullptr);
  EXPECT_EQ(far->GetTarget(), nullptr);
  EXPECT_EQ(far->GetKey().GetProjectId(), 0x01020304u);
  EXPECT_EQ(far->GetTargetVersion(), 3u);
  EXPECT_EQ(far->GetMetaModelName(), "Other Model");
}

TEST_F(RelationshipTest, ARemoteTargetIsNeverResolvedInTheLocalDocument) {
  auto* link = Add<CRemoteHomoRel>(homoType, source);
  // The oid belongs to an instance of the local project, so a local search would succeed and bind
  // the wrong instance. Both the call through the type and the direct one have to refuse it.
  link->SetTargetOid(target->GetOid());
  homoType->ResolveReferences(link, CRelationship::kResolveByOid);
  link->ResolveTarget(CRelationship::kResolveByOid);
  EXPECT_EQ(link->GetTarget(), nullptr);
}

TEST_F(RelationshipTest, TheRootLinkIsARemoteRelationshipWithOidZero) {
  EXPECT_EQ(rootLink->GetOid(), 0u);
  EXPECT_TRUE(rootLink->IsRemoteRelationship());
  // The project reaches its root link as the home document, although the link's oid of 0 could not
  // be used to look it up.
  EXPECT_EQ(project->GetHomeDocument(), rootLink.get());
}

}  // namespace
}  // namespace zarn::testing
