// Named images and the icon list behind the meta-model's image operations.
#include "diagram/ImageDefinitions.h"

#include <memory>

#include "diagram/ImageList.h"
#include "diagram/NamedImage.h"
#include "model/define/MetaModelDefinitionShapes.h"

namespace zarn {
namespace {

// Objects handed in are those this handler made; anything else reads as empty.
class CImageDefinitions final : public IImageDefinitions {
 public:
  std::unique_ptr<CObject> CreateNamedImage(const std::string& name) override {
    return std::make_unique<CNamedImage>(name);
  }

  const std::string& GetImageName(const CObject& image) const override {
    // The method returns a reference, so the empty name must outlive the call.
    static const std::string kNone;
    const auto* named = dynamic_cast<const CNamedImage*>(&image);
    return named != nullptr ? named->GetName() : kNone;
  }

  error_t LoadNamedImage(CObject& image, const std::string& folder) override {
    auto* named = dynamic_cast<CNamedImage*>(&image);
    // An object of another class gives ERR_CREATION; otherwise the status of the image's own load
    // is passed on unchanged.
    return named != nullptr ? named->Load(folder) : ERR_CREATION;
  }

  void GetImageFormat(const CObject& image, int& width, int& height,
                      int& bitCount) const override {
    // Set before the class is tested, so an object of another class reports zeros instead of
    // leaving the caller's variables as they were.
    width = height = bitCount = 0;
    const auto* named = dynamic_cast<const CNamedImage*>(&image);
    if (named == nullptr) return;
    // Size and depth are read from the bitmap at each call; nothing is kept here that could go
    // stale.
    const CSize size = named->GetDib().GetDimensions();
    width = size.cx;
    height = size.cy;
    bitCount = named->GetDib().GetBitCount();
  }

  std::unique_ptr<CObject> CreateImageList(int width, int height, int bitCount,
                                           int initialCount) override {
    // The caller owns the list. initialCount only reserves room, so the list starts without images
    // whatever its value.
    return std::make_unique<CImageList>(width, height, bitCount, initialCount);
  }

  void GetImageListFormat(const CObject& list, int& width, int& height,
                          int& bitCount) const override {
    width = height = bitCount = 0;
    const auto* images = dynamic_cast<const CImageList*>(&list);
    if (images == nullptr) return;
    // These are the values the list was created with; adding bitmaps does not change them.
    width = images->GetImageWidth();
    height = images->GetImageHeight();
    bitCount = images->GetBitCount();
  }

  bool AddToImageList(CObject& list, const CObject& image, std::uint32_t maskColour) override {
    auto* images = dynamic_cast<CImageList*>(&list);
    const auto* named = dynamic_cast<const CNamedImage*>(&image);
    // Both casts are tested before either pointer is used. False therefore means either an object
    // of another class or a bitmap the list refused, and the caller cannot tell which.
    return images != nullptr && named != nullptr && images->AddMasked(named->GetDib(), maskColour);
  }
};

}  // namespace

void RegisterImageDefinitions() {
  // Only the address is handed over, so the object has to be static; calling this again registers
  // the same one.
  static CImageDefinitions definitions;
  SetImageDefinitions(&definitions);
}

}  // namespace zarn
