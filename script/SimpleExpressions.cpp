// Decoding of simple expressions: one or two operands, each a plain variable or a literal,
// with at most one binary operator, remembered by token position and scope so that loops and
// calls evaluate them without parsing them again (see SimpleExpression); and of what is built
// from them: assignments, argument lists, and bodies that only return one.
#include "script/InterpreterInternals.h"

#include <iterator>
#include <memory>
#include <type_traits>

#include "script/GeneralBuiltinsConversions.h"

namespace zarn {

namespace {

IntegerOperator IntegerOperatorOf(const CExprItem& op) {
  if (op.kind == CExprItem::kKeywordOperator) {
    if (op.keywordId == KW_AND) return IntegerOperator::kAnd;
    return op.keywordId == KW_OR ? IntegerOperator::kOr : IntegerOperator::kNone;
  }
  if (op.kind != CExprItem::kCharacterOperator) return IntegerOperator::kNone;
  const char first = op.characters[0], second = op.characters[1];
  switch (first) {
    case '+': return IntegerOperator::kAdd;
    case '-': return IntegerOperator::kSubtract;
    case '*': return IntegerOperator::kMultiply;
    case '%': return IntegerOperator::kModulus;
    case '/': return second == 0 ? IntegerOperator::kDivide : IntegerOperator::kNone;
    case '=': return IntegerOperator::kEqual;
    case '<':
      if (second == 0) return IntegerOperator::kLess;
      if (second == '=') return IntegerOperator::kLessOrEqual;
      return second == '>' ? IntegerOperator::kNotEqual : IntegerOperator::kNone;
    case '>':
      if (second == 0) return IntegerOperator::kGreater;
      return second == '=' ? IntegerOperator::kGreaterOrEqual : IntegerOperator::kNone;
    default:
      return IntegerOperator::kNone;
  }
}

}  // namespace

void CScriptInterpreter::Decode(Position position, CSymbolTable* scope,
                                SimpleExpression& entry) {
  Stamp(entry.key, position, scope);
  entry.operands = 0;
  if (!DecodeSimpleOperand(position, scope, entry.symbols[0], entry.literals[0])) return;
  const CExprItem* op = OperatorAt(position);
  if (op == nullptr) {
    entry.operands = 1;
    entry.end = position;
    entry.endsStatement = Byte(position) == ';';
    return;
  }
  position += OperatorLength(*op);
  if (!DecodeSimpleOperand(position, scope, entry.symbols[1], entry.literals[1])) return;
  // A third operand needs the precedence of the full evaluation.
  if (OperatorAt(position) != nullptr) return;
  entry.op = op;
  entry.integerOperator = IntegerOperatorOf(*op);
  entry.operands = 2;
  entry.end = position;
  entry.endsStatement = Byte(position) == ';';
}

// The operands the full evaluation reads without side effects and without nesting: a declared
// name with no "[" or "." after it, a number, TRUE, FALSE, a character or a string literal.
bool CScriptInterpreter::DecodeSimpleOperand(Position& position, CSymbolTable* scope,
                                             CSymbol*& symbol, CScriptValue& literal) {
  symbol = nullptr;
  int id = 0;
  if (IdentifierAt(position, id)) {
    if (id == KW_TRUE || id == KW_FALSE) {
      position += 2;
      return literal.SetBool(id == KW_TRUE) == 0;
    }
    if (id <= kLastReservedId) return false;
    const std::uint8_t after = Byte(position + 2);
    if (after == '[' || after == '.') return false;
    symbol = LookupSymbol(id, scope);
    if (symbol == nullptr) return false;
    position += 2;
    return true;
  }
  if (Byte(position) == '"') {
    const char* text = reinterpret_cast<const char*>(program_->Tokens()) + position + 1;
    std::uint32_t consumed = literal.SetString(text, '"', '\\');
    if (literal.Type() == 0) return false;
    position += consumed + 2;
    return true;
  }
  if (Byte(position) == '\'') {
    if (literal.SetChar(static_cast<char>(Byte(position + 1))) != 0) return false;
    position += 3;
    return true;
  }
  return ParseNumberLiteral(position, literal) == ERR_NONE;
}

// Operands and operators placed as PlaceOperator places them: every operator after the
// stacked ones that bind at least as tightly; a parenthesis is a group of its own, as the
// full evaluation reads it, and a unary operator follows its operand.
void CScriptInterpreter::Decode(Position position, CSymbolTable* scope, FlatExpression& entry) {
  Stamp(entry.key, position, scope);
  entry.operands = 0;
  entry.calls = false;
  entry.userCalls = false;
  entry.typing = FlatExpression::kNotTyped;
  entry.callTyping = FlatExpression::kNotTyped;
  FlatDecoding decoding;
  if (!DecodeFlatGroup(position, scope, entry, decoding)) return;
  // The simple expression's shapes are its own.
  if (decoding.operands < 3 && !decoding.elements && !decoding.shaped && !decoding.calls) return;
  // A parenthesis or a unary operator applies before the operands after it are read, which
  // the reading of every operand first would reorder around a call.
  if (decoding.calls && decoding.shaped) return;
  entry.calls = decoding.calls;
  entry.userCalls = decoding.userCalls;
  entry.operands = decoding.operands;
  entry.elements = decoding.elements;
  entry.items = decoding.items;
  entry.steps = decoding.steps;
  entry.end = position;
}

bool CScriptInterpreter::DecodeFlatGroup(Position& position, CSymbolTable* scope,
                                         FlatExpression& entry, FlatDecoding& decoding) {
  std::uint8_t stack[FlatExpression::kMaxOperands - 1];
  int stacked = 0;
  auto place = [&](std::uint8_t op) {
    if (decoding.items == FlatExpression::kMaxItems) return false;
    entry.postfix[decoding.items++] = {FlatExpression::kBinary, op};
    return true;
  };
  for (;;) {
    if (!DecodeFlatOperand(position, scope, entry, decoding)) return false;
    const CExprItem* op = OperatorAt(position);
    if (op == nullptr) break;
    if (decoding.operators == FlatExpression::kMaxOperands - 1) return false;
    position += OperatorLength(*op);
    while (stacked > 0 && entry.ops[stack[stacked - 1]]->precedence >= op->precedence) {
      if (!place(stack[--stacked])) return false;
    }
    entry.ops[decoding.operators] = op;
    entry.integerOps[decoding.operators] = IntegerOperatorOf(*op);
    stack[stacked++] = static_cast<std::uint8_t>(decoding.operators++);
  }
  while (stacked > 0) {
    if (!place(stack[--stacked])) return false;
  }
  return true;
}

// An operand as EvaluateOperand reads it, when it is of the flat kinds: unary operators, then
// a parenthesis, an element or a simple operand.
bool CScriptInterpreter::DecodeFlatOperand(Position& position, CSymbolTable* scope,
                                           FlatExpression& entry, FlatDecoding& decoding) {
  constexpr int kMaxUnary = 4;
  FlatExpression::ItemKind unary[kMaxUnary];
  int unaries = 0;
  for (int id = 0;; id = 0) {
    FlatExpression::ItemKind kind;
    if (Byte(position) == '-') {
      kind = FlatExpression::kNegate;
      position += 1;
    } else if (Byte(position) == '~') {
      kind = FlatExpression::kBitNot;
      position += 1;
    } else if (IdentifierAt(position, id) && id == KW_NOT) {
      kind = FlatExpression::kNot;
      position += 2;
    } else {
      break;
    }
    if (unaries == kMaxUnary) return false;
    unary[unaries++] = kind;
  }
  if (Byte(position) == '(') {
    // Deeper nesting is left to the full evaluation, whose guard bounds it.
    if (decoding.groups == FlatExpression::kMaxOperands) return false;
    ++decoding.groups;
    ++position;
    if (!DecodeFlatGroup(position, scope, entry, decoding) || Byte(position) != ')') return false;
    ++position;
    decoding.shaped = true;
  } else {
    const int operand = decoding.operands;
    if (operand == FlatExpression::kMaxOperands) return false;
    entry.indexCount[operand] = 0;
    entry.callId[operand] = 0;
    entry.operandAt[operand] = position;
    int id = 0;
    const bool identifier = IdentifierAt(position, id);
    if (identifier && id > kLastReservedId && Byte(position + 2) == '[') {
      if (!DecodeElement(position, scope, entry, operand)) return false;
      decoding.elements = true;
    } else if (identifier && id > kFirstBuiltinId && id < kFirstTmlBuiltinId &&
               Byte(position + 2) == '(') {
      // A general builtin: it runs no script and changes no variable but `error_code`, which
      // is read where it stands like every operand.
      position += 3;
      if (!DecodeCallArguments(position, scope)) return false;
      if (Byte(position) == '.' || Byte(position) == '[') return false;
      entry.symbols[operand] = nullptr;
      entry.callId[operand] = static_cast<std::int16_t>(id);
      decoding.calls = true;
    } else if (identifier && id > kLastReservedId && Byte(position + 2) == '(') {
      // A user FUNCTION now: the name found here stands while the decoding is current.
      CSymbol* callee = LookupSymbol(id, scope);
      if (callee == nullptr || !(callee->value->Type() & SV_FUNCTION)) return false;
      position += 3;
      if (!DecodeCallArguments(position, scope)) return false;
      if (Byte(position) == '.' || Byte(position) == '[') return false;
      entry.symbols[operand] = callee;
      entry.callId[operand] = FlatExpression::kUserCall;
      decoding.calls = true;
      decoding.userCalls = true;
    } else if (!DecodeSimpleOperand(position, scope, entry.symbols[operand],
                                    entry.literals[operand])) {
      return false;
    }
    if (Byte(position) == '(') return false;  // a call
    if (decoding.items == FlatExpression::kMaxItems) return false;
    entry.postfix[decoding.items++] = {FlatExpression::kOperand,
                                       static_cast<std::uint8_t>(operand)};
    ++decoding.operands;
  }
  ++decoding.steps;
  // The innermost first, as each unary operator applies to the operand read after it.
  while (unaries > 0) {
    if (decoding.items == FlatExpression::kMaxItems) return false;
    entry.postfix[decoding.items++] = {unary[--unaries], 0};
    decoding.shaped = true;
    ++decoding.steps;
  }
  return true;
}

// A builtin call's arguments, from just after its "(" to just after its ")", when each is an
// expression of the decoded kinds; nested calls to a small depth.
bool CScriptInterpreter::DecodeCallArguments(Position& position, CSymbolTable* scope) {
  constexpr int kMaxCallNesting = 4;
  if (callDecodeDepth_ == kMaxCallNesting) return false;
  struct Nesting {
    int& depth;
    explicit Nesting(int& d) : depth(d) { ++depth; }
    ~Nesting() { --depth; }
  } nesting(callDecodeDepth_);
  if (Byte(position) == ')') {
    ++position;
    return true;
  }
  for (;;) {
    // Decoded aside: the tables' entries may be in use by the expression around the call.
    SimpleExpression simple;
    Decode(position, scope, simple);
    if (simple.operands != 0) {
      position = simple.end;
    } else {
      auto flat = std::make_unique<FlatExpression>();
      Decode(position, scope, *flat);
      if (flat->operands == 0) return false;
      position = flat->end;
    }
    const std::uint8_t next = Byte(position++);
    if (next == ')') return true;
    if (next != ',') return false;
  }
}

// `v[i]` or `v[i][j]`, each index a plain variable or an INTEGER literal, or two of them under
// + - *, with no index, property or call after it.
bool CScriptInterpreter::DecodeElement(Position& position, CSymbolTable* scope,
                                       FlatExpression& entry, int operand) {
  int id = 0;
  IdentifierAt(position, id);
  entry.symbols[operand] = LookupSymbol(id, scope);
  if (entry.symbols[operand] == nullptr) return false;
  position += 2;
  int count = 0;
  auto term = [&](FlatExpression::IndexTerm& into) {
    CScriptValue literal;
    if (!DecodeSimpleOperand(position, scope, into.symbol, literal)) return false;
    if (into.symbol != nullptr) return true;
    into.literal = literal.GetInteger();
    return literal.Type() == SV_INTEGER;
  };
  while (Byte(position) == '[') {
    if (count == 2) return false;
    ++position;
    FlatExpression::Index& index = entry.indexes[operand][count];
    if (!term(index.terms[0])) return false;
    index.op = IntegerOperator::kNone;
    if (const CExprItem* op = OperatorAt(position)) {
      index.op = IntegerOperatorOf(*op);
      if (index.op != IntegerOperator::kAdd && index.op != IntegerOperator::kSubtract &&
          index.op != IntegerOperator::kMultiply) {
        return false;
      }
      position += OperatorLength(*op);
      if (!term(index.terms[1])) return false;
    }
    if (Byte(position) != ']') return false;
    index.FindOffsetForm();
    ++position;
    ++count;
  }
  if (Byte(position) == '.' || Byte(position) == '(') return false;
  entry.indexCount[operand] = static_cast<std::uint8_t>(count);
  return true;
}

namespace {

// A scalar of the kinds that the operators below take, as plain data.
struct RawScalar {
  std::uint32_t type;
  union {
    std::int32_t integer;
    double real;
    bool boolean;
  };
};

bool ReadRaw(const CScriptValue& value, RawScalar& raw) {
  raw.type = value.Type();
  switch (raw.type) {
    case SV_INTEGER: raw.integer = value.GetInteger(); return true;
    case SV_REAL: raw.real = value.GetReal(); return true;
    case SV_BOOL: raw.boolean = value.GetBool(); return true;
    default: return false;
  }
}

// What the general operator gives for two scalars of these kinds, or false where it is not
// one of those kept here: INTEGERs under every decoded operator, REALs under + - * and the
// orderings, BOOLs and INTEGERs under AND and OR.
[[gnu::always_inline]] inline bool ApplyRaw(IntegerOperator op, RawScalar& left,
                                            const RawScalar& right) {
  if (left.type == SV_INTEGER && right.type == SV_INTEGER) {
    std::int32_t value = 0;
    if (op == IntegerOperator::kDivide) {
      if (!DecodedQuotient(left.integer, right.integer, value)) return false;
      left.integer = value;
      return true;
    }
    const IntegerOutcome outcome = IntegerOperation(op, left.integer, right.integer, value);
    if (outcome == IntegerOutcome::kNone) return false;
    if (outcome == IntegerOutcome::kBool) {
      left.type = SV_BOOL;
      left.boolean = value != 0;
    } else {
      left.integer = value;
    }
    return true;
  }
  if (left.type == SV_REAL && right.type == SV_REAL) {
    const double a = left.real, b = right.real;
    switch (op) {
      case IntegerOperator::kAdd: left.real = a + b; return true;
      case IntegerOperator::kSubtract: left.real = a - b; return true;
      case IntegerOperator::kMultiply: left.real = a * b; return true;
      case IntegerOperator::kDivide:
        if (b == 0.0) return false;
        left.real = a / b;
        return true;
      case IntegerOperator::kLess: left.boolean = a < b; break;
      case IntegerOperator::kGreater: left.boolean = a > b; break;
      case IntegerOperator::kLessOrEqual: left.boolean = a <= b; break;
      case IntegerOperator::kGreaterOrEqual: left.boolean = a >= b; break;
      case IntegerOperator::kEqual: left.boolean = a == b; break;
      case IntegerOperator::kNotEqual: left.boolean = a != b; break;
      default: return false;
    }
    left.type = SV_BOOL;
    return true;
  }
  if (left.type == SV_BOOL && right.type == SV_BOOL &&
      (op == IntegerOperator::kEqual || op == IntegerOperator::kNotEqual)) {
    left.boolean = (left.boolean == right.boolean) == (op == IntegerOperator::kEqual);
    return true;
  }
  const auto logical = [](const RawScalar& v, bool& truth) {
    if (v.type == SV_BOOL) truth = v.boolean;
    else if (v.type == SV_INTEGER) truth = v.integer != 0;
    else return false;
    return true;
  };
  bool a = false, b = false;
  if ((op != IntegerOperator::kAnd && op != IntegerOperator::kOr) || !logical(left, a) ||
      !logical(right, b)) {
    return false;
  }
  left.type = SV_BOOL;
  left.boolean = op == IntegerOperator::kAnd ? a && b : a || b;
  return true;
}

}  // namespace

// A simple expression whose operands are data of any shape (texts, arrays), as the full
// evaluation gives it: the first operand copied, the operator applied to it with the second
// where it stands. False, with nothing done, where an operand is a routine.
bool CScriptInterpreter::ComputeData(const SimpleExpression& entry, CScriptValue& result,
                                     error_t& error) {
  const auto isData = [](const CScriptValue& value) {
    return value.Type() != 0 && !(value.Type() & (SV_PROCEDURE | SV_FUNCTION | SV_UNKNOWN));
  };
  const CScriptValue& left = SimpleOperand(entry, 0);
  if (!isData(left) || (entry.operands == 2 && !isData(SimpleOperand(entry, 1)))) return false;
  error = static_cast<error_t>(result.Copy(left));
  if (error == ERR_NONE && entry.operands == 2) {
    error = static_cast<error_t>(entry.op->operation(result, SimpleOperand(entry, 1), false));
  }
  return true;
}

// The truth of the condition at position, as IsTrue takes it from the full evaluation's
// value, by its decoded form when that applies now (its end then in position); false, with
// nothing done, when the full evaluation has to give it.
bool CScriptInterpreter::DecodedCondition(Position& position, CSymbolTable* scope, bool& truth) {
  if (IsCheckMode()) return false;
  // A current flat form is of no simple shape: the simple form need not be looked up.
  FlatExpression* known = &flatExpressions_[SlotOf(position, scope)];
  if (!IsCurrent(known->key, position, scope) || known->operands == 0) known = nullptr;
  const SimpleExpression* simple =
      known == nullptr ? &DecodedAt(simpleExpressions_.get(), position, scope) : nullptr;
  if (simple == nullptr || simple->operands == 0) {
    FlatExpression& flat =
        known != nullptr ? *known : DecodedAt(flatExpressions_.get(), position, scope);
    if (flat.operands == 0) return false;
    if (flat.calls) {
      // A call's error would have to be given here: the full evaluation gives it.
      TypedSlot value;
      if (flat.callTyping == FlatExpression::kUntyped || flat.userCalls ||
          !RunTypedCalls(flat, scope, 0, value)) {
        return false;
      }
      truth = flat.resultType != SV_REAL && value.integer != 0;
      position = flat.end;
      return true;
    }
    if (flat.typing == FlatExpression::kNotTyped) TypeFlat(flat);
    if (TypedSlot value; flat.typing == FlatExpression::kTyped && stepsLeft_ >= flat.steps &&
                         StackPosition() >= stackLimit_ + kFlatStackRoom && RunTyped(flat, value)) {
      stepsLeft_ -= flat.steps;
      // As IsTrue takes the value: a REAL is never true.
      truth = flat.resultType != SV_REAL && value.integer != 0;
      position = flat.end;
      return true;
    }
    error_t error = ERR_NONE;
    if (!EvaluateFlat(flat, position, conditionValue_, scope, error)) return false;
    truth = conditionValue_.IsTrue();
    return true;
  }
  const SimpleExpression& entry = *simple;
  RawScalar value, right;
  if (!ReadRaw(SimpleOperand(entry, 0), value)) return false;
  if (entry.operands == 2 &&
      (!ReadRaw(SimpleOperand(entry, 1), right) || !ApplyRaw(entry.integerOperator, value, right))) {
    return false;
  }
  if (value.type == SV_BOOL) {
    truth = value.boolean;
  } else if (value.type == SV_INTEGER) {
    truth = value.integer != 0;
  } else {
    return false;
  }
  position = entry.end;
  return true;
}

// The flat expression computed on plain scalars, when every operand and every step is of the
// kinds that ApplyRaw keeps (and - NOT on them): what the general operators give, without
// their values. False, with nothing done, otherwise.
bool CScriptInterpreter::EvaluateRaw(const FlatExpression& entry, CScriptValue& result) {
  RawScalar stack[FlatExpression::kMaxOperands];
  int depth = 0;
  for (int i = 0; i < entry.items; ++i) {
    const FlatExpression::Item item = entry.postfix[i];
    switch (item.kind) {
      case FlatExpression::kOperand: {
        const int k = item.index;
        const CScriptValue& operand = entry.indexCount[k] != 0 ? elementValues_[k]
                                      : entry.symbols[k]       ? *entry.symbols[k]->value
                                                               : entry.literals[k];
        if (!ReadRaw(operand, stack[depth++])) return false;
        break;
      }
      case FlatExpression::kBinary:
        --depth;
        if (!ApplyRaw(entry.integerOps[item.index], stack[depth - 1], stack[depth])) return false;
        break;
      case FlatExpression::kNegate: {
        RawScalar& top = stack[depth - 1];
        if (top.type == SV_INTEGER) {
          top.integer = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(top.integer));
        } else if (top.type == SV_REAL) {
          top.real = -top.real;
        } else {
          return false;
        }
        break;
      }
      case FlatExpression::kNot: {
        RawScalar& top = stack[depth - 1];
        if (top.type == SV_BOOL) {
          top.boolean = !top.boolean;
        } else if (top.type == SV_INTEGER) {
          top.type = SV_BOOL;
          top.boolean = top.integer == 0;
        } else {
          return false;
        }
        break;
      }
      default:
        return false;
    }
  }
  const RawScalar& last = stack[0];
  if (last.type == SV_INTEGER) result.SetInteger(last.integer);
  else if (last.type == SV_REAL) result.SetReal(last.real);
  else result.SetBool(last.boolean);
  return true;
}

