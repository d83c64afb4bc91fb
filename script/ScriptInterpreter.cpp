// The interpreter object: registration of the reserved names and tables at construction, the
// predefined symbols and context objects of a meta-model's program, and the three kinds of
// run (program texts, event texts, script files) with what each keeps or drops.
#include "script/ScriptInterpreter.h"

#include <algorithm>

#include "platform/ProgramFolder.h"
#include "platform/UserInterface.h"
#include "script/GeneralBuiltins.h"
#include "script/InterpreterInternals.h"
#include "script/ScriptFile.h"

namespace zarn {

// The reserved names go in before the builtins are registered, so that no other name can take one
// of their ids.
CScriptInterpreter::CScriptInterpreter()
    : simpleExpressions_(std::make_unique<SimpleExpression[]>(kSimpleExpressionSlots)),
      simpleAssignments_(std::make_unique<SimpleAssignment[]>(kSimpleExpressionSlots)),
      simpleCalls_(std::make_unique<SimpleCall[]>(kSimpleExpressionSlots)),
      flatExpressions_(std::make_unique<FlatExpression[]>(kSimpleExpressionSlots)),
      checkedBodies_(std::make_unique<CheckedBody[]>(kSimpleExpressionSlots)),
      checkedRests_(std::make_unique<CheckedBody[]>(kSimpleExpressionSlots)),
      statementTrees_(std::make_unique<StatementTree[]>(kSimpleExpressionSlots)) {
  RegisterNames();
  operators_ = BuildOperatorTable(KW_AND, KW_OR);
  // Both lookup tables hold plain pointers to items that operators_ owns, so operators_ must not
  // lose an item while they are in use. The cast to an unsigned byte keeps the index within 0 to
  // 255 where char is signed.
  for (const auto& op : operators_) {
    if (op->kind == CExprItem::kCharacterOperator) {
      operatorsByByte_[static_cast<std::uint8_t>(op->characters[0])].push_back(op.get());
    } else {
      keywordOperators_[op->keywordId == KW_AND ? 0 : 1] = op.get();
    }
  }
  // The builtins of both modes belong to the language; the TDL and TML ones are registered by
  // the model and the application.
  RegisterGeneralBuiltins(*this);
}

// Defaulted here and not in the header, which only declares the nested types that the unique_ptr
// members must be able to delete.
CScriptInterpreter::~CScriptInterpreter() = default;

// The registration order fixes every reserved id.
void CScriptInterpreter::RegisterNames() {
  std::size_t length = 0;
  for (const char* name : kKeywordNames) names_.LookupOrAdd(name, length);
  for (const char* name : kBuiltinNames) names_.LookupOrAdd(name, length);
  for (const char* name : kContextNames) names_.LookupOrAdd(name, length);
}

bool CScriptInterpreter::RegisterBuiltins(std::span<const BuiltinRegistration> handlers) {
  return builtins_.Register(handlers);
}

// Slots count from kFirstBuiltinId, so that id has slot 0. An id outside the reserved range gives
// null and never reaches the table.
BuiltinHandler CScriptInterpreter::GetBuiltinHandler(int id) const {
  if (id < kFirstBuiltinId || id > kLastReservedId) return nullptr;
  return builtins_.Handler(id - kFirstBuiltinId);
}

// --- Predefined symbols and context objects ------------------------------------------------

void CScriptInterpreter::DefinePredefinedSymbols(CScriptProgram& program) {
  CSymbolTable& scope = program.GlobalScope();
  // A definition that fails ends the method silently. If one of these three is then missing, Set-
  // and GetContextVariables answer ERR_UNDECLARED_NAME.
  for (int id : {kThisId, kRootId, kAbsoluteRootId}) {
    if (scope.Define(id, SV_OID, 0, 0) != ERR_NONE) return;
  }
  scope.SetAddedCount(0);
  for (const PredefinedConstant& constant : kPredefinedConstants) {
    std::size_t length = 0;
    int id = names_.LookupOrAdd(constant.name, length);
    // Without a usable id the loop stops, and the constants after this one stay undefined.
    if (id == 0 || id > CNameTable::kMaxNames) return;
    if (scope.DefineConstant(constant.value, id) != ERR_NONE) return;
  }
  scope.SetAddedCount(0);
}

// All three symbols are looked up before the first is changed, so a missing one changes nothing. A
// failing SetOid does leave the earlier values set: if `this` fails, `absolute_root` is already
// new and `root` still old. CScriptContextScope therefore puts its saved values back even when the
// installation failed.
error_t CScriptInterpreter::SetContextVariables(CScriptProgram& program, void* absoluteRoot,
                                                void* thisObject, void* root) {
  CSymbolTable& scope = program.GlobalScope();
  CSymbol* absolute = scope.FindSymbol(kAbsoluteRootId);
  CSymbol* self = scope.FindSymbol(kThisId);
  CSymbol* enclosing = scope.FindSymbol(kRootId);
  if (absolute == nullptr || self == nullptr || enclosing == nullptr) return ERR_UNDECLARED_NAME;
  if (absolute->value->SetOid(absoluteRoot) != 0 || self->value->SetOid(thisObject) != 0 ||
      enclosing->value->SetOid(root) != 0) {
    return ERR_MEMORY;
  }
  return ERR_NONE;
}

// The three outputs are written only when all the symbols exist; on an error the caller's
// variables keep what they held.
error_t CScriptInterpreter::GetContextVariables(CScriptProgram& program, void*& absoluteRoot,
                                                void*& thisObject, void*& root) {
  CSymbolTable& scope = program.GlobalScope();
  CSymbol* absolute = scope.FindSymbol(kAbsoluteRootId);
  CSymbol* self = scope.FindSymbol(kThisId);
  CSymbol* enclosing = scope.FindSymbol(kRootId);
  if (absolute == nullptr || self == nullptr || enclosing == nullptr) return ERR_UNDECLARED_NAME;
  absoluteRoot = absolute->value->GetOid();
  thisObject = self->value->GetOid();
  root = enclosing->value->GetOid();
  return ERR_NONE;
}

// --- Runs ----------------------------------------------------------------------------------

namespace {
// One counter per thread: a run on one thread does not show in the count of another. Nested scopes
// add up, and it is 0 again when the outermost has ended.
thread_local int g_runsInProgress = 0;
}  // namespace

int ScriptRunsInProgress() { return g_runsInProgress; }

CScriptRunScope::CScriptRunScope() { ++g_runsInProgress; }

CScriptRunScope::~CScriptRunScope() { --g_runsInProgress; }

// Every run defines `error_code` (an existing one stays) and clears it.
error_t CScriptInterpreter::PrepareErrorCode(CScriptProgram& program, const char* name) {
  error_t error = program.GlobalScope().Define(kErrorCodeId, SV_INTEGER, 0, 0);
  if (error != ERR_NONE && error != ERR_REDECLARED_VARIABLE) {
    if (name != nullptr) ShowScriptError(error, name, 0, MB_ICONEXCLAMATION);
    return error;
  }
  return SetErrorCode(0);
}

// Removes the recorded names from the global scope, the last declared first. Names that were there
// before the run are not in its record and stay.
void CScriptInterpreter::DropDeclared(CScriptProgram& program, const RunRecord& run) {
  for (auto id = run.declared.rbegin(); id != run.declared.rend(); ++id) {
    program.GlobalScope().Remove(*id);
  }
}

// The added 1000 tells a script's own status from the number of an error that stopped the run:
// `error_code` 3 gives 1003. A program without `error_code` counts as a success with 0.
int CScriptInterpreter::RunResult() {
  int status = 0;
  if (GetErrorCode(status) != ERR_NONE || status == 0) return 0;
  return status + 1000;
}

// A detail passed in wins over the stored one. The pointer may lead into errorDetail_, so that is
// cleared only after the report. The error comes back unchanged, for callers that return it
// directly.
int CScriptInterpreter::ReportRunError(int error, Position position, const char* detail) {
  if (detail == nullptr && !errorDetail_.empty()) detail = errorDetail_.c_str();
  program_->ReportError(error, position, detail);
  errorDetail_.clear();
  return error;
}

// The limit lies above the lowest address by the reserve or half the stack, whichever is less.
// With a reserve of 1 MiB, an 8 MiB stack keeps 1 MiB free and a 1 MiB stack keeps 512 KiB.
void CScriptInterpreter::LimitStack() {
  const ThreadStackBounds& stack = CurrentThreadStack();
  stackLimit_ = stack.lowest + std::min(kStackReserve, (stack.highest - stack.lowest) / 2);
}

// Tokenizes the text as a new source of the program, then executes it from the source's first
// byte. An empty text returns 0 before anything is touched, `error_code` included. What keep asks
// for applies to a successful run only: after an error the source and its declarations are dropped
// either way.
int CScriptInterpreter::RunScript(const char* text, const char* name, CScriptProgram& program,
                                  bool keep) {
  if (text == nullptr || *text == '\0') return 0;
  // Must come before the assignments below, so that it meets the interpreter as the caller left
  // it; runs nest.
  RunState saved(*this);
  program_ = &program;
  LimitStack();
  errorDetail_.clear();
  if (error_t error = PrepareErrorCode(program, name != nullptr ? name : ""); error != ERR_NONE) {
    return error;
  }
  program.GlobalScope().SetAddedCount(0);
  RunRecord run;
  run.source = program.PushSource(name);
  // Nothing has been pushed or declared yet, so there is nothing to discard here.
  if (run.source == nullptr) return ReportRunError(ERR_MEMORY, program.Length());
  run_ = &run;
  auto discard = [&] {
    program.PopSource(run.source);
    DropDeclared(program, run);
  };

  // The tokenizer gets the run's own list of declared names, so that discard can also drop what a
  // text declared before it failed.
  error_t error = program.Tokenize(text, names_, kLastReservedId, KW_PROCEDURE, KW_FUNCTION,
                                   &run.declared);
  if (error == ERR_NONE && program.FinishTokens(run.source->FirstByte()) == nullptr) {
    error = ERR_MEMORY;
  }
  if (error != ERR_NONE) {
    // Reported before discard, while the source that the position belongs to is still in the
    // program.
    ReportRunError(error, program.Length());
    discard();
    return error;
  }
  // ExecuteProgram moves position along, so after an error it tells the report where the run
  // stopped.
  Position position = run.source->FirstByte();
  try {
    error = ExecuteProgram(position);
  } catch (...) {
    error = ERR_EXCEPTION;
  }
  if (error != ERR_NONE) {
    if (error == ERR_LATER_META_MODEL_VERSION) {
      ShowScriptError(error, nullptr, 0, MB_ICONEXCLAMATION);
      // This branch goes round ReportRunError, which would have cleared the detail; left in place,
      // it could turn up in a later report.
      errorDetail_.clear();
    } else {
      ReportRunError(error, position);
    }
    discard();
    return error;
  }
  int result = RunResult();
  // With keep neither PopSource nor DropDeclared is called: the declared routines need their
  // tokens for later calls.
  if (keep) {
    program.GlobalScope().SetAddedCount(0);
  } else {
    discard();
  }
  return result;
}

// Adds the text behind the tokens the program already has, runs it as a bare statement list and
// always takes it out again. Success and failure share one way out, so the source is popped and
// the declarations dropped in both cases.
int CScriptInterpreter::RunEventScript(const char* text, CScriptProgram& program,
                                       const char* name) {
  if (text == nullptr || *text == '\0') return 0;
  RunState saved(*this);
  program_ = &program;
  LimitStack();
  errorDetail_.clear();
  if (error_t error = PrepareErrorCode(program, name != nullptr ? name : ""); error != ERR_NONE) {
    return error;
  }
  RunRecord run;
  run.source = program.PushSource(name);
  if (run.source == nullptr) return ReportRunError(ERR_MEMORY, program.Length());
  run_ = &run;

  error_t error = program.FinishTokens() != nullptr ? ERR_NONE : ERR_MEMORY;
  // Read after the existing tokens are finished and before the new ones are added, so it marks
  // where the event text begins.
  const Position start = program.Length();
  if (error == ERR_NONE) {
    // Routines an event text declares are dropped with it, so that nothing keeps pointing
    // at its tokens once they are cut.
    error = program.Tokenize(text, names_, kLastReservedId, KW_PROCEDURE, KW_FUNCTION,
                             &run.declared);
  }
  if (error == ERR_NONE && program.FinishTokens(start) == nullptr) error = ERR_MEMORY;
  // Stands for a text that could not be tokenized: the error is then reported at the end of the
  // tokens. Otherwise position goes back to start.
  Position position = program.Length();
  if (error == ERR_NONE) {
    // The statements are to be performed, even when the run starts while its caller is only
    // checking.
    checkMode_ = 0;
    position = start;
    // Texts built with line ends, or sent by other programs, may begin with empty lines and
    // comments: a line marker begins no statement and would end the list at once.
    SkipLineMarkers(position);
    try {
      // With a null scope names are looked up in the global scope alone, and a null result means
      // there is no place for a returned value.
      error = ExecuteStatementList(position, nullptr, nullptr);
    } catch (...) {
      error = ERR_EXCEPTION;
    }
  }
  // Has to precede PopSource, since position refers to tokens that go with the source.
  if (error != ERR_NONE) ReportRunError(error, position);
  program.PopSource(run.source);
  DropDeclared(program, run);
  return error != ERR_NONE ? error : RunResult();
}

// For "model.enc" the plain "model" is read as it is if it exists; otherwise "model.enc" is read
// and unscrambled. A path without the suffix is unscrambled too. The size test keeps a bare ".enc"
// from giving an empty name. When the file cannot be read, the error is shown and returned before
// the program is touched.
int CScriptInterpreter::RunScriptFile(const char* path, CScriptProgram& program, bool keep) {
  if (path == nullptr || *path == '\0') return 0;
  std::string file = NormalizePath(path);
  bool scrambled = true;
  const std::string suffix = ".enc";
  if (file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(),
                                                  suffix) == 0) {
    std::string plain = file.substr(0, file.size() - suffix.size());
    if (ScriptFileExists(plain)) {
      file = plain;
      scrambled = false;
    }
  }
  std::string text;
  switch (ReadScriptFile(file, text)) {
    case ScriptFileStatus::kRead:
      break;
    case ScriptFileStatus::kCannotOpen:
      AppMessageBox(std::string("Fatal Error: Unable to open MetaModel file \"") + path +
                        "\"\nProject can not be opened.",
                    MB_ICONSTOP | MB_OK);
      return ERR_CANT_OPEN_FILE;
    case ScriptFileStatus::kNoSize:
      ShowScriptError(ERR_CANT_READ_FILE_STATUS, nullptr, 0, MB_ICONEXCLAMATION);
      return ERR_CANT_READ_FILE_STATUS;
    case ScriptFileStatus::kNoMemory:
      ShowScriptError(ERR_MEMORY, path, 0, MB_ICONEXCLAMATION);
      return ERR_MEMORY;
    case ScriptFileStatus::kReadFailed:
      ShowScriptError(ERR_FILE_READ, path, 0, MB_ICONEXCLAMATION);
      return ERR_FILE_READ;
  }
  if (scrambled) UnscrambleScriptBytes(text);
  // Error boxes name the file that was read.
  std::string name = path;
  // Cuts the four characters of ".enc", so that "model.enc" is reported as "model".
  if (!scrambled) name.resize(name.size() - suffix.size());
  // An empty file gives an empty text, for which RunScript returns 0.
  return RunScript(text.c_str(), name.c_str(), program, keep);
}

