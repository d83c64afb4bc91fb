// Pieces of the interpreter that its source files share and nothing else sees: expression
// scratch frames, the record of a run, the guard that restores state, and the bound on
// nesting.
#pragma once

#include <limits>
#include <type_traits>
#include <vector>

#include "platform/UserInterface.h"
#include "script/ScriptInterpreter.h"
#include "script/ScriptRuns.h"

// The interpreter's hot paths are forced inline in optimised builds only: an unoptimised build
// keeps each inlined copy's locals in the caller's frame, and every level of a script's
// recursion would then take that much more of the stack.
#ifdef __OPTIMIZE__
#define ZARN_HOT_INLINE [[gnu::always_inline]] inline
#else
#define ZARN_HOT_INLINE inline
#endif

namespace zarn {

// The operator stack, postfix list and operand values of one expression. Operand items are
// reused from expression to expression.
struct CScriptInterpreter::ExpressionFrame {
  std::vector<std::unique_ptr<CExprItem>> operandPool;
  std::size_t operandsUsed = 0;
  std::vector<const CExprItem*> operators;
  std::vector<CExprItem*> postfix;
  std::vector<CScriptValue*> values;
  // The operands of a decoded expression with calls that are not read where they stand, by
  // their places (see EvaluateWithCalls).
  CScriptValue operandValues[8];

  // A pooled operand value. Every kind of operand gives it its type anew (a builtin's result
  // is emptied before the handler runs), so what it held before does not matter.
  CScriptValue& NewOperand(CExprItem*& item) {
    if (operandsUsed == operandPool.size()) operandPool.push_back(std::make_unique<CExprItem>(0u));
    item = operandPool[operandsUsed++].get();
    return *item->operand;
  }
};

// A value for the duration of one routine, taken from the interpreter's pool so that hot
// statements construct none. It is handed back empty of arrays, so no large payload lingers.
class CScriptInterpreter::ScratchValue {
 public:
  explicit ScratchValue(CScriptInterpreter& interpreter) : interpreter_(interpreter) {
    auto& pool = interpreter.scratchPool_;
    if (interpreter.scratchUsed_ == pool.size()) pool.push_back(std::make_unique<CScriptValue>());
    value_ = pool[interpreter.scratchUsed_++].get();
  }
  ~ScratchValue() {
    if (value_->Type() & (SV_ARRAY_MASK | SV_TWO_DIMENSIONS)) value_->Release();
    --interpreter_.scratchUsed_;
  }
  ScratchValue(const ScratchValue&) = delete;
  ScratchValue& operator=(const ScratchValue&) = delete;
  CScriptValue& operator*() const { return *value_; }
  CScriptValue* operator->() const { return value_; }

 private:
  CScriptInterpreter& interpreter_;
  CScriptValue* value_;
};

// What a decoded entry was decoded from: its token position and scope, in one token
// generation and one state of the scopes (the symbol tables' change count). It holds only while
// all four are as they were.
struct CScriptInterpreter::DecodedKey {
  Position position = 0;
  const CSymbolTable* scope = nullptr;
  std::uint64_t tokens = 0;  // 0: empty
  std::uint64_t scopes = 0;
};

// The operators that two INTEGER operands take without the general operator: those of the
// loops' conditions, bounds and sums, the remainder and the quotient; two REALs take the
// arithmetic and the comparisons so too.
enum class IntegerOperator : std::uint8_t {
  kNone, kAdd, kSubtract, kMultiply, kModulus, kLess, kGreater, kLessOrEqual, kGreaterOrEqual,
  kEqual, kNotEqual, kAnd, kOr, kDivide
};

// An expression of one operand, or of two with one binary operator between them, where each
// operand is a plain variable (a name with no index, property or call after it) or a number
// literal: the shape of most right-hand sides, conditions, bounds, arguments and RETURN values.
// Decoded once, it says which symbols its names stand for. While running, with every variable
// operand a scalar, it gives what the full evaluation gives; anything else goes the full way.
struct CScriptInterpreter::SimpleExpression {
  DecodedKey key;
  int operands = 0;  // 0: not of this shape
  CSymbol* symbols[2] = {};  // null where the operand is a literal
  CScriptValue literals[2];
  const CExprItem* op = nullptr;
  IntegerOperator integerOperator = IntegerOperator::kNone;
  Position end = 0;
  bool endsStatement = false;  // a ";" follows: the expression is a statement's whole right side
};

// An expression of operands of the simple expression's kinds, or elements with one or two
// indexes that are plain variables or INTEGER literals, with binary operators between them,
// parentheses and the unary operators - ~ NOT (no calls): most conditions, arithmetic and
// element reads, of three operands or more or with an element, a parenthesis or a unary
// operator. Decoded once into postfix order; while running, with every variable operand a
// scalar and every element's variable an array of its indexes, the operators apply to the
// operands' values as the full evaluation applies them. Reading and applying have no effect
// but their result, so on any error nothing is kept and the full evaluation runs instead,
// giving the error at its own position. It pays the steps of its operands.
struct CScriptInterpreter::FlatExpression {
  static constexpr int kMaxOperands = 8;
  static_assert(kMaxOperands <= std::extent_v<decltype(ExpressionFrame::operandValues)>);
  static constexpr int kMaxItems = 3 * kMaxOperands;
  enum ItemKind : std::uint8_t { kOperand, kBinary, kNegate, kBitNot, kNot };
  struct Item {
    ItemKind kind = kOperand;
    std::uint8_t index = 0;  // the operand's, or the binary operator's in ops
  };
  DecodedKey key;
  int operands = 0;  // 0: not of this shape
  bool elements = false;  // some operand is an element
  CSymbol* symbols[kMaxOperands] = {};  // null where the operand is a literal
  CScriptValue literals[kMaxOperands];
  // An element operand's indexes (0: the operand is no element), each a term or two terms
  // under + - *, a term an INTEGER variable or literal.
  struct IndexTerm {
    CSymbol* symbol = nullptr;  // null: the literal
    std::int32_t literal = 0;

    [[gnu::always_inline]] bool Read(std::uint32_t& value) const {
      if (symbol == nullptr) {
        value = static_cast<std::uint32_t>(literal);
        return true;
      }
      const CScriptValue& variable = *symbol->value;
      if (variable.Type() != SV_INTEGER) return false;
      value = static_cast<std::uint32_t>(variable.GetInteger());
      return true;
    }
  };
  struct Index {
    IndexTerm terms[2];
    IntegerOperator op = IntegerOperator::kNone;  // kNone: one term
    // Most indexes are a term, or a term and a literal under + or -: then `offsetSymbol +
    // offset` (no symbol: the offset alone), found once, which one look at the type reads.
    bool offsetForm = false;
    const CSymbol* offsetSymbol = nullptr;
    std::uint32_t offset = 0;

    void FindOffsetForm() {
      const IndexTerm& first = terms[0];
      const IndexTerm& second = terms[1];
      const auto literal = [](const IndexTerm& term) {
        return term.symbol != nullptr ? 0u : static_cast<std::uint32_t>(term.literal);
      };
      offsetForm = true;
      if (op == IntegerOperator::kNone) {
        offsetSymbol = first.symbol;
        offset = literal(first);
      } else if (op != IntegerOperator::kMultiply && second.symbol == nullptr) {
        offsetSymbol = first.symbol;
        offset = op == IntegerOperator::kAdd ? literal(first) + literal(second)
                                             : literal(first) - literal(second);
      } else if (op == IntegerOperator::kAdd && first.symbol == nullptr) {
        offsetSymbol = second.symbol;
        offset = literal(first);
      } else {
        offsetForm = false;
      }
    }

