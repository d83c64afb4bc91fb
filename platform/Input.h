// What mouse and wheel handlers are told of the keys and buttons held, and the wheel's notch.
#pragma once

namespace zarn {

enum : unsigned { MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08 };

// One notch of the wheel, in the units of its deltas.
inline constexpr int kWheelDelta = 120;

}  // namespace zarn
