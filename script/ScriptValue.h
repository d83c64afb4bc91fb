// CScriptValue: the tagged value of ZARN-PL (type bits, count, owned payload), used for every
// variable, literal, expression result, builtin argument and stored property value.
// Storage, typing, copying and elements live in ScriptValue.cpp, the operators in
// ScriptValueOperators.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace zarn {

// Type bits. A scalar has one bit of the low byte; an array has the element's bit shifted
// left by 8 and a low byte of 0.
inline constexpr std::uint32_t SV_INTEGER = 0x1;
inline constexpr std::uint32_t SV_REAL = 0x2;
inline constexpr std::uint32_t SV_CHAR = 0x4;
inline constexpr std::uint32_t SV_OID = 0x8;
inline constexpr std::uint32_t SV_DATE = 0x10;
inline constexpr std::uint32_t SV_POS = 0x20;
inline constexpr std::uint32_t SV_BOOL = 0x40;
inline constexpr std::uint32_t SV_SCALAR_MASK = 0xFF;
inline constexpr std::uint32_t SV_ARRAY_SHIFT = 8;
inline constexpr std::uint32_t SV_ARRAY_MASK = 0xFF00;
// The array reads zero past its end and grows when stored past its end, both up to
// index kMaxOpenIndex.
inline constexpr std::uint32_t SV_OPEN = 0x10000;
inline constexpr std::uint32_t SV_TWO_DIMENSIONS = 0x20000;
inline constexpr std::uint32_t SV_PROCEDURE = 0x40000;
inline constexpr std::uint32_t SV_FUNCTION = 0x80000;
// Check mode only: a value whose type is known only when the code runs; it matches every
// type, and operations on it do nothing.
inline constexpr std::uint32_t SV_UNKNOWN = 0x100000;
inline constexpr std::uint32_t SV_STRING = SV_OPEN | (SV_CHAR << SV_ARRAY_SHIFT);

inline constexpr std::uint32_t kMaxOpenIndex = 65535;

// The most that the payloads of all values together may hold; an allocation past it fails as
// memory exhaustion does.
inline constexpr std::size_t kValueMemoryLimit = std::size_t{1} << 30;

// An OLE Automation date with its status: the DATE payload and each DATE array element.
// All bytes zero is a valid date 0.0.
struct DateRecord {
  double date;
  std::int32_t status;
};

inline constexpr std::int32_t kDateValid = 0;
inline constexpr std::int32_t kDateInvalid = 1;
inline constexpr std::int32_t kDateNull = 2;

// The value itself. OID and POS payloads are opaque handles owned elsewhere; the value never
// looks behind them. Element and row pointers handed out are stale after any store, growth
// or re-typing. Operations return error numbers (0 for success) and never throw.
class CScriptValue {
 public:
  // No type; inline, as property tables and instances make them by the thousand.
  CScriptValue() { std::memset(&payload_, 0, sizeof payload_); }
  // A value of that shape (see Allocate); left without a type when memory is exhausted.
  explicit CScriptValue(std::uint32_t type, std::uint32_t count = 0, std::uint32_t rowLength = 0);
  CScriptValue(const CScriptValue& other);
  CScriptValue(CScriptValue&& other) noexcept;
  CScriptValue& operator=(const CScriptValue& other);
  CScriptValue& operator=(CScriptValue&& other) noexcept {
    if (this != &other) {
      Release();
      type_ = other.type_;
      count_ = other.count_;
      capacity_ = other.capacity_;
      payload_ = other.payload_;
      other.Forget();
    }
    return *this;
  }
  virtual ~CScriptValue();

  // --- Shape -------------------------------------------------------------------------------

  std::uint32_t Type() const { return type_; }
  // Elements of an array, rows of a two-dimensional value, length + 1 of a string, the
  // declaration's token position of a PROCEDURE or FUNCTION, 0 for a scalar.
  std::uint32_t Count() const { return count_; }
  bool IsUnknown() const { return (type_ & SV_UNKNOWN) != 0; }
  bool IsString() const;
  bool IsStringArray() const;

