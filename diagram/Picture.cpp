// Pictures: loading and saving their bitmap, drawing it, and their stored forms.
#include "diagram/Picture.h"

#include "base/DataStream.h"
#include "base/XmlStream.h"
#include "diagram/ImageFiles.h"
#include "model/InstanceXml.h"

namespace zarn {

// Holds one bitmap for a drawable and moves it between picture files, the screen and the project's
// binary and XML forms. A null bitmap pointer is the sign that nothing is loaded, and drawing and
// both writers branch on it. Both readers empty the picture before they read, so a refused image
// type, which is thrown, leaves it without a bitmap.
CPicture::CPicture(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner)
    : CDrawable(metaType, parent, owner) {}

CPicture::~CPicture() = default;

error_t CPicture::LoadImage(const std::string& fileName) {
  return LoadImageFile(fileName, bitmap_);
}

error_t CPicture::SaveImage(const std::string& fileName) const {
  return SaveImageFile(bitmap_.get(), fileName);
}

bool CPicture::FreeImage() {
  const bool had = bitmap_ != nullptr;
  bitmap_.reset();
  return had;
}

void CPicture::Draw(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) {
  if (!HasFlag(kDrawableVisible) || !bitmap_) return;
  std::int32_t ox = 0;
  std::int32_t oy = 0;
  GetParentOffset(ox, oy);
  const CIntRect rect = GetRect();
  // Three 32-bit values are added in 64 bits, since their sum can leave the 32-bit range.
  const std::int64_t left = static_cast<std::int64_t>(ox) + rect.left + dx;
  const std::int64_t top = static_cast<std::int64_t>(oy) + rect.top + dy;
  bitmap_->Draw(dc, ModelToLogicalX(left, zoom), ModelToLogicalY(top, zoom),
                ZoomUnits(static_cast<std::int64_t>(rect.right) - rect.left, zoom),
                ModelToLogicalY(static_cast<std::int64_t>(rect.bottom) - rect.top, zoom));
}

void CPicture::SerializeBinary(CDataStream& stream) {
  CDrawable::SerializeBinary(stream);
  if (stream.IsStoring()) {
    stream.WriteBool(bitmap_ != nullptr);
    if (bitmap_) {
      stream.WriteInt(imageType_);
      bitmap_->SerializeBinary(stream);
    }
    return;
  }
  bitmap_.reset();
  if (!stream.ReadBool()) return;
  // One type only, as the XML form insists: another would make the project unexportable.
  if (stream.ReadInt() != kImageType) throw CzARNPLError(ERR_BAD_IMAGE_FORMAT);
  // The bitmap is read into a local first: if reading throws, the partial one is freed and bitmap_
  // stays null.
  auto read = std::make_unique<CDib>();
  read->SerializeBinary(stream);
  bitmap_ = std::move(read);
}

void CPicture::SerializeXml(CXmlStream& stream) {
  if (stream.IsStoring()) {
    // Written even without a bitmap, unlike in the binary form, because the XML reader checks the
    // type before it looks at "loaded".
    WriteXmlSigned(stream, "image_type", imageType_);
    WriteXmlSigned(stream, "loaded", bitmap_ ? 1 : 0);
    CDrawable::SerializeXml(stream);
    if (bitmap_) bitmap_->SerializeXml(stream);
    return;
  }
  bitmap_.reset();
  // A value that is no number is no image type either.
  std::int32_t imageType = 0;
  ReadXmlDecimalAttribute(stream, "image_type", imageType);
  if (imageType != kImageType) throw CzARNPLError(ERR_BAD_IMAGE_FORMAT);
  std::int32_t loaded = 0;
  ReadXmlDecimalAttribute(stream, "loaded", loaded);
  // The drawable's body precedes the bitmap's element, in the order the storing branch wrote them.
  CDrawable::SerializeXml(stream);
  if (loaded == 0) return;
  auto read = std::make_unique<CDib>();
  read->SerializeXml(stream);
  bitmap_ = std::move(read);
}

}  // namespace zarn