// Unlike the other runs it does not call PrepareErrorCode: `error_code` is defined if missing but
// not cleared, so the expression can read its present value. The text's tokens and declarations
// are removed again whatever the outcome.
error_t CScriptInterpreter::EvaluateText(const char* text, CScriptProgram& program,
                                         CScriptValue& result) {
  RunState saved(*this);
  program_ = &program;
  LimitStack();
  errorDetail_.clear();
  error_t error = program.GlobalScope().Define(kErrorCodeId, SV_INTEGER, 0, 0);
  if (error != ERR_NONE && error != ERR_REDECLARED_VARIABLE) return error;
  RunRecord run;
  run.source = program.PushSource("expression");
  if (run.source == nullptr) return ERR_MEMORY;
  run_ = &run;
  const Position start = program.Length();
  error = program.Tokenize(text, names_, kLastReservedId, KW_PROCEDURE, KW_FUNCTION,
                           &run.declared);
  if (error == ERR_NONE && program.FinishTokens(start) == nullptr) error = ERR_MEMORY;
  if (error == ERR_NONE) {
    checkMode_ = 0;
    Position position = start;
    try {
      error = EvaluateExpression(position, result, nullptr);
    } catch (...) {
      error = ERR_EXCEPTION;
    }
    // The expression must take up the whole text: in "1 2" a token is left after the 1, which is
    // an error.
    if (error == ERR_NONE && !IsEndMarkerAt(position)) error = ERR_UNEXPECTED_SYMBOL;
  }
  program.PopSource(run.source);
  DropDeclared(program, run);
  // Nobody reports this error, so its detail must not wait for the next report.
  errorDetail_.clear();
  return error;
}

}  // namespace zarn
