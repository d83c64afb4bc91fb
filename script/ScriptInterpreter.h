// CScriptInterpreter: the one ZARN-PL interpreter. It owns the shared name table, the builtin,
// keyword and operator tables, the check-mode counter and the trace level, and runs script
// texts, event texts and script files in the program that the caller passes.
//
// The parser-executor works in one pass over a program's token stream: every routine reads a
// construct at a token position (advancing it) and performs it at once, or, in check mode,
// parses, resolves and type-checks it without changing anything. Routines return error
// numbers: 0 for success, kNotHere when the construct does not start at the position.
// Files: ScriptInterpreter.cpp (tables, runs), Declarations.cpp (programs, VAR sections,
// declarations), Statements.cpp, UserCalls.cpp, Expressions.cpp, BuiltinCalls.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/zARNPLError.h"
#include "platform/ThreadStack.h"
#include "script/BuiltinTable.h"
#include "script/ExprItem.h"
#include "script/NameTable.h"
#include "script/ReservedNames.h"
#include "script/ScriptProgram.h"
#include "script/ScriptValue.h"
#include "script/SymbolTable.h"

namespace zarn {

// Never shown: the construct asked for does not start at the position.
inline constexpr error_t kNotHere = static_cast<error_t>(256);

// The orientation of three points: 1, -1, or 0 when point 2 lies on the segment from point 0
// to point 1 (the test of the builtin intersect). Exact for every int input.
int GetTurnDirection(int x0, int y0, int x1, int y1, int x2, int y2);

// Told when an outermost run begins and once it has ended (nested runs tell nothing), so that
// what each step of a script asks of the windows can be done once, at the script's end.
class IScriptRunObserver {
 public:
  virtual ~IScriptRunObserver() = default;
  virtual void RunBegins() = 0;
  // Must not throw: it is called while the run unwinds.
  virtual void RunEnded() noexcept = 0;
};

class CScriptInterpreter {
 public:
  // Statements, expressions and user calls nest until less than this much of the thread's
  // stack is left (half of a smaller stack), then give error 1: room for the deepest builtin
  // handler (a modal box included) and for reporting, so that a hostile text cannot overflow
  // the stack. Sanitizers enlarge every frame, so their builds keep more.
  static constexpr std::uintptr_t kStackReserve = std::uintptr_t{kSanitizedFrames ? 2 : 1} << 20;

  CScriptInterpreter();
  ~CScriptInterpreter();
  CScriptInterpreter(const CScriptInterpreter&) = delete;
  CScriptInterpreter& operator=(const CScriptInterpreter&) = delete;

  // --- Builtins: every name has its slot from construction on; subsystems fill the slots of
  // their builtins with one call at start-up. False (nothing registered) for an unknown name.
  bool RegisterBuiltins(std::span<const BuiltinRegistration> handlers);
  BuiltinHandler GetBuiltinHandler(int id) const;

  // --- Runs. Each returns 0 on success with `error_code` 0, `error_code` + 1000 on success
  // with a nonzero `error_code`, otherwise the error that stopped the run (already shown).
  // A whole program text; with keep, what it declares stays in the program.
  int RunScript(const char* text, const char* name, CScriptProgram& program, bool keep);
  // A statement list (an event handler, menu option, form event or received text).
  int RunEventScript(const char* text, CScriptProgram& program, const char* name);
  // A script file, read as it is when it is the plain twin of an ".enc" path, else unscrambled.
  int RunScriptFile(const char* path, CScriptProgram& program, bool keep);
  // Evaluates one expression text in the program's global scope, for tools and tests;
  // errors are returned, not shown.
  error_t EvaluateText(const char* text, CScriptProgram& program, CScriptValue& result);
  // A bound on work, for tools that run texts nobody watches: the runs that follow may take
  // this many steps together (statements, statement lists, operands and calls), then stop
  // with 1. kNoStepBudget, the default, is no bound.
  static constexpr std::uint64_t kNoStepBudget = UINT64_MAX;
  void SetStepBudget(std::uint64_t steps) { stepsLeft_ = steps; }