namespace {

// The codes of the typed steps. A push names its operand's kind and what it spills: the top it
// covers is held apart from the stack, as an INTEGER (BOOLs as 0 or 1) or a REAL. An operator
// names its operand types and where its right operand comes from: the top (Stack), or read by
// the step itself.
#define ZARN_TYPED_SPILLS(X, kind) X(Push##kind##OverNone) X(Push##kind##OverInteger) \
  X(Push##kind##OverReal)
#define ZARN_TYPED_PUSHES(X)                                                                    \
  ZARN_TYPED_SPILLS(X, VarInteger) ZARN_TYPED_SPILLS(X, VarBool) ZARN_TYPED_SPILLS(X, VarReal)  \
  ZARN_TYPED_SPILLS(X, LitInteger) ZARN_TYPED_SPILLS(X, LitReal)                                \
  ZARN_TYPED_SPILLS(X, ElemInteger) ZARN_TYPED_SPILLS(X, ElemReal)
#define ZARN_TYPED_INTEGER_RIGHTS(X, op) X(op##Stack) X(op##VarInteger) X(op##VarBool) \
  X(op##LitInteger) X(op##ElemInteger)
#define ZARN_TYPED_REAL_RIGHTS(X, op) X(op##Stack) X(op##VarReal) X(op##LitReal) X(op##ElemReal)
#define ZARN_TYPED_INTEGER_OPS(X, R)                                                          \
  R(X, AddIntegers) R(X, SubtractIntegers) R(X, MultiplyIntegers) R(X, ModulusIntegers)       \
  R(X, DivideIntegers) R(X, LessIntegers) R(X, GreaterIntegers) R(X, LessOrEqualIntegers)     \
  R(X, GreaterOrEqualIntegers) R(X, EqualIntegers) R(X, NotEqualIntegers) R(X, AndTruths)     \
  R(X, OrTruths)
#define ZARN_TYPED_REAL_OPS(X, R)                                                         \
  R(X, AddReals) R(X, SubtractReals) R(X, MultiplyReals) R(X, DivideReals) R(X, LessReals) \
  R(X, GreaterReals) R(X, LessOrEqualReals) R(X, GreaterOrEqualReals) R(X, EqualReals)    \
  R(X, NotEqualReals)
#define ZARN_TYPED_CODES(X)                                   \
  ZARN_TYPED_PUSHES(X)                                        \
  ZARN_TYPED_INTEGER_OPS(X, ZARN_TYPED_INTEGER_RIGHTS)        \
  ZARN_TYPED_REAL_OPS(X, ZARN_TYPED_REAL_RIGHTS)              \
  X(NegateInteger) X(NegateReal) X(Not) X(EndInteger) X(EndReal) X(EndBool)   \
  X(RealOfInteger) X(IntegerOfReal) X(AbsInteger)

enum TypedCode : std::uint8_t {
#define ZARN_TYPED_ENUM(name) k##name,
  ZARN_TYPED_CODES(ZARN_TYPED_ENUM)
#undef ZARN_TYPED_ENUM
  kTypedCodeCount
};
static_assert(kTypedCodeCount <= 256);

// An operand's kind, in the order of the pushes; and the codes' strides.
enum OperandKind : std::uint8_t {
  kVarInteger, kVarBool, kVarReal, kLitInteger, kLitReal, kElemInteger, kElemReal
};
constexpr int kSpills = 3;  // over no top, an INTEGER top, a REAL top
constexpr int kIntegerRights = 5, kRealRights = 4;
static_assert(kAddIntegersStack == kPushElemRealOverReal + 1 &&
              kSubtractIntegersStack == kAddIntegersStack + kIntegerRights &&
              kAddRealsStack == kOrTruthsStack + kIntegerRights &&
              kSubtractRealsStack == kAddRealsStack + kRealRights &&
              kNegateInteger == kNotEqualRealsStack + kRealRights);

// The right operand's place in its operator's codes (0: the top).
int IntegerRight(OperandKind kind) {
  switch (kind) {
    case kVarInteger: return 1;
    case kVarBool: return 2;
    case kLitInteger: return 3;
    default: return 4;  // kElemInteger
  }
}
int RealRight(OperandKind kind) {
  switch (kind) {
    case kVarReal: return 1;
    case kLitReal: return 2;
    default: return 3;  // kElemReal
  }
}

// The typed operator of a binary operator for two operand types, as ApplyRaw chooses it: its
// place among the INTEGER operators (real false) or the REAL ones; false where ApplyRaw keeps
// none. `type` becomes the result's. A BOOL is held as the INTEGER 0 or 1, so AND and OR take
// either, and two BOOLs compare as INTEGERs.
bool TypedBinary(IntegerOperator op, std::uint32_t& type, std::uint32_t right, int& which,
                 bool& real) {
  const std::uint32_t left = type;
  real = false;
  if (left == SV_INTEGER && right == SV_INTEGER) {
    switch (op) {
      case IntegerOperator::kAdd: which = 0; return true;
      case IntegerOperator::kSubtract: which = 1; return true;
      case IntegerOperator::kMultiply: which = 2; return true;
      case IntegerOperator::kModulus: which = 3; return true;
      case IntegerOperator::kDivide: which = 4; return true;
      case IntegerOperator::kLess: which = 5; break;
      case IntegerOperator::kGreater: which = 6; break;
      case IntegerOperator::kLessOrEqual: which = 7; break;
      case IntegerOperator::kGreaterOrEqual: which = 8; break;
      case IntegerOperator::kEqual: which = 9; break;
      case IntegerOperator::kNotEqual: which = 10; break;
      case IntegerOperator::kAnd: which = 11; break;
      case IntegerOperator::kOr: which = 12; break;
      default: return false;
    }
    type = SV_BOOL;
    return true;
  }
  if (left == SV_REAL && right == SV_REAL) {
    real = true;
    switch (op) {
      case IntegerOperator::kAdd: which = 0; return true;
      case IntegerOperator::kSubtract: which = 1; return true;
      case IntegerOperator::kMultiply: which = 2; return true;
      case IntegerOperator::kDivide: which = 3; return true;
      case IntegerOperator::kLess: which = 4; break;
      case IntegerOperator::kGreater: which = 5; break;
      case IntegerOperator::kLessOrEqual: which = 6; break;
      case IntegerOperator::kGreaterOrEqual: which = 7; break;
      case IntegerOperator::kEqual: which = 8; break;
      case IntegerOperator::kNotEqual: which = 9; break;
      default: return false;
    }
    type = SV_BOOL;
    return true;
  }
  if (left == SV_BOOL && right == SV_BOOL &&
      (op == IntegerOperator::kEqual || op == IntegerOperator::kNotEqual)) {
    which = op == IntegerOperator::kEqual ? 9 : 10;
    return true;
  }
  const auto logical = [](std::uint32_t t) { return t == SV_BOOL || t == SV_INTEGER; };
  if ((op == IntegerOperator::kAnd || op == IntegerOperator::kOr) && logical(left) &&
      logical(right)) {
    which = op == IntegerOperator::kAnd ? 11 : 12;
    type = SV_BOOL;
    return true;
  }
  return false;
}

bool IsRawType(std::uint32_t type) {
  return type == SV_INTEGER || type == SV_REAL || type == SV_BOOL;
}

// A typed value as the steps hold it below the top.
union TypedValue {
  std::int32_t integer;
  double real;
};

std::int32_t Wrapped(std::uint32_t value) { return static_cast<std::int32_t>(value); }

// The typed steps of `entry` on the operands' values, the result stored into `out` (a
// CScriptValue, or a typed slot that holds a BOOL as 0 or 1); false, with nothing stored, when
// a variable has another type now, an element is not read as it stands or a quotient or
// remainder is by 0. Threaded: each step jumps to the next one's code. (A computed goto keeps
// this from being inlined, so it is one function for each kind of `out`; and one without
// elements, whose few live values leave no register to save.)
template <bool kElements, class Entry, class Out>
bool RunTypedSteps(const Entry& entry, Out& out) {
  static const void* const codes[] = {
#define ZARN_TYPED_LABEL(name) &&L##name,
      ZARN_TYPED_CODES(ZARN_TYPED_LABEL)
#undef ZARN_TYPED_LABEL
  };
  static_assert(std::size(codes) == kTypedCodeCount);
  const auto element = [&entry](int k, std::uint32_t scalar,
                                 auto& into) __attribute__((always_inline)) {
    const CScriptValue* array = entry.symbols[k]->value;
    std::uint32_t index = 0;
    if (array->Type() != entry.arrayTypes[k] || !entry.indexes[k][0].Value(index)) return false;
    if (entry.indexCount[k] == 2) {
      array = array->RowAt(index);
      if (array == nullptr || !entry.indexes[k][1].Value(index)) return false;
    }
    return array->ReadElement(scalar, index, into);
  };
  TypedValue stack[Entry::kMaxOperands];
  TypedValue* below = stack;  // one past the value under the top
  std::int32_t integer = 0;   // the top, when an INTEGER or BOOL
  double real = 0.0;          // the top, when a REAL
  const auto* step = entry.typedSteps;
#define ZARN_NEXT goto* codes[(++step)->code]
  goto* codes[step->code];

  // Reads of an operand by its kind into `to`.
#define ZARN_READ_VarInteger(to)                                  \
  {                                                               \
    const CScriptValue& variable = *step->symbol->value;          \
    if (variable.Type() != SV_INTEGER) return false;              \
    to = variable.GetInteger();                                   \
  }
#define ZARN_READ_VarBool(to)                                     \
  {                                                               \
    const CScriptValue& variable = *step->symbol->value;          \
    if (variable.Type() != SV_BOOL) return false;                 \
    to = variable.GetBool() ? 1 : 0;                              \
  }
#define ZARN_READ_VarReal(to)                                     \
  {                                                               \
    const CScriptValue& variable = *step->symbol->value;          \
    if (variable.Type() != SV_REAL) return false;                 \
    to = variable.GetReal();                                      \
  }
#define ZARN_READ_LitInteger(to) to = step->integer;
#define ZARN_READ_LitReal(to) to = step->real;
#define ZARN_READ_ElemInteger(to)                                                  \
  if constexpr (kElements) {                                                       \
    if (!element(step->operand, SV_INTEGER, to)) return false;                     \
  } else {                                                                         \
    return false;                                                                  \
  }
#define ZARN_READ_ElemReal(to)                                                     \
  if constexpr (kElements) {                                                       \
    if (!element(step->operand, SV_REAL, to)) return false;                        \
  } else {                                                                         \
    return false;                                                                  \
  }

#define ZARN_PUSH(kind, top)                                              \
  LPush##kind##OverNone : ZARN_READ_##kind(top) ZARN_NEXT;                \
  LPush##kind##OverInteger : {                                            \
    (below++)->integer = integer;                                         \
    ZARN_READ_##kind(top) ZARN_NEXT;                                      \
  }                                                                       \
  LPush##kind##OverReal : {                                               \
    (below++)->real = real;                                               \
    ZARN_READ_##kind(top) ZARN_NEXT;                                      \
  }
  ZARN_PUSH(VarInteger, integer)
  ZARN_PUSH(VarBool, integer)
  ZARN_PUSH(VarReal, real)
  ZARN_PUSH(LitInteger, integer)
  ZARN_PUSH(LitReal, real)
  ZARN_PUSH(ElemInteger, integer)
  ZARN_PUSH(ElemReal, real)
#undef ZARN_PUSH

  // An operator: the top is its left operand and takes the result, as the general operators
  // give it (wrapping INTEGER arithmetic, a remainder of 0 by -1).
#define ZARN_INTEGER_OP(op, apply)                                     \
  L##op##Stack : {                                                     \
    const std::int32_t right = integer;                                \
    integer = (--below)->integer;                                      \
    apply;                                                             \
    ZARN_NEXT;                                                         \
  }                                                                    \
  L##op##VarInteger : {                                                \
    std::int32_t right;                                                \
    ZARN_READ_VarInteger(right) apply;                                 \
    ZARN_NEXT;                                                         \
  }                                                                    \
  L##op##VarBool : {                                                   \
    std::int32_t right;                                                \
    ZARN_READ_VarBool(right) apply;                                    \
    ZARN_NEXT;                                                         \
  }                                                                    \
  L##op##LitInteger : {                                                \
    const std::int32_t right = step->integer;                          \
    apply;                                                             \
    ZARN_NEXT;                                                         \
  }                                                                    \
  L##op##ElemInteger : {                                               \
    std::int32_t right;                                                \
    ZARN_READ_ElemInteger(right) apply;                                \
    ZARN_NEXT;                                                         \
  }
  ZARN_INTEGER_OP(AddIntegers, integer = Wrapped(static_cast<std::uint32_t>(integer) +
                                                 static_cast<std::uint32_t>(right)))
  ZARN_INTEGER_OP(SubtractIntegers, integer = Wrapped(static_cast<std::uint32_t>(integer) -
                                                      static_cast<std::uint32_t>(right)))
  ZARN_INTEGER_OP(MultiplyIntegers, integer = Wrapped(static_cast<std::uint32_t>(integer) *
                                                      static_cast<std::uint32_t>(right)))
  ZARN_INTEGER_OP(ModulusIntegers, if (right == 0) return false;
                  integer = right == -1 ? 0 : integer % right)
  ZARN_INTEGER_OP(DivideIntegers, if (!DecodedQuotient(integer, right, integer)) return false)
  ZARN_INTEGER_OP(LessIntegers, integer = integer < right)
  ZARN_INTEGER_OP(GreaterIntegers, integer = integer > right)
  ZARN_INTEGER_OP(LessOrEqualIntegers, integer = integer <= right)
  ZARN_INTEGER_OP(GreaterOrEqualIntegers, integer = integer >= right)
  ZARN_INTEGER_OP(EqualIntegers, integer = integer == right)
  ZARN_INTEGER_OP(NotEqualIntegers, integer = integer != right)
  ZARN_INTEGER_OP(AndTruths, integer = integer != 0 && right != 0)
  ZARN_INTEGER_OP(OrTruths, integer = integer != 0 || right != 0)