  // Set by construction; the parser clears it on a FUNCTION's result holder and a checked
  // RETURN with a value sets it again.
  bool Returned() const { return returned_ != 0; }
  void SetReturned(bool returned) { returned_ = returned ? 1 : 0; }

  // Releases the payload, then gives the value the shape: a two-dimensional value gets
  // `count` rows of `rowLength` elements (open rows of 1 element when rowLength is 0); a
  // payload starts zeroed (dates valid 0.0, handles null). False when memory is exhausted;
  // the value is then left without a type.
  bool Allocate(std::uint32_t type, std::uint32_t count, std::uint32_t rowLength) {
    // A scalar over a value that holds no block, as every call's parameters are reset.
    if ((type & ~SV_SCALAR_MASK) == 0 && !HoldsBlock()) {
      Forget();
      type_ = type;
      count_ = count;
      return true;
    }
    return AllocateShape(type, count, rowLength);
  }
  // Allocate for a one-dimensional array whose `count` elements the caller then sets, every
  // one of them, before anything reads the value: they are left unset (but for DATE elements,
  // whose padding would differ), so a reader that fills the block need not zero it first. The
  // element past the last is zero as always. False without memory (no type then) or when the
  // type is no such array.
  bool AllocateToFill(std::uint32_t type, std::uint32_t count);
  // Frees the payload and leaves the value without a type.
  void Release() {
    if (HoldsBlock()) ReleaseBlock();
    Forget();
  }
  // Allocate as a result: 0, or 1 when memory is exhausted.
  int SetType(std::uint32_t type, std::uint32_t count, std::uint32_t rowLength);

  // --- Typed setters: n = 0 makes a scalar, n > 0 a fixed array with the value in element 0.
  // Each returns 0, or 1 when memory is exhausted.

  // Kept inline in the interpreter's assignment loops, where a call costs as much as the store;
  // not forced in unoptimised builds, whose every inlined copy would keep its own stack slots
  // and make each level of a script's recursion take more of the stack.
#ifdef __OPTIMIZE__
  [[gnu::always_inline]]
#endif
  int SetInteger(std::int32_t v, std::uint32_t n = 0) {
    if (n != 0 || HoldsBlock()) return SetScalar(SV_INTEGER, n, &v);
    Forget();
    type_ = SV_INTEGER;
    payload_.integer = v;
    return 0;
  }
  int SetReal(double v, std::uint32_t n = 0) {
    if (n != 0 || HoldsBlock()) return SetScalar(SV_REAL, n, &v);
    Forget();
    type_ = SV_REAL;
    payload_.real = v;
    return 0;
  }
  // SetInteger, SetReal and SetBool over a value whose type is INTEGER, REAL or BOOL now, and
  // so holds no block: inline whole in the interpreter's scalar stores.
#ifdef __OPTIMIZE__
  [[gnu::always_inline]]
#endif
  void SetPlainScalar(std::uint32_t type, std::int32_t integer, double real) {
    count_ = 0;
    capacity_ = 0;
    std::memset(&payload_, 0, sizeof payload_);
    type_ = type;
    if (type == SV_REAL) payload_.real = real;
    else if (type == SV_INTEGER) payload_.integer = integer;
    else payload_.boolean = integer != 0 ? 1 : 0;
  }
  int SetChar(char v, std::uint32_t n = 0);
  int SetBool(bool v, std::uint32_t n = 0) {
    const std::uint8_t byte = v ? 1 : 0;
    if (n != 0 || HoldsBlock()) return SetScalar(SV_BOOL, n, &byte);
    Forget();
    type_ = SV_BOOL;
    payload_.boolean = byte;
    return 0;
  }
  int SetOid(void* handle, std::uint32_t n = 0);
  int SetPos(void* handle, std::uint32_t n = 0);
  int SetDate(const DateRecord& record, std::uint32_t n = 0);

  // Makes the value the string of `text` up to `terminator` (or the end of the text). With a
  // nonzero `escape`, each escape character is dropped and the next one kept as it stands,
  // the terminator included. The end of the text (a NUL) always ends it. Returns the number
  // of bytes read before the terminator. Without memory the value is left without a type.
  std::uint32_t SetString(const char* text, char terminator = '\0', char escape = '\0');