    // The value now, with wrapping arithmetic as the general operators give it, when the
    // variables are INTEGERs.
    [[gnu::always_inline]] bool Value(std::uint32_t& value) const {
      if (offsetForm) {
        if (offsetSymbol == nullptr) {
          value = offset;
          return true;
        }
        const CScriptValue& variable = *offsetSymbol->value;
        if (variable.Type() != SV_INTEGER) return false;
        value = static_cast<std::uint32_t>(variable.GetInteger()) + offset;
        return true;
      }
      std::uint32_t left = 0, right = 0;
      if (!terms[0].Read(left)) return false;
      if (op == IntegerOperator::kNone) {
        value = left;
        return true;
      }
      if (!terms[1].Read(right)) return false;
      value = op == IntegerOperator::kAdd        ? left + right
              : op == IntegerOperator::kSubtract ? left - right
                                                 : left * right;
      return true;
    }
  };
  std::uint8_t indexCount[kMaxOperands] = {};
  Index indexes[kMaxOperands][2];
  Item postfix[kMaxItems];
  int items = 0;
  std::uint64_t steps = 0;  // the operands the full evaluation reads, parentheses and unary included
  const CExprItem* ops[kMaxOperands - 1] = {};
  IntegerOperator integerOps[kMaxOperands - 1] = {};
  Position end = 0;
  // With calls of general builtins among the operands (and no parenthesis or unary operator):
  // where each operand starts, and for a call operand its builtin's id (0: no call). Every
  // operand is then read, left to right, as the full evaluation reads it, before any operator
  // applies; a call is made only once its arguments have been placed.
  bool calls = false;
  Position operandAt[kMaxOperands] = {};
  std::int16_t callId[kMaxOperands] = {};  // kUserCall: a user FUNCTION's
  static constexpr std::int16_t kUserCall = -1;
  // A user FUNCTION may change any variable, so no operand is then read where it stands.
  bool userCalls = false;
  // Without calls: the operators chosen once for the operand types that the first evaluation
  // found (kNotTyped: not yet; kUntyped: some operand or step is not of the kinds that
  // ApplyRaw keeps, or an element is not an INTEGER or REAL). While every variable operand
  // still has its type, each step runs without looking at types but that one.
  enum Typing : std::uint8_t { kNotTyped, kTyped, kUntyped };
  Typing typing = kNotTyped;
  // The typed steps in running order, one dispatch each: an operator takes its right operand
  // in the same step where that operand is read just before it, a literal is held in the step
  // itself, and the last step stores the result.
  struct TypedStep {
    std::uint8_t code = 0;
    std::uint8_t operand = 0;  // an element's operand
    union {
      const CSymbol* symbol = nullptr;  // a variable's
      std::int32_t integer;             // an INTEGER literal's, a BOOL literal's as 0 or 1
      double real;
    };
  };
  TypedStep typedSteps[kMaxItems + 1];
  std::uint32_t resultType = 0;
  // An element operand's array type when it was typed: its pushes read the element in place
  // while the array still has it.
  std::uint32_t arrayTypes[kMaxOperands] = {};
  // With calls, when every call is of a scalar conversion (see ScalarConversionOf) on one
  // argument of the typed kinds: the typed steps, each call's argument's steps spliced in
  // before the conversion's own, an argument's elements in the slots after the operands. Apart
  // from `typing`, which only an expression without calls has.
  Typing callTyping = kNotTyped;
  bool callElements = false;     // some step reads an element
  std::uint8_t typedCalls = 0;   // the calls, each a handler that would run
  std::uint64_t callSteps = 0;   // the operands' steps and those of every argument's evaluation
  std::uint64_t callHandlers = 0;  // the builtin table's changes when the calls were typed
};

// A value of a typed flat expression as its steps hold it: a BOOL as the INTEGER 0 or 1.
union CScriptInterpreter::TypedSlot {
  std::int32_t integer;
  double real;
};

// What a loop's body block gives back when it has found its loop over after its last round
// (a WHILE's condition false, a FOR's variable past its end), the position then after the body.
inline constexpr error_t kRoundsOver = static_cast<error_t>(257);

// Moves an INTEGER FOR's variable on by its step; false where the loop ends there: a step of
// 0, a step past the INTEGER range, the end passed, or (error set) the store failed.
ZARN_HOT_INLINE bool NextIntegerRound(CScriptValue& variable, std::int64_t stepValue,
                                      std::int64_t endValue, error_t& error) {
  const std::int64_t next = std::int64_t{variable.GetInteger()} + stepValue;
  if (stepValue == 0 || next > std::numeric_limits<std::int32_t>::max() ||
      next < std::numeric_limits<std::int32_t>::min()) {
    return false;
  }
  if (variable.SetInteger(static_cast<std::int32_t>(next)) != 0) {
    error = ERR_MEMORY;
    return false;
  }
  return stepValue < 0 ? endValue <= next : next <= endValue;
}

// The stack room that the full evaluation's frames down to its operands take at most: with
// less left, it goes the full way and fails where it fails.
constexpr std::uintptr_t kFlatStackRoom = 64 * 1024;

// What the decoding of a flat expression has placed so far.
struct CScriptInterpreter::FlatDecoding {
  int operands = 0, operators = 0, items = 0, groups = 0;
  bool elements = false, shaped = false;  // shaped: a parenthesis or a unary operator
  std::uint64_t steps = 0;
  bool calls = false, userCalls = false;
};

// A statement `v := e;` with v a plain variable and e a simple expression, decoded like one:
// while running, with v and the operands scalars, it is performed without parsing again. Or
// `v := f(a, b);` with f a user FUNCTION and simple arguments, whose call then starts at once.
// Or, as a general assignment, `v := e;` with any right side, or `v[i] := e;` and
// `v[i][j] := e;` with simple indexes: the target is found and indexed without parsing, and
// the right side is evaluated as the full statement evaluates it.
struct CScriptInterpreter::SimpleAssignment {
  DecodedKey key;
  CSymbol* target = nullptr;  // null: not of this shape
  SimpleExpression expression;
  CSymbol* callee = nullptr;  // the FUNCTION of `v := f(...)`, else null
  Position call = 0;          // its "("
  Position end = 0;  // after the ";" and the line ends that follow it
  bool general = false;
  int indexCount = 0;
  SimpleExpression index[2];
  Position value = 0;  // the right side's first token
};

// The argument list of a user call, from its "(", when every argument is a simple expression:
// bound without parsing while running, without trace, with every operand a scalar.
struct CScriptInterpreter::SimpleCall {
  static constexpr int kMaxArguments = 4;
  DecodedKey key;
  int arguments = -1;  // -1: not of this shape
  SimpleExpression argument[kMaxArguments];
  // Most INTEGER arguments are a variable, a literal, or a variable and a literal under + or -:
  // then `symbol + offset` (no symbol: the offset alone), found once, which one look at the
  // variable's type reads as IntegerResult would compute it. `offsetForms`: every argument
  // has that form.
  struct IntegerForm {
    const CSymbol* symbol = nullptr;
    std::uint32_t offset = 0;
  };
  IntegerForm integer[kMaxArguments];
  bool offsetForms = false;
  Position end = 0;  // after the ")"
  std::uint64_t used = 0;  // when it was last found (see CallArgumentsAt)
};

// What a run only checks and found clean (see ExecuteChecked).
struct CScriptInterpreter::CheckedBody {
  DecodedKey key;
  const CScriptValue* result = nullptr;
  std::uint32_t resultType = 0;
  CheckedKind kind = kBody;
  std::uintptr_t stack = 0;  // the stack position it was checked at
  std::uint64_t steps = 0;
  Position end = 0;
};

// A body (a BEGIN..END block or one IF or WHILE statement) decoded into a tree of statements
// that runs without reading their keywords again: blocks as lists of their statements, IF and
// WHILE with the positions of their conditions and bodies and their conditions decoded,
// assignments with their decoded form, RETURN with its value decoded, and calls of user
// routines with the callee resolved. Positions that only reading the
// statements finds (where a condition or a body ends) are learnt from the first run that passes
// them: in one token generation a statement read without error always ends at the same token.
// Every node runs as the general statement would, step for step; a node that is not of a
// decoded kind now, or a tree that is no longer current, goes the general way.
struct CScriptInterpreter::StatementTree {
  // Of a size whose index takes one shift, each on whole cache lines.
  struct alignas(64) Node {
    enum Kind : std::uint8_t { kGeneral, kNone, kAssign, kCall, kIf, kWhile, kBlock, kReturn };
    // How a kAssign runs without anything else running: its simple right side by plain
    // scalar arithmetic, or its flat one by typed steps; or, into an element of an INTEGER or
    // REAL array (kElement), as StoreTyped stores it where that element is already made.
    enum Form : std::uint8_t { kOther, kSimple, kTyped, kElement };
    Kind kind = kGeneral;
    Form form = kOther;
    bool direct = false;  // kIf, kWhile: see Comparison
    Position start = 0;  // the first token; a block's BEGIN
    // kTyped, kElement: after the ";" and the line ends that follow the right side (0: no ";"
    // there).
    Position after = 0;
    int bodyNode = -1;  // kIf, kWhile: the body's node
    // kBlock: the WHILE whose body it is (-1: none), whose rounds then go on from the END of
    // one to the start of the next without leaving the block's run (see RunTreeBlock).
    int loop = -1;
    std::unique_ptr<SimpleAssignment> assignment;  // kAssign
    CSymbol* callee = nullptr;                     // kCall
    // kIf, kWhile: where the condition ended (0: not yet known) and the body after THEN or DO;
    // kBlock: its first statement.
    Position afterCondition = 0, body = 0;
    // kIf: where the body ended (0: not yet known), whether ELSE follows (`hasElse`), and its
    // body.
    Position afterBody = 0, elseBody = 0;
    int elseNode = -1;
    // kIf: the ELSE body is another IF; whether ELSE follows.
    bool elseIsIf = false, hasElse = false;
    // kIf: where a THEN passed over by its memo (skipped[0]) goes: to this level's end, which
    // has no ELSE; to an ELSE of another body, decoded; to the ELSE IF that starts there; or
    // kPassNone, not passed over so. Kept as the level's end and the memo are learnt.
    enum Pass : std::uint8_t { kPassNone, kPassToEnd, kPassToElse, kPassToElseIf };
    Pass pass = kPassNone;
    // kIf, kWhile: a condition that is a BOOL or INTEGER variable, or an INTEGER comparison of
    // a variable with a variable or an INTEGER literal (`left` null: not of these), its truth
    // for a less, equal and greater left side in bits 0, 1 and 2; `direct`: the THEN or DO
    // is known to follow it.
    struct Comparison {
      const CSymbol* left = nullptr;
      const CSymbol* right = nullptr;  // null: the literal, or a single operand (`single`)
      std::int32_t literal = 0;
      std::uint8_t truth = 0;
      bool single = false;
    };
    Comparison comparison;
    void DecodeComparison(const SimpleExpression& condition);
    // kIf, kWhile: a flat condition of terms joined left to right by AND or OR, each an INTEGER
    // or BOOL variable, or INTEGER operands under at most one arithmetic operator and then at
    // most one comparison; its truth found here as its typed steps give it, every term read.
    struct Decided {
      static constexpr int kMaxTerms = 4;
      // Each term as `left op right cmp compared`, an absent operator as `+ 0`, an absent
      // comparison as `<> 0`; each operand where its value is, a variable's or a literal's.
      struct Term {
        const CScriptValue* const* operands[3] = {};
        IntegerOperator arithmetic = IntegerOperator::kAdd;
        std::uint8_t truth = 0b101;  // the comparison's, as Comparison's
        bool logical = false;        // the term is its left operand alone, which may be a BOOL
        bool orJoined = true;        // joined to the terms before it by OR, else AND
      };
      Decided() = default;
      Decided(const Decided&) = delete;
      Decided& operator=(const Decided&) = delete;
      Term terms[kMaxTerms];
      int count = 0;
      CScriptValue literals[3 * kMaxTerms];
      const CScriptValue* literalValues[3 * kMaxTerms] = {};
      int literalCount = 0;
      bool Holds(bool& holds) const;  // false, nothing done: see RunTypedSteps
    };
    std::unique_ptr<Decided> decided;
    void DecodeDecided(const FlatExpression& condition);
    // The truth of the flat condition by its decided terms, else by its typed steps, which
    // apply (as TreeConditionAt finds them); false as TypedTruth.
    bool FlatHolds(const FlatExpression& condition, bool& holds) const;
    bool ComparisonHolds(bool& holds) const;  // false, nothing done: an operand's type differs
    void NoteSkipsAhead();
    // kBlock: its statements, the last one where the list ends (kNone), each with what its
    // node holds for running it, so that an assignment runs without reaching the node.
    struct Statement {
      int node = -1;
      Kind kind = kGeneral;
      Form form = kOther;
      Position start = 0, after = 0;
      SimpleAssignment* assignment = nullptr;
      FlatExpression* flat = nullptr;
      bool loops = false;  // the list's END, of a loop's body block (see RunTreeBlock)
    };
    std::vector<Statement> statements;
    // kIf, kWhile: the condition; kReturn: the value (null for a bare RETURN). The flat form
    // only where the simple one did not decode and the flat one did, without calls (a kReturn's
    // also with calls, where the simple one did not decode or stops at a call); for a
    // kAssign whose right side is no simple expression, that side's flat form where it
    // decoded without calls (into an element, where the node is kElement).
    std::unique_ptr<SimpleExpression> expression;
    std::unique_ptr<FlatExpression> flat;
    // What ExecuteChecked remembered as checked clean, passed over on the same terms: a body
    // it skips (kIf: THEN, ELSE; kWhile: its body), and the rest of its block after it when a
    // RETURN ran in it.
    struct Skipped {
      bool known = false;
      std::uint32_t resultType = 0;
      std::uintptr_t stack = 0;
      std::uint64_t steps = 0;
      Position end = 0;
    };
    Skipped skipped[3];
  };
  static_assert(sizeof(Node) == 256);
  // RunDecidedIf<true> (below), out of line.
  [[gnu::noinline]] static bool RunTermsIf(CScriptInterpreter& interpreter, StatementTree& tree,
                                           int node, Position& position, CSymbolTable* scope,
                                           CScriptValue* result);
  // The truth of the WHILE at `node` by its decided forms, its steps paid, as TreeConditionAt
  // finds it without the general way; false, nothing done, where those do not apply now.
  static bool LoopHolds(CScriptInterpreter& interpreter, const StatementTree& tree, int node,
                        bool& holds);
  // The IF at `node` of a block run by its decided levels alone (see StatementTrees.cpp): the
  // levels of comparisons inline in the block's loop, those with typed terms apart, whose
  // larger frame would cost the block's other statements more than the call saves.
  template <bool kTerms>
  ZARN_HOT_INLINE static bool RunDecidedIf(CScriptInterpreter& interpreter, StatementTree& tree,
                                           int node, Position& position, CSymbolTable* scope,
                                           CScriptValue* result);
  DecodedKey key;
  std::vector<Node> nodes;  // nodes[0] the root, once decoded
  int active = 0;           // runs of it in progress: it is not decoded anew meanwhile
  // The INTEGER FOR whose body the root block is, while RunIntegerFor runs a round of it: its
  // variable, step and end, and where the rounds stopped, the error they stopped with.
  struct Rounds {
    CScriptValue* variable = nullptr;
    std::int64_t step = 0, end = 0;
    error_t error = ERR_NONE;
  };
  Rounds* rounds = nullptr;
  [[gnu::noinline]] static error_t RunRounds(CScriptInterpreter& interpreter,
                                             StatementTree*& tree, Rounds& rounds,
                                             Position& position, CSymbolTable* scope,
                                             CScriptValue* result, bool& over);