#undef ZARN_INTEGER_OP

#define ZARN_REAL_OP(op, apply)                                        \
  L##op##Stack : {                                                     \
    const double right = real;                                         \
    real = (--below)->real;                                            \
    apply;                                                             \
    ZARN_NEXT;                                                         \
  }                                                                    \
  L##op##VarReal : {                                                   \
    double right;                                                      \
    ZARN_READ_VarReal(right) apply;                                    \
    ZARN_NEXT;                                                         \
  }                                                                    \
  L##op##LitReal : {                                                   \
    const double right = step->real;                                   \
    apply;                                                             \
    ZARN_NEXT;                                                         \
  }                                                                    \
  L##op##ElemReal : {                                                  \
    double right;                                                      \
    ZARN_READ_ElemReal(right) apply;                                   \
    ZARN_NEXT;                                                         \
  }
  ZARN_REAL_OP(AddReals, real += right)
  ZARN_REAL_OP(SubtractReals, real -= right)
  ZARN_REAL_OP(MultiplyReals, real *= right)
  ZARN_REAL_OP(DivideReals, if (right == 0.0) return false; real /= right)
  ZARN_REAL_OP(LessReals, integer = real < right)
  ZARN_REAL_OP(GreaterReals, integer = real > right)
  ZARN_REAL_OP(LessOrEqualReals, integer = real <= right)
  ZARN_REAL_OP(GreaterOrEqualReals, integer = real >= right)
  ZARN_REAL_OP(EqualReals, integer = real == right)
  ZARN_REAL_OP(NotEqualReals, integer = real != right)
