// A data source behind the ODBC layer's interfaces for the cases no real driver shows: the
// answers of each catalog call as rows, which fetches write into the bound buffers as a driver
// does (texts cut at the buffer, null as a negative length), and the calls as they were made.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "services/OdbcExtract.h"
#include "services/OdbcLayer.h"

namespace zarn::testing {

// A column's value in a row: a text, a number, or null when absent.
using FakeValue = std::variant<std::monostate, std::string, long>;
using FakeRow = std::map<int, FakeValue>;

struct FakeAnswer {
  short result = kOdbcSuccess;
  std::vector<FakeRow> rows;
  // A fetch after this many rows returns SQL_ERROR; -1 for never.
  int errorAfter = -1;
};

inline std::string NameText(const OdbcName& name) { return name ? "'" + *name + "'" : "null"; }

struct FakeSource {
  std::map<unsigned short, std::string> info;
  // Keyed by the call as it reads in calls, e.g. "Columns(null,null,'orders')".
  std::map<std::string, FakeAnswer> answers;
  std::vector<std::string> calls;
  // The logins that Open refuses with SQLSTATE 28000 before it accepts one.
  int refusals = 0;
  // Then the attempts that fail with these diagnostics, in turn.
  std::vector<OdbcDiagnostic> failures;
  std::vector<std::string> openedWith;
};

class FakeStatement final : public IOdbcStatement {
 public:
  explicit FakeStatement(FakeSource& source) : source_(source) {}

  short Tables(const OdbcName& c, const OdbcName& s, const OdbcName& t,
               const OdbcName& y) override {
    return Call("Tables(" + NameText(c) + "," + NameText(s) + "," + NameText(t) + "," +
                NameText(y) + ")");
  }
  short Columns(const OdbcName& c, const OdbcName& s, const OdbcName& t) override {
    return Call("Columns(" + NameText(c) + "," + NameText(s) + "," + NameText(t) + ")");
  }
  short PrimaryKeys(const OdbcName& c, const OdbcName& s, const OdbcName& t) override {
    return Call("PrimaryKeys(" + NameText(c) + "," + NameText(s) + "," + NameText(t) + ")");
  }
  short ForeignKeys(const OdbcName& pc, const OdbcName& ps, const OdbcName& pt,
                    const OdbcName& fc, const OdbcName& fs, const OdbcName& ft) override {
    return Call("ForeignKeys(" + NameText(pc) + "," + NameText(ps) + "," + NameText(pt) + "," +
                NameText(fc) + "," + NameText(fs) + "," + NameText(ft) + ")");
  }
  short UniqueIndexes(const OdbcName& c, const OdbcName& s, const OdbcName& t) override {
    return Call("UniqueIndexes(" + NameText(c) + "," + NameText(s) + "," + NameText(t) + ")");
  }
  short BindColumn(int column, OdbcCType type, void* buffer, long size,
                   long* indicator) override {
    bindings_[column] = {type, buffer, size, indicator};
    return kOdbcSuccess;
  }
  short Fetch() override {
    if (answer_.errorAfter >= 0 && next_ >= static_cast<std::size_t>(answer_.errorAfter))
      return kOdbcError;
    if (next_ >= answer_.rows.size()) return kOdbcNoData;
    const FakeRow& row = answer_.rows[next_++];
    for (auto& [column, binding] : bindings_) {
      const auto found = row.find(column);
      Write(binding, found == row.end() ? FakeValue{} : found->second);
    }
    return kOdbcSuccess;
  }
  short CloseCursor() override {
    answer_ = {};
    next_ = 0;
    return kOdbcSuccess;
  }
  short ResetBindings() override {
    bindings_.clear();
    return kOdbcSuccess;
  }

 private:
  struct Binding {
    OdbcCType type;
    void* buffer;
    long size;
    long* indicator;
  };

  short Call(const std::string& call) {
    source_.calls.push_back(call);
    const auto found = source_.answers.find(call);
    answer_ = found == source_.answers.end() ? FakeAnswer{} : found->second;
    next_ = 0;
    return answer_.result;
  }

  static void Write(const Binding& binding, const FakeValue& value) {
    if (std::holds_alternative<std::monostate>(value)) {
      *binding.indicator = -1;
      return;
    }
    if (binding.type == OdbcCType::kChar) {
      const std::string text = std::holds_alternative<std::string>(value)
                                   ? std::get<std::string>(value)
                                   : std::to_string(std::get<long>(value));
      const std::size_t copied = std::min<std::size_t>(text.size(), binding.size - 1);
      std::memcpy(binding.buffer, text.data(), copied);
      static_cast<char*>(binding.buffer)[copied] = '\0';
      *binding.indicator = static_cast<long>(text.size());
      return;
    }
    const long number = std::get<long>(value);
    if (binding.type == OdbcCType::kShort) {
      *static_cast<std::int16_t*>(binding.buffer) = static_cast<std::int16_t>(number);
    } else {
      *static_cast<std::int32_t*>(binding.buffer) = static_cast<std::int32_t>(number);
    }
    *binding.indicator = binding.size;
  }

  FakeSource& source_;
  std::map<int, Binding> bindings_;
  FakeAnswer answer_;
  std::size_t next_ = 0;
};

class FakeConnection final : public IOdbcConnection {
 public:
  explicit FakeConnection(FakeSource& source) : source_(source) {}

  bool Open(const std::string& connectionString, OdbcDiagnostic& diagnostic) override {
    source_.openedWith.push_back(connectionString);
    if (source_.refusals > 0) {
      --source_.refusals;
      diagnostic = {"28000", "login refused"};
      return false;
    }
    if (!source_.failures.empty()) {
      diagnostic = source_.failures.front();
      source_.failures.erase(source_.failures.begin());
      return false;
    }
    open_ = true;
    return true;
  }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  short GetInfo(unsigned short item, char* buffer, short size, short* length) override {
    const auto found = source_.info.find(item);
    if (found == source_.info.end()) return kOdbcError;
    const std::string& text = found->second;
    const std::size_t copied = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
    *length = static_cast<short>(text.size());
    return kOdbcSuccess;
  }
  std::unique_ptr<IOdbcStatement> NewStatement() override {
    return std::make_unique<FakeStatement>(source_);
  }

 private:
  FakeSource& source_;
  bool open_ = false;
};

// Answers the data-source prompt with the given connection strings in turn, then cancels;
// keeps whether each question followed a refused login.
class ScriptedPrompt final : public IDataSourcePrompt {
 public:
  explicit ScriptedPrompt(std::vector<std::string> answers)
      : answers_(std::move(answers)), previous_(SetDataSourcePrompt(this)) {}
  ~ScriptedPrompt() override { SetDataSourcePrompt(previous_); }
  ScriptedPrompt(const ScriptedPrompt&) = delete;
  ScriptedPrompt& operator=(const ScriptedPrompt&) = delete;

  bool Choose(bool loginRefused, std::string& connectionString) override {
    refusedFlags.push_back(loginRefused);
    if (next_ >= answers_.size()) return false;
    connectionString = answers_[next_++];
    return true;
  }
  void LoginRefused(const std::string& diagnostic) override {
    told.push_back("refused: " + diagnostic);
  }
  void ConnectionFailed(const std::string& diagnostic) override {
    told.push_back("failed: " + diagnostic);
  }
  std::vector<bool> refusedFlags;
  // What the extraction told of failed attempts, in order.
  std::vector<std::string> told;

 private:
  std::vector<std::string> answers_;
  std::size_t next_ = 0;
  IDataSourcePrompt* previous_;
};

}  // namespace zarn::testing