  // Not owned; null for none.
  void SetRunObserver(IScriptRunObserver* observer) { runObserver_ = observer; }

  // --- A meta-model's program: this, root, absolute_root and the RTE_* constants.
  void DefinePredefinedSymbols(CScriptProgram& program);
  error_t SetContextVariables(CScriptProgram& program, void* absoluteRoot, void* thisObject,
                              void* root);
  error_t GetContextVariables(CScriptProgram& program, void*& absoluteRoot, void*& thisObject,
                              void*& root);

  // --- State that handlers read
  bool IsCheckMode() const { return checkMode_ != 0; }
  CScriptProgram* GetCurrentProgram() const { return program_; }
  CNameTable& GetNameTable() { return names_; }
  // Below 0 a nonzero `error_code` after a builtin is not shown; above 1 user calls are
  // traced in the Message Window.
  int GetTraceLevel() const { return traceLevel_; }
  void SetTraceLevel(int level) { traceLevel_ = level; }

  // --- Argument fetchers: the payload of argument `position`, which then moves on. 56 is
  // thrown unless the argument's type has the bit (arrays do not) or, in check mode, is
  // unknown; 55 past the last argument.
  void* GetArgOid(const CArgList& arguments, std::size_t& position) const;
  std::int32_t GetArgInt(const CArgList& arguments, std::size_t& position) const;
  std::uint8_t GetArgBool(const CArgList& arguments, std::size_t& position) const;
  // A string argument's characters (always NUL-terminated).
  const char* GetArgString(const CArgList& arguments, std::size_t& position) const;
  double GetArgReal(const CArgList& arguments, std::size_t& position) const;
  char GetArgChar(const CArgList& arguments, std::size_t& position) const;
  // The argument's own record (null for an unknown argument in check mode).
  DateRecord* GetArgDate(const CArgList& arguments, std::size_t& position) const;
  void* GetArgPos(const CArgList& arguments, std::size_t& position) const;

  // The current program's `error_code`: 5 when it has none.
  error_t SetErrorCode(int code);
  error_t GetErrorCode(int& code) const;
  static void FreeArgList(CArgList& arguments);
  // The Message Window in TML (standard output in TDL): a text is appended to the last line,
  // an empty text starts a new line, null clears the window.
  void WriteTrace(const char* text);

 private:
  using Position = std::uint32_t;
  struct ExpressionFrame;
  struct CallFrame;
  class CallLevel;
  struct DecodedKey;
  struct SimpleExpression;
  struct SimpleAssignment;
  struct SimpleCall;
  class ArgumentLevel;
  // The argument list of a builtin call level and the argument values kept for it.
  struct ArgumentLists {
    CArgList arguments;
    CArgList spare;
  };
  struct FlatExpression;
  struct FlatDecoding;
  union TypedSlot;
  struct CheckedBody;
  struct StatementTree;
  struct RoutineCode;
  struct RunRecord;
  class RunState;
  class ScratchValue;

  // --- Tokens of the current program, read through the program every time: a nested run
  // may grow (and so move) the buffer.
  std::uint8_t Byte(Position position) const { return program_->Tokens()[position]; }
  // The identifier at position (false for literals, markers and characters).
  bool IdentifierAt(Position position, int& id) const {
    std::uint8_t first = Byte(position);
    if (first >= 32) return false;
    id = (first << 8) | Byte(position + 1);
    return id < kFirstNonIdentifier;
  }
  bool IsKeywordAt(Position position, int keywordId) const {
    int id = 0;
    return IdentifierAt(position, id) && id == keywordId;
  }
  bool IsLineMarkerAt(Position position) const {
    return Byte(position) == kTokenEscape && Byte(position + 1) == kTokenLine;
  }
  bool IsEndMarkerAt(Position position) const {
    return Byte(position) == kTokenEscape && Byte(position + 1) == kTokenEnd;
  }
  bool IsAssignmentAt(Position position) const {
    return Byte(position) == ':' && Byte(position + 1) == '=';
  }

