// A SQLite database of many tables, made through the SQLite ODBC driver, for the benchmarks
// that extract a schema.
#pragma once

#include <string>

#include "services/OdbcExtract.h"

namespace zarn::bench {

// The path of the SQLite ODBC driver; empty when it is not installed.
std::string FindSqliteDriver();

// Sets the driver up in folder (its odbcinst.ini, named by ODBCSYSINI) and returns the
// connection string of the database file folder/name.
std::string UseSqliteDriver(const std::string& folder, const std::string& name);

// Tables t0, t1, ... of columns c0 (the primary key), c1, ...; with foreignKeys, each table
// but the first refers to the one before it through c2. Built with the driver's own SQL in one
// transaction.
void MakeSqliteSchema(const std::string& connectionString, int tables, int columns,
                      bool foreignKeys);

// The data-source dialog answered with one connection string.
class FixedPrompt final : public IDataSourcePrompt {
 public:
  bool Choose(bool, std::string& connectionString) override {
    connectionString = text;
    return true;
  }
  std::string text;
};

}  // namespace zarn::bench