  // Counts one run of the tree for as long as it lives.
  class Run {
   public:
    explicit Run(StatementTree& tree) : count_(tree.active) { ++count_; }
    ~Run() { --count_; }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

   private:
    int& count_;
  };
};

// The local scope of one call level. It stays from call to call: while the tokens are the same
// (the same token generation) and the next call at this level is of the same routine, the
// parameters and VAR locals are only reset to their declared shapes instead of being
// declared again, so a call allocates nothing for them.
struct CScriptInterpreter::CallFrame {
  struct Slot {
    CSymbol* symbol;
    std::uint32_t type, count, rowLength;  // the declared shape
    CScriptValue* own = nullptr;           // the symbol's own value while it is bound by reference
  };
  CSymbolTable local;
  // The declaration whose layout this is, valid in generation `generation` only (0: none).
  std::uint64_t generation = 0;
  Position declaration = 0;
  std::uint32_t byReference = 0;
  std::size_t parameters = 0;
  std::vector<Slot> slots;  // the parameters, then the VAR locals, in declaration order
  bool integerParameters = false;  // every parameter an INTEGER, by value or VAR
  bool arraySlots = false;         // some parameter or local declared an array
  bool anyBound = false;           // some VAR parameter bound in this call
  Position afterParameters = 0;
  bool hasReturnType = false;
  std::uint32_t returnType = 0, returnCount = 0, returnRowLength = 0;
  Position afterReturnType = 0;
  bool hasBody = false;
  // The whole layout is known: parameters, return type (of a FUNCTION) and body.
  bool learnt = false;
  // Of a learnt layout: every parameter an INTEGER and the body a block that does not start
  // with RETURN, which a call from a coded RETURN value may enter at once (see CallCoded).
  bool codedEntry = false;
  Position body = 0;  // the BEGIN of the body, after the VAR section
  // What the tokens there say: whether the body is a block, and one that starts with RETURN.
  bool bodyIsBlock = false, mayReturnSimple = false;
  // The body's tree, decoded in this frame's scope. Held by the frame rather than found in the
  // shared table: the frames of a recursion all run the same body, each in a scope of its own,
  // and there they would push each other's trees out (or, while running, find none).
  StatementTree bodyTree;
  // A FUNCTION body `BEGIN RETURN e; END;` with e simple, decoded in the local scope
  // (operands 0: the body is not of this shape), and the position after it.
  SimpleExpression simpleReturn;
  Position afterBody = 0;
  // Entries of the shared table of argument lists that calls of this level found last (see
  // BindIntegersAt); each holds only while its key does.
  SimpleCall* recentCalls[2] = {};
  // The compact code of the routine this frame last ran from it (see CodeOf).
  RoutineCode* code = nullptr;
  // The body of this layout was found not coded: it takes the tree while the layout lasts.
  bool uncoded = false;

