// Where the calling thread's stack lies, so that code which recurses on input it does not
// control can stop before the stack runs out. Stacks grow down on every target we build for.
#pragma once

#include <cstdint>

namespace zarn {

// Whether this build's frames are enlarged by AddressSanitizer, which code that bounds its
// own stack use has to allow for.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedFrames = true;
#elif defined(__has_feature)
inline constexpr bool kSanitizedFrames = __has_feature(address_sanitizer);
#else
inline constexpr bool kSanitizedFrames = false;
#endif

// A stack that the system reports as unlimited is taken to be this large.
inline constexpr std::uintptr_t kLargestThreadStack = std::uintptr_t{64} << 20;

// The addresses the calling thread's stack spans: it may grow down to `lowest`.
struct ThreadStackBounds {
  std::uintptr_t lowest;
  std::uintptr_t highest;
};

// Asked of the system once per thread.
const ThreadStackBounds& CurrentThreadStack();

// How deep the stack is at the call: a frame address, since a local's address is not on the
// stack under a sanitizer that moves locals to the heap.
inline std::uintptr_t StackPosition() {
  return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

}  // namespace zarn
