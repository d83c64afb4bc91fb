// Printing in the running program: a PDF printer the tests read back, a print dialog answered as
// a user would, the two registered for as long as a scope lives, and the preview's bar.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <string>

#include "platform/qt/PrintDialog.h"
#include "platform/qt/PrintPreview.h"

namespace zarn {

// Answers the print dialog as a user would: the page turned as told, the selection chosen when
// told and offered, or the dialog cancelled.
class ScriptedPrintDialog final : public IPrintDialog {
 public:
  bool Run(QPrinter& printer, const PrintDialogRequest& request, bool& selectionOnly) override {
    ++shown;
    selectionOffered = request.offerSelection;
    if (whileShown) whileShown();
    if (!accept) return false;
    printer.setPageOrientation(orientation);
    selectionOnly = chooseSelection && request.offerSelection;
    return true;
  }
  int shown = 0;
  bool selectionOffered = false;
  bool accept = true;
  bool chooseSelection = false;
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  // What happens while the user has the dialog open.
  std::function<void()> whileShown;
};

// printer prints A4 pages without margins into the PDF file at path.
inline void PrintIntoPdf(QPrinter& printer, const std::string& path) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(path));
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

// printer and dialog are the program's while the scope lives; made once the program has
// started, as its windows register a printer of their own, and ended before the program goes.
class ProgramPrinterScope {
 public:
  ProgramPrinterScope(QPrinter& printer, IPrintDialog& dialog)
      : previousPrinter_(SetProgramPrinter([&printer] { return &printer; })),
        previousDialog_(SetPrintDialog(&dialog)) {}
  ~ProgramPrinterScope() {
    SetPrintDialog(previousDialog_);
    SetProgramPrinter(std::move(previousPrinter_));
  }
  ProgramPrinterScope(const ProgramPrinterScope&) = delete;
  ProgramPrinterScope& operator=(const ProgramPrinterScope&) = delete;

 private:
  PrinterSource previousPrinter_;
  IPrintDialog* previousDialog_;
};

// The preview's bar item labelled text.
inline QAction* PreviewItem(CPrintPreview& preview, const QString& text) {
  for (QToolBar* bar : preview.findChildren<QToolBar*>()) {
    for (QAction* action : bar->actions())
      if (action->text() == text) return action;
  }
  return nullptr;
}

// A click on the preview bar's button of the item labelled text, as a user gives it.
inline void ClickPreviewItem(CPrintPreview& preview, const QString& text) {
  QAction* action = PreviewItem(preview, text);
  ASSERT_NE(action, nullptr) << text.toStdString();
  for (QToolBar* bar : preview.findChildren<QToolBar*>()) {
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
      QTest::mouseClick(button, Qt::LeftButton);
      return;
    }
  }
  ADD_FAILURE() << "no button for " << text.toStdString();
}

}  // namespace zarn
