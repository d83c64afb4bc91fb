// The unixODBC side of the layer: handles, the catalog calls with their null and text
// arguments, the connection's diagnostics, and the driver manager's lists.
#include "services/OdbcLayer.h"

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>
#include <string.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace zarn {
namespace {

// A null argument is passed with length 0, a text with its terminated-text length.
struct CatalogArgument {
  // Keeps a reference, not a copy, so the OdbcName must outlive this object. The catalog calls
  // below meet this by building it from their own parameters and using it within the same call.
  explicit CatalogArgument(const OdbcName& name) : name_(name) {}
  SQLCHAR* Text() const {
    // ODBC declares even its input texts as non-const, hence the const_cast. A present but empty
    // name gives a pointer to an empty text, which a driver can tell from the null pointer of an
    // absent name.
    return name_ ? reinterpret_cast<SQLCHAR*>(const_cast<char*>(name_->c_str())) : nullptr;
  }
  SQLSMALLINT Length() const { return name_ ? SQL_NTS : 0; }

 private:
  const OdbcName& name_;
};

// The switch has no default label, so a compiler can warn when an enumerator is added without a
// case; a value outside the enumerators falls through to SQL_C_CHAR.
SQLSMALLINT CTypeCode(OdbcCType type) {
  switch (type) {
    case OdbcCType::kChar:
      return SQL_C_CHAR;
    case OdbcCType::kShort:
      return SQL_C_SSHORT;
    case OdbcCType::kLong:
      return SQL_C_SLONG;
  }
  return SQL_C_CHAR;
}

// Owns one statement handle and passes ODBC's return codes through unchanged. It must be destroyed
// before its connection closes, because SQLDisconnect also drops the connection's statements and
// the destructor would then free a handle that is gone. After a catalog call, the rows come
// through BindColumn and Fetch; CloseCursor must come before the next catalog call on the same
// statement.
class CStatement final : public IOdbcStatement {
 public:
  explicit CStatement(SQLHSTMT handle) : handle_(handle) {}
  ~CStatement() override { SQLFreeHandle(SQL_HANDLE_STMT, handle_); }
  CStatement(const CStatement&) = delete;
  CStatement& operator=(const CStatement&) = delete;