  // --- Programs and declarations (Declarations.cpp)
  error_t ExecuteProgram(Position& position);
  error_t ParseVarSection(Position& position, CSymbolTable* scope);
  error_t ParseVarDecl(Position& position, std::uint32_t type, CSymbolTable* scope);
  error_t ParseArrayDims(Position& position, std::uint32_t& type, std::uint32_t& count,
                         std::uint32_t& rowLength);
  error_t ParseTypeKeyword(Position& position, std::uint32_t& type);
  error_t DeclareProcedure(Position& position);
  error_t ParseParameters(Position& position, std::uint32_t& byReference, CSymbolTable& scope);
  error_t ParseReturnType(Position& position, std::uint32_t& type, std::uint32_t& count,
                          std::uint32_t& rowLength);

  // --- Statements (Statements.cpp)
  error_t ExecuteBlock(Position& position, CSymbolTable* scope, CScriptValue* result);
  error_t ExecuteBody(Position& position, CSymbolTable* scope, CScriptValue* result);
  error_t ExecuteSkippedBody(Position& position, CSymbolTable* scope, CScriptValue* result);
  enum CheckedKind : std::uint8_t { kBody, kRest, kRestAfterReturn };
  error_t ExecuteChecked(Position& position, CSymbolTable* scope, CScriptValue* result,
                         CheckedKind kind);
  error_t RunStatements(Position& position, CSymbolTable* scope, CScriptValue* result,
                        bool afterReturn);
  bool MayRememberCheck(const CSymbolTable* scope) const;
  bool ShapesMatch(const CScriptValue& a, const CScriptValue& b);
  error_t ExecuteStatementList(Position& position, CSymbolTable* scope, CScriptValue* result);
  error_t ExecuteStatement(Position& position, CSymbolTable* scope, CScriptValue* result);
  error_t ExecuteAssignment(Position& position, int id, CSymbolTable* scope);
  error_t ExecuteFor(Position& position, CSymbolTable* scope, CScriptValue* result);
  error_t RunIntegerFor(Position& position, Position body, CScriptValue& variable,
                        const CScriptValue& step, const CScriptValue& end, CSymbolTable* scope,
                        CScriptValue* result);
  error_t RunTypedRounds(Position& position, CScriptValue& variable, std::int64_t stepValue,
                         std::int64_t endValue, CScriptValue& target, const FlatExpression& flat,
                         Position end, bool& finished);
  const SimpleAssignment* TightBody(Position body, CSymbolTable* scope, FlatExpression*& flat,
                                    Position& end);
  const SimpleAssignment* ElementBody(Position body, CSymbolTable* scope, FlatExpression*& flat,
                                      Position& after);
  FlatExpression* TypedRightSide(const SimpleAssignment& entry, CSymbolTable* scope);
  error_t RunElementRounds(Position& position, CScriptValue& variable, std::int64_t stepValue,
                           std::int64_t endValue, const SimpleAssignment& entry,
                           FlatExpression* flat, Position after, bool& finished);
  error_t ExecuteWhile(Position& position, CSymbolTable* scope, CScriptValue* result);
  error_t ExecuteIf(Position& position, CSymbolTable* scope, CScriptValue* result);
  error_t EvaluateCondition(Position& position, CSymbolTable* scope, bool& holds);
  error_t ExecuteReturn(Position& position, CSymbolTable* scope, CScriptValue* result);
  error_t ExpectTerminator(Position& position);
  void SkipLineMarkers(Position& position);
  error_t ParseIndexes(Position& position, const CScriptValue& variable, CSymbolTable* scope,
                       int& indexCount, std::uint32_t (&indexes)[2]);
  error_t AssignProperty(Position& position, const CScriptValue& variable, int indexCount,
                         const std::uint32_t (&indexes)[2], void*& object, int& propertyId);
  error_t StoreProperty(void* object, int propertyId, const CScriptValue& value);

