// The binary instance record: identity, name and icon, the child records, then the property
// values in slot order. Subclasses append their fields after it.
#include "model/Instance.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/DataStream.h"
#include "model/PreorderWalk.h"
#include "model/RecordNesting.h"
#include "platform/LittleEndian.h"
#include "script/ScriptValueSerialization.h"

namespace zarn {
namespace {

// How deep child records are being written or read right now (one thread does either).
thread_local int g_recordDepth = 0;

// The data's version; data without a header counts as the current 1.1.1.
bool VersionAtLeast(const CDataStream& stream, int release, int major, int minor) {
  int r = 1, m = 1, n = 1;
  stream.GetVersion(r, m, n);
  if (r != release) return r > release;
  if (m != major) return m > major;
  return n >= minor;
}

// Names longer than this take the general path: a buffer never has room for them.
constexpr std::size_t kMostNameInRoom = 1 << 20;

void WriteDword(CDataStream& stream, std::uint32_t value) {
  stream.WriteInt(static_cast<std::int32_t>(value));
}

// n bytes, sizeof(Word) <= n <= 2 * sizeof(Word), as a first and a last word that overlap.
template <typename Word>
void CopyByEnds(unsigned char* to, const char* from, std::size_t n) {
  Word first, last;
  std::memcpy(&first, from, sizeof(Word));
  std::memcpy(&last, from + n - sizeof(Word), sizeof(Word));
  std::memcpy(to, &first, sizeof(Word));
  std::memcpy(to + n - sizeof(Word), &last, sizeof(Word));
}

// Names are mostly short: a call to the library's copy would cost more than the copy.
[[gnu::always_inline]] inline void CopyName(unsigned char* to, const std::string& name) {
  const char* from = name.data();
  const std::size_t n = name.size();
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    CopyByEnds<std::uint64_t>(to, from, n);
  } else if (n >= 4) {
    CopyByEnds<std::uint32_t>(to, from, n);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = static_cast<unsigned char>(from[i]);
  }
}

// What CopyNameOver may put past a name's end.
constexpr std::size_t kNameSpill = 16;

// As CopyName, where the kNameSpill bytes past `to` + the name's size may be overwritten, as
// what is put after the name will: a short name goes as one 16-byte copy, with no choice of
// width. A string's characters always lie in a buffer of 16 bytes or more (its own short one,
// or a block of its capacity and the NUL), so the copy reads none but its own.
[[gnu::always_inline]] inline void CopyNameOver(unsigned char* to, const std::string& name) {
  if (name.size() <= 16) {
    std::memcpy(to, name.data(), 16);
  } else {
    std::memcpy(to, name.data(), name.size());
  }
}

// n bytes, sizeof(Word) <= n <= 2 * sizeof(Word), compared as a first and a last word.
template <typename Word>
bool SameByEnds(const char* a, const char* b, std::size_t n) {
  Word a1, a2, b1, b2;
  std::memcpy(&a1, a, sizeof(Word));
  std::memcpy(&b1, b, sizeof(Word));
  std::memcpy(&a2, a + n - sizeof(Word), sizeof(Word));
  std::memcpy(&b2, b + n - sizeof(Word), sizeof(Word));
  return ((a1 ^ b1) | (a2 ^ b2)) == 0;
}

// Each child record's type name is compared with the one before it, and type names are mostly
// short: a call to the library's compare would cost more than the comparison.
[[gnu::always_inline]] inline bool SameName(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n > 16) return std::memcmp(a.data(), b.data(), n) == 0;
  if (n >= 8) return SameByEnds<std::uint64_t>(a.data(), b.data(), n);
  if (n >= 4) return SameByEnds<std::uint32_t>(a.data(), b.data(), n);
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// A large tree is far larger than the caches, and its instances are reached through their list
// nodes one after another. Writing one takes much less time than fetching one from memory, so
// the walk asks for the sibling this many places ahead of the one written, and for the node
// after that one, whose contents are then at hand a sibling later.
// Values' blocks and texts lie in blocks of their own, allocated in the order of the tree, which
// the processor reads ahead by itself: asking for them too costs more than it saves.
constexpr int kSiblingsAhead = 8;

// Inline, as a call to a function that only fetches is dropped.
[[gnu::always_inline]] inline void PrefetchRecord(POSITION ahead) {
  const auto* instance = reinterpret_cast<const char*>(ahead->data);
  __builtin_prefetch(ahead->next);
  // What the record's write reads of it; the rest of the instance stays where it is.
  __builtin_prefetch(instance);
  __builtin_prefetch(instance + 64);
  __builtin_prefetch(instance + CInstance::kWrittenBytes - 1);
}

// The type name a parent puts before its child's record, left for the child's record write to
// put in the same room as its head. Every record write takes it first, before any other write.
thread_local const std::string* g_recordTypeName = nullptr;

// A string as WriteString writes it, in one piece where the stream's buffer has room.
void WriteName(CDataStream& stream, const std::string& name) {
  unsigned char* room = stream.IsRawStrings() || name.size() > kMostNameInRoom
                            ? nullptr
                            : stream.TakeWriteRoom(4 + name.size());
  if (room == nullptr) {
    stream.WriteString(name);
    return;
  }
  StoreLittleEndian(static_cast<std::int32_t>(name.size()), room);
  CopyName(room + 4, name);
}

// A type that child records named, with its defaults, which its property table keeps
// unchanged while records are read.
struct RecordType {
  const IMetaModel* metaModel = nullptr;
  std::string name;
  CMetaType* type = nullptr;
  bool resolvesEvery = false;  // the type's ResolvesEveryInstance
  CInstance::RecordDefaults defaults;
};

// The types named so far by the records of the outermost read running on this thread: finding
// a type by name walks the meta-model's types, and the types cannot change while records are
// read, so a name gives the same type again. Entries never move while the read runs.
class CRecordTypes {
 public:
  const RecordType* Find(const IMetaModel* metaModel, std::string_view name) const {
    for (const auto& entry : entries_) {
      if (entry->metaModel == metaModel && entry->name == name) return entry.get();
    }
    return nullptr;
  }
  // Keeps entry, unless so many are kept that a search would cost more than it saves; null
  // then, and entry stays with the caller.
  const RecordType* Keep(std::unique_ptr<RecordType>& entry) {
    if (entries_.size() >= kMostKept) return nullptr;
    entries_.push_back(std::move(entry));
    return entries_.back().get();
  }
  // Whether the records of stream count their values (data of 1.0.1 or later), asked of the
  // stream once.
  bool CountsValues(const CDataStream& stream) {
    if (countedOf_ != &stream) {
      counted_ = VersionAtLeast(stream, 1, 0, 1);
      countedOf_ = &stream;
    }
    return counted_;
  }

