// The registration slots of the print dialog and the program's printer, and Qt's dialog.
#include "platform/qt/PrintDialog.h"

#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <utility>

namespace zarn {
namespace {

QtPrintDialog g_qtDialog;
IPrintDialog* g_dialog = &g_qtDialog;
PrinterSource g_printerSource;

}  // namespace

bool QtPrintDialog::Run(QPrinter& printer, const PrintDialogRequest& request,
                        bool& selectionOnly) {
  // On the heap and watched: an owner closed while the dialog waits takes the dialog with it.
  const QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, request.owner);
  // Without PrintPageRange and PrintCollateCopies: no page numbers, and the device makes no
  // copies of its own.
  QAbstractPrintDialog::PrintDialogOptions options =
      QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize;
  if (request.offerSelection) options |= QAbstractPrintDialog::PrintSelection;
  dialog->setOptions(options);
  const bool accepted = dialog->exec() == QDialog::Accepted;
  if (!dialog) return false;
  if (accepted) selectionOnly = dialog->printRange() == QAbstractPrintDialog::Selection;
  delete dialog.data();
  return accepted;
}

IPrintDialog& PrintDialog() { return *g_dialog; }

IPrintDialog* SetPrintDialog(IPrintDialog* dialog) {
  IPrintDialog* previous = g_dialog == &g_qtDialog ? nullptr : g_dialog;
  g_dialog = dialog ? dialog : &g_qtDialog;
  return previous;
}

QPrinter* ProgramPrinter() { return g_printerSource ? g_printerSource() : nullptr; }

PrinterSource SetProgramPrinter(PrinterSource source) {
  return std::exchange(g_printerSource, std::move(source));
}

}  // namespace zarn
