// A report's print preview until every page is painted, as the report view shows it: a header,
// content over a folder's things with two DATA items, a nested content band over each thing's
// part, a summary with a count and an average of the things, and a footer; over 10,000 things
// and, as the anchor in the same run, over 1,000. At the end the run prints each time as a
// multiple of the anchor (10 where the preview takes time in proportion to the things).
#include <cstdio>
#include <string>

#include <QApplication>
#include <QMainWindow>

#include <benchmark/benchmark.h>

#include "TimingReporter.h"
#include "app/zARNWin32Doc.h"
#include "bench/BenchApplication.h"
#include "bench/LargeProject.h"
#include "forms/FormDocument.h"
#include "forms/Report.h"
#include "forms/view/MxReportView.h"
#include "model/Instance.h"
#include "model/MetaModel.h"
#include "model/MetaType.h"
#include "platform/qt/PrintPreview.h"

namespace zarn::bench {
namespace {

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

void Set(CBand& band, const char* name, const CScriptValue& value) {
  if (!band.SetProperty(name, value)) Fail("a band property was not set");
}

void Item(CBand& band, band_item_kind_t kind, const std::string& text,
          const std::string& property = {}, int x = 0) {
  CBandItem* item = band.AddItem(kind);
  if (item == nullptr || !item->SetProperty("Text", Text(text)) ||
      !item->SetProperty("Property", Text(property)) || !item->SetProperty("X", Integer(x)))
    Fail("a band item was not made");
}

// A project with two folders of things (10,000 and 1,000), each thing with one part, the
// report over a folder, and a main window with the report view.
class PreviewProject {
 public:
  PreviewProject() {
    CMetaModel& metaModel = project_.MetaModel();
    metaModel.AddUser();  // the application's use of a new project's meta-model
    if (document_.InitNewProject("untitled", &metaModel, "Project", 0, false) != ERR_NONE)
      Fail("the project was not created");
    // As the application does for a new project: forms and reports find the document.
    metaModel.GetScriptProgram().SetModel(&document_);
    SetFormDocumentFinder(&CzARNWin32Doc::OfFormObject);
    large = Folder(10000);
    small = Folder(1000);
    MakeReport();
    frame_.setCentralWidget(new QWidget);
    view_ = new CMxReportView;
    view_->setParent(&frame_);
    view_->hide();
    frame_.resize(800, 1000);
    frame_.show();
    QApplication::processEvents();
  }

  // The preview of the report over folder until it has painted its pages; how many.
  int Preview(CInstance& folder) {
    view_->PrintReport(report_, folder, true);
    CPrintPreview* preview = view_->GetPreview();
    return preview != nullptr ? preview->PageCount() : 0;
  }
  void EndPreview() {
    if (CPrintPreview* preview = view_->GetPreview()) preview->EndPreview();
    QApplication::processEvents();
  }

  CInstance* large = nullptr;
  CInstance* small = nullptr;

 private:
  CInstance* Add(const char* typeName, CInstance* parent, const std::string& name) {
    CInstance* instance = project_.MetaModel().FindType(typeName)->CreateInstance(
        parent, parent->GetHomeDocument());
    if (instance == nullptr) Fail("an instance was not created");
    parent->AddTail(instance);
    instance->SetName(name);
    return instance;
  }
  void SetValue(CInstance* instance, const char* name, const CScriptValue& value) {
    if (instance->SetPropertyValue(name, value) != ERR_NONE) Fail("a value was not set");
  }
  CInstance* Folder(int things) {
    CInstance* folder = Add("Folder", document_.GetProjectRoot(), "folder");
    for (int k = 0; k < things; ++k) {
      CInstance* thing = Add("Thing", folder, "thing " + std::to_string(k));
      SetValue(thing, "size", Integer(k % 97));
      SetValue(thing, "label", Text("a label of some length for thing " + std::to_string(k)));
      SetValue(Add("Part", thing, "part"), "note", Text("the part's note"));
    }
    return folder;
  }
  void MakeReport() {
    CBand& header = *report_.AddBand(BAND_HEADER, nullptr);
    Item(header, BAND_ITEM_STATIC, "Things");
    Item(header, BAND_ITEM_SYS, "page %PG%", {}, 1600);
    CBand& content = *report_.AddBand(BAND_CONTENT, nullptr);
    Set(content, "Relationship", Text("child"));
    Item(content, BAND_ITEM_DATA, "", "label");
    Item(content, BAND_ITEM_DATA, "size %D%", "size", 1500);
    CBand& parts = *report_.AddBand(BAND_CONTENT, &content);
    Set(parts, "Relationship", Text("child"));
    Item(parts, BAND_ITEM_DATA, "", "note", 200);
    CBand& summary = *report_.AddBand(BAND_SUMMARY, &content);
    Item(summary, BAND_ITEM_CALC, "%COUNT%");
    Item(summary, BAND_ITEM_CALC, "%AVG%", "size", 1000);
    Item(*report_.AddBand(BAND_FOOTER, nullptr), BAND_ITEM_STATIC, "end of page");
  }

  LargeProject project_;  // before the document, which uses its registry
  BenchApplication application_{project_.Registry()};
  CzARNWin32Doc document_{application_};
  CReport report_{"Things"};
  QMainWindow frame_;
  CMxReportView* view_ = nullptr;
};

PreviewProject& Shared() {
  static PreviewProject* shared = new PreviewProject;
  return *shared;
}

void Preview(benchmark::State& state, CInstance* folder, int fewestPages) {
  int pages = 0;
  for (auto _ : state) {
    pages = Shared().Preview(*folder);
    state.PauseTiming();
    Shared().EndPreview();
    if (pages < fewestPages) {
      state.SkipWithError("the preview shows too few pages");
      break;
    }
    state.ResumeTiming();
  }
  state.counters["pages"] = pages;
}

void Preview1000(benchmark::State& state) { Preview(state, Shared().small, 10); }
void Preview10000(benchmark::State& state) { Preview(state, Shared().large, 100); }

class PerAnchorReporter : public TimingReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double anchor = Seconds("Preview1000");
    if (anchor <= 0) return;
    std::printf("\n%-14s %12s %16s\n", "", "ms", "/ 1,000 things");
    for (const auto& [name, seconds] : AllSeconds())
      std::printf("%-14s %12.3f %16.2f\n", name.c_str(), seconds * 1e3, seconds / anchor);
  }
};

}  // namespace
}  // namespace zarn::bench

int main(int argc, char** argv) {
  using namespace zarn::bench;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  for (auto* run : {benchmark::RegisterBenchmark("Preview1000", Preview1000),
                    benchmark::RegisterBenchmark("Preview10000", Preview10000)})
    run->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Shared();  // the project and its report are made before anything is timed
  PerAnchorReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
