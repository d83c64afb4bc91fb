/*
 * Locates the SQLite ODBC driver, registers it for this process and creates a database of tables
 * through it. UseSqliteDriver has to run before MakeSqliteSchema, because the connection string it
 * returns names a driver that the driver manager finds only through the environment variable set
 * there. Problems are reported through Fail.
 */
#include "bench/SqliteSchema.h"

#include <sql.h>
#include <sqlext.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/LargeProject.h"

namespace zarn::bench {

std::string FindSqliteDriver() {
  std::error_code error;
  // Looks exactly one level down, as in /usr/lib/x86_64-linux-gnu/odbc. With the error code, a
  // missing /usr/lib gives an empty range and so an empty result.
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib", error)) {
    const std::filesystem::path candidate = entry.path() / "odbc" / "libsqlite3odbc.so";
    if (std::filesystem::exists(candidate, error)) return candidate.string();
  }
  return {};
}

std::string UseSqliteDriver(const std::string& folder, const std::string& name) {
  const std::string driver = FindSqliteDriver();
  if (driver.empty()) Fail("the SQLite ODBC driver (libsqliteodbc) is not installed");
  // The temporary stream closes at the end of this statement, so the file is complete before
  // anything connects. Its section name must equal the DRIVER value returned below.
  std::ofstream(folder + "/odbcinst.ini") << "[SQLite3]\nDriver=" << driver << "\n";
  setenv("ODBCSYSINI", folder.c_str(), 1);
  return "DRIVER={SQLite3};Database=" + folder + "/" + name;
}

void MakeSqliteSchema(const std::string& connectionString, int tables, int columns,
                      bool foreignKeys) {
  std::vector<std::string> statements = {"BEGIN"};
  for (int table = 0; table < tables; ++table) {
    std::string sql = "CREATE TABLE t" + std::to_string(table) + " (c0 INTEGER PRIMARY KEY";
    // Four columns give c1 TEXT, c2 INTEGER NOT NULL and c3 TEXT after the key.
    for (int column = 1; column < columns; ++column)
      sql += ", c" + std::to_string(column) + (column % 2 ? " TEXT" : " INTEGER NOT NULL");
    // The first table has no predecessor, and c2 exists only from three columns up. Naming no
    // column makes the reference point at the primary key, c0.
    if (foreignKeys && table > 0 && columns > 2)
      sql += ", FOREIGN KEY (c2) REFERENCES t" + std::to_string(table - 1);
    statements.push_back(sql + ")");
  }
  statements.push_back("COMMIT");
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
  // The ODBC version must be set before a connection handle can be allocated from the environment.
  SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                0);
  SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
  std::string text = connectionString;
  if (!SQL_SUCCEEDED(SQLDriverConnect(connection, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                      SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
    Fail("the database was not made");
  // BEGIN and COMMIT are the first and last entries, so order matters and all must use this one
  // connection.
  for (std::string& sql : statements) {
    SQLHSTMT statement = nullptr;
    SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
    if (!SQL_SUCCEEDED(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS)))
      Fail("a table was not made");
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
  }
  // ODBC requires this order: disconnect, free the connection, then its environment.
  SQLDisconnect(connection);
  SQLFreeHandle(SQL_HANDLE_DBC, connection);
  SQLFreeHandle(SQL_HANDLE_ENV, environment);
}

}  // namespace zarn::bench