 private:
  static constexpr std::size_t kMostKept = 16;
  std::vector<std::unique_ptr<RecordType>> entries_;
  const CDataStream* countedOf_ = nullptr;
  bool counted_ = false;
};

thread_local CRecordTypes* g_recordTypes = nullptr;

// Opens the read's types where no read outside it has.
class CRecordTypesScope {
 public:
  CRecordTypesScope() : outermost_(g_recordTypes == nullptr) {
    if (outermost_) g_recordTypes = &types_;
  }
  ~CRecordTypesScope() {
    if (outermost_) g_recordTypes = nullptr;
  }
  CRecordTypesScope(const CRecordTypesScope&) = delete;
  CRecordTypesScope& operator=(const CRecordTypesScope&) = delete;

 private:
  bool outermost_;
  CRecordTypes types_;
};

// What the child records of one parent share: the type the previous one named (children of
// one type mostly follow each other), and the parent's home document.
struct ChildTypeCache {
  const RecordType* type = nullptr;
  // The type found when the read's types had no room for it.
  std::unique_ptr<RecordType> own;
  // The parent's home document (which may be none).
  CInstance* home = nullptr;
  CChildOidSource oids;
  // Where a type name the stream's buffer does not hold whole is read.
  std::string nameScratch;
};

// The instance whose record ReadChild reads now, and its type's defaults: its record read
// takes them in place of finding them again.
thread_local const CInstance* g_recordInstance = nullptr;
thread_local const CInstance::RecordDefaults* g_recordDefaults = nullptr;

const CInstance::RecordDefaults* TakeRecordDefaults(const CInstance* instance) {
  if (instance == nullptr || g_recordInstance != instance) return nullptr;
  g_recordInstance = nullptr;
  return std::exchange(g_recordDefaults, nullptr);
}

// A slot an instance made for the read left without a type, as its default's type says.
int ReadGivenWhole(CScriptValue& value, std::uint32_t type, CDataStream& stream) {
  if (type == SV_INTEGER) return value.SetInteger(stream.ReadInt());
  if (type == SV_REAL) return value.SetReal(stream.ReadDouble());
  ReadBinaryArray(value, type, stream);
  return ERR_NONE;
}

// The slots an instance made for the read left without a type, from the first on, read
// straight from the stream's buffer while it holds each whole: the plain scalars and texts
// most properties are. The first slot not read, which the general path then reads.
std::uint32_t ReadLeftSlotsInPlace(CScriptValue* values, const CScriptValue* const* defaults,
                                   std::uint32_t stored, CDataStream& stream) {
  std::size_t held = 0;
  const unsigned char* start = stream.PeekAllBuffered(held);
  if (start == nullptr) return 0;
  // Seen through local pointers, which the values' stores cannot change; the stream reads past
  // what was read before a text is made, so that a failure leaves it where it stood.
  const unsigned char* at = start;
  const unsigned char* const end = start + held;
  std::uint32_t slot = 0;
  for (; slot < stored; ++slot) {
    CScriptValue& value = values[slot];
    if (value.Type() != 0) break;
    const std::uint32_t type = defaults[slot]->Type();
    const auto left = static_cast<std::size_t>(end - at);
    if (type == SV_INTEGER) {
      if (left < 4) break;
      value.SetInteger(LoadLittleEndian<std::int32_t>(at));
      at += 4;
    } else if (type == SV_REAL) {
      if (left < 8) break;
      value.SetReal(std::bit_cast<double>(LoadLittleEndian<std::uint64_t>(at)));
      at += 8;
    } else if (type == SV_STRING) {
      if (left < 4) break;
      const std::uint32_t count = LoadLittleEndian<std::uint32_t>(at);
      if (left - 4 < count) break;
      at += 4 + std::size_t{count};
      stream.TakeBuffered(static_cast<std::size_t>(at - start));
      start = at;
      ReadTextFrom(value, count, at - count);
    } else {
      break;
    }
  }
  stream.TakeBuffered(static_cast<std::size_t>(at - start));
  return slot;
}

std::unique_ptr<RecordType> LookUpRecordType(IMetaModel* metaModel, std::string_view typeName) {
  CMetaType* type = metaModel ? metaModel->FindType(typeName) : nullptr;
  // The hidden root-link type is never a child: data naming it is no data of ours.
  if (type == nullptr || type->IsRootLinkType()) throw CzARNPLError(ERR_UNKNOWN_META_TYPE_NAME);
  std::unique_ptr<RecordType> entry;
  try {
    entry = std::make_unique<RecordType>();
    CInstance::DefaultList& values = entry->defaults.values;
    values.resize(static_cast<std::size_t>(std::max(type->GetValueSlotCount(), 0)));
    entry->name = typeName;
    if (type->FindDefaultValues(values) != static_cast<int>(values.size()))
      throw CzARNPLError(ERR_CREATION);
    for (std::size_t slot = 0; slot < values.size(); ++slot) {
      const std::uint32_t valueType = values[slot]->Type();
      if (!CInstance::RecordGivesWhole(valueType))
        entry->defaults.copied.push_back(static_cast<std::uint32_t>(slot));
      entry->defaults.instanceValued |= (valueType & SV_OID) != 0;
    }
  } catch (const std::bad_alloc&) {
    throw CzARNPLError(ERR_CREATION);
  }
  entry->metaModel = metaModel;
  entry->type = type;
  entry->resolvesEvery = type->ResolvesEveryInstance();
  return entry;
}

// FindChildType where the child names another type than the one before it.
[[gnu::noinline]] const RecordType& FindOtherChildType(const CInstance& parent,
                                                       std::string_view typeName,
                                                       ChildTypeCache* cache) {
  IMetaModel* metaModel = parent.GetMetaType()->GetMetaModel();
  if (g_recordTypes != nullptr && metaModel != nullptr) {
    if (const RecordType* known = g_recordTypes->Find(metaModel, typeName)) {
      cache->type = known;
      return *known;
    }
  }
  cache->type = nullptr;
  std::unique_ptr<RecordType> entry = LookUpRecordType(metaModel, typeName);
  const RecordType* kept = nullptr;
  if (g_recordTypes != nullptr) {
    try {
      kept = g_recordTypes->Keep(entry);
    } catch (const std::bad_alloc&) {
      kept = nullptr;  // entry is still here when the list could not take it
    }
  }
  if (kept == nullptr) {
    cache->own = std::move(entry);
    kept = cache->own.get();
  }
  cache->type = kept;
  return *kept;
}

[[gnu::always_inline]] inline const RecordType& FindChildType(const CInstance& parent,
                                                               std::string_view typeName,
                                                               ChildTypeCache* cache) {
  if (cache->type && SameName(cache->type->name, typeName)) return *cache->type;
  return FindOtherChildType(parent, typeName, cache);
}

// A child's type name, seen in the stream's buffer where it holds the name whole, else as the
// stream reads a string (and reports a damaged one).
[[gnu::always_inline]] inline std::string_view ReadTypeName(CDataStream& stream,
                                                             std::string& scratch) {
  if (const unsigned char* at = stream.IsRawStrings() ? nullptr : stream.PeekBuffered(4)) {
    const std::int32_t length = LoadLittleEndian<std::int32_t>(at);
    const auto bytes = static_cast<std::size_t>(length);
    if (length >= 0 && bytes <= kMostNameInRoom) {
      if (const unsigned char* name = stream.TakeBuffered(4 + bytes))
        return {reinterpret_cast<const char*>(name + 4), bytes};
    }
  }
  return stream.ReadStringView(scratch);
}

// What ReadChild needs set while the children of one parent are read, set once for them all:
// they lie one level down, and draw their oids from the same source.
class CChildListScope {
 public:
  CChildListScope(CInstance& parent, ChildTypeCache& cache)
      : depth_(g_recordDepth, ERR_INVALID_FILE_FORMAT), oids_(StartList(parent, cache)) {}