  short Tables(const OdbcName& catalog, const OdbcName& schema, const OdbcName& table,
               const OdbcName& tableType) override {
    const CatalogArgument c(catalog), s(schema), t(table), y(tableType);
    return SQLTables(handle_, c.Text(), c.Length(), s.Text(), s.Length(), t.Text(), t.Length(),
                     y.Text(), y.Length());
  }
  short Columns(const OdbcName& catalog, const OdbcName& schema,
                const OdbcName& table) override {
    const CatalogArgument c(catalog), s(schema), t(table);
    // The null column name sets no restriction, so the result holds every column of the matching
    // tables.
    return SQLColumns(handle_, c.Text(), c.Length(), s.Text(), s.Length(), t.Text(), t.Length(),
                      nullptr, 0);
  }
  short PrimaryKeys(const OdbcName& catalog, const OdbcName& schema,
                    const OdbcName& table) override {
    const CatalogArgument c(catalog), s(schema), t(table);
    return SQLPrimaryKeys(handle_, c.Text(), c.Length(), s.Text(), s.Length(), t.Text(),
                          t.Length());
  }
  // The pk names select keys by the table they refer to, the fk names by the table that holds
  // them. With only fkTable given, the rows are that table's own foreign keys.
  short ForeignKeys(const OdbcName& pkCatalog, const OdbcName& pkSchema, const OdbcName& pkTable,
                    const OdbcName& fkCatalog, const OdbcName& fkSchema,
                    const OdbcName& fkTable) override {
    const CatalogArgument pc(pkCatalog), ps(pkSchema), pt(pkTable);
    const CatalogArgument fc(fkCatalog), fs(fkSchema), ft(fkTable);
    return SQLForeignKeys(handle_, pc.Text(), pc.Length(), ps.Text(), ps.Length(), pt.Text(),
                          pt.Length(), fc.Text(), fc.Length(), fs.Text(), fs.Length(), ft.Text(),
                          ft.Length());
  }
  short UniqueIndexes(const OdbcName& catalog, const OdbcName& schema,
                      const OdbcName& table) override {
    const CatalogArgument c(catalog), s(schema), t(table);
    // The result can also hold a row of type SQL_TABLE_STAT, which describes the table and has no
    // index name, so a reader must tell it from the index rows.
    return SQLStatistics(handle_, c.Text(), c.Length(), s.Text(), s.Length(), t.Text(),
                         t.Length(), SQL_INDEX_UNIQUE, SQL_QUICK);
  }
  short BindColumn(int column, OdbcCType type, void* buffer, long size,
                   long* indicator) override {
    // The indicator is cast from long to SQLLEN below. Where the two differ in size, as on 64-bit
    // Windows, the driver would write past the caller's variable, so the build stops instead.
    static_assert(sizeof(SQLLEN) == sizeof(long));
    // The driver keeps both pointers and writes through them at each Fetch: buffer and indicator
    // must stay alive until ResetBindings or a new binding of the column.
    return SQLBindCol(handle_, static_cast<SQLUSMALLINT>(column), CTypeCode(type), buffer, size,
                      reinterpret_cast<SQLLEN*>(indicator));
  }
  short Fetch() override { return SQLFetch(handle_); }
  // SQL_CLOSE discards any rows not yet fetched and, unlike SQLCloseCursor, is no error when no
  // cursor is open.
  short CloseCursor() override { return SQLFreeStmt(handle_, SQL_CLOSE); }
  short ResetBindings() override { return SQLFreeStmt(handle_, SQL_UNBIND); }

 private:
  SQLHSTMT handle_;
};

// The first diagnostic record of the connection handle.
OdbcDiagnostic DiagnosticOf(SQLHDBC connection) {
  // Five characters of SQLSTATE and the terminating NUL.
  SQLCHAR state[6] = {};
  SQLCHAR message[SQL_MAX_MESSAGE_LENGTH] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  OdbcDiagnostic diagnostic;
  // A message cut to the buffer's size comes back as success with info and is still used. Without
  // a record, both texts stay empty.
  if (OdbcSucceeded(SQLGetDiagRec(SQL_HANDLE_DBC, connection, 1, state, &native, message,
                                  sizeof message, &length))) {
    diagnostic.state = reinterpret_cast<const char*>(state);
    diagnostic.message = reinterpret_cast<const char*>(message);
  }
  return diagnostic;
}

// An environment of its own, for the lists.
class CEnvironment {
 public:
  CEnvironment() {
    if (!OdbcSucceeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle_))) {
      handle_ = nullptr;
      return;
    }
    // The version must be set before the environment is used for anything else; without it the
    // driver manager answers with a sequence error.
    SQLSetEnvAttr(handle_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  }
  ~CEnvironment() {
    if (handle_) SQLFreeHandle(SQL_HANDLE_ENV, handle_);
  }
  CEnvironment(const CEnvironment&) = delete;
  CEnvironment& operator=(const CEnvironment&) = delete;
  SQLHENV Handle() const { return handle_; }

 private:
  SQLHENV handle_ = nullptr;
};

// The attribute list of SQLDrivers: "key=value" texts, each ended by a NUL, the list by two.
std::vector<std::string> SplitAttributes(const char* list, std::size_t length) {
  std::vector<std::string> attributes;
  // For "A=1", NUL, "B=2", NUL, NUL the offset goes 0, 4, 8 and the empty text at 8 ends the loop,
  // giving two attributes.
  for (std::size_t at = 0; at < length && list[at] != '\0';) {
    const std::size_t end = std::strlen(list + at);
    attributes.emplace_back(list + at, end);
    at += end + 1;
  }
  return attributes;
}

}  // namespace

