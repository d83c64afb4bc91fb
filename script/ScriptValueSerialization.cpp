// The binary and XML forms of script values. Every number and date text here is written and
// read the same way whatever the process locale: the XML form is shared between machines.
#include "script/ScriptValueSerialization.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/DataStream.h"
#include "base/XmlStream.h"
#include "base/zARNPLError.h"
#include "platform/Format.h"
#include "platform/LittleEndian.h"
#include "platform/OleDate.h"

namespace zarn {

using namespace std::string_view_literals;
namespace {

// --- Shapes --------------------------------------------------------------------------------

enum class Form { None, Scalar, Array };

std::uint32_t LowestBit(std::uint32_t bits) { return bits & (~bits + 1); }

// Whether the value has a stored form at all, and which; `element` is the scalar type.
Form FormOf(std::uint32_t type, std::uint32_t& element) {
  element = 0;
  if (type & (SV_UNKNOWN | SV_PROCEDURE | SV_FUNCTION | SV_TWO_DIMENSIONS)) return Form::None;
  if (type & SV_ARRAY_MASK) {
    element = LowestBit((type & SV_ARRAY_MASK) >> SV_ARRAY_SHIFT);
    return Form::Array;
  }
  element = LowestBit(type & SV_SCALAR_MASK);
  return element ? Form::Scalar : Form::None;
}

bool IsHandle(std::uint32_t element) { return element == SV_OID || element == SV_POS; }

void Require(int result) {
  if (result != 0) throw CzARNPLError(ERR_MEMORY);
}

// --- Binary form ---------------------------------------------------------------------------

void WriteScalar(CScriptValue& value, std::uint32_t element, CDataStream& stream) {
  switch (element) {
    case SV_INTEGER: stream.WriteInt(value.GetInteger()); break;
    case SV_REAL: stream.WriteDouble(value.GetReal()); break;
    case SV_BOOL: stream.WriteBool(value.GetBool()); break;
    case SV_CHAR: stream.WriteByte(static_cast<std::uint8_t>(value.GetChar())); break;
    case SV_DATE: {
      DateRecord record = value.GetDate();
      SerializeDate(record, stream);
      break;
    }
    default: break;  // handles have no stored form
  }
}

void ReadScalar(CScriptValue& value, std::uint32_t element, CDataStream& stream) {
  switch (element) {
    case SV_INTEGER: Require(value.SetInteger(stream.ReadInt())); break;
    case SV_REAL: Require(value.SetReal(stream.ReadDouble())); break;
    case SV_BOOL: Require(value.SetBool(stream.ReadBool())); break;
    case SV_CHAR: Require(value.SetChar(stream.ReadChar())); break;
    case SV_DATE: {
      DateRecord record{0.0, kDateValid};
      SerializeDate(record, stream);
      Require(value.SetDate(record));
      break;
    }
    default: break;
  }
}

// The six integers of a date record, -1 each for a date that is not valid.
void DateToFields(const DateRecord& record, std::int32_t (&fields)[6]) {
  DateFields f;
  if (record.status == kDateValid && OleDateToFields(record.date, f)) {
    const std::int32_t known[6] = {f.year, f.month, f.day, f.hour, f.minute, f.second};
    std::memcpy(fields, known, sizeof fields);
  } else {
    for (std::int32_t& field : fields) field = -1;
  }
}

DateRecord DateFromFields(const std::int32_t (&fields)[6]) {
  double date = 0;
  if (OleDateFromFields(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], date))
    return DateRecord{date, kDateValid};
  return DateRecord{0.0, kDateInvalid};
}

// The stored form of each element type: its width and its little-endian bytes.
using binary::IntegerForm;
using binary::RealForm;
struct BoolForm {  // any nonzero element is true, stored as 1
  static constexpr std::size_t kWidth = 1;
  static void Put(std::uint8_t v, unsigned char* out) { *out = v != 0 ? 1 : 0; }
  static std::uint8_t Get(const unsigned char* in) { return *in != 0 ? 1 : 0; }
};
struct CharForm {
  static constexpr std::size_t kWidth = 1;
  static void Put(char v, unsigned char* out) { *out = static_cast<unsigned char>(v); }
  static char Get(const unsigned char* in) { return static_cast<char>(*in); }
};
struct DateForm {
  static constexpr std::size_t kWidth = 24;
  static void Put(const DateRecord& v, unsigned char* out) {
    std::int32_t fields[6];
    DateToFields(v, fields);
    for (int i = 0; i < 6; ++i) StoreLittleEndian(fields[i], out + 4 * i);
  }
  static DateRecord Get(const unsigned char* in) {
    std::int32_t fields[6];
    for (int i = 0; i < 6; ++i) fields[i] = LoadLittleEndian<std::int32_t>(in + 4 * i);
    return DateFromFields(fields);
  }
};

// Arrays go through the stream in blocks of this many bytes at most, so that a string costs
// one raw write or read instead of one call per character.
constexpr std::size_t kBlockBytes = 4096;

// The n bytes before `end`, last first, into out (which they do not overlap); a last block
// shorter than a word is put as the word that overlaps the one before it.
void ReverseBytes(const unsigned char* end, std::size_t n, unsigned char* out) {
  const unsigned char* const begin = end - n;
  unsigned char* const outEnd = out + n;
  if (n >= 8) {
    for (; n >= 8; n -= 8, end -= 8, out += 8) {
      std::uint64_t word;
      std::memcpy(&word, end - 8, sizeof word);
      word = __builtin_bswap64(word);
      std::memcpy(out, &word, sizeof word);
    }
    if (n != 0) {
      std::uint64_t word;
      std::memcpy(&word, begin, sizeof word);
      word = __builtin_bswap64(word);
      std::memcpy(outEnd - 8, &word, sizeof word);
    }
    return;
  }
  if (n >= 4) {
    std::uint32_t first, last;
    std::memcpy(&last, end - 4, sizeof last);
    std::memcpy(&first, begin, sizeof first);
    last = __builtin_bswap32(last);
    first = __builtin_bswap32(first);
    std::memcpy(out, &last, sizeof last);
    std::memcpy(outEnd - 4, &first, sizeof first);
    return;
  }
  while (n-- > 0) *out++ = *--end;
}

#if defined(__SSE2__)
// 16 bytes last first: the dwords, then the words in each half, then the bytes in each word.
inline __m128i Reversed16(__m128i v) {
  v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
  v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
  v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
  return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

// n >= 16 bytes 16 at a time, the last 16 overlapping the ones before them.
void PutBlocksReversed16(const unsigned char* end, std::size_t n, unsigned char* out) {
  const unsigned char* const begin = end - n;
  unsigned char* const outEnd = out + n;
  const __m128i first = Reversed16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(begin)));
  if (n <= 32) {
    // The last 16 bytes first, then the first 16, which the two overlap.
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), Reversed16(last));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(outEnd - 16), first);
    return;
  }
  for (; n >= 16; n -= 16, end -= 16, out += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), Reversed16(block));
  }
  if (n != 0) _mm_storeu_si128(reinterpret_cast<__m128i*>(outEnd - 16), first);
}
#endif