  // --- Bodies decoded into statement trees (StatementTrees.cpp)
  StatementTree* TreeAt(Position position, CSymbolTable* scope);
  bool TreeHolds(const StatementTree& tree) const;
  error_t RunTree(StatementTree& tree, Position& position, CSymbolTable* scope,
                  CScriptValue* result);
  error_t RunLoopBody(Position& position, bool treeBody, StatementTree*& tree,
                      CSymbolTable* scope, CScriptValue* result);
  [[gnu::noinline]] error_t RunTreeRoot(StatementTree& tree, Position& position,
                                        CSymbolTable* scope, CScriptValue* result);
  [[gnu::noinline]] error_t RunTreeRootIf(StatementTree& tree, Position& position,
                                          CSymbolTable* scope, CScriptValue* result);
  int DecodeTreeNode(StatementTree& tree, Position position, CSymbolTable* scope, bool body);
  int AddTreeNode(StatementTree& tree, Position position, CSymbolTable* scope, bool body);
  [[gnu::noinline]] bool AddTreeStatement(StatementTree& tree, int block, Position position,
                                          CSymbolTable* scope);
  bool AssignScalar(const SimpleAssignment& entry, Position& position);
  bool AssignFlat(FlatExpression& flat, CScriptValue& variable, Position after,
                  Position& position);
  bool StoreElement(const SimpleAssignment& entry, FlatExpression* flat, Position after,
                    Position& position);
  error_t RunTreeBody(StatementTree& tree, int& node, Position& position, CSymbolTable* scope,
                      CScriptValue* result);
  error_t RunTreeStatement(StatementTree& tree, int node, Position& position,
                           CSymbolTable* scope, CScriptValue* result, bool tried);
  error_t RunTreeBlock(StatementTree& tree, int node, Position& position, CSymbolTable* scope,
                       CScriptValue* result);
  error_t FinishTreeBlock(StatementTree& tree, int node, std::size_t k, int id, bool returned,
                          Position& position, CSymbolTable* scope, CScriptValue* result);
  error_t RunTreeIf(StatementTree& tree, int node, Position& position, CSymbolTable* scope,
                    CScriptValue* result, bool& fresh);
  bool PassToElse(StatementTree& tree, int node, Position& position);
  error_t CheckElseOfTaken(StatementTree& tree, int node, Position& position,
                           CSymbolTable* scope, CScriptValue* result, std::uint32_t resultType,
                           bool& fresh);
  error_t RunTakenReturn(StatementTree& tree, int node, Position& position, CSymbolTable* scope,
                         CScriptValue* result);
  error_t RunTreeWhile(StatementTree& tree, int node, Position& position, CSymbolTable* scope,
                       CScriptValue* result);
  error_t RunTreeCall(const CSymbol& callee, Position& position, CSymbolTable* scope);
  bool RunsAsTree(Position position) const;
  bool TreeCondition(const SimpleExpression& condition, Position& position, bool& holds) const;
  error_t TreeHead(StatementTree& tree, int node, Position& position, CSymbolTable* scope,
                   bool& holds, bool& general, int keyword, error_t missing, bool simpleTried);
  error_t TreeConditionAt(StatementTree& tree, int node, Position& position,
                          CSymbolTable* scope, bool& holds, bool& general, bool simpleTried);
  error_t SkipTreeBody(int which, StatementTree& tree, int node, Position& position,
                       CSymbolTable* scope, CScriptValue* result, CheckedKind kind,
                       bool verify);
  template <typename Memo>
  bool SkipRemembered(const Memo& memo, const StatementTree& tree, Position& position,
                      CSymbolTable* scope, std::uint32_t resultType, CheckedKind kind,
                      bool verify);
  // The type of the result a check returns into, as the checks remember it.
  static std::uint32_t ResultType(const CScriptValue* result) {
    return result != nullptr ? result->Type() : ~0u;
  }
  error_t RunIfBody(StatementTree& tree, int& node, Position& position, CSymbolTable* scope,
                    CScriptValue* result, bool& fresh);
  [[gnu::noinline]] error_t RunTreeBodyApart(StatementTree& tree, int& node, Position& position,
                                             CSymbolTable* scope, CScriptValue* result);
  [[gnu::noinline]] error_t RunTreeStatementApart(StatementTree& tree, int node,
                                                  Position& position, CSymbolTable* scope,
                                                  CScriptValue* result);
  [[gnu::noinline]] error_t CheckTreeBody(int which, StatementTree& tree, int node,
                                          Position& position, CSymbolTable* scope,
                                          CScriptValue* result, CheckedKind kind);
  void DecodeTreeExpression(Position position, CSymbolTable* scope,
                            std::unique_ptr<SimpleExpression>& expression,
                            std::unique_ptr<FlatExpression>& flat);
  error_t RunTreeReturn(const StatementTree& tree, int node, Position& position,
                        CSymbolTable* scope, CScriptValue* result);
  error_t RunTreeReturnApart(const StatementTree& tree, int node, Position& position,
                             CSymbolTable* scope, CScriptValue* result);
  error_t PerformStatement(Position& position, CSymbolTable* scope, CScriptValue* result);
  error_t ExecuteBodyAsRead(Position& position, CSymbolTable* scope, CScriptValue* result);
  error_t ExecuteBlockAsRead(Position& position, CSymbolTable* scope, CScriptValue* result);
  bool AssignDecoded(Position& position, const SimpleAssignment& entry, CSymbolTable* scope,
                     error_t& error);

