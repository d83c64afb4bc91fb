// CInstance: the base of every model object (identity, name, icon, meta type, child instances,
// property values and back-references), with its tree queries, events and binary record.
// Files: Instance.cpp (life, identity, tree queries), InstanceProperties.cpp,
// InstanceEvents.cpp, InstanceSerialization.cpp, InstanceXml.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ObjectRefSet.h"
#include "base/zARNPLError.h"
#include "model/InstanceSeams.h"
#include "model/MetaType.h"
#include "platform/ObList.h"
#include "platform/SmallBlocks.h"
#include "script/ScriptValue.h"

namespace zarn {

class CDataStream;
class CMenuDef;
class CScriptProgram;
class CXmlStream;

// Byte-for-byte, case-sensitive equality: how the model compares keywords and names.
bool StrEqual(std::string_view a, std::string_view b);

// A model object. The list it is holds its child instances in order and owns them. Instances
// are made only by their meta type's CreateInstance, which picks the class of the kind.
class CInstance : public CObList {
 public:
  // No instance lies more levels below its top (the ancestor without parent) than this: no
  // child is created deeper, and deeper trees are neither written nor read, so whatever is
  // made can be saved and opened again.
  static constexpr int kMaxDepth = 256;
  // The name of event handler runs in error boxes.
  static constexpr const char* kEventHandlerName = "instance event handler";
  // Oids of a top document run from 1 to kLastOid, and its counter stops there; 0 names no
  // instance. The top value stays out because a stored number too large for 32 bits scans as
  // it, so no oid that is handed out could be told from a damaged one when read again.
  static constexpr std::uint32_t kLastOid = 0xFFFFFFFEu;
  static constexpr bool IsValidOid(std::uint32_t oid) { return oid != 0 && oid <= kLastOid; }
  // How far into an instance what its record's write reads of it reaches: through its name
  // (see the members' order).
  static constexpr std::size_t kWrittenBytes = 104;

  // While one lives, an instance made on this thread whose top document has no oid left takes
  // oid 0 in place of failing. The XML reader makes each child, after the counter the file
  // stores, before it reads the child's stored oid, which replaces the provisional one: so a
  // project stored near its last oid still reads.
  class CProvisionalOidScope {
   public:
    CProvisionalOidScope();
    ~CProvisionalOidScope();
    CProvisionalOidScope(const CProvisionalOidScope&) = delete;
    CProvisionalOidScope& operator=(const CProvisionalOidScope&) = delete;

   private:
    bool outer_;
  };

  // Takes name, icon, menus and property defaults from the meta type and an oid by the
  // identity rules. Throws CzARNPLError 85 when parent's top ancestor is a root link or no
  // document, when the top document has no oid left (outside a CProvisionalOidScope), or when
  // the instance would lie deeper than kMaxDepth; std::bad_alloc when memory runs out.
  CInstance(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner);
  // Tells the relationships still pointing here that their target is gone (they keep its
  // oid), then deletes the children through their virtual destructors, deepest first and
  // without recursion.
  ~CInstance() override;
  // Deleting an instance while it notifies its referrers (a handler that deletes it from inside
  // its own change or deletion notice) would pull its referrer set from under the walk: the
  // instance is then freed when its last notification ends.
  void operator delete(CInstance* instance, std::destroying_delete_t);
  // Instances come from small blocks, as a large project is a hundred thousand of them.
  static void* operator new(std::size_t bytes);
  // Gives back the block of an instance whose constructor threw.
  static void operator delete(void* object, std::size_t bytes) noexcept;
  // Construction in the storage of an instance just destroyed, which keeps its block.
  static void* operator new(std::size_t, void* storage) noexcept { return storage; }
  static void operator delete(void*, void*) noexcept {}

  // --- Identity and labels

  std::uint32_t GetOid() const { return oid_; }
  void SetOid(std::uint32_t oid) { oid_ = oid; }
  std::uint32_t GetVersion() const { return version_; }
  void SetVersion(std::uint32_t version) { version_ = version; }
  std::uint32_t GetOldOid() const { return oldOid_; }
  void SetOldOid(std::uint32_t oid) { oldOid_ = oid; }
  const std::string& GetName() const { return name_; }
  // Both have the Navigator relabel the instance.
  void SetName(std::string name);
  int GetIcon() const { return icon_; }
  void SetIcon(int icon);

