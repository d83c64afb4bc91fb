// Relationship meta types: their target scripts and inverse name, the accessors of the
// relationship rows, and the forwarding of target notifications to the relationship instances.
#include "model/MetaRelationshipTypes.h"

#include <typeinfo>

#include "model/Instance.h"
#include "model/KindAccessors.h"
#include "model/KindInstanceSeams.h"
#include "model/Relationship.h"

namespace zarn {
namespace {

// The one notifier that back-reference sets call: it hands each notification to the meta type
// of the relationship concerned.
class RelationshipTypeNotifier final : public IRefNotifier {
 public:
  void FireRefDelete(CInstance* relationship) override {
    if (IRefNotifier* type = TypeOf(relationship)) type->FireRefDelete(relationship);
  }
  void FireRefUpdate(CInstance* relationship) override {
    if (IRefNotifier* type = TypeOf(relationship)) type->FireRefUpdate(relationship);
  }

 private:
  static IRefNotifier* TypeOf(CInstance* relationship) {
    // A cross cast: IRefNotifier is a separate base of the relationship types, not of CMetaType. A
    // null relationship or a type without that base gives null, and the notification is dropped.
    // The call made on the result is virtual, so remote types get their own overrides.
    return relationship ? dynamic_cast<IRefNotifier*>(relationship->GetMetaType()) : nullptr;
  }
};

RelationshipTypeNotifier g_relationshipNotifier;

// The relationship operations of an instance. The cross cast costs more than the rest of a
// relationship's resolution; most relationships are of the one class, which a type check finds.
IRelationshipOperations* OperationsOf(CInstance* instance) {
  // The typeid test matches CRelationship exactly. An instance of a derived class fails it and
  // takes the dynamic_cast, which also turns a null instance into null, so callers need only one
  // check.
  if (instance != nullptr && typeid(*instance) == typeid(CRelationship))
    return static_cast<CRelationship*>(instance);
  return dynamic_cast<IRelationshipOperations*>(instance);
}

}  // namespace

void RegisterRelationshipNotifier() { SetRefNotifier(&g_relationshipNotifier); }

// --- CMetaRelationship --------------------------------------------------------------------------

CMetaRelationship::CMetaRelationship(std::string typeName, CMetaType* parentType,
                                     IMetaModel* metaModel, CPropertyTable* predefinedTable)
    : CMetaRelationship(std::move(typeName), parentType, metaModel, predefinedTable,
                        RELATIONSHIP) {}

CMetaRelationship::CMetaRelationship(std::string typeName, CMetaType* parentType,
                                     IMetaModel* metaModel, CPropertyTable* predefinedTable,
                                     int kind)
    : CMetaType(std::move(typeName), parentType, metaModel, predefinedTable, kind) {
  // Runs in the body because it needs the finished CMetaType base: the parent type and the type
  // name are read back from there, the typeName parameter having been moved from.
  InitDefaults();
}

CMetaRelationship::~CMetaRelationship() = default;

// The parent's scripts are copied once, so a later SetOnRefDelete on the parent does not reach
// types already built from it. A null parent, or one that is no relationship type, gives the
// defaults: delete script set, update script empty. The inverse name is never inherited: a type
// "Uses" gets "inverseUses" whatever its parent is called.
void CMetaRelationship::InitDefaults() {
  if (const auto* parent = dynamic_cast<const CMetaRelationship*>(GetParentType())) {
    onRefDelete_ = parent->onRefDelete_;
    onRefUpdate_ = parent->onRefUpdate_;
  } else {
    onRefDelete_ = kDefaultOnRefDelete;
    onRefUpdate_.clear();
  }
  inverseName_ = "inverse" + GetTypeName();
}

CInstance* CMetaRelationship::CreateInstance(CInstance* parent, CInstance* home) {
  return MakeKindInstance(*this, parent, home);
}

// The returned value is the base's alone; resolving the target adds nothing to it. An instance
// without relationship operations still has its property references resolved, and a null instance
// gives 0.
int CMetaRelationship::ResolveReferences(CInstance* instance, int flags) {
  if (auto* relationship = OperationsOf(instance))
    relationship->ResolveTarget(flags);
  return CMetaType::ResolveReferences(instance, flags);
}

void CMetaRelationship::PrefetchReferences(CInstance* instance) {
  if (auto* relationship = OperationsOf(instance)) relationship->PrefetchTarget();
}

// Last step on the type's side: the back-reference set calls the notifier, the notifier calls this
// type, and the type passes the event to the instance's own operations.
void CMetaRelationship::FireRefDelete(CInstance* relationship) {
  if (auto* operations = OperationsOf(relationship))
    operations->FireTargetDeleted();
}

void CMetaRelationship::FireRefUpdate(CInstance* relationship) {
  if (auto* operations = OperationsOf(relationship))
    operations->FireTargetUpdated();
}

// Looks the built-in's accessor up in a small table of member functions and calls the match.
// Whatever has no row here, and every property that is no built-in, goes on to CMetaType. A new
// built-in of this kind needs a row, or it falls through to the base. Note that the members take
// set before instance.
error_t CMetaRelationship::InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                                          CInstance* instance, bool set) {
  using A = PropertyAccessor;
  static constexpr KindAccessor<CMetaRelationship> kRows[] = {
      {A::kRelationshipInstance, &CMetaRelationship::AccessInstance},
      {A::kRelationshipOnRefDelete, &CMetaRelationship::AccessOnRefDelete},
      {A::kRelationshipOnRefUpdate, &CMetaRelationship::AccessOnRefUpdate},
  };
  if (definition.IsBuiltin()) {
    if (const auto member = FindKindAccessor<CMetaRelationship>(kRows, definition.GetAccessor()))
      return (this->*member)(value, set, instance);
  }
  return CMetaType::InvokeAccessor(definition, value, instance, set);
}