  // --- User calls (UserCalls.cpp)
  error_t CallProcedure(Position& position, const CScriptValue& callee, CSymbolTable* scope,
                        CScriptValue* result);
  error_t RunBodyTree(StatementTree& tree, Position& position, CSymbolTable* scope,
                      CScriptValue* result);
  error_t PrepareFrame(CallFrame& frame, Position& declaration);
  [[gnu::noinline]] bool PrepareCall(Position& position, Position open, CallFrame& frame,
                                      const CScriptValue& callee, CSymbolTable* scope,
                                      CScriptValue* result, error_t& error);
  error_t BindArguments(Position& position, CallFrame& frame, CSymbolTable* scope);
  error_t PrepareBody(CallFrame& frame, Position& declaration);
  error_t ParseRefArgument(Position& position, CSymbolTable* scope, CScriptValue*& value);
  void TraceCallStart(int id, bool function);
  void TraceArgument(const CScriptValue& value, bool more);

  // --- Expressions (Expressions.cpp)
  error_t EvaluateExpression(Position& position, CScriptValue& result, CSymbolTable* scope);
  error_t EvaluateOperand(Position& position, CScriptValue& value, CSymbolTable* scope);
  error_t ParseNumberLiteral(Position& position, CScriptValue& value);
  error_t ParseUnary(Position& position, CScriptValue& value, CSymbolTable* scope);
  error_t EvaluateName(Position& position, CScriptValue& value, CSymbolTable* scope);
  error_t EvaluateIdentifier(Position& position, CScriptValue& value, CSymbolTable* scope);
  error_t ReadElement(Position& position, const CScriptValue& variable, CScriptValue& value,
                      CSymbolTable* scope);
  error_t GetProperty(Position& position, CScriptValue& value);
  static Position OperatorLength(const CExprItem& op) {
    return op.kind == CExprItem::kKeywordOperator ? 2 : op.Length();
  }
  // Expressions of one or two plain operands, assignments of them, argument lists of them and
  // bodies that return one, decoded once (SimpleExpressions.cpp).
  static std::size_t SlotOf(Position position, const CSymbolTable* scope);
  bool IsCurrent(const DecodedKey& key, Position position, const CSymbolTable* scope) const;
  void Stamp(DecodedKey& key, Position position, const CSymbolTable* scope) const;
  template <class Entry>
  Entry& DecodedAt(Entry* table, Position position, CSymbolTable* scope);
  void Decode(Position position, CSymbolTable* scope, SimpleExpression& entry);
  void Decode(Position position, CSymbolTable* scope, SimpleAssignment& entry);
  void Decode(Position position, CSymbolTable* scope, SimpleCall& entry);
  void Decode(Position position, CSymbolTable* scope, FlatExpression& entry);
  bool DecodeSimpleOperand(Position& position, CSymbolTable* scope, CSymbol*& symbol,
                           CScriptValue& literal);
  bool DecodeFlatGroup(Position& position, CSymbolTable* scope, FlatExpression& entry,
                       FlatDecoding& decoding);
  bool DecodeFlatOperand(Position& position, CSymbolTable* scope, FlatExpression& entry,
                         FlatDecoding& decoding);
  bool DecodeElement(Position& position, CSymbolTable* scope, FlatExpression& entry,
                     int operand);
  bool EvaluateFlat(Position& position, CScriptValue& result, CSymbolTable* scope,
                    error_t& error);
  bool EvaluateFlat(FlatExpression& entry, Position& position, CScriptValue& result,
                    CSymbolTable* scope, error_t& error);
  bool EvaluateRaw(const FlatExpression& entry, CScriptValue& result);
  static void TypeFlat(FlatExpression& entry);
  template <class Writer>
  static bool TypeSteps(const FlatExpression& source, Writer& writer);
  template <class Writer>
  bool TypeCallStep(const FlatExpression& source, int operand, Writer& writer);
  void TypeFlatCalls(FlatExpression& entry, CSymbolTable* scope);
  bool RunTypedCalls(FlatExpression& entry, CSymbolTable* scope, std::uint32_t wanted,
                     TypedSlot& value);
  bool EvaluateTypedCalls(FlatExpression& entry, Position& position, CScriptValue& result,
                          CSymbolTable* scope);
  static bool EvaluateTyped(const FlatExpression& entry, CScriptValue& result);
  static bool RunTyped(const FlatExpression& entry, TypedSlot& value);
  static bool ComputeTyped(const FlatExpression& entry, TypedSlot& value);
  static bool TypedTruth(const FlatExpression& entry, bool& truth);
  bool StoreTyped(Position& position, const SimpleAssignment& entry,
                  const std::int32_t (&indexes)[2], CSymbolTable* scope, error_t& error);
  bool DecodeCallArguments(Position& position, CSymbolTable* scope);
  error_t EvaluateWithCalls(Position& position, FlatExpression& entry, CScriptValue& result,
                            CSymbolTable* scope);
  error_t ApplyGeneralOperators(const FlatExpression& entry, ExpressionFrame& frame,
                                const CScriptValue* const* values, const bool* held,
                                CScriptValue& result);
  bool DecodedCondition(Position& position, CSymbolTable* scope, bool& truth);
  bool EvaluateSimple(Position& position, CScriptValue& result, CSymbolTable* scope,
                      error_t& error);
  static const CScriptValue& SimpleOperand(const SimpleExpression& entry, int index);
  static bool OperandsAreScalars(const SimpleExpression& entry);
  static bool IntegerResult(const SimpleExpression& entry, std::int32_t& value);
  bool ComputeSimple(const SimpleExpression& entry, CScriptValue& result, error_t& error);
  static bool ComputeData(const SimpleExpression& entry, CScriptValue& result, error_t& error);
  bool AppendInPlace(Position& position, CSymbol& target, CSymbolTable* scope, error_t& error);
  bool AssignSimple(Position& position, CSymbolTable* scope, error_t& error);
  bool AssignCall(Position& position, const SimpleAssignment& entry, CSymbolTable* scope,
                  error_t& error);
  bool AssignTyped(FlatExpression& flat, CScriptValue& variable, Position& position,
                   error_t& error);
  bool AssignGeneral(Position& position, const SimpleAssignment& entry, CSymbolTable* scope,
                     error_t& error);
  bool BindSimple(Position& position, Position open, CallFrame& frame, CSymbolTable* scope,
                  error_t& error);
  bool ReturnSimple(CallFrame& frame, Position& position, CScriptValue* result, error_t& error);
  bool DecodeReturnSimple(CallFrame& frame);
  static bool BindIntegers(const SimpleCall& call, CallFrame& frame);
  static bool BindIntegersByReference(const SimpleCall& call, CallFrame& frame);
  bool BindIntegersAt(Position& position, Position open, CallFrame& frame, CSymbolTable* scope);
  SimpleCall& CallArgumentsAt(Position open, CSymbolTable* scope);
  StatementTree* BodyTree(CallFrame& frame);
  // --- Routine bodies run from their compact code (RoutineCode.cpp)
  RoutineCode* CodedBody(CallFrame& frame);
  [[gnu::noinline]] RoutineCode* CodeOf(CallFrame& frame);
  RoutineCode* CodeAt(Position declaration);
  bool RefreshCode(RoutineCode& code, CallFrame& frame);
  bool DecodeCode(RoutineCode& code, CallFrame& frame);
  error_t RunCode(RoutineCode& code, CallFrame& frame, Position& position, CScriptValue* result);
  error_t RunGeneral(bool& held, Position& position, CSymbolTable* scope, CScriptValue* result);
  error_t RunCodeCalls(RoutineCode& code, int statement, CallFrame& caller, Position& position,
                       CScriptValue& result);
  error_t CallCoded(RoutineCode& code, int call, CallFrame& caller, Position& position,
                    CScriptValue& result);
  // Recognising a binary operator (OperatorAt) and placing it on the operator stack.
  const CExprItem* OperatorAt(Position position) const;
  void PlaceOperator(Position& position, const CExprItem* op, ExpressionFrame& frame);
  const CScriptValue* PlainVariableAt(Position position, int id, CSymbolTable* scope) const;
  const CScriptValue* LastPlainVariableAt(Position position, CSymbolTable* scope) const;
  static error_t CopyScalar(const CScriptValue& variable, CScriptValue& value);
  error_t NextOperand(Position& position, ExpressionFrame& frame, CSymbolTable* scope,
                      CExprItem*& item);
  error_t EvaluatePostfix(ExpressionFrame& frame, CScriptValue& result);
  void FreeExprList(ExpressionFrame& frame);

