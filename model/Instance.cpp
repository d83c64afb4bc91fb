// Instances: construction with the identity rules, the registry of live instances, labels and
// the queries over the instance tree.
#include "model/Instance.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/InstanceSeams.h"
#include "model/RecordNesting.h"
#include "platform/SmallBlocks.h"
#include "script/ScriptValueSerialization.h"

namespace zarn {
namespace {

// The addresses of live instances, as one bit for each pointer-aligned address of the 64 KiB
// spans of address space that hold one. Instances made one after another from a slab fall on
// neighbouring bits of one span, so that making or freeing a tree misses the cache here about
// once a span instead of once an instance; a hash of the address would scatter them.
class CLiveInstanceSet {
 public:
  // May throw std::bad_alloc, leaving the set as it was.
  void Insert(const void* pointer) {
    const auto address = reinterpret_cast<std::uintptr_t>(pointer);
    Span* span = Find(address >> kSpanShift);
    if (span == nullptr) span = AddSpan(address >> kSpanShift);
    std::uint64_t& word = span->bits[WordOf(address)];
    const std::uint64_t bit = BitOf(address);
    if ((word & bit) != 0) return;
    word |= bit;
    ++span->count;
  }

  void Erase(const void* pointer) {
    const auto address = reinterpret_cast<std::uintptr_t>(pointer);
    if (address % kGrain != 0) return;
    Span* span = Find(address >> kSpanShift);
    if (span == nullptr) return;
    std::uint64_t& word = span->bits[WordOf(address)];
    const std::uint64_t bit = BitOf(address);
    if ((word & bit) == 0) return;
    word &= ~bit;
    if (--span->count == 0) RemoveSpan(static_cast<std::size_t>(span - spans_.data()));
  }

  bool Contains(const void* pointer) const {
    const auto address = reinterpret_cast<std::uintptr_t>(pointer);
    if (address % kGrain != 0) return false;
    const Span* span = Find(address >> kSpanShift);
    return span != nullptr && (span->bits[WordOf(address)] & BitOf(address)) != 0;
  }

 private:
  static constexpr unsigned kSpanShift = 16;
  static constexpr std::size_t kGrain = alignof(void*);
  static constexpr std::size_t kWords = (std::size_t{1} << kSpanShift) / kGrain / 64;

  struct Span {
    std::uintptr_t key = 0;
    std::uint64_t* bits = nullptr;  // null for a free slot
    std::size_t count = 0;          // the bits set
  };

  static std::size_t WordOf(std::uintptr_t address) {
    return (address & ((std::uintptr_t{1} << kSpanShift) - 1)) / kGrain / 64;
  }
  static std::uint64_t BitOf(std::uintptr_t address) {
    return std::uint64_t{1} << (address / kGrain % 64);
  }

  std::size_t Home(std::uintptr_t key) const {
    return static_cast<std::size_t>(static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull >>
                                    32) &
           (spans_.size() - 1);
  }

  // key's span, or null. The last span found comes first: consecutive instances mostly share
  // one, and its pointer is checked without the table's size.
  Span* Find(std::uintptr_t key) const {
    if (last_ != nullptr && last_->key == key) return last_;
    return FindInTable(key);
  }

  [[gnu::noinline]] Span* FindInTable(std::uintptr_t key) const {
    if (spans_.empty()) return nullptr;
    for (std::size_t at = Home(key);; at = (at + 1) & (spans_.size() - 1)) {
      Span& span = const_cast<Span&>(spans_[at]);
      if (span.bits == nullptr) return nullptr;
      if (span.key == key) {
        last_ = &span;
        return &span;
      }
    }
  }

