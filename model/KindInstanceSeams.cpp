// The factory slots of the meta kinds.
#include "model/KindInstanceSeams.h"

#include <array>
#include <new>

#include "base/zARNPLError.h"
#include "model/Instance.h"

namespace zarn {
namespace {

// Kind numbers run from 0 to 29.
constexpr int kKindSlots = 30;

std::array<InstanceFactory, kKindSlots>& Factories() {
  // Built on the first call, so a factory registered during another file's static initialisation
  // finds the array ready; the braces start every slot at null.
  static std::array<InstanceFactory, kKindSlots> factories{};
  return factories;
}

// Must pass before the cast to std::size_t: -1 would turn into a huge index, and 30 is already one
// past the end.
bool IsSlot(int kind) { return kind >= 0 && kind < kKindSlots; }

}  // namespace

InstanceFactory GetInstanceFactory(int kind) {
  return IsSlot(kind) ? Factories()[static_cast<std::size_t>(kind)] : nullptr;
}

InstanceFactory SetInstanceFactory(int kind, InstanceFactory factory) {
  // Null is also what an empty slot returns, so the result alone does not tell a refused kind from
  // a first registration.
  if (!IsSlot(kind)) return nullptr;
  InstanceFactory& slot = Factories()[static_cast<std::size_t>(kind)];
  const InstanceFactory previous = slot;
  slot = factory;
  return previous;
}

CInstance* MakeKindInstance(CMetaType& type, CInstance* parent, CInstance* home) {
  const InstanceFactory factory = GetInstanceFactory(type.GetKind());
  if (factory == nullptr) return nullptr;
  // The owner comes from home, never from parent; without a home the factory is called with a null
  // owner.
  IInstanceOwner* owner = home ? home->GetOwner() : nullptr;
  try {
    return factory(type, parent, home, owner);
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const CzARNPLError&) {
    return nullptr;
  }
}

}  // namespace zarn
