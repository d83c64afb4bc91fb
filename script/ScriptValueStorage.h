// How a script value's type maps to its storage: shared by the value's storage and its
// operators, private to them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "script/ScriptValue.h"

namespace zarn::value_storage {

enum class Storage { None, Scalar, Array, Rows };

inline std::uint32_t LowestBit(std::uint32_t bits) { return bits & (~bits + 1); }

inline Storage StorageOf(std::uint32_t type) {
  if (type & (SV_UNKNOWN | SV_PROCEDURE | SV_FUNCTION)) return Storage::None;
  if (type & SV_ARRAY_MASK) return (type & SV_TWO_DIMENSIONS) ? Storage::Rows : Storage::Array;
  return (type & SV_SCALAR_MASK) ? Storage::Scalar : Storage::None;
}

// The scalar type of an array's elements.
inline std::uint32_t ElementBit(std::uint32_t type) {
  return LowestBit((type & SV_ARRAY_MASK) >> SV_ARRAY_SHIFT);
}

inline std::size_t ElementWidth(std::uint32_t scalar) {
  switch (scalar) {
    case SV_INTEGER: return sizeof(std::int32_t);
    case SV_REAL: return sizeof(double);
    case SV_CHAR:
    case SV_BOOL: return 1;
    case SV_DATE: return sizeof(DateRecord);
    default: return sizeof(void*);  // OID, POS
  }
}

}  // namespace zarn::value_storage
