// The ids that name the operations reading and writing built-in properties. A built-in
// property definition carries one; the meta-type classes give each id its meaning.
#pragma once

#include <cstdint>

namespace zarn {

// Opaque to the tables that hold it: the meta type of the instance concerned dispatches on it
// (value, set flag, instance or none). kNone names no operation.
enum class PropertyAccessor : std::uint16_t {
  kNone = 0,
};

}  // namespace zarn