 private:
  static CChildOidSource& StartList(CInstance& parent, ChildTypeCache& cache) {
    cache.home = parent.GetHomeDocument();
    cache.oids.parent = &parent;
    return cache.oids;
  }

  CRecordNestingScope depth_;
  CChildOidSourceScope oids_;
};

// One child record of parent, inside a CChildListScope of parent and cache.
[[gnu::always_inline]] inline CInstance* ReadChild(CInstance& parent, CDataStream& stream,
                                                   bool keep, ChildTypeCache* cache) {
  const RecordType& found =
      FindChildType(parent, ReadTypeName(stream, cache->nameScratch), cache);
  CMetaType* type = found.type;
  try {
    std::unique_ptr<CInstance> child;
    {
      // The child is read below or freed, so its defaults need not be copied where the read
      // replaces them; the request ends here even when no instance was made to take it.
      struct LeaveScope {
        explicit LeaveScope(const CInstance::RecordDefaults* defaults) {
          CInstance::LeaveNextSlotsToRecord(defaults);
        }
        ~LeaveScope() { CInstance::LeaveNextSlotsToRecord(nullptr); }
      } leave(&found.defaults);
      child.reset(type->CreateInstance(&parent, cache->home));
    }
    if (child == nullptr) throw CzARNPLError(ERR_CREATION);
    // A kept child goes on the read order's list before its children do. Unless it ends up
    // kept, as it is then freed with them, it and anything listed after it come off again.
    struct Listing {
      std::vector<CReadOrder::Entry>* order;
      std::size_t at;
      ~Listing() {
        if (order != nullptr) order->erase(order->begin() + static_cast<std::ptrdiff_t>(at),
                                           order->end());
      }
    } listing{CReadOrder::current, 0};
    if (listing.order != nullptr) {
      listing.at = listing.order->size();
      if (keep) listing.order->emplace_back(0, child.get());
    }
    {
      // Ends with this read, so that no later instance at the same address takes the list.
      struct RecordScope {
        RecordScope(const CInstance* instance, const CInstance::RecordDefaults* defaults) {
          g_recordInstance = instance;
          g_recordDefaults = defaults;
        }
        ~RecordScope() {
          g_recordInstance = nullptr;
          g_recordDefaults = nullptr;
        }
      } record(child.get(), &found.defaults);
      child->SerializeBinary(stream);
    }
    if (!keep) return nullptr;
    parent.AddTail(child.get());  // running out of memory is caught below
    const std::uint32_t oid = child->GetOid();
    CReadOrder::largestKept = std::max(CReadOrder::largestKept, oid);
    if (listing.order != nullptr) {
      CReadOrder::Entry& entry = (*listing.order)[listing.at];
      entry.oid = oid;
      entry.resolves = found.resolvesEvery || child->HasInstanceSlots();
      listing.order = nullptr;
    }
    return child.release();
  } catch (const std::bad_alloc&) {
    throw CzARNPLError(ERR_CREATION);
  }
}

// The `children` child records of parent, kept in order.
[[gnu::noinline]] void ReadChildren(CInstance& parent, CDataStream& stream,
                                    std::uint32_t children) {
  ChildTypeCache cache;
  CChildListScope list(parent, cache);
  for (std::uint32_t i = 0; i < children; ++i) ReadChild(parent, stream, true, &cache);
}

// A record's head: oid, version, name, icon and the count of children. kOver: the name's copy
// may put bytes past its end, which what is put next overwrites.
template <bool kOver>
[[gnu::always_inline]] inline void PutRecordHead(unsigned char* head, std::uint32_t oid,
                                                 std::uint32_t version, const std::string& name,
                                                 int icon, std::uint32_t children) {
  StoreLittleEndian(oid, head);
  StoreLittleEndian(version, head + 4);
  StoreLittleEndian(static_cast<std::int32_t>(name.size()), head + 8);
  if constexpr (kOver)
    CopyNameOver(head + 12, name);
  else
    CopyName(head + 12, name);
  head += 12 + name.size();
  StoreLittleEndian(static_cast<std::int32_t>(icon), head);
  StoreLittleEndian(children, head + 4);
}

constexpr std::size_t kRecordHeadBytes = 5 * 4;

}  // namespace

