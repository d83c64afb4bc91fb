// The reference key: its unsigned order by project id and its stored form.
#include "model/ReferenceKey.h"

#include <gtest/gtest.h>

#include "base/DataStream.h"
#include "platform/MemFile.h"

namespace zarn {
namespace {

TEST(ReferenceKeyTest, OrdersByProjectIdUnsignedAndNothingElse) {
  struct Case {
    std::uint32_t a;
    std::uint32_t b;
    int expected;
  };
  // The last two pairs would turn round if ids were compared as signed: 0x80000000 would then be
  // the smallest number.
  for (const Case& c : {Case{1, 2, -1}, Case{2, 1, 1}, Case{5, 5, 0}, Case{0xFFFFFFFF, 1, 1},
                        Case{0x80000000, 0x7FFFFFFF, 1}}) {
    // Version and name differ in each pair, yet 5 against 5 must still give 0.
    const CReferenceKey a(c.a, 1, "A");
    const CReferenceKey b(c.b, 9, "B");
    EXPECT_EQ(a.CompareProjectId(b), c.expected) << c.a << " " << c.b;
  }
}

TEST(ReferenceKeyTest, StoresIdVersionAndRootTypeName) {
  CMemFile file;
  {
    // The stream is closed inside this block, so its buffered bytes are in the file before they
    // are inspected.
    CDataStream stream;
    ASSERT_EQ(stream.OpenFile(&file, CArchive::store, false, 4096), ERR_NONE);
    CReferenceKey key(0xA1B2C3D4, 3, "Root");
    key.Serialize(stream);
    stream.Close();
  }
  const std::string bytes(reinterpret_cast<const char*>(file.Data()),
                          static_cast<std::size_t>(file.GetLength()));
  // Id, version and name length take four bytes each, lowest byte first, and the name follows
  // without a terminator: 12 + 4 = 16. The explicit length keeps the zero bytes in the expected
  // string.
  EXPECT_EQ(bytes, std::string("\xD4\xC3\xB2\xA1\x03\0\0\0\x04\0\0\0Root", 16));

  file.SeekToBegin();
  CDataStream stream;
  ASSERT_EQ(stream.OpenFile(&file, CArchive::load, false, 4096), ERR_NONE);
  CReferenceKey read;
  read.Serialize(stream);
  EXPECT_EQ(read.GetProjectId(), 0xA1B2C3D4u);
  EXPECT_EQ(read.GetProjectVersion(), 3u);
  EXPECT_EQ(read.GetRootTypeName(), "Root");
}

}  // namespace
}  // namespace zarn