  bool Holds(std::uint64_t tokens, Position at) const {
    return generation == tokens && declaration == at;
  }
  // Whether the whole layout of the routine declared at `at` is known.
  bool Learnt(std::uint64_t tokens, Position at) const { return learnt && Holds(tokens, at); }
  void Forget() {
    Unbind();
    generation = 0;
    slots.clear();
    local.Clear();
    hasReturnType = false;
    hasBody = false;
    learnt = false;
    codedEntry = false;
    simpleReturn.key.tokens = 0;
    uncoded = false;
    integerParameters = false;
    arraySlots = false;
  }
  // Records the entries of the local scope from `first` on as slots.
  void AddSlots(std::size_t first) {
    CTreeNode* walk = local.GetFirstPosition();
    for (std::size_t i = 0; walk != nullptr; ++i) {
      auto* symbol = static_cast<CSymbol*>(local.GetNext(walk));
      if (i < first) continue;
      const CScriptValue& value = *symbol->value;
      const CScriptValue* row = (value.Type() & SV_TWO_DIMENSIONS) ? value.Row(0) : nullptr;
      std::uint32_t rowLength = row != nullptr && !(row->Type() & SV_OPEN) ? row->Count() : 0;
      slots.push_back(Slot{symbol, value.Type(), value.Count(), rowLength});
      if (value.Type() & (SV_ARRAY_MASK | SV_TWO_DIMENSIONS)) arraySlots = true;
    }
  }
  // The slots from `first` up to `end` as freshly declared; false without memory.
  bool Reset(std::size_t first, std::size_t end) {
    for (std::size_t index = first; index < end; ++index) {
      Slot& slot = slots[index];
      if (!slot.symbol->value->Allocate(slot.type, slot.count, slot.rowLength)) return false;
    }
    return true;
  }
  bool Reset() { return Reset(0, slots.size()); }
  // A VAR parameter bound to the caller's variable until the call ends.
  void Bind(std::size_t index, CScriptValue* bound) {
    Slot& slot = slots[index];
    if (slot.own == nullptr) slot.own = slot.symbol->value;
    slot.symbol->value = bound;
    slot.symbol->owns = 0;
    anyBound = true;
  }
  // After the call: the caller's variables are let go and no large payload lingers.
  void Unbind() {
    // Only VAR parameters are ever bound, and only slots declared arrays hold large payloads.
    if (!anyBound && !arraySlots) return;
    anyBound = false;
    for (Slot& slot : slots) {
      if (slot.own != nullptr) {
        slot.symbol->value = slot.own;
        slot.symbol->owns = 1;
        slot.own = nullptr;
      }
      if (slot.symbol->value->Type() & (SV_ARRAY_MASK | SV_TWO_DIMENSIONS)) {
        slot.symbol->value->Release();
      }
    }
  }
};

// A routine's body decoded once into a code of its own, kept with the routine (by its
// declaration) rather than with a call level: the statements of its block with their
// operands resolved (a parameter's or local's slot in the frame, a global, a literal), IF
// levels with their bodies, and RETURN values, among them sums of calls of user FUNCTIONs
// that run from their own codes without the general call's frames. Every statement runs as
// the tree runs it, step for step, with its errors at the same positions; a statement whose
// operands are not of the types decoded now runs as the general statement before anything of
// it has run. A body with anything else is not coded (`usable` false) and takes the tree.
struct CScriptInterpreter::RoutineCode {
  struct Operand {
    enum Kind : std::uint8_t { kSlot, kGlobal, kLiteral };
    Kind kind = kLiteral;
    std::uint16_t slot = 0;
    CSymbol* global = nullptr;
    CScriptValue literal;
  };
  // One operand, or two with an operator, as a SimpleExpression.
  struct Expression {
    int operands = 0;
    Operand operand[2];
    const CExprItem* op = nullptr;
    IntegerOperator integerOperator = IntegerOperator::kNone;
    Position end = 0;
  };
  // A call of a user FUNCTION among the operands of a RETURN value.
  struct Call {
    CSymbol* callee = nullptr;
    int arguments = 0;
    Expression argument[SimpleCall::kMaxArguments];
    // Where every argument is an operand (`bare`: none, a literal's offset alone) plus an
    // INTEGER offset, as SimpleCall::IntegerForm: each read by one look at its type.
    bool offsetForms = false;
    bool bare[SimpleCall::kMaxArguments] = {};
    std::uint32_t offset[SimpleCall::kMaxArguments] = {};
    Position end = 0;  // after the ")"
    RoutineCode* code = nullptr;  // the callee's, once looked up
  };
  // What a check found clean, on the terms of StatementTree::Node::Skipped.
  struct Memo {
    bool known = false;
    std::uint32_t resultType = 0;
    std::uintptr_t stack = 0;
    std::uint64_t steps = 0;
    Position end = 0;
  };
  struct Statement {
    enum Kind : std::uint8_t { kAssign, kIf, kReturn, kReturnCalls };
    Kind kind = kAssign;
    Position start = 0;
    Position after = 0;  // after the statement, where its tokens end
    Operand target;      // kAssign
    Expression value;    // kAssign's right side, kIf's condition, kReturn's value
    // kIf: a comparison of two INTEGER operands, its truth for a less, equal and greater left
    // side in bits 0, 1 and 2 (0: of another kind).
    std::uint8_t truth = 0;
    // kIf: the THEN body's statement and position, where it ends, and the ELSE's (-1: none).
    int thenStatement = -1, elseStatement = -1;
    Position body = 0, thenEnd = 0, elseBody = 0;
    Memo skipped[2];  // the THEN passed over, the ELSE of a THEN that ran
    // kReturnCalls: the flat value (its operators and positions) and each operand's call
    // (-1: an operand read as EvaluateOperand reads it).
    std::unique_ptr<FlatExpression> flat;
    int call[FlatExpression::kMaxOperands] = {};
    // A top-level statement in whose run a RETURN ran: the rest of the block checked.
    Memo rest;
  };
  DecodedKey key;  // position: the declaration; scope: none
  bool usable = false;
  int active = 0;  // runs in progress: it is not replaced meanwhile
  std::vector<Statement> statements;
  std::vector<int> list;  // the block's statements in order
  std::vector<Call> calls;
  Position first = 0;     // the block's first statement
  Position endStart = 0;  // its END
  Position afterEnd = 0;  // after END and its ";"
  // Everything the decoding resolved, to tell whether a decoding anew gives the same code.
  std::vector<std::uintptr_t> fingerprint;
};

// One level of user call: takes the frame of its level and gives it back when the call ends.
class CScriptInterpreter::CallLevel {
 public:
  [[gnu::always_inline]] explicit CallLevel(CScriptInterpreter& interpreter)
      : interpreter_(interpreter) {
    auto& frames = interpreter.callFrames_;
    if (interpreter.callDepth_ == frames.size()) [[unlikely]] AddFrame(frames);
    frame_ = frames[interpreter.callDepth_++].get();
  }
  ~CallLevel() {
    frame_->Unbind();
    --interpreter_.callDepth_;
  }
  CallLevel(const CallLevel&) = delete;
  CallLevel& operator=(const CallLevel&) = delete;
  CallFrame& Frame() const { return *frame_; }

