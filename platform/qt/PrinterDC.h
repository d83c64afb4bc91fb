// CPrinterDC: the device context of a print job, drawing through a QPainter on a QPrinter at the
// printer's resolution; the core sets the low-metric mapping and moves the viewport origin to
// place a page. CPrintInfo: what one print job tells the view about itself, page by page.
#pragma once

#include <QPainter>
#include <QPrinter>

#include "platform/DC.h"

namespace zarn {

struct CPrintInfo {
  // Pages are numbered from 1; the job stops after maxPage or once continuePrinting is off.
  int currentPage = 1;
  int maxPage = 0xFFFF;
  bool continuePrinting = true;
  bool preview = false;
  // The user chose to print the selection only.
  bool selectionOnly = false;
  // The printable rectangle in 0.1 mm, from the printable area's top-left.
  CRect printable;
};

class CPrinterDC final : public CDC {
 public:
  // printer (set up, and outliving the context) is painted on from here until the context goes.
  explicit CPrinterDC(QPrinter& printer);
  ~CPrinterDC() override;
  // False when the printer could not be opened for painting.
  bool IsOpen() const { return painter_.isActive(); }
  // 0, 0, width, height of the printable area in 0.1 mm.
  CRect GetPrintableRect() const;
  // Ends the page and starts the next one; false when the printer refuses.
  bool NewPage();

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
  void UsePenAndBrush();

  QPrinter& printer_;
  QPainter painter_;
};

}  // namespace zarn
