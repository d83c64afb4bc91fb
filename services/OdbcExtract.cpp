// The extraction's steps: the connection through the prompt, the data source's names, the
// tables, their columns and their keys. A value of a bound column counts only when its length
// word is above 0, so null and empty values count as absent.
#include "services/OdbcExtract.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "app/MessageLines.h"
#include "app/zARNWin32Doc.h"
#include "model/MetaKind.h"
#include "services/DbInstance.h"

namespace zarn {
namespace {

std::string Upper(std::string text) {
  // The cast to unsigned char comes first because toupper has undefined behaviour for a negative
  // char, which is what a non-ASCII byte is where char is signed.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The SQLSTATEs of a refused login: the standard one, and the one PostgreSQL's driver gives for
// a wrong password.
bool IsLoginRefused(const std::string& state) { return state == "28000" || state == "08001"; }

// The values of connectionString's PWD and PASSWORD attributes, braced or not.
std::vector<std::string> PasswordsIn(const std::string& connectionString) {
  // Walks the string one attribute at a time, keeping at on the start of the next key. For
  // "DSN=x;PWD=ab" the first pass reads DSN and x and moves at to 6, the second reads PWD and ab,
  // finds no further semicolon and ends with "ab" as the one result.
  std::vector<std::string> passwords;
  std::size_t at = 0;
  while (at < connectionString.size()) {
    const std::size_t equals = connectionString.find('=', at);
    if (equals == std::string::npos) break;
    // Upper-cased so that pwd, Pwd and PWD all match the comparison below.
    const std::string key = Upper(connectionString.substr(at, equals - at));
    std::string value;
    // No value can be longer than the whole string, so reserving that much means the appends never
    // reallocate and leave no partial password behind in freed memory.
    value.reserve(connectionString.size());
    at = equals + 1;
    // A braced value may contain semicolons, and a doubled closing brace stands for one. {a;b}}c}
    // therefore yields a;b}c, and the single brace at the end closes it.
    if (at < connectionString.size() && connectionString[at] == '{') {
      for (++at; at < connectionString.size(); ++at) {
        if (connectionString[at] == '}') {
          if (at + 1 < connectionString.size() && connectionString[at + 1] == '}') {
            value += '}';
            ++at;
            continue;
          }
          ++at;
          break;
        }
        value += connectionString[at];
      }
      // The search starts behind the closing brace, so semicolons inside the value are not taken
      // for its end. With no closing brace the value runs to the end of the string and this finds
      // nothing.
      at = connectionString.find(';', at);
    } else {
      const std::size_t end = connectionString.find(';', at);
      value.append(connectionString, at, end == std::string::npos ? std::string::npos : end - at);
      at = end;
    }
    // Passwords move to the caller, which has to wipe them; the other values are wiped at once.
    // Empty passwords are left out, as there is nothing in them to mask.
    if ((key == "PWD" || key == "PASSWORD") && !value.empty())
      passwords.push_back(std::move(value));
    else
      WipeText(value);
    // This test must come before the increment: npos plus 1 wraps to 0, and the loop would parse
    // the string from its start again without end.
    if (at == std::string::npos) break;
    ++at;
  }
  return passwords;
}

// The driver's text as the user may see it: a driver that quotes the connection string, or the
// password, gets them masked.
std::string Shown(std::string message, const std::string& connectionString) {
  std::vector<std::string> secrets = PasswordsIn(connectionString);
  // The complete connection string is a secret too, so a message that quotes it whole shows a
  // single mask in its place.
  secrets.push_back(connectionString);
  // Longest first, so that a password inside the connection string goes with it.
  std::sort(secrets.begin(), secrets.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (std::string& secret : secrets) {
    constexpr std::string_view kMask = "****";
    // An empty secret would be found at every position, hence the check for it. The search resumes
    // behind the mask just written; otherwise a password of "*" would be found inside its own mask
    // and replaced for ever.
    for (std::size_t at = message.find(secret); !secret.empty() && at != std::string::npos;
         at = message.find(secret, at + kMask.size())) {
      message.replace(at, secret.size(), kMask);
    }
    WipeText(secret);
  }
  return message;
}

// A bound text column; a text longer than the buffer arrives cut.
template <int Size>
struct BoundText {
  // The driver writes into text and indicator on each Fetch through the addresses given to Bind,
  // so a bound object must stay in place and alive until the last Fetch.
  char text[Size] = {};
  // ODBC stores the length of the full value here even when the text was cut, and a negative
  // number for null. It therefore decides presence only; Value() finds the end of the text by its
  // terminator.
  long indicator = 0;
  bool Present() const { return indicator > 0; }
  std::string Value() const { return std::string(text, strnlen(text, Size)); }
  // The value, or empty when absent.
  std::string ValueOrEmpty() const { return Present() ? Value() : std::string(); }
};

// For a number the indicator holds its size in bytes, not its value, so a reported 0 still counts
// as present and only a null is absent.
template <typename Number>
struct BoundNumber {
  Number value = 0;
  long indicator = 0;
  bool Present() const { return indicator > 0; }
  std::int32_t ValueOr(std::int32_t absent) const { return Present() ? value : absent; }
};
using BoundShort = BoundNumber<std::int16_t>;
using BoundLong = BoundNumber<std::int32_t>;

// Size includes the terminating zero, so at most Size - 1 bytes of text arrive.
template <int Size>
void Bind(IOdbcStatement& statement, int column, BoundText<Size>& bound) {
  statement.BindColumn(column, OdbcCType::kChar, bound.text, Size, &bound.indicator);
}
// The C type named here must match the width of the bound value, since the driver writes that many
// bytes whatever the variable is: kShort for 16 bits, kLong in the next overload for 32.
void Bind(IOdbcStatement& statement, int column, BoundShort& bound) {
  statement.BindColumn(column, OdbcCType::kShort, &bound.value, sizeof bound.value,
                       &bound.indicator);
}
void Bind(IOdbcStatement& statement, int column, BoundLong& bound) {
  statement.BindColumn(column, OdbcCType::kLong, &bound.value, sizeof bound.value,
                       &bound.indicator);
}

using Text = BoundText<COdbcExtraction::kTextBuffer>;

// The table's own catalog and schema arguments: its names while they were reported, else null.
OdbcName CatalogOf(const CDbTableInstance& table) {
  return table.HasCatalogueName() ? OdbcName(table.GetCatalogueName()) : std::nullopt;
}
OdbcName SchemaOf(const CDbTableInstance& table) {
  return table.HasSchemaName() ? OdbcName(table.GetSchemaName()) : std::nullopt;
}

// A row's name that differs from the one asked for: catalog arguments are search patterns, so
// a driver may answer for other names too.
bool Differs(const Text& reported, const OdbcName& asked) {
  // If A_B is asked for and the driver also answers for AXB, the row for AXB differs and is
  // skipped. When no name was asked for, or the row reports none, the row is kept.
  return asked && reported.Present() && reported.Value() != *asked;
}

// A new child of parent through the document, with its creation event; the document's error,
// or 85 when it is not of the class the type's kind gives.
template <class Made>
error_t MakeChild(CzARNWin32Doc& document, const char* typeName, CInstance& parent, Made*& out) {
  CInstance* made = nullptr;
  if (const error_t result = document.CreateInstance(typeName, &parent, made, true, false))
    return result;
  // When the class is wrong the new instance stays under parent and only the error is returned.
  // The extraction then fails as a whole, and ExtractIntoNewDatabase removes the database with
  // what is below it.
  out = dynamic_cast<Made*>(made);
  return out ? ERR_NONE : ERR_CREATION;
}

// Stands in while no prompt is set: it answers as a user who cancels, so an extraction ends
// without a connection and without an error.
class CCancellingPrompt final : public IDataSourcePrompt {
 public:
  bool Choose(bool, std::string&) override { return false; }
};

CCancellingPrompt g_cancellingPrompt;
// Never null, which lets DataSourcePrompt() dereference it unchecked. The prompt is not owned and
// must outlive its time here.
IDataSourcePrompt* g_prompt = &g_cancellingPrompt;

}  // namespace

IDataSourcePrompt& DataSourcePrompt() { return *g_prompt; }

IDataSourcePrompt* SetDataSourcePrompt(IDataSourcePrompt* prompt) {
  // The built-in prompt is reported as null, so a caller can hand the returned pointer back later
  // and get the earlier state, whichever it was.
  IDataSourcePrompt* previous = g_prompt == &g_cancellingPrompt ? nullptr : g_prompt;
  g_prompt = prompt ? prompt : &g_cancellingPrompt;
  return previous;
}

// --- The whole extraction ----------------------------------------------------------------------

error_t COdbcExtraction::ExtractDbMetaData(CInstance* parent, CInstance*& out) {
  out = nullptr;
  // The inner overload handles its own memory failures; this catch is for those that occur while
  // the connection object itself is being made.
  try {
    COdbcConnection connection;
    return ExtractDbMetaData(connection, parent, out);
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
}

error_t COdbcExtraction::ExtractDbMetaData(IOdbcConnection& connection, CInstance* parent,
                                           CInstance*& out) {
  out = nullptr;
  error_t result = ERR_NONE;
  try {
    bool open = false;
    result = Connect(connection, open);
    // A cancelled prompt leaves result at ERR_NONE and open false, so the caller gets success with
    // a null out and must check out before using it.
    if (result == ERR_NONE && open) result = ExtractIntoNewDatabase(connection, parent, out);
  } catch (const std::bad_alloc&) {
    result = ERR_CREATION;
  }
  // Reached after success, an error code, a cancelled prompt or a memory failure alike, so the
  // connection does not stay open behind the caller.
  connection.Close();
  return result;
}

error_t COdbcExtraction::Connect(IOdbcConnection& connection, bool& open) {
  open = false;
  bool refused = false;
  // Repeats only after a refused login, with refused telling the prompt that this is another try.
  // Success, cancelling and any other failure leave the loop.
  for (;;) {
    std::string connectionString;
    if (!DataSourcePrompt().Choose(refused, connectionString)) return ERR_NONE;
    OdbcDiagnostic diagnostic;
    open = connection.Open(connectionString, diagnostic);
    if (open) {
      WipeText(connectionString);
      return ERR_NONE;
    }
    // The masked text has to be built before the two wipes, because Shown needs both the message
    // and the connection string to find what to hide.
    const std::string shown = Shown(diagnostic.message, connectionString);
    WipeText(diagnostic.message);
    WipeText(connectionString);
    refused = IsLoginRefused(diagnostic.state);
    if (!refused) {
      DataSourcePrompt().ConnectionFailed(shown);
      return ERR_DATABASE_ACCESS;
    }
    DataSourcePrompt().LoginRefused(shown);
  }
}

error_t COdbcExtraction::ExtractIntoNewDatabase(IOdbcConnection& connection, CInstance* parent,
                                                CInstance*& out) {
  // Cleared only once a connection is open, so a cancelled or failed login leaves the earlier
  // lines in the window.
  if (CMessageLines* lines = MessageWindowLines()) lines->Clear();
  Line("DB meta-data extraction started");
  Line("-------------------------------");
  CInstance* made = nullptr;
  if (const error_t created = document_.CreateInstance("DB", parent, made, true, false))
    return created;
  // If the new instance is not a CDbInstance the pointer is null, result keeps ERR_CREATION, and
  // the instance is removed below like any other failure.
  auto* database = dynamic_cast<CDbInstance*>(made);
  error_t result = ERR_CREATION;
  // Memory failures are caught here and not left to the caller, because the half-filled database
  // must still be removed from the document.
  try {
    if (database != nullptr) result = ExtractDbSchema(connection, *database);
  } catch (const std::bad_alloc&) {
    result = ERR_CREATION;
  }
  // Whatever failed, nothing of the schema stays.
  if (result != ERR_NONE) {
    document_.RemoveInstance(made);
    // The Navigator lists the parent's children again, without the removed schema.
    if (parent != nullptr) document_.NotifyInstanceChanged(parent, true, nullptr);
    Line("DB meta-data extraction failed!");
  } else {
    // Set only on success, so out never points to the instance removed in the other branch.
    out = database;
    Line("DB meta-data extraction complete");
  }
  Line("--------------------------------");
  return result;
}

// --- The schema --------------------------------------------------------------------------------

error_t COdbcExtraction::ExtractDbSchema(IOdbcConnection& connection, CDbInstance& database) {
  if (!connection.IsOpen()) return ERR_NONE;
  std::string upperDbmsName, userName;
  if (const error_t result = ReadSourceNames(connection, database, upperDbmsName, userName))
    return result;
  const error_t result = ReadTables(connection, database, upperDbmsName == "ORACLE", userName);
  if (result != ERR_NONE) return result;
  // The tables are gathered once and walked twice: the columns of all tables are made before the
  // first key is read.
  std::vector<CDbTableInstance*> tables;
  for (POSITION position = database.GetHeadPosition(); position;) {
    CInstance* child = database.GetNextChild(position);
    if (child->GetMetaType()->GetKind() != DB_TABLE) continue;
    if (auto* table = dynamic_cast<CDbTableInstance*>(child)) tables.push_back(table);
  }
  for (CDbTableInstance* table : tables) {
    Line("Extracting column information for '" + table->GetName() + "' Table");
    if (const error_t failed = ExtractDbColumns(connection, *table)) return failed;
  }
  for (CDbTableInstance* table : tables) {
    Line("Extracting key information for '" + table->GetName() + "' Table");
    // The result is deliberately unused. Keys are an extra that some drivers cannot report, and
    // the tables and columns are kept without them.
    ExtractDbKeys(connection, *table);
  }
  return ERR_NONE;
}

error_t COdbcExtraction::ReadSourceNames(IOdbcConnection& connection, CDbInstance& database,
                                         std::string& upperDbmsName, std::string& userName) {
  // Answers false and leaves value untouched when the call fails or the text is empty, so each
  // caller below acts only on a name that was really reported.
  const auto info = [&](unsigned short item, std::string& value) {
    char buffer[kTextBuffer] = {};
    short length = 0;
    if (!OdbcSucceeded(connection.GetInfo(item, buffer, kTextBuffer, &length)) || length <= 0)
      return false;
    value.assign(buffer, strnlen(buffer, kTextBuffer));
    return true;
  };
  std::string value;
  if (info(kOdbcInfoDatabaseName, value)) {
    database.SetName(value);
    document_.NotifyInstanceChanged(&database, true, nullptr);
  }
  if (info(kOdbcInfoDbmsName, value)) {
    database.SetDbmsName(value);
    // Upper-cased for the comparison with "ORACLE" in ExtractDbSchema; when no name is reported it
    // stays empty and the general path is taken.
    upperDbmsName = Upper(value);
  }
  if (info(kOdbcInfoDbmsVersion, value)) database.SetDbmsVersion(value);
  if (info(kOdbcInfoUserName, value)) {
    database.SetDbmsUser(value);
    userName = value;
  }
  // Cleared first because info does not touch its target on failure, and an escape from an earlier
  // source would otherwise remain in use.
  escape_.clear();
  info(kOdbcInfoSearchPatternEscape, escape_);
  return ERR_NONE;
}

OdbcName COdbcExtraction::Pattern(const std::string& name) const {
  // Without an escape character the names go as they are; the rows are filtered anyway.
  if (escape_.empty()) return name;
  std::string pattern;
  for (char c : name) {
    // With a backslash as escape, MY_TAB becomes MY\_TAB and matches only itself. The escape
    // character is escaped as well, so A\B becomes A\\B.
    if (c == '_' || c == '%' || escape_.find(c) != std::string::npos) pattern += escape_;
    pattern += c;
  }
  return pattern;
}

error_t COdbcExtraction::ReadTables(IOdbcConnection& connection, CDbInstance& database,
                                    bool oracle, const std::string& userName) {
  std::unique_ptr<IOdbcStatement> statement = connection.NewStatement();
  if (statement == nullptr) return ERR_DATABASE_ACCESS;
  // Only Oracle is limited to the user's own schema. Elsewhere this is null, and Differs then lets
  // every row through.
  const OdbcName schema = oracle ? OdbcName(userName) : std::nullopt;
  short called;
  if (oracle) {
    Line("Extracting tables from '" + userName + "' Schema");
    called = statement->Tables(std::nullopt, Pattern(userName), std::nullopt, "TABLE");
  } else {
    Line("Extracting table names");
    called = statement->Tables(std::nullopt, std::nullopt, std::nullopt, "TABLE");
  }
  if (!OdbcSucceeded(called)) {
    Line("Unable to read table names");
    return ERR_DATABASE_ACCESS;
  }
  Text catalog, schemaName, name, type, remarks;
  Bind(*statement, 1, catalog);
  Bind(*statement, 2, schemaName);
  Bind(*statement, 3, name);
  Bind(*statement, 4, type);
  Bind(*statement, 5, remarks);
  for (;;) {
    const short fetched = statement->Fetch();
    if (fetched == kOdbcError) return ERR_DATABASE_ACCESS;
    // An error was handled above, so any other unsuccessful answer means that the rows are at an
    // end.
    if (!OdbcSucceeded(fetched)) return ERR_NONE;
    if (Differs(schemaName, schema)) continue;
    CDbTableInstance* table = nullptr;
    if (const error_t result = MakeChild(document_, "DB_TABLE", database, table)) return result;
    if (name.Present()) table->SetName(name.Value());
    // Names that were not reported stay unset, so that CatalogOf and SchemaOf later pass null for
    // them.
    if (catalog.Present()) table->SetCatalogueName(catalog.Value());
    if (schemaName.Present()) table->SetSchemaName(schemaName.Value());
    if (type.Present()) table->SetTableTypeName(type.Value());
    if (remarks.Present()) table->SetRemarks(remarks.Value());
  }
}

// --- Columns -----------------------------------------------------------------------------------

error_t COdbcExtraction::ExtractDbColumns(IOdbcConnection& connection, CDbTableInstance& table) {
  if (!connection.IsOpen()) return ERR_NONE;
  std::unique_ptr<IOdbcStatement> statement = connection.NewStatement();
  if (statement == nullptr) return ERR_DATABASE_ACCESS;
  const OdbcName catalog = CatalogOf(table);
  const OdbcName schema = SchemaOf(table);
  const OdbcName name = table.GetName();
  // The schema and table arguments are search patterns in ODBC and need escaping; the catalog
  // argument is taken literally and goes as it is.
  if (!OdbcSucceeded(statement->Columns(catalog, schema ? Pattern(*schema) : std::nullopt,
                                        Pattern(*name)))) {
    return ERR_DATABASE_ACCESS;
  }
  Text rowCatalog, rowSchema, rowTable, columnName, typeName, columnDefault;
  BoundText<kColumnRemarksBuffer> remarks;
  BoundShort dataType, digits, nullable;
  BoundLong size, position;
  Bind(*statement, 1, rowCatalog);
  Bind(*statement, 2, rowSchema);
  Bind(*statement, 3, rowTable);
  Bind(*statement, 4, columnName);
  Bind(*statement, 5, dataType);
  Bind(*statement, 6, typeName);
  Bind(*statement, 7, size);
  Bind(*statement, 9, digits);
  Bind(*statement, 11, nullable);
  Bind(*statement, 12, remarks);
  Bind(*statement, 13, columnDefault);
  Bind(*statement, 17, position);
  // Numbers only the rows that come without a position: if the driver reports none, three columns
  // get 1, 2 and 3.
  std::int32_t running = 1;
  for (;;) {
    const short fetched = statement->Fetch();
    if (fetched == kOdbcError) return ERR_DATABASE_ACCESS;
    if (!OdbcSucceeded(fetched)) return ERR_NONE;
    if (Differs(rowCatalog, catalog) || Differs(rowSchema, schema) || Differs(rowTable, name))
      continue;
    CDbColumnInstance* column = nullptr;
    if (const error_t result = MakeChild(document_, "DB_COLUMN", table, column)) return result;
    if (columnName.Present()) column->SetName(columnName.Value());
    column->SetSequence(position.Present() ? position.value : running++);
    if (dataType.Present()) column->SetTypeId(dataType.value);
    if (typeName.Present()) column->SetTypeName(typeName.Value());
    if (remarks.Present()) column->SetRemarks(remarks.Value());
    if (columnDefault.Present()) column->SetDefault(columnDefault.Value());
    if (size.Present()) column->SetSize(static_cast<std::uint32_t>(size.value));
    if (digits.Present()) column->SetDigits(digits.value);
    // ODBC reports 0 for a column that takes no nulls. A missing or unknown answer leaves the
    // column as it was made.
    if (nullable.Present() && nullable.value == 0) column->SetNotNull(true);
  }
}

// --- Keys --------------------------------------------------------------------------------------

error_t COdbcExtraction::ExtractDbKeys(IOdbcConnection& connection, CDbTableInstance& table) {
  if (!connection.IsOpen()) return ERR_NONE;
  // Either statement may be missing; its part is then skipped and the other still runs.
  std::unique_ptr<IOdbcStatement> keys = connection.NewStatement();
  std::unique_ptr<IOdbcStatement> indexes = connection.NewStatement();
  if (keys) {
    ReadPrimaryKey(*keys, table);
    // An open cursor would keep the statement from running its next query. The bindings must go
    // too because they point at locals of ReadPrimaryKey, which ended with its return.
    keys->CloseCursor();
    // The key query's bindings would convert the next query's columns 4 and 5.
    keys->ResetBindings();
    ReadForeignKeys(*keys, table);
  }
  if (indexes) ReadUniqueIndexes(*indexes, table);
  return ERR_NONE;
}

void COdbcExtraction::ReadPrimaryKey(IOdbcStatement& statement, CDbTableInstance& table) {
  // Unlike the column query, this one takes plain names and not patterns, so they are not passed
  // through Pattern.
  const short called = statement.PrimaryKeys(CatalogOf(table), SchemaOf(table), table.GetName());
  if (called == kOdbcError) {
    Line("Warning: Unable to read primary key information for '" + table.GetName() + "' Table");
    return;
  }
  if (!OdbcSucceeded(called)) return;
  Text columnName;
  BoundShort sequence;
  Bind(statement, 4, columnName);
  Bind(statement, 5, sequence);
  // An error while fetching ends the loop just as the last row does, and the key columns read so
  // far are kept.
  while (OdbcSucceeded(statement.Fetch())) {
    if (columnName.Present())
      table.SetPrimaryKeyColumn(columnName.Value(), sequence.ValueOr(0));
  }
}

void COdbcExtraction::ReadForeignKeys(IOdbcStatement& statement, CDbTableInstance& table) {
  // The first three names, the referenced side, stay open and the last three name this table. The
  // rows are thus the keys this table holds, not those of other tables that point to it.
  const short called = statement.ForeignKeys(std::nullopt, std::nullopt, std::nullopt,
                                             CatalogOf(table), SchemaOf(table), table.GetName());
  if (called == kOdbcError) {
    Line("Warning: Unable to read foreign key information for '" + table.GetName() + "' Table");
    return;
  }
  if (!OdbcSucceeded(called)) return;
  Text pkCatalog, pkSchema, pkTable, pkColumn, fkColumn;
  BoundShort sequence, updateRule, deleteRule;
  Bind(statement, 1, pkCatalog);
  Bind(statement, 2, pkSchema);
  Bind(statement, 3, pkTable);
  Bind(statement, 4, pkColumn);
  Bind(statement, 8, fkColumn);
  Bind(statement, 9, sequence);
  Bind(statement, 10, updateRule);
  Bind(statement, 11, deleteRule);
  while (OdbcSucceeded(statement.Fetch())) {
    // A key over several columns arrives as one row per column, told apart by sequence, so this
    // runs once for each column pair.
    table.AddForeignKey(fkColumn.ValueOrEmpty(), pkCatalog.ValueOrEmpty(), pkSchema.ValueOrEmpty(),
                        pkTable.ValueOrEmpty(), pkColumn.ValueOrEmpty(), sequence.ValueOr(0),
                        updateRule.ValueOr(0), deleteRule.ValueOr(0));
  }
}

void COdbcExtraction::ReadUniqueIndexes(IOdbcStatement& statement, CDbTableInstance& table) {
  Text indexName, columnName;
  Bind(statement, 6, indexName);
  Bind(statement, 9, columnName);
  // A failure here passes without a warning line, unlike the two key queries; the table is just
  // left without index columns.
  if (!OdbcSucceeded(statement.UniqueIndexes(CatalogOf(table), SchemaOf(table), table.GetName())))
    return;
  while (OdbcSucceeded(statement.Fetch())) {
    // ODBC can add a row of table statistics that has neither name; it describes no index and is
    // passed over.
    if (indexName.Present() && columnName.Present())
      table.AddIndexColumn(indexName.Value(), columnName.Value());
  }
}

void COdbcExtraction::Line(const std::string& text) {
  // Without a message window the text is dropped, and the extraction goes on the same way.
  if (CMessageLines* lines = MessageWindowLines()) lines->AddMessage(text, nullptr, nullptr);
}

error_t ExtractOdbcMetaData(CzARNWin32Doc& document, CInstance* parent, CInstance*& out) {
  // Each call works on a fresh object, so no search escape is carried over from an earlier data
  // source.
  return COdbcExtraction(document).ExtractDbMetaData(parent, out);
}

}  // namespace zarn