  // --- Builtin calls (BuiltinCalls.cpp)
  error_t CallBuiltin(int id, Position& position, CScriptValue& result, CSymbolTable* scope);
  error_t EvaluateArguments(Position& position, const ArgumentLevel& level, CSymbolTable* scope);
  error_t InvokeBuiltin(int id, Position position, CArgList& arguments, CScriptValue& result,
                        std::uint64_t handlersBefore);
  const CScriptValue& FetchArgument(const CArgList& arguments, std::size_t& position,
                                    std::uint32_t typeBit) const;

  // --- Scopes: the local scope of the running call first, then the program's global scope.
  CSymbol* LookupSymbol(int id, CSymbolTable* scope) const {
    if (scope != nullptr) {
      if (CSymbol* symbol = scope->FindSymbol(id)) return symbol;
    }
    return program_->GlobalScope().FindSymbol(id);
  }
  CScriptValue* ErrorCodeValue() const;

  // --- Runs (ScriptInterpreter.cpp)
  void RegisterNames();
  error_t PrepareErrorCode(CScriptProgram& program, const char* name);
  void DropDeclared(CScriptProgram& program, const RunRecord& run);
  int RunResult();
  int ReportRunError(int error, Position position, const char* detail = nullptr);
  // Whether a routine may not nest one level deeper (error 1): too little stack left, or the
  // step budget spent. Each run sets the stack limit for the thread it runs on.
  bool OutOfRoom();
  void LimitStack();

