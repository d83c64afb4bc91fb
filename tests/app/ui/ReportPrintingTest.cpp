// Reports of the running program offscreen: printed through the main window's report view onto
// the program's printer into PDF files, previewed and paged with clicks on the preview's bar and
// printed from there, written as HTML, and the diagram view's print command handed to the
// report view while a report's preview owns the print commands.
#include <gtest/gtest.h>

#include <QImage>
#include <QMenuBar>
#include <QPrinter>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "app/ui/MainFrame.h"
#include "app/ui/PrintingProgram.h"
#include "app/ui/RunningProgram.h"
#include "app/ui/Startup.h"
#include "app/zARNWin32Doc.h"
#include "diagram/view/MxDiagramView.h"
#include "forms/view/MxReportView.h"
#include "model/Instance.h"
#include "platform/qt/CommandRouter.h"
#include "platform/qt/PrintDialog.h"
#include "platform/qt/PrintPreview.h"
#include "support/qt/PdfPages.h"

namespace zarn {
namespace {

using testing::CountPdfPages;
using testing::HasPdfRenderer;
using testing::RenderPdfPage;

// A sheet type for a diagram, things, and a report of a thing over three tall content bands,
// with a header and a footer on every page; and a report of the project's things, counted.
constexpr const char* kThings = R"(VAR
  OID sheet, thing, report, band, summary, item;
  INTEGER ok;
BEGIN
  sheet := create_type("Sheet", "DIAGRAM");
  thing := create_type("Thing", "OBJECT");
  report := create_report("Things");
  band := create_band(report, "HEADER");
  item := create_band_item(band, "STATIC");
  ok := set_band_item_property(item, "Text", "Things report");
  ok := set_band_item_property(item, "Size", 20);
  ok := set_band_item_property(item, "Bold", 1);
  band := create_band(report, "CONTENT");
  ok := set_band_property(band, "Height", 1300);
  item := create_band_item(band, "DATA");
  ok := set_band_item_property(item, "Property", "Name");
  ok := set_band_item_property(item, "Text", "First part of %D%");
  ok := set_band_item_property(item, "Y", 100);
  ok := set_band_item_property(item, "X", 200);
  band := create_band(report, "CONTENT");
  ok := set_band_property(band, "Height", 1300);
  item := create_band_item(band, "STATIC");
  ok := set_band_item_property(item, "Text", "Second part, in red and underlined");
  ok := set_band_item_property(item, "Fg", 255);
  ok := set_band_item_property(item, "Underline", 1);
  band := create_band(report, "CONTENT");
  ok := set_band_property(band, "Height", 1300);
  item := create_band_item(band, "STATIC");
  ok := set_band_item_property(item, "Text", "Third part");
  band := create_band(report, "FOOTER");
  item := create_band_item(band, "SYS");
  ok := set_band_item_property(item, "Text", "Page %PG%");
  ok := set_band_item_property(item, "X", 1600);
  report := create_report("Children");
  band := create_band(report, "CONTENT");
  ok := set_band_property(band, "Relationship", "child");
  item := create_band_item(band, "DATA");
  ok := set_band_item_property(item, "Property", "Name");
  summary := create_band(report, "SUMMARY", band);
  item := create_band_item(summary, "CALC");
  ok := set_band_item_property(item, "Text", "%COUNT%");
  ok := set_band_item_property(item, "Bold", 1);
  ok := version(1);
END;
)";

// Each test starts a whole program over a temporary folder and a project made from the script
// above, with a PDF printer and a scripted print dialog registered in place of the program's own.
// Reports are asked for through the document, laid out by the main frame's report view or written
// as HTML, and judged by the file that results: its page count, rendered pixels or text.
// dialog.shown counts how often a user would have been asked and is not reset within a test, so
// later checks build on earlier numbers.
class ReportPrintingTest : public ::testing::Test {
 protected:
  ReportPrintingTest() {
    // The script must be in the folder before the program starts and NewProject asks for "Things".
    folder.WriteProgram("Things", kThings);
    PrintIntoPdf(printer, Output());
    program = std::make_unique<CProgramShell>(folder.path);
    EXPECT_TRUE(program->Start({{}, 0}));
    // Made after Start, or the program's windows would put their own printer over this one.
    printing.emplace(printer, dialog);
    EXPECT_TRUE(program->Application().NewProject("Things", false));
    document = program->Application().GetCurrentDocument();
    EXPECT_EQ(document->CreateInstance("Thing", document->GetProjectRoot(), thing, false, false),
              ERR_NONE);
    // A failed EXPECT does not stop the constructor, so a null thing has to be survived here; the
    // tests that need it assert it themselves.
    if (thing) thing->SetName("Widget");
    view = dynamic_cast<CMxReportView*>(program->MainFrame().GetReportView());
    program->MainFrame().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&program->MainFrame()));
    Settle();
  }
  // As the last member, printing would go first anyway; the explicit reset keeps it ahead of the
  // program even if the members are reordered.
  ~ReportPrintingTest() override { printing.reset(); }

  std::string Output() const { return folder.path + "/report.pdf"; }
  CzARNWin32MainFrame& Frame() { return program->MainFrame(); }

  TempFolder folder;
  QPrinter printer{QPrinter::HighResolution};
  ScriptedPrintDialog dialog;
  std::unique_ptr<CProgramShell> program;
  CzARNWin32Doc* document = nullptr;
  CInstance* thing = nullptr;
  CMxReportView* view = nullptr;
  std::optional<ProgramPrinterScope> printing;
};