 private:
  [[gnu::noinline]] static void AddFrame(std::vector<std::unique_ptr<CallFrame>>& frames) {
    frames.push_back(std::make_unique<CallFrame>());
  }

  CScriptInterpreter& interpreter_;
  CallFrame* frame_;
};

// The argument list of one level of builtin call, from the interpreter's lists, whose argument
// values are kept from call to call so that a call allocates none in steady state. Every kind
// of operand gives an argument its type anew, so what it held before does not matter; it is
// left empty of arrays and dates, so no large payload lingers.
class CScriptInterpreter::ArgumentLevel {
 public:
  explicit ArgumentLevel(CScriptInterpreter& interpreter) : interpreter_(interpreter) {
    auto& levels = interpreter.argumentLevels_;
    if (interpreter.argumentDepth_ == levels.size()) [[unlikely]] AddLevel(levels);
    lists_ = levels[interpreter.argumentDepth_++].get();
  }
  // The values stay in the list for the next call at this level, large payloads let go.
  ~ArgumentLevel() {
    for (std::unique_ptr<CScriptValue>& argument : lists_->arguments) {
      if (argument == nullptr) continue;
      if (argument->Type() & (SV_ARRAY_MASK | SV_TWO_DIMENSIONS | SV_DATE)) argument->Release();
    }
    --interpreter_.argumentDepth_;
  }
  ArgumentLevel(const ArgumentLevel&) = delete;
  ArgumentLevel& operator=(const ArgumentLevel&) = delete;
  CArgList& Arguments() const { return lists_->arguments; }
  // The value of argument `index`, the list holding those before it: the one an earlier call
  // at this level left there, or a spare one.
  CScriptValue& Argument(std::size_t index) const {
    CArgList& arguments = lists_->arguments;
    if (index == arguments.size()) arguments.push_back(Spare());
    std::unique_ptr<CScriptValue>& argument = arguments[index];
    if (argument == nullptr) argument = std::make_unique<CScriptValue>();
    return *argument;
  }
  // Ends the list after `count` arguments; the values after them are kept aside.
  void EndAt(std::size_t count) const {
    CArgList& arguments = lists_->arguments;
    while (arguments.size() > count) {
      lists_->spare.push_back(std::move(arguments.back()));
      arguments.pop_back();
    }
  }

 private:
  [[gnu::noinline]] static void AddLevel(std::vector<std::unique_ptr<ArgumentLists>>& levels) {
    levels.push_back(std::make_unique<ArgumentLists>());
  }
  std::unique_ptr<CScriptValue> Spare() const {
    if (lists_->spare.empty()) return std::make_unique<CScriptValue>();
    std::unique_ptr<CScriptValue> argument = std::move(lists_->spare.back());
    lists_->spare.pop_back();
    return argument;
  }

  CScriptInterpreter& interpreter_;
  ArgumentLists* lists_;
};

// What one run owns: its source record and the ids it declared in the global scope, so that
// nested runs of one program each drop exactly their own.
struct CScriptInterpreter::RunRecord {
  CScriptSource* source = nullptr;
  std::vector<int> declared;
};

// Saves the check-mode counter, the current program and the current run, and puts them back.
// Tokens and declarations change only inside runs, so the token generation moves at both ends.
// A run is nobody's command: while it lasts the system asks no question of its own.
class CScriptInterpreter::RunState {
 public:
  explicit RunState(CScriptInterpreter& interpreter)
      : interpreter_(interpreter),
        checkMode_(interpreter.checkMode_),
        program_(interpreter.program_),
        run_(interpreter.run_),
        observer_(run_ == nullptr ? interpreter.runObserver_ : nullptr) {
    ++interpreter.tokenGeneration_;
    if (observer_ != nullptr) observer_->RunBegins();
  }
  ~RunState() {
    ++interpreter_.tokenGeneration_;
    interpreter_.checkMode_ = checkMode_;
    interpreter_.program_ = program_;
    interpreter_.run_ = run_;
    if (observer_ != nullptr) observer_->RunEnded();
  }
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

