// What the definition operations need of shapes and named images, whose classes live in the
// diagram layer: one handler interface per family that the layer registers at start-up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/zARNPLError.h"
#include "platform/Object.h"

namespace zarn {

// The diagram layer's side of the shape operations: the shape table a meta-model keeps, its
// shapes and their parts. Handles that scripts pass are compared by address against what the
// table holds and never read before they are found there.
class IShapeDefinitions {
 public:
  virtual ~IShapeDefinitions() = default;

  // An empty table. May throw std::bad_alloc.
  virtual std::unique_ptr<CObject> CreateShapeTable() = 0;
  // A new shape in the table; null when it has one of that name. May throw std::bad_alloc.
  virtual CObject* AddShape(CObject& table, const std::string& name, std::int32_t value) = 0;
  virtual CObject* FindShape(const CObject& table, std::string_view name) const = 0;
  virtual bool HasShape(const CObject& table, const void* shape) const = 0;
  // The shape that holds part; null when none.
  virtual CObject* FindSubShapeOwner(const CObject& table, const void* part) const = 0;

  // The figure kind of a name (1 to 31); false for any other name.
  virtual bool ParseShapeKind(std::string_view name, int& kind) const = 0;
  // A style word from a line style and a fill style name (null meaning NONE); false when
  // either is not a style name.
  virtual bool ParseShapeStyle(const char* line, const char* fill, int& style) const = 0;

  // A new part appended to shape: a figure (kind 1 to 31), or the named image (kind 0).
  // Null when memory runs out.
  virtual CObject* AddSubShape(CObject& shape, int kind, float xOffset, float yOffset,
                               float widthRatio, float heightRatio, CObject* image) = 0;
  // The part's own fill and line colours and pattern image (null for none).
  virtual void SetSubShapeColours(CObject& part, std::int32_t fill, std::int32_t line,
                                  CObject* pattern) = 0;
  // The part's own style word, which then replaces the node's.
  virtual void SetSubShapeStyle(CObject& part, int style) = 0;
};

// The diagram layer's side of the image operations: named images (bitmaps read from the
// meta-model's "res" folder) and the icon list made from them.
class IImageDefinitions {
 public:
  virtual ~IImageDefinitions() = default;

  // An empty named image. May throw std::bad_alloc.
  virtual std::unique_ptr<CObject> CreateNamedImage(const std::string& name) = 0;
  virtual const std::string& GetImageName(const CObject& image) const = 0;
  // Reads the image's file, named by folder (ending with a separator) followed by the image's
  // name: 0, 38 when it cannot be opened, 40 or 107 from the reader.
  virtual error_t LoadNamedImage(CObject& image, const std::string& folder) = 0;
  // The bitmap's width and height in pixels and its bits per pixel (all 0 without one).
  virtual void GetImageFormat(const CObject& image, int& width, int& height,
                              int& bitCount) const = 0;

  // A masked list of images width by height of that colour depth, with room for initialCount
  // images and no growth; null when it cannot be made.
  virtual std::unique_ptr<CObject> CreateImageList(int width, int height, int bitCount,
                                                   int initialCount) = 0;
  // The size of the list's images and its colour depth.
  virtual void GetImageListFormat(const CObject& list, int& width, int& height,
                                  int& bitCount) const = 0;
  // Cuts image into the list's cells left to right after those already there, maskColour
  // transparent; false when it cannot.
  virtual bool AddToImageList(CObject& list, const CObject& image,
                              std::uint32_t maskColour) = 0;
};

// The registered handlers (not owned), or null: until the diagram layer registers them,
// every operation that would make a shape or an image returns 85.
IShapeDefinitions* ShapeDefinitions();
IShapeDefinitions* SetShapeDefinitions(IShapeDefinitions* handler);
IImageDefinitions* ImageDefinitions();
IImageDefinitions* SetImageDefinitions(IImageDefinitions* handler);

}  // namespace zarn