// Each way on its own, so that a read does not save and restore the registers the write's
// path uses, which cost about 2% of a read.
void CInstance::SerializeBinary(CDataStream& stream) {
  if (stream.IsStoring())
    PutRecord(stream);
  else
    ReadRecord(stream);
}

// Most records have no children and no links, and are small: the type name before them, the
// head, the count and the values in one piece where the stream's buffer has room for them all,
// taken at once. Put here, before the general WriteRecord is entered at all, as most records
// take no other path.
[[gnu::noinline]] void CInstance::PutRecord(CDataStream& stream) {
  const std::string* const typeName = g_recordTypeName;
  if (GetCount() == 0 && !linked_ && !stream.IsRawStrings() && name_.size() <= kMostNameInRoom &&
      (typeName == nullptr || typeName->size() <= kMostNameInRoom)) {
    std::size_t room = 0;
    unsigned char* const start = stream.FreeWriteRoom(room);
    const std::size_t headAt = typeName != nullptr ? 4 + typeName->size() : 0;
    const std::size_t valuesAt = headAt + kRecordHeadBytes + name_.size() + 4;
    if (start != nullptr && room >= valuesAt + kNameSpill) {
      // Put in order, so that what a name's copy puts past its end is overwritten by what
      // follows it; none of it is stored unless the values fit too.
      if (typeName != nullptr) {
        StoreLittleEndian(static_cast<std::int32_t>(typeName->size()), start);
        CopyNameOver(start + 4, *typeName);
      }
      PutRecordHead<true>(start + headAt, oid_, version_, name_, icon_, 0);
      StoreLittleEndian(static_cast<std::uint32_t>(values_.size()), start + valuesAt - 4);
      unsigned char* const end =
          PutBinaryValues(values_.data(), values_.size(), start + valuesAt, start + room);
      if (end != nullptr) {
        g_recordTypeName = nullptr;
        stream.TakeFreeWriteRoom(static_cast<std::size_t>(end - start));
        return;
      }
    }
  }
  WriteRecord(stream);
}