  int checkMode_ = 0;
  CScriptProgram* program_ = nullptr;
  CNameTable names_;
  int traceLevel_ = 0;
  CBuiltinTable builtins_;
  std::vector<std::unique_ptr<CExprItem>> operators_;
  // For each first byte, the character operators that start with it, in table order.
  std::vector<const CExprItem*> operatorsByByte_[256];
  const CExprItem* keywordOperators_[2] = {};  // AND, OR
  // Each run's source record and what it declared in the global scope.
  RunRecord* run_ = nullptr;
  IScriptRunObserver* runObserver_ = nullptr;
  // A text that goes with the error being returned (the builtin without a handler).
  std::string errorDetail_;
  // Handlers called in run mode so far: tells a call whether builtins ran among its arguments.
  std::uint64_t handlersRun_ = 0;
  // Below this stack address nothing nests deeper (set by every run for its thread).
  std::uintptr_t stackLimit_ = 0;
  // Steps the runs may still take; see SetStepBudget.
  std::uint64_t stepsLeft_ = kNoStepBudget;
  // Scratch of the expressions being evaluated, one frame per nesting level, kept between
  // expressions so that evaluating allocates nothing in steady state.
  std::vector<std::unique_ptr<ExpressionFrame>> frames_;
  std::size_t frameDepth_ = 0;
  std::vector<std::unique_ptr<CScriptValue>> scratchPool_;
  std::size_t scratchUsed_ = 0;
  // Decoded simple expressions by token position and scope (see SimpleExpression).
  static constexpr std::size_t kSimpleExpressionSlots = 256;
  std::unique_ptr<SimpleExpression[]> simpleExpressions_;
  std::unique_ptr<SimpleAssignment[]> simpleAssignments_;
  std::unique_ptr<SimpleCall[]> simpleCalls_;
  std::uint64_t callArgumentsClock_ = 0;
  std::unique_ptr<FlatExpression[]> flatExpressions_;
  std::unique_ptr<CheckedBody[]> checkedBodies_;
  std::unique_ptr<CheckedBody[]> checkedRests_;  // the rests of statement lists after a RETURN
  std::unique_ptr<StatementTree[]> statementTrees_;
  // The compact codes of routine bodies by their declarations' positions (see RoutineCode).
  std::unordered_map<Position, std::unique_ptr<RoutineCode>> routineCodes_;
  // Counts the reads of a check whose outcome may change within a run (the model's properties
  // and builtins, the shapes of arrays): a check that made any is not remembered.
  std::uint64_t unstableReads_ = 0;
  CScriptValue assignedValue_;  // scratch of AssignSimple, which nests nothing
  CScriptValue conditionValue_;    // scratch of DecodedCondition, which nests nothing
  CScriptValue flatValues_[8];     // scratch of EvaluateFlat, which nests nothing
  CScriptValue elementValues_[8];  // the elements it reads
  int callDecodeDepth_ = 0;  // builtin calls nested in the argument being decoded
  // The local scopes of the user calls in progress, one per call level, kept for the next
  // call at that level.
  std::vector<std::unique_ptr<CallFrame>> callFrames_;
  // The argument lists of the builtin calls in progress, one per nesting level, each in a
  // block of its own: a handler's nested calls add levels while its own list is in use.
  std::vector<std::unique_ptr<ArgumentLists>> argumentLevels_;
  std::size_t argumentDepth_ = 0;
  std::size_t callDepth_ = 0;
  // Changes whenever a run starts or ends, the only moments at which tokens and declarations
  // come and go; what a call frame learnt of a declaration holds only within one value.
  std::uint64_t tokenGeneration_ = 1;
};

}  // namespace zarn