  [[gnu::noinline]] Span* AddSpan(std::uintptr_t key) {
    if ((used_ + 1) * 2 > spans_.size()) Grow();
    std::unique_ptr<std::uint64_t[]> bits(std::exchange(spare_, nullptr));
    if (bits == nullptr) bits = std::make_unique<std::uint64_t[]>(kWords);  // zeroed
    std::size_t at = Home(key);
    while (spans_[at].bits != nullptr) at = (at + 1) & (spans_.size() - 1);
    spans_[at] = Span{key, bits.release(), 0};
    ++used_;
    last_ = &spans_[at];
    return last_;
  }

  void RemoveSpan(std::size_t hole) {
    // Entries move below: the last span found may be one of them, or the one removed.
    last_ = nullptr;
    // Its bits are all clear again: kept for the next span, as an instance made and freed
    // over and over alone in a span would otherwise allocate them each time.
    if (spare_ == nullptr)
      spare_ = spans_[hole].bits;
    else
      delete[] spans_[hole].bits;
    const std::size_t mask = spans_.size() - 1;
    // Moves back each later entry of the run whose home does not lie after the hole, so that
    // no probe ever stops short of its entry and no tombstone is needed.
    for (std::size_t next = (hole + 1) & mask; spans_[next].bits != nullptr;
         next = (next + 1) & mask) {
      const std::size_t home = Home(spans_[next].key);
      if (((next - home) & mask) >= ((next - hole) & mask)) {
        spans_[hole] = spans_[next];
        hole = next;
      }
    }
    spans_[hole] = Span{};
    --used_;
  }

  void Grow() {
    std::vector<Span> old(spans_.empty() ? 16 : spans_.size() * 2);
    old.swap(spans_);
    last_ = nullptr;
    for (const Span& span : old) {
      if (span.bits == nullptr) continue;
      std::size_t at = Home(span.key);
      while (spans_[at].bits != nullptr) at = (at + 1) & (spans_.size() - 1);
      spans_[at] = span;
    }
  }

