// Little-endian byte forms of integers, the order of every stored and sent value, whatever the
// machine's own order.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace zarn {

template <typename T>
inline void StoreLittleEndian(T value, unsigned char* out) {
  static_assert(std::is_integral_v<T>);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &value, sizeof value);
  } else {
    using U = std::make_unsigned_t<T>;
    const U bits = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
      out[i] = static_cast<unsigned char>(bits >> (8 * i));
  }
}

template <typename T>
inline T LoadLittleEndian(const unsigned char* in) {
  static_assert(std::is_integral_v<T>);
  T value;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, in, sizeof value);
  } else {
    using U = std::make_unsigned_t<T>;
    U bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<U>(U{in[i]} << (8 * i));
    value = static_cast<T>(bits);
  }
  return value;
}

}  // namespace zarn
