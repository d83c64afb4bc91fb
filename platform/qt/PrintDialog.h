// The print dialog and the program's printer as print jobs ask for them. The application's
// windows register the program's printer (the one print setup sets up); the dialog is Qt's
// until another is registered, as tests register a scripted one.
#pragma once

#include <functional>

class QPrinter;
class QWidget;

namespace zarn {

// What one print dialog offers.
struct PrintDialogRequest {
  // The Selection choice, offered only when something is selected.
  bool offerSelection = false;
  QWidget* owner = nullptr;
};

class IPrintDialog {
 public:
  virtual ~IPrintDialog() = default;
  // Shows the dialog over printer, which the user's choices set up: true to print, with
  // selectionOnly telling whether the user chose to print the selection only.
  virtual bool Run(QPrinter& printer, const PrintDialogRequest& request, bool& selectionOnly) = 0;
};

// Qt's print dialog without page ranges and without copies and collation done by the device.
class QtPrintDialog final : public IPrintDialog {
 public:
  bool Run(QPrinter& printer, const PrintDialogRequest& request, bool& selectionOnly) override;
};

// The registered dialog; Qt's until another is registered.
IPrintDialog& PrintDialog();
// Registers dialog (not owned; null restores Qt's); returns the previous one (null for Qt's).
IPrintDialog* SetPrintDialog(IPrintDialog* dialog);

// The program's printer; null when none is registered or the source has none (a job then
// prints on a printer of its own, which Qt sets up for a file).
using PrinterSource = std::function<QPrinter*()>;
QPrinter* ProgramPrinter();
// Registers source (empty: none); returns the previous one.
PrinterSource SetProgramPrinter(PrinterSource source);

}  // namespace zarn