// --- COdbcConnection ---------------------------------------------------------------------------

COdbcConnection::COdbcConnection() {
  SQLHENV environment = nullptr;
  // A constructor has no result to return, so a failed allocation just leaves connection_ null,
  // which Open reports later.
  if (!OdbcSucceeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment))) return;
  environment_ = environment;
  SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                0);
  SQLHDBC connection = nullptr;
  if (OdbcSucceeded(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection)))
    connection_ = connection;
}

COdbcConnection::~COdbcConnection() {
  // The order matters: a connection handle can be freed only once disconnected, and the
  // environment only once it has no connection handles.
  Close();
  if (connection_) SQLFreeHandle(SQL_HANDLE_DBC, connection_);
  if (environment_) SQLFreeHandle(SQL_HANDLE_ENV, environment_);
}

bool COdbcConnection::Open(const std::string& connectionString, OdbcDiagnostic& diagnostic) {
  // There is one connection handle for the object's life, so an earlier connection ends before the
  // handle is used again.
  Close();
  diagnostic = {};
  if (connection_ == nullptr) {
    diagnostic.message = "No ODBC connection handle";
    return false;
  }
  std::string text = connectionString;
  // With no window and SQL_DRIVER_NOPROMPT, the string must hold all that the driver needs; a
  // missing value makes the call fail rather than open a dialog.
  const SQLRETURN result =
      SQLDriverConnect(connection_, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                       nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  // The text held the password: it goes before anything else happens.
  WipeText(text);
  if (!OdbcSucceeded(result)) {
    // Read before any other call on this handle, since the next one replaces its diagnostic
    // records.
    diagnostic = DiagnosticOf(connection_);
    return false;
  }
  connected_ = true;
  return true;
}

// Can be repeated: without a connection it does nothing. The handle itself stays allocated for
// another Open.
void COdbcConnection::Close() {
  if (connected_) SQLDisconnect(connection_);
  connected_ = false;
}

short COdbcConnection::GetInfo(unsigned short item, char* buffer, short size, short* length) {
  if (!connected_) return kOdbcError;
  return SQLGetInfo(connection_, item, buffer, size, length);
}

std::unique_ptr<IOdbcStatement> COdbcConnection::NewStatement() {
  if (!connected_) return nullptr;
  SQLHSTMT statement = nullptr;
  if (!OdbcSucceeded(SQLAllocHandle(SQL_HANDLE_STMT, connection_, &statement))) return nullptr;
  return std::make_unique<CStatement>(statement);
}

// --- Lists -------------------------------------------------------------------------------------

namespace {

// A data source's settings from odbc.ini, the user's and the system's.
std::vector<std::string> DataSourceSettings(const std::string& name) {
  std::vector<std::string> settings;
  char keys[4096] = {};
  // A null key asks for the names of all the section's entries, each ended by a NUL, instead of
  // one value.
  const int length =
      SQLGetPrivateProfileString(name.c_str(), nullptr, "", keys, sizeof keys, "odbc.ini");
  // For "Driver", NUL, "Port", NUL the offset goes 0, 7, 12. The bounds on length and on the
  // buffer both hold, and strnlen keeps the last name inside the buffer.
  for (int at = 0; at < length && at < static_cast<int>(sizeof keys) && keys[at] != '\0';) {
    const std::string key(keys + at, strnlen(keys + at, sizeof keys - at));
    at += static_cast<int>(key.size()) + 1;
    std::string upper = key;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Matches anywhere in the name and in any case, so "Pwd" and "UserPassword" are both left out,
    // and their values are never read here.
    if (upper.find("PWD") != std::string::npos || upper.find("PASSWORD") != std::string::npos)
      continue;
    char value[1024] = {};
    SQLGetPrivateProfileString(name.c_str(), key.c_str(), "", value, sizeof value, "odbc.ini");
    settings.push_back(key + "=" + value);
  }
  return settings;
}

}  // namespace

std::vector<OdbcSourceEntry> ListOdbcDataSources() {
  std::vector<OdbcSourceEntry> sources;
  CEnvironment environment;
  if (environment.Handle() == nullptr) return sources;
  SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
  SQLCHAR description[256];
  SQLSMALLINT nameLength = 0, descriptionLength = 0;
  // The end of the list and an error both end the loop, and the entries gathered so far are
  // returned. A description cut to its buffer counts as success.
  for (SQLUSMALLINT direction = SQL_FETCH_FIRST;
       OdbcSucceeded(SQLDataSources(environment.Handle(), direction, name, sizeof name,
                                    &nameLength, description, sizeof description,
                                    &descriptionLength));
       direction = SQL_FETCH_NEXT) {
    sources.push_back({reinterpret_cast<const char*>(name),
                       reinterpret_cast<const char*>(description),
                       DataSourceSettings(reinterpret_cast<const char*>(name))});
  }
  return sources;
}

std::vector<OdbcSourceEntry> ListOdbcDrivers() {
  std::vector<OdbcSourceEntry> drivers;
  CEnvironment environment;
  if (environment.Handle() == nullptr) return drivers;
  SQLCHAR name[256];
  SQLCHAR attributes[2048];
  SQLSMALLINT nameLength = 0, attributesLength = 0;
  for (SQLUSMALLINT direction = SQL_FETCH_FIRST;
       OdbcSucceeded(SQLDrivers(environment.Handle(), direction, name, sizeof name, &nameLength,
                                attributes, sizeof attributes, &attributesLength));
       direction = SQL_FETCH_NEXT) {
    // The driver manager may report the full length of a list it had to cut: 3000 becomes 2047
    // here, and a negative length 0.
    const std::size_t length =
        std::min<std::size_t>(attributesLength > 0 ? attributesLength : 0, sizeof attributes - 1);
    drivers.push_back({reinterpret_cast<const char*>(name), {},
                       SplitAttributes(reinterpret_cast<const char*>(attributes), length)});
  }
  return drivers;
}

void AppendOdbcAttributeValue(std::string& text, const std::string& value) {
  // An empty value is braced too, as are blanks at either end, which could otherwise be trimmed.
  if (value.find_first_of(";{}=") == std::string::npos && !value.empty() &&
      value.front() != ' ' && value.back() != ' ') {
    text += value;
    return;
  }
  text += '{';
  // Inside braces only '}' needs escaping: a;b}c becomes {a;b}}c}.
  for (char c : value) {
    text += c;
    if (c == '}') text += '}';
  }
  text += '}';
}

std::string OdbcAttributeValue(const std::string& value) {
  std::string text;
  // Room for every '}' doubled and the braces: the text never grows, leaving no copy behind.
  text.reserve(2 * value.size() + 2);
  AppendOdbcAttributeValue(text, value);
  return text;
}

// Only these two cases are refused. A '=' or a '}' inside the path passes, though
// AppendOdbcAttributeValue would brace such a value.
std::string OdbcDatabaseValueProblem(const std::string& value) {
  if (value.find(';') != std::string::npos)
    return "The database file's path holds ';', which the driver cannot be given.";
  if (!value.empty() && value.front() == '{')
    return "The database file's path starts with '{', which the driver cannot be given.";
  return {};
}

std::string OdbcDatabaseValue(const std::string& value) {
  // So /tmp/a=b.db stays as it is, while /tmp/a;b.db becomes {/tmp/a;b.db}.
  return OdbcDatabaseValueProblem(value).empty() ? value : OdbcAttributeValue(value);
}

void WipeText(std::string& text) {
  // The whole buffer, beyond the text's end too: a shorter text may have followed a longer.
  text.resize(text.capacity());
  // explicit_bzero is used because a compiler may drop a plain memset of memory that is not read
  // afterwards. The resize above stays within the capacity, so it moves nothing to a new buffer.
  explicit_bzero(text.data(), text.size());
  text.clear();
}

}  // namespace zarn