#if defined(__x86_64__)
// n >= 32 bytes 32 at a time with one shuffle each, where the processor has them.
[[gnu::target("avx2")]] void PutBlocksReversed32(const unsigned char* end, std::size_t n,
                                                 unsigned char* out) {
  const __m256i backwards =
      _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,  //
                       15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  const unsigned char* const begin = end - n;
  unsigned char* const outEnd = out + n;
  // Bytes reversed within each half, then the halves swapped.
  __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(begin));
  first = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(first, backwards), 0x4E);
  if (n <= 64) {
    // Most texts: their last 32 bytes first, then their first 32, which the two overlap.
    __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(end - 32));
    last = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(last, backwards), 0x4E);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), last);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(outEnd - 32), first);
    return;
  }
  for (; n >= 32; n -= 32, end -= 32, out += 32) {
    __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(end - 32));
    block = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(block, backwards), 0x4E);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), block);
  }
  if (n != 0) _mm256_storeu_si256(reinterpret_cast<__m256i*>(outEnd - 32), first);
}

const bool g_hasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

// As ReverseBytes, for the strings written: most are a few dozen bytes, which a few wide
// steps cover, the last one overlapping the one before it.
void PutBytesReversed(const unsigned char* end, std::size_t n, unsigned char* out) {
#if defined(__x86_64__)
  if (n >= 32 && g_hasAvx2) {
    PutBlocksReversed32(end, n, out);
    return;
  }
#endif
#if defined(__SSE2__)
  if (n >= 16) {
    PutBlocksReversed16(end, n, out);
    return;
  }
#endif
  ReverseBytes(end, n, out);
}

// The n elements before `end`, last first, in their stored bytes.
template <typename Form, typename T>
void PutReversed(const T* end, std::size_t n, unsigned char* out) {
  if constexpr (std::is_same_v<Form, CharForm>) {
    PutBytesReversed(reinterpret_cast<const unsigned char*>(end), n, out);
  } else {
    for (; n > 0; --n, out += Form::kWidth) Form::Put(*--end, out);
  }
}

// The count as an int32, then the elements last first, at `out`; the end of them.
template <typename Form, typename T>
unsigned char* PutCounted(const T* elements, std::uint32_t count, unsigned char* out) {
  StoreLittleEndian(static_cast<std::int32_t>(count), out);
  PutReversed<Form>(elements + count, count, out + 4);
  return out + 4 + std::size_t{count} * Form::kWidth;
}

// Stored elements, the first of them the last element: into the n elements before `end`.
template <typename Form, typename T>
void GetReversed(const unsigned char* in, std::size_t n, T* end) {
  if constexpr (std::is_same_v<Form, CharForm>) {
    // Read texts are as long as written ones: the same wide steps.
    PutBytesReversed(in + n, n, reinterpret_cast<unsigned char*>(end - n));
  } else {
    for (; n > 0; --n, in += Form::kWidth) *--end = Form::Get(in);
  }
}

