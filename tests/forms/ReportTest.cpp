// Reports: item texts and aggregates, pages laid on the recording context (content repeated over
// related objects, summaries where they fit, page resets, bands taller than the page, every page
// of a job against its record), headers and footers, the HTML file with its escaping, and the
// definition handler.
#include "forms/Report.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FormFakes.h"
#include "model/InstanceFixture.h"
#include "support/RecordingDC.h"

namespace zarn {
namespace {

using testing::FakeFormDocument;
using testing::InstanceFixture;
using testing::RecordingDC;

CScriptValue Integer(int number) {
  CScriptValue value;
  value.SetInteger(number);
  return value;
}

CScriptValue Text(const std::string& text) {
  CScriptValue value;
  value.SetString(text.c_str());
  return value;
}

// A file that cannot be opened reads as an empty string, so a missing golden file shows up as a
// failed comparison in the test that needs it. Binary mode keeps line ends as they were written,
// which makes the comparisons byte for byte.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ReportTest : public InstanceFixture {
 protected:
  // Sets up the one object the reports here are printed for, with a "Name" for DATA items to show.
  // MM_LOMETRIC makes a logical unit 0.1 mm with y growing upwards, so places further down a page
  // have more negative y.
  ReportTest() {
    object = Add(thingType, project.get());
    document.properties[{object, "Name"}] = "Ann";
    dc.SetMapMode(MM_LOMETRIC);
    // A folder of its own: tests run side by side in processes whose addresses may repeat.
    std::string pattern = (std::filesystem::temp_directory_path() / "zarn-report-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in the buffer it is given, so the string
    // must be mutable and folder takes it only afterwards. EXPECT is used because the ASSERT
    // macros return from the function and cannot be used in a constructor.
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  // Takes whatever a test exported along with the folder, so nothing of one test is left for
  // another.
  ~ReportTest() override { std::filesystem::remove_all(folder); }

  // n children of object, each with the INTEGER property "N" 1, 2, ... and the "Lines" text of
  // lines lines, the first "object K".
  std::vector<CInstance*> AddChildren(int n, int lines = 1) {
    std::vector<CInstance*> children;
    for (int k = 1; k <= n; ++k) {
      CInstance* child = Add(thingType, object);
      document.values[{child, "N"}] = Integer(k);
      std::string text = "object " + std::to_string(k);
      // Counts from 1 because "object K" is already the first line: lines = 3 gives "object K" and
      // two more.
      for (int line = 1; line < lines; ++line) text += "\nline";
      document.properties[{child, "Lines"}] = text;
      children.push_back(child);
    }
    // Assigned, not appended: after a second call the step "child" reaches only the newer
    // children, although the earlier ones still exist under object. Bands get to these children by
    // setting their "Relationship" to this same word.
    document.steps["child"] = children;
    return children;
  }
  static CBandItem& Item(CBand& band, band_item_kind_t kind, const std::string& text,
                         const std::string& property = {}) {
    CBandItem* item = band.AddItem(kind);
    EXPECT_NE(item, nullptr);
    EXPECT_TRUE(item->SetProperty("Text", Text(text)));
    // Without a property argument the item's "Property" is left untouched, which is what STATIC
    // and SYS items and a bare %COUNT% use.
    if (!property.empty()) {
      EXPECT_TRUE(item->SetProperty("Property", Text(property)));
    }
    return *item;
  }
  // A CONTENT band over the children with a DATA item of their "Lines", and its summary.
  CBand& ContentOverChildren(CReport& report) {
    // Only the content band is made here. A test that wants a summary of it adds one with the
    // returned band as parent; the reference points into the report and must not be used after it
    // is gone.
    CBand& content = *report.AddBand(BAND_CONTENT, nullptr);
    EXPECT_TRUE(content.SetProperty("Relationship", Text("child")));
    Item(content, BAND_ITEM_DATA, "", "Lines");
    return content;
  }
  // The texts drawn on page n, after the recording context is emptied.
  std::vector<std::string> Page(const CReport& report, int n, bool* more = nullptr) {
    dc.texts.clear();
    // Each call names its page and passes nothing on from earlier ones, so tests may ask for pages
    // in whatever order they like. The result tells whether another page follows this one.
    const bool continues = DrawContentPage(dc, box, report, object, n);
    if (more != nullptr) *more = continues;
    std::vector<std::string> texts;
    for (const auto& text : dc.texts) texts.push_back(text.text);
    return texts;
  }
  int CountPages(const CReport& report) {
    // Draws pages until one reports that nothing follows, so the result is at least 1, even for a
    // report that draws nothing. The texts of all these pages pile up in dc, which Page empties
    // before it draws its own.
    int n = 1;
    while (DrawContentPage(dc, box, report, object, n)) ++n;
    return n;
  }
  std::string Export(const CReport& report) {
    // Every export of a test goes to the same path, so the text returned is that of the latest
    // one.
    const std::filesystem::path path = folder / "report.html";
    EXPECT_EQ(report.ExportHtml(object, path.string()), ERR_NONE);
    return ReadFile(path);
  }

  FakeFormDocument document;
  RecordingDC dc;
  // An A4 page's printable box in 0.1 mm.
  CRect box{0, 0, 2000, 2800};
  CInstance* object = nullptr;
  std::filesystem::path folder;
};

// Each kind fills only its own placeholders: DATA repeats the property for every %D% and shows it
// alone when the text is empty, SYS fills in the page and the user, STATIC leaves %PG% as it
// stands, and a TEXTBOX shows nothing. An error replaces the whole text, so the brackets around
// %D% vanish, and "%PG" without its closing sign is no placeholder.
TEST_F(ReportTest, ItemTextsFillTheirPlaceholders) {
  CReport report("r");
  CBand& band = *report.AddBand(BAND_HEADER, nullptr);
  document.userName = "kim";
  struct Case {
    band_item_kind_t kind;
    const char* text;
    const char* property;
    const char* shown;
  } cases[] = {
      {BAND_ITEM_DATA, "%D% and %D%", "Name", "Ann and Ann"},
      {BAND_ITEM_DATA, "", "Name", "Ann"},
      {BAND_ITEM_DATA, "<%D%>", "Missing", "!ERROR#177!"},
      {BAND_ITEM_SYS, "page %PG% of %USER%%PG%", "", "page 3 of kim3"},
      {BAND_ITEM_SYS, "%PG", "", "%PG"},
      {BAND_ITEM_STATIC, "%PG% <b>", "", "%PG% <b>"},
      {BAND_ITEM_TEXTBOX, "text", "", ""},
  };
  // The expected "!ERROR#177!" spells the error number out, so a renumbered error code is reported
  // here first instead of as a puzzling text mismatch.
  ASSERT_EQ(ERR_INVALID_PROPERTY_NAME, 177) << "what the fake document gives for Missing";
  // The 3 is the page number, which only the SYS items with a complete %PG% show.
  for (const Case& c : cases) {
    CBandItem& item = Item(band, c.kind, c.text, c.property);
    EXPECT_EQ(item.GetItemText(object, 3), c.shown) << c.text;
  }
  // The date placeholders follow the user's LC_TIME, as strftime gives them.
  char expected[128];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // strftime returns the number of characters written without the terminator, and 0 when the
  // result does not fit, leaving the buffer unspecified. Ending the string at that index gives a
  // defined, possibly empty, string in both cases.
  expected[std::strftime(expected, sizeof expected, "%x", &local)] = '\0';
  EXPECT_EQ(Item(band, BAND_ITEM_SYS, "[%DATE%]").GetItemText(object, 1),
            std::string("[") + expected + "]");
}

// SetProperty answers false for a value of the wrong type, without converting it, and for a name
// it does not know. Flags take any integer: 5 switches Bold on just as 1 would, and 0 switches a
// flag off again.
TEST_F(ReportTest, PropertiesTakeTheirTypesOnly) {
  CReport report("r");
  CBand& band = *report.AddBand(BAND_CONTENT, nullptr);
  CBandItem& item = *band.AddItem(BAND_ITEM_STATIC);
  EXPECT_TRUE(item.SetProperty("Size", Integer(14)));
  // The size is set in whole points and kept in tenths of a point, so 14 reads back as 140.
  EXPECT_EQ(item.GetSize(), 140);
  EXPECT_TRUE(item.SetProperty("Bold", Integer(5)));
  EXPECT_TRUE(item.SetProperty("Strike", Integer(1)));
  EXPECT_TRUE(item.SetProperty("Strike", Integer(0)));
  // Strike was set and then cleared, so only the bold bit may remain. A setter that ignored 0, or
  // overwrote the other style bits, would fail here.
  EXPECT_EQ(item.GetStyle(), BAND_ITEM_BOLD);
  EXPECT_FALSE(item.SetProperty("X", Text("1")));
  EXPECT_FALSE(item.SetProperty("Text", Integer(1)));
  EXPECT_FALSE(item.SetProperty("Colour", Integer(1)));
  EXPECT_TRUE(band.SetProperty("PageReset", Integer(2)));
  EXPECT_TRUE(band.IsPageReset());
  EXPECT_FALSE(band.SetProperty("Height", Text("10")));
  EXPECT_FALSE(band.SetProperty("SortOn", Integer(1)));
  // SortOn names an object, so it wants an object id; the integer tried above is refused.
  CScriptValue oid;
  oid.SetOid(object);
  EXPECT_TRUE(band.SetProperty("SortOn", oid));
}

// The values 1, 2 and 4 tell the aggregates apart: sum 7, average 7 / 3 = 2.333333, minimum 1,
// maximum 4. A whole result prints without decimals ("1"), and both an aggregate over no objects
// and an unknown placeholder print "0".
TEST_F(ReportTest, AggregatesOfASummaryCoverTheContentsObjects) {
  struct Case {
    const char* text;
    int children;
    const char* shown;
  } cases[] = {
      {"%AVG%", 3, "2.333333"}, {"%AVG%", 1, "1"},  {"%SUM%", 3, "7"}, {"%COUNT%", 3, "3"},
      {"%MIN%", 3, "1"},        {"%MAX%", 3, "4"},  {"%MIN%", 0, "0"}, {"%OTHER%", 3, "0"},
  };
  for (const Case& c : cases) {
    // A new document for each case, because the children of earlier cases stay under object. The
    // report is never handed this document, yet it answers from it: the steps and values of the
    // case are registered only here, not in the fixture's document.
    FakeFormDocument fresh;
    std::vector<CInstance*> children;
    const int values[] = {1, 2, 4};
    for (int k = 0; k < c.children; ++k) {
      children.push_back(Add(thingType, object));
      fresh.values[{children.back(), "N"}] = Integer(values[k]);
    }
    fresh.steps["child"] = children;
    CReport report("r");
    CBand& content = *report.AddBand(BAND_CONTENT, nullptr);
    ASSERT_TRUE(content.SetProperty("Relationship", Text("child")));
    CBand& summary = *report.AddBand(BAND_SUMMARY, &content);
    CBandItem& calc = Item(summary, BAND_ITEM_CALC, c.text, "N");
    // A CALC item has no text until the laying of a page has started its aggregate, so asking for
    // it beforehand gives an empty string and not "0".
    EXPECT_EQ(calc.GetItemText(object, 1), "") << "never reset";
    dc.texts.clear();
    EXPECT_FALSE(DrawContentPage(dc, box, report, object, 1));
    // The content band has no items of its own, which leaves the summary's as the only text on the
    // page.
    ASSERT_EQ(dc.texts.size(), 1u) << c.text;
    EXPECT_EQ(dc.texts[0].text, c.shown) << c.text << " over " << c.children;
    EXPECT_EQ(fresh.liveIterators, 0) << "every iterator is deleted";
  }
}

// Two objects take 2 x 1058 = 2116 of the 2800 and a third would need 3174, so 100 objects fill 50
// pages. The summary needs no page of its own: it goes into the 684 left on the last one. Both
// runs share the children and differ only in the summary's PageReset.
TEST_F(ReportTest, ContentRunsOverPagesAndItsSummaryLandsWhereItFits) {
  const std::vector<CInstance*> children = AddChildren(100, 20);
  for (const bool pageReset : {false, true}) {
    CReport report("r");
    CBand& content = ContentOverChildren(report);
    CBand& summary = *report.AddBand(BAND_SUMMARY, &content);
    ASSERT_TRUE(summary.SetProperty("PageReset", Integer(pageReset ? 1 : 0)));
    Item(summary, BAND_ITEM_CALC, "%COUNT%");
    Item(summary, BAND_ITEM_CALC, "%SUM%", "N");
    // 20 lines of 12 points take 1058 of the page's 2800: two objects a page.
    ASSERT_EQ(content.MeasureHeight(dc, box, children[0]), 1058);
    EXPECT_EQ(CountPages(report), 50);
    bool more = false;
    // Page n starts with object 2(n - 1) + 1, so page 7 holds objects 13 and 14. The context
    // records each line as a text of its own, which gives 2 x 20 = 40 texts and puts the second
    // object's first line at index 20.
    std::vector<std::string> page = Page(report, 7, &more);
    EXPECT_TRUE(more);
    ASSERT_EQ(page.size(), 40u);
    EXPECT_EQ(page[0], "object 13");
    EXPECT_EQ(page[20], "object 14");
    page = Page(report, 50, &more);
    EXPECT_FALSE(more);
    // The 40 lines of the objects 99 and 100, then the summary's two items at the indexes 40 and
    // 41. Without PageReset they cover the whole run: 100 objects and 100 x 101 / 2 = 5050.
    ASSERT_EQ(page.size(), 42u);
    EXPECT_EQ(page[0], "object 99");
    // With PageReset only the two objects of the last page: 2 of them, 99 + 100.
    EXPECT_EQ(page[40], pageReset ? "2" : "100");
    EXPECT_EQ(page[41], pageReset ? "199" : "5050");
    EXPECT_EQ(document.liveIterators, 0);
  }
}

// The objects take 2116 and the summary 800, together 2916 of 2800, so the summary moves on to
// page 2. The page change restarts a PageReset aggregate before the summary is drawn, and no
// object follows on the new page to be counted.
TEST_F(ReportTest, ASummaryThatDoesNotFitStartsTheNextPage) {
  AddChildren(2, 20);
  CReport report("r");
  CBand& content = ContentOverChildren(report);
  CBand& summary = *report.AddBand(BAND_SUMMARY, &content);
  ASSERT_TRUE(summary.SetProperty("Height", Integer(800)));
  ASSERT_TRUE(summary.SetProperty("PageReset", Integer(1)));
  Item(summary, BAND_ITEM_CALC, "%COUNT%");
  EXPECT_EQ(CountPages(report), 2);
  EXPECT_EQ(Page(report, 1).size(), 40u);
  // Alone on its page, the summary with PageReset counts none of the objects.
  EXPECT_EQ(Page(report, 2), std::vector<std::string>{"0"});
}

// At 3000 the band never fits into 2800, not even on an untouched page, so each of the three
// objects asks for a new page before it is drawn. Page 1 therefore stays empty, object n - 1
// stands on page n, and laying still ends after page 4.
TEST_F(ReportTest, ABandTallerThanThePageStartsANewPageEachTimeItIsLaid) {
  AddChildren(3);
  CReport report("r");
  CBand& content = ContentOverChildren(report);
  ASSERT_TRUE(content.SetProperty("Height", Integer(3000)));
  EXPECT_EQ(CountPages(report), 4);
  EXPECT_TRUE(Page(report, 1).empty());
  for (int n = 2; n <= 4; ++n)
    EXPECT_EQ(Page(report, n), std::vector<std::string>{"object " + std::to_string(n - 1)});
}

// The outer band sets no relationship and so prints once, for the object itself; the inner one
// then follows its relationship from there. A summary added without a parent has no content to sum
// up and appears neither on the page nor in the export.
TEST_F(ReportTest, NestedContentRepeatsPerObjectAndTopLevelSummariesNeverPrint) {
  const std::vector<CInstance*> children = AddChildren(2);
  CReport report("r");
  Item(*report.AddBand(BAND_SUMMARY, nullptr), BAND_ITEM_STATIC, "never");
  CBand& outer = *report.AddBand(BAND_CONTENT, nullptr);
  Item(outer, BAND_ITEM_DATA, "outer %D%", "Name");
  CBand& inner = *report.AddBand(BAND_CONTENT, &outer);
  ASSERT_TRUE(inner.SetProperty("Relationship", Text("child")));
  Item(inner, BAND_ITEM_DATA, "", "Lines");
  EXPECT_EQ(Page(report, 1),
            (std::vector<std::string>{"outer Ann", "object 1", "object 2"}));
  // The export writes the same bands, and no summary.
  const std::string html = Export(report);
  EXPECT_EQ(html.find("never"), std::string::npos);
  EXPECT_LT(html.find("object 1"), html.find("object 2"));
}

// A report whose bands split across pages: a header and a footer, content over 40 children
// of 1 to 7 lines (one taller than a page), each with parts of its own and a page-reset
// summary of them, two summaries over the children (one page-reset), then a band for the
// object itself with a page-reset summary.
class ReportPagesTest : public ReportTest {
 protected:
  // The record in golden/report-pages.txt holds what this layout draws, so changing a height,
  // position, text or value here, or the order of the bands, makes
  // EveryPageDrawsWhatItsRecordHolds fail. The base class has already made document and object,
  // and report is initialised before this body runs.
  ReportPagesTest() {
    CBand& header = Band(BAND_HEADER, nullptr, 100);
    Item(header, BAND_ITEM_SYS, "page %PG%");
    At(Item(header, BAND_ITEM_STATIC, "Things"), 1000);
    Item(Band(BAND_FOOTER, nullptr, 100), BAND_ITEM_STATIC, "end of page");

    CBand& content = Band(BAND_CONTENT, nullptr, 0, "child");
    Item(content, BAND_ITEM_DATA, "", "Lines");
    At(Item(content, BAND_ITEM_DATA, "no. %D%", "N"), 1500);
    CBand& parts = Band(BAND_CONTENT, &content, 0, "part");
    At(Item(parts, BAND_ITEM_DATA, "", "Lines"), 100);
    At(Item(parts, BAND_ITEM_DATA, "%D%", "N"), 1500);
    CBand& partSummary = Band(BAND_SUMMARY, &parts, 300, "", true);
    At(Item(partSummary, BAND_ITEM_CALC, "%COUNT%"), 100);
    At(Item(partSummary, BAND_ITEM_CALC, "%SUM%", "N"), 1500);
    // Two summaries of the same content side by side: this one starts afresh on each page, while
    // totals below covers all 40 children.
    CBand& pageSummary = Band(BAND_SUMMARY, &content, 0, "", true);
    Item(pageSummary, BAND_ITEM_CALC, "%COUNT%");
    At(Item(pageSummary, BAND_ITEM_CALC, "%AVG%", "N"), 1000);
    CBand& totals = Band(BAND_SUMMARY, &content);
    Item(totals, BAND_ITEM_CALC, "%COUNT%");
    At(Item(totals, BAND_ITEM_CALC, "%MAX%", "N"), 1000);

    CBand& self = Band(BAND_CONTENT, nullptr);
    Item(self, BAND_ITEM_DATA, "for %D%", "Name");
    Item(Band(BAND_SUMMARY, &self, 0, "", true), BAND_ITEM_CALC, "%COUNT%");

    std::vector<CInstance*> children;
    for (int k = 1; k <= 40; ++k) {
      CInstance* child = Add(thingType, object);
      // The values run 7, 4, 1, 8, ... and not in step with k, so the largest, 9, is not the last,
      // which is 0. A %MAX% that merely kept the latest value would differ from the record.
      document.values[{child, "N"}] = Integer(k * 7 % 10);
      // k * 5 % 7 runs from 0 to 6, hence 1 to 7 lines. Child 10 gets 55 lines: at 1058 for 20
      // lines that is about 2910, more than the 2800 of the box.
      document.properties[{child, "Lines"}] = Lines("object " + std::to_string(k),
                                                    k == 10 ? 55 : 1 + k * 5 % 7);
      children.push_back(child);
      // Indexing makes an entry for every child, also when k % 4 is 0 and no part follows, so such
      // a child has an empty list of parts. Child 3 gets the parts 3.1 to 3.3 with the values 4, 5
      // and 6, which sum to 15.
      std::vector<CInstance*>& reached = document.stepsFrom[{child, "part"}];
      for (int j = 1; j <= k % 4; ++j) {
        CInstance* part = Add(thingType, child);
        document.values[{part, "N"}] = Integer(k + j);
        document.properties[{part, "Lines"}] =
            Lines("part " + std::to_string(k) + "." + std::to_string(j), j);
        reached.push_back(part);
      }
    }
    document.steps["child"] = children;
  }

  CBand& Band(band_kind_t kind, CBand* parent, int height = 0, const char* relationship = "",
              bool pageReset = false) {
    CBand& band = *report.AddBand(kind, parent);
    EXPECT_TRUE(band.SetProperty("Height", Integer(height)));
    EXPECT_TRUE(band.SetProperty("Relationship", Text(relationship)));
    EXPECT_TRUE(band.SetProperty("PageReset", Integer(pageReset ? 1 : 0)));
    return band;
  }
  static void At(CBandItem& item, int x) { EXPECT_TRUE(item.SetProperty("X", Integer(x))); }
  static std::string Lines(std::string first, int lines) {
    // Numbers the added lines, so that a line missing or repeated at a page break can be told from
    // its neighbours in the record.
    for (int line = 1; line < lines; ++line) first += "\nline " + std::to_string(line);
    return first;
  }

  // One line per text drawn on page n: the page, the cell's top-left in device pixels, the
  // font, the colour and the text.
  std::string Describe(int n) const {
    std::string out;
    for (const auto& text : dc.texts) {
      char line[160];
      // The buffer holds only the fixed-size part of the line. The drawn text is appended to the
      // string afterwards, so its length is not bounded by the 160 characters.
      std::snprintf(line, sizeof line, "%d (%d,%d) %s %d %d%d%d%d %06X ", n, text.origin.x,
                    text.origin.y, text.font.face.c_str(), text.font.height, text.font.weight,
                    text.font.italic, text.font.underline, text.font.strikeOut, text.colour);
      out += line + text.text + "\n";
    }
    return out;
  }

  CReport report{"pages"};
};

// The record was made when every page was laid from the first one; it is never made again.
TEST_F(ReportPagesTest, EveryPageDrawsWhatItsRecordHolds) {
  const std::filesystem::path golden =
      std::filesystem::path(__FILE__).parent_path() / "golden" / "report-pages.txt";
  // One content for the job, as the report view prints: each page laid from its own start.
  CReportContent content(report, object);
  std::vector<std::string> pages;
  // The limit of 100 ends the loop if a page never reports itself as the last; the comparison with
  // the record then fails instead of the test hanging.
  for (bool more = true; more && pages.size() < 100;) {
    dc.texts.clear();
    more = PrintReportPage(dc, box, report, object, static_cast<int>(pages.size()) + 1, content);
    pages.push_back(Describe(static_cast<int>(pages.size()) + 1));
  }
  EXPECT_GT(pages.size(), 10u);
  EXPECT_EQ(document.liveIterators, 0);
  std::string drawn;
  for (const std::string& page : pages) drawn += page;
  EXPECT_EQ(drawn, ReadFile(golden));

  // Pages asked for out of order, of a new content and of one laid from the first page each.
  CReportContent skipping(report, object);
  const int count = static_cast<int>(pages.size());
  // Jumps forward, back, to the last page and back to the first, so that a content that only
  // remembers where the latest page ended would draw the wrong objects. The call without a content
  // is the check on the other side: each page on its own must match too.
  for (const int n : {6, 3, count, 1, 2, count - 1, 7}) {
    dc.texts.clear();
    EXPECT_EQ(PrintReportPage(dc, box, report, object, n, skipping), n < count) << n;
    EXPECT_EQ(Describe(n), pages[n - 1]) << "page " << n << " after others";
    dc.texts.clear();
    EXPECT_EQ(PrintReportPage(dc, box, report, object, n), n < count) << n;
    EXPECT_EQ(Describe(n), pages[n - 1]) << "page " << n << " alone";
  }
  dc.texts.clear();
  EXPECT_FALSE(PrintReportPage(dc, box, report, object, count + 1, skipping));
  EXPECT_EQ(dc.texts.size(), 3u) << "past the end only the header and the footer";
}

// No step is registered for "nowhere", so iterating fails. Drawing has no error to return: it ends
// the band and reports no further page. The export does return the error.
TEST_F(ReportTest, AnIteratorErrorEndsTheBandAndIsTheExportsResult) {
  CReport report("r");
  CBand& content = *report.AddBand(BAND_CONTENT, nullptr);
  ASSERT_TRUE(content.SetProperty("Relationship", Text("nowhere")));
  Item(content, BAND_ITEM_STATIC, "x");
  EXPECT_FALSE(DrawContentPage(dc, box, report, object, 1));
  EXPECT_TRUE(dc.texts.empty());
  EXPECT_EQ(report.ExportHtml(object, (folder / "e.html").string()), ERR_UNKNOWN_REL_NAME);
}

TEST_F(ReportTest, HeadersStackDownAndFootersUpAroundTheContent) {
  AddChildren(1);
  CReport report("r");
  CBand& header = *report.AddBand(BAND_HEADER, nullptr);
  ASSERT_TRUE(header.SetProperty("Height", Integer(100)));
  Item(header, BAND_ITEM_SYS, "page %PG%");
  ContentOverChildren(report);
  for (const char* text : {"first footer", "second footer"}) {
    CBand& footer = *report.AddBand(BAND_FOOTER, nullptr);
    ASSERT_TRUE(footer.SetProperty("Height", Integer(200)));
    Item(footer, BAND_ITEM_STATIC, text);
  }
  dc.texts.clear();
  EXPECT_FALSE(PrintReportPage(dc, box, report, object, 1));
  ASSERT_EQ(dc.texts.size(), 4u);
  // The context records origins in device pixels, so they are turned back into 0.1 mm before
  // comparing. Rounding to whole pixels is why the checks below allow a difference of 2.
  const auto top = [&](int index) { return dc.DPtoLP(dc.texts[index].origin).y; };
  EXPECT_EQ(dc.texts[0].text, "page 1");
  EXPECT_EQ(dc.texts[1].text, "object 1");
  EXPECT_EQ(dc.texts[2].text, "first footer");
  EXPECT_EQ(dc.texts[3].text, "second footer");
  EXPECT_NEAR(top(0), 0, 2);
  EXPECT_NEAR(top(1), -100, 2) << "below the header";
  // The box is 2800 high and each footer 200, so the first one starts at 2800 - 200 = 2600 and the
  // second is stacked on it at 2400. Both are negative because y grows upwards.
  EXPECT_NEAR(top(2), -2600, 2) << "the first footer at the bottom";
  EXPECT_NEAR(top(3), -2400, 2) << "the next one above it";
}

// HTML font sizes run from 1 to 7: 12 points gives 3, while 4 and 200 points lie beyond the ends
// and are clamped to 1 and 7.
TEST_F(ReportTest, HtmlFontSizesFollowThePointSizeClamped) {
  struct Case {
    int points;
    const char* font;
  } cases[] = {{12, "<FONT size=3 "}, {4, "<FONT size=1 "}, {200, "<FONT size=7 "}};
  for (const Case& c : cases) {
    CReport report("r");
    CBandItem& item = Item(*report.AddBand(BAND_HEADER, nullptr), BAND_ITEM_STATIC, "x");
    ASSERT_TRUE(item.SetProperty("Size", Integer(c.points)));
    EXPECT_NE(Export(report).find(c.font), std::string::npos) << c.points;
  }
}

TEST_F(ReportTest, HtmlMatchesTheGoldenFileAndEscapesModelData) {
  AddChildren(2);
  // Replaces the fixture's "Ann" with a name holding angle brackets, an ampersand and double
  // quotes, which reaches the file through the DATA item "of %D%".
  document.properties[{object, "Name"}] = "A<b>&\"c\"";
  CReport report("r");
  CBand& header = *report.AddBand(BAND_HEADER, nullptr);
  CBandItem& title = Item(header, BAND_ITEM_STATIC, "<u>Things</u>");
  ASSERT_TRUE(title.SetProperty("Bold", Integer(1)));
  ASSERT_TRUE(title.SetProperty("Italic", Integer(1)));
  ASSERT_TRUE(title.SetProperty("Fg", Integer(0x0000FF)));
  ASSERT_TRUE(title.SetProperty("Font", Text("Times New Roman")));
  Item(header, BAND_ITEM_DATA, "of %D%", "Name");
  CBand& content = ContentOverChildren(report);
  Item(*report.AddBand(BAND_SUMMARY, &content), BAND_ITEM_CALC, "%COUNT%");
  Item(*report.AddBand(BAND_FOOTER, nullptr), BAND_ITEM_SYS, "page %PG%");
  const std::filesystem::path golden =
      std::filesystem::path(__FILE__).parent_path() / "golden" / "report.html";
  EXPECT_EQ(Export(report), ReadFile(golden));
}

// The export reports that the file cannot be opened and does not create the missing folder on the
// way.
TEST_F(ReportTest, ExportingIntoAMissingFolderFailsAndWritesNothing) {
  CReport report("r");
  Item(*report.AddBand(BAND_HEADER, nullptr), BAND_ITEM_STATIC, "x");
  const std::filesystem::path path = folder / "missing" / "report.html";
  EXPECT_EQ(report.ExportHtml(object, path.string()), ERR_CANT_OPEN_FILE);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

// The handler passes bands and items around as plain CObject pointers, so it must find out itself
// what belongs where: a band of another report and an item passed as a band are both turned down.
// The two unique_ptrs own the reports; the band and item pointers are only borrowed from them.
TEST_F(ReportTest, TheDefinitionHandlerFindsBandsAndItemsOnlyInTheirReport) {
  CReportDefinitions& definitions = ReportItemDefinitions();
  std::unique_ptr<CObject> made = definitions.CreateReport("Sales");
  std::unique_ptr<CObject> other = definitions.CreateReport("Other");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(definitions.GetReportName(*made), "Sales");
  CObject* content = definitions.AddBand(*made, BAND_CONTENT, nullptr);
  CObject* summary = definitions.AddBand(*made, BAND_SUMMARY, content);
  ASSERT_NE(summary, nullptr);
  CObject* item = definitions.AddItem(*summary, BAND_ITEM_CALC);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(definitions.HasBand(*made, summary));
  EXPECT_FALSE(definitions.HasBand(*other, summary));
  EXPECT_FALSE(definitions.HasBand(*made, item));
  // The item sits in the summary, but the summary hangs under content, and it is the outermost
  // band that is returned.
  EXPECT_EQ(definitions.FindItemBand(*made, item), content) << "the top band of its tree";
  EXPECT_EQ(definitions.FindItemBand(*other, item), nullptr);
  EXPECT_EQ(definitions.GetBandKind(*summary), BAND_SUMMARY);
  EXPECT_TRUE(definitions.SetBandItemProperty(*item, "Text", Text("%SUM%")));
  // "Text" belongs to items, so a band refuses it even with a value of the right type.
  EXPECT_FALSE(definitions.SetBandProperty(*summary, "Text", Text("x")));
}

}  // namespace
}  // namespace zarn