  // --- Scalar payloads: the value when the type matches, else zero, null or empty.

  std::int32_t GetInteger() const { return type_ == SV_INTEGER ? payload_.integer : 0; }
  double GetReal() const { return type_ == SV_REAL ? payload_.real : 0.0; }
  char GetChar() const;
  bool GetBool() const { return type_ == SV_BOOL && payload_.boolean != 0; }
  void* GetOid() const;
  void* GetPos() const;
  DateRecord GetDate() const;
  // The record of a DATE scalar, which builtins may change in place; null for other types.
  DateRecord* GetDateRecord();
  // The characters of a one-dimensional CHAR array (strings included), always followed by a
  // NUL within reach; "" for other types.
  const char* GetString() const;

  // --- Copying

  // A deep copy of type, count and payload. 20 when `source` has no type; 1 without memory.
  int Copy(const CScriptValue& source) {
    if (!HoldsBlock() && source.type_ != 0 && !source.HoldsBlock()) {
      type_ = source.type_;
      count_ = source.count_;
      payload_ = source.payload_;
      return 0;
    }
    return CopyBlock(source);
  }
  // The whole-variable assignment: 13 when the shapes differ, 0 without copying when either
  // is unknown, else Copy.
  int Assign(const CScriptValue& source);
  // Appends the elements of `other`, a one-dimensional array of the same element type; a
  // trailing NUL of this CHAR array is dropped first, so two strings make one. The block grows
  // ahead of the count, so appending again and again copies each element a bounded number of
  // times. False without memory or when the two are no such arrays.
  bool Append(const CScriptValue& other);
  // n elements (or rows), keeping the first min(count, n); new elements are zero, new rows
  // fresh rows of row 0's shape. False without memory or when this is no array.
  bool Resize(std::uint32_t n);

  // --- Elements. An index past the end reads zero in an open array up to kMaxOpenIndex and
  // gives 8 otherwise. An unknown value returns 0 and leaves `out` as it was; a value of
  // another shape gives 13.

  int GetIntegerElement(std::int32_t& out, std::uint32_t index) const;
  int GetRealElement(double& out, std::uint32_t index) const;
  // CHAR and BOOL elements.
  int GetCharElement(char& out, std::uint32_t index) const;
  // OID and POS elements.
  int GetPointerElement(void*& out, std::uint32_t index) const;
  int GetDateElement(DateRecord& out, std::uint32_t index) const;
  // Element `index` of a one-dimensional array as a scalar of the element type.
  int GetElement(CScriptValue& out, std::uint32_t index) const;
  // Element `column` of row `row` of a two-dimensional value as a scalar.
  int GetElement(CScriptValue& out, std::uint32_t row, std::uint32_t column) const;
  // A copy of row `index`; past the end of an open value a fresh row of row 0's shape.
  int GetRow(CScriptValue& out, std::uint32_t index) const;
  // Row `index` itself, or null past the end or when this has no rows. A row is made on its
  // first store: before, it has its shape but no elements (its raw elements are null), and
  // its element reads give zeros.
  const CScriptValue* Row(std::uint32_t index) const;
  // Inline element access of the interpreter's decoded expressions, for one-dimensional arrays
  // (and rows) whose elements are `scalar`, an INTEGER or REAL held as T. ReadElement reads
  // as GetElement does (zero in an unmade row and past the end of an open array up to
  // kMaxOpenIndex); WriteElement stores within the made elements only. Both are false, with
  // nothing done, wherever else: GetElement and SetElement then say what holds.
  template <class T>
  bool ReadElement(std::uint32_t scalar, std::uint32_t index, T& out) const {
    if ((type_ & ~SV_OPEN) != (scalar << SV_ARRAY_SHIFT)) return false;
    if (index < count_) {
      out = payload_.elements != nullptr ? static_cast<const T*>(payload_.elements)[index] : T{};
      return true;
    }
    if (!(type_ & SV_OPEN) || index > kMaxOpenIndex) return false;
    out = T{};
    return true;
  }
  template <class T>
  bool WriteElement(std::uint32_t scalar, std::uint32_t index, T value) {
    if ((type_ & ~SV_OPEN) != (scalar << SV_ARRAY_SHIFT) || index >= count_ ||
        payload_.elements == nullptr) {
      return false;
    }
    static_cast<T*>(payload_.elements)[index] = value;
    return true;
  }
  // Row `index` of a two-dimensional array, inline; null past its end and for other values.
  const CScriptValue* RowAt(std::uint32_t index) const {
    const bool rows = (type_ & SV_TWO_DIMENSIONS) && (type_ & SV_ARRAY_MASK) &&
                      !(type_ & (SV_UNKNOWN | SV_PROCEDURE | SV_FUNCTION));
    return rows && index < count_ ? &payload_.rows[index] : nullptr;
  }
  CScriptValue* RowAt(std::uint32_t index) {
    return const_cast<CScriptValue*>(static_cast<const CScriptValue&>(*this).RowAt(index));
  }

