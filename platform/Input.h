// What mouse and wheel handlers are told of the keys and buttons held, and the wheel's notch.
#pragma once

namespace zarn {

enum : unsigned { MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08 };

// One notch of the wheel, in the units of its deltas.
inline constexpr int kWheelDelta = 120;

// The keys that key handlers are told of by these codes; others arrive as 0.
enum : unsigned {
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_DELETE = 0x2E,
  VK_ESCAPE = 0x1B,
};

// The pointer shapes a window may show.
enum class ViewCursor { Arrow, SizeAll, SizeNS, SizeWE, SizeNWSE, SizeNESW, Cross };

}  // namespace zarn