// Any record but the small ones SerializeBinary puts itself.
void CInstance::WriteRecord(CDataStream& stream) {
  const std::string* const typeName = std::exchange(g_recordTypeName, nullptr);
  const bool headInRoom = !stream.IsRawStrings() && name_.size() <= kMostNameInRoom;
  if (typeName != nullptr) WriteName(stream, *typeName);
  // The head in one piece where the stream's buffer has room for it, else value by value.
  unsigned char* head =
      headInRoom ? stream.TakeWriteRoom(kRecordHeadBytes + name_.size()) : nullptr;
  if (head != nullptr) {
    PutRecordHead<false>(head, oid_, version_, name_, icon_,
                         static_cast<std::uint32_t>(GetCount()));
  } else {
    WriteDword(stream, oid_);
    WriteDword(stream, version_);
    stream.WriteString(name_);
    stream.WriteInt(icon_);
    WriteDword(stream, static_cast<std::uint32_t>(GetCount()));
  }
  POSITION ahead = GetHeadPosition();
  for (int i = 0; ahead != nullptr && i < kSiblingsAhead; ++i, ahead = ahead->next)
    PrefetchRecord(ahead);
  // What is written deeper than any reader goes could never be opened again. Every child
  // lies one level down, so the level is counted once for them all, before the first.
  std::optional<CRecordNestingScope> depth;
  if (GetHeadPosition() != nullptr) depth.emplace(g_recordDepth, ERR_INVALID_FILE_FORMAT);
  // The list's own nodes, walked from its head, need none of the checks of a given position.
  for (POSITION pos = GetHeadPosition(); pos; pos = pos->next) {
    CInstance* child = static_cast<CInstance*>(pos->data);
    if (ahead != nullptr) {
      PrefetchRecord(ahead);
      ahead = ahead->next;
    }
    // Every SerializeBinary writes its instance's record before anything else. One that fails
    // first must not leave the name to the next write, which may be of another tree.
    g_recordTypeName = &child->metaType_->GetTypeName();
    try {
      child->SerializeBinary(stream);
    } catch (...) {
      g_recordTypeName = nullptr;
      throw;
    }
  }
  depth.reset();
  // Only instances with links have instance-valued slots.
  const bool linked = linked_;
  if (!linked && WriteBinaryValuesInRoom(values_.data(), values_.size(), stream)) return;
  WriteDword(stream, static_cast<std::uint32_t>(values_.size()));
  for (int slot = 0; slot < GetSlotCount(); ++slot) {
    if (linked && IsInstanceSlot(slot))
      WriteDword(stream, GetSlotOid(slot));
    else
      zarn::SerializeBinary(values_[slot], stream);
  }
}