  CMetaType* GetMetaType() const { return metaType_; }
  int GetKind() const { return metaType_->GetKind(); }
  // Starts bringing in what a pass over a listed tree reads of each instance (its type, its
  // links), so that a pass fetching a few instances ahead does not wait on each in turn.
  void PrefetchTypeAndLinks() const {
    __builtin_prefetch(&metaType_);
    __builtin_prefetch(&links_);
  }
  // The same for where a new referrer goes.
  void PrefetchReferrers() const { __builtin_prefetch(&referrers_, 1); }
  CInstance* GetParent() const { return parent_; }
  IInstanceOwner* GetOwner() const { return owner_; }
  CMenuDef* GetTreeMenu() const { return treeMenu_; }
  CMenuDef* GetActionMenu() const { return actionMenu_; }
  void SetTreeMenu(CMenuDef* menu) { treeMenu_ = menu; }
  void SetActionMenu(CMenuDef* menu) { actionMenu_ = menu; }

  bool IsBusy() const { return busy_ != 0; }
  // Set when deletion started; the document's delete walk skips such instances.
  bool IsDeleted() const { return deleted_ != 0; }
  // A delete that failed leaves the instance in place: it takes the mark off again.
  void ClearDeletedMark() { deleted_ = 0; }
  // The value of an instance-valued property of another instance.
  bool IsReferenced() const { return referenced_ != 0; }
  void SetReferenced(bool referenced) { referenced_ = referenced ? 1 : 0; }
  // The relationships that point here: an empty set while none has.
  const CObjectRefSet& GetReferrers() const;

  // The child at position, which moves on; every member of the list is an instance.
  CInstance* GetNextChild(POSITION& position) const {
    return static_cast<CInstance*>(GetNext(position));
  }

  // --- What subclasses add

  // Document instances: their oid counter and window state; null for every other class.
  virtual IDocumentRole* GetDocumentRole() { return nullptr; }
  // Relationships: the instance pointed at, or null.
  virtual CInstance* GetRelationshipTarget() const { return nullptr; }
  // Remote relationships with a link record: the record's document; null otherwise.
  virtual CInstance* GetLinkedDocument() const { return nullptr; }
  // Relationships: target, among whose referrers this one is, is being freed; the pointer goes,
  // the stored oid stays, so the target is unresolved.
  virtual void TargetFreed(CInstance* /*target*/) {}

  // --- Properties

  // 177 for an unknown name, else the accessor's code; never throws.
  error_t GetPropertyValue(std::string_view name, CScriptValue& value);
  // 177, 182 for a read-only, constant or instance-valued property, 179 for a value of another
  // shape, else the accessor's code; no event runs and the version stays. Never throws.
  error_t SetPropertyValue(std::string_view name, const CScriptValue& value);
  // Creates, through the owner document, the instance of each instance-valued slot; the first
  // error (85 without an owner).
  error_t CreatePropertyInstances();
  // Finds the instance of each unresolved instance-valued slot in this subtree by oid (by old
  // oid with flags bit 2); a slot whose oid names no instance stays unresolved. Returns 0.
  int ResolvePropertyReferences(int flags);
  // Whether any slot is instance-valued, so that ResolvePropertyReferences has work.
  bool HasInstanceSlots() const { return linked_; }

  // The value slots, one per non-constant user property of the meta type, in slot order.
  int GetSlotCount() const { return static_cast<int>(values_.size()); }
  // An instance-valued slot holds a property instance, or a stored oid until resolved.
  bool IsInstanceSlot(int slot) const;
  // The value of a slot that is not instance-valued; null otherwise or out of range.
  CScriptValue* GetSlotValue(int slot);
  // An instance-valued slot's instance once resolved and still live; null otherwise.
  CInstance* GetSlotInstance(int slot) const;
  // The oid a record stores for an instance-valued slot: its instance's, else the stored one
  // (0 when there is none).
  std::uint32_t GetSlotOid(int slot) const;
  // Makes an instance-valued slot unresolved with that stored oid.
  void SetSlotOid(int slot, std::uint32_t oid);
  // The meta type an instance-valued slot's instance is made of.
  CMetaType* GetSlotDeclaredType(int slot) const;

  // --- Tree queries

