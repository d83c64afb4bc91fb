// The operators of ZARN-PL on script values: each one tests the operands' shapes and types,
// then turns the left operand into the result. INTEGER arithmetic wraps at 32 bits and CHAR
// arithmetic at 8 bits, computed so that no overflow is ever undefined.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/zARNPLError.h"
#include "platform/OleDate.h"
#include "script/ScriptValue.h"
#include "script/ScriptValueOrder.h"
#include "script/ScriptValueStorage.h"

namespace zarn {
namespace {

using namespace value_storage;

// The result of a shape test that lets the operation go on.
constexpr int kGoOn = -1;

// An unknown operand makes every operation a silent no-op; unequal shapes give 13.
int ShapeTest(const CScriptValue& left, const CScriptValue& right) {
  // This test must come first: an unknown operand's type bits differ from those of a known one, so
  // SameShape would report a mismatch. ERR_NONE is not kGoOn, so the caller returns at once and
  // the left operand keeps its value.
  if (left.IsUnknown() || right.IsUnknown()) return ERR_NONE;
  // Open arrays pass with different counts, since SameShape compares counts only for the other
  // types. Code that runs after kGoOn must therefore still handle unequal lengths.
  return left.SameShape(right) ? kGoOn : ERR_TYPE_MISMATCH;
}

std::int32_t Wrap(std::uint32_t v) { return static_cast<std::int32_t>(v); }
// Sums, differences and products are computed on these unsigned bits, where overflow wraps modulo
// 2^32, and Wrap turns the result back: INT_MAX + 1 becomes 0x80000000, which is INT_MIN.
std::uint32_t Bits(std::int32_t v) { return static_cast<std::uint32_t>(v); }
// CHAR arithmetic works on the signed values and keeps the low 8 bits of the result.
char WrapChar(int v) { return static_cast<char>(static_cast<std::int8_t>(v)); }
// Plain char may be unsigned on some platforms; going through int8_t makes byte 0xFF read as -1
// everywhere.
int Signed(char c) { return static_cast<std::int8_t>(c); }

// The caller must have ruled out b == 0. Other quotients are cut toward zero, so -7 / 2 gives -3.
std::int32_t IntegerQuotient(std::int32_t a, std::int32_t b) {
  return b == -1 ? Wrap(0u - Bits(a)) : a / b;  // INT_MIN / -1 wraps to INT_MIN
}

// Anything divided by -1 leaves 0, and INT_MIN % -1 is undefined in C++, so that divisor is
// answered without dividing. The sign follows a: -7 % 3 gives -1. As for the quotient, b must not
// be 0.
std::int32_t IntegerRemainder(std::int32_t a, std::int32_t b) { return b == -1 ? 0 : a % b; }

// Unlike IsTrue this also accepts REAL, where NaN counts as nonzero because it differs from 0.0.
// Types outside the switch read as false, so Logical and Not filter them out before relying on the
// answer.
bool NonZero(const CScriptValue& v) {
  switch (v.Type()) {
    case SV_BOOL: return v.GetBool();
    case SV_INTEGER: return v.GetInteger() != 0;
    case SV_REAL: return v.GetReal() != 0.0;
    case SV_CHAR: return v.GetChar() != 0;
    default: return false;
  }
}

// Two null dates are equal whatever their date fields hold, while an invalid date equals nothing,
// not even another invalid one.
bool DatesEqual(const DateRecord& a, const DateRecord& b) {
  if (a.status != b.status) return false;
  return a.status == kDateNull || (a.status == kDateValid && a.date == b.date);
}

bool BothValid(const DateRecord& a, const DateRecord& b) {
  return a.status == kDateValid && b.status == kDateValid;
}

// Text order of two CHAR arrays: the first differing signed byte decides, then the count.
int TextOrder(const CScriptValue& a, const CScriptValue& b) {
  // The count of a string includes its NUL, so "ab" against "abc" is decided at index 2, where 0
  // is less than 'c'. Bytes from 0x80 up are negative and sort before that NUL: "a" followed by
  // 0xE9 comes before "a" alone.
  const char* x = a.Chars();
  const char* y = b.Chars();
  for (std::uint32_t i = 0; i < a.Count() && i < b.Count(); ++i) {
    if (x[i] != y[i]) return Signed(x[i]) < Signed(y[i]) ? -1 : 1;
  }
  // Reached when all shared elements match; the shorter array is then the lesser. Only open arrays
  // can differ in count here, as ShapeTest has turned away fixed ones that do.
  if (a.Count() == b.Count()) return 0;
  return a.Count() < b.Count() ? -1 : 1;
}

enum Relation { kLess, kGreater, kLessOrEqual, kGreaterOrEqual };

// With a NaN on either side all four relations are false, so a >= b must not be replaced by !(a <
// b).
template <class T>
bool Holds(int relation, T a, T b) {
  switch (relation) {
    case kLess: return a < b;
    case kGreater: return a > b;
    case kLessOrEqual: return a <= b;
    default: return a >= b;
  }
}

}  // namespace

// --- Arithmetic ------------------------------------------------------------------------------

int CScriptValue::Multiply(const CScriptValue& right, bool checkMode) {
  if (int result = ShapeTest(*this, right); result != kGoOn) return result;
  switch (type_) {
    case SV_INTEGER:
      if (!checkMode) {
        // The low 32 bits of a product are the same for signed and unsigned factors, so 65536 *
        // 65536 gives 0 and -2 * 3 still gives -6.
        payload_.integer = Wrap(Bits(payload_.integer) * Bits(right.payload_.integer));
      }
      return ERR_NONE;
    case SV_REAL:
      if (!checkMode) payload_.real *= right.payload_.real;
      return ERR_NONE;
    case SV_CHAR:
      // The product of two signed bytes always fits an int; only its low 8 bits are kept, so 100 *
      // 3 = 300 becomes 44.
      if (!checkMode) SetChar(WrapChar(Signed(GetChar()) * Signed(right.GetChar())));
      return ERR_NONE;
    default:
      return ERR_MULTIPLY_OPERAND;
  }
}

int CScriptValue::Divide(const CScriptValue& right, bool checkMode) {
  if (int result = ShapeTest(*this, right); result != kGoOn) return result;
  // The type test stands before the check mode return, so that checking a script still reports
  // operands that cannot be divided.
  if (type_ != SV_INTEGER && type_ != SV_REAL && type_ != SV_CHAR) return ERR_DIVIDE_OPERAND;
  // In check mode the divisor is only a placeholder, so zero is no error there.
  if (checkMode) return ERR_NONE;
  switch (type_) {
    case SV_INTEGER:
      if (right.payload_.integer == 0) return ERR_DIVIDE_BY_ZERO;
      payload_.integer = IntegerQuotient(payload_.integer, right.payload_.integer);
      return ERR_NONE;
    case SV_REAL:
      // Negative zero compares equal to 0.0 and is refused too. A NaN divisor passes and makes the
      // quotient NaN.
      if (right.payload_.real == 0.0) return ERR_DIVIDE_BY_ZERO;
      payload_.real /= right.payload_.real;
      return ERR_NONE;
    default:
      if (right.GetChar() == 0) return ERR_DIVIDE_BY_ZERO;
      // The division is done in int, so -128 / -1 gives 128 without overflow, and WrapChar brings
      // it back to -128.
      SetChar(WrapChar(Signed(GetChar()) / Signed(right.GetChar())));
      return ERR_NONE;
  }
}

int CScriptValue::Modulus(const CScriptValue& right, bool checkMode) {
  if (int result = ShapeTest(*this, right); result != kGoOn) return result;
  // REAL has no modulus here, unlike in Divide, so two REAL operands end with this error.
  if (type_ != SV_INTEGER && type_ != SV_CHAR) return ERR_MODULUS_OPERAND;
  if (checkMode) return ERR_NONE;
  if (type_ == SV_INTEGER) {
    if (right.payload_.integer == 0) return ERR_MODULUS_BY_ZERO;
    payload_.integer = IntegerRemainder(payload_.integer, right.payload_.integer);
    return ERR_NONE;
  }
  if (right.GetChar() == 0) return ERR_MODULUS_BY_ZERO;
  SetChar(WrapChar(Signed(GetChar()) % Signed(right.GetChar())));
  return ERR_NONE;
}

int CScriptValue::Add(const CScriptValue& right, bool checkMode) {
  // Two INTEGER scalars, by far the most common sum, before the general tests.
  if (type_ == SV_INTEGER && right.type_ == SV_INTEGER && count_ == right.count_) {
    // The unequal-count case falls through to ShapeTest, so this shortcut gives the same answers
    // as the general path.
    if (!checkMode) payload_.integer = Wrap(Bits(payload_.integer) + Bits(right.payload_.integer));
    return ERR_NONE;
  }
  // DATE plus INTEGER has unequal types and could not get through ShapeTest, so unknown operands
  // are dealt with here before the DATE case looks at the right type.
  if (IsUnknown() || right.IsUnknown()) return ERR_NONE;
  // The DATE must be the left operand; INTEGER plus DATE ends as a mismatch in ShapeTest. Only the
  // date field changes, so a null or invalid date keeps its status.
  if (type_ == SV_DATE) {
    if (right.type_ != SV_INTEGER) return ERR_TYPE_MISMATCH;
    // Days move the linear value, so dates before 1899 move forward too.
    if (!checkMode) payload_.date.date = OleDateAddDays(payload_.date.date, right.payload_.integer);
    return ERR_NONE;
  }
  if (int result = ShapeTest(*this, right); result != kGoOn) return result;
  switch (type_) {
    case SV_INTEGER:
      if (!checkMode) {
        payload_.integer = Wrap(Bits(payload_.integer) + Bits(right.payload_.integer));
      }
      return ERR_NONE;
    case SV_REAL:
      if (!checkMode) payload_.real += right.payload_.real;
      return ERR_NONE;
    case SV_CHAR:
      if (!checkMode) SetChar(WrapChar(Signed(GetChar()) + Signed(right.GetChar())));
      return ERR_NONE;
    default:
      break;
  }
  // ShapeTest has already made both types equal, so testing the left operand is enough to know
  // that both are open one-dimensional arrays with the same element type.
  const bool openArray = (type_ & SV_ARRAY_MASK) && (type_ & SV_OPEN) &&
                         !(type_ & (SV_TWO_DIMENSIONS | SV_PROCEDURE | SV_FUNCTION));
  if (!openArray) return ERR_ADDITION_OPERAND;
  if (checkMode) return ERR_NONE;
  // Append also fails for arrays that do not match, but those are excluded above, which leaves
  // memory as the cause. For strings it drops the left NUL first: "ab" and "cd", each of count 3,
  // give "abcd" with count 5.
  return Append(right) ? ERR_NONE : ERR_MEMORY;
}

int CScriptValue::Subtract(const CScriptValue& right) {
  if (int result = ShapeTest(*this, right); result != kGoOn) return result;
  switch (type_) {
    case SV_INTEGER:
      // INT_MIN - 1 wraps to INT_MAX.
      payload_.integer = Wrap(Bits(payload_.integer) - Bits(right.payload_.integer));
      return ERR_NONE;
    case SV_REAL:
      payload_.real -= right.payload_.real;
      return ERR_NONE;
    case SV_CHAR:
      SetChar(WrapChar(Signed(GetChar()) - Signed(right.GetChar())));
      return ERR_NONE;
    default:
      return ERR_SUBTRACT_OPERAND;
  }
}

// --- Shifts and bitwise operators ------------------------------------------------------------

int CScriptValue::ShiftLeft(const CScriptValue& right) {
  if (int result = ShapeTest(*this, right); result != kGoOn) return result;
  switch (type_) {
    case SV_INTEGER:
      // Shifting by 32 or more is undefined in C++, so only the low five bits of the right operand
      // count: 33 shifts by 1, 32 by 0 and -1 by 31.
      payload_.integer = Wrap(Bits(payload_.integer) << (Bits(right.payload_.integer) & 31));
      return ERR_NONE;
    case SV_CHAR: {
      // Shifted in 32 bits, then cut to 8: by 8 or more nothing is left.
      const std::uint32_t n = static_cast<std::uint32_t>(Signed(right.GetChar())) & 31;
      SetChar(WrapChar(static_cast<int>(static_cast<std::uint32_t>(Signed(GetChar())) << n)));
      return ERR_NONE;
    }
    default:
      return ERR_SHIFT_OPERAND;
  }
}

int CScriptValue::ShiftRight(const CScriptValue& right) {
  if (int result = ShapeTest(*this, right); result != kGoOn) return result;
  switch (type_) {
    case SV_INTEGER:
      // The same five-bit mask applies as in ShiftLeft. The sign bit is copied in from the left,
      // so -8 >> 1 gives -4 and a negative value ends at -1, not 0.
      payload_.integer >>= Bits(right.payload_.integer) & 31;  // sign-filling
      return ERR_NONE;
    case SV_CHAR: {
      const std::uint32_t n = static_cast<std::uint32_t>(Signed(right.GetChar())) & 31;
      // The byte is widened with its sign before shifting, so counts from 7 to 31 give 0 for a
      // nonnegative CHAR and -1 for a negative one.
      SetChar(WrapChar(Signed(GetChar()) >> n));
      return ERR_NONE;
    }
    default:
      return ERR_SHIFT_OPERAND;
  }
}

int CScriptValue::BitAnd(const CScriptValue& right) {
  if (int result = ShapeTest(*this, right); result != kGoOn) return result;
  // Both types are equal after ShapeTest, so one test covers both operands. The result has the
  // operands' type, and the payload is changed in place; BOOL is refused, as it has And and Or
  // instead.
  if (type_ == SV_INTEGER) payload_.integer &= right.payload_.integer;
  else if (type_ == SV_CHAR) payload_.character &= right.payload_.character;
  else return ERR_BITWISE_OPERAND;
  return ERR_NONE;
}

int CScriptValue::BitOr(const CScriptValue& right) {
  if (int result = ShapeTest(*this, right); result != kGoOn) return result;
  if (type_ == SV_INTEGER) payload_.integer |= right.payload_.integer;
  else if (type_ == SV_CHAR) payload_.character |= right.payload_.character;
  else return ERR_BITWISE_OPERAND;
  return ERR_NONE;
}

int CScriptValue::BitXor(const CScriptValue& right) {
  if (int result = ShapeTest(*this, right); result != kGoOn) return result;
  if (type_ == SV_INTEGER) payload_.integer ^= right.payload_.integer;
  else if (type_ == SV_CHAR) payload_.character ^= right.payload_.character;
  else return ERR_BITWISE_OPERAND;
  return ERR_NONE;
}

// --- Logical operators -----------------------------------------------------------------------

int CScriptValue::Logical(const CScriptValue& right, bool isAnd) {
  // ShapeTest cannot be used here because it would refuse the BOOL and INTEGER mix, so its two
  // steps are done separately.
  if (IsUnknown() || right.IsUnknown()) return ERR_NONE;
  // BOOL with INTEGER is the one mix of types the language allows.
  const bool mixed = (type_ == SV_BOOL && right.type_ == SV_INTEGER) ||
                     (type_ == SV_INTEGER && right.type_ == SV_BOOL);
  if (!mixed && !SameShape(right)) return ERR_TYPE_MISMATCH;
  // Testing the left type covers the right one too: it is either the same or the other half of the
  // mix.
  if (type_ != SV_BOOL && type_ != SV_INTEGER && type_ != SV_REAL && type_ != SV_CHAR)
    return ERR_LOGICAL_OPERAND;
  // Both truth values are read before SetBool overwrites this, which also keeps the result right
  // when both operands are the same object. INTEGER 2 and INTEGER 1 give true, where BitAnd would
  // give 0.
  const bool a = NonZero(*this);
  const bool b = NonZero(right);
  SetBool(isAnd ? a && b : a || b);
  return ERR_NONE;
}

int CScriptValue::And(const CScriptValue& right) { return Logical(right, true); }
int CScriptValue::Or(const CScriptValue& right) { return Logical(right, false); }

// --- Equality --------------------------------------------------------------------------------

// An unmade row holds zeros: it equals a row of its count whose elements equal zero, element
// by element as scalars compare (so nothing is allocated for the comparison).
bool CScriptValue::RowsEqual(const CScriptValue& a, const CScriptValue& b) {
  // A null block marks an unmade row. It has to be caught here, because ValuesEqual reads the raw
  // elements directly.
  const bool aMade = a.payload_.elements != nullptr, bMade = b.payload_.elements != nullptr;
  if (aMade && bMade) return ValuesEqual(a, b);
  if (a.count_ != b.count_) return false;
  if (!aMade && !bMade) return true;
  const CScriptValue& made = aMade ? a : b;
  // A DateRecord is the widest element, so this buffer has enough zero bytes to make a zero scalar
  // of any element type. For DATE that is the valid date 0.0, which a null date does not equal.
  const unsigned char noBytes[sizeof(DateRecord)] = {};
  CScriptValue zero, element;
  zero.SetScalar(ElementBit(made.type_), 0, noBytes);
  for (std::uint32_t i = 0; i < made.count_; ++i) {
    if (made.GetElement(element, i) != ERR_NONE || !ValuesEqual(element, zero)) return false;
  }
  return true;
}

// Both values must already have the same type, since only the type of a is examined. The counts
// are compared again because SameShape lets open arrays of different lengths through.
bool CScriptValue::ValuesEqual(const CScriptValue& a, const CScriptValue& b) {
  if (a.type_ & SV_ARRAY_MASK) {
    if (a.count_ != b.count_) return false;
    if (a.type_ & SV_TWO_DIMENSIONS) {
      for (std::uint32_t i = 0; i < a.count_; ++i) {
        if (!RowsEqual(a.payload_.rows[i], b.payload_.rows[i])) return false;
      }
      return true;
    }
    const std::uint32_t n = a.count_;
    switch (ElementBit(a.type_)) {
      case SV_INTEGER:
        return std::memcmp(a.Integers(), b.Integers(), n * sizeof(std::int32_t)) == 0;
      case SV_CHAR: return std::memcmp(a.Chars(), b.Chars(), n) == 0;
      case SV_BOOL:
        // Any nonzero byte means true, so elements holding 1 and 2 are equal and a byte comparison
        // would be wrong.
        for (std::uint32_t i = 0; i < n; ++i) {
          if ((a.Bools()[i] != 0) != (b.Bools()[i] != 0)) return false;
        }
        return true;
      case SV_REAL:
        // Compared by value, not by bytes: 0.0 equals -0.0, and a NaN makes the arrays unequal
        // even when its bits are the same on both sides.
        for (std::uint32_t i = 0; i < n; ++i) {
          if (a.Reals()[i] != b.Reals()[i]) return false;
        }
        return true;
      case SV_DATE:
        // DatesEqual applies the status rules to each element; comparing bytes would also take in
        // the record's padding and the unused date of a null.
        for (std::uint32_t i = 0; i < n; ++i) {
          if (!DatesEqual(a.Dates()[i], b.Dates()[i])) return false;
        }
        return true;
      default:
        return std::memcmp(a.Handles(), b.Handles(), n * sizeof(void*)) == 0;
    }
  }
  switch (a.type_) {
    case SV_INTEGER: return a.payload_.integer == b.payload_.integer;
    case SV_REAL: return a.payload_.real == b.payload_.real;
    case SV_CHAR: return a.payload_.character == b.payload_.character;
    case SV_BOOL: return (a.payload_.boolean != 0) == (b.payload_.boolean != 0);
    case SV_DATE: return DatesEqual(a.payload_.date, b.payload_.date);
    default: return a.payload_.handle == b.payload_.handle;  // OID, POS: the same object
  }
}

int CScriptValue::Equal(const CScriptValue& right, bool checkMode) {
  if (int result = ShapeTest(*this, right); result != kGoOn) return result;
  const bool array = (type_ & SV_ARRAY_MASK) != 0;
  // Two values without a type have the same shape and get this far; there is nothing in them to
  // compare.
  if (!array && !(type_ & SV_SCALAR_MASK)) return ERR_LOGICAL_OPERAND;
  if (type_ & (SV_PROCEDURE | SV_FUNCTION)) return ERR_LOGICAL_OPERAND;
  // ValuesEqual finishes before SetBool releases the left operand's block. In check mode arrays
  // still become a BOOL, so the checks that follow see the type the running code would produce.
  SetBool(array && checkMode ? false : ValuesEqual(*this, right));
  return ERR_NONE;
}

int CScriptValue::NotEqual(const CScriptValue& right, bool checkMode) {
  // Equal also returns 0 for an unknown operand but makes no BOOL. Without this test the negation
  // below would turn an unknown left operand into a BOOL true.
  if (IsUnknown() || right.IsUnknown()) return ERR_NONE;
  // Whatever error Equal gives is reported as ERR_LOGICAL_OPERAND, so unequal shapes give a
  // different number here than they do in Equal.
  if (Equal(right, checkMode) != ERR_NONE) return ERR_LOGICAL_OPERAND;
  SetBool(!GetBool());
  return ERR_NONE;
}

// --- Order -----------------------------------------------------------------------------------

namespace {

// Whether relation holds between a and b, into holds: an error, 0 when either is unknown, or
// kGoOn when the comparison was made.
int Relate(const CScriptValue& a, const CScriptValue& b, bool checkMode, int relation,
           bool& holds) {
  // Set first, so that the error and unknown paths leave a defined false.
  holds = false;
  if (int result = ShapeTest(a, b); result != kGoOn) return result;
  switch (a.Type()) {
    case SV_INTEGER: holds = Holds(relation, a.GetInteger(), b.GetInteger()); break;
    case SV_REAL: holds = Holds(relation, a.GetReal(), b.GetReal()); break;
    case SV_CHAR: holds = Holds(relation, Signed(a.GetChar()), Signed(b.GetChar())); break;
    case SV_DATE: {
      const DateRecord x = a.GetDate();
      const DateRecord y = b.GetDate();
      // Two null dates satisfy <= and >= but neither < nor >. A valid date against a null or
      // invalid one satisfies none of the four.
      const bool inclusive = relation == kLessOrEqual || relation == kGreaterOrEqual;
      if (inclusive && DatesEqual(x, y)) {
        holds = true;
      } else if (BothValid(x, y)) {
        // In an OLE date the fraction counts forward even when the day is negative, so -1.25 is
        // 06:00 on the day that starts at -1.0, and later than it although the raw number is
        // smaller. The linear values put the two in the right order.
        holds = Holds(relation, OleDateToLinear(x.date), OleDateToLinear(y.date));
      }
      break;
    }
    default:
      // One-dimensional CHAR arrays, open (strings) or fixed.
      if ((a.Type() & ~SV_OPEN) != (SV_CHAR << SV_ARRAY_SHIFT)) return ERR_LOGICAL_OPERAND;
      if (!checkMode) holds = Holds(relation, TextOrder(a, b), 0);
      break;
  }
  return kGoOn;
}

int Tested(const CScriptValue& a, const CScriptValue& b, int relation, bool& holds) {
  // kGoOn is internal and must not reach callers as an error number. An unknown operand gives 0
  // with holds false, which looks the same as a relation that was tested and failed.
  const int result = Relate(a, b, false, relation, holds);
  return result == kGoOn ? ERR_NONE : result;
}

}  // namespace

int CScriptValue::Compare(const CScriptValue& right, bool checkMode, int relation) {
  bool holds = false;
  if (int result = Relate(*this, right, checkMode, relation, holds); result != kGoOn)
    return result;
  // Reached only when a comparison was made, so an error or an unknown operand leaves the left
  // operand as it was.
  SetBool(holds);
  return ERR_NONE;
}

// Gives the answer of Less through holds and leaves both operands unchanged, so no copy of the
// left one is needed.
int TestLess(const CScriptValue& a, const CScriptValue& b, bool& holds) {
  return Tested(a, b, kLess, holds);
}

int TestGreater(const CScriptValue& a, const CScriptValue& b, bool& holds) {
  return Tested(a, b, kGreater, holds);
}

// True for values that break a consistent ordering: a NaN, or a date that is null, invalid or NaN.
// Less and Greater are both false for them against any value, which would otherwise look like
// equality.
bool IsUnordered(const CScriptValue& value) {
  switch (value.Type()) {
    case SV_REAL: return std::isnan(value.GetReal());
    case SV_DATE: {
      const DateRecord date = value.GetDate();
      return date.status != kDateValid || std::isnan(OleDateToLinear(date.date));
    }
    default: return false;
  }
}

int CScriptValue::Less(const CScriptValue& right, bool checkMode) {
  return Compare(right, checkMode, kLess);
}
int CScriptValue::Greater(const CScriptValue& right, bool checkMode) {
  return Compare(right, checkMode, kGreater);
}
int CScriptValue::LessOrEqual(const CScriptValue& right, bool checkMode) {
  return Compare(right, checkMode, kLessOrEqual);
}
int CScriptValue::GreaterOrEqual(const CScriptValue& right, bool checkMode) {
  return Compare(right, checkMode, kGreaterOrEqual);
}

// --- Unary operators -------------------------------------------------------------------------

int CScriptValue::Negate() {
  switch (type_) {
    // INT_MIN has no positive counterpart and stays INT_MIN.
    case SV_INTEGER: payload_.integer = Wrap(0u - Bits(payload_.integer)); return ERR_NONE;
    case SV_REAL: payload_.real = -payload_.real; return ERR_NONE;
    case SV_CHAR: SetChar(WrapChar(-Signed(GetChar()))); return ERR_NONE;
    // An unknown value carries the SV_UNKNOWN bit, so it matches no case above and is sorted out
    // here, where it returns 0 unchanged.
    default: return IsUnknown() ? ERR_NONE : ERR_BITWISE_OPERAND;
  }
}

int CScriptValue::BitNot() {
  switch (type_) {
    case SV_INTEGER: payload_.integer = ~payload_.integer; return ERR_NONE;
    case SV_CHAR:
      // The operand of ~ is widened to int, so the result is cut back to 8 bits: 5 becomes -6.
      payload_.character = static_cast<std::int8_t>(~payload_.character);
      return ERR_NONE;
    default: return IsUnknown() ? ERR_NONE : ERR_BITWISE_OPERAND;
  }
}

int CScriptValue::Not() {
  switch (type_) {
    case SV_INTEGER:
    case SV_REAL:
    case SV_CHAR:
      // The operand's type is replaced by BOOL, so NOT 0.0 is true and NOT 7 is false.
      SetBool(!NonZero(*this));
      return ERR_NONE;
    case SV_BOOL:
      // Any nonzero byte counts as true, so the result is chosen by a test and is exactly 0 or 1.
      payload_.boolean = payload_.boolean != 0 ? 0 : 1;
      return ERR_NONE;
    default:
      return IsUnknown() ? ERR_NONE : ERR_LOGICAL_OPERAND;
  }
}

}  // namespace zarn