 private:
  CScriptInterpreter& interpreter_;
  int checkMode_;
  CScriptProgram* program_;
  RunRecord* run_;
  // Set for an outermost run only.
  IScriptRunObserver* observer_;
  CUnattendedScope unattended_;
  CScriptRunScope counted_;
};

// --- Small routines of the hot paths, inline so that every statement and operand does not pay
// for calls.

inline bool CScriptInterpreter::OutOfRoom() {
  if (stepsLeft_ == 0) return true;
  --stepsLeft_;
  return StackPosition() < stackLimit_;
}

inline void CScriptInterpreter::SkipLineMarkers(Position& position) {
  while (IsLineMarkerAt(position)) position += 2;
}

inline error_t CScriptInterpreter::ExpectTerminator(Position& position) {
  if (Byte(position) != ';') return ERR_EXPECTED_TERMINATOR;
  ++position;
  SkipLineMarkers(position);
  return ERR_NONE;
}

// The first operator of the table whose first character is the byte here and whose second
// character, if it has one, is the next byte; or AND, OR.
inline const CExprItem* CScriptInterpreter::OperatorAt(Position position) const {
  std::uint8_t first = Byte(position);
  if (first >= 32) {
    const auto& candidates = operatorsByByte_[first];
    if (candidates.empty()) return nullptr;
    std::uint8_t second = Byte(position + 1);
    for (const CExprItem* op : candidates) {
      if (op->characters[1] == 0 || static_cast<std::uint8_t>(op->characters[1]) == second) {
        return op;
      }
    }
    return nullptr;
  }
  int id = 0;
  if (!IdentifierAt(position, id)) return nullptr;
  if (id == KW_AND) return keywordOperators_[0];
  if (id == KW_OR) return keywordOperators_[1];
  return nullptr;
}

// The scalar variable `id` at position when it is read as it stands (no index, no property, no
// call), only while running; else null.
inline const CScriptValue* CScriptInterpreter::PlainVariableAt(Position position, int id,
                                                               CSymbolTable* scope) const {
  if (IsCheckMode()) return nullptr;
  std::uint8_t after = Byte(position + 2);
  if (after == '[' || after == '.') return nullptr;
  CSymbol* symbol = LookupSymbol(id, scope);
  if (symbol == nullptr) return nullptr;
  std::uint32_t type = symbol->value->Type();
  return (type & SV_SCALAR_MASK) != 0 && (type & ~SV_SCALAR_MASK) == 0 ? symbol->value : nullptr;
}

// Such a variable when it also ends the expression.
inline const CScriptValue* CScriptInterpreter::LastPlainVariableAt(Position position,
                                                            CSymbolTable* scope) const {
  int id = 0;
  if (!IdentifierAt(position, id) || id <= kLastReservedId) return nullptr;
  if (OperatorAt(position + 2) != nullptr) return nullptr;
  return PlainVariableAt(position, id, scope);
}

// The shape test of check mode: an unknown value passes. The shapes of arrays may change within
// a run (open rows, rebound parameters), so a check that compares them is not remembered.
inline bool CScriptInterpreter::ShapesMatch(const CScriptValue& a, const CScriptValue& b) {
  if ((a.Type() | b.Type()) & (SV_ARRAY_MASK | SV_TWO_DIMENSIONS)) ++unstableReads_;
  return a.IsUnknown() || b.IsUnknown() || a.SameShape(b);
}

// A check reads the shapes of the variables in scope, fixed by their declarations; a VAR
// parameter's shape is its caller's variable's, which may differ from call to call.
ZARN_HOT_INLINE bool CScriptInterpreter::MayRememberCheck(
    const CSymbolTable* scope) const {
  if (scope == nullptr) return true;  // the global scope
  if (callDepth_ == 0) return false;
  const CallFrame& frame = *callFrames_[callDepth_ - 1];
  return &frame.local == scope && frame.byReference == 0;
}

inline bool IsPlainScalar(std::uint32_t type) {
  return (type & SV_SCALAR_MASK) != 0 && (type & ~SV_SCALAR_MASK) == 0;
}

inline std::size_t CScriptInterpreter::SlotOf(Position position, const CSymbolTable* scope) {
  const std::size_t hash = position * 2654435761u ^
                           static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(scope) >> 4);
  return hash & (kSimpleExpressionSlots - 1);
}

inline bool CScriptInterpreter::IsCurrent(const DecodedKey& key, Position position,
                                          const CSymbolTable* scope) const {
  return key.position == position && key.scope == scope && key.tokens == tokenGeneration_ &&
         key.scopes == CSymbolTable::ChangeCount();
}

inline void CScriptInterpreter::Stamp(DecodedKey& key, Position position,
                                      const CSymbolTable* scope) const {
  key.position = position;
  key.scope = scope;
  key.tokens = tokenGeneration_;
  key.scopes = CSymbolTable::ChangeCount();
}

// The entry of `table` for position and scope, decoded anew unless it is current.
template <class Entry>
inline Entry& CScriptInterpreter::DecodedAt(Entry* table, Position position,
                                            CSymbolTable* scope) {
  Entry& entry = table[SlotOf(position, scope)];
  if (!IsCurrent(entry.key, position, scope)) Decode(position, scope, entry);
  return entry;
}

// The decoded argument list of the call whose "(" is at `open` in scope, in one of the two
// entries of its set, the one found least lately taking a new list: the calls of a recursion,
// whose scopes differ level by level, seldom push each other out.
inline CScriptInterpreter::SimpleCall& CScriptInterpreter::CallArgumentsAt(Position open,
                                                                          CSymbolTable* scope) {
  SimpleCall* set = &simpleCalls_[SlotOf(open, scope) & ~std::size_t{1}];
  SimpleCall* entry = IsCurrent(set[0].key, open, scope)   ? &set[0]
                      : IsCurrent(set[1].key, open, scope) ? &set[1]
                                                           : nullptr;
  if (entry == nullptr) {
    entry = set[0].used <= set[1].used ? &set[0] : &set[1];
    Decode(open, scope, *entry);
    entry->used = ++callArgumentsClock_;
  } else if (entry->used != callArgumentsClock_) {
    entry->used = ++callArgumentsClock_;
  }
  return *entry;
}

inline bool CScriptInterpreter::EvaluateFlat(Position& position, CScriptValue& result,
                                             CSymbolTable* scope, error_t& error) {
  FlatExpression& entry = DecodedAt(flatExpressions_.get(), position, scope);
  // Calls go straight to their evaluation: the frame of the evaluation without them would
  // otherwise stay on the stack through every level of a recursion.
  if (entry.calls) {
    if (entry.callTyping != FlatExpression::kUntyped && !entry.userCalls &&
        EvaluateTypedCalls(entry, position, result, scope)) {
      error = ERR_NONE;
      return true;
    }
    error = EvaluateWithCalls(position, entry, result, scope);
    return true;
  }
  return EvaluateFlat(entry, position, result, scope, error);
}

inline bool CScriptInterpreter::EvaluateSimple(Position& position, CScriptValue& result,
                                               CSymbolTable* scope, error_t& error) {
  if (IsCheckMode()) return false;
  const SimpleExpression& entry = DecodedAt(simpleExpressions_.get(), position, scope);
  if (!ComputeSimple(entry, result, error)) {
    // A name before "(" is a call, which only the flat form can hold.
    if (entry.operands == 0 || Byte(entry.end) == '(') {
      return EvaluateFlat(position, result, scope, error);
    }
    if (!ComputeData(entry, result, error)) return false;
  }
  position = entry.end;
  return true;
}

inline const CScriptValue& CScriptInterpreter::SimpleOperand(const SimpleExpression& entry,
                                                             int index) {
  return entry.symbols[index] ? *entry.symbols[index]->value : entry.literals[index];
}

// Whether every operand of a decoded simple expression is a scalar now.
inline bool CScriptInterpreter::OperandsAreScalars(const SimpleExpression& entry) {
  if (!IsPlainScalar(SimpleOperand(entry, 0).Type())) return false;
  return entry.operands == 1 || IsPlainScalar(SimpleOperand(entry, 1).Type());
}

