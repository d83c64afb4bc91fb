// CNode: the NODE drawable, the usual diagram object: drawn with a named shape of the
// meta-model's shape table or, once it has been given one, with a bitmap of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "diagram/Dib.h"
#include "diagram/Drawable.h"
#include "diagram/DrawableKindSeams.h"
#include "diagram/Shape.h"

namespace zarn {

// The shape belongs to the meta-model; the own bitmap to the node. A node that has an own
// bitmap always has its header, so its stored forms always read back.
class CNode : public CDrawable, public INodeInstance {
 public:
  // Added to the stored style word when the own bitmap follows it.
  static constexpr std::int32_t kStoredImageFlag = 0x1000;

  // Takes its shape and style word from its type (a NODE type). Throws as CDrawable's
  // constructor does.
  CNode(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner);
  ~CNode() override;

  // Decodes the picture file (any format the picture loader reads) as the own bitmap: 0, 38
  // when the file cannot be opened, else the loader's number, with the bitmap the node had
  // kept.
  error_t LoadImage(const std::string& fileName);
  // Writes the own bitmap as a BMP file, created or emptied: 0, 108 without an own bitmap, 38
  // when the file cannot be opened, else the writer's number.
  error_t SaveImage(const std::string& fileName) const;
  // Drops the own bitmap; true when there was one.
  bool FreeImage();
  // Null without an own bitmap.
  const CDib* GetImage() const { return image_.get(); }

  // When Visible: the own bitmap stretched over the rectangle, else the shape (nothing without
  // one), (dx, dy) added to the parent's offset.
  void Draw(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy);
  // When Visible, the tracking outline of the parent-relative rect: with an own bitmap a dashed
  // rectangle, else the shape in dashes. Leaves the null pen selected.
  void DrawOutline(CDC& dc, float zoom, const CIntRect& rect);

  // --- What the NODE type reads and writes

  void DrawNode(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) override {
    Draw(dc, zoom, dx, dy);
  }
  void DrawNodeOutline(CDC& dc, float zoom, const CIntRect& rect) override {
    DrawOutline(dc, zoom, rect);
  }
  CShape* GetShape() const override { return shape_; }
  void SetShape(CShape* shape) override { shape_ = shape; }
  int GetStyleWord() const override { return shapeStyle_; }
  void SetStyleWord(int style) override { shapeStyle_ = style; }
  bool IsImage() const override { return image_ != nullptr; }
  const CShape* GetNodeShape() const override { return shape_; }

  // --- Stored forms: the drawable, the style word (with kStoredImageFlag when the bitmap
  // follows), the bitmap, the shape's name (empty without a shape). Reading drops the bitmap
  // and the shape first; a name that the shape table does not hold leaves the node without
  // a shape.

  void SerializeBinary(CDataStream& stream) override;
  void SerializeXml(CXmlStream& stream) override;

 private:
  // The style word as stored: the flag only, and always, when the bitmap follows.
  std::int32_t StoredStyle() const;
  // Takes a stored style word; true when a bitmap follows it.
  bool TakeStoredStyle(std::int32_t stored);
  void TakeShapeName(const std::string& name);
  // The renderer's rectangle and depths for the parent-relative rect at zoom, (dx, dy) added
  // to the parent's offset.
  CShapeDrawAttrs ShapeAttrs(CDC& dc, float zoom, const CIntRect& rect, std::int32_t dx,
                             std::int32_t dy) const;

  CShape* shape_ = nullptr;
  std::int32_t shapeStyle_ = 0;
  std::unique_ptr<CDib> image_;
};

// Fills the NODE instance slot.
void RegisterNodeInstances();

}  // namespace zarn
