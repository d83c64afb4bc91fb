// 100,000 lines written into the Message Window of the shown main window, as a large database
// extraction writes them, set against the same lines stored in the bare line model (no
// window) in the same run. The time counts until the window has shown the last line. At the
// end the run prints the time per line and each run as a multiple of the bare model's.
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QListView>

#include <benchmark/benchmark.h>

#include "TimingReporter.h"
#include "app/MessageLines.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MessageWindow.h"

namespace zarn::bench {
namespace {

constexpr int kLines = 100000;

const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> made;
    made.reserve(kLines);
    for (int i = 0; i < kLines; ++i)
      made.push_back("Extracting column COLUMN_" + std::to_string(i % 40) + " of table TABLE_" +
                     std::to_string(i / 40));
    return made;
  }();
  return texts;
}

CzARNWin32MainFrame& Frame() {
  static CzARNWin32MainFrame* frame = [] {
    auto* made = new CzARNWin32MainFrame;
    made->show();
    QApplication::processEvents();
    return made;
  }();
  return *frame;
}

void AddMessageToLines(benchmark::State& state) {
  const std::vector<std::string>& texts = Texts();
  CMessageLines lines;
  for (auto _ : state) {
    for (const std::string& text : texts) lines.AddMessage(text, nullptr, nullptr);
    state.PauseTiming();
    lines.Clear();
    state.ResumeTiming();
  }
}

// showEvery: lines written between two turns of the event loop; 0 for none until the end.
void WriteIntoShownWindow(benchmark::State& state, int showEvery) {
  const std::vector<std::string>& texts = Texts();
  CMessageWindow& window = *Frame().MessageWindow();
  for (auto _ : state) {
    for (int i = 0; i < kLines; ++i) {
      window.AddMessage(texts[i], nullptr, nullptr);
      if (showEvery && (i + 1) % showEvery == 0) QApplication::processEvents();
    }
    QApplication::processEvents();
    state.PauseTiming();
    if (window.List()->currentIndex().row() != kLines - 1)
      state.SkipWithError("the caret is not on the last line");
    window.Clear();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

void AddMessageToShownWindow(benchmark::State& state) { WriteIntoShownWindow(state, 0); }
void AddMessageShownEvery1000(benchmark::State& state) { WriteIntoShownWindow(state, 1000); }

// The console report, then the time per line and each run as a multiple of the bare model's.
class PerLineReporter : public TimingReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double bare = Seconds("AddMessageToLines");
    if (bare <= 0) return;
    std::printf("\n%d lines per run\n%-26s %12s %14s\n", kLines, "", "ns per line", "/ bare model");
    for (const auto& [name, seconds] : AllSeconds()) {
      std::printf("%-26s %12.0f %14.1f\n", name.c_str(), seconds * 1e9 / kLines, seconds / bare);
    }
  }
};

}  // namespace
}  // namespace zarn::bench

int main(int argc, char** argv) {
  using namespace zarn::bench;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  for (auto* run : {benchmark::RegisterBenchmark("AddMessageToLines", AddMessageToLines),
                    benchmark::RegisterBenchmark("AddMessageToShownWindow", AddMessageToShownWindow),
                    benchmark::RegisterBenchmark("AddMessageShownEvery1000", AddMessageShownEvery1000)})
    run->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  PerLineReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
