// The check every fuzz target makes of what a run promises: a broken promise stops the run, so
// that the fuzzer keeps the input.
#pragma once

#include <cstdlib>

inline void Check(bool condition) {
  if (!condition) std::abort();
}
