#include "platform/qt/QtText.h"

#include <gtest/gtest.h>

namespace zarn {
namespace {

TEST(QtText, Utf8AndWindows1252BothDecode) {
  EXPECT_EQ(ToQString("caf\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9"));
  // Not valid UTF-8, so Windows-1252: a euro sign and an e acute.
  EXPECT_EQ(ToQString("\x80 caf\xE9"), QString(QChar(0x20AC)) + " caf" + QChar(0xE9));
  EXPECT_EQ(FromQString(ToQString("\x80")), "\xE2\x82\xAC");
  EXPECT_EQ(FromQString(ToQString("plain")), "plain");
}

}  // namespace
}  // namespace zarn