void CInstance::ReadRecord(CDataStream& stream) {
  // Every record but the outermost is read inside the outermost's types, which it opens here;
  // apart, so that no other record pays for the scope it does not open.
  if (g_recordTypes == nullptr) [[unlikely]] {
    CRecordTypesScope types;
    ReadRecord(stream);
    return;
  }
  // Taken before the children's reads replace it.
  const RecordDefaults* defaults = TakeRecordDefaults(this);
  std::uint32_t children = 0;
  if (!ReadHeadInPlace(stream, children)) {
    const std::uint32_t storedOid = stream.ReadDword();
    if (!IsValidOid(storedOid)) throw CzARNPLError(ERR_INVALID_FILE_FORMAT);
    TakeStoredOid(stream, storedOid);
    version_ = stream.ReadDword();
    stream.ReadString(name_);
    icon_ = stream.ReadInt();
    children = stream.ReadDword();
  }
  if (children != 0) ReadChildren(*this, stream, children);
  ReadValues(stream, defaults);
}

// The head as WriteRecord puts it in one piece, where the stream's buffer holds it whole and
// it reads without fault; else false, nothing read, and the general path reads it and reports.
// Inline in ReadRecord, its one caller, as every record read takes it.
[[gnu::always_inline]] inline bool CInstance::ReadHeadInPlace(CDataStream& stream,
                                                              std::uint32_t& children) {
  constexpr std::size_t kLengthEnd = 3 * 4;
  constexpr std::size_t kHeadBytes = 5 * 4;
  const unsigned char* head = stream.IsRawStrings() ? nullptr : stream.PeekBuffered(kLengthEnd);
  if (head == nullptr) return false;
  const std::uint32_t storedOid = LoadLittleEndian<std::uint32_t>(head);
  const std::int32_t length = LoadLittleEndian<std::int32_t>(head + 8);
  if (!IsValidOid(storedOid) || length < 0 || static_cast<std::size_t>(length) > kMostNameInRoom)
    return false;
  const auto nameBytes = static_cast<std::size_t>(length);
  head = stream.TakeBuffered(kHeadBytes + nameBytes);
  if (head == nullptr) return false;
  TakeStoredOid(stream, storedOid);
  version_ = LoadLittleEndian<std::uint32_t>(head + 4);
  // Appended to the emptied name: one copy into the room it has, where a string made whole and
  // moved in copies a short name twice, and assigning goes through the general replace.
  name_.clear();
  name_.append(reinterpret_cast<const char*>(head + kLengthEnd), nameBytes);
  head += kLengthEnd + nameBytes;
  icon_ = LoadLittleEndian<std::int32_t>(head);
  children = LoadLittleEndian<std::uint32_t>(head + 4);
  return true;
}