  bool IsDocument() const { return IsDocumentKind(GetKind()); }
  bool IsRelationship() const { return IsRelationshipKind(GetKind()); }
  bool IsRemoteRelationship() const { return IsRemoteRelationshipKind(GetKind()); }
  bool IsRootLink() const { return metaType_->IsRootLinkType(); }
  // No parent, and not a root link.
  bool IsTopLevelDocument() const { return parent_ == nullptr && !IsRootLink(); }
  // other lies in the subtree below this instance.
  bool HasDescendant(const CInstance* other) const;
  // ancestor is a proper ancestor; withinDocument stops at the first document (and answers
  // false at once for a document).
  bool IsDescendantOf(const CInstance* ancestor, bool withinDocument) const;
  // This instance or an ancestor has the kind; withinDocument stops after the first document.
  bool HasAncestorOfKind(int kind, bool withinDocument) const;
  // other is this instance or is reached through children that are neither documents nor
  // relationships.
  bool Contains(const CInstance* other) const;
  // The first of this instance and its ancestors that is a document; null when none.
  CInstance* GetEnclosingDocument() const;
  // The enclosing document's home document; this instance when no document encloses it.
  CInstance* GetHomeDocument();
  // The ancestor without parent; null when that is a root link.
  CInstance* GetTopDocument() const;
  CLinkRecord* GetLinkRecord() const;
  // The top document's bytes; true also marks it touched.
  void SetDocumentModified(bool modified);
  bool IsDocumentModified() const;
  bool IsDocumentReadOnly() const;
  // Depth-first, this instance first, children in order; null when absent.
  CInstance* FindByOid(std::uint32_t oid);
  CInstance* FindByOldOid(std::uint32_t oid);
  void ClearOldOids();
  // Whether document is reached from here through children, relationship targets and remote
  // relationships' linked documents. path receives the instances on the way (it keeps them
  // when the answer is true).
  bool Reaches(const CInstance* document, CObList& path);
  // pointer names a live instance; it is never dereferenced.
  static bool IsValidPointer(const void* pointer);
  // pointer is still the live instance of that oid, and neither it nor what holds it is on
  // its way out (deleted, waiting for the purge).
  static bool IsStillLive(const CInstance* pointer, std::uint32_t oid);
  // The defaults of a meta type's slots in slot order, as FindDefaultValues gives them.
  using DefaultList = std::vector<const CScriptValue*>;
  // What the record reader finds once for a meta type whose instances it reads: the defaults
  // of its slots, the slots whose default an instance made for the read still copies (those
  // the read does not give whole), and whether a default names an instance type.
  struct RecordDefaults {
    DefaultList values;
    std::vector<std::uint32_t> copied;
    bool instanceValued = false;
  };
  // Whether a binary read of a slot whose default has `type` gives the slot its whole value,
  // whatever it held: the two plain scalars and the arrays with a binary form.
  static bool RecordGivesWhole(std::uint32_t type);
  // The next instance made on this thread leaves its name, and the slots that a binary read
  // gives whole, without their defaults, which it takes from defaults (its meta type's, found
  // before; null ends the request): for the record reader alone, which reads or frees that
  // instance.
  static void LeaveNextSlotsToRecord(const RecordDefaults* defaults) {
    leaveSlotsToRecord_ = defaults;
  }
  // The program of the meta type's meta-model; null without one.
  CScriptProgram* GetMetaModelProgram() const;
  // The interpreter of that program: its meta-model's own, else the process's event
  // interpreter; null when there is neither.
  CScriptInterpreter* GetMetaModelInterpreter() const;

  // --- Events and notifications

  // Runs a handler with this instance as `this`, its enclosing document as `root` and its home
  // document as `absolute_root`, restoring the previous three afterwards; 0 for an empty
  // text. Never throws.
  int FireEvent(const std::string& handler);
  // Raises the version, runs OnUpdate and tells the referrers; 1 (doing nothing) while already
  // busy in a notification of its own.
  int NotifyChanged();
  // Marks the instance deleted and tells the referrers, which are forgotten.
  void NotifyDeleted();
  // false only when memory runs out.
  bool AddReferrer(CInstance* relationship);
  void RemoveReferrer(CInstance* relationship);

  // --- Binary record

  // Writes or reads the record by the stream's direction. Reading raises CzARNPLError (185
  // unknown type, 85 creation or memory, 131 damaged record) and the stream's exceptions.
  virtual void SerializeBinary(CDataStream& stream);
  // Reads one child record; with keep it is appended and returned, else deleted (null).
  CInstance* CreateChildFromArchive(CDataStream& stream, bool keep);

  // --- XML element body

  // Writes or reads the element body after `<child metatype="TYPE"`: a subclass puts its own
  // attributes first, then runs its base, then adds its content. Reading raises CzARNPLError
  // (106 damaged or too deeply nested, 185 unknown type, 85 creation or memory) and the
  // stream's exceptions.
  virtual void SerializeXml(CXmlStream& stream);
  // Reads one child element body of the named type and appends the child.
  CInstance* CreateChildFromXml(CXmlStream& stream, std::string_view typeName);

 protected:
  // An attribute of the element that is none of the instance's own (oid, version, name, icon),
  // met while those are read, in any order: a class whose attributes may come in any order
  // takes its own here. The base passes over every one.
  virtual void ReadXmlClassAttribute(const CXmlStream& stream, const std::string& name,
                                     const std::string& value);

 public:

