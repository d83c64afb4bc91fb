// The meta types of relationships: local RELATIONSHIP types with their target scripts and
// inverse name, and the remote kinds that point into other projects.
#pragma once

#include <string>
#include <utility>

#include "base/ObjectRefSet.h"
#include "model/MetaType.h"

namespace zarn {

// Points the back-reference sets' notifier seam at the relationship types: each notification
// goes to the meta type of the relationship concerned. Registered once, with the model's kinds;
// the notifier has no state, so registering it again changes nothing.
void RegisterRelationshipNotifier();

// RELATIONSHIP types, and the base of the remote kinds and of EMBEDDED_REL. Back-reference sets
// reach a relationship's type through the notifier seam (RegisterRelationshipNotifier).
class CMetaRelationship : public CMetaType, public IRefNotifier {
 public:
  // What a relationship does by default when its target goes: it deletes itself.
  static constexpr const char* kDefaultOnRefDelete = "delete_instance(this);";

  CMetaRelationship(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                    CPropertyTable* predefinedTable);
  ~CMetaRelationship() override;

  // The scripts run on a relationship when its target is deleted or changes.
  const std::string& GetOnRefDelete() const { return onRefDelete_; }
  const std::string& GetOnRefUpdate() const { return onRefUpdate_; }
  void SetOnRefDelete(std::string text) { onRefDelete_ = std::move(text); }
  void SetOnRefUpdate(std::string text) { onRefUpdate_ = std::move(text); }
  // "inverse" and the type name: how navigation addresses the type from target to source.
  const std::string& GetInverseName() const { return inverseName_; }

  // Instances of every relationship kind, through the kind's factory slot.
  CInstance* CreateInstance(CInstance* parent, CInstance* home) override;
  // The target first, then the base's property references.
  int ResolveReferences(CInstance* instance, int flags) override;
  // Every relationship: the pass also gathers the remote ones.
  bool ResolvesEveryInstance() const override { return true; }
  void PrefetchReferences(CInstance* instance) override;
  error_t InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                         CInstance* instance, bool set) override;

  // The relationship's target is being deleted / has changed.
  void FireRefDelete(CInstance* relationship) override;
  void FireRefUpdate(CInstance* relationship) override;

 protected:
  // For the kinds derived from this one.
  CMetaRelationship(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                    CPropertyTable* predefinedTable, int kind);

  // Both target scripts from the parent type (or their defaults), and the inverse name.
  void InitDefaults();

 private:
  error_t AccessInstance(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessOnRefDelete(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessOnRefUpdate(CScriptValue& value, bool set, CInstance* instance);

  std::string onRefDelete_;
  std::string onRefUpdate_;
  std::string inverseName_;
};

// The base of the remote kinds, whose targets lie in another project document.
class CMetaRemoteRel : public CMetaRelationship {
 public:
  // Whether the project a relationship points into is opened when it is followed.
  bool IsAutoLoad() const { return autoLoad_ != 0; }
  void SetAutoLoad(bool autoLoad) { autoLoad_ = autoLoad ? 1 : 0; }

  // Only the base's property references: the target is bound by the linked-document registry.
  int ResolveReferences(CInstance* instance, int flags) override;
  void PrefetchReferences(CInstance* instance) override { CMetaType::PrefetchReferences(instance); }
  error_t InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                         CInstance* instance, bool set) override;

  void FireRefDelete(CInstance* relationship) override;
  void FireRefUpdate(CInstance* relationship) override;

 protected:
  CMetaRemoteRel(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                 CPropertyTable* predefinedTable, int kind);

 private:
  error_t AccessAutoLoad(CScriptValue& value, bool set, CInstance* instance);

  unsigned char autoLoad_ = 0;
};

// REMOTE_HETERO_REL types: relationships into a project of any meta-model. The hidden
// root-link type of every meta-model is one.
class CMetaRemoteHeteroRel : public CMetaRemoteRel {
 public:
  CMetaRemoteHeteroRel(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                       CPropertyTable* predefinedTable);
};

// REMOTE_HOMO_REL types: relationships into another project of the same meta-model.
class CMetaRemoteHomoRel : public CMetaRemoteRel {
 public:
  CMetaRemoteHomoRel(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                     CPropertyTable* predefinedTable);
};

}  // namespace zarn