void CInstance::TakeStoredOid(const CDataStream& stream, std::uint32_t storedOid) {
  if (stream.IsImport()) {
    oldOid_ = storedOid;  // merged data keeps the oid given here
  } else {
    oid_ = storedOid;
    oldOid_ = 0;
  }
}

// Inline in ReadRecord, its one caller, as ReadHeadInPlace is.
[[gnu::always_inline]] inline void CInstance::ReadValues(CDataStream& stream,
                                                         const RecordDefaults* given) {
  const std::uint32_t slots = static_cast<std::uint32_t>(values_.size());
  const bool counted = g_recordTypes != nullptr ? g_recordTypes->CountsValues(stream)
                                                : VersionAtLeast(stream, 1, 0, 1);
  const std::uint32_t stored = counted ? stream.ReadDword() : slots;
  if (stored > slots) throw CzARNPLError(ERR_INVALID_FILE_FORMAT);
  // The defaults of slots an instance made for this read left without a value (type 0, which
  // no default has), looked up on the first such slot.
  thread_local std::vector<const CScriptValue*> defaults;
  const CScriptValue* const* known =
      given != nullptr && given->values.size() == slots ? given->values.data() : nullptr;
  auto defaultOf = [&](std::uint32_t slot) -> const CScriptValue& {
    if (known == nullptr) {
      defaults.resize(slots);
      if (metaType_->FindDefaultValues(defaults) != static_cast<int>(slots))
        throw CzARNPLError(ERR_CREATION);
      known = defaults.data();
    }
    return *known[slot];
  };
  const bool linked = !links_.empty();
  std::uint32_t slot = 0;
  if (known != nullptr && !linked)
    slot = ReadLeftSlotsInPlace(values_.data(), known, stored, stream);
  for (; slot < stored; ++slot) {
    const int index = static_cast<int>(slot);
    CScriptValue& value = values_[slot];
    // The two plain scalars most properties are read here; every other kind by its reader.
    int result = ERR_NONE;
    if (value.Type() == 0)
      result = ReadGivenWhole(value, defaultOf(slot).Type(), stream);
    else if (linked && IsInstanceSlot(index))
      SetSlotOid(index, stream.ReadDword());
    else if (value.Type() == SV_INTEGER)
      result = value.SetInteger(stream.ReadInt());
    else if (value.Type() == SV_REAL)
      result = value.SetReal(stream.ReadDouble());
    else
      zarn::SerializeBinary(value, stream);
    if (result != ERR_NONE) throw CzARNPLError(ERR_MEMORY);
  }
  // Slots the data predates keep their defaults, but a property instance cannot be made up.
  for (std::uint32_t slot = stored; slot < slots; ++slot) {
    if (IsInstanceSlot(static_cast<int>(slot))) throw CzARNPLError(ERR_INVALID_FILE_FORMAT);
    if (values_[slot].Type() == 0 && values_[slot].Copy(defaultOf(slot)) != ERR_NONE)
      throw CzARNPLError(ERR_CREATION);
  }
}