#undef ZARN_REAL_OP

LNegateInteger:
  integer = Wrapped(0u - static_cast<std::uint32_t>(integer));
  ZARN_NEXT;
LNegateReal:
  real = -real;
  ZARN_NEXT;
LNot:
  integer = integer == 0 ? 1 : 0;
  ZARN_NEXT;
  // The scalar conversions' handlers' results (an INTEGER top may hold a BOOL's 0 or 1).
LRealOfInteger:
  real = integer;
  ZARN_NEXT;
LIntegerOfReal:
  integer = RealToInteger(real);
  ZARN_NEXT;
LAbsInteger:
  integer = AbsoluteInteger(integer);
  ZARN_NEXT;

LEndInteger:
  if constexpr (std::is_same_v<Out, CScriptValue>) out.SetInteger(integer);
  else out.integer = integer;
  return true;
LEndReal:
  if constexpr (std::is_same_v<Out, CScriptValue>) out.SetReal(real);
  else out.real = real;
  return true;
LEndBool:
  if constexpr (std::is_same_v<Out, CScriptValue>) out.SetBool(integer != 0);
  else out.integer = integer;
  return true;
#undef ZARN_NEXT
#undef ZARN_READ_VarInteger
#undef ZARN_READ_VarBool
#undef ZARN_READ_VarReal
#undef ZARN_READ_LitInteger
#undef ZARN_READ_LitReal
#undef ZARN_READ_ElemInteger
#undef ZARN_READ_ElemReal
}

// Where typed steps are written: the entry that runs them and the types of the values stacked
// so far; with calls, the interpreter that types them in the expression's scope and what their
// arguments add.
template <class Entry>
struct StepWriter {
  explicit StepWriter(Entry& entry) : into(entry), spare(entry.operands) {}