// What the operator gives for two INTEGERs, as the general operator gives it (wrapping
// arithmetic, a remainder of 0 by -1, BOOL comparisons): an INTEGER or a truth (0 or 1) in
// value, or kNone, with nothing done, for no operator and for a remainder by 0, whose error the
// general operator gives. Kept inline in the evaluators' loops, where a call costs as much as
// the operator.
enum class IntegerOutcome : std::uint8_t { kNone, kInteger, kBool };
ZARN_HOT_INLINE IntegerOutcome IntegerOperation(IntegerOperator op, std::int32_t a,
                                                              std::int32_t b,
                                                              std::int32_t& value) {
  const auto ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
  bool truth = false;
  switch (op) {
    case IntegerOperator::kAdd: value = static_cast<std::int32_t>(ua + ub); break;
    case IntegerOperator::kSubtract: value = static_cast<std::int32_t>(ua - ub); break;
    case IntegerOperator::kMultiply: value = static_cast<std::int32_t>(ua * ub); break;
    case IntegerOperator::kModulus:
      if (b == 0) return IntegerOutcome::kNone;
      value = b == -1 ? 0 : a % b;
      break;
    case IntegerOperator::kLess: truth = a < b; goto boolean;
    case IntegerOperator::kGreater: truth = a > b; goto boolean;
    case IntegerOperator::kLessOrEqual: truth = a <= b; goto boolean;
    case IntegerOperator::kGreaterOrEqual: truth = a >= b; goto boolean;
    case IntegerOperator::kEqual: truth = a == b; goto boolean;
    case IntegerOperator::kNotEqual: truth = a != b; goto boolean;
    case IntegerOperator::kAnd: truth = a != 0 && b != 0; goto boolean;
    case IntegerOperator::kOr: truth = a != 0 || b != 0; goto boolean;
    default: return IntegerOutcome::kNone;
  }
  return IntegerOutcome::kInteger;
boolean:
  value = truth ? 1 : 0;
  return IntegerOutcome::kBool;
}

ZARN_HOT_INLINE bool ApplyIntegerOperator(IntegerOperator op, std::int32_t a,
                                                        std::int32_t b, CScriptValue& result) {
  std::int32_t value = 0;
  switch (IntegerOperation(op, a, b, value)) {
    case IntegerOutcome::kInteger: result.SetInteger(value); return true;
    case IntegerOutcome::kBool: result.SetBool(value != 0); return true;
    default: return false;
  }
}

// One level more of a depth for as long as it lives, however it ends: an expression's frame
// or a coded call's level.
class DepthScope {
 public:
  explicit DepthScope(std::size_t& depth) : depth_(depth) { ++depth_; }
  ~DepthScope() { --depth_; }
  DepthScope(const DepthScope&) = delete;
  DepthScope& operator=(const DepthScope&) = delete;

 private:
  std::size_t& depth_;
};

// A comparison's truth for a less, equal and greater left side in bits 0, 1 and 2; 0 for an
// operator that is no comparison.
inline std::uint8_t ComparisonTruth(IntegerOperator op) {
  switch (op) {
    case IntegerOperator::kLess: return 0b001;
    case IntegerOperator::kEqual: return 0b010;
    case IntegerOperator::kLessOrEqual: return 0b011;
    case IntegerOperator::kGreater: return 0b100;
    case IntegerOperator::kNotEqual: return 0b101;
    case IntegerOperator::kGreaterOrEqual: return 0b110;
    default: return 0;
  }
}

// The INTEGER quotient as the general operator gives it (INT_MIN / -1 wraps); false for a
// divisor of 0, whose error the general operator gives. Apart from IntegerOperation, whose
// switch the loops' tight rounds inline.
inline bool DecodedQuotient(std::int32_t a, std::int32_t b, std::int32_t& value) {
  if (b == 0) return false;
  value = b == -1 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a)) : a / b;
  return true;
}

// `variable := left`, or `variable := left op right` with `right()` the second operand, where
// the variable is an INTEGER, REAL or BOOL now and the value of that type by the INTEGER or
// REAL arithmetic or comparison, as AssignDecoded performs it; false, with nothing done,
// otherwise.
template <class Right>
ZARN_HOT_INLINE bool AssignScalarValue(CScriptValue& variable, int operands,
                                       const CScriptValue& left, IntegerOperator op,
                                       Right right) {
  const std::uint32_t type = variable.Type();
  const std::uint32_t operandType = left.Type();
  // The value, stored in one place: an INTEGER, or a BOOL as 0 or 1, or a REAL.
  std::int32_t integer = 0;
  double real = 0.0;
  if (operands == 1) {
    if (operandType != type) return false;
    switch (type) {
      case SV_INTEGER: integer = left.GetInteger(); break;
      case SV_REAL: real = left.GetReal(); break;
      case SV_BOOL: integer = left.GetBool() ? 1 : 0; break;
      default: return false;
    }
  } else {
    const CScriptValue& second = right();
    if (second.Type() != operandType) return false;
    if (operandType == SV_INTEGER) {
      // The commonest operator ahead of the switch, whose indirect jump a loop's bodies of
      // other operators would share.
      IntegerOutcome outcome = IntegerOutcome::kInteger;
      if (op == IntegerOperator::kAdd) {
        integer = static_cast<std::int32_t>(static_cast<std::uint32_t>(left.GetInteger()) +
                                            static_cast<std::uint32_t>(second.GetInteger()));
      } else {
        outcome = IntegerOperation(op, left.GetInteger(), second.GetInteger(), integer);
      }
      if (outcome == IntegerOutcome::kNone && op == IntegerOperator::kDivide &&
          DecodedQuotient(left.GetInteger(), second.GetInteger(), integer)) {
        outcome = IntegerOutcome::kInteger;
      }
      if (outcome != (type == SV_INTEGER ? IntegerOutcome::kInteger : IntegerOutcome::kBool) ||
          (type != SV_INTEGER && type != SV_BOOL)) {
        return false;
      }
    } else if (operandType == SV_REAL) {
      // As ApplyRealOperator gives it: the arithmetic a REAL, the comparisons a BOOL.
      const double a = left.GetReal(), b = second.GetReal();
      bool truth = false, arithmetic = false;
      switch (op) {
        case IntegerOperator::kAdd: real = a + b; arithmetic = true; break;
        case IntegerOperator::kSubtract: real = a - b; arithmetic = true; break;
        case IntegerOperator::kMultiply: real = a * b; arithmetic = true; break;
        case IntegerOperator::kDivide:
          if (b == 0.0) return false;
          real = a / b;
          arithmetic = true;
          break;
        case IntegerOperator::kLess: truth = a < b; break;
        case IntegerOperator::kGreater: truth = a > b; break;
        case IntegerOperator::kLessOrEqual: truth = a <= b; break;
        case IntegerOperator::kGreaterOrEqual: truth = a >= b; break;
        case IntegerOperator::kEqual: truth = a == b; break;
        case IntegerOperator::kNotEqual: truth = a != b; break;
        default: return false;
      }
      if (type != (arithmetic ? SV_REAL : SV_BOOL)) return false;
      integer = truth ? 1 : 0;
    } else {
      return false;
    }
  }
  variable.SetPlainScalar(type, integer, real);
  return true;
}

// What + - * / and the comparisons give for two REAL scalars, as the general operators give
// it; false for the other operators and for a quotient by 0, which go the general way.
inline bool ApplyRealOperator(IntegerOperator op, double a, double b, CScriptValue& result) {
  switch (op) {
    case IntegerOperator::kAdd: result.SetReal(a + b); return true;
    case IntegerOperator::kSubtract: result.SetReal(a - b); return true;
    case IntegerOperator::kMultiply: result.SetReal(a * b); return true;
    case IntegerOperator::kDivide:
      if (b == 0.0) return false;
      result.SetReal(a / b);
      return true;
    case IntegerOperator::kLess: result.SetBool(a < b); return true;
    case IntegerOperator::kGreater: result.SetBool(a > b); return true;
    case IntegerOperator::kLessOrEqual: result.SetBool(a <= b); return true;
    case IntegerOperator::kGreaterOrEqual: result.SetBool(a >= b); return true;
    case IntegerOperator::kEqual: result.SetBool(a == b); return true;
    case IntegerOperator::kNotEqual: result.SetBool(a != b); return true;
    default: return false;
  }
}