// The count as an int32, then the elements last first, in blocks of their stored bytes.
template <typename Form, typename T>
void WriteElements(const T* elements, std::uint32_t count, CDataStream& stream) {
  // Most arrays are short: they go straight into the stream's buffer where it has room.
  const std::uint64_t bytes = 4 + std::uint64_t{count} * Form::kWidth;
  if (bytes <= kBlockBytes) {
    if (unsigned char* room = stream.TakeWriteRoom(static_cast<std::size_t>(bytes))) {
      PutCounted<Form>(elements, count, room);
      return;
    }
  }
  unsigned char block[kBlockBytes];
  StoreLittleEndian(static_cast<std::int32_t>(count), block);
  std::size_t used = 4;
  for (std::uint32_t i = count;;) {
    const std::size_t room = (kBlockBytes - used) / Form::kWidth;
    const std::size_t n = i < room ? i : room;
    PutReversed<Form>(elements + i, n, block + used);
    i -= static_cast<std::uint32_t>(n);
    stream.Write(block, used + n * Form::kWidth);
    if (i == 0) return;
    used = 0;
  }
}

void WriteArray(CScriptValue& value, std::uint32_t element, CDataStream& stream) {
  const std::uint32_t count = value.Count();
  switch (element) {
    case SV_INTEGER: WriteElements<IntegerForm>(value.Integers(), count, stream); break;
    case SV_REAL: WriteElements<RealForm>(value.Reals(), count, stream); break;
    case SV_BOOL: WriteElements<BoolForm>(value.Bools(), count, stream); break;
    case SV_CHAR: WriteElements<CharForm>(value.Chars(), count, stream); break;
    case SV_DATE: WriteElements<DateForm>(value.Dates(), count, stream); break;
    default: stream.WriteInt(static_cast<std::int32_t>(count)); break;  // no element form
  }
}

// Reads the bytes of `count` elements, last first, before the value is re-allocated: a short
// stream leaves the value as it was, and a count larger than the stream holds ends in the
// stream's end-of-file exception instead of allocating for it first.
template <typename Form, typename T, T* (CScriptValue::*Elements)()>
void MakeElementsFrom(CScriptValue& value, std::uint32_t type, std::uint32_t count,
                      const unsigned char* in) {
  if (!value.AllocateToFill(type, count)) throw CzARNPLError(ERR_MEMORY);
  T* elements;
  if constexpr (std::is_same_v<T, char>)
    elements = const_cast<char*>(std::as_const(value).Chars());  // a text's, without a call
  else
    elements = (value.*Elements)();
  GetReversed<Form>(in, count, elements + count);
}

// The elements that the stream's buffer does not hold whole, through a block of their own.
template <typename Form, typename T, T* (CScriptValue::*Elements)()>
[[gnu::noinline]] void ReadElementsAcross(CScriptValue& value, std::uint32_t type,
                                          std::uint32_t count, CDataStream& stream) {
  const std::uint64_t bytes = std::uint64_t{count} * Form::kWidth;
  unsigned char block[kBlockBytes];
  std::vector<unsigned char> large;
  const unsigned char* in = block;
  if (bytes <= sizeof block) {
    stream.ReadBlock(block, static_cast<std::size_t>(bytes));
  } else {
    stream.ReadBlock(large, bytes);
    in = large.data();
  }
  MakeElementsFrom<Form, T, Elements>(value, type, count, in);
}

template <typename Form, typename T, T* (CScriptValue::*Elements)()>
void ReadElements(CScriptValue& value, std::uint32_t type, std::uint32_t count,
                  CDataStream& stream) {
  const std::uint64_t bytes = std::uint64_t{count} * Form::kWidth;
  // Bytes the stream's buffer holds whole stay there until the next read, which comes after
  // the value is made.
  const unsigned char* in = stream.TakeBuffered(static_cast<std::size_t>(bytes));
  if (in == nullptr)
    ReadElementsAcross<Form, T, Elements>(value, type, count, stream);
  else
    MakeElementsFrom<Form, T, Elements>(value, type, count, in);
}

// Reads an array of `type` into `value`, whatever `value` held before.
void ReadArray(CScriptValue& value, std::uint32_t type, std::uint32_t element,
               CDataStream& stream) {
  const std::uint32_t count = stream.ReadDword();
  switch (element) {
    case SV_INTEGER:
      ReadElements<IntegerForm, std::int32_t, &CScriptValue::Integers>(value, type, count, stream);
      break;
    case SV_REAL:
      ReadElements<RealForm, double, &CScriptValue::Reals>(value, type, count, stream);
      break;
    case SV_BOOL:
      ReadElements<BoolForm, std::uint8_t, &CScriptValue::Bools>(value, type, count, stream);
      break;
    case SV_CHAR:
      ReadElements<CharForm, char, &CScriptValue::Chars>(value, type, count, stream);
      break;
    case SV_DATE:
      ReadElements<DateForm, DateRecord, &CScriptValue::Dates>(value, type, count, stream);
      break;
    default: break;
  }
}

