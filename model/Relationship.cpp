// Relationships: resolving and dropping targets, the target scripts, the link-record
// operations of remote relationships, and their stored forms.
#include "model/Relationship.h"

#include "base/DataStream.h"
#include "model/MetaRelationshipTypes.h"
#include "model/OidIndex.h"

namespace zarn {
namespace {

void WriteDword(CDataStream& stream, std::uint32_t value) {
  stream.WriteInt(static_cast<std::int32_t>(value));
}

template <class RelationshipClass>
CInstance* MakeRelationship(CMetaType& type, CInstance* parent, CInstance*,
                            IInstanceOwner* owner) {
  return new RelationshipClass(&type, parent, owner);
}

}  // namespace

// --- CRelationship -------------------------------------------------------------------------

CRelationship::CRelationship(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner)
    : CInstance(metaType, parent, owner) {}

// A relationship freed while still among its target's referrers would leave the target an
// entry that its next notice follows.
CRelationship::~CRelationship() { DetachFromTarget(); }

// Entered among the target's referrers, so that a target freed first says so. Without the
// memory for the entry the relationship stays without target rather than unheard.
void CRelationship::PointAt(CInstance* target) {
  if (target != target_) DropTarget();
  if (target != nullptr && !target->AddReferrer(this)) target = nullptr;
  target_ = target;
}

void CRelationship::DropTarget() {
  DetachFromTarget();
  target_ = nullptr;
}

void CRelationship::TargetFreed(CInstance* target) {
  if (target == target_) target_ = nullptr;
}

void CRelationship::SetTarget(CInstance* target) {
  PointAt(target);
  targetOid_ = target ? target->GetOid() : 0;
}

void CRelationship::DetachFromTarget() {
  // A freed target has said so; a live one forgets this referrer. The check is for the pointer
  // that the document's delete walk keeps after detaching, whose target may go unheard.
  if (target_ != nullptr && CInstance::IsValidPointer(target_)) target_->RemoveReferrer(this);
}

void CRelationship::ResolveTarget(int flags) {
  if (targetOid_ == 0) {
    DropTarget();
    return;
  }
  if (target_ != nullptr) return;
  CInstance* top = GetTopDocument();
  if (top == nullptr) return;
  if ((flags & kResolveByOldOid) == 0) {
    PointAt(FindByOidIn(*top, targetOid_));
    return;
  }
  CInstance* found = top->FindByOldOid(targetOid_);
  if (found == nullptr && (flags & kResolveByOid) != 0) found = FindByOidIn(*top, targetOid_);
  PointAt(found);
  targetOid_ = found ? found->GetOid() : 0;
}

void CRelationship::PrefetchTarget() {
  if (targetOid_ == 0 || target_ != nullptr) return;
  CInstance* top = GetTopDocument();
  if (top == nullptr) return;
  // By oid, as a pass after a read resolves; any other pass just waits on its target as before.
  if (const CInstance* found = FindByOidIn(*top, targetOid_)) found->PrefetchReferrers();
}

int CRelationship::RunOnRefDelete() {
  const auto* type = dynamic_cast<const CMetaRelationship*>(GetMetaType());
  return type ? FireEvent(type->GetOnRefDelete()) : 0;
}

int CRelationship::RunOnRefUpdate() {
  const auto* type = dynamic_cast<const CMetaRelationship*>(GetMetaType());
  return type ? FireEvent(type->GetOnRefUpdate()) : 0;
}

int CRelationship::FireTargetDeleted() {
  if (target_ == nullptr) return 0;
  const int result = RunOnRefDelete();
  DropTarget();
  targetOid_ = 0;
  return result;
}

int CRelationship::FireTargetUpdated() { return target_ ? RunOnRefUpdate() : 0; }

void CRelationship::SerializeBinary(CDataStream& stream) {
  CInstance::SerializeBinary(stream);
  if (stream.IsStoring()) {
    WriteDword(stream, targetOid_);
    return;
  }
  targetOid_ = stream.ReadDword();
  DropTarget();
}

// --- CRemoteRelationship -------------------------------------------------------------------

CRemoteRelationship::CRemoteRelationship(CMetaType* metaType, CInstance* parent,
                                         IInstanceOwner* owner)
    : CRelationship(metaType, parent, owner),
      counted_(parent != nullptr || !metaType->IsRootLinkType()) {
  if (counted_) liveBelowRoots_.fetch_add(1, std::memory_order_relaxed);
}

CRemoteRelationship::~CRemoteRelationship() {
  if (counted_) liveBelowRoots_.fetch_sub(1, std::memory_order_relaxed);
}

std::atomic<std::size_t> CRemoteRelationship::liveBelowRoots_{0};

CInstance* CRemoteRelationship::GetLinkedDocument() const {
  return record_ ? record_->GetTargetDocument() : nullptr;
}

void CRemoteRelationship::ResolveTarget(int) {}

error_t CRemoteRelationship::ReleaseRecord() {
  ILinkRecord* record = record_;
  if (record == nullptr) return ERR_NONE;
  // Forgotten before the release runs: closing the project may come back here.
  record_ = nullptr;
  return record->ReleaseReference();
}

void CRemoteRelationship::BindTarget(CInstance* target) {
  PointAt(target);
  if (target == nullptr) return;
  SetTargetOid(target->GetOid());
  targetVersion_ = target->GetVersion();
}

void CRemoteRelationship::SetLinkRecord(ILinkRecord* record) {
  DropTarget();
  if (record == record_) return;
  if (record) record->AddReference();
  ReleaseRecord();
  record_ = record;
}

void CRemoteRelationship::AttachLinkRecord(ILinkRecord* record) {
  SetLinkRecord(record);
  SetTargetOid(0);
  if (record == nullptr) return;
  key_ = record->GetKey();
  if (record->IsFlagSet()) key_.SetProjectVersion(0);
}

error_t CRemoteRelationship::DetachLinkRecord() {
  if (record_ == nullptr) return ERR_NONE;
  DropTarget();
  return ReleaseRecord();
}

void CRemoteRelationship::ResolveInRecord() {
  CInstance* root = record_ ? record_->GetTargetDocument() : nullptr;
  CInstance* found = root && GetTargetOid() != 0 ? FindByOidIn(*root, GetTargetOid()) : nullptr;
  if (found == nullptr) {
    DropTarget();
    return;
  }
  BindTarget(found);
}

int CRemoteRelationship::LoseTarget() {
  if (record_ == nullptr) return 0;
  DropTarget();
  SetTargetOid(0);
  // The registry's result is not ours to report: the handler's is.
  ReleaseRecord();
  return RunOnRefDelete();
}

int CRemoteRelationship::TargetChanged() {
  if (record_ == nullptr || GetTarget() == nullptr) return 0;
  targetVersion_ = GetTarget()->GetVersion();
  return RunOnRefUpdate();
}

void CRemoteRelationship::SetRemoteTarget(std::uint32_t projectVersion,
                                          const std::string& rootTypeName) {
  DetachLinkRecord();
  DropTarget();
  SetTargetOid(0);
  key_ = CReferenceKey(0, projectVersion, rootTypeName);
}

void CRemoteRelationship::SerializeBinary(CDataStream& stream) {
  CRelationship::SerializeBinary(stream);
  key_.Serialize(stream);
  if (stream.IsStoring()) {
    WriteDword(stream, targetVersion_);
    return;
  }
  targetVersion_ = stream.ReadDword();
  ReleaseRecord();
}

// --- CRemoteHeteroRel ----------------------------------------------------------------------

CRemoteHeteroRel::CRemoteHeteroRel(CMetaType* metaType, CInstance* parent,
                                   IInstanceOwner* owner)
    : CRemoteRelationship(metaType, parent, owner) {}

CRemoteHeteroRel::~CRemoteHeteroRel() = default;

void CRemoteHeteroRel::SerializeBinary(CDataStream& stream) {
  CRemoteRelationship::SerializeBinary(stream);
  if (stream.IsStoring())
    stream.WriteString(metaModelName_);
  else
    stream.ReadString(metaModelName_);
}

void RegisterRelationshipInstanceFactories() {
  SetInstanceFactory(RELATIONSHIP, &MakeRelationship<CRelationship>);
  SetInstanceFactory(REMOTE_HOMO_REL, &MakeRelationship<CRemoteHomoRel>);
  SetInstanceFactory(REMOTE_HETERO_REL, &MakeRelationship<CRemoteHeteroRel>);
}

}  // namespace zarn