  // Stores into element `index` (a whole row of a two-dimensional value, which `value` must
  // match in shape). `value` must carry the element's type bit. Past the end an open array
  // grows to index + 1. 0, 1, 8 or 13; nothing is stored when either side is unknown or on
  // an error.
  int SetElement(const CScriptValue& value, std::uint32_t index);
  // Stores into column `column` of row `row` of a two-dimensional value (13 otherwise),
  // growing an open value's rows as SetElement grows elements.
  int SetRowElement(const CScriptValue& value, std::uint32_t row, std::uint32_t column);

  // Raw elements of a one-dimensional array of that element type (count + 1 of them, the
  // last kept zero), null for other values. BOOL elements are read as nonzero = true.
  std::int32_t* Integers();
  const std::int32_t* Integers() const;
  double* Reals();
  const double* Reals() const;
  char* Chars();
  // A text's characters without a call: they are what most values written are.
  const char* Chars() const {
    return type_ == SV_STRING ? static_cast<const char*>(payload_.elements) : ArrayChars();
  }
  std::uint8_t* Bools();
  const std::uint8_t* Bools() const;
  void** Handles();  // OID and POS
  void* const* Handles() const;
  DateRecord* Dates();
  const DateRecord* Dates() const;

  // --- Predicates

  // A BOOL holding true, or a nonzero INTEGER or CHAR; false for everything else.
  bool IsTrue() const {
    switch (type_) {
      case SV_BOOL: return payload_.boolean != 0;
      case SV_INTEGER: return payload_.integer != 0;
      case SV_CHAR: return payload_.character != 0;
      default: return false;
    }
  }
  // A negative INTEGER, CHAR or REAL.
  bool IsNegative() const;
  // Greater than `other` for INTEGER, CHAR, REAL and DATE (both valid, this one later).
  bool Exceeds(const CScriptValue& other) const;
  // Same type, same count unless open, and for two dimensions the first rows' counts equal
  // unless both are open.
  bool SameShape(const CScriptValue& other) const {
    if (type_ != other.type_) return false;
    if (!(type_ & SV_OPEN) && count_ != other.count_) return false;
    return !(type_ & SV_TWO_DIMENSIONS) || SameRows(other);
  }

  // --- Operators: each changes this (the left operand) into the result, or returns the error
  // and leaves it unchanged. With either operand unknown they do nothing and return 0. In
  // check mode the arithmetic stops after its type tests, and comparisons of arrays give a
  // BOOL without comparing.

  int Multiply(const CScriptValue& right, bool checkMode = false);
  int Divide(const CScriptValue& right, bool checkMode = false);
  int Modulus(const CScriptValue& right, bool checkMode = false);
  int Add(const CScriptValue& right, bool checkMode = false);
  int Subtract(const CScriptValue& right);
  int ShiftLeft(const CScriptValue& right);
  int ShiftRight(const CScriptValue& right);
  int BitAnd(const CScriptValue& right);
  int BitOr(const CScriptValue& right);
  int BitXor(const CScriptValue& right);
  int And(const CScriptValue& right);
  int Or(const CScriptValue& right);
  int Equal(const CScriptValue& right, bool checkMode = false);
  int NotEqual(const CScriptValue& right, bool checkMode = false);
  int Less(const CScriptValue& right, bool checkMode = false);
  int Greater(const CScriptValue& right, bool checkMode = false);
  int LessOrEqual(const CScriptValue& right, bool checkMode = false);
  int GreaterOrEqual(const CScriptValue& right, bool checkMode = false);