// The target can be read through an instance but not assigned: a write gives
// ERR_SET_CONSTANT_PROPERTY. Asked on the type, with no instance, it succeeds and leaves value
// untouched.
error_t CMetaRelationship::AccessInstance(CScriptValue& value, bool set, CInstance* instance) {
  if (instance == nullptr) return ERR_NONE;  // nothing is kept on the type
  if (set) return ERR_SET_CONSTANT_PROPERTY;
  return PutInstance(value, instance->GetRelationshipTarget());
}

error_t CMetaRelationship::AccessOnRefDelete(CScriptValue& value, bool set,
                                             CInstance* instance) {
  // The text lives in the type, not in its instances. A type-level write arrives from
  // SetTypeProperty through InvokeAccessor with a null instance and set true.
  return AccessTypeText(onRefDelete_, value, set, instance);
}

error_t CMetaRelationship::AccessOnRefUpdate(CScriptValue& value, bool set,
                                             CInstance* instance) {
  return AccessTypeText(onRefUpdate_, value, set, instance);
}

// --- CMetaRemoteRel -----------------------------------------------------------------------------

CMetaRemoteRel::CMetaRemoteRel(std::string typeName, CMetaType* parentType,
                               IMetaModel* metaModel, CPropertyTable* predefinedTable, int kind)
    : CMetaRelationship(std::move(typeName), parentType, metaModel, predefinedTable, kind) {
  // The target scripts were already inherited by the base constructor; only the flag is left to
  // copy. It passes between the two remote kinds as well, while a local relationship parent leaves
  // it at 0.
  if (const auto* parent = dynamic_cast<const CMetaRemoteRel*>(parentType))
    autoLoad_ = parent->autoLoad_;
}

int CMetaRemoteRel::ResolveReferences(CInstance* instance, int flags) {
  // Names CMetaType on purpose: going through CMetaRelationship, the direct base, would also call
  // ResolveTarget on the instance.
  return CMetaType::ResolveReferences(instance, flags);
}

// Uses the remote interface in place of the local one, so a lost target leads to LoseTarget and
// not to FireTargetDeleted. An instance without that interface is ignored.
void CMetaRemoteRel::FireRefDelete(CInstance* relationship) {
  if (auto* operations = dynamic_cast<IRemoteRelationshipOperations*>(relationship))
    operations->LoseTarget();
}

void CMetaRemoteRel::FireRefUpdate(CInstance* relationship) {
  if (auto* operations = dynamic_cast<IRemoteRelationshipOperations*>(relationship))
    operations->TargetChanged();
}

error_t CMetaRemoteRel::InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                                       CInstance* instance, bool set) {
  // Only the auto-load flag is handled here; the rest climbs to CMetaRelationship's table and from
  // there to CMetaType.
  if (definition.IsBuiltin() &&
      definition.GetAccessor() == PropertyAccessor::kRemoteRelationshipAutoLoad)
    return AccessAutoLoad(value, set, instance);
  return CMetaRelationship::InvokeAccessor(definition, value, instance, set);
}

error_t CMetaRemoteRel::AccessAutoLoad(CScriptValue& value, bool set, CInstance* instance) {
  return AccessTypeFlag(autoLoad_, value, set, instance);
}

// --- The two remote kinds -----------------------------------------------------------------------

CMetaRemoteHeteroRel::CMetaRemoteHeteroRel(std::string typeName, CMetaType* parentType,
                                           IMetaModel* metaModel,
                                           CPropertyTable* predefinedTable)
    : CMetaRemoteRel(std::move(typeName), parentType, metaModel, predefinedTable,
                     REMOTE_HETERO_REL) {}

// Differs from the hetero constructor only in the kind number handed up the chain to CMetaType.
CMetaRemoteHomoRel::CMetaRemoteHomoRel(std::string typeName, CMetaType* parentType,
                                       IMetaModel* metaModel, CPropertyTable* predefinedTable)
    : CMetaRemoteRel(std::move(typeName), parentType, metaModel, predefinedTable,
                     REMOTE_HOMO_REL) {}

}  // namespace zarn
