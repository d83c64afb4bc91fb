// Nodes: construction from the type, the own bitmap's files, drawing with the bitmap or the
// shape, the tracking outline, the stored forms and the registration of the instance factory.
#include "diagram/Node.h"

#include "base/DataStream.h"
#include "base/XmlStream.h"
#include "diagram/ImageFiles.h"
#include "diagram/MetaNode.h"
#include "diagram/Shape.h"
#include "model/InstanceXml.h"
#include "model/KindInstanceSeams.h"

namespace zarn {
namespace {

// Builds, draws and stores node drawables. A node starts with the shape and style word of its
// type; while it has a bitmap of its own the bitmap is drawn instead, and FreeImage brings the
// shape back. Both stored forms share the same helpers: one bit of the style word tells the reader
// whether a bitmap follows, so writing and reading must keep the same order. MakeNode is reached
// through the factory slot that RegisterNodeInstances fills.
CInstance* MakeNode(CMetaType& type, CInstance* parent, CInstance*, IInstanceOwner* owner) {
  return new CNode(&type, parent, owner);
}

}  // namespace

CNode::CNode(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner)
    : CDrawable(metaType, parent, owner) {
  // With a type of another class the node keeps a null shape and style 0, and draws nothing until
  // it is given a shape or bitmap.
  if (const auto* type = dynamic_cast<const CMetaNode*>(metaType)) {
    shape_ = type->GetDefaultShape();
    shapeStyle_ = type->GetDefaultStyle();
  }
}

CNode::~CNode() = default;

error_t CNode::LoadImage(const std::string& fileName) {
  return LoadImageFile(fileName, image_);
}

error_t CNode::SaveImage(const std::string& fileName) const {
  return SaveImageFile(image_.get(), fileName);
}

bool CNode::FreeImage() {
  const bool had = image_ != nullptr;
  image_.reset();
  return had;
}

CShapeDrawAttrs CNode::ShapeAttrs(CDC& dc, float zoom, const CIntRect& rect, std::int32_t dx,
                                  std::int32_t dy) const {
  std::int32_t ox = 0;
  std::int32_t oy = 0;
  GetParentOffset(ox, oy);
  // Added in 64 bits, since the sum of two 32-bit offsets could overflow.
  const std::int64_t x = std::int64_t{ox} + dx;
  const std::int64_t y = std::int64_t{oy} + dy;
  CShapeDrawAttrs attrs;
  attrs.left = ModelToLogicalX(x + rect.left, zoom);
  attrs.top = ModelToLogicalY(y + rect.top, zoom);
  attrs.right = ModelToLogicalX(x + rect.right, zoom);
  attrs.bottom = ModelToLogicalY(y + rect.bottom, zoom);
  attrs.depth = GetZ1();
  attrs.depth2 = GetZ2();
  attrs.dc = &dc;
  return attrs;
}

void CNode::Draw(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) {
  if (!HasFlag(kDrawableVisible)) return;
  const CIntRect rect = GetRect();
  CShapeDrawAttrs attrs = ShapeAttrs(dc, zoom, rect, dx, dy);
  if (image_ != nullptr) {
    // The size is zoomed on its own, as the stretch has always been sized.
    image_->Draw(dc, attrs.left, attrs.top,
                 ZoomUnits(std::int64_t{rect.right} - rect.left, zoom),
                 ModelToLogicalY(std::int64_t{rect.bottom} - rect.top, zoom));
    return;
  }
  if (shape_ == nullptr) return;
  // The extra flag goes into this call only; shapeStyle_ stays without it.
  attrs.style = shapeStyle_ | SHAPE_OWN_STYLE;
  attrs.fill = GetFg();
  attrs.line = GetBg();
  shape_->Draw(attrs);
}

void CNode::DrawOutline(CDC& dc, float zoom, const CIntRect& rect) {
  if (!HasFlag(kDrawableVisible)) return;
  if (image_ != nullptr) {
    DrawTrackingRect(dc, zoom, rect);
  } else if (shape_ != nullptr) {
    // The rectangle already holds the tracked position, so only the parent's offset is added.
    CShapeDrawAttrs attrs = ShapeAttrs(dc, zoom, rect, 0, 0);
    attrs.style = SHAPE_DASH;
    attrs.line = 0;
    shape_->Draw(attrs);
  }
  // Reached even when nothing was drawn; an invisible node has returned earlier and leaves the pen
  // alone.
  dc.SelectStockObject(NULL_PEN);
}

std::int32_t CNode::StoredStyle() const {
  // The bit is cleared first, so one that came in through SetStyleWord cannot announce a bitmap
  // that is not written: 0x1003 without a bitmap is stored as 0x0003, and 0x0003 with one as
  // 0x1003.
  const std::int32_t style = shapeStyle_ & ~kStoredImageFlag;
  return image_ != nullptr ? style | kStoredImageFlag : style;
}

bool CNode::TakeStoredStyle(std::int32_t stored) {
  shapeStyle_ = stored & ~kStoredImageFlag;
  return (stored & kStoredImageFlag) != 0;
}

void CNode::TakeShapeName(const std::string& name) {
  const auto* type = dynamic_cast<const CMetaNode*>(GetMetaType());
  // The search goes through the type, so a type that is not a CMetaNode gives null like an empty
  // name.
  shape_ = !name.empty() && type != nullptr ? type->FindShape(name.c_str()) : nullptr;
}

void CNode::SerializeBinary(CDataStream& stream) {
  CDrawable::SerializeBinary(stream);
  if (stream.IsStoring()) {
    stream.WriteInt(StoredStyle());
    if (image_ != nullptr) image_->SerializeBinary(stream);
    stream.WriteString(shape_ ? shape_->GetName() : std::string());
    return;
  }
  // The bitmap is assigned below only when the flag is set, so without this an old one would
  // survive a record that has none.
  image_.reset();
  shape_ = nullptr;
  if (TakeStoredStyle(stream.ReadInt())) {
    // Filled before the node takes it, so a read that throws leaves no half-read bitmap in the
    // node.
    auto image = std::make_unique<CDib>();
    image->SerializeBinary(stream);
    image_ = std::move(image);
  }
  std::string name;
  stream.ReadString(name);
  TakeShapeName(name);
}

void CNode::SerializeXml(CXmlStream& stream) {
  if (stream.IsStoring()) {
    // Unlike the binary form, style word and shape name come before the drawable's part here; the
    // reading half follows the same order.
    WriteXmlSigned(stream, "shape_style", StoredStyle());
    WriteXmlAttribute(stream, "shape", shape_ ? shape_->GetName() : std::string());
    CDrawable::SerializeXml(stream);
    if (image_ != nullptr) image_->SerializeXml(stream);
    return;
  }
  image_.reset();
  shape_ = nullptr;
  std::int32_t stored = 0;
  ReadXmlCheckedInteger(stream, "shape_style", stored);
  // Remembered because the drawable's part lies between the flag and the bitmap.
  const bool withImage = TakeStoredStyle(stored);
  TakeShapeName(ReadXmlStringAttribute(stream, "shape"));
  CDrawable::SerializeXml(stream);
  if (withImage) {
    auto image = std::make_unique<CDib>();
    image->SerializeXml(stream);
    image_ = std::move(image);
  }
}

void RegisterNodeInstances() { SetInstanceFactory(NODE, &MakeNode); }

}  // namespace zarn
