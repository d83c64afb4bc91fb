// Storage of script values: allocation by type, typed setters, strings, deep copies, array
// elements with the growth of open arrays, predicates and the display text.
// Every one-dimensional array keeps one zero element past its count, so a CHAR array always
// has a NUL within reach even after a store over its last element or with a count of 0.
// The rows of a two-dimensional value are made on their first store: until then a row has its
// shape but no elements, and reads as zeros. All value blocks together stay within a fixed
// limit, so that one script cannot take the machine's memory.

#include "script/ScriptValue.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "base/zARNPLError.h"
#include "platform/Format.h"
#include "platform/OleDate.h"
#include "platform/SmallBlocks.h"
#include "script/ScriptValueStorage.h"

namespace zarn {
namespace {

using namespace value_storage;

ValueBlockAllocator g_allow = nullptr;

// The bytes of the value blocks now held, and those each thread has taken ahead of its
// values, against kValueMemoryLimit. Values come and go by the hundred thousand, and a locked
// add on one shared line for each would cost more than the value's own block.
std::atomic<std::size_t> g_valueBytes{0};

constexpr std::size_t kCreditBatch = std::size_t{64} * 1024;

// This thread's bytes taken ahead; they go back when the thread ends.
struct CValueCredit {
  std::size_t bytes = 0;
  ~CValueCredit() { g_valueBytes.fetch_sub(bytes, std::memory_order_relaxed); }
};
thread_local CValueCredit t_credit;

// TakeValueBytes where the credit does not cover the bytes.
[[gnu::noinline]] bool TakeValueBytesBeyondCredit(std::size_t bytes) {
  std::size_t& credit = t_credit.bytes;
  const std::size_t missing = bytes - credit;
  for (const std::size_t ahead : {kCreditBatch, std::size_t{0}}) {
    const std::size_t taken = missing + ahead;
    if (g_valueBytes.fetch_add(taken, std::memory_order_relaxed) + taken <= kValueMemoryLimit) {
      credit = ahead;
      return true;
    }
    g_valueBytes.fetch_sub(taken, std::memory_order_relaxed);
  }
  return false;
}

// Counts bytes against the limit; false when they would pass it. Ahead by a batch while the
// limit is far, and near it by just what is missing, so that one thread's script meets the
// limit at the same value as if every block were counted on its own. Inline, as nearly every
// block is taken from the credit.
[[gnu::always_inline]] inline bool TakeValueBytes(std::size_t bytes) {
  std::size_t& credit = t_credit.bytes;
  if (bytes <= credit) {
    credit -= bytes;
    return true;
  }
  return TakeValueBytesBeyondCredit(bytes);
}

void GiveValueBytes(std::size_t bytes) {
  std::size_t& credit = t_credit.bytes;
  credit += bytes;
  if (credit > 2 * kCreditBatch) [[unlikely]] {
    g_valueBytes.fetch_sub(credit - kCreditBatch, std::memory_order_relaxed);
    credit = kCreditBatch;
  }
}

// Zeroes the element of size bytes at `at`, which is mostly one character.
void ZeroElement(unsigned char* at, std::size_t size) {
  switch (size) {
    case 1: *at = 0; break;
    case 4: std::memset(at, 0, 4); break;
    case 8: std::memset(at, 0, 8); break;
    default: std::memset(at, 0, size); break;
  }
}

// Most payloads are short texts made and freed by the hundred thousand (a project's values):
// those come from the small-block free lists, larger ones from calloc, which can hand back
// zeroed pages without touching them. Without `zeroed`, only the last `size` bytes are zero.
[[gnu::always_inline]] inline void* ZeroedBlock(std::size_t bytes, std::size_t size,
                                                bool zeroed) {
  if (bytes > kLargestSmallBlock) {
    if (zeroed) return std::calloc(bytes, 1);
    void* block = std::malloc(bytes);
    if (block != nullptr) ZeroElement(static_cast<unsigned char*>(block) + bytes - size, size);
    return block;
  }
  try {
    void* block = AllocateSmallBlock(bytes);
    if (zeroed)
      std::memset(block, 0, bytes);
    else
      ZeroElement(static_cast<unsigned char*>(block) + bytes - size, size);
    return block;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// A zeroed block of count elements of size bytes, counted against the limit; null when it
// would pass the limit, is refused, or memory is exhausted. Without `zeroed` only the last
// element is zero.
[[gnu::always_inline]] inline void* NewBlock(std::size_t count, std::size_t size,
                                             bool zeroed = true) {
  if (size != 0 && count > kValueMemoryLimit / size) return nullptr;
  const std::size_t bytes = count * size;
  if (g_allow != nullptr && !g_allow(count, size)) return nullptr;
  if (!TakeValueBytes(bytes)) return nullptr;
  void* block = ZeroedBlock(bytes, size, zeroed || size == 0);
  if (block == nullptr) GiveValueBytes(bytes);
  return block;
}

// Frees a block of NewBlock with the count and size it was made with.
void FreeBlock(void* block, std::size_t count, std::size_t size) {
  if (block == nullptr) return;
  const std::size_t bytes = count * size;
  if (bytes > kLargestSmallBlock)
    std::free(block);
  else
    FreeSmallBlock(block, bytes);
  GiveValueBytes(bytes);
}

}  // namespace

std::size_t ValueMemoryInUse() {
  return g_valueBytes.load(std::memory_order_relaxed) - t_credit.bytes;
}

ValueBlockAllocator SetValueBlockAllocator(ValueBlockAllocator allocator) {
  return std::exchange(g_allow, allocator);
}

// --- Construction ------------------------------------------------------------------------

CScriptValue::CScriptValue(std::uint32_t type, std::uint32_t count, std::uint32_t rowLength) {
  std::memset(&payload_, 0, sizeof payload_);
  Allocate(type, count, rowLength);
}

CScriptValue::CScriptValue(const CScriptValue& other) {
  std::memset(&payload_, 0, sizeof payload_);
  if (other.type_ != 0) CopyInto(other);
}

CScriptValue::CScriptValue(CScriptValue&& other) noexcept {
  std::memset(&payload_, 0, sizeof payload_);
  Swap(other);
}

CScriptValue& CScriptValue::operator=(const CScriptValue& other) {
  if (this != &other) {
    if (other.type_ == 0) {
      Release();
    } else {
      Copy(other);
    }
  }
  return *this;
}

CScriptValue::~CScriptValue() { Release(); }

void CScriptValue::Swap(CScriptValue& other) noexcept {
  std::swap(type_, other.type_);
  std::swap(count_, other.count_);
  std::swap(capacity_, other.capacity_);
  std::swap(payload_, other.payload_);
}

bool CScriptValue::IsString() const {
  return (type_ & (SV_CHAR << SV_ARRAY_SHIFT)) && (type_ & SV_OPEN) &&
         !(type_ & SV_TWO_DIMENSIONS);
}

bool CScriptValue::IsStringArray() const {
  return (type_ & (SV_CHAR << SV_ARRAY_SHIFT)) && (type_ & SV_OPEN) &&
         (type_ & SV_TWO_DIMENSIONS);
}

bool CScriptValue::AllocateShape(std::uint32_t type, std::uint32_t count,
                                 std::uint32_t rowLength) {
  Release();
  type_ = type;
  count_ = count;
  switch (StorageOf(type)) {
    case Storage::None:
    case Storage::Scalar:
      return true;
    case Storage::Array:
      if (!MakeElements(count)) break;
      return true;
    case Storage::Rows: {
      if (count == 0) return true;
      CScriptValue* rows = NewRows(count);
      if (rows == nullptr) break;
      payload_.rows = rows;
      const std::uint32_t rowType = (type & SV_ARRAY_MASK) | (rowLength == 0 ? SV_OPEN : 0);
      for (std::uint32_t i = 0; i < count; ++i)
        rows[i].ShapeUnmade(rowType, rowLength != 0 ? rowLength : 1);
      return true;
    }
  }
  type_ = 0;
  count_ = 0;
  return false;
}

bool CScriptValue::AllocateToFill(std::uint32_t type, std::uint32_t count) {
  // A text over a value that holds no block, as a read's slots mostly are: nothing to free,
  // and every member is set below, so the general path's clearing is left out.
  if (type == SV_STRING && !HoldsBlock()) {
    void* block = NewBlock(std::size_t{count} + 1, 1, false);
    if (block == nullptr) {
      Forget();
      return false;
    }
    type_ = type;
    count_ = count;
    capacity_ = count;
    payload_.elements = block;
    return true;
  }
  return AllocateToFillGeneral(type, count);
}

bool CScriptValue::AllocateToFillGeneral(std::uint32_t type, std::uint32_t count) {
  Release();
  // Released, a text takes the short way.
  if (type == SV_STRING) return AllocateToFill(type, count);
  if (StorageOf(type) != Storage::Array) return false;
  const std::uint32_t element = ElementBit(type);
  void* block = NewBlock(std::size_t{count} + 1, ElementWidth(element), element == SV_DATE);
  if (block == nullptr) return false;
  type_ = type;
  count_ = count;
  capacity_ = count;
  payload_.elements = block;
  return true;
}

bool CScriptValue::MakeElements(std::uint32_t count) {
  const std::size_t width = ElementWidth(ElementBit(type_));
  void* block = NewBlock(std::size_t{count} + 1, width);
  if (block == nullptr) return false;
  FreeBlock(payload_.elements, std::size_t{capacity_} + 1, width);
  payload_.elements = block;
  capacity_ = count;
  return true;
}

void CScriptValue::ShapeUnmade(std::uint32_t type, std::uint32_t count) {
  Release();
  type_ = type;
  count_ = count;
}

CScriptValue* CScriptValue::NewRows(std::uint32_t count) {
  auto* rows = static_cast<CScriptValue*>(NewBlock(count, sizeof(CScriptValue)));
  if (rows != nullptr) {
    for (std::uint32_t i = 0; i < count; ++i) new (&rows[i]) CScriptValue();
  }
  return rows;
}

void CScriptValue::FreeRows(CScriptValue* rows, std::uint32_t count) {
  if (rows == nullptr) return;
  for (std::uint32_t i = 0; i < count; ++i) rows[i].~CScriptValue();
  FreeBlock(rows, count, sizeof(CScriptValue));
}

void CScriptValue::ReleaseBlock() {
  switch (StorageOf(type_)) {
    case Storage::Array:
      FreeBlock(payload_.elements, std::size_t{capacity_} + 1, ElementWidth(ElementBit(type_)));
      break;
    case Storage::Rows:
      FreeRows(payload_.rows, count_);
      break;
    default:
      break;
  }
}

int CScriptValue::SetType(std::uint32_t type, std::uint32_t count, std::uint32_t rowLength) {
  return Allocate(type, count, rowLength) ? ERR_NONE : ERR_MEMORY;
}

// --- Typed setters ---------------------------------------------------------------------------

int CScriptValue::SetScalar(std::uint32_t scalarType, std::uint32_t n, const void* element) {
  const std::size_t width = ElementWidth(scalarType);
  if (n == 0) {
    Release();
    type_ = scalarType;
    std::memcpy(&payload_, element, width);
    return ERR_NONE;
  }
  if (!Allocate(scalarType << SV_ARRAY_SHIFT, n, 0)) return ERR_MEMORY;
  std::memcpy(payload_.elements, element, width);
  return ERR_NONE;
}

int CScriptValue::SetChar(char v, std::uint32_t n) { return SetScalar(SV_CHAR, n, &v); }

int CScriptValue::SetOid(void* handle, std::uint32_t n) { return SetScalar(SV_OID, n, &handle); }
int CScriptValue::SetPos(void* handle, std::uint32_t n) { return SetScalar(SV_POS, n, &handle); }

int CScriptValue::SetDate(const DateRecord& record, std::uint32_t n) {
  const DateRecord copy = record;  // the record may live inside this value
  return SetScalar(SV_DATE, n, &copy);
}

std::uint32_t CScriptValue::SetString(const char* text, char terminator, char escape) {
  if (text == nullptr) text = "";
  // First pass: how many characters are kept and where the text ends.
  std::size_t kept = 0;
  const char* p = text;
  while (*p != '\0' && *p != terminator) {
    if (escape != '\0' && *p == escape) {
      ++p;
      if (*p == '\0') break;  // an escape at the very end escapes nothing
    }
    ++kept;
    ++p;
  }
  const std::size_t consumed = static_cast<std::size_t>(p - text);
  // The source may be this value's own characters: build aside, then take it over.
  CScriptValue built;
  if (kept >= UINT32_MAX || !built.Allocate(SV_STRING, static_cast<std::uint32_t>(kept + 1), 0)) {
    Release();
    return static_cast<std::uint32_t>(consumed);
  }
  char* out = static_cast<char*>(built.payload_.elements);
  for (p = text; *p != '\0' && *p != terminator; ++p) {
    if (escape != '\0' && *p == escape) {
      ++p;
      if (*p == '\0') break;
    }
    *out++ = *p;
  }
  Release();
  Swap(built);
  return static_cast<std::uint32_t>(consumed);
}

// --- Scalar payloads -------------------------------------------------------------------------

char CScriptValue::GetChar() const {
  return type_ == SV_CHAR ? static_cast<char>(payload_.character) : '\0';
}
void* CScriptValue::GetOid() const { return type_ == SV_OID ? payload_.handle : nullptr; }
void* CScriptValue::GetPos() const { return type_ == SV_POS ? payload_.handle : nullptr; }
DateRecord CScriptValue::GetDate() const {
  return type_ == SV_DATE ? payload_.date : DateRecord{0.0, kDateValid};
}
DateRecord* CScriptValue::GetDateRecord() { return type_ == SV_DATE ? &payload_.date : nullptr; }

const char* CScriptValue::GetString() const {
  const char* chars = Chars();
  return chars != nullptr ? chars : "";
}

// --- Raw elements ----------------------------------------------------------------------------

namespace {

template <class T>
T* ArrayOf(std::uint32_t type, std::uint32_t element, void* elements) {
  return StorageOf(type) == Storage::Array && ElementBit(type) == element
             ? static_cast<T*>(elements)
             : nullptr;
}

}  // namespace

std::int32_t* CScriptValue::Integers() {
  return ArrayOf<std::int32_t>(type_, SV_INTEGER, payload_.elements);
}
const std::int32_t* CScriptValue::Integers() const {
  return ArrayOf<std::int32_t>(type_, SV_INTEGER, payload_.elements);
}
double* CScriptValue::Reals() { return ArrayOf<double>(type_, SV_REAL, payload_.elements); }
const double* CScriptValue::Reals() const {
  return ArrayOf<double>(type_, SV_REAL, payload_.elements);
}
char* CScriptValue::Chars() { return ArrayOf<char>(type_, SV_CHAR, payload_.elements); }
const char* CScriptValue::ArrayChars() const {
  return ArrayOf<char>(type_, SV_CHAR, payload_.elements);
}
std::uint8_t* CScriptValue::Bools() {
  return ArrayOf<std::uint8_t>(type_, SV_BOOL, payload_.elements);
}
const std::uint8_t* CScriptValue::Bools() const {
  return ArrayOf<std::uint8_t>(type_, SV_BOOL, payload_.elements);
}
DateRecord* CScriptValue::Dates() {
  return ArrayOf<DateRecord>(type_, SV_DATE, payload_.elements);
}
const DateRecord* CScriptValue::Dates() const {
  return ArrayOf<DateRecord>(type_, SV_DATE, payload_.elements);
}

void** CScriptValue::Handles() {
  void** oids = ArrayOf<void*>(type_, SV_OID, payload_.elements);
  return oids ? oids : ArrayOf<void*>(type_, SV_POS, payload_.elements);
}

void* const* CScriptValue::Handles() const { return const_cast<CScriptValue*>(this)->Handles(); }

const CScriptValue* CScriptValue::Row(std::uint32_t index) const {
  return StorageOf(type_) == Storage::Rows && index < count_ ? &payload_.rows[index] : nullptr;
}

// --- Copying ---------------------------------------------------------------------------------

// Copies into this value, which has no payload yet.
int CScriptValue::CopyInto(const CScriptValue& source) {
  switch (StorageOf(source.type_)) {
    case Storage::None:
    case Storage::Scalar:
      type_ = source.type_;
      count_ = source.count_;
      payload_ = source.payload_;
      return ERR_NONE;
    case Storage::Array: {
      // A copy standing on its own has its elements, made or not in the source.
      if (!Allocate(source.type_, source.count_, 0)) return ERR_MEMORY;
      const std::size_t width = ElementWidth(ElementBit(type_));
      if (source.payload_.elements != nullptr)
        std::memcpy(payload_.elements, source.payload_.elements, std::size_t{count_} * width);
      return ERR_NONE;
    }
    case Storage::Rows: {
      if (!Allocate(source.type_, source.count_, 1)) return ERR_MEMORY;
      for (std::uint32_t i = 0; i < count_; ++i) {
        const CScriptValue& row = source.payload_.rows[i];
        if (row.payload_.elements == nullptr) {
          payload_.rows[i].ShapeUnmade(row.type_, row.count_);
        } else if (int error = payload_.rows[i].Copy(row)) {
          Release();
          return error;
        }
      }
      return ERR_NONE;
    }
  }
  return ERR_NONE;
}

int CScriptValue::CopyBlock(const CScriptValue& source) {
  if (source.type_ == 0) return ERR_ASSIGN_TO_INVALID;
  if (&source == this) return ERR_NONE;
  // Built aside, as the source may be one of this value's own rows.
  CScriptValue copy;
  if (int error = copy.CopyInto(source)) return error;
  Release();
  Swap(copy);
  return ERR_NONE;
}

// The rest of SameShape for two-dimensional values: the first rows' counts, unless both open.
bool CScriptValue::SameRows(const CScriptValue& other) const {
  if (StorageOf(type_) == Storage::Rows) {
    const CScriptValue* a = Row(0);
    const CScriptValue* b = other.Row(0);
    const bool bothOpen = a && b && (a->type_ & SV_OPEN) && (b->type_ & SV_OPEN);
    if (a && b && !bothOpen && a->count_ != b->count_) return false;
  }
  return true;
}

int CScriptValue::Assign(const CScriptValue& source) {
  if (IsUnknown() || source.IsUnknown()) return ERR_NONE;
  if (!SameShape(source)) return ERR_TYPE_MISMATCH;
  return Copy(source);
}

// Both sides have their elements: only the rows of two-dimensional values may lack them, and
// those are never operands.
bool CScriptValue::Append(const CScriptValue& other) {
  if (StorageOf(type_) != Storage::Array || StorageOf(other.type_) != Storage::Array ||
      ElementBit(type_) != ElementBit(other.type_))
    return false;
  const std::uint32_t element = ElementBit(type_);
  const std::size_t width = ElementWidth(element);
  std::size_t kept = count_;
  if (element == SV_CHAR && kept > 0 && static_cast<const char*>(payload_.elements)[kept - 1] == 0)
    --kept;
  const std::size_t total = kept + other.count_;
  if (total >= UINT32_MAX) return false;
  if (total <= capacity_) {
    char* elements = static_cast<char*>(payload_.elements);
    std::memmove(elements + kept * width, other.payload_.elements,
                 std::size_t{other.count_} * width);
    // A dropped NUL past the new end, kept zero like the rest of the block.
    if (total < count_) std::memset(elements + total * width, 0, (count_ - total) * width);
    count_ = static_cast<std::uint32_t>(total);
    return true;
  }
  const std::size_t capacity = std::min<std::size_t>(total + total / 2, UINT32_MAX - 1);
  void* block = NewBlock(capacity + 1, width);
  if (block == nullptr) return false;
  std::memcpy(block, payload_.elements, kept * width);
  std::memcpy(static_cast<char*>(block) + kept * width, other.payload_.elements,
              std::size_t{other.count_} * width);
  FreeBlock(payload_.elements, std::size_t{capacity_} + 1, width);
  payload_.elements = block;
  count_ = static_cast<std::uint32_t>(total);
  capacity_ = static_cast<std::uint32_t>(capacity);
  return true;
}

void CScriptValue::FreshRowShape(std::uint32_t& type, std::uint32_t& count) const {
  if (const CScriptValue* first = Row(0)) {
    type = first->type_;
    count = (type & SV_OPEN) ? 1 : first->count_;
  } else {
    type = (type_ & SV_ARRAY_MASK) | SV_OPEN;
    count = 1;
  }
}

bool CScriptValue::Resize(std::uint32_t n) {
  const std::uint32_t kept = n < count_ ? n : count_;
  switch (StorageOf(type_)) {
    case Storage::Array: {
      const std::size_t width = ElementWidth(ElementBit(type_));
      void* block = NewBlock(std::size_t{n} + 1, width);
      if (block == nullptr) return false;
      if (payload_.elements != nullptr) std::memcpy(block, payload_.elements, kept * width);
      FreeBlock(payload_.elements, std::size_t{capacity_} + 1, width);
      payload_.elements = block;
      count_ = n;
      capacity_ = n;
      return true;
    }
    case Storage::Rows: {
      std::uint32_t rowType = 0, rowCount = 0;
      FreshRowShape(rowType, rowCount);
      CScriptValue* rows = nullptr;
      if (n > 0) {
        rows = NewRows(n);
        if (rows == nullptr) return false;
        for (std::uint32_t i = kept; i < n; ++i) rows[i].ShapeUnmade(rowType, rowCount);
      }
      for (std::uint32_t i = 0; i < kept; ++i) rows[i].Swap(payload_.rows[i]);
      const std::uint32_t type = type_;
      Release();
      type_ = type;
      count_ = n;
      payload_.rows = rows;
      return true;
    }
    default:
      return false;
  }
}

// --- Element reads ---------------------------------------------------------------------------

// 0 with the element's address (null past the end of an open array, which reads as zero),
// 8 past the end otherwise, 13 when this is no one-dimensional array of an accepted type.
int CScriptValue::CheckRead(std::uint32_t accepted, std::uint32_t index,
                            const void*& element) const {
  if (StorageOf(type_) != Storage::Array || !(ElementBit(type_) & accepted))
    return ERR_TYPE_MISMATCH;
  if (index < count_) {
    // An unmade row reads as zeros.
    element = payload_.elements == nullptr
                  ? nullptr
                  : static_cast<const char*>(payload_.elements) +
                        std::size_t{index} * ElementWidth(ElementBit(type_));
    return ERR_NONE;
  }
  if ((type_ & SV_OPEN) && index <= kMaxOpenIndex) {
    element = nullptr;
    return ERR_NONE;
  }
  return ERR_INDEX_OUT_OF_RANGE;
}

int CScriptValue::GetIntegerElement(std::int32_t& out, std::uint32_t index) const {
  if (IsUnknown()) return ERR_NONE;
  const void* element = nullptr;
  if (int error = CheckRead(SV_INTEGER, index, element)) return error;
  out = element ? *static_cast<const std::int32_t*>(element) : 0;
  return ERR_NONE;
}

int CScriptValue::GetRealElement(double& out, std::uint32_t index) const {
  if (IsUnknown()) return ERR_NONE;
  const void* element = nullptr;
  if (int error = CheckRead(SV_REAL, index, element)) return error;
  out = element ? *static_cast<const double*>(element) : 0.0;
  return ERR_NONE;
}

int CScriptValue::GetCharElement(char& out, std::uint32_t index) const {
  if (IsUnknown()) return ERR_NONE;
  const void* element = nullptr;
  if (int error = CheckRead(SV_CHAR | SV_BOOL, index, element)) return error;
  char c = element ? *static_cast<const char*>(element) : '\0';
  if (ElementBit(type_) == SV_BOOL) c = c != 0 ? 1 : 0;
  out = c;
  return ERR_NONE;
}

int CScriptValue::GetPointerElement(void*& out, std::uint32_t index) const {
  if (IsUnknown()) return ERR_NONE;
  const void* element = nullptr;
  if (int error = CheckRead(SV_OID | SV_POS, index, element)) return error;
  out = element ? *static_cast<void* const*>(element) : nullptr;
  return ERR_NONE;
}

int CScriptValue::GetDateElement(DateRecord& out, std::uint32_t index) const {
  if (IsUnknown()) return ERR_NONE;
  const void* element = nullptr;
  if (int error = CheckRead(SV_DATE, index, element)) return error;
  out = element ? *static_cast<const DateRecord*>(element) : DateRecord{0.0, kDateValid};
  return ERR_NONE;
}

int CScriptValue::GetElement(CScriptValue& out, std::uint32_t index) const {
  if (IsUnknown()) return ERR_NONE;
  const void* element = nullptr;
  const std::uint32_t scalar = ElementBit(type_);
  if (int error = CheckRead(SV_SCALAR_MASK, index, element)) return error;
  // Read before `out` is re-typed: it may be this value itself.
  unsigned char bytes[sizeof(DateRecord)] = {};
  if (element != nullptr) std::memcpy(bytes, element, ElementWidth(scalar));
  if (scalar == SV_BOOL) bytes[0] = bytes[0] != 0 ? 1 : 0;
  return out.SetScalar(scalar, 0, bytes);
}

// Read where the row stands; past the end of an open value, from a fresh row that is never
// made.
int CScriptValue::GetElement(CScriptValue& out, std::uint32_t row, std::uint32_t column) const {
  if (IsUnknown()) return ERR_NONE;
  if (StorageOf(type_) != Storage::Rows) return ERR_TYPE_MISMATCH;
  if (row < count_) return payload_.rows[row].GetElement(out, column);
  if (!(type_ & SV_OPEN) || row > kMaxOpenIndex) return ERR_INDEX_OUT_OF_RANGE;
  std::uint32_t rowType = 0, rowCount = 0;
  FreshRowShape(rowType, rowCount);
  CScriptValue fresh;
  fresh.ShapeUnmade(rowType, rowCount);
  return fresh.GetElement(out, column);
}

int CScriptValue::GetRow(CScriptValue& out, std::uint32_t index) const {
  if (IsUnknown()) return ERR_NONE;
  if (StorageOf(type_) != Storage::Rows) return ERR_TYPE_MISMATCH;
  CScriptValue row;
  if (index < count_) {
    if (int error = row.Copy(payload_.rows[index])) return error;
  } else if ((type_ & SV_OPEN) && index <= kMaxOpenIndex) {
    std::uint32_t rowType = 0, rowCount = 0;
    FreshRowShape(rowType, rowCount);
    if (!row.Allocate(rowType, rowCount, 0)) return ERR_MEMORY;
  } else {
    return ERR_INDEX_OUT_OF_RANGE;
  }
  out = std::move(row);
  return ERR_NONE;
}

// --- Element stores --------------------------------------------------------------------------

int CScriptValue::SetElement(const CScriptValue& value, std::uint32_t index) {
  if (IsUnknown() || value.IsUnknown()) return ERR_NONE;
  const bool grows = index >= count_;
  switch (StorageOf(type_)) {
    case Storage::Array: {
      const std::uint32_t scalar = ElementBit(type_);
      if (value.type_ != scalar) return ERR_TYPE_MISMATCH;
      if (grows) {
        if (!(type_ & SV_OPEN) || index > kMaxOpenIndex) return ERR_INDEX_OUT_OF_RANGE;
        if (!Resize(index + 1)) return ERR_MEMORY;
      } else if (payload_.elements == nullptr && !MakeElements(count_)) {
        return ERR_MEMORY;  // the first store into an unmade row
      }
      void* element = static_cast<char*>(payload_.elements) +
                      std::size_t{index} * ElementWidth(scalar);
      std::memcpy(element, &value.payload_, ElementWidth(scalar));
      if (scalar == SV_BOOL) *static_cast<std::uint8_t*>(element) = value.payload_.boolean != 0;
      return ERR_NONE;
    }
    case Storage::Rows: {
      if (!grows) {
        if (!payload_.rows[index].SameShape(value)) return ERR_TYPE_MISMATCH;
        return payload_.rows[index].Copy(value);
      }
      if (!(type_ & SV_OPEN) || index > kMaxOpenIndex) return ERR_INDEX_OUT_OF_RANGE;
      CScriptValue row;
      std::uint32_t rowType = 0, rowCount = 0;
      FreshRowShape(rowType, rowCount);
      if (!row.Allocate(rowType, rowCount, 0)) return ERR_MEMORY;
      if (!row.SameShape(value)) return ERR_TYPE_MISMATCH;
      // Copied before the rows move: the value may be one of them.
      if (int error = row.Copy(value)) return error;
      if (!Resize(index + 1)) return ERR_MEMORY;
      payload_.rows[index].Swap(row);
      return ERR_NONE;
    }
    default:
      return ERR_TYPE_MISMATCH;
  }
}

int CScriptValue::SetRowElement(const CScriptValue& value, std::uint32_t row,
                                std::uint32_t column) {
  if (IsUnknown() || value.IsUnknown()) return ERR_NONE;
  if (StorageOf(type_) != Storage::Rows) return ERR_TYPE_MISMATCH;
  if (row < count_) return payload_.rows[row].SetElement(value, column);
  if (!(type_ & SV_OPEN) || row > kMaxOpenIndex) return ERR_INDEX_OUT_OF_RANGE;
  // The new row is filled aside, so a failed store grows nothing.
  CScriptValue line;
  std::uint32_t rowType = 0, rowCount = 0;
  FreshRowShape(rowType, rowCount);
  if (!line.Allocate(rowType, rowCount, 0)) return ERR_MEMORY;
  if (int error = line.SetElement(value, column)) return error;
  if (!Resize(row + 1)) return ERR_MEMORY;
  payload_.rows[row].Swap(line);
  return ERR_NONE;
}

// --- Predicates ------------------------------------------------------------------------------

bool CScriptValue::IsNegative() const {
  switch (type_) {
    case SV_INTEGER: return payload_.integer < 0;
    case SV_CHAR: return payload_.character < 0;
    case SV_REAL: return payload_.real < 0.0;
    default: return false;
  }
}

bool CScriptValue::Exceeds(const CScriptValue& other) const {
  if (type_ != other.type_) return false;
  switch (type_) {
    case SV_INTEGER: return payload_.integer > other.payload_.integer;
    case SV_CHAR: return payload_.character > other.payload_.character;
    case SV_REAL: return payload_.real > other.payload_.real;
    case SV_DATE:
      return payload_.date.status == kDateValid && other.payload_.date.status == kDateValid &&
             OleDateToLinear(payload_.date.date) > OleDateToLinear(other.payload_.date.date);
    default: return false;
  }
}

// --- Display text ----------------------------------------------------------------------------

void CScriptValue::ToString(std::string& out) const {
  out.clear();
  if (IsString()) {
    const char* chars = GetString();
    out.assign(chars, strnlen(chars, std::size_t{count_} + 1));
    return;
  }
  switch (type_) {
    case SV_INTEGER: out = Format("%li", payload_.integer); break;
    case SV_REAL: out = Format("%lf", payload_.real); break;
    // A NUL character has no text.
    case SV_CHAR:
      if (payload_.character != 0) out.assign(1, static_cast<char>(payload_.character));
      break;
    case SV_OID:
      out = Format("%016I64X", static_cast<unsigned long long>(
                                   reinterpret_cast<std::uintptr_t>(payload_.handle)));
      break;
    case SV_BOOL: out = payload_.boolean != 0 ? "true" : "false"; break;
    case SV_DATE:
      if (payload_.date.status == kDateInvalid) {
        out = "Invalid DateTime";
      } else if (payload_.date.status == kDateValid) {
        out = OleDateDisplayText(payload_.date.date);
      }
      break;
    case SV_POS: out = "position iterator"; break;
    default: break;
  }
}

std::string CScriptValue::ToString() const {
  std::string text;
  ToString(text);
  return text;
}

}  // namespace zarn