  std::vector<Span> spans_;
  std::size_t used_ = 0;  // the spans held
  std::uint64_t* spare_ = nullptr;
  // An entry of spans_ in use, or null.
  mutable Span* last_ = nullptr;
};

// Instances are made and freed on the user-interface thread only. Never destroyed, so that
// instances freed during static destruction still find it; made before any code runs, so that
// no instance made or freed asks whether it has been.
union LiveInstanceStorage {
  constexpr LiveInstanceStorage() : set() {}
  ~LiveInstanceStorage() {}
  CLiveInstanceSet set;
};
constinit LiveInstanceStorage g_liveInstances;

CLiveInstanceSet& LiveInstances() { return g_liveInstances.set; }

// What CInstance::operator new puts ahead of each instance: the size of its whole block, in a
// space that keeps the object aligned (no instance class asks for more than a pointer's).
constexpr std::size_t kBlockHeader = sizeof(std::size_t);

// An instance block is a whole number of cache lines, so that every block of its size starts on
// one (slabs do) and what a walk reads of it takes as few lines as its layout allows.
constexpr std::size_t kLine = 64;
std::size_t InWholeLines(std::size_t bytes) {
  const std::size_t lined = (bytes + kLine - 1) / kLine * kLine;
  return lined <= kLargestSmallBlock ? lined : bytes;
}

void FreeInstanceBlock(void* object) noexcept {
  if (object == nullptr) return;
  unsigned char* block = static_cast<unsigned char*>(object) - kBlockHeader;
  FreeSmallBlock(block, *reinterpret_cast<const std::size_t*>(block));
}

// The room operator new left behind the instance it allocated for its value slots, until that
// instance's constructor takes it; null when it left none.
thread_local void* t_slotRoom = nullptr;

// Whether a provisional oid scope lives on this thread.
thread_local bool g_provisionalOids = false;

// The source of the children of parent being read now, or null.
inline CChildOidSource* SourceOf(const CInstance* parent) {
  CChildOidSource* source = CChildOidSource::current;
  return source != nullptr && source->parent == parent ? source : nullptr;
}

// The document's next oid: none left is an error, unless oids are provisional.
inline std::uint32_t NextOid(IDocumentRole& document) {
  const std::uint32_t oid = document.AllocateOid();
  if (oid == 0 && !g_provisionalOids) throw CzARNPLError(ERR_CREATION);
  return oid;
}

}  // namespace

CInstance::CProvisionalOidScope::CProvisionalOidScope() : outer_(g_provisionalOids) {
  g_provisionalOids = true;
}

CInstance::CProvisionalOidScope::~CProvisionalOidScope() { g_provisionalOids = outer_; }

bool StrEqual(std::string_view a, std::string_view b) { return a == b; }

CInstance::CInstance(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner)
    : icon_(metaType->GetIcon()),
      metaType_(metaType),
      name_(leaveSlotsToRecord_ != nullptr ? std::string() : metaType->GetDefaultName()),
      parent_(parent),
      owner_(owner),
      treeMenu_(metaType->GetTreeMenu()),
      actionMenu_(metaType->GetActionMenu()) {
  static_assert(alignof(CInstance) % alignof(void*) == 0, "the live set keeps a bit a pointer");
  static_assert(alignof(CInstance) <= kBlockHeader && alignof(CScriptValue) <= kBlockHeader,
                "the block header keeps the instance and its values aligned");
  // First: the room is this instance's alone, whether it is used or the constructor throws.
  void* room = std::exchange(t_slotRoom, nullptr);
  // A child of a list being read draws from the document its source has found already,
  // without the call that finds it.
  const CChildOidSource* source = parent != nullptr ? SourceOf(parent) : nullptr;
  oid_ = source != nullptr && source->document != nullptr ? NextOid(*source->document)
                                                          : AllocateOid();
  // Most instances a record read makes have slots that the read gives whole, none copied and
  // none instance-valued: theirs are only made, without the general set-up's call.
  const RecordDefaults* leave = leaveSlotsToRecord_;
  const std::size_t slots = leave != nullptr ? leave->values.size() : 0;
  if (slots != 0 && leave->copied.empty() && !leave->instanceValued &&
      static_cast<int>(slots) == metaType->GetValueSlotCount()) {
    leaveSlotsToRecord_ = nullptr;
    values_.Make(slots, room);
  } else {
    InitialiseValues(room);
  }
  LiveInstances().Insert(this);  // last: a constructor that throws leaves no entry
}

CInstance::~CInstance() {
  LiveInstances().Erase(this);
  // Most instances are never pointed at: their set has no node to walk or to free.
  if (referrers_ != nullptr && referrers_->GetFirstPosition() != nullptr) TellReferrersFreed();
  DeleteChildren();
  // The referrer set frees its entries in its own destructor.
}

void CInstance::operator delete(CInstance* instance, std::destroying_delete_t) {
  if (instance->notifying_ > 0) {
    instance->freeWhenNotified_ = true;
    return;
  }
  Free(instance);
}

void* CInstance::operator new(std::size_t bytes) {
  // An instance the record reader makes has its type's slot count known before it is made:
  // its values go behind it in its own block, one allocation and one scattered block fewer.
  const std::size_t objectBytes =
      (bytes + alignof(CScriptValue) - 1) / alignof(CScriptValue) * alignof(CScriptValue);
  const std::size_t slots = leaveSlotsToRecord_ != nullptr ? leaveSlotsToRecord_->values.size() : 0;
  std::size_t blockBytes = kBlockHeader + objectBytes + slots * sizeof(CScriptValue);
  const bool withSlots = slots != 0 && blockBytes <= kLargestSmallBlock;
  blockBytes = InWholeLines(withSlots ? blockBytes : kBlockHeader + bytes);
  // The block keeps its size ahead of the object, as the destroying delete does not know
  // the most derived class's.
  auto* block = static_cast<unsigned char*>(AllocateSmallBlock(blockBytes));
  *reinterpret_cast<std::size_t*>(block) = blockBytes;
  t_slotRoom = withSlots ? block + kBlockHeader + objectBytes : nullptr;
  return block + kBlockHeader;
}

void CInstance::operator delete(void* object, std::size_t) noexcept {
  t_slotRoom = nullptr;  // a constructor that threw may not have taken it
  FreeInstanceBlock(object);
}

void CInstance::Free(CInstance* instance) {
  void* whole = dynamic_cast<void*>(instance);  // the most derived object, as it was allocated
  instance->~CInstance();
  FreeInstanceBlock(whole);
}

void CInstance::EndNotification() {
  // Last, as nothing of this instance may be touched once it is freed.
  if (--notifying_ == 0 && freeWhenNotified_) Free(this);
}

void CInstance::TellReferrersFreed() {
  // A deletion notice empties the set first; what is left points here without having heard.
  // An active entry never outlives its relationship; the check costs little and holds even
  // for a referrer that broke the rule.
  for (CTreeNode* position = referrers_->FirstActive(); position;) {
    CInstance* referrer = referrers_->NextActive(position);
    if (IsValidPointer(referrer)) referrer->TargetFreed(this);
  }
}

void CInstance::DeleteChildren() {
  // A child is deleted once its own children are gone, so no destructor recurses, however deep
  // the tree, and every destructor but the first finds nothing to do here.
  if (IsEmpty()) return;
  std::vector<CInstance*> way{this};
  while (!way.empty()) {
    CInstance* last = way.back();
    if (!last->IsEmpty()) {
      way.push_back(static_cast<CInstance*>(last->GetHeadPosition()->data));
      continue;
    }
    way.pop_back();
    if (way.empty()) return;
    // One at a time, so that a child's destructor never sees itself still listed.
    way.back()->RemoveHead();
    delete last;
  }
}

thread_local CChildOidSource* CChildOidSource::current = nullptr;
thread_local std::vector<CReadOrder::Entry>* CReadOrder::current = nullptr;
thread_local std::uint32_t CReadOrder::largestKept = 0;

std::uint32_t CInstance::AllocateOid() const {
  if (parent_ == nullptr) return metaType_->IsRootLinkType() ? 0 : 1;
  CChildOidSource* source = SourceOf(parent_);
  IDocumentRole* document = source ? source->document : nullptr;
  if (document == nullptr) {
    int depth = 1;
    CInstance* top = parent_;
    for (; top->parent_; top = top->parent_) ++depth;
    // A tree deeper than its readers go would save but never open again.
    if (depth > kMaxDepth) throw CzARNPLError(ERR_CREATION);
    document = top->IsRootLink() ? nullptr : top->GetDocumentRole();
    // Nothing is made below a root link, nor below a top that counts no oids.
    if (document == nullptr) throw CzARNPLError(ERR_CREATION);
    if (source != nullptr) source->document = document;
  }
  return NextOid(*document);
}

thread_local const CInstance::RecordDefaults* CInstance::leaveSlotsToRecord_ = nullptr;

bool CInstance::RecordGivesWhole(std::uint32_t type) {
  return type == SV_INTEGER || type == SV_REAL || BinaryReadReplaces(type);
}

CInstance::CSlotValues::~CSlotValues() {
  // Every slot is a plain value, made in place: its destructor is called without dispatch.
  for (std::uint32_t slot = 0; slot < size_; ++slot) data_[slot].CScriptValue::~CScriptValue();
  if (ownsBlock_) FreeSmallBlock(data_, std::size_t{size_} * sizeof(CScriptValue));
}

void CInstance::InitialiseValues(void* room) {
  // Taken by this instance alone: whatever it makes while being constructed gets its defaults.
  const RecordDefaults* leaveToRecord = std::exchange(leaveSlotsToRecord_, nullptr);
  const int count = metaType_->GetValueSlotCount();
  if (count <= 0) return;
  const auto slots = static_cast<std::size_t>(count);
  // A list found before the type's table changed is not this type's any more: then every
  // default is copied.
  bool instanceValued = true;  // until the defaults are known to name no instance type
  const bool forRecord = leaveToRecord != nullptr && leaveToRecord->values.size() == slots;
  // The room was made for the record's slot count, which a type that gained a property since
  // no longer has.
  values_.Make(slots, forRecord ? room : nullptr);
  if (forRecord) {
    // A default that the read replaces whole is not copied first: such slots stay without a
    // type until the read gives them a value of their default's type.
    for (const std::uint32_t slot : leaveToRecord->copied) {
      if (values_[slot].Copy(*leaveToRecord->values[slot]) != ERR_NONE) throw std::bad_alloc();
    }
    instanceValued = leaveToRecord->instanceValued;
  } else {
    // Losing a property's value silently is worse than not making the instance.
    if (metaType_->CollectDefaultValues(std::span<CScriptValue>(values_.data(), slots)) != count)
      throw std::bad_alloc();
  }
  for (std::size_t slot = 0; instanceValued && slot < slots; ++slot) {
    if (!(values_[slot].Type() & SV_OID)) continue;
    // Only instances with an instance-valued slot pay for the links.
    if (links_.empty()) links_.resize(slots);
    linked_ = true;
    // The default of an instance-valued property names its declared type, never an instance.
    links_[slot].declaredType = static_cast<CMetaType*>(values_[slot].GetOid());
    values_[slot].SetOid(nullptr);
  }
}

bool CInstance::IsValidPointer(const void* pointer) {
  return pointer != nullptr && LiveInstances().Contains(pointer);
}

bool CInstance::IsStillLive(const CInstance* pointer, std::uint32_t oid) {
  if (!IsValidPointer(pointer) || pointer->GetOid() != oid) return false;
  for (const CInstance* up = pointer; up != nullptr; up = up->GetParent()) {
    if (up->IsDeleted()) return false;
  }
  return true;
}

void CInstance::SetName(std::string name) {
  name_ = std::move(name);
  InstanceObserver().InstanceRenamed(*this);
}

void CInstance::SetIcon(int icon) {
  icon_ = icon;
  InstanceObserver().InstanceIconChanged(*this);
}

CScriptProgram* CInstance::GetMetaModelProgram() const {
  IMetaModel* metaModel = metaType_->GetMetaModel();
  return metaModel ? &metaModel->GetScriptProgram() : nullptr;
}

CScriptInterpreter* CInstance::GetMetaModelInterpreter() const {
  // Two interpreters may live in one process (a project document beside the program); each
  // program runs on the one that loaded it, whichever holds the process's slot.
  const IMetaModel* metaModel = metaType_->GetMetaModel();
  CScriptInterpreter* own = metaModel ? metaModel->GetInterpreter() : nullptr;
  return own != nullptr ? own : EventInterpreter();
}

// --- Tree queries ------------------------------------------------------------------------------

bool CInstance::HasDescendant(const CInstance* other) const {
  if (other == nullptr || other == this) return false;
  auto* self = const_cast<CInstance*>(this);
  return FindInSubtree(self, [&](const CInstance* i) { return i == other; }) != nullptr;
}

bool CInstance::IsDescendantOf(const CInstance* ancestor, bool withinDocument) const {
  if (withinDocument && IsDocument()) return false;
  for (const CInstance* p = parent_; p; p = p->parent_) {
    if (p == ancestor) return true;
    if (withinDocument && p->IsDocument()) return false;
  }
  return false;
}

bool CInstance::HasAncestorOfKind(int kind, bool withinDocument) const {
  for (const CInstance* p = this; p; p = p->parent_) {
    if (p->GetKind() == kind) return true;
    if (withinDocument && p->IsDocument()) return false;
  }
  return false;
}

bool CInstance::Contains(const CInstance* other) const {
  if (other == nullptr) return false;
  if (other == this) return true;
  std::vector<const CInstance*> pending{this};
  while (!pending.empty()) {
    const CInstance* current = pending.back();
    pending.pop_back();
    for (POSITION pos = current->GetHeadPosition(); pos;) {
      const CInstance* child = current->GetNextChild(pos);
      if (child->IsDocument() || child->IsRelationship()) continue;
      if (child == other) return true;
      pending.push_back(child);
    }
  }
  return false;
}

CInstance* CInstance::GetEnclosingDocument() const {
  for (const CInstance* p = this; p; p = p->parent_) {
    if (p->IsDocument()) return const_cast<CInstance*>(p);
  }
  return nullptr;
}

CInstance* CInstance::GetHomeDocument() {
  CInstance* document = GetEnclosingDocument();
  if (document == nullptr) return this;
  IDocumentRole* role = document->GetDocumentRole();
  return role ? role->GetHomeDocument() : document;
}

CInstance* CInstance::GetTopDocument() const {
  const CInstance* top = this;
  while (top->parent_) top = top->parent_;
  return top->IsRootLink() ? nullptr : const_cast<CInstance*>(top);
}

CLinkRecord* CInstance::GetLinkRecord() const {
  return owner_ ? owner_->FindLinkRecord(GetTopDocument()) : nullptr;
}

void CInstance::SetDocumentModified(bool modified) {
  CInstance* top = GetTopDocument();
  IDocumentRole* role = top ? top->GetDocumentRole() : nullptr;
  if (role == nullptr) return;
  role->SetModifiedFlag(modified);
  if (modified) role->SetTouched(true);
}

bool CInstance::IsDocumentModified() const {
  CInstance* top = GetTopDocument();
  IDocumentRole* role = top ? top->GetDocumentRole() : nullptr;
  return role != nullptr && role->IsModified();
}

bool CInstance::IsDocumentReadOnly() const {
  CInstance* top = GetTopDocument();
  IDocumentRole* role = top ? top->GetDocumentRole() : nullptr;
  return role != nullptr && role->IsReadOnly();
}

CInstance* CInstance::FindByOid(std::uint32_t oid) {
  return FindInSubtree(this, [&](const CInstance* i) { return i->oid_ == oid; });
}

CInstance* CInstance::FindByOldOid(std::uint32_t oid) {
  return FindInSubtree(this, [&](const CInstance* i) { return i->oldOid_ == oid; });
}

void CInstance::ClearOldOids() {
  FindInSubtree(this, [](CInstance* i) {
    i->oldOid_ = 0;
    return false;
  });
}

bool CInstance::Reaches(const CInstance* document, CObList& path) {
  // Every instance is searched from once per call: a second search from it could find only
  // what the first did, so many relationships into one subtree cost no more than one.
  struct Frame {
    CInstance* instance;
    CInstance* target;  // a relationship's target, searched before its children
    POSITION next;
  };
  std::unordered_set<const CInstance*> searched;
  std::vector<Frame> stack;
  // True when instance is a remote relationship into document; else it waits on the stack.
  auto enter = [&](CInstance* instance) {
    searched.insert(instance);
    path.AddTail(instance);
    if (instance->IsRemoteRelationship() && instance->GetLinkedDocument() == document &&
        document != nullptr)
      return true;
    CInstance* target = instance->IsRelationship() ? instance->GetRelationshipTarget() : nullptr;
    stack.push_back({instance, target, instance->GetHeadPosition()});
    return false;
  };
  if (enter(this)) return true;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    CInstance* next = nullptr;
    if (frame.target != nullptr) {
      if (searched.count(frame.target) == 0) next = frame.target;
      frame.target = nullptr;
    }
    while (next == nullptr && frame.next != nullptr) {
      CInstance* child = frame.instance->GetNextChild(frame.next);
      if (searched.count(child) == 0) next = child;
    }
    if (next == nullptr) {
      path.RemoveTail();
      stack.pop_back();
      continue;
    }
    if (enter(next)) return true;
  }
  return false;
}

}  // namespace zarn