// --- Number texts, as the C library's scanning reads them under the C locale ----------------

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Scanner {
  std::string_view text;
  std::size_t at = 0;

  void SkipBlanks() {
    while (at < text.size() && IsBlank(text[at])) ++at;
  }
  bool Sign() {  // true for a minus
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) return text[at++] == '-';
    return false;
  }
  bool HexPrefix() {
    if (at + 2 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
        DigitValue(text[at + 2]) >= 0) {
      at += 2;
      return true;
    }
    return false;
  }
  // Digits of `base`, saturating at 2^32 - 1 when `saturate`, else wrapping modulo 2^32;
  // overflowed tells whether 2^32 was reached.
  bool Digits(int base, bool saturate, std::uint32_t& out) {
    std::uint64_t value = 0;
    const std::size_t start = at;
    for (int d; at < text.size() && (d = DigitValue(text[at])) >= 0 && d < base; ++at) {
      value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
      if (value > 0xFFFFFFFFull) {
        overflowed = true;
        value = saturate ? 0xFFFFFFFFull : (value & 0xFFFFFFFFull);
      }
    }
    out = static_cast<std::uint32_t>(value);
    return at > start;
  }

  bool overflowed = false;
};

// -2^31 to 2^32 - 1: a 32-bit number in its signed or its unsigned spelling.
bool IsThirtyTwoBit(const Scanner& s, bool negative, std::uint32_t magnitude) {
  return !s.overflowed && (!negative || magnitude <= 0x80000000u);
}

// "%li" and "%i": decimal, "0x" hexadecimal or "0" octal, with a sign; fits tells whether the
// number is a 32-bit value (one that is not wraps).
bool ScanInteger(std::string_view text, std::int32_t& out, bool& fits) {
  // The writer's own form, up to nine digits without a leading zero, needs none of the checks.
  if (!text.empty() && text.size() <= 9 && (text[0] != '0' || text.size() == 1)) {
    std::int32_t number = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      number = number * 10 + (text[i] - '0');
    if (i == text.size()) {
      out = number;
      fits = true;
      return true;
    }
  }
  Scanner s{text};
  s.SkipBlanks();
  const bool negative = s.Sign();
  int base = 10;
  if (s.HexPrefix()) {
    base = 16;
  } else if (s.at < text.size() && text[s.at] == '0') {
    base = 8;
  }
  std::uint32_t magnitude = 0;
  if (!s.Digits(base, false, magnitude)) return false;
  out = static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
  fits = IsThirtyTwoBit(s, negative, magnitude);
  return true;
}

// "%lu" of a count: decimal; a minus or too many digits give a count no text can satisfy.
bool ScanCount(std::string_view text, std::uint32_t& out) {
  Scanner s{text};
  s.SkipBlanks();
  const bool negative = s.Sign();
  if (!s.Digits(10, true, out)) return false;
  if (negative && out != 0) out = 0xFFFFFFFFu;
  return true;
}

// "%x": hexadecimal with an optional sign and "0x"; fits as ScanInteger's.
bool ScanHex(std::string_view text, std::uint32_t& out, bool& fits) {
  Scanner s{text};
  s.SkipBlanks();
  const bool negative = s.Sign();
  s.HexPrefix();
  if (!s.Digits(16, false, out)) return false;
  fits = IsThirtyTwoBit(s, negative, out);
  if (negative) out = 0u - out;
  return true;
}

// The writer's "%lf" form, an optional minus, digits, a point and digits, fifteen digits at
// most: their integer is exact, and dividing it by the exact power of ten rounds once, as the
// full conversion does. False for any other text.
bool ScanPlainReal(std::string_view text, double& out) {
  constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* at = text.data();
  const char* const end = at + text.size();
  const bool negative = at != end && *at == '-';
  if (negative) ++at;
  std::uint64_t digits = 0;
  int count = 0, decimals = -1;
  for (; at != end; ++at) {
    if (*at == '.' && decimals < 0 && count > 0) {
      decimals = 0;
      continue;
    }
    if (*at < '0' || *at > '9' || ++count > 15) return false;
    digits = digits * 10 + static_cast<unsigned>(*at - '0');
    if (decimals >= 0) ++decimals;
  }
  if (decimals <= 0) return false;
  const double magnitude = static_cast<double>(digits) / kPowersOfTen[decimals];
  out = negative ? -magnitude : magnitude;
  return true;
}

