// Registration of builtin handlers into their slots.
#include "script/BuiltinTable.h"

#include <cstring>

namespace zarn {

int CBuiltinTable::SlotOf(const char* name) {
  if (name == nullptr) return -1;
  for (int slot = 0; slot < kBuiltinCount; ++slot) {
    if (std::strcmp(kBuiltinNames[slot], name) == 0) return slot;
  }
  return -1;
}

bool CBuiltinTable::Register(std::span<const BuiltinRegistration> entries) {
  for (const BuiltinRegistration& entry : entries) {
    if (SlotOf(entry.name) < 0) return false;
  }
  // Handlers are stored only after every name has been found; a name listed twice keeps its last
  // handler.
  for (const BuiltinRegistration& entry : entries) handlers_[SlotOf(entry.name)] = entry.handler;
  // Counts successful calls, not entries: even an empty list raises it.
  ++changes_;
  return true;
}

}  // namespace zarn
