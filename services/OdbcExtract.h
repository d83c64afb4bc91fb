// The reading of an ODBC data source's schema into a "DB" instance of the project: its tables,
// columns, primary keys, foreign keys and unique indexes, with progress and warnings in the
// Message Window. It runs on the user-interface thread and blocks while the driver works.
#pragma once

#include <string>

#include "base/zARNPLError.h"
#include "services/OdbcLayer.h"

namespace zarn {

class CDbInstance;
class CDbTableInstance;
class CInstance;
class CzARNWin32Doc;

// The choice of a data source, in place of the driver manager's own prompt. The window layer
// registers its dialog; until then every choice is cancelled.
class IDataSourcePrompt {
 public:
  virtual ~IDataSourcePrompt() = default;
  // A connection string for the chosen source; false when the user cancels. loginRefused: the
  // source refused the last attempt's login, so the user is asked again. The string may hold
  // a password: the caller neither shows, keeps nor logs it.
  virtual bool Choose(bool loginRefused, std::string& connectionString) = 0;
  // The driver's text of why the source refused the login, told before Choose asks again.
  virtual void LoginRefused(const std::string& /*diagnostic*/) {}
  // The driver's text of why the connection failed otherwise, told before the extraction ends.
  virtual void ConnectionFailed(const std::string& /*diagnostic*/) {}
};

IDataSourcePrompt& DataSourcePrompt();
// Registers prompt (not owned; null restores the cancelling default); returns the previous one.
IDataSourcePrompt* SetDataSourcePrompt(IDataSourcePrompt* prompt);

// The four operations of the extraction, on one document.
class COdbcExtraction {
 public:
  // The text buffers of bound columns and of SQLGetInfo; REMARKS of SQLColumns has its own.
  static constexpr int kTextBuffer = 129;
  static constexpr int kColumnRemarksBuffer = 255;

  explicit COdbcExtraction(CzARNWin32Doc& document) : document_(document) {}

  // The whole extraction under parent: the prompt, the connection, then the schema. 0 on
  // success (and when the user cancels, with nothing made), 187 for ODBC failures, 85 when
  // memory runs out, or the error of making an instance; out is the new "DB" instance only on
  // success. A failure leaves no "DB" instance.
  error_t ExtractDbMetaData(CInstance* parent, CInstance*& out);
  // As above, through connection, which is closed at the end.
  error_t ExtractDbMetaData(IOdbcConnection& connection, CInstance* parent, CInstance*& out);
  // The data source's names, its tables, then the columns and keys of every table: 0 or the
  // first error.
  error_t ExtractDbSchema(IOdbcConnection& connection, CDbInstance& database);
  // The table's columns: 0 or an error.
  error_t ExtractDbColumns(IOdbcConnection& connection, CDbTableInstance& table);
  // Primary key, foreign keys and unique indexes of the table; always 0, problems being
  // warnings.
  error_t ExtractDbKeys(IOdbcConnection& connection, CDbTableInstance& table);

 private:
  // Connects through the prompt, asking again while the login is refused; 0 with open false
  // when the user cancels.
  error_t Connect(IOdbcConnection& connection, bool& open);
  // Steps after the connection: the start lines, the "DB" instance and the schema.
  error_t ExtractIntoNewDatabase(IOdbcConnection& connection, CInstance* parent,
                                 CInstance*& out);
  error_t ReadSourceNames(IOdbcConnection& connection, CDbInstance& database,
                          std::string& upperDbmsName, std::string& userName);
  error_t ReadTables(IOdbcConnection& connection, CDbInstance& database, bool oracle,
                     const std::string& userName);
  void ReadPrimaryKey(IOdbcStatement& statement, CDbTableInstance& table);
  void ReadForeignKeys(IOdbcStatement& statement, CDbTableInstance& table);
  void ReadUniqueIndexes(IOdbcStatement& statement, CDbTableInstance& table);
  // name with the search-pattern characters escaped, for the pattern arguments.
  OdbcName Pattern(const std::string& name) const;
  void Line(const std::string& text);

  CzARNWin32Doc& document_;
  std::string escape_;
};

// The extractor that the services register for db_extract (app/TmlBuiltins.h).
error_t ExtractOdbcMetaData(CzARNWin32Doc& document, CInstance* parent, CInstance*& out);

}  // namespace zarn