  typename Entry::TypedStep* NewStep() {
    if (count == Entry::kMaxItems) return nullptr;  // the last step stores the result
    typename Entry::TypedStep& step = into.typedSteps[count++];
    step.operand = 0;
    step.symbol = nullptr;
    return &step;
  }

  Entry& into;
  CScriptInterpreter* interpreter = nullptr;  // null: calls are not typed
  CSymbolTable* scope = nullptr;
  int count = 0;
  int depth = 0;
  int spare;  // the first slot of `into` free for an argument's element
  int calls = 0;
  std::uint64_t steps = 0;  // the arguments' own
  bool elements = false;
  std::uint32_t types[Entry::kMaxOperands] = {};
};

// A plain variable's or a literal's kind and type, the step given what it reads; false where
// it is of no typed kind now or, in an expression with calls, is `error_code`, which the full
// evaluation reads after the calls before it have reset it.
template <class Step>
bool ValueOperandKind(const CSymbol* symbol, const CScriptValue& literal, bool calls,
                      Step& step, OperandKind& kind, std::uint32_t& type) {
  if (symbol != nullptr) {
    if (calls && symbol->id == kErrorCodeId) return false;
    type = symbol->value->Type();
    if (!IsRawType(type)) return false;
    kind = type == SV_INTEGER ? kVarInteger : type == SV_REAL ? kVarReal : kVarBool;
    step.symbol = symbol;
    return true;
  }
  type = literal.Type();
  if (!IsRawType(type)) return false;
  if (type == SV_REAL) {
    kind = kLitReal;
    step.real = literal.GetReal();
  } else {
    kind = kLitInteger;
    step.integer = type == SV_INTEGER ? literal.GetInteger() : literal.GetBool() ? 1 : 0;
  }
  return true;
}

// An operand's step: the right operand of the operator just after it (`fused`), whose step
// then reads it, or a push.
template <class Writer, class Step>
bool PlaceOperand(Writer& writer, Step& step, OperandKind kind, std::uint32_t type,
                  const IntegerOperator* fused) {
  if (fused != nullptr) {
    int which = 0;
    bool real = false;
    if (!TypedBinary(*fused, writer.types[writer.depth - 1], type, which, real)) return false;
    step.code = static_cast<std::uint8_t>(
        real ? kAddRealsStack + which * kRealRights + RealRight(kind)
             : kAddIntegersStack + which * kIntegerRights + IntegerRight(kind));
    return true;
  }
  if (writer.depth == static_cast<int>(std::size(writer.types))) return false;
  const int spill = writer.depth == 0 ? 0 : writer.types[writer.depth - 1] == SV_REAL ? 2 : 1;
  step.code = static_cast<std::uint8_t>(kPushVarIntegerOverNone + kind * kSpills + spill);
  writer.types[writer.depth++] = type;
  return true;
}

std::uint8_t EndCode(std::uint32_t type) {
  return static_cast<std::uint8_t>(type == SV_INTEGER ? kEndInteger
                                   : type == SV_REAL  ? kEndReal
                                                      : kEndBool);
}

}  // namespace

