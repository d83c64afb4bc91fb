// The program's own version, which is also the release of the files it writes, and the tests
// that project files and meta-model definitions are checked against.
#pragma once

namespace zarn {

inline constexpr int kProgramRelease = 1;
inline constexpr int kProgramMajor = 1;
inline constexpr int kProgramMinor = 1;

// (a, b, c) is not lower than (d, e, f), compared field by field from the first.
constexpr bool IsVersionAtLeast(int a, int b, int c, int d, int e, int f) {
  if (a != d) return a > d;
  if (b != e) return b > e;
  return c >= f;
}

// (release, major, minor) is not later than this program.
constexpr bool IsSupportedRelease(int release, int major, int minor) {
  return IsVersionAtLeast(kProgramRelease, kProgramMajor, kProgramMinor, release, major, minor);
}

}  // namespace zarn