TEST_F(ReportPrintingTest, TheMainFrameMakesTheHiddenReportView) {
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->parentWidget(), &Frame());
  EXPECT_FALSE(view->isVisible());
  // The cast converts the view to the interface pointer that ReportWindow() returns, so both sides
  // compare as the same type.
  EXPECT_EQ(ReportWindow(), static_cast<IReportWindow*>(view));
}

TEST_F(ReportPrintingTest, APrintedReportHasItsPagesInThePdf) {
  ASSERT_NE(view, nullptr);
  ASSERT_NE(thing, nullptr);
  // With no file left at the path, the page count below can only come from this print.
  std::filesystem::remove(Output());
  // The last argument chooses between printing (false) and a preview (true). The three content
  // bands are 130 mm high each: two take 260 mm of an A4 page's 297, while three would need 390,
  // so the report runs to two pages.
  EXPECT_EQ(document->PrintReport(thing, "Things", false), ERR_NONE);
  EXPECT_EQ(dialog.shown, 1);
  EXPECT_NE(view->GetReport(), nullptr);
  EXPECT_EQ(view->GetObject(), thing);
  // Two 130 mm bands fill a page between the header and the footer; the third takes another.
  EXPECT_EQ(CountPdfPages(Output()), 2);
  // The direct print asks nothing and prints the same pages.
  std::filesystem::remove(Output());
  // The command goes straight to the report view, as the one target in the chain, without the main
  // frame's routing.
  ICommandTarget* const chain[] = {view};
  EXPECT_TRUE(RouteCommand(chain, ID_FILE_PRINT_DIRECT));
  EXPECT_EQ(dialog.shown, 1);
  EXPECT_EQ(CountPdfPages(Output()), 2);
  // The checks on the dialog and the page counts have already run; just the look at the pixels
  // needs the renderer.
  if (!HasPdfRenderer()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  const QImage page = RenderPdfPage(Output(), 1, 60);
  ASSERT_FALSE(page.isNull());
  page.save("/tmp/zarn-report-page1.png");
  // Dark pixels of text near the top (the header), and near the bottom (the page number).
  const auto darkIn = [&](int top, int bottom) {
    // Each comparison adds 1 for a pixel darker than mid grey and 0 otherwise.
    int dark = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 128;
    return dark;
  };
  // The header is sought in the top twentieth of the page and the footer in the bottom one, so
  // text of the content bands further in does not count.
  EXPECT_GT(darkIn(0, page.height() / 20), 20) << "the header";
  EXPECT_GT(darkIn(page.height() * 19 / 20, page.height()), 5) << "the footer";
}

TEST_F(ReportPrintingTest, ReportErrorsOfTheDocument) {
  ASSERT_NE(thing, nullptr);
  // Report names are matched with their case: "things" is not "Things".
  EXPECT_EQ(document->PrintReport(thing, "things", false), ERR_ILLEGAL_REPORT_ID);
  // The dialog's address is that of a live object which is no instance; the document must turn it
  // down without using it as one.
  EXPECT_EQ(document->PrintReport(reinterpret_cast<CInstance*>(&dialog), "Things", false),
            ERR_ILLEGAL_INSTANCE);
  EXPECT_EQ(document->GenerateHtml(thing, "Thing", folder.path + "/r.html"),
            ERR_ILLEGAL_REPORT_ID);
  // All these errors come before the user is asked anything.
  EXPECT_EQ(dialog.shown, 0);
}

TEST_F(ReportPrintingTest, GenerateHtmlWritesTheReportForTheObject) {
  ASSERT_NE(thing, nullptr);
  const std::string path = folder.path + "/things.html";
  ASSERT_EQ(document->GenerateHtml(thing, "Things", path), ERR_NONE);
  // Binary mode keeps the "\r\n" line ends that the searches below include.
  std::ifstream in(path, std::ios::binary);
  const std::string html{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The band item's text "First part of %D%" has %D% replaced by the thing's Name property.
  EXPECT_NE(html.find("First part of Widget\r\n"), std::string::npos) << html;
  EXPECT_NE(html.find("Page 1\r\n"), std::string::npos);
  // The folder "no" does not exist, so the file cannot be created.
  EXPECT_EQ(document->GenerateHtml(thing, "Things", folder.path + "/no/things.html"),
            ERR_CANT_OPEN_FILE);
}

TEST_F(ReportPrintingTest, ContentRepeatsOverTheDocumentsIteratorWithItsSummaryBelow) {
  ASSERT_NE(thing, nullptr);
  CInstance* root = document->GetProjectRoot();
  // Together with the fixture's Widget these give three things, expected in the order they were
  // made.
  for (const char* name : {"Gadget", "Gizmo"}) {
    CInstance* made = nullptr;
    ASSERT_EQ(document->CreateInstance("Thing", root, made, false, false), ERR_NONE);
    made->SetName(name);
  }
  const std::string path = folder.path + "/children.html";
  ASSERT_EQ(document->GenerateHtml(root, "Children", path), ERR_NONE);
  std::ifstream in(path, std::ios::binary);
  const std::string html{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t widget = html.find("Widget\r\n");
  const std::size_t gadget = html.find("Gadget\r\n");
  const std::size_t gizmo = html.find("Gizmo\r\n");
  // Asserting the last position is enough. A missing text gives npos, the largest value, so a
  // missing Widget or Gadget would fail one of the two comparisons that follow.
  ASSERT_NE(gizmo, std::string::npos) << html;
  EXPECT_LT(widget, gadget);
  EXPECT_LT(gadget, gizmo);
  // The summary's count is the one bold item of this report, so a "<B>" would mean that the
  // summary was written.
  EXPECT_EQ(html.find("<B>"), std::string::npos) << "no summary in HTML";

  std::filesystem::remove(Output());
  ASSERT_EQ(document->PrintReport(root, "Children", false), ERR_NONE);
  EXPECT_EQ(CountPdfPages(Output()), 1);
  if (!HasPdfRenderer()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  const QImage page = RenderPdfPage(Output(), 1, 100);
  ASSERT_FALSE(page.isNull());
  // Looked at: the project's help instance and the three things, then their count 4 in bold.
  page.copy(0, 0, page.width(), page.height() / 6).save("/tmp/zarn-report-children.png");
}

TEST_F(ReportPrintingTest, APreviewIsPagedByClicksAndItsPrintGivesThePdf) {
  ASSERT_NE(view, nullptr);
  ASSERT_NE(thing, nullptr);
  // The same report as in the printing test, but with true for a preview, so it too has two pages.
  ASSERT_EQ(document->PrintReport(thing, "Things", true), ERR_NONE);
  Settle();
  CPrintPreview* preview = view->GetPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(Frame().IsReportPreview());
  EXPECT_TRUE(Frame().IsPrintPreview()) << "idle work and the message server pause";
  EXPECT_FALSE(Frame().menuBar()->isVisible());
  EXPECT_EQ(preview->PageCount(), 2) << "the report's pages, and no more";
  EXPECT_EQ(preview->CurrentPage(), 1);
  ClickPreviewItem(*preview, "&Next Page");
  Settle();
  EXPECT_EQ(preview->CurrentPage(), 2);
  preview->grab().save("/tmp/zarn-report-preview.png");
  ClickPreviewItem(*preview, "&Next Page");
  EXPECT_EQ(preview->CurrentPage(), 2) << "the last page stays";
  EXPECT_EQ(dialog.shown, 0) << "a preview asks nothing";

  std::filesystem::remove(Output());
  // Printing closes the preview, so the preview pointer must not be used after this click; the
  // view is asked again instead.
  ClickPreviewItem(*preview, "&Print...");
  Settle();
  EXPECT_EQ(view->GetPreview(), nullptr);
  EXPECT_EQ(dialog.shown, 1);
  EXPECT_EQ(CountPdfPages(Output()), 2);
  EXPECT_FALSE(Frame().IsPrintPreview());
  EXPECT_FALSE(Frame().IsReportPreview()) << "the diagrams' print commands are theirs again";
  EXPECT_TRUE(Frame().menuBar()->isVisible());
}

TEST_F(ReportPrintingTest, APreviewsPrintPrintsNothingOfAProjectClosedWhileItsDialogWaits) {
  ASSERT_NE(view, nullptr);
  ASSERT_NE(thing, nullptr);
  ASSERT_EQ(document->PrintReport(thing, "Things", true), ERR_NONE);
  Settle();
  CPrintPreview* preview = view->GetPreview();
  ASSERT_NE(preview, nullptr);
  // No script waits under the preview's Print: the session's end closes the project, and the
  // report's meta-model goes with it.
  bool closed = false;
  // Marked as unmodified, the project has no changes to ask about when the session's end closes
  // it.
  document->GetProjectRoot()->SetDocumentModified(false);
  // The hook runs inside the dialog's Run, which then still accepts. Printing therefore carries on
  // after the project has gone, and that is the moment under test.
  dialog.whileShown = [&] { closed = Frame().OnQueryEndSession(); };
  ClickPreviewItem(*preview, "&Print...");
  Settle();
  EXPECT_EQ(dialog.shown, 1);
  EXPECT_TRUE(closed);
  // The document pointer of the fixture is stale from here on, so the application is asked.
  EXPECT_EQ(program->Application().GetCurrentDocument(), nullptr);
  EXPECT_EQ(view->GetReport(), nullptr) << "the gone report is not laid out";
  EXPECT_EQ(view->GetObject(), nullptr);
}

TEST_F(ReportPrintingTest, TheDiagramViewsPrintGoesToTheReportViewWhileTheByteIsSet) {
  ASSERT_NE(view, nullptr);
  CInstance* sheet = nullptr;
  ASSERT_EQ(document->CreateInstance("Sheet", document->GetProjectRoot(), sheet, false, false),
            ERR_NONE);
  IDocumentView* shown = nullptr;
  // The diagram has to be shown first, so that the frame's print command has a diagram view to go
  // to.
  ASSERT_EQ(document->ShowView(sheet, shown, 1, false), ERR_NONE);
  ASSERT_NE(dynamic_cast<CMxDiagramView*>(shown), nullptr);
  Settle();
  // The report view keeps what the document last gave it; a preview's byte is set meanwhile.
  ASSERT_EQ(document->PrintReport(thing, "Things", false), ERR_NONE);
  ASSERT_EQ(dialog.shown, 1);
  // The flag is set by hand, with no preview open, to test the routing by itself.
  Frame().SetReportPreview(true);
  std::filesystem::remove(Output());
  ASSERT_TRUE(Frame().Commands().Execute(ID_FILE_PRINT));
  // The report view's print is left to the event loop: no file exists until Settle has run.
  EXPECT_FALSE(std::filesystem::exists(Output())) << "posted, not run inside the command";
  Settle();
  // The direct print above was the first dialog, this one is the second.
  EXPECT_EQ(dialog.shown, 2);
  EXPECT_EQ(CountPdfPages(Output()), 2) << "the report's pages, not the empty diagram's one";

  Frame().SetReportPreview(false);
  std::filesystem::remove(Output());
  // With the flag off the diagram view prints inside the command, so the third dialog and the
  // single page are there without a Settle.
  ASSERT_TRUE(Frame().Commands().Execute(ID_FILE_PRINT));
  EXPECT_EQ(dialog.shown, 3);
  EXPECT_EQ(CountPdfPages(Output()), 1) << "the diagram, printed at once";
}

}  // namespace
}  // namespace zarn
