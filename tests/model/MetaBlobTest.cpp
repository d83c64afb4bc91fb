// BLOB meta types: new blobs through the kind's slot, the window settings they inherit as
// documents, and the file path read and written on a blob only.
#include "model/MetaBlob.h"

#include <gtest/gtest.h>

#include "KindInstancesFixture.h"
#include "KindTypeFakes.h"
#include "model/Blob.h"

namespace zarn::testing {
namespace {

class MetaBlobTest : public KindInstancesFixture {};

TEST_F(MetaBlobTest, AScriptWrittenPathIsTheOneTheBlobReadsAndTheTypeKeepsNone) {
  auto* blob = Add<CBlob>(blobType, project.get());
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(blob->GetMetaType(), blobType);
  ASSERT_EQ(blob->SetPropertyValue("FilePath", Text("/tmp/attachment.bin")), ERR_NONE);
  EXPECT_EQ(blob->GetFilePath(), "/tmp/attachment.bin");
  EXPECT_TRUE(blob->IsPathAccepted());
  CScriptValue value;
  ASSERT_EQ(blob->GetPropertyValue("FilePath", value), ERR_NONE);
  EXPECT_STREQ(value.GetString(), "/tmp/attachment.bin");

  EXPECT_EQ(blobType->SetTypeProperty("FilePath", Text("/etc/passwd")), ERR_NONE);
  auto* next = Add<CBlob>(blobType, project.get());
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->GetFilePath(), "");
}

TEST_F(MetaBlobTest, ADerivedBlobTypeKeepsItsParentsWindowSettings) {
  ASSERT_EQ(blobType->SetTypeProperty("Caption", Integer(0)), ERR_NONE);
  auto* derived = Adopt<CMetaBlob>("Picture file", BLOB, blobType);
  EXPECT_EQ(derived->GetKind(), BLOB);
  EXPECT_FALSE(derived->HasCaption());
}

TEST_F(MetaBlobTest, FilePathRefusesAnInstanceOfAnotherClass) {
  FakeInstance stranger(blobType, nullptr, nullptr, nullptr);
  CScriptValue value;
  EXPECT_EQ(stranger.GetPropertyValue("FilePath", value), ERR_ILLEGAL_TYPE);
}

}  // namespace
}  // namespace zarn::testing