  // Unary minus, ~ and NOT.
  int Negate();
  int BitNot();
  int Not();

  // --- Display text: a string's characters, "%li", "%lf", the character, the handle in
  // hexadecimal, "true"/"false", the locale's date text, "position iterator"; empty for
  // everything else.
  void ToString(std::string& out) const;
  std::string ToString() const;

 private:
  union Payload {
    std::int32_t integer;
    double real;
    std::int8_t character;
    std::uint8_t boolean;
    void* handle;       // OID, POS
    DateRecord date;
    void* elements;     // one-dimensional arrays: capacity + 1 zeroed elements (null: unmade)
    CScriptValue* rows; // two dimensions: count rows
  };

  // Whether the payload is an owned block (arrays and rows), which Release must free.
  bool HoldsBlock() const {
    return (type_ & SV_ARRAY_MASK) != 0 && (type_ & (SV_UNKNOWN | SV_PROCEDURE | SV_FUNCTION)) == 0;
  }
  void ReleaseBlock();
  const char* ArrayChars() const;
  bool AllocateShape(std::uint32_t type, std::uint32_t count, std::uint32_t rowLength);
  // AllocateToFill over a value that may hold a block, or of any other type than a text.
  [[gnu::noinline]] bool AllocateToFillGeneral(std::uint32_t type, std::uint32_t count);
  // A new zeroed block of `count` elements of this one-dimensional array in place of the
  // present one (capacity `count`, count unchanged); false without memory.
  bool MakeElements(std::uint32_t count);
  // A row of that shape whose elements are not made yet.
  void ShapeUnmade(std::uint32_t type, std::uint32_t count);
  static CScriptValue* NewRows(std::uint32_t count);
  static void FreeRows(CScriptValue* rows, std::uint32_t count);
  // No type and a zero payload, with nothing freed.
  void Forget() {
    type_ = 0;
    count_ = 0;
    capacity_ = 0;
    std::memset(&payload_, 0, sizeof payload_);
  }
  int CopyBlock(const CScriptValue& source);
  bool SameRows(const CScriptValue& other) const;
  int SetScalar(std::uint32_t scalarType, std::uint32_t n, const void* element);
  void Swap(CScriptValue& other) noexcept;
  int CopyInto(const CScriptValue& source);
  // The shape a new row gets: row 0's type, its count when fixed, 1 when open.
  void FreshRowShape(std::uint32_t& type, std::uint32_t& count) const;
  int CheckRead(std::uint32_t accepted, std::uint32_t index, const void*& element) const;
  int Logical(const CScriptValue& right, bool isAnd);
  int Compare(const CScriptValue& right, bool checkMode, int relation);
  static bool ValuesEqual(const CScriptValue& a, const CScriptValue& b);
  static bool RowsEqual(const CScriptValue& a, const CScriptValue& b);

  std::uint8_t returned_ = 1;
  std::uint32_t type_ = 0;
  std::uint32_t count_ = 0;
  // Elements the block of a one-dimensional array holds (count_ or more, as appending grows it
  // ahead); the elements from count_ to capacity_ are zero. An unmade row has no block.
  std::uint32_t capacity_ = 0;
  Payload payload_;
};

// Asked before each value payload of count elements of size bytes is made: false refuses it,
// which ends as the allocation's failure. Tests install one that refuses or counts; the
// payloads themselves always come from the values' own pools. Null (the default) allows every
// payload. Returns the previous one.
using ValueBlockAllocator = bool (*)(std::size_t count, std::size_t size);
ValueBlockAllocator SetValueBlockAllocator(ValueBlockAllocator allocator);
// The bytes that value payloads hold now, counted against kValueMemoryLimit; what other
// threads have taken ahead of their values counts as held.
std::size_t ValueMemoryInUse();

}  // namespace zarn
