// CPicture: the PICTURE drawable, a bitmap stretched into its rectangle, loaded from any
// picture file and kept in the project's stored forms.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "diagram/Dib.h"
#include "diagram/Drawable.h"
#include "diagram/DrawableKindSeams.h"

namespace zarn {

class CPicture : public CDrawable, public IPictureInstance {
 public:
  // The only image type there is; the XML reader refuses any other.
  static constexpr std::int32_t kImageType = 1;

  // Without a bitmap. Throws as CDrawable's constructor does.
  CPicture(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner);
  ~CPicture() override;

  // 0; 38 when the file cannot be opened; otherwise the picture loader's number, and the
  // bitmap the picture had stays.
  error_t LoadImage(const std::string& fileName);
  // 0; 108 without a bitmap, 38 when the file cannot be created; otherwise the writer's number.
  error_t SaveImage(const std::string& fileName) const;
  // Deletes the bitmap; true when there was one.
  bool FreeImage();
  bool IsLoaded() const { return bitmap_ != nullptr; }
  const CDib* GetBitmap() const { return bitmap_.get(); }

  // When Visible and loaded: the bitmap stretched into the rectangle moved by (dx, dy).
  void Draw(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy);
  void DrawPicture(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) override {
    Draw(dc, zoom, dx, dy);
  }

  // The drawable's record, loaded as a byte, then with a bitmap the image type and the bitmap.
  // Reading drops the bitmap first.
  void SerializeBinary(CDataStream& stream) override;
  // " image_type" and " loaded" before the drawable's attributes, the bitmap's element after
  // the whole body. Reading drops the bitmap first; an image type other than 1 raises 107.
  void SerializeXml(CXmlStream& stream) override;

 private:
  // loaded is stored as whether there is a bitmap, so the two never disagree.
  std::unique_ptr<CDib> bitmap_;
  std::int32_t imageType_ = kImageType;
};

}  // namespace zarn