 private:
  // The value slots, made once, with the instance: in room at the end of the instance's own
  // block where its allocation left some for them, else in a block of their own.
  class CSlotValues {
   public:
    CSlotValues() = default;
    ~CSlotValues();
    CSlotValues(const CSlotValues&) = delete;
    CSlotValues& operator=(const CSlotValues&) = delete;
    // count values without a type, in room when given (it holds count of them); throws
    // std::bad_alloc, leaving none. Inline, as every instance made calls it.
    void Make(std::size_t count, void* room) {
      void* block = room != nullptr ? room : AllocateSmallBlock(count * sizeof(CScriptValue));
      data_ = static_cast<CScriptValue*>(block);
      for (std::size_t slot = 0; slot < count; ++slot) new (&data_[slot]) CScriptValue();
      size_ = static_cast<std::uint32_t>(count);
      ownsBlock_ = room == nullptr;
    }
    std::size_t size() const { return size_; }
    CScriptValue* data() { return data_; }
    const CScriptValue* data() const { return data_; }
    CScriptValue& operator[](std::size_t slot) { return data_[slot]; }
    const CScriptValue& operator[](std::size_t slot) const { return data_[slot]; }

   private:
    CScriptValue* data_ = nullptr;
    std::uint32_t size_ = 0;
    bool ownsBlock_ = false;
  };

  // What an instance-valued slot knows besides its value.
  struct InstanceLink {
    CMetaType* declaredType = nullptr;
    std::uint32_t storedOid = 0;
    bool resolved = false;
  };

  std::uint32_t AllocateOid() const;
  void TellReferrersFreed();
  void DeleteChildren();
  void EndNotification();
  static void Free(CInstance* instance);
  // room: where operator new left space for the values, or null.
  void InitialiseValues(void* room);
  static thread_local const RecordDefaults* leaveSlotsToRecord_;
  const CScriptValue* SlotOf(const CPropertyDef& definition) const;
  void PutRecord(CDataStream& stream);
  void WriteRecord(CDataStream& stream);
  void ReadRecord(CDataStream& stream);
  bool ReadHeadInPlace(CDataStream& stream, std::uint32_t& children);
  void TakeStoredOid(const CDataStream& stream, std::uint32_t storedOid);
  void ReadValues(CDataStream& stream, const RecordDefaults* defaults);
  void WriteXmlBody(CXmlStream& stream);
  void ReadXmlIdentity(CXmlStream& stream);
  void ReadXmlChildren(CXmlStream& stream);
  void ReadXmlValues(CXmlStream& stream);

  // What a record's write reads of each instance comes first, with the list's head and count
  // ahead of it, so that it takes two cache lines of a block that starts on one.
  std::uint32_t oid_ = 0;
  std::uint32_t version_ = 0;
  int icon_ = -1;
  unsigned char busy_ = 0;
  unsigned char deleted_ = 0;
  unsigned char referenced_ = 0;
  // Whether links_ holds anything, where the write looks without reaching links_.
  bool linked_ = false;
  bool freeWhenNotified_ = false;
  CMetaType* metaType_;
  CSlotValues values_;
  std::string name_;
  // Parallel to values_ when a slot is instance-valued, else empty; used by those slots.
  std::vector<InstanceLink> links_;
  // Notifications of this instance under way; a delete meanwhile waits for the last to end.
  int notifying_ = 0;
  std::uint32_t oldOid_ = 0;
  CInstance* parent_;
  IInstanceOwner* owner_;
  CMenuDef* treeMenu_ = nullptr;
  CMenuDef* actionMenu_ = nullptr;
  // Made with the first referrer: most instances are never pointed at, and a set of their own
  // would take a cache line of every instance's block.
  std::unique_ptr<CObjectRefSet> referrers_;
};

// Walks start's subtree in pre-order (children in list order) without recursion, so a deep
// tree cannot exhaust the stack; stops at the first instance for which visit answers true and
// returns it, or null.
template <typename Visit>
CInstance* FindInSubtree(CInstance* start, Visit visit) {
  std::vector<std::pair<CInstance*, POSITION>> stack;
  if (visit(start)) return start;
  stack.emplace_back(start, start->GetHeadPosition());
  while (!stack.empty()) {
    POSITION& position = stack.back().second;
    if (position == nullptr) {
      stack.pop_back();
      continue;
    }
    CInstance* child = stack.back().first->GetNextChild(position);
    if (visit(child)) return child;
    stack.emplace_back(child, child->GetHeadPosition());
  }
  return nullptr;
}

// Here, where the instance is complete: inline, as a walk asks it of every instance.
inline bool CMetaType::ResolvesAfterRead(const CInstance& instance) const {
  return ResolvesEveryInstance() || instance.HasInstanceSlots();
}

}  // namespace zarn