// "%lf".
bool ScanReal(std::string_view text, double& out) {
  if (ScanPlainReal(text, out)) return true;
  Scanner s{text};
  s.SkipBlanks();
  if (s.at < text.size() && text[s.at] == '+') ++s.at;
  const char* first = text.data() + s.at;
  const char* last = text.data() + text.size();
  if (first < last && *first == '+') return false;
  double value = 0;
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  if (error != std::errc() || end == first) return false;
  out = value;
  return true;
}

bool SameDouble(double a, double b) {
  if (a != a && b != b) return true;  // NaN reads back as NaN
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// "%lf" of the largest double takes 316 bytes.
constexpr std::size_t kRealTextCapacity = 512;

// "%lf", unless six decimals lose the value: then the shortest text that reads back the same.
// Finite values go through to_chars, whose fixed form with a precision is printf's under the C
// locale.
std::string_view RealText(double value, char (&buffer)[kRealTextCapacity]) {
  std::string_view text;
  if (std::isfinite(value)) {
    const auto fixed =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    text = std::string_view(buffer, static_cast<std::size_t>(fixed.ptr - buffer));
  } else {
    const std::string spelled = Format("%lf", value);
    text = std::string_view(buffer, spelled.copy(buffer, sizeof buffer));
  }
  double back = 0;
  if (ScanReal(text, back) && SameDouble(back, value)) return text;
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string_view(buffer, static_cast<std::size_t>(end - buffer))
                              : text;
}

// A scalar CHAR goes out as itself. The three that would end or break the attribute are
// escaped; NUL, which no text can hold, is the empty text.
std::string_view CharText(const char& c) {
  switch (c) {
    case '\0': return std::string_view();
    case '"': return "&quot;";
    case '<': return "&lt;";
    case '&': return "&amp;";
    default: return std::string_view(&c, 1);
  }
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Each value text is written straight into the stream, piece by piece.
void WriteScalarText(const CScriptValue& value, std::uint32_t element, CXmlStream& stream) {
  char buffer[kRealTextCapacity];
  switch (element) {
    case SV_INTEGER: stream.WriteDecimal(value.GetInteger()); break;
    case SV_BOOL: stream.WriteRaw(value.GetBool() ? "1" : "0"); break;
    case SV_REAL: stream.WriteRaw(RealText(value.GetReal(), buffer)); break;
    case SV_CHAR: {
      const char c = value.GetChar();
      stream.WriteRaw(CharText(c));
      break;
    }
    case SV_DATE: stream.WriteRaw(XmlDateText(value.GetDate())); break;
    default: break;
  }
}

void WriteElementText(CScriptValue& value, std::uint32_t element, std::uint32_t i,
                      CXmlStream& stream) {
  char buffer[kRealTextCapacity];
  switch (element) {
    case SV_INTEGER: stream.WriteDecimal(value.Integers()[i]); break;
    case SV_BOOL: stream.WriteRaw(value.Bools()[i] ? "1" : "0"); break;
    case SV_REAL: stream.WriteRaw(RealText(value.Reals()[i], buffer)); break;
    // "%02X" of the character taken as a signed integer: bytes from 0x80 give eight digits.
    case SV_CHAR: {
      const auto byte = static_cast<unsigned char>(value.Chars()[i]);
      if (byte >= 0x80) stream.WriteRaw("FFFFFF");
      const char digits[2] = {kHexDigits[byte >> 4], kHexDigits[byte & 0x0F]};
      stream.WriteRaw(std::string_view(digits, 2));
      break;
    }
    case SV_DATE: stream.WriteRaw(XmlDateText(value.Dates()[i])); break;
    default: break;
  }
}

void WriteArrayText(CScriptValue& value, std::uint32_t element, CXmlStream& stream) {
  if (IsHandle(element)) return;
  for (std::uint32_t i = 0; i < value.Count(); ++i) {
    if (i) stream.WriteRaw(",");
    WriteElementText(value, element, i, stream);
  }
}

// A number that no 32-bit field holds would wrap: the value is refused with its line.
[[noreturn]] void ThrowOutOfRange(const CXmlStream& stream) {
  throw CzARNPLError(ERR_INVALID_XML, Format("XML file line %d, 'value' attribute out of range\n",
                                             stream.GetLineNumber())
                                          .c_str());
}

// A malformed number leaves the value as it was, as the scanning functions do.
void ParseScalar(CScriptValue& value, std::uint32_t element, std::string_view text,
                 const CXmlStream& stream) {
  std::int32_t integer = 0;
  double real = 0;
  bool fits = true;
  switch (element) {
    case SV_INTEGER:
      if (!ScanInteger(text, integer, fits)) break;
      if (!fits) ThrowOutOfRange(stream);
      Require(value.SetInteger(integer));
      break;
    case SV_BOOL:
      if (!ScanInteger(text, integer, fits)) break;
      if (!fits) ThrowOutOfRange(stream);
      Require(value.SetBool(integer != 0));
      break;
    case SV_REAL:
      if (ScanReal(text, real)) Require(value.SetReal(real));
      break;
    case SV_CHAR: Require(value.SetChar(text.empty() ? '\0' : text[0])); break;
    case SV_DATE: Require(value.SetDate(ParseXmlDateText(text))); break;
    default: break;
  }
}

// Each piece's element read into elements[i] by read(piece, element), which returns false for a
// malformed piece: that element keeps its zero.
template <class T, class Read>
void ParsePieces(std::string_view text, std::uint32_t count, T* elements, Read&& read) {
  const char* piece = text.data();
  const char* const end = piece + text.size();
  for (std::uint32_t i = 0; i < count; ++i) {
    // Pieces are a few bytes long: a loop, not a search call, finds the comma.
    const char* comma = piece;
    while (comma != end && *comma != ',') ++comma;
    read(std::string_view(piece, static_cast<std::size_t>(comma - piece)), elements[i]);
    if (comma == end) return;
    piece = comma + 1;
  }
}

constexpr std::uint32_t kAllPiecesTaken = 0xFFFFFFFFu;

// The leading pieces of two hexadecimal digits, the writer's form of every byte below 0x80,
// into out, as ScanHex reads them; text is left at the first piece not taken. Returns how many
// were taken, or kAllPiecesTaken when the text or the count ended with them.
std::uint32_t TakeTwoDigitPieces(std::string_view& text, std::uint32_t count, char* out) {
  const char* at = text.data();
  const char* const end = at + text.size();
  std::uint32_t i = 0;
  for (; i < count && end - at >= 2; ++i) {
    const int high = DigitValue(at[0]), low = DigitValue(at[1]);
    if (high < 0 || low < 0 || (end - at > 2 && at[2] != ',')) break;
    out[i] = static_cast<char>(high * 16 + low);
    if (end - at == 2) return kAllPiecesTaken;
    at += 3;
  }
  if (i == count) return kAllPiecesTaken;
  text.remove_prefix(static_cast<std::size_t>(at - text.data()));
  return i;
}

void ParseElements(CScriptValue& value, std::uint32_t element, std::uint32_t count,
                   std::string_view text, const CXmlStream& stream) {
  const auto integer = [&stream](std::string_view piece, std::int32_t& out) {
    bool fits = true;
    if (!ScanInteger(piece, out, fits)) return false;
    if (!fits) ThrowOutOfRange(stream);
    return true;
  };
  switch (element) {
    case SV_INTEGER:
      ParsePieces(text, count, value.Integers(), [&](std::string_view piece, std::int32_t& out) {
        std::int32_t number = 0;
        if (integer(piece, number)) out = number;
      });
      break;
    case SV_BOOL:
      ParsePieces(text, count, value.Bools(), [&](std::string_view piece, std::uint8_t& out) {
        std::int32_t number = 0;
        if (integer(piece, number)) out = number != 0 ? 1 : 0;
      });
      break;
    case SV_REAL:
      ParsePieces(text, count, value.Reals(), [](std::string_view piece, double& out) {
        ScanReal(piece, out);
      });
      break;
    // The low byte, so both the two-digit and the eight-digit forms read back.
    case SV_CHAR: {
      char* chars = value.Chars();
      const std::uint32_t taken = TakeTwoDigitPieces(text, count, chars);
      if (taken == kAllPiecesTaken) break;
      ParsePieces(text, count - taken, chars + taken, [&stream](std::string_view piece, char& out) {
        bool fits = true;
        std::uint32_t hex = 0;
        if (!ScanHex(piece, hex, fits)) return;
        if (!fits) ThrowOutOfRange(stream);
        out = static_cast<char>(hex & 0xFF);
      });
      break;
    }
    case SV_DATE:
      ParsePieces(text, count, value.Dates(), [](std::string_view piece, DateRecord& out) {
        out = ParseXmlDateText(piece);
      });
      break;
    default: break;
  }
}

// The pieces of a text split at its commas; an empty text is one empty piece, the whole text of
// an array holding one null DATE.
std::size_t PieceCount(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1;
}

void ParseArray(CScriptValue& value, std::uint32_t element, std::uint32_t count,
                std::string_view text, const CXmlStream& stream) {
  // Elements beyond the pieces keep their zero, but only up to the largest array a script can
  // make, so that a damaged size cannot ask for a large block; a text as long as its size is
  // never refused (strings grow past that bound). The pieces are counted only past that bound.
  if (count > kMaxOpenIndex + 1ull && count > PieceCount(text))
    throw CzARNPLError(ERR_INVALID_XML);
  if (!value.Allocate(value.Type(), count, 0)) throw CzARNPLError(ERR_MEMORY);
  ParseElements(value, element, count, text, stream);
}

// --- Date texts ----------------------------------------------------------------------------

constexpr const char* kMonths[12] = {"January", "February", "March",     "April",
                                     "May",     "June",     "July",      "August",
                                     "September", "October", "November", "December"};

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// 1..12 for a month's English name or its three-letter abbreviation, else 0.
int MonthOf(std::string_view word) {
  for (int m = 0; m < 12; ++m) {
    const std::string_view name = kMonths[m];
    if (SameLetters(word, name) || SameLetters(word, name.substr(0, 3))) return m + 1;
  }
  return 0;
}

bool ReadNumber(Scanner& s, int& out) {
  s.SkipBlanks();
  std::uint32_t value = 0;
  const std::size_t start = s.at;
  if (!s.Digits(10, true, value) || s.at - start > 4) return false;
  out = static_cast<int>(value);
  return true;
}

bool ReadWord(Scanner& s, std::string_view& out) {
  s.SkipBlanks();
  const std::size_t start = s.at;
  while (s.at < s.text.size() && Lower(s.text[s.at]) >= 'a' && Lower(s.text[s.at]) <= 'z') ++s.at;
  out = s.text.substr(start, s.at - start);
  return !out.empty();
}

bool ReadColon(Scanner& s) {
  if (s.at < s.text.size() && s.text[s.at] == ':') {
    ++s.at;
    return true;
  }
  return false;
}

// "day month year [hour:minute[:second]]".
bool ParseDateFields(std::string_view text, double& date) {
  Scanner s{text};
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  std::string_view monthName;
  if (!ReadNumber(s, day) || !ReadWord(s, monthName) || !ReadNumber(s, year)) return false;
  const int month = MonthOf(monthName);
  if (month == 0) return false;
  s.SkipBlanks();
  if (s.at < text.size()) {
    if (!ReadNumber(s, hour) || !ReadColon(s) || !ReadNumber(s, minute)) return false;
    if (ReadColon(s) && !ReadNumber(s, second)) return false;
    s.SkipBlanks();
    if (s.at < text.size()) return false;
  }
  return OleDateFromFields(year, month, day, hour, minute, second, date);
}

}  // namespace

// --- Public operations ---------------------------------------------------------------------

void SerializeDate(DateRecord& record, CDataStream& stream) {
  std::int32_t fields[6];
  if (stream.IsStoring()) {
    DateToFields(record, fields);
    for (std::int32_t field : fields) stream.WriteInt(field);
    return;
  }
  for (std::int32_t& field : fields) field = stream.ReadInt();
  record = DateFromFields(fields);
}

void SerializeBinary(CScriptValue& value, CDataStream& stream) {
  std::uint32_t element = 0;
  const Form form = FormOf(value.Type(), element);
  if (form == Form::None || IsHandle(element)) return;
  if (form == Form::Scalar) {
    stream.IsStoring() ? WriteScalar(value, element, stream) : ReadScalar(value, element, stream);
  } else {
    stream.IsStoring() ? WriteArray(value, element, stream)
                       : ReadArray(value, value.Type(), element, stream);
  }
}

namespace {

// The bytes SerializeBinary writes for the value.
std::uint64_t BinaryBytes(const CScriptValue& value) {
  std::uint32_t element = 0;
  const Form form = FormOf(value.Type(), element);
  if (form == Form::None || IsHandle(element)) return 0;
  std::uint64_t width = 0;
  switch (element) {
    case SV_INTEGER: width = IntegerForm::kWidth; break;
    case SV_REAL: width = RealForm::kWidth; break;
    case SV_BOOL: width = BoolForm::kWidth; break;
    case SV_CHAR: width = CharForm::kWidth; break;
    case SV_DATE: width = DateForm::kWidth; break;
    default: break;
  }
  return form == Form::Scalar ? width : 4 + std::uint64_t{value.Count()} * width;
}

// Those bytes at `out`; the end of them.
unsigned char* PutBinary(const CScriptValue& value, unsigned char* out) {
  std::uint32_t element = 0;
  const Form form = FormOf(value.Type(), element);
  if (form == Form::None || IsHandle(element)) return out;
  if (form == Form::Scalar) {
    switch (element) {
      case SV_INTEGER: IntegerForm::Put(value.GetInteger(), out); return out + IntegerForm::kWidth;
      case SV_REAL: RealForm::Put(value.GetReal(), out); return out + RealForm::kWidth;
      case SV_BOOL: BoolForm::Put(value.GetBool(), out); return out + BoolForm::kWidth;
      case SV_CHAR: CharForm::Put(value.GetChar(), out); return out + CharForm::kWidth;
      case SV_DATE: DateForm::Put(value.GetDate(), out); return out + DateForm::kWidth;
      default: return out;
    }
  }
  const std::uint32_t count = value.Count();
  switch (element) {
    case SV_INTEGER: return PutCounted<IntegerForm>(value.Integers(), count, out);
    case SV_REAL: return PutCounted<RealForm>(value.Reals(), count, out);
    case SV_BOOL: return PutCounted<BoolForm>(value.Bools(), count, out);
    case SV_CHAR: return PutCounted<CharForm>(value.Chars(), count, out);
    case SV_DATE: return PutCounted<DateForm>(value.Dates(), count, out);
    default:  // no element form: the count alone, as WriteArray writes it
      StoreLittleEndian(static_cast<std::int32_t>(count), out);
      return out + 4;
  }
}

}  // namespace

// Every text written comes here: made once for processors with the wide steps and once for
// any other, each with the copy of the characters inside it rather than two calls further.
// (Clang takes no flattening on such clones.)
#if defined(__x86_64__) && !defined(__clang__)
[[gnu::target_clones("avx2", "default"), gnu::flatten]]
#endif
unsigned char* PutBinaryText(const char* chars, std::uint32_t count, unsigned char* out) {
  return PutCounted<CharForm>(chars, count, out);
}

unsigned char* PutOtherBinaryValue(const CScriptValue& value, unsigned char* out,
                                   const unsigned char* end) {
  if (static_cast<std::size_t>(end - out) < BinaryBytes(value)) return nullptr;
  return PutBinary(value, out);
}

bool WriteBinaryValuesInRoom(const CScriptValue* values, std::size_t count, CDataStream& stream) {
  std::size_t room = 0;
  unsigned char* const start = stream.FreeWriteRoom(room);
  if (start == nullptr || room < 4) return false;
  // The room is taken only once every value is in it.
  unsigned char* const out = PutBinaryValues(values, count, start + 4, start + room);
  if (out == nullptr) return false;
  StoreLittleEndian(static_cast<std::int32_t>(count), start);
  stream.TakeFreeWriteRoom(static_cast<std::size_t>(out - start));
  return true;
}

void ReadTextFrom(CScriptValue& value, std::uint32_t count, const unsigned char* in) {
  MakeElementsFrom<CharForm, char, &CScriptValue::Chars>(value, SV_STRING, count, in);
}

void ReadBinaryArray(CScriptValue& value, std::uint32_t type, CDataStream& stream) {
  // Texts are most of a project's values: theirs is read without finding their form first.
  if (type == SV_STRING) {
    // The count and the characters in one look where the stream's buffer holds them all.
    if (const unsigned char* at = stream.PeekBuffered(4)) {
      const std::uint32_t count = LoadLittleEndian<std::uint32_t>(at);
      if (const unsigned char* in = stream.TakeBuffered(4 + std::size_t{count})) {
        MakeElementsFrom<CharForm, char, &CScriptValue::Chars>(value, type, count, in + 4);
        return;
      }
    }
    ReadElements<CharForm, char, &CScriptValue::Chars>(value, type, stream.ReadDword(), stream);
    return;
  }
  std::uint32_t element = 0;
  if (FormOf(type, element) == Form::Array && !IsHandle(element))
    ReadArray(value, type, element, stream);
}

namespace {

void WriteXml(CScriptValue& value, Form form, std::uint32_t element, CXmlStream& stream) {
  stream.Indent();
  stream.WriteIndent();
  stream.WriteRaw("<value ");
  if (form == Form::Array) {
    stream.WriteRaw("size=\"");
    stream.WriteDecimal(value.Count());
    stream.WriteRaw("\" ");
  }
  stream.WriteRaw("value=\"");
  if (form == Form::Scalar) WriteScalarText(value, element, stream);
  if (form == Form::Array) WriteArrayText(value, element, stream);
  stream.WriteRaw("\"/>\n");
  stream.Outdent();
}

void ReadXml(CScriptValue& value, Form form, std::uint32_t element, CXmlStream& stream) {
  if (stream.ReadTag() != "value"sv) throw CzARNPLError(ERR_INVALID_XML);
  std::uint32_t count = 0;
  std::string_view text;
  if (form == Form::Array) {
    stream.ReadExpectedAttribute("size", text);
    if (!ScanCount(text, count)) throw CzARNPLError(ERR_INVALID_XML);
  }
  stream.ReadExpectedAttribute("value", text);
  std::string unescaped;
  text = XmlUnescapeView(text, unescaped);
  if (form == Form::Scalar) ParseScalar(value, element, text, stream);
  if (form == Form::Array) ParseArray(value, element, count, text, stream);
}

}  // namespace

void SerializeXml(CScriptValue& value, CXmlStream& stream) {
  std::uint32_t element = 0;
  const Form form = FormOf(value.Type(), element);
  if (stream.IsStoring()) {
    WriteXml(value, form, element, stream);
  } else {
    ReadXml(value, form, element, stream);
  }
}

std::string XmlDateText(const DateRecord& record) {
  if (record.status == kDateNull) return std::string();
  DateFields f;
  if (record.status != kDateValid || !OleDateToFields(record.date, f)) return "Invalid DateTime";
  return Format("%02d %s %d %02d:%02d:%02d", f.day, kMonths[f.month - 1], f.year, f.hour,
                f.minute, f.second);
}

DateRecord ParseXmlDateText(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  if (first == text.size()) return DateRecord{0.0, kDateNull};
  double date = 0;
  if (ParseDateFields(text, date)) return DateRecord{date, kDateValid};
  return DateRecord{0.0, kDateInvalid};
}

}  // namespace zarn
