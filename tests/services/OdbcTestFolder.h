// Databases reached through unixODBC with no system set-up: a configuration folder whose
// odbcinst.ini names the SQLite and PostgreSQL driver libraries that are installed, made the
// driver manager's system folder (ODBCSYSINI), and a folder of each test's own for its
// databases. The driver manager keeps the first system folder it reads for the whole process,
// so the configuration folder is one per process (each test under ctest is a process of its
// own); its odbc.ini, the data sources, is emptied again by each test. Databases are made
// through the drivers themselves.
#pragma once

#include <gtest/gtest.h>
#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zarn::testing {

class OdbcTestFolder {
 public:
  OdbcTestFolder() {
    char pattern[] = "/tmp/zarn-odbc-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    folder = pattern;
    WriteDataSources("");
  }
  ~OdbcTestFolder() {
    WriteDataSources("");
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  OdbcTestFolder(const OdbcTestFolder&) = delete;
  OdbcTestFolder& operator=(const OdbcTestFolder&) = delete;

  // The data sources the driver manager lists, as odbc.ini lines.
  static void WriteDataSources(const std::string& lines) {
    std::ofstream(Configuration().folder + "/odbc.ini") << lines;
  }

  // The driver library of that name that its package installs; empty without it.
  static std::string FindDriver(const std::string& library) {
    namespace fs = std::filesystem;
    std::vector<fs::path> folders = {"/usr/lib/odbc", "/usr/local/lib/odbc"};
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/usr/lib", error)) {
      if (entry.is_directory(error)) folders.push_back(entry.path() / "odbc");
    }
    for (const fs::path& candidate : folders) {
      if (fs::exists(candidate / library, error)) return (candidate / library).string();
    }
    return {};
  }
  bool HasDriver() const { return !Configuration().sqlite.empty(); }
  bool HasPostgresDriver() const { return !Configuration().postgres.empty(); }

  static std::string ConnectionString(const std::string& database) {
    return "DRIVER={SQLite3};Database=" + database;
  }

  // A database file in the folder, made by running statements through the driver; its path.
  std::string MakeDatabase(const std::string& name, const std::vector<std::string>& statements) {
    const std::string path = folder + "/" + name;
    RunSql(ConnectionString(path), statements);
    return path;
  }

  // Runs the statements, the test's own SQL, on the data source of connectionString.
  static void RunSql(const std::string& connectionString,
                     const std::vector<std::string>& statements) {
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    EXPECT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)));
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                  0);
    EXPECT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection)));
    std::string text = connectionString;
    const SQLRETURN opened =
        SQLDriverConnect(connection, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                         nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    EXPECT_TRUE(SQL_SUCCEEDED(opened)) << "the driver does not connect";
    if (SQL_SUCCEEDED(opened)) {
      for (const std::string& sql : statements) {
        SQLHSTMT statement = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
        std::string copy = sql;
        EXPECT_TRUE(SQL_SUCCEEDED(
            SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(copy.data()), SQL_NTS)))
            << sql;
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
      }
      SQLDisconnect(connection);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
  }

  std::string folder;

 private:
  struct ConfigurationFolder {
    ConfigurationFolder() {
      char pattern[] = "/tmp/zarn-odbcinst-XXXXXX";
      if (mkdtemp(pattern) == nullptr) return;
      folder = pattern;
      sqlite = FindDriver("libsqlite3odbc.so");
      postgres = FindDriver("psqlodbca.so");
      // The driver manager unloads a driver when its last connection goes; what the driver
      // leaked inside it would then be reported from an unnamed module that no suppression can
      // name. Kept loaded, its leaks are named by the driver's library (tools/lsan.supp).
      for (const std::string& driver : {sqlite, postgres})
        if (!driver.empty()) dlopen(driver.c_str(), RTLD_NOW | RTLD_NODELETE);
      std::ofstream ini(folder + "/odbcinst.ini");
      if (!sqlite.empty()) ini << "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" << sqlite << "\n";
      if (!postgres.empty()) ini << "[PostgreSQL ANSI]\nDriver=" << postgres << "\n";
      setenv("ODBCSYSINI", folder.c_str(), 1);
      setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
    }
    ~ConfigurationFolder() {
      if (!folder.empty()) std::filesystem::remove_all(folder);
    }
    std::string folder;
    std::string sqlite;
    std::string postgres;
  };
  static const ConfigurationFolder& Configuration() {
    static const ConfigurationFolder configuration;
    return configuration;
  }
};

}  // namespace zarn::testing
