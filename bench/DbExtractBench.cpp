// Extraction of a SQLite schema of 500 tables of 10 columns each through unixODBC and the
// SQLite ODBC driver into a project, against the anchor of the same catalog calls and fetches
// alone (SQLTables, then SQLColumns of every table), which no extraction can beat.
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/zARNWin32Doc.h"
#include "bench/BenchApplication.h"
#include "bench/LargeProject.h"
#include "bench/SqliteSchema.h"
#include "bench/TimingReporter.h"
#include "model/ContentInstances.h"
#include "model/DocumentInstance.h"
#include "model/Relationship.h"
#include "services/DbInstance.h"
#include "services/OdbcExtract.h"
#include "services/OdbcLayer.h"

namespace zarn::bench {
namespace {

constexpr int kTables = 500;
constexpr int kColumns = 10;


// The schema's database, the driver set up in the large project's folder, and a project
// document to extract into.
class BenchSchema {
 public:
  BenchSchema() {
    RegisterDocumentInstanceFactories();
    RegisterContentInstanceFactories();
    RegisterRelationshipInstanceFactories();
    RegisterDbInstanceFactories();
    prompt_.text = UseSqliteDriver(project_.Folder(), "bench.db");
    SetDataSourcePrompt(&prompt_);
    MakeSqliteSchema(prompt_.text, kTables, kColumns, false);
    CMetaModel& metaModel = project_.MetaModel();
    metaModel.AddUser();
    if (document_.InitNewProject("untitled", &metaModel, "Project", 0, false) != ERR_NONE)
      Fail("the project was not created");
  }

  CzARNWin32Doc& Document() { return document_; }
  CInstance* Root() { return document_.GetProjectRoot(); }
  const std::string& ConnectionString() const { return prompt_.text; }

 private:
  LargeProject project_;
  BenchApplication application_{project_.Registry()};
  CzARNWin32Doc document_{application_};
  FixedPrompt prompt_;
};

BenchSchema& Schema() {
  static BenchSchema schema;
  return schema;
}

// The anchor: the catalog calls and fetches into bound buffers, nothing made.
void CatalogCallsAlone(benchmark::State& state) {
  BenchSchema& schema = Schema();
  long rows = 0;
  for (auto _ : state) {
    COdbcConnection connection;
    OdbcDiagnostic diagnostic;
    if (!connection.Open(schema.ConnectionString(), diagnostic)) {
      state.SkipWithError("no connection");
      break;
    }
    std::vector<std::string> names;
    {
      std::unique_ptr<IOdbcStatement> tables = connection.NewStatement();
      char name[129];
      long indicator = 0;
      tables->Tables(std::nullopt, std::nullopt, std::nullopt, "TABLE");
      tables->BindColumn(3, OdbcCType::kChar, name, sizeof name, &indicator);
      while (OdbcSucceeded(tables->Fetch())) names.emplace_back(name);
    }
    for (const std::string& table : names) {
      std::unique_ptr<IOdbcStatement> columns = connection.NewStatement();
      char name[129];
      long indicator = 0;
      columns->Columns(std::nullopt, std::nullopt, table);
      columns->BindColumn(4, OdbcCType::kChar, name, sizeof name, &indicator);
      while (OdbcSucceeded(columns->Fetch())) ++rows;
    }
  }
  state.counters["columns"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

// The whole extraction: tables, columns, primary keys, foreign keys and unique indexes made in
// the project, and the Message Window lines.
void ExtractSchema(benchmark::State& state) {
  BenchSchema& schema = Schema();
  for (auto _ : state) {
    CInstance* database = nullptr;
    if (COdbcExtraction(schema.Document()).ExtractDbMetaData(schema.Root(), database) !=
            ERR_NONE ||
        database == nullptr) {
      state.SkipWithError("the extraction failed");
      break;
    }
    state.PauseTiming();
    schema.Document().RemoveInstance(database);
    schema.Document().PurgeDeletedInstances();
    state.ResumeTiming();
  }
}

class RatioReporter final : public TimingReporter {
 public:
  void Finalize() override {
    TimingReporter::Finalize();
    const double anchor = Seconds("CatalogCallsAlone");
    const double whole = Seconds("ExtractSchema");
    if (anchor <= 0 || whole <= 0) return;
    std::printf("\n%d tables of %d columns: extraction %.1f ms, catalog calls alone %.1f ms, "
                "ratio %.2f\n",
                kTables, kColumns, whole * 1e3, anchor * 1e3, whole / anchor);
  }
};

}  // namespace
}  // namespace zarn::bench

int main(int argc, char** argv) {
  using namespace zarn::bench;
  benchmark::RegisterBenchmark("CatalogCallsAlone", CatalogCallsAlone)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("ExtractSchema", ExtractSchema)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
