// Exporting the 100,000-instance project to an XML file and importing it again, set against
// xmllint (Debian's libxml2-utils) parsing the same file in the same run. At the end the run
// prints how many times xmllint's parse each of ours takes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/XmlStream.h"
#include "bench/LargeProject.h"
#include "model/Instance.h"
#include "model/files/XmlProject.h"
#include "platform/File.h"
#include "platform/MemFile.h"

extern char** environ;

namespace zarn::bench {
namespace {

// The project built once, exported once to a file that every benchmark here reads.
class XmlBenchProject {
 public:
  XmlBenchProject() : root_(project_.NewRoot()), path_(project_.Folder() + "/project.xml") {
    project_.Fill(*root_);
    if (WriteProjectXmlFile(*root_, path_) != ERR_NONE) Fail("the project was not exported");
    std::ifstream in(path_, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  CInstance& Root() { return *root_; }
  const std::string& Path() const { return path_; }
  const std::vector<unsigned char>& Bytes() const { return bytes_; }
  CInstance* NewRoot() { return project_.NewRoot(); }

 private:
  LargeProject project_;
  std::unique_ptr<CInstance> root_;
  std::string path_;
  std::vector<unsigned char> bytes_;
};

XmlBenchProject& Project() {
  static XmlBenchProject project;
  return project;
}

void Counters(benchmark::State& state) {
  state.counters["per_instance"] =
      benchmark::Counter(LargeProject::kInstances,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["file_bytes"] = static_cast<double>(Project().Bytes().size());
}

// The writer into file, a memory file; the number of bytes written.
std::size_t WriteToMemory(CInstance& root, CMemFile& file) {
  CXmlStream stream;
  if (stream.Open(&file, CArchive::store) != ERR_NONE) return 0;
  WriteProjectXml(root, stream);
  stream.Close();
  return static_cast<std::size_t>(file.GetLength());
}

// Header and root element from an open file into root: 0 or the first error.
error_t ImportFrom(CFile& file, CInstance& root) {
  CXmlStream stream;
  std::string metaModelName;
  error_t result = OpenProjectXml(file, stream, metaModelName);
  if (result != ERR_NONE) return result;
  result = ReadProjectXmlRoot(stream, root);
  stream.Close();
  return result;
}

// The text of an export less the value of the first next_oid attribute, the root's: a read
// leaves the root's oid counter above the stored one.
std::string WithoutRootCounter(const unsigned char* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const std::string attribute = " next_oid=\"";
  const std::size_t start = text.find(attribute);
  if (start == std::string::npos) return text;
  const std::size_t end = text.find('"', start + attribute.size());
  if (end != std::string::npos) text.erase(start + attribute.size(), end - start - attribute.size());
  return text;
}

// What an import read is the project written: its own export has the same bytes, but for the
// root's oid counter.
bool ReadsBackWhole(CInstance& root) {
  CMemFile file;
  const std::size_t size = WriteToMemory(root, file);
  const std::vector<unsigned char>& exported = Project().Bytes();
  return root.GetCount() == LargeProject::kFolders &&
         WithoutRootCounter(file.Data(), size) ==
             WithoutRootCounter(exported.data(), exported.size());
}

// The whole export: a temporary file beside the target, flushed to disk, renamed over it.
void ExportXmlFile(benchmark::State& state) {
  XmlBenchProject& project = Project();
  for (auto _ : state) {
    if (WriteProjectXmlFile(project.Root(), project.Path()) != ERR_NONE) {
      state.SkipWithError("the project was not exported");
      break;
    }
  }
  Counters(state);
}

// The writer alone, into memory.
void ExportXmlToMemory(benchmark::State& state) {
  XmlBenchProject& project = Project();
  for (auto _ : state) {
    CMemFile file;
    if (WriteToMemory(project.Root(), file) != project.Bytes().size()) {
      state.SkipWithError("the export differs");
      break;
    }
  }
  Counters(state);
}

// The whole import of the file: opened, its header checked, its root element read into a new
// root. Freeing the tree is not timed.
void ImportXmlFile(benchmark::State& state) {
  XmlBenchProject& project = Project();
  bool checked = false;
  for (auto _ : state) {
    std::unique_ptr<CInstance> root(project.NewRoot());
    CFile file;
    if (!file.Open(project.Path(), CFile::modeRead | CFile::shareDenyWrite) ||
        ImportFrom(file, *root) != ERR_NONE) {
      state.SkipWithError("the project was not imported");
      break;
    }
    state.PauseTiming();
    const bool whole = checked || ReadsBackWhole(*root);
    checked = true;
    root.reset();
    if (!whole) {
      state.SkipWithError("the import is not the export");
      break;
    }
    state.ResumeTiming();
  }
  Counters(state);
}

// The reader alone, from memory.
void ImportXmlFromMemory(benchmark::State& state) {
  XmlBenchProject& project = Project();
  for (auto _ : state) {
    state.PauseTiming();
    CMemFile file;
    file.Attach(project.Bytes());
    std::unique_ptr<CInstance> root(project.NewRoot());
    state.ResumeTiming();
    if (ImportFrom(file, *root) != ERR_NONE) {
      state.SkipWithError("the project was not imported");
      break;
    }
    state.PauseTiming();
    root.reset();
    state.ResumeTiming();
  }
  Counters(state);
}

// Runs `xmllint --noout --timing path`: the seconds from the spawn to its end, and the
// milliseconds xmllint itself says the parse took. False when it is missing or refuses the file.
bool RunXmllint(const std::string& path, double& seconds, double& parseMs) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = "xmllint", noOutput = "--noout", timing = "--timing", file = path;
  char* argv[] = {program.data(), noOutput.data(), timing.data(), file.data(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  std::string output;
  char buffer[512];
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    output.append(buffer, static_cast<std::size_t>(got));
  close(pipeEnds[0]);
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  const std::string said = "Parsing took ";
  const std::size_t at = output.find(said);
  parseMs = at == std::string::npos ? 0 : std::strtod(output.c_str() + at + said.size(), nullptr);
  return true;
}

// xmllint's parse of the exported file, process start-up and exit included.
void XmllintParse(benchmark::State& state) {
  XmlBenchProject& project = Project();
  double parseMs = 0;
  for (auto _ : state) {
    double seconds = 0;
    if (!RunXmllint(project.Path(), seconds, parseMs)) {
      state.SkipWithError("xmllint is missing or refused the file (./test installs it)");
      break;
    }
    state.SetIterationTime(seconds);
  }
  Counters(state);
  state.counters["xmllint_parse_ms"] = parseMs;
}

// The console report, and after it each of our runs as a multiple of xmllint's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      seconds_[run.run_name.function_name] =
          run.real_accumulated_time / static_cast<double>(run.iterations);
      const auto parse = run.counters.find("xmllint_parse_ms");
      if (parse != run.counters.end()) xmllintParseMs_ = parse->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto xmllint = seconds_.find("XmllintParse");
    if (xmllint == seconds_.end() || xmllint->second <= 0) return;
    const double wholeMs = xmllint->second * 1e3;
    std::printf("\nfile: %zu bytes; xmllint --noout: %.1f ms in all, %.0f ms parsing by its own "
                "--timing\n",
                Project().Bytes().size(), wholeMs, xmllintParseMs_);
    std::printf("%-22s %10s %12s %14s\n", "", "ms", "/ xmllint", "/ its parsing");
    for (const auto& [name, seconds] : seconds_) {
      if (name == xmllint->first) continue;
      const double ms = seconds * 1e3;
      std::printf("%-22s %10.1f %12.2f %14.2f\n", name.c_str(), ms, ms / wholeMs,
                  xmllintParseMs_ > 0 ? ms / xmllintParseMs_ : 0.0);
    }
  }

 private:
  std::map<std::string, double> seconds_;
  double xmllintParseMs_ = 0;
};

}  // namespace
}  // namespace zarn::bench

int main(int argc, char** argv) {
  using namespace zarn::bench;
  benchmark::RegisterBenchmark("ExportXmlFile", ExportXmlFile)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(3)
      ->UseRealTime();
  benchmark::RegisterBenchmark("ExportXmlToMemory", ExportXmlToMemory)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(3)
      ->UseRealTime();
  benchmark::RegisterBenchmark("ImportXmlFile", ImportXmlFile)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(3)
      ->UseRealTime();
  benchmark::RegisterBenchmark("ImportXmlFromMemory", ImportXmlFromMemory)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(3)
      ->UseRealTime();
  benchmark::RegisterBenchmark("XmllintParse", XmllintParse)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(3)
      ->UseManualTime();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
