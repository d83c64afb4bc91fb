// CEmfDC: a device context that records what is drawn as an enhanced metafile. The picture's
// device is the screen at its one scale: records hold device pixels as the shared mapping gives
// them, the header's reference size is the screen's, and its bounds and frame are the extent of
// what was drawn. Texts are recorded as UTF-16, measured on the reference context.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/DC.h"
#include "platform/ScreenScale.h"

namespace zarn {

class CEmfDC final : public CDC {
 public:
  // reference (the window's context) measures the fonts and must outlive this context.
  CEmfDC(const CDC& reference, const ScreenScale& scale);

  // The whole metafile: the header, the records drawn so far, the end record.
  std::vector<unsigned char> Close() const;

 protected:
  void DrawStretchedDib(const DeviceStretch& destination, const DibSourceRect& source,
                        const DibView& dib) override;
  void DrawFigure(const DeviceFigure& figure) override;
  void DrawPixel(CPoint at, COLORREF colour) override;
  void FillDeviceRect(CPoint a, CPoint b, COLORREF colour) override;
  DeviceTextMetrics MeasureFont(const DeviceFont& font) const override;
  int MeasureText(const DeviceFont& font, std::string_view text) const override;
  void DrawDeviceText(const DeviceText& text) override;

 private:
  // An object recorded in one of two alternating handle slots, so the new one is selected
  // before the old one is deleted.
  struct Slot {
    std::uint32_t first = 0;
    std::uint32_t current = 0;  // 0: a stock object or nothing selected yet
  };
  struct PenState {
    int style = -1;
    int width = 0;
    COLORREF colour = 0;
    friend bool operator==(const PenState&, const PenState&) = default;
  };
  struct BrushState {
    int kind = -1;
    COLORREF colour = 0;
    int hatch = 0;
    const CBrush* pattern = nullptr;  // a pattern brush is recorded again when it changes
    friend bool operator==(const BrushState&, const BrushState&) = default;
  };

  void Begin(std::uint32_t type);
  void End();
  void Put32(std::uint32_t value);
  void PutPoint(CPoint point) {
    Put32(static_cast<std::uint32_t>(point.x));
    Put32(static_cast<std::uint32_t>(point.y));
  }
  void PutBox(CPoint a, CPoint b);
  void PutBytes(const void* bytes, std::size_t count);
  void Align4();

  void Include(CPoint a, CPoint b, int grow = 0);
  void SetState(std::uint32_t type, int& recorded, int value);
  void SelectPen(const PenState& pen);
  void SelectBrush(const BrushState& brush);
  void SelectFont(const DeviceFont& font);
  // The slot's handle that is not selected, for the object to be created next.
  std::uint32_t NextHandle(Slot& slot);
  // Selects handle (a created object or a stock one), then deletes the one it replaces.
  void SelectReplacing(Slot& slot, std::uint32_t handle);
  void ApplyDrawingState();

  const CDC& reference_;
  ScreenScale scale_;
  std::vector<unsigned char> records_;
  std::size_t recordStart_ = 0;
  std::uint32_t recordCount_ = 0;
  bool empty_ = true;
  CPoint boundsMin_;
  CPoint boundsMax_;
  Slot penSlot_{1};
  Slot brushSlot_{3};
  Slot fontSlot_{5};
  PenState pen_;
  BrushState brush_;
  DeviceFont font_;
  bool fontSelected_ = false;
  int bkMode_ = -1;
  int bkColour_ = -1;
  int rop2_ = -1;
  int textColour_ = -1;
};

}  // namespace zarn
