/*
 * Creates memory device contexts through one registered factory function; while none is registered
 * the result is null, which callers must expect.
 */
#include "platform/MemoryDC.h"

namespace zarn {
namespace {

MemoryDCFactory g_memoryDCFactory = nullptr;

}  // namespace

std::unique_ptr<CDC> CreateMemoryDC(CBitmap& section) {
  return g_memoryDCFactory ? g_memoryDCFactory(section) : nullptr;
}

MemoryDCFactory SetMemoryDCFactory(MemoryDCFactory factory) {
  const MemoryDCFactory previous = g_memoryDCFactory;
  g_memoryDCFactory = factory;
  return previous;
}

}  // namespace zarn
