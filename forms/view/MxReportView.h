// CMxReportView: the main frame's hidden view that prints and previews reports. It is given a
// report and an object, then the print (57607), direct print (57608) or print preview (57609)
// command; the pages are laid until the content ends.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "app/DocumentSeams.h"
#include "platform/Command.h"

class QMainWindow;
class QPrinter;

namespace zarn {

class CDC;
class CInstance;
class CPrintPreview;
class CReport;
class CReportContent;
struct CPrintInfo;

class CMxReportView final : public QWidget, public ICommandTarget, public IReportWindow {
  Q_OBJECT

 public:
  // No report runs to more pages, so a report that never ends still stops.
  static constexpr int kMaxPages = 10000;

  CMxReportView();
  ~CMxReportView() override;

  // What the next print or preview produces (either may be null: nothing is printed).
  void SetReport(CReport* report, CInstance* object);
  CReport* GetReport() const { return report_; }
  CInstance* GetObject() const { return object_; }
  // The preview this view shows; null when none shows.
  CPrintPreview* GetPreview() const;

  // The document's request: the report and object set, the main frame's report-preview byte
  // set for a preview, and the print or print preview command run at once.
  void PrintReport(CReport& report, CInstance& object, bool preview) override;

  bool HandlesCommand(unsigned id) const override;
  void OnCommand(unsigned id) override;
  bool OnUpdateCommand(CCmdUI& ui) override;

 private:
  // The more-pages flag, then the print dialog when asked; false when the job is cancelled.
  bool OnPreparePrinting(QPrinter& printer, bool showDialog);
  // The low-metric mapping; the job goes on while the more-pages flag is set.
  void OnPrepareDC(CDC& dc, CPrintInfo& info);
  void OnPrint(CDC& dc, CPrintInfo& info);
  // Every page of the job on printer; false when the printer could not be opened.
  bool PrintPages(QPrinter& printer, bool preview);
  void StartPreview();
  // The main window the view belongs to; null while it has none.
  QMainWindow* Frame() const;

  CReport* report_ = nullptr;
  CInstance* object_ = nullptr;
  // Tells the object from another one made later at its address.
  std::uint32_t objectOid_ = 0;
  std::uint8_t morePages_ = 0;
  // The content of the job being printed, while PrintPages runs.
  CReportContent* content_ = nullptr;
  QPointer<CPrintPreview> preview_;
};

}  // namespace zarn