// The typed steps of source's postfix list, appended to the writer's.
template <class Writer>
bool CScriptInterpreter::TypeSteps(const FlatExpression& source, Writer& writer) {
  const bool calls = writer.interpreter != nullptr;
  if (source.calls && !calls) return false;
  FlatExpression& into = writer.into;
  for (int i = 0; i < source.items; ++i) {
    const FlatExpression::Item item = source.postfix[i];
    switch (item.kind) {
      case FlatExpression::kOperand: {
        const int k = item.index;
        if (source.callId[k] != 0) {
          if (source.callId[k] < 0 || !writer.interpreter->TypeCallStep(source, k, writer)) {
            return false;
          }
          break;
        }
        FlatExpression::TypedStep* step = writer.NewStep();
        if (step == nullptr) return false;
        const CSymbol* symbol = source.symbols[k];
        OperandKind kind;
        std::uint32_t type = 0;
        if (source.indexCount[k] != 0) {
          // An array of as many dimensions as indexes, of INTEGER or REAL elements.
          const std::uint32_t array = symbol->value->Type();
          const std::uint32_t dimensions = source.indexCount[k] == 2 ? SV_TWO_DIMENSIONS : 0;
          const std::uint32_t shape = array & ~SV_OPEN;
          if (shape == ((SV_INTEGER << SV_ARRAY_SHIFT) | dimensions)) {
            kind = kElemInteger;
            type = SV_INTEGER;
          } else if (shape == ((SV_REAL << SV_ARRAY_SHIFT) | dimensions)) {
            kind = kElemReal;
            type = SV_REAL;
          } else {
            return false;
          }
          int slot = k;
          if (&source != &into) {
            // An argument's element, read by the steps from a slot of the entry that runs them.
            if (writer.spare == FlatExpression::kMaxOperands) return false;
            slot = writer.spare++;
            into.symbols[slot] = source.symbols[k];
            into.indexCount[slot] = source.indexCount[k];
            into.indexes[slot][0] = source.indexes[k][0];
            into.indexes[slot][1] = source.indexes[k][1];
          }
          for (int n = 0; calls && n < source.indexCount[k]; ++n) {
            for (const FlatExpression::IndexTerm& term : source.indexes[k][n].terms) {
              if (term.symbol != nullptr && term.symbol->id == kErrorCodeId) return false;
            }
          }
          into.arrayTypes[slot] = array;
          step->operand = static_cast<std::uint8_t>(slot);
          writer.elements = true;
        } else if (!ValueOperandKind(symbol, source.literals[k], calls, *step, kind, type)) {
          return false;
        }
        const IntegerOperator* fused = nullptr;
        if (i + 1 < source.items && source.postfix[i + 1].kind == FlatExpression::kBinary) {
          fused = &source.integerOps[source.postfix[++i].index];
        }
        if (!PlaceOperand(writer, *step, kind, type, fused)) return false;
        break;
      }
      case FlatExpression::kBinary: {
        FlatExpression::TypedStep* step = writer.NewStep();
        if (step == nullptr) return false;
        const int depth = --writer.depth;
        int which = 0;
        bool real = false;
        if (!TypedBinary(source.integerOps[item.index], writer.types[depth - 1],
                         writer.types[depth], which, real)) {
          return false;
        }
        step->code = static_cast<std::uint8_t>(real ? kAddRealsStack + which * kRealRights
                                                    : kAddIntegersStack + which * kIntegerRights);
        break;
      }
      case FlatExpression::kNegate: {
        FlatExpression::TypedStep* step = writer.NewStep();
        if (step == nullptr) return false;
        const std::uint32_t type = writer.types[writer.depth - 1];
        if (type == SV_INTEGER) step->code = kNegateInteger;
        else if (type == SV_REAL) step->code = kNegateReal;
        else return false;
        break;
      }
      case FlatExpression::kNot: {
        FlatExpression::TypedStep* step = writer.NewStep();
        std::uint32_t& type = writer.types[writer.depth - 1];
        if (step == nullptr || (type != SV_BOOL && type != SV_INTEGER)) return false;
        step->code = kNot;
        type = SV_BOOL;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

// Chooses the typed steps for the operand types as they are now.
void CScriptInterpreter::TypeFlat(FlatExpression& entry) {
  entry.typing = FlatExpression::kUntyped;
  if (entry.calls) return;
  StepWriter<FlatExpression> writer(entry);
  if (!TypeSteps(entry, writer)) return;
  entry.resultType = writer.types[0];
  entry.typedSteps[writer.count].code = EndCode(writer.types[0]);
  entry.typing = FlatExpression::kTyped;
}

// The steps of a call of a scalar conversion: its one argument's, decoded as the full evaluation
// of the argument list decodes it, then the conversion's on their value.
template <class Writer>
bool CScriptInterpreter::TypeCallStep(const FlatExpression& source, int operand,
                                      Writer& writer) {
  const int slot = source.callId[operand] - kFirstBuiltinId;
  const ScalarConversion conversion = ScalarConversionOf(builtins_.Handler(slot));
  if (conversion == ScalarConversion::kNone) return false;
  const int depth = writer.depth;
  Position position = source.operandAt[operand] + 3;  // after the name and its "("
  SimpleExpression simple;
  Decode(position, writer.scope, simple);
  if (simple.operands != 0) {
    // Its evaluation pays no steps.
    OperandKind kind;
    std::uint32_t type = 0;
    FlatExpression::TypedStep* step = writer.NewStep();
    if (step == nullptr ||
        !ValueOperandKind(simple.symbols[0], simple.literals[0], true, *step, kind, type) ||
        !PlaceOperand(writer, *step, kind, type, nullptr)) {
      return false;
    }
    if (simple.operands == 2) {
      step = writer.NewStep();
      if (step == nullptr ||
          !ValueOperandKind(simple.symbols[1], simple.literals[1], true, *step, kind, type) ||
          !PlaceOperand(writer, *step, kind, type, &simple.integerOperator)) {
        return false;
      }
    }
    position = simple.end;
  } else {
    auto flat = std::make_unique<FlatExpression>();
    Decode(position, writer.scope, *flat);
    if (flat->operands == 0 || flat->userCalls || !TypeSteps(*flat, writer)) return false;
    writer.steps += flat->steps;
    position = flat->end;
  }
  // Another argument, or none, is the handler's count error.
  if (Byte(position) != ')' || writer.depth != depth + 1) return false;
  std::uint32_t& type = writer.types[depth];
  std::uint8_t code = 0;
  switch (conversion) {
    case ScalarConversion::kAbs:
      if (type != SV_INTEGER) return false;
      code = kAbsInteger;
      break;
    case ScalarConversion::kInt:
      if (type == SV_REAL) code = kIntegerOfReal;
      type = SV_INTEGER;  // a BOOL's 0 or 1 already
      break;
    default:
      if (type != SV_REAL) code = kRealOfInteger;
      type = SV_REAL;
      break;
  }
  if (code != 0) {
    FlatExpression::TypedStep* step = writer.NewStep();
    if (step == nullptr) return false;
    step->code = code;
  }
  ++writer.calls;
  return true;
}

// Chooses the typed steps of an expression with calls for the operand types as they are now.
void CScriptInterpreter::TypeFlatCalls(FlatExpression& entry, CSymbolTable* scope) {
  entry.callTyping = FlatExpression::kUntyped;
  StepWriter<FlatExpression> writer(entry);
  writer.interpreter = this;
  writer.scope = scope;
  if (!TypeSteps(entry, writer) || writer.depth != 1) return;
  entry.resultType = writer.types[0];
  entry.typedSteps[writer.count].code = EndCode(writer.types[0]);
  entry.callElements = writer.elements;
  entry.typedCalls = static_cast<std::uint8_t>(writer.calls);
  entry.callSteps = entry.steps + writer.steps;
  entry.callHandlers = builtins_.Changes();
  entry.callTyping = FlatExpression::kTyped;
}

// The value of an expression with calls by its typed steps (of the type `wanted`, unless 0),
// the calls' effect on `error_code` and the handler count made as the calls make it and their
// steps paid; false, with nothing done, where the typed steps do not apply now.
bool CScriptInterpreter::RunTypedCalls(FlatExpression& entry, CSymbolTable* scope,
                                       std::uint32_t wanted, TypedSlot& value) {
  if (IsCheckMode()) return false;
  if (entry.callTyping == FlatExpression::kNotTyped) TypeFlatCalls(entry, scope);
  if (entry.callTyping != FlatExpression::kTyped || (wanted != 0 && entry.resultType != wanted) ||
      entry.callHandlers != builtins_.Changes() || stepsLeft_ < entry.callSteps ||
      StackPosition() < stackLimit_ + kFlatStackRoom) {
    return false;
  }
  CScriptValue* errorCode = ErrorCodeValue();
  if (errorCode == nullptr) return false;
  const bool computed = entry.callElements ? RunTypedSteps<true>(entry, value)
                                           : RunTypedSteps<false>(entry, value);
  // The first call resets the status and the others, which set none, find it so.
  if (!computed || errorCode->SetInteger(0) != 0) return false;
  handlersRun_ += entry.typedCalls;
  stepsLeft_ -= entry.callSteps;
  return true;
}

bool CScriptInterpreter::EvaluateTypedCalls(FlatExpression& entry, Position& position,
                                            CScriptValue& result, CSymbolTable* scope) {
  TypedSlot value;
  if (!RunTypedCalls(entry, scope, 0, value)) return false;
  if (entry.resultType == SV_INTEGER) result.SetInteger(value.integer);
  else if (entry.resultType == SV_REAL) result.SetReal(value.real);
  else result.SetBool(value.integer != 0);
  position = entry.end;
  return true;
}

// The typed steps on the operands' values, the result in `value`; false, with nothing done,
// when a variable operand has another type now, an element is not read as it stands (an index
// that is no INTEGER or past the end, a row not made) or a quotient or remainder is by 0: the
// full evaluation says why.
inline bool CScriptInterpreter::RunTyped(const FlatExpression& entry, TypedSlot& value) {
  return entry.elements ? RunTypedSteps<true>(entry, value) : RunTypedSteps<false>(entry, value);
}

// RunTyped for the callers in other files.
bool CScriptInterpreter::ComputeTyped(const FlatExpression& entry, TypedSlot& value) {
  return RunTyped(entry, value);
}

// The truth of the typed steps' value as IsTrue takes it (a REAL is never true), with no value
// stored; false as RunTyped.
bool CScriptInterpreter::TypedTruth(const FlatExpression& entry, bool& truth) {
  TypedSlot value;
  if (!RunTyped(entry, value)) return false;
  truth = entry.resultType != SV_REAL && value.integer != 0;
  return true;
}

// The typed steps' result as a value of its type.
bool CScriptInterpreter::EvaluateTyped(const FlatExpression& entry, CScriptValue& result) {
  return entry.elements ? RunTypedSteps<true>(entry, result)
                        : RunTypedSteps<false>(entry, result);
}

// The expression at position by its decoded entry, which holds for it.
bool CScriptInterpreter::EvaluateFlat(FlatExpression& entry, Position& position,
                                      CScriptValue& result, CSymbolTable* scope, error_t& error) {
  const int operands = entry.operands;
  if (operands == 0) return false;
  if (entry.calls) {
    if (entry.callTyping != FlatExpression::kUntyped && !entry.userCalls &&
        EvaluateTypedCalls(entry, position, result, scope)) {
      error = ERR_NONE;
      return true;
    }
    error = EvaluateWithCalls(position, entry, result, scope);
    return true;
  }
  if (entry.typing == FlatExpression::kNotTyped) TypeFlat(entry);
  if (entry.typing == FlatExpression::kTyped && stepsLeft_ >= entry.steps &&
      StackPosition() >= stackLimit_ + kFlatStackRoom && EvaluateTyped(entry, result)) {
    stepsLeft_ -= entry.steps;
    error = ERR_NONE;
    position = entry.end;
    return true;
  }
  std::uint32_t indexes[FlatExpression::kMaxOperands][2];
  for (int i = 0; i < operands; ++i) {
    const CScriptValue& operand = entry.symbols[i] ? *entry.symbols[i]->value : entry.literals[i];
    const int count = entry.indexCount[i];
    if (count == 0) {
      if (!IsPlainScalar(operand.Type())) return false;
      continue;
    }
    // An array of that many indexes, each index an INTEGER now; else the full reading says why.
    const std::uint32_t type = operand.Type();
    const bool twoDimensions = (type & SV_TWO_DIMENSIONS) != 0;
    if (!(type & SV_ARRAY_MASK) || (type & (SV_PROCEDURE | SV_FUNCTION | SV_UNKNOWN)) ||
        twoDimensions != (count == 2)) {
      return false;
    }
    for (int k = 0; k < count; ++k) {
      if (!entry.indexes[i][k].Value(indexes[i][k])) return false;
    }
  }
  if (stepsLeft_ < entry.steps || StackPosition() < stackLimit_ + kFlatStackRoom) return false;
  bool failed = false;
  for (int i = 0; entry.elements && i < operands && !failed; ++i) {
    if (entry.indexCount[i] == 0) continue;
    const CScriptValue& variable = *entry.symbols[i]->value;
    CScriptValue& element = elementValues_[i];
    const int got = entry.indexCount[i] == 2
                        ? variable.GetElement(element, indexes[i][0], indexes[i][1])
                        : variable.GetElement(element, indexes[i][0]);
    failed = got != 0 || element.Type() == 0;
  }
  if (!failed && EvaluateRaw(entry, result)) {
    stepsLeft_ -= entry.steps;
    error = ERR_NONE;
    position = entry.end;
    return true;
  }
  // Each stacked value is an operand where it stands or, once an operator has applied to it,
  // the scratch value of its stack depth.
  const CScriptValue* stack[FlatExpression::kMaxOperands];
  stack[0] = nullptr;
  int depth = 0;
  for (int i = 0; i < entry.items && !failed; ++i) {
    const FlatExpression::Item item = entry.postfix[i];
    if (item.kind == FlatExpression::kOperand) {
      const int k = item.index;
      stack[depth++] = entry.indexCount[k] != 0 ? &elementValues_[k]
                       : entry.symbols[k]       ? entry.symbols[k]->value
                                                : &entry.literals[k];
      continue;
    }
    if (item.kind != FlatExpression::kBinary) {
      CScriptValue& top = flatValues_[depth - 1];
      int got = stack[depth - 1] != &top ? CopyScalar(*stack[depth - 1], top) : 0;
      if (got == 0) {
        got = item.kind == FlatExpression::kNegate ? top.Negate()
              : item.kind == FlatExpression::kNot  ? top.Not()
                                                   : top.BitNot();
      }
      failed = got != 0;
      stack[depth - 1] = &top;
      continue;
    }
    const CScriptValue& right = *stack[--depth];
    CScriptValue& left = flatValues_[depth - 1];
    const CScriptValue& leftOperand = *stack[depth - 1];
    const IntegerOperator integerOp = entry.integerOps[item.index];
    const bool applied =
        (leftOperand.Type() == SV_INTEGER && right.Type() == SV_INTEGER &&
         ApplyIntegerOperator(integerOp, leftOperand.GetInteger(), right.GetInteger(), left)) ||
        (leftOperand.Type() == SV_REAL && right.Type() == SV_REAL &&
         ApplyRealOperator(integerOp, leftOperand.GetReal(), right.GetReal(), left));
    if (!applied) {
      int got = &leftOperand != &left ? CopyScalar(leftOperand, left) : 0;
      if (got == 0) got = entry.ops[item.index]->operation(left, right, false);
      failed = got != 0;
    }
    stack[depth - 1] = &left;
  }
  if (!failed) {
    // Scratch (an operator's result or an element) moves into the result; an operand where it
    // stands is copied.
    const CScriptValue& last = *stack[0];
    if (last.Type() == 0) {
      failed = true;
    } else if (&last == &flatValues_[0] || entry.indexCount[entry.postfix[0].index] != 0) {
      result = std::move(const_cast<CScriptValue&>(last));
    } else {
      failed = CopyScalar(last, result) != ERR_NONE;
    }
  }
  for (int i = 0; entry.elements && i < operands; ++i) {
    if (elementValues_[i].Type() & SV_DATE) elementValues_[i].Release();
  }
  if (failed) return false;  // the full evaluation gives the error where it arises
  stepsLeft_ -= entry.steps;
  error = ERR_NONE;
  position = entry.end;
  return true;
}

// A flat expression with calls among its operands, read as the full evaluation reads it: every
// operand, left to right, by EvaluateOperand at its own position (so its steps, errors and
// positions are the full evaluation's), then the operators, on plain data where ApplyRaw
// keeps them and by the general operators otherwise. The calls' arguments may decode other
// expressions into this entry's slot: it is decoded again (to the same form) when they have.
error_t CScriptInterpreter::EvaluateWithCalls(Position& position, FlatExpression& entry,
                                              CScriptValue& result, CSymbolTable* scope) {
  const int operands = entry.operands;
  if (operands == 1 && entry.callId[0] == FlatExpression::kUserCall) {
    result.Release();
    error_t error = EvaluateOperand(position, result, scope);
    if (error == ERR_NONE && result.Type() == 0) error = ERR_ASSIGN_TO_INVALID;
    return error;
  }
  if (operands == 1) {
    // A call alone: its result is the expression's, as EvaluateOperand gives it.
    if (OutOfRoom()) return ERR_MEMORY;
    result.Release();
    position += 2;
    error_t error = CallBuiltin(entry.callId[0], position, result, scope);
    if (error == ERR_NONE && result.Type() == 0) error = ERR_ASSIGN_TO_INVALID;
    return error;
  }
  const Position start = position;
  if (frameDepth_ == frames_.size()) frames_.push_back(std::make_unique<ExpressionFrame>());
  ExpressionFrame& frame = *frames_[frameDepth_];
  DepthScope frameScope(frameDepth_);
  // Each operand where it stands (a plain variable or a literal) or in the frame's value of its
  // place (a call's result, anything else); held[k] says which.
  const CScriptValue* values[FlatExpression::kMaxOperands];
  bool held[FlatExpression::kMaxOperands];
  error_t error = ERR_NONE;
  for (int k = 0; k < operands && error == ERR_NONE; ++k) {
    position = entry.operandAt[k];
    held[k] = true;
    const CSymbol* symbol = entry.symbols[k];
    const int id = entry.callId[k];
    if (id > 0) {
      // As EvaluateOperand reaches the call: its step, then the call after the name.
      if (OutOfRoom()) {
        error = ERR_MEMORY;
        break;
      }
      CScriptValue& value = frame.operandValues[k];
      value.Release();
      position += 2;
      error = CallBuiltin(id, position, value, scope);
      if (error == ERR_NONE && value.Type() == 0) error = ERR_ASSIGN_TO_INVALID;
      values[k] = &value;
      if (!IsCurrent(entry.key, start, scope)) Decode(start, scope, entry);
    } else if (id == FlatExpression::kUserCall && (symbol->value->Type() & SV_FUNCTION)) {
      // As EvaluateIdentifier calls it, with the name found when it was decoded.
      if (OutOfRoom()) {
        error = ERR_MEMORY;
        break;
      }
      CScriptValue& value = frame.operandValues[k];
      value.Release();
      if (traceLevel_ > 1) TraceCallStart(symbol->id, true);
      position += 2;
      error = CallProcedure(position, *symbol->value, scope, &value);
      if (error == ERR_NONE && value.Type() == 0) error = ERR_NO_VALUE_RETURNED;
      values[k] = &value;
      if (!IsCurrent(entry.key, start, scope)) Decode(start, scope, entry);
    } else if (entry.indexCount[k] == 0 && !entry.userCalls &&
               (symbol == nullptr ||
                (IsPlainScalar(symbol->value->Type()) && symbol->id != kErrorCodeId))) {
      // Read where it stands: no later operand changes it (a call changes `error_code` only).
      if (OutOfRoom()) {
        error = ERR_MEMORY;
        break;
      }
      values[k] = symbol != nullptr ? symbol->value : &entry.literals[k];
      held[k] = false;
    } else {
      CScriptValue& value = frame.operandValues[k];
      error = EvaluateOperand(position, value, scope);
      if (error == ERR_NONE && value.Type() == 0) error = ERR_ASSIGN_TO_INVALID;
      values[k] = &value;
      if (id != 0 && !IsCurrent(entry.key, start, scope)) Decode(start, scope, entry);
    }
  }
  if (error == ERR_NONE) {
    RawScalar stack[FlatExpression::kMaxOperands];
    bool raw = true;
    const FlatExpression::Item* postfix = entry.postfix;
    int depth = 0, i = 0;
    if (entry.items == 3 && postfix[2].kind == FlatExpression::kBinary) {
      // Two operands and their operator, the commonest shape, without the walk. Unoptimised
      // builds only read the operands here: each inlined copy of the operator would keep its
      // own stack slots in this frame, which every level of a recursion adds to the stack.
      raw = ReadRaw(*values[postfix[0].index], stack[0]) &&
            ReadRaw(*values[postfix[1].index], stack[1]);
#ifdef __OPTIMIZE__
      raw = raw && ApplyRaw(entry.integerOps[postfix[2].index], stack[0], stack[1]);
      i = 3;
#else
      depth = i = 2;
#endif
    }
    for (; i < entry.items && raw; ++i) {
      const FlatExpression::Item item = postfix[i];
      if (item.kind == FlatExpression::kOperand) {
        raw = ReadRaw(*values[item.index], stack[depth++]);
      } else {
        --depth;
        raw = ApplyRaw(entry.integerOps[item.index], stack[depth - 1], stack[depth]);
      }
    }
    position = entry.end;
    if (raw) {
      // Every operand was read as a scalar, so the frame holds no payload to let go.
      const RawScalar& last = stack[0];
      if (last.type == SV_INTEGER) result.SetInteger(last.integer);
      else if (last.type == SV_REAL) result.SetReal(last.real);
      else result.SetBool(last.boolean);
      return ERR_NONE;
    }
    error = ApplyGeneralOperators(entry, frame, values, held, result);
  }
  for (int k = 0; k < operands; ++k) {
    CScriptValue& value = frame.operandValues[k];
    if (value.Type() & (SV_ARRAY_MASK | SV_DATE)) value.Release();
  }
  return error;
}

// The operators of an expression with calls by the general operators, on operands of the
// postfix list: what stands where it is is copied, what the frame holds moves in. Only they
// use the frame's lists. Apart from the call-bearing evaluation, whose frame every level of a
// recursion adds to the stack.
[[gnu::noinline]] error_t CScriptInterpreter::ApplyGeneralOperators(
    const FlatExpression& entry, ExpressionFrame& frame, const CScriptValue* const* values,
    const bool* held, CScriptValue& result) {
  error_t error = ERR_NONE;
  const int operands = entry.operands;
  frame.operandsUsed = 0;
  frame.operators.clear();
  frame.postfix.clear();
  CExprItem* items[FlatExpression::kMaxOperands];
  for (int k = 0; k < operands && error == ERR_NONE; ++k) {
    CScriptValue& operand = frame.NewOperand(items[k]);
    if (held[k]) {
      operand = std::move(frame.operandValues[k]);
    } else {
      error = CopyScalar(*values[k], operand);
    }
  }
  for (int i = 0; i < entry.items && error == ERR_NONE; ++i) {
    const FlatExpression::Item item = entry.postfix[i];
    frame.postfix.push_back(item.kind == FlatExpression::kOperand
                                ? items[item.index]
                                : const_cast<CExprItem*>(entry.ops[item.index]));
  }
  if (error == ERR_NONE) error = EvaluatePostfix(frame, result);
  FreeExprList(frame);
  return error;
}

void CScriptInterpreter::Decode(Position position, CSymbolTable* scope,
                                SimpleAssignment& entry) {
  Stamp(entry.key, position, scope);
  entry.target = nullptr;
  entry.callee = nullptr;
  entry.general = false;
  entry.indexCount = 0;
  int id = 0;
  if (!IdentifierAt(position, id) || id <= kLastReservedId) return;
  CSymbol* target = LookupSymbol(id, scope);
  if (target == nullptr) return;
  Position at = position + 2;
  while (Byte(at) == '[') {
    if (entry.indexCount == 2) return;
    SimpleExpression& index = entry.index[entry.indexCount++];
    Decode(at + 1, scope, index);
    if (index.operands == 0 || Byte(index.end) != ']') return;
    at = index.end + 1;
  }
  if (!IsAssignmentAt(at)) return;
  entry.value = at + 2;
  entry.target = target;
  entry.general = true;
  SimpleExpression& expression = entry.expression;
  Decode(entry.value, scope, expression);
  if (entry.indexCount != 0 || expression.operands == 0) return;
  Position end = expression.end;
  CSymbol* callee = expression.operands == 1 ? expression.symbols[0] : nullptr;
  if (callee != nullptr && (callee->value->Type() & SV_FUNCTION) && Byte(end) == '(') {
    const SimpleCall& call = CallArgumentsAt(end, scope);
    if (call.arguments < 0) return;
    end = call.end;
  } else {
    callee = nullptr;
  }
  if (ExpectTerminator(end) != ERR_NONE) return;
  entry.callee = callee;
  entry.call = expression.end;
  entry.end = end;
  entry.general = false;
}

// A general assignment, performed as the full statement performs it, errors and their
// positions included; false, with nothing done, when the target or an index is not of the
// decoded kind now (a routine, an open array that appending extends in place, an index that
// is no INTEGER): the full statement then reads it and finds what differs.
bool CScriptInterpreter::AssignGeneral(Position& position, const SimpleAssignment& entry,
                                       CSymbolTable* scope, error_t& error) {
  if (traceLevel_ > 1) return false;  // the full statement writes a call's trace
  CScriptValue& variable = *entry.target->value;
  const std::uint32_t type = variable.Type();
  const int indexCount = entry.indexCount;
  std::int32_t indexes[2] = {0, 0};
  bool flatValue = false;  // the right side is a flat expression (and so no simple one)
  if (indexCount == 0) {
    if (!IsPlainScalar(type)) return false;
    FlatExpression& flat = DecodedAt(flatExpressions_.get(), entry.value, scope);
    flatValue = flat.operands != 0;
    if (AssignTyped(flat, variable, position, error)) return true;
    // Of the variable's type, into it as AssignTyped computes it: the calls reset `error_code`
    // before it could be the variable stored.
    if (TypedSlot value; flatValue && flat.calls && flat.callTyping != FlatExpression::kUntyped &&
                         !flat.userCalls && RunTypedCalls(flat, scope, type, value)) {
      if (type == SV_INTEGER) variable.SetInteger(value.integer);
      else if (type == SV_REAL) variable.SetReal(value.real);
      else variable.SetBool(value.integer != 0);
      Position at = flat.end;
      error = ExpectTerminator(at);
      position = at;
      return true;
    }
  } else {
    if (!(type & SV_ARRAY_MASK) || (type & (SV_PROCEDURE | SV_FUNCTION | SV_UNKNOWN))) {
      return false;
    }
    if (indexCount == 2 && !(type & SV_TWO_DIMENSIONS)) return false;
    for (int k = 0; k < indexCount; ++k) {
      if (!IntegerResult(entry.index[k], indexes[k])) return false;
    }
    if (StoreTyped(position, entry, indexes, scope, error)) return true;
  }
  // The right side may decode other statements into this entry's slot.
  Position at = entry.value;
  ScratchValue scratch(*this);
  CScriptValue& value = *scratch;
  if (!flatValue || !EvaluateFlat(at, value, scope, error)) {
    error = EvaluateExpression(at, value, scope);
  }
  if (error == ERR_NONE) {
    const auto first = static_cast<std::uint32_t>(indexes[0]);
    const auto second = static_cast<std::uint32_t>(indexes[1]);
    error = indexCount == 0   ? StoreWhole(variable, value)
            : indexCount == 1 ? static_cast<error_t>(variable.SetElement(value, first))
                              : static_cast<error_t>(variable.SetRowElement(value, first, second));
  }
  if (error == ERR_NONE) error = ExpectTerminator(at);
  position = at;
  return true;
}

// `v[i] := e;` or `v[i][j] := e;` with the indexes known, v of INTEGER or REAL elements and e
// of their type by plain arithmetic now (a simple INTEGER expression, or a typed flat one):
// computed without a value of its own and stored into the element where it stands, or as
// SetElement stores it where that grows the array or makes a row. The same steps, errors and
// positions as the full statement; false, with nothing done, for any other right side.
bool CScriptInterpreter::StoreTyped(Position& position, const SimpleAssignment& entry,
                                    const std::int32_t (&indexes)[2], CSymbolTable* scope,
                                    error_t& error) {
  CScriptValue& variable = *entry.target->value;
  const std::uint32_t type = variable.Type();
  const bool twoDimensions = (type & SV_TWO_DIMENSIONS) != 0;
  if (twoDimensions != (entry.indexCount == 2)) return false;  // a row of its own
  const std::uint32_t scalar = (type & SV_ARRAY_MASK) >> SV_ARRAY_SHIFT;
  TypedSlot value;
  Position end = 0;
  if (entry.expression.operands != 0) {
    if (scalar != SV_INTEGER || !IntegerResult(entry.expression, value.integer)) return false;
    end = entry.expression.end;
  } else {
    if (scalar != SV_INTEGER && scalar != SV_REAL) return false;
    FlatExpression& flat = DecodedAt(flatExpressions_.get(), entry.value, scope);
    if (flat.operands == 0) return false;
    if (flat.calls) {
      if (flat.callTyping == FlatExpression::kUntyped || flat.userCalls ||
          !RunTypedCalls(flat, scope, scalar, value)) {
        return false;
      }
    } else {
      if (flat.typing == FlatExpression::kNotTyped) TypeFlat(flat);
      if (flat.typing != FlatExpression::kTyped || flat.resultType != scalar ||
          stepsLeft_ < flat.steps || StackPosition() < stackLimit_ + kFlatStackRoom ||
          !RunTyped(flat, value)) {
        return false;
      }
      stepsLeft_ -= flat.steps;
    }
    end = flat.end;
  }
  const auto row = static_cast<std::uint32_t>(indexes[0]);
  const auto column = static_cast<std::uint32_t>(indexes[1]);
  CScriptValue* array = twoDimensions ? variable.RowAt(row) : &variable;
  const std::uint32_t index = twoDimensions ? column : row;
  const bool stored =
      array != nullptr && (scalar == SV_INTEGER
                               ? array->WriteElement(SV_INTEGER, index, value.integer)
                               : array->WriteElement(SV_REAL, index, value.real));
  error = ERR_NONE;
  if (!stored) {
    CScriptValue& element = assignedValue_;
    if (scalar == SV_INTEGER) element.SetInteger(value.integer);
    else element.SetReal(value.real);
    error = static_cast<error_t>(twoDimensions ? variable.SetRowElement(element, row, column)
                                               : variable.SetElement(element, row));
  }
  if (error == ERR_NONE) error = ExpectTerminator(end);
  position = end;
  return true;
}

// From the "(": every argument a simple expression that ends at a "," or at the ")".
void CScriptInterpreter::Decode(Position position, CSymbolTable* scope, SimpleCall& entry) {
  Stamp(entry.key, position, scope);
  entry.arguments = -1;
  entry.offsetForms = true;
  ++position;
  int count = 0;
  while (Byte(position) != ')') {
    if (count > 0 && Byte(position++) != ',') return;
    if (count == SimpleCall::kMaxArguments) return;
    SimpleCall::IntegerForm& integer = entry.integer[count];
    SimpleExpression& argument = entry.argument[count++];
    Decode(position, scope, argument);
    if (argument.operands == 0) return;
    position = argument.end;
    // A literal operand gives its INTEGER to the offset.
    const auto literal = [&argument](int index, std::uint32_t& value) {
      const CScriptValue& operand = argument.literals[index];
      if (argument.symbols[index] != nullptr || operand.Type() != SV_INTEGER) return false;
      value = static_cast<std::uint32_t>(operand.GetInteger());
      return true;
    };
    integer = SimpleCall::IntegerForm{};
    std::uint32_t left = 0, right = 0;
    bool offsetForm = false;
    if (argument.operands == 1) {
      offsetForm = argument.symbols[0] != nullptr || literal(0, left);
      integer.symbol = argument.symbols[0];
      integer.offset = left;
    } else if (argument.integerOperator == IntegerOperator::kAdd ||
               argument.integerOperator == IntegerOperator::kSubtract) {
      const bool add = argument.integerOperator == IntegerOperator::kAdd;
      offsetForm = true;
      if (argument.symbols[0] != nullptr && literal(1, right)) {
        integer.symbol = argument.symbols[0];
        integer.offset = add ? right : 0u - right;
      } else if (add && argument.symbols[1] != nullptr && literal(0, left)) {
        integer.symbol = argument.symbols[1];
        integer.offset = left;
      } else if (literal(0, left) && literal(1, right)) {
        integer.offset = add ? left + right : left - right;
      } else {
        offsetForm = false;
      }
    }
    if (!offsetForm) entry.offsetForms = false;
  }
  entry.arguments = count;
  entry.end = position + 1;
}

// `v := f(...);` with the arguments decoded: the call starts at its "(" and its result is
// stored as the full statement stores it, errors and their positions included.
bool CScriptInterpreter::AssignCall(Position& position, const SimpleAssignment& entry,
                                    CSymbolTable* scope, error_t& error) {
  if (traceLevel_ > 1) return false;  // the full statement writes the trace
  CScriptValue& variable = *entry.target->value;
  if (variable.Type() & (SV_PROCEDURE | SV_FUNCTION)) return false;
  // The call may decode other statements into this entry's slot.
  const Position end = entry.end;
  Position at = entry.call;
  ScratchValue scratch(*this);
  CScriptValue& value = *scratch;
  value.Release();
  error = CallProcedure(at, *entry.callee->value, scope, &value);
  if (error == ERR_NONE && value.Type() == 0) error = ERR_NO_VALUE_RETURNED;
  if (error == ERR_NONE) error = StoreWhole(variable, value);
  position = error == ERR_NONE ? end : at;
  return true;
}

// `v := v + w;` where v is an open array and w a literal or another plain variable, the whole
// right-hand side: w is appended to v where it stands. The full evaluation copies v first,
// which makes building a text piece by piece quadratic; the result, and the error that leaves
// v as it was, are the same. A routine's name decodes as an operand too, and a "(" or anything
// else may follow the operand: those are left to the full evaluation. `position` is just
// after ":=".
bool CScriptInterpreter::AppendInPlace(Position& position, CSymbol& target, CSymbolTable* scope,
                                       error_t& error) {
  CScriptValue& variable = *target.value;
  const std::uint32_t type = variable.Type();
  const bool openArray = (type & SV_OPEN) && (type & SV_ARRAY_MASK) &&
                         !(type & (SV_TWO_DIMENSIONS | SV_PROCEDURE | SV_FUNCTION | SV_UNKNOWN));
  if (!openArray || IsCheckMode()) return false;
  const SimpleExpression& entry = DecodedAt(simpleExpressions_.get(), position, scope);
  if (entry.operands != 2 || entry.symbols[0] != &target || entry.symbols[1] == &target ||
      entry.op->kind != CExprItem::kCharacterOperator || entry.op->characters[0] != '+' ||
      entry.op->characters[1] != 0) {
    return false;
  }
  const CScriptValue& right = SimpleOperand(entry, 1);
  if (!entry.endsStatement || right.Type() == 0 || (right.Type() & (SV_PROCEDURE | SV_FUNCTION)))
    return false;
  error = static_cast<error_t>(variable.Add(right, false));
  position = entry.end;
  return true;
}

}  // namespace zarn
