// A thin layer over the ODBC 3 API for reading catalogs: a connection and its statements, each
// of whose handles is freed by its owner on every path. The extraction talks to the interfaces,
// which the unixODBC classes below implement and tests fake. Catalog names pass as call
// arguments, never as SQL text.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarn {

// ODBC's results and the codes the extraction uses, as the API defines them.
enum : short {
  kOdbcSuccess = 0,
  kOdbcSuccessWithInfo = 1,
  kOdbcError = -1,
  kOdbcNoData = 100,
};
constexpr bool OdbcSucceeded(short result) {
  return result == kOdbcSuccess || result == kOdbcSuccessWithInfo;
}

// The C types of bound columns.
enum class OdbcCType { kChar, kShort, kLong };

// An argument of a catalog call: absent (null), or a text.
using OdbcName = std::optional<std::string>;

class IOdbcStatement {
 public:
  virtual ~IOdbcStatement() = default;
  // The catalog calls; the result code.
  virtual short Tables(const OdbcName& catalog, const OdbcName& schema, const OdbcName& table,
                       const OdbcName& tableType) = 0;
  virtual short Columns(const OdbcName& catalog, const OdbcName& schema,
                        const OdbcName& table) = 0;
  virtual short PrimaryKeys(const OdbcName& catalog, const OdbcName& schema,
                            const OdbcName& table) = 0;
  virtual short ForeignKeys(const OdbcName& pkCatalog, const OdbcName& pkSchema,
                            const OdbcName& pkTable, const OdbcName& fkCatalog,
                            const OdbcName& fkSchema, const OdbcName& fkTable) = 0;
  // Unique indexes only, with the driver's quick statistics.
  virtual short UniqueIndexes(const OdbcName& catalog, const OdbcName& schema,
                              const OdbcName& table) = 0;
  // Binds result column (from 1) to buffer of size bytes; indicator receives the length, or a
  // negative code for null.
  virtual short BindColumn(int column, OdbcCType type, void* buffer, long size,
                           long* indicator) = 0;
  virtual short Fetch() = 0;
  // Closes the cursor; the bindings stay.
  virtual short CloseCursor() = 0;
  // Drops every binding.
  virtual short ResetBindings() = 0;
};

// What a failed connection attempt reports.
struct OdbcDiagnostic {
  std::string state;    // the SQLSTATE, "28000" for a refused login
  std::string message;  // the driver's text, without the connection string
};

class IOdbcConnection {
 public:
  virtual ~IOdbcConnection() = default;
  // Connects without a prompt. false with diagnostic on failure; the connection string, which
  // may hold a password, is neither kept nor reported.
  virtual bool Open(const std::string& connectionString, OdbcDiagnostic& diagnostic) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // SQLGetInfo of a text item into buffer; length receives the text's length.
  virtual short GetInfo(unsigned short item, char* buffer, short size, short* length) = 0;
  // A new statement, or null when none can be allocated.
  virtual std::unique_ptr<IOdbcStatement> NewStatement() = 0;
};

// SQLGetInfo items.
enum : unsigned short {
  kOdbcInfoDatabaseName = 16,
  kOdbcInfoDbmsName = 17,
  kOdbcInfoDbmsVersion = 18,
  kOdbcInfoSearchPatternEscape = 14,
  kOdbcInfoUserName = 47,
};

// A data source or driver the driver manager lists; a driver's attributes as "key=value".
struct OdbcSourceEntry {
  std::string name;
  std::string description;
  std::vector<std::string> attributes;
};

// The unixODBC environment with one connection.
class COdbcConnection final : public IOdbcConnection {
 public:
  COdbcConnection();
  ~COdbcConnection() override;
  COdbcConnection(const COdbcConnection&) = delete;
  COdbcConnection& operator=(const COdbcConnection&) = delete;

  bool Open(const std::string& connectionString, OdbcDiagnostic& diagnostic) override;
  void Close() override;

  bool IsOpen() const override { return connected_; }
  short GetInfo(unsigned short item, char* buffer, short size, short* length) override;
  std::unique_ptr<IOdbcStatement> NewStatement() override;

 private:
  void* environment_ = nullptr;
  void* connection_ = nullptr;
  bool connected_ = false;
};

// The user and system data sources, with their settings from odbc.ini as "key=value" (a
// password kept there left out), and the installed drivers, of the driver manager.
std::vector<OdbcSourceEntry> ListOdbcDataSources();
std::vector<OdbcSourceEntry> ListOdbcDrivers();

// value as a connection-string attribute value: in braces, with '}' doubled, when it holds a
// character that would end or change the attribute; so no value can add attributes.
std::string OdbcAttributeValue(const std::string& value);
// Appends OdbcAttributeValue (value) to text without a temporary copy of value, for a password.
void AppendOdbcAttributeValue(std::string& text, const std::string& value);

// Why value cannot be a driver's Database attribute, or empty when it can. The value goes
// unbraced, since the SQLite driver does not unwrap braces: so it may neither hold ';' nor start
// with '{'. Blanks at either end are kept by the driver manager and reach the driver.
std::string OdbcDatabaseValueProblem(const std::string& value);
// value as the Database attribute: as it is when it has no problem, else braced, so that even
// a value the dialog would refuse adds no attribute.
std::string OdbcDatabaseValue(const std::string& value);

// Overwrites the whole of text's buffer and empties it, so that a password it held does not
// stay in memory when freed. A string that will hold one has its room reserved before it is
// built, so that no growth frees a copy unwiped.
void WipeText(std::string& text);

}  // namespace zarn
