// Relationships: CRelationship, which points from its parent at a target found by oid in the
// same top document, and the remote forms that point into another project document through
// the linked-document registry's record of that project.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/Instance.h"
#include "model/KindInstanceSeams.h"
#include "model/LinkRecordPort.h"
#include "model/ReferenceKey.h"

namespace zarn {

class CDataStream;
class CXmlStream;

// A relationship from its parent (the source) to a target instance. Only the target's oid is
// stored; the pointer is found again after every read. Whenever it points at a target, however
// it came to (set, resolved or bound), it is among that target's referrers, so a target freed
// before it is never left behind as a dangling pointer; whenever the pointer is dropped or
// replaced, it leaves the old target's referrers, so a target never notifies a relationship
// that has stopped pointing at it.
class CRelationship : public CInstance, public IRelationshipOperations {
 public:
  // Flags of ResolveTarget.
  enum : int { kResolveByOid = 1, kResolveByOldOid = 2 };

  CRelationship(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner);
  // Leaves the target's referrers.
  ~CRelationship() override;

  CInstance* GetTarget() const { return target_; }
  CInstance* GetRelationshipTarget() const override { return target_; }
  // The freed target is forgotten; its oid stays for a later resolution.
  void TargetFreed(CInstance* target) override;
  // Points at target (null for none) and stores its oid.
  void SetTarget(CInstance* target);
  std::uint32_t GetTargetOid() const { return targetOid_; }
  void SetTargetOid(std::uint32_t oid) { targetOid_ = oid; }

  // Finds the target in the top document: by the stored oid, or with kResolveByOldOid by old
  // oid (then by oid too when kResolveByOid is set), after which the stored oid follows the
  // target found (0 when none). A target already set stays; a stored oid of 0 clears it.
  // Oids are looked up in the index of a resolve pass over the top document when one is open.
  void ResolveTarget(int flags) override;
  void PrefetchTarget() override;
  // Deactivates this relationship among its target's referrers.
  void DetachFromTarget();
  // Runs the type's OnRefDelete, then drops target and oid; the handler's result, 0 without a
  // target. The handler may delete this relationship: deletion is deferred, so the object is
  // still here when the handler returns.
  int FireTargetDeleted() override;
  // Runs the type's OnRefUpdate; 0 without a target.
  int FireTargetUpdated() override;

  // The instance record, then the target oid (u32). Reading drops the target pointer.
  void SerializeBinary(CDataStream& stream) override;
  // dest_oid, then the instance's body.
  void SerializeXml(CXmlStream& stream) override;

 protected:
  // Leaves the referrers of the current target and forgets it; the oid stays.
  void DropTarget();
  // The target pointer alone: leaves the old target's referrers when it changes and enters
  // the new one's (none when memory runs out).
  void PointAt(CInstance* target);
  // The type's OnRefDelete or OnRefUpdate run on this relationship.
  int RunOnRefDelete();
  int RunOnRefUpdate();

 private:
  CInstance* target_ = nullptr;
  std::uint32_t targetOid_ = 0;
};

// The base of the relationships into another project: the key of that project, the target
// version last seen and, while the project is open, its record in the registry. The
// relationship owns its reference on the record: it takes one whenever it takes a record and
// gives it back once whenever it lets the record go, so no caller counts for it. Deleting a
// relationship gives nothing back (the document's delete walk detaches it before, and a closing
// registry frees its records itself).
class CRemoteRelationship : public CRelationship, public IRemoteRelationshipOperations {
 public:
  CRemoteRelationship(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner);
  ~CRemoteRelationship() override;

  // How many live, parentless root links aside: none means that no tree holds one, so a walk
  // that looks for them may be skipped.
  static std::size_t LiveBelowRoots() { return liveBelowRoots_.load(std::memory_order_relaxed); }

  const CReferenceKey& GetKey() const { return key_; }
  std::uint32_t GetTargetVersion() const { return targetVersion_; }
  void SetTargetVersion(std::uint32_t version) { targetVersion_ = version; }
  ILinkRecord* GetTargetRecord() const { return record_; }
  CInstance* GetLinkedDocument() const override;

  // The target lies in another document: only the registry binds it (ResolveInRecord).
  void ResolveTarget(int flags) override;

  // Points at target; with a target also takes its oid and version.
  void BindTarget(CInstance* target);
  // Takes record (one reference), giving back one held before, and drops the target.
  void SetLinkRecord(ILinkRecord* record);
  // As SetLinkRecord, and also clears the target oid and copies the record's key, whose
  // project version becomes 0 (any) when the record's flag is set.
  void AttachLinkRecord(ILinkRecord* record);
  // Drops target and record and gives the reference back; the registry's result, 0 without
  // a record.
  error_t DetachLinkRecord();
  // Finds the target by the stored oid in the record's document and takes its oid and
  // version; the target is dropped when there is no record, no oid or no such instance.
  void ResolveInRecord();
  // The target project lost the target: gives the record back, drops target and oid, and runs
  // OnRefDelete; the handler's result, 0 without a record.
  int LoseTarget() override;
  // The target changed: takes its version and runs OnRefUpdate; 0 without record or target.
  int TargetChanged() override;
  void SetProjectId(std::uint32_t projectId) { key_.SetProjectId(projectId); }
  // Gives any record back, clears target and oid, and sets the key to project id 0 with that
  // version and root type name.
  void SetRemoteTarget(std::uint32_t projectVersion, const std::string& rootTypeName);

  // The relationship part, the key, then the target version (u32). Reading gives back a
  // record held before.
  void SerializeBinary(CDataStream& stream) override;
  // dest_version, then the relationship's; the key is not written.
  void SerializeXml(CXmlStream& stream) override;

 private:
  // Forgets the record and gives its reference back; the registry's result.
  error_t ReleaseRecord();

  static std::atomic<std::size_t> liveBelowRoots_;

  CReferenceKey key_;
  std::uint32_t targetVersion_ = 0;
  ILinkRecord* record_ = nullptr;
  bool counted_;  // among liveBelowRoots_
};

// REMOTE_HOMO_REL: into another project of the same meta-model.
class CRemoteHomoRel : public CRemoteRelationship {
 public:
  using CRemoteRelationship::CRemoteRelationship;
};

// REMOTE_HETERO_REL: into a project of any meta-model, whose name it carries. The project
// document's root link is one.
class CRemoteHeteroRel : public CRemoteRelationship {
 public:
  CRemoteHeteroRel(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner);
  ~CRemoteHeteroRel() override;

  const std::string& GetMetaModelName() const { return metaModelName_; }
  void SetMetaModelName(const std::string& name) { metaModelName_ = name; }

  // The remote part, then the meta-model name (string).
  void SerializeBinary(CDataStream& stream) override;
  // meta_model, then the remote relationship's.
  void SerializeXml(CXmlStream& stream) override;

 private:
  std::string metaModelName_;
};

// Fills the factory slots of RELATIONSHIP, REMOTE_HOMO_REL and REMOTE_HETERO_REL.
void RegisterRelationshipInstanceFactories();

}  // namespace zarn
