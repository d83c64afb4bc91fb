// The calling thread's stack bounds from the thread library: for the main thread it reads the
// process's stack mapping and its size limit, for other threads their allocated stack.
#include "platform/ThreadStack.h"

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstddef>

namespace zarn {

namespace {

// Without the thread library's answer (the main thread's is read from /proc): the size limit
// counted down from where the thread first asked, as if the stack began there.
ThreadStackBounds BoundsFromLimit(std::uintptr_t position) {
  rlimit limit{};
  std::uintptr_t size = kLargestThreadStack;
  if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    size = std::min<std::uintptr_t>(limit.rlim_cur, kLargestThreadStack);
  }
  return {position > size ? position - size : 0, position};
}

ThreadStackBounds AskBounds() {
  const std::uintptr_t position = StackPosition();
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return BoundsFromLimit(position);
  void* address = nullptr;
  std::size_t size = 0;
  const bool known = pthread_attr_getstack(&attributes, &address, &size) == 0;
  pthread_attr_destroy(&attributes);
  if (!known || address == nullptr) return BoundsFromLimit(position);
  // An unlimited main stack is reported as reaching down to the next mapping.
  const std::uintptr_t highest = reinterpret_cast<std::uintptr_t>(address) + size;
  return {highest - std::min<std::uintptr_t>(size, kLargestThreadStack), highest};
}

}  // namespace

const ThreadStackBounds& CurrentThreadStack() {
  thread_local const ThreadStackBounds bounds = AskBounds();
  return bounds;
}

}  // namespace zarn