// The value of a decoded simple expression, or false (nothing done) when an operand is no
// scalar now.
inline bool CScriptInterpreter::ComputeSimple(const SimpleExpression& entry,
                                              CScriptValue& result, error_t& error) {
  if (entry.operands == 0) return false;
  const CScriptValue& left = SimpleOperand(entry, 0);
  if (entry.operands == 1) {
    if (!IsPlainScalar(left.Type())) return false;
    error = static_cast<error_t>(result.Copy(left));
    return true;
  }
  const CScriptValue& right = SimpleOperand(entry, 1);
  if (left.Type() == SV_INTEGER && right.Type() == SV_INTEGER &&
      ApplyIntegerOperator(entry.integerOperator, left.GetInteger(), right.GetInteger(), result)) {
    error = ERR_NONE;
    return true;
  }
  if (left.Type() == SV_REAL && right.Type() == SV_REAL &&
      ApplyRealOperator(entry.integerOperator, left.GetReal(), right.GetReal(), result)) {
    error = ERR_NONE;
    return true;
  }
  if (!IsPlainScalar(left.Type()) || !IsPlainScalar(right.Type())) return false;
  error = static_cast<error_t>(result.Copy(left));
  if (error == ERR_NONE) error = static_cast<error_t>(entry.op->operation(result, right, false));
  return true;
}

// The INTEGER a decoded simple expression gives now, when it gives one by plain integer
// arithmetic (an INTEGER operand, or two with + - * or %).
inline bool CScriptInterpreter::IntegerResult(const SimpleExpression& entry,
                                              std::int32_t& value) {
  const CScriptValue& left = SimpleOperand(entry, 0);
  if (left.Type() != SV_INTEGER) return false;
  if (entry.operands == 1) {
    value = left.GetInteger();
    return true;
  }
  const CScriptValue& right = SimpleOperand(entry, 1);
  if (right.Type() != SV_INTEGER) return false;
  return IntegerOperation(entry.integerOperator, left.GetInteger(), right.GetInteger(), value) ==
         IntegerOutcome::kInteger;
}

// `v := e;` at position (its first token), performed as the full statement would perform it;
// false, with nothing done, when it is not of that shape now.
inline bool CScriptInterpreter::AssignSimple(Position& position, CSymbolTable* scope,
                                             error_t& error) {
  if (IsCheckMode()) return false;
  return AssignDecoded(position, DecodedAt(simpleAssignments_.get(), position, scope), scope,
                       error);
}

// A decoded assignment, performed as AssignSimple performs it.
inline bool CScriptInterpreter::AssignDecoded(Position& position, const SimpleAssignment& entry,
                                              CSymbolTable* scope, error_t& error) {
  if (entry.target == nullptr) return false;
  if (entry.general) return AssignGeneral(position, entry, scope, error);
  if (entry.callee != nullptr) return AssignCall(position, entry, scope, error);
  CScriptValue& variable = *entry.target->value;
  if (!IsPlainScalar(variable.Type())) return false;
  if (std::int32_t integer = 0;
      variable.Type() == SV_INTEGER && IntegerResult(entry.expression, integer)) {
    variable.SetInteger(integer);
    error = ERR_NONE;
    position = entry.end;
    return true;
  }
  // Computed aside: an operand may be the variable itself.
  CScriptValue& value = assignedValue_;
  if (!ComputeSimple(entry.expression, value, error)) return false;
  if (error == ERR_NONE) {
    if (value.Type() != variable.Type()) {
      error = ERR_TYPE_MISMATCH;
    } else {
      variable = std::move(value);
    }
  }
  value.Release();
  // Where the full statement stops: after the expression on an error, else past the ";".
  position = error == ERR_NONE ? entry.end : entry.expression.end;
  return true;
}

// The store of a whole variable by an assignment: the value is scratch, so when the shapes
// match (for scalars: the types) its payload moves in.
inline error_t StoreWhole(CScriptValue& variable, CScriptValue& value) {
  const std::uint32_t type = variable.Type();
  const bool sameScalar = type == value.Type() && (type & ~SV_SCALAR_MASK) == 0;
  if (sameScalar || variable.SameShape(value)) {
    variable = std::move(value);
    return ERR_NONE;
  }
  return static_cast<error_t>(variable.Assign(value));
}

inline error_t CScriptInterpreter::CopyScalar(const CScriptValue& variable, CScriptValue& value) {
  // INTEGER, the most common scalar, by its payload; the rest by the value's own copy.
  int error = variable.Type() == SV_INTEGER ? value.SetInteger(variable.GetInteger())
                                            : value.Copy(variable);
  return static_cast<error_t>(error);
}

// A typed right side of the variable's type is computed into the variable itself: every
// operand is read before the result is written, and the full store would move it in. False,
// with nothing done, where the flat expression (decoded for the right side) is not such a one now.
ZARN_HOT_INLINE bool CScriptInterpreter::AssignTyped(FlatExpression& flat,
                                                                   CScriptValue& variable,
                                                                   Position& position,
                                                                   error_t& error) {
  if (flat.operands == 0 || flat.calls) return false;
  if (flat.typing == FlatExpression::kNotTyped) TypeFlat(flat);
  if (flat.typing != FlatExpression::kTyped || flat.resultType != variable.Type() ||
      stepsLeft_ < flat.steps || StackPosition() < stackLimit_ + kFlatStackRoom ||
      !EvaluateTyped(flat, variable)) {
    return false;
  }
  stepsLeft_ -= flat.steps;
  Position at = flat.end;
  error = ExpectTerminator(at);
  position = at;
  return true;
}

// The bodies worth a tree: a block, a statement that nests others, or a call, whose callee the
// tree resolves once. A single assignment is decoded as it stands (and a FOR runs such a body
// its own way).
inline bool CScriptInterpreter::RunsAsTree(Position position) const {
  int id = 0;
  if (!IdentifierAt(position, id)) return false;
  if (id > kLastReservedId) return Byte(position + 2) == '(';
  return id == KW_BEGIN || id == KW_IF || id == KW_WHILE;
}

// A loop's body, as ExecuteBody runs it, by the tree the loop's last round found while that
// tree is still the one TreeAt would find. `treeBody`: RunsAsTree of the body, whose tokens
// stay while the loop runs them.
ZARN_HOT_INLINE error_t CScriptInterpreter::RunLoopBody(
    Position& position, bool treeBody, StatementTree*& tree, CSymbolTable* scope,
    CScriptValue* result) {
  if (!treeBody || checkMode_ != 0) return ExecuteBodyAsRead(position, scope, result);
  if (tree == nullptr || !IsCurrent(tree->key, position, scope)) {
    tree = TreeAt(position, scope);
    if (tree == nullptr) return ExecuteBodyAsRead(position, scope, result);
  }
  // As RunTree, without the call for each round.
  if (tree->nodes.empty() || tree->nodes[0].kind != StatementTree::Node::kBlock) {
    return RunTree(*tree, position, scope, result);
  }
  const StatementTree::Run run(*tree);
  return RunTreeBlock(*tree, 0, position, scope, result);
}

}  // namespace zarn
