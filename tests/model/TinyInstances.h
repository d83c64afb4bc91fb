// Instance classes and seams for model tests: a document that counts oids, relationships with
// a settable target, a project document that creates through meta types, and recorders for the
// Navigator relabel, the wait cursor and referrer notifications.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ObjectRefSet.h"
#include "model/Instance.h"

namespace zarn::testing {

class TinyDocument : public CInstance, public IDocumentRole {
 public:
  TinyDocument(CMetaType* type, CInstance* parent, CInstance* home, IInstanceOwner* owner)
      : CInstance(type, parent, owner), home_(home) {}

  IDocumentRole* GetDocumentRole() override { return this; }
  std::uint32_t AllocateOid() override { return ++nextOid; }
  CInstance* GetHomeDocument() const override { return home_; }
  bool IsModified() const override { return modified; }
  void SetModifiedFlag(bool value) override { modified = value; }
  void SetTouched(bool value) override { touched = value; }
  bool IsReadOnly() const override { return readOnly; }

  std::uint32_t nextOid = 1;
  bool modified = false;
  bool touched = false;
  bool readOnly = false;

 private:
  CInstance* home_;
};

// The type of documents: its instances are TinyDocuments whose home is the home passed in.
class TinyDocumentType : public CMetaType {
 public:
  using CMetaType::CMetaType;
  CInstance* CreateInstance(CInstance* parent, CInstance* home) override;
};

// A relationship that keeps the referrer rule: it leaves its target's referrers when freed and
// forgets a target freed before it (tests may point one at a target it never joined).
class TinyRelationship : public CInstance {
 public:
  using CInstance::CInstance;
  ~TinyRelationship() override {
    if (target && IsValidPointer(target)) target->RemoveReferrer(this);
  }
  CInstance* GetRelationshipTarget() const override { return target; }
  CInstance* GetLinkedDocument() const override { return linkedDocument; }
  void TargetFreed(CInstance* freed) override {
    if (freed == target) target = nullptr;
  }

  CInstance* target = nullptr;
  CInstance* linkedDocument = nullptr;
};

class TinyRelationshipType : public CMetaType {
 public:
  using CMetaType::CMetaType;
  CInstance* CreateInstance(CInstance* parent, CInstance* home) override;
};

// The project document's create operation, through the type found in the parent's meta-model.
class TinyOwner final : public IInstanceOwner {
 public:
  error_t CreateInstance(const std::string& typeName, CInstance* parent, CInstance*& out,
                         bool fireCreateEvent, bool propertyInstance) override;
  CLinkRecord* FindLinkRecord(const CInstance*) const override { return nullptr; }

  std::vector<std::string> log;
  error_t failWith = ERR_NONE;
};

class RecordingInstanceObserver final : public IInstanceObserver {
 public:
  RecordingInstanceObserver() : previous_(SetInstanceObserver(this)) {}
  ~RecordingInstanceObserver() override { SetInstanceObserver(previous_); }
  void InstanceRenamed(CInstance& instance) override { log.push_back("name " + instance.GetName()); }
  void InstanceIconChanged(CInstance& instance) override {
    log.push_back("icon " + std::to_string(instance.GetIcon()));
  }
  std::vector<std::string> log;

 private:
  IInstanceObserver* previous_;
};

class RecordingWaitCursor final : public IWaitCursor {
 public:
  RecordingWaitCursor() : previous_(SetWaitCursor(this)) {}
  ~RecordingWaitCursor() override { SetWaitCursor(previous_); }
  void Begin() override {
    ++depth;
    ++begun;
  }
  void End() override { --depth; }
  int depth = 0;
  int begun = 0;

 private:
  IWaitCursor* previous_;
};

class RecordingRefNotifier final : public IRefNotifier {
 public:
  RecordingRefNotifier() : previous_(SetRefNotifier(this)) {}
  ~RecordingRefNotifier() override { SetRefNotifier(previous_); }
  void FireRefDelete(CInstance* relationship) override {
    log.push_back("delete " + relationship->GetName());
    if (onNotice) onNotice(relationship);
  }
  void FireRefUpdate(CInstance* relationship) override {
    log.push_back("update " + relationship->GetName());
    if (onNotice) onNotice(relationship);
  }
  std::vector<std::string> log;
  // What the relationship's handler does, after the notice is logged.
  std::function<void(CInstance*)> onNotice;

 private:
  IRefNotifier* previous_;
};

}  // namespace zarn::testing
