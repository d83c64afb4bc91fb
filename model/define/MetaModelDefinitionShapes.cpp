// Definition operations on shapes and images: named shapes and their parts with the ratio
// rules, named images read from the meta-model's "res" folder, and the icon list made of them;
// with the diagram layer's registered handlers.
#include "model/define/MetaModelDefinitionShapes.h"

#include <memory>
#include <new>
#include <string>
#include <utility>

#include "model/MetaModel.h"
#include "model/define/MetaModelDefinition.h"
#include "platform/ProgramFolder.h"

namespace zarn {
namespace {

// No lock guards these two pointers, so a handler has to be set while no other thread runs a
// definition operation, and has to outlive its registration.
IShapeDefinitions* gShapes = nullptr;
IImageDefinitions* gImages = nullptr;

// Null and empty names become the same empty view, so one empty() test covers both. The view
// borrows the caller's characters.
std::string_view TextOf(const char* text) { return text != nullptr ? text : ""; }

// Written so that NaN fails.
bool IsRatio(float value) { return value >= 0.0f && value <= 1.0f; }

// One axis of a part: a ratio of 0 is the owner's whole extent, so it allows no offset; the
// part may stick out by a tenth at most. The sum of the single-precision values is taken in
// double precision, so 0.5 and 0.6 (slightly above 0.6 as a float) exceed 1.1.
bool AxisFits(float ratio, float offset) {
  // Ratio 0 with offset 0.2 is refused here; ratio 0 with offset 0 goes on and passes with a sum
  // of 0.
  if (ratio == 0.0f && offset != 0.0f) return false;
  // For example, 0.75 with offset 0.25 gives 1.0 and fits, while 1.0 with offset 0.25 gives 1.25
  // and does not.
  return static_cast<double>(ratio) + static_cast<double>(offset) <= 1.1;
}

bool RatiosFit(float widthRatio, float heightRatio, float xOffset, float yOffset) {
  // The range tests run first, so AxisFits only sees numbers from 0 to 1. Width pairs with the x
  // offset and height with the y offset.
  return IsRatio(widthRatio) && IsRatio(heightRatio) && IsRatio(xOffset) && IsRatio(yOffset) &&
         AxisFits(widthRatio, xOffset) && AxisFits(heightRatio, yOffset);
}

// The depths an icon list can have.
bool IsIconDepth(int bitCount) {
  return bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

}  // namespace

IShapeDefinitions* ShapeDefinitions() { return gShapes; }
IShapeDefinitions* SetShapeDefinitions(IShapeDefinitions* handler) {
  // Returns the handler that was set before, so a caller can put it back later; passing null
  // unregisters.
  return std::exchange(gShapes, handler);
}
IImageDefinitions* ImageDefinitions() { return gImages; }
IImageDefinitions* SetImageDefinitions(IImageDefinitions* handler) {
  return std::exchange(gImages, handler);
}

// --- Look-ups -------------------------------------------------------------------------------

CObject* CMetaModelDefinition::FindShape(std::string_view name) const {
  const CObject* table = metaModel_.GetShapeTable();
  // An empty name, a meta-model without a shape table and an unregistered handler all read as "not
  // found"; callers cannot tell them apart.
  if (name.empty() || table == nullptr || gShapes == nullptr) return nullptr;
  return gShapes->FindShape(*table, name);
}

// Doubles as the validity test for part handles. A non-null result also proves that gShapes is
// set, which lets the sub-shape setters below use it without a check of their own.
CObject* CMetaModelDefinition::FindSubShapeOwner(const void* part) const {
  const CObject* table = metaModel_.GetShapeTable();
  if (part == nullptr || table == nullptr || gShapes == nullptr) return nullptr;
  return gShapes->FindSubShapeOwner(*table, part);
}

CObject* CMetaModelDefinition::FindImage(std::string_view name) const {
  if (gImages == nullptr) return nullptr;
  COwningObList& images = metaModel_.GetNamedImages();
  // GetNext returns the current image and moves position on, so the loop ends when position
  // becomes null. The first image with exactly this name wins.
  for (POSITION position = images.GetHeadPosition(); position != nullptr;) {
    CObject* image = images.GetNext(position);
    if (gImages->GetImageName(*image) == name) return image;
  }
  return nullptr;
}

// --- Shapes ---------------------------------------------------------------------------------

error_t CMetaModelDefinition::CreateShape(const char* name, std::int32_t value, CObject*& out) {
  out = nullptr;
  // This also keeps null away from AddShape, whose std::string parameter must not be built from a
  // null pointer.
  if (TextOf(name).empty()) return ERR_ILLEGAL_SHAPE_NAME;
  if (gShapes == nullptr) return ERR_CREATION;
  try {
    // The table is made with the first shape. It stays with the meta-model even when that shape is
    // then refused.
    if (metaModel_.GetShapeTable() == nullptr) {
      std::unique_ptr<CObject> table = gShapes->CreateShapeTable();
      if (table == nullptr) return ERR_CREATION;
      metaModel_.SetShapeTable(std::move(table));
    }
    out = gShapes->AddShape(*metaModel_.GetShapeTable(), name, value);
  } catch (const std::bad_alloc&) {
    out = nullptr;
    return ERR_CREATION;
  }
  // AddShape returns null for a name the table already has, so null is reported as a name error;
  // running out of memory arrives as the exception above.
  return out != nullptr ? ERR_NONE : ERR_ILLEGAL_SHAPE_NAME;
}

error_t CMetaModelDefinition::CreateSubShape(void* shape, const char* name, float widthRatio,
                                             float heightRatio, float xOffset, float yOffset,
                                             CObject*& out) {
  out = nullptr;
  CObject* table = metaModel_.GetShapeTable();
  // The handle is only compared by address here. The cast further down relies on HasShape having
  // found it.
  if (shape == nullptr || table == nullptr || gShapes == nullptr ||
      !gShapes->HasShape(*table, shape)) {
    return ERR_ILLEGAL_SHAPE;
  }
  int kind = 0;
  CObject* image = nullptr;
  // Figure names are tried before image names, so an image that shares its name with a figure
  // cannot be chosen here.
  if (!gShapes->ParseShapeKind(TextOf(name), kind)) {
    image = FindImage(TextOf(name));
    if (image == nullptr) return ERR_UNKNOWN_SHAPE_TYPE;
    // The failed parse may have written to kind, and 0 is the value that tells AddSubShape to use
    // the image.
    kind = 0;
  }
  if (!RatiosFit(widthRatio, heightRatio, xOffset, yOffset)) return ERR_ILLEGAL_RATIO;
  try {
    // AddSubShape takes the offsets before the ratios, the reverse of this method's own
    // parameters. All four are floats, so the compiler would not notice a swap.
    out = gShapes->AddSubShape(*static_cast<CObject*>(shape), kind, xOffset, yOffset,
                               widthRatio, heightRatio, image);
  } catch (const std::bad_alloc&) {
    out = nullptr;
  }
  return out != nullptr ? ERR_NONE : ERR_CREATION;
}

error_t CMetaModelDefinition::SetSubShapeColour(void* part, std::int32_t first,
                                                std::int32_t second, const char* image) {
  if (FindSubShapeOwner(part) == nullptr) return ERR_ILLEGAL_SHAPE_ID;
  CObject* pattern = nullptr;
  // Null means no pattern, whereas a name that is not loaded is refused before any colour is
  // changed.
  if (image != nullptr) {
    pattern = FindImage(image);
    if (pattern == nullptr) return ERR_UNKNOWN_IMAGE_NAME;
  }
  gShapes->SetSubShapeColours(*static_cast<CObject*>(part), first, second, pattern);
  return ERR_NONE;
}

error_t CMetaModelDefinition::SetSubShapeStyle(void* part, const char* lineStyle,
                                               const char* fillStyle) {
  if (FindSubShapeOwner(part) == nullptr) return ERR_ILLEGAL_SHAPE_ID;
  int style = 0;
  // Both names are parsed into one style word before the part is touched, so a bad name leaves its
  // style as it was.
  if (!gShapes->ParseShapeStyle(lineStyle, fillStyle, style)) return ERR_ILLEGAL_STYLE;
  gShapes->SetSubShapeStyle(*static_cast<CObject*>(part), style);
  return ERR_NONE;
}

// --- Images ---------------------------------------------------------------------------------

error_t CMetaModelDefinition::LoadImage(const char* file, CObject*& out) {
  // The file name is the key: a file loaded earlier is returned as it is and not read again.
  out = FindImage(TextOf(file));
  if (out != nullptr) return ERR_NONE;
  if (gImages == nullptr) return ERR_CREATION;
  try {
    std::unique_ptr<CObject> image = gImages->CreateNamedImage(std::string(TextOf(file)));
    if (image == nullptr) return ERR_CREATION;
    const std::string folder = JoinPath(metaModel_.GetFolder(), "res") + "/";
    // On an error the unique_ptr destroys the image before it reaches the list, so a later call
    // with the same file tries to read it again.
    if (error_t error = gImages->LoadNamedImage(*image, folder); error != ERR_NONE) return error;
    if (AddTailNoThrow(metaModel_.GetNamedImages(), image.get()) == nullptr) {
      return ERR_CREATION;
    }
    // Ownership is given up only once the list holds the image. Since out is set last, each
    // failure above leaves it null.
    out = image.release();
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
  return ERR_NONE;
}

error_t CMetaModelDefinition::LoadImageList(CObject* image, int imageWidth,
                                            std::uint32_t maskColour) {
  // A width of 0 or less would cut nothing (and divide by zero).
  if (image == nullptr || imageWidth <= 0 || gImages == nullptr ||
      metaModel_.GetNamedImages().Find(image) == nullptr) {
    return ERR_BAD_IMAGE_FORMAT;
  }
  try {
    return AddImageToList(*image, imageWidth, maskColour);
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
}

error_t CMetaModelDefinition::AddImageToList(CObject& image, int imageWidth,
                                             std::uint32_t maskColour) {
  int width = 0;
  int height = 0;
  int bitCount = 0;
  gImages->GetImageFormat(image, width, height, bitCount);
  // A strip 64 wide with icons of 16 holds 4; one 70 wide leaves 6 over and is refused. The first
  // test is needed for an image without a bitmap, because 0 % 16 is 0 too.
  if (width < imageWidth || width % imageWidth != 0) return ERR_BAD_IMAGE_FORMAT;
  CObject* list = metaModel_.GetImageList();
  // The first strip fixes the icon width, height and depth of the list, and its own icon count (64
  // / 16 = 4) becomes the initial room.
  if (list == nullptr) {
    if (!IsIconDepth(bitCount)) return ERR_BAD_IMAGE_FORMAT;
    std::unique_ptr<CObject> made =
        gImages->CreateImageList(imageWidth, height, bitCount, width / imageWidth);
    if (made == nullptr) return ERR_CREATION;
    // The raw pointer is taken before the move empties made. The meta-model keeps the list even if
    // adding the strip below fails.
    list = made.get();
    metaModel_.SetImageList(std::move(made));
  } else {
    // Every strip must match the first: the icon indexes count across all of them.
    int listWidth = 0;
    int listHeight = 0;
    int listBitCount = 0;
    gImages->GetImageListFormat(*list, listWidth, listHeight, listBitCount);
    if (listWidth != imageWidth || listHeight != height || listBitCount != bitCount) {
      return ERR_BAD_IMAGE_FORMAT;
    }
  }
  return gImages->AddToImageList(*list, image, maskColour) ? ERR_NONE : ERR_CREATION;
}

}  // namespace zarn