void CReadOrder::ReadListed(CInstance& root, CDataStream& stream, std::vector<Entry>& entries,
                            std::uint64_t bytes) {
  // Room for as many records as the bytes could hold spares the list's growth copies; past a
  // bound, which keeps a file of large values from reserving far more than it lists, the list
  // grows as it needs. A child record's least bytes: a type name of one character, then oid,
  // version, an empty name, icon and the counts of children and values.
  constexpr std::uint64_t kSmallestRecord = 4 + 1 + 6 * 4;
  constexpr std::uint64_t kMostRoom = std::uint64_t{1} << 20;
  entries.reserve(static_cast<std::size_t>(std::min(bytes / kSmallestRecord + 1, kMostRoom)));
  CReadOrderScope order(entries);
  entries.emplace_back(0, &root);
  root.SerializeBinary(stream);
  entries.front() = Entry::Of(root);
}

void CReadOrder::Relist(CInstance& subtree) {
  std::vector<Entry>* const entries = current;
  if (entries == nullptr) return;
  std::vector<Entry> below;
  VisitPreorder(subtree, [&](CInstance* instance) {
    if (instance != &subtree) below.push_back(Entry::Of(*instance));
  });
  assert(below.size() < entries->size());
  std::copy(below.begin(), below.end(), entries->end() - static_cast<std::ptrdiff_t>(below.size()));
}

CInstance* CInstance::CreateChildFromArchive(CDataStream& stream, bool keep) {
  CRecordTypesScope types;
  ChildTypeCache cache;
  CChildListScope list(*this, cache);
  return ReadChild(*this, stream, keep, &cache);
}

}  // namespace zarn
