// Bodies decoded into statement trees (see StatementTree): each node runs as the statement it
// stands for runs in Statements.cpp, paying the same steps, returning the same errors at the
// same positions, and handing over to the general statements where it is not of its kind.
#include <new>

#include "script/InterpreterInternals.h"

namespace zarn {

// The tree of the body at position, current or decoded anew; null while a run of another body
// holds its slot.
CScriptInterpreter::StatementTree* CScriptInterpreter::TreeAt(Position position,
                                                              CSymbolTable* scope) {
  StatementTree& tree = statementTrees_[SlotOf(position, scope)];
  if (IsCurrent(tree.key, position, scope)) return &tree;
  if (tree.active != 0) return nullptr;
  tree.nodes.clear();
  Stamp(tree.key, position, scope);
  return &tree;
}

// Whether the symbols and positions the tree holds are still those of the tokens and scopes.
inline bool CScriptInterpreter::TreeHolds(const StatementTree& tree) const {
  return tree.key.tokens == tokenGeneration_ && tree.key.scopes == CSymbolTable::ChangeCount();
}

// A decoded simple condition as a Comparison where it is of one's shapes.
void CScriptInterpreter::StatementTree::Node::DecodeComparison(
    const SimpleExpression& condition) {
  if (condition.symbols[0] == nullptr) return;
  if (condition.operands == 1) {
    comparison.left = condition.symbols[0];
    comparison.single = true;
    return;
  }
  if (condition.operands != 2) return;
  const std::uint8_t truth = ComparisonTruth(condition.integerOperator);
  if (truth == 0) return;
  if (condition.symbols[1] != nullptr) {
    comparison.right = condition.symbols[1];
  } else if (condition.literals[1].Type() == SV_INTEGER) {
    comparison.literal = condition.literals[1].GetInteger();
  } else {
    return;
  }
  comparison.left = condition.symbols[0];
  comparison.truth = truth;
}

// The flat condition's terms, where its postfix is the terms' one after another, each after
// the first followed by its AND or OR.
void CScriptInterpreter::StatementTree::Node::DecodeDecided(const FlatExpression& condition) {
  using Item = FlatExpression::Item;
  if (condition.operands == 0 || condition.elements || condition.calls) return;
  auto into = std::make_unique<Decided>();
  const Item* item = condition.postfix;
  const Item* const end = item + condition.items;
  const auto literal = [&into](std::int32_t value) {
    const int k = into->literalCount++;
    into->literals[k].SetInteger(value);
    into->literalValues[k] = &into->literals[k];
    return &into->literalValues[k];
  };
  const auto operand = [&](const CScriptValue* const*& operand) {
    if (item == end || item->kind != FlatExpression::kOperand) return false;
    const int k = item->index;
    if (condition.indexCount[k] != 0) return false;
    if (const CSymbol* symbol = condition.symbols[k]; symbol != nullptr) {
      operand = &symbol->value;
    } else if (condition.literals[k].Type() == SV_INTEGER) {
      operand = literal(condition.literals[k].GetInteger());
    } else {
      return false;
    }
    ++item;
    return true;
  };
  // The operator after the operand at item, where it is arithmetic (or a comparison).
  const auto binary = [&](bool arithmetic) {
    if (end - item < 2 || item[0].kind != FlatExpression::kOperand ||
        item[1].kind != FlatExpression::kBinary) {
      return IntegerOperator::kNone;
    }
    const IntegerOperator op = condition.integerOps[item[1].index];
    const bool isArithmetic = op == IntegerOperator::kAdd || op == IntegerOperator::kSubtract ||
                              op == IntegerOperator::kMultiply ||
                              op == IntegerOperator::kModulus || op == IntegerOperator::kDivide;
    if (arithmetic ? !isArithmetic : ComparisonTruth(op) == 0) return IntegerOperator::kNone;
    return op;
  };
  int count = 0;
  for (; item != end; ++count) {
    if (count == Decided::kMaxTerms) return;
    Decided::Term& term = into->terms[count];
    if (!operand(term.operands[0])) return;
    bool alone = true;
    if (const IntegerOperator op = binary(true); op != IntegerOperator::kNone) {
      if (!operand(term.operands[1])) return;
      term.arithmetic = op;
      alone = false;
      ++item;
    } else {
      term.operands[1] = literal(0);
    }
    if (const IntegerOperator op = binary(false); op != IntegerOperator::kNone) {
      if (!operand(term.operands[2])) return;
      term.truth = ComparisonTruth(op);
      alone = false;
      ++item;
    } else {
      term.operands[2] = literal(0);
    }
    term.logical = alone;
    if (count == 0) continue;
    if (item == end || item->kind != FlatExpression::kBinary) return;
    const IntegerOperator join = condition.integerOps[item->index];
    if (join != IntegerOperator::kAnd && join != IntegerOperator::kOr) return;
    term.orJoined = join == IntegerOperator::kOr;
    ++item;
  }
  into->count = count;
  decided = std::move(into);
}

namespace {

// The truth of a condition that is one BOOL or INTEGER operand; false for any other type.
ZARN_HOT_INLINE bool SingleOperandHolds(const CScriptValue& operand, bool& holds) {
  if (operand.Type() == SV_BOOL) {
    holds = operand.GetBool();
  } else if (operand.Type() == SV_INTEGER) {
    holds = operand.GetInteger() != 0;
  } else {
    return false;
  }
  return true;
}

}  // namespace

// The truth of the condition's Comparison as TreeCondition gives it.
ZARN_HOT_INLINE bool CScriptInterpreter::StatementTree::Node::ComparisonHolds(
    bool& holds) const {
  const CScriptValue& left = *comparison.left->value;
  const std::uint32_t type = left.Type();
  if (comparison.single) return SingleOperandHolds(left, holds);
  if (type != SV_INTEGER) return false;
  std::int32_t right = comparison.literal;
  if (comparison.right != nullptr) {
    const CScriptValue& value = *comparison.right->value;
    if (value.Type() != SV_INTEGER) return false;
    right = value.GetInteger();
  }
  const std::int32_t a = left.GetInteger();
  holds = ((comparison.truth >> ((a > right) - (a < right) + 1)) & 1) != 0;
  return true;
}

// As the typed steps give it: wrapping arithmetic, a remainder of 0 by -1, no quotient or
// remainder by 0; the terms all read before the truth is known, as the steps read them.
ZARN_HOT_INLINE bool CScriptInterpreter::StatementTree::Node::Decided::Holds(bool& holds) const {
  std::int32_t truth = 0;
  for (const Term *term = terms, *last = terms + count; term != last; ++term) {
    const CScriptValue& left = **term->operands[0];
    std::int32_t value = 0;
    if (term->logical) {
      // `+ 0 <> 0` of the operand alone: its own truth.
      if (left.Type() == SV_INTEGER) {
        value = left.GetInteger() != 0;
      } else if (left.Type() == SV_BOOL) {
        value = left.GetBool() ? 1 : 0;
      } else {
        return false;
      }
      truth = term->orJoined ? truth | value : truth & value;
      continue;
    }
    if (left.Type() != SV_INTEGER) return false;
    value = left.GetInteger();
    const CScriptValue& right = **term->operands[1];
    const CScriptValue& compared = **term->operands[2];
    if (right.Type() != SV_INTEGER || compared.Type() != SV_INTEGER) return false;
    const std::int32_t b = right.GetInteger(), c = compared.GetInteger();
    const auto ua = static_cast<std::uint32_t>(value), ub = static_cast<std::uint32_t>(b);
    switch (term->arithmetic) {
      case IntegerOperator::kAdd: value = static_cast<std::int32_t>(ua + ub); break;
      case IntegerOperator::kSubtract: value = static_cast<std::int32_t>(ua - ub); break;
      case IntegerOperator::kMultiply: value = static_cast<std::int32_t>(ua * ub); break;
      case IntegerOperator::kModulus:
        if (b == 0) return false;
        value = b == -1 ? 0 : value % b;
        break;
      default:
        if (!DecodedQuotient(value, b, value)) return false;
        break;
    }
    const std::int32_t holdsHere = (term->truth >> ((value > c) - (value < c) + 1)) & 1;
    truth = term->orJoined ? truth | holdsHere : truth & holdsHere;
  }
  holds = truth != 0;
  return true;
}

ZARN_HOT_INLINE bool CScriptInterpreter::StatementTree::Node::FlatHolds(
    const FlatExpression& condition, bool& holds) const {
  if (decided != nullptr && decided->Holds(holds)) return true;
  return TypedTruth(condition, holds);
}

// Where this IF level's THEN, passed over by its memo, goes (`pass`); kept as the memo and
// the level's end are learnt.
void CScriptInterpreter::StatementTree::Node::NoteSkipsAhead() {
  const Skipped& memo = skipped[0];
  if (!memo.known || memo.end != afterBody) {
    pass = kPassNone;
  } else if (!hasElse) {
    pass = kPassToEnd;
  } else if (elseIsIf) {
    pass = kPassToElseIf;
  } else {
    pass = elseNode >= 0 ? kPassToElse : kPassNone;
  }
}

// The condition of an IF or WHILE and the THEN or DO after it; position then at the body.
// `simpleTried`: the condition's simple form has just been found not to apply.
ZARN_HOT_INLINE error_t CScriptInterpreter::TreeHead(
    StatementTree& tree, int node, Position& position, CSymbolTable* scope, bool& holds,
    bool& general, int keyword, error_t missing, bool simpleTried) {
  if (error_t error = TreeConditionAt(tree, node, position, scope, holds, general, simpleTried);
      error != ERR_NONE) {
    return error;
  }
  StatementTree::Node& decoded = tree.nodes[node];
  if (position == decoded.afterCondition) {
    position = decoded.body;
    return ERR_NONE;
  }
  if (!IsKeywordAt(position, keyword)) return missing;
  decoded.afterCondition = position;
  decoded.direct = decoded.comparison.left != nullptr && decoded.expression->end == position;
  position += 2;
  SkipLineMarkers(position);
  decoded.body = position;
  return ERR_NONE;
}

// The condition of an IF or WHILE from its keyword on, as EvaluateCondition gives it;
// `general` whether it took the general way, which may have run any code.
ZARN_HOT_INLINE error_t CScriptInterpreter::TreeConditionAt(
    StatementTree& tree, int node, Position& position, CSymbolTable* scope, bool& holds,
    bool& general, bool simpleTried) {
  StatementTree::Node& decoded = tree.nodes[node];
  general = false;
  if (!simpleTried && decoded.direct && decoded.ComparisonHolds(holds)) {
    position = decoded.afterCondition;
    return ERR_NONE;
  }
  if (!simpleTried && TreeCondition(*decoded.expression, position, holds)) return ERR_NONE;
  position = decoded.start + 2;
  if (decoded.flat != nullptr) {
    // As DecodedCondition takes it from the flat form, its typed steps inline; where that does
    // not apply now, the whole condition is read again from its start.
    FlatExpression& flat = *decoded.flat;
    if (flat.typing == FlatExpression::kTyped && stepsLeft_ >= flat.steps &&
        StackPosition() >= stackLimit_ + kFlatStackRoom && decoded.FlatHolds(flat, holds)) {
      stepsLeft_ -= flat.steps;
      position = flat.end;
      return ERR_NONE;
    }
    Position at = position;
    if (error_t error = ERR_NONE; EvaluateFlat(flat, at, conditionValue_, scope, error)) {
      holds = conditionValue_.IsTrue();
      position = at;
      return error;
    }
  }
  general = true;
  return EvaluateCondition(position, scope, holds);
}

// A decoded simple condition of INTEGER or BOOL scalars, as the general operators give its
// truth; false, with nothing done, for any other (a remainder by 0 included), which the full
// condition then reads.
ZARN_HOT_INLINE bool CScriptInterpreter::TreeCondition(
    const SimpleExpression& condition, Position& position, bool& holds) const {
  if (condition.operands == 0) return false;
  const CScriptValue& left = SimpleOperand(condition, 0);
  const std::uint32_t type = left.Type();
  if (condition.operands == 1) {
    if (!SingleOperandHolds(left, holds)) return false;
  } else {
    const CScriptValue& right = SimpleOperand(condition, 1);
    std::int32_t value = 0;
    if (type != SV_INTEGER || right.Type() != SV_INTEGER ||
        IntegerOperation(condition.integerOperator, left.GetInteger(), right.GetInteger(),
                         value) == IntegerOutcome::kNone) {
      return false;
    }
    holds = value != 0;
  }
  position = condition.end;
  return true;
}

// A new node for the statement (or, with `body`, the body) at position, or -1 without memory
// (the statement then runs as it stands).
int CScriptInterpreter::DecodeTreeNode(StatementTree& tree, Position position,
                                       CSymbolTable* scope, bool body) {
  try {
    return AddTreeNode(tree, position, scope, body);
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

int CScriptInterpreter::AddTreeNode(StatementTree& tree, Position position, CSymbolTable* scope,
                                    bool body) {
  using Node = StatementTree::Node;
  Node node;
  node.start = position;
  int id = 0;
  if (!IdentifierAt(position, id)) {
    node.kind = Node::kNone;
  } else if (id > kLastReservedId) {
    CSymbol* symbol = LookupSymbol(id, scope);
    if (symbol != nullptr && (symbol->value->Type() & (SV_PROCEDURE | SV_FUNCTION)) &&
        Byte(position + 2) == '(') {
      node.kind = Node::kCall;
      node.callee = symbol;
    } else {
      node.assignment = std::make_unique<SimpleAssignment>();
      Decode(position, scope, *node.assignment);
      const SimpleAssignment& assignment = *node.assignment;
      node.kind = assignment.target != nullptr ? Node::kAssign : Node::kGeneral;
      if (node.kind == Node::kAssign && !assignment.general && assignment.callee == nullptr) {
        node.form = Node::kSimple;
      }
      if (node.kind == Node::kAssign && assignment.general && assignment.indexCount == 0) {
        auto flat = std::make_unique<FlatExpression>();
        Decode(assignment.value, scope, *flat);
        if (flat->operands != 0 && !flat->calls) {
          node.flat = std::move(flat);
          // The tokens stay while the tree holds, and with them where the statement ends.
          if (Position at = node.flat->end; ExpectTerminator(at) == ERR_NONE) {
            node.form = Node::kTyped;
            node.after = at;
          }
        }
      }
      if (node.kind == Node::kAssign && assignment.general && assignment.indexCount != 0) {
        // A simple right side is StoreTyped's INTEGER arithmetic; any other its flat form.
        Position at = assignment.expression.end;
        std::unique_ptr<FlatExpression> flat;
        if (assignment.expression.operands == 0) {
          flat = std::make_unique<FlatExpression>();
          Decode(assignment.value, scope, *flat);
          at = flat->end;
          if (flat->operands == 0 || flat->calls) flat.reset();
        }
        if ((assignment.expression.operands != 0 || flat != nullptr) &&
            ExpectTerminator(at) == ERR_NONE) {
          node.form = Node::kElement;
          node.flat = std::move(flat);
          node.after = at;
        }
      }
    }
  } else if (body && id == KW_BEGIN) {
    node.kind = Node::kBlock;
    node.body = position + 2;
    SkipLineMarkers(node.body);
  } else if (id >= kFirstBuiltinId) {
    node.kind = Node::kGeneral;
  } else {
    switch (id) {
      case KW_IF:
      case KW_WHILE:
        node.kind = id == KW_IF ? Node::kIf : Node::kWhile;
        DecodeTreeExpression(position + 2, scope, node.expression, node.flat);
        node.DecodeComparison(*node.expression);
        if (node.flat != nullptr) node.DecodeDecided(*node.flat);
        break;
      case KW_FOR: node.kind = Node::kGeneral; break;
      case KW_RETURN:
        node.kind = Node::kReturn;
        if (Byte(position + 2) != ';') {
          DecodeTreeExpression(position + 2, scope, node.expression, node.flat);
          // A value with calls keeps its flat form too, where RunTreeReturn would otherwise
          // look it up in the shared table, among the other levels' of a recursion.
          const SimpleExpression& value = *node.expression;
          if (node.flat == nullptr && (value.operands == 0 || Byte(value.end) == '(')) {
            auto flat = std::make_unique<FlatExpression>();
            Decode(position + 2, scope, *flat);
            if (flat->operands != 0 && flat->calls) node.flat = std::move(flat);
          }
        }
        break;
      default: node.kind = Node::kNone; break;
    }
  }
  tree.nodes.push_back(std::move(node));
  return static_cast<int>(tree.nodes.size()) - 1;
}

// The expression at position in the node's decoded forms: the simple one, else the flat one
// where it decoded, and without calls, whose errors only the full reading gives in order.
void CScriptInterpreter::DecodeTreeExpression(Position position, CSymbolTable* scope,
                                              std::unique_ptr<SimpleExpression>& expression,
                                              std::unique_ptr<FlatExpression>& flat) {
  expression = std::make_unique<SimpleExpression>();
  Decode(position, scope, *expression);
  if (expression->operands != 0) return;
  auto decoded = std::make_unique<FlatExpression>();
  Decode(position, scope, *decoded);
  if (decoded->operands != 0 && !decoded->calls) flat = std::move(decoded);
}

// The body at position run from its tree, which holds (as TreeAt gives it) and which no other
// body takes over meanwhile.
error_t CScriptInterpreter::RunTree(StatementTree& tree, Position& position, CSymbolTable* scope,
                                    CScriptValue* result) {
  const StatementTree::Run run(tree);
  // Most bodies are blocks or IFs: they run without the general body's dispatch around them,
  // an IF with its step paid as RunTreeBody pays it.
  if (!tree.nodes.empty()) {
    if (tree.nodes[0].kind == StatementTree::Node::kBlock) {
      return RunTreeBlock(tree, 0, position, scope, result);
    }
    if (tree.nodes[0].kind == StatementTree::Node::kIf) {
      return RunTreeRootIf(tree, position, scope, result);
    }
  }
  return RunTreeRoot(tree, position, scope, result);
}

error_t CScriptInterpreter::RunTreeRootIf(StatementTree& tree, Position& position,
                                          CSymbolTable* scope, CScriptValue* result) {
  if (OutOfRoom()) return ERR_MEMORY;
  bool fresh = false;
  const error_t error = RunTreeIf(tree, 0, position, scope, result, fresh);
  return error == kNotHere ? ERR_STATEMENT : error;
}

error_t CScriptInterpreter::RunTreeRoot(StatementTree& tree, Position& position,
                                        CSymbolTable* scope, CScriptValue* result) {
  int root = tree.nodes.empty() ? -1 : 0;
  return RunTreeBody(tree, root, position, scope, result);
}

// The statement at position decoded and added to the end of the block's list; false without
// memory for it.
bool CScriptInterpreter::AddTreeStatement(StatementTree& tree, int block, Position position,
                                          CSymbolTable* scope) {
  using Node = StatementTree::Node;
  const int id = DecodeTreeNode(tree, position, scope, false);
  if (id < 0) return false;
  const Node& decoded = tree.nodes[id];
  Node::Statement statement;
  statement.node = id;
  statement.kind = decoded.kind;
  statement.form = decoded.form;
  statement.start = decoded.start;
  statement.after = decoded.after;
  statement.assignment = decoded.assignment.get();
  statement.flat = decoded.flat.get();
  if (Position at = position; statement.kind == Node::kNone && IsKeywordAt(at, KW_END)) {
    at += 2;
    if (ExpectTerminator(at) == ERR_NONE) statement.after = at;
  }
  std::vector<Node::Statement>& statements = tree.nodes[block].statements;
  try {
    statements.push_back(statement);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// As ExecuteBody: a block, or one statement with its step.
ZARN_HOT_INLINE error_t CScriptInterpreter::RunTreeBody(
    StatementTree& tree, int& node, Position& position, CSymbolTable* scope,
    CScriptValue* result) {
  using Node = StatementTree::Node;
  if (!TreeHolds(tree)) return ExecuteBodyAsRead(position, scope, result);
  if (node < 0) node = DecodeTreeNode(tree, position, scope, true);
  if (node < 0) return ExecuteBodyAsRead(position, scope, result);
  if (tree.nodes[node].kind == Node::kBlock) {
    return RunTreeBlock(tree, node, position, scope, result);
  }
  if (OutOfRoom()) return ERR_MEMORY;
  error_t error = RunTreeStatement(tree, node, position, scope, result, false);
  return error == kNotHere ? ERR_STATEMENT : error;
}

// `v := e` of a kSimple node with v an INTEGER, REAL or BOOL now and e giving that type by the
// INTEGER or REAL arithmetic or comparison, or by a variable or literal of that type, as
// AssignDecoded performs it; false, with nothing done, otherwise. It runs nothing else, so a
// tree that held still holds.
ZARN_HOT_INLINE bool CScriptInterpreter::AssignScalar(const SimpleAssignment& entry,
                                                                    Position& position) {
  const SimpleExpression& expression = entry.expression;
  if (!AssignScalarValue(*entry.target->value, expression.operands,
                         SimpleOperand(expression, 0), expression.integerOperator,
                         [&]() -> const CScriptValue& { return SimpleOperand(expression, 1); })) {
    return false;
  }
  position = entry.end;
  return true;
}

// A kTyped node's right side computed into its variable, as AssignTyped does it, the stack
// room for it found by the caller and the statement's end known; false, with nothing done,
// where the typed steps do not apply now.
ZARN_HOT_INLINE bool CScriptInterpreter::AssignFlat(FlatExpression& flat,
                                                                  CScriptValue& variable,
                                                                  Position after,
                                                                  Position& position) {
  if (flat.typing == FlatExpression::kNotTyped) TypeFlat(flat);
  if (flat.typing != FlatExpression::kTyped || flat.resultType != variable.Type() ||
      stepsLeft_ < flat.steps || !EvaluateTyped(flat, variable)) {
    return false;
  }
  stepsLeft_ -= flat.steps;
  position = after;
  return true;
}

// A kElement node's store, as AssignGeneral performs it by StoreTyped where the array has the
// element made, the stack room for its typed steps found by the caller; false, with nothing
// done, where that does not apply now (the full statement then says what differs).
ZARN_HOT_INLINE bool CScriptInterpreter::StoreElement(const SimpleAssignment& entry,
                                                      FlatExpression* flat, Position after,
                                                      Position& position) {
  CScriptValue& variable = *entry.target->value;
  const bool twoDimensions = entry.indexCount == 2;
  const std::uint32_t shape = variable.Type() & ~SV_OPEN;
  const std::uint32_t dimensions = twoDimensions ? SV_TWO_DIMENSIONS : 0;
  std::uint32_t scalar = SV_INTEGER;
  if (shape == (SV_REAL << SV_ARRAY_SHIFT | dimensions)) {
    scalar = SV_REAL;
  } else if (shape != (SV_INTEGER << SV_ARRAY_SHIFT | dimensions)) {
    return false;
  }
  std::int32_t indexes[2] = {0, 0};
  for (int k = 0; k < entry.indexCount; ++k) {
    if (!IntegerResult(entry.index[k], indexes[k])) return false;
  }
  TypedSlot value;
  if (flat == nullptr) {
    if (scalar != SV_INTEGER || !IntegerResult(entry.expression, value.integer)) return false;
  } else {
    if (flat->typing == FlatExpression::kNotTyped) TypeFlat(*flat);
    if (flat->typing != FlatExpression::kTyped || flat->resultType != scalar ||
        stepsLeft_ < flat->steps || !ComputeTyped(*flat, value)) {
      return false;
    }
  }
  const auto row = static_cast<std::uint32_t>(indexes[0]);
  CScriptValue* array = twoDimensions ? variable.RowAt(row) : &variable;
  const std::uint32_t index = twoDimensions ? static_cast<std::uint32_t>(indexes[1]) : row;
  if (array == nullptr || !(scalar == SV_INTEGER
                                ? array->WriteElement(SV_INTEGER, index, value.integer)
                                : array->WriteElement(SV_REAL, index, value.real))) {
    return false;
  }
  if (flat != nullptr) stepsLeft_ -= flat->steps;
  position = after;
  return true;
}

// The rounds after the first of an INTEGER FOR whose body is an element's store (see
// ElementBody), each as the general round would run it: the statement's step, then StoreTyped's
// store as StoreElement performs it. `finished` where the loop ends (with its error), else the
// variable is at the round that StoreElement did not take, which the general way then runs.
// Nothing the rounds run moves the stack or the trace level; the general statement finds its
// stack room deeper down, by far less than the margin taken here.
error_t CScriptInterpreter::RunElementRounds(Position& position, CScriptValue& variable,
                                             std::int64_t stepValue, std::int64_t endValue,
                                             const SimpleAssignment& entry, FlatExpression* flat,
                                             Position after, bool& finished) {
  finished = true;
  const bool typed = traceLevel_ <= 1 && StackPosition() >= stackLimit_ + 2 * kFlatStackRoom;
  for (;;) {
    if (error_t error = ERR_NONE; !NextIntegerRound(variable, stepValue, endValue, error)) {
      return error;
    }
    if (!typed || stepsLeft_ == 0) break;
    --stepsLeft_;
    if (!StoreElement(entry, flat, after, position)) {
      ++stepsLeft_;
      break;
    }
  }
  finished = false;
  return ERR_NONE;
}

// As PerformStatement, the step paid, in a tree that holds; `tried`: an assignment's fast form
// (see Node::Form) has just been found not to apply.
ZARN_HOT_INLINE error_t CScriptInterpreter::RunTreeStatement(
    StatementTree& tree, int node, Position& position, CSymbolTable* scope,
    CScriptValue* result, bool tried) {
  using Node = StatementTree::Node;
  const Node& decoded = tree.nodes[node];
  switch (decoded.kind) {
    case Node::kNone: return kNotHere;
    case Node::kAssign: {
      // As AssignDecoded, with INTEGER arithmetic into an INTEGER, the commonest statement of
      // loops, performed without the call.
      const SimpleAssignment& entry = *decoded.assignment;
      error_t error = ERR_NONE;
      if (entry.general) {
        if (decoded.form == Node::kElement) {
          if (!tried && traceLevel_ <= 1 && StackPosition() >= stackLimit_ + kFlatStackRoom &&
              StoreElement(entry, decoded.flat.get(), decoded.after, position)) {
            return ERR_NONE;
          }
        } else if (decoded.flat != nullptr && traceLevel_ <= 1) {
          if (decoded.form != Node::kTyped) {
            if (AssignTyped(*decoded.flat, *entry.target->value, position, error)) return error;
          } else if (!tried && StackPosition() >= stackLimit_ + kFlatStackRoom &&
                     AssignFlat(*decoded.flat, *entry.target->value, decoded.after, position)) {
            return ERR_NONE;
          }
        }
        if (AssignGeneral(position, entry, scope, error)) return error;
      } else if (decoded.form == Node::kSimple && !tried && AssignScalar(entry, position)) {
        return ERR_NONE;
      } else if (AssignDecoded(position, entry, scope, error)) {
        return error;
      }
      break;
    }
    case Node::kReturn: return RunTreeReturn(tree, node, position, scope, result);
    case Node::kCall:
      if (traceLevel_ <= 1 && (decoded.callee->value->Type() & (SV_PROCEDURE | SV_FUNCTION))) {
        return RunTreeCall(*decoded.callee, position, scope);
      }
      break;
    case Node::kIf: {
      bool fresh = false;
      return RunTreeIf(tree, node, position, scope, result, fresh);
    }
    case Node::kWhile: return RunTreeWhile(tree, node, position, scope, result);
    default: break;
  }
  return PerformStatement(position, scope, result);
}

// As ExecuteReturn, from the RETURN, while running: the value by its decoded forms as
// EvaluateExpression takes it from them, else the statement as it stands. The two commonest
// values, INTEGER arithmetic and one that starts with a call, run in the caller's frame: a
// RETURN ends every call, and a recursion's levels then keep no frame of this one on the stack.
ZARN_HOT_INLINE error_t CScriptInterpreter::RunTreeReturn(const StatementTree& tree, int node,
                                                          Position& position,
                                                          CSymbolTable* scope,
                                                          CScriptValue* result) {
  const StatementTree::Node& decoded = tree.nodes[node];
  if (result == nullptr || decoded.expression == nullptr || checkMode_ != 0 ||
      decoded.expression->operands == 0) {
    return RunTreeReturnApart(tree, node, position, scope, result);
  }
  const SimpleExpression& value = *decoded.expression;
  error_t error = ERR_NONE;
  if (Byte(value.end) != '(') {
    std::int32_t integer = 0;
    if (!IntegerResult(value, integer)) {
      return RunTreeReturnApart(tree, node, position, scope, result);
    }
    error = static_cast<error_t>(result->SetInteger(integer));
    position = value.end;
  } else {
    if (IsPlainScalar(SimpleOperand(value, value.operands - 1).Type()) ||
        decoded.flat == nullptr || !decoded.flat->calls) {
      return RunTreeReturnApart(tree, node, position, scope, result);
    }
    position = decoded.start + 2;
    error = EvaluateWithCalls(position, *decoded.flat, *result, scope);
  }
  if (error != ERR_NONE) return error;
  if (checkMode_ == 0) checkMode_ = 1;
  return ExpectTerminator(position);
}

// The RETURNs RunTreeReturn leaves: a value that stops at a call is RunTreeReturn's own.
error_t CScriptInterpreter::RunTreeReturnApart(const StatementTree& tree, int node,
                                               Position& position, CSymbolTable* scope,
                                               CScriptValue* result) {
  const StatementTree::Node& decoded = tree.nodes[node];
  if (result == nullptr || decoded.expression == nullptr || checkMode_ != 0) {
    return PerformStatement(position, scope, result);
  }
  const SimpleExpression& value = *decoded.expression;
  Position at = decoded.start + 2;
  error_t error = ERR_NONE;
  // A simple form that stops at the "(" of a call, its last operand the routine, computes
  // nothing (nor does IntegerResult, whose operands are INTEGERs): the value is the flat form's.
  const bool stopsAtCall = value.operands != 0 && Byte(value.end) == '(' &&
                           !IsPlainScalar(SimpleOperand(value, value.operands - 1).Type());
  if (std::int32_t integer = 0; value.operands != 0 && IntegerResult(value, integer)) {
    // INTEGER arithmetic, as ComputeSimple gives it, without the call.
    error = static_cast<error_t>(result->SetInteger(integer));
    at = value.end;
  } else if (!stopsAtCall && ComputeSimple(value, *result, error)) {
    at = value.end;
  } else if (value.operands != 0 && Byte(value.end) != '(') {
    return PerformStatement(position, scope, result);
  } else if (decoded.flat != nullptr && decoded.flat->calls) {
    error = EvaluateWithCalls(at, *decoded.flat, *result, scope);
  } else if (decoded.flat != nullptr ? !EvaluateFlat(*decoded.flat, at, *result, scope, error)
                                     : !EvaluateFlat(at, *result, scope, error)) {
    return PerformStatement(position, scope, result);
  }
  position = at;
  if (error != ERR_NONE) return error;
  if (checkMode_ == 0) checkMode_ = 1;
  return ExpectTerminator(position);
}

// As ExecuteAssignment reaches a routine: the call and its dropped result.
error_t CScriptInterpreter::RunTreeCall(const CSymbol& callee, Position& position,
                                        CSymbolTable* scope) {
  position += 2;
  const CScriptValue& routine = *callee.value;
  error_t error = ERR_NONE;
  if (!(routine.Type() & SV_FUNCTION)) {
    error = CallProcedure(position, routine, scope, nullptr);
  } else {
    CScriptValue dropped;
    error = CallProcedure(position, routine, scope, &dropped);
    if (error == ERR_NONE && dropped.Type() == 0) error = ERR_NO_VALUE_RETURNED;
  }
  if (error != ERR_NONE) return error;
  return ExpectTerminator(position);
}

// The rest of a block after its statement k (node `id`), in whose run a RETURN ran
// (`returned`: the statement was the RETURN), checked as RunTreeBlock checks it, and the END.
ZARN_HOT_INLINE error_t CScriptInterpreter::FinishTreeBlock(
    StatementTree& tree, int node, std::size_t k, int id, bool returned, Position& position,
    CSymbolTable* scope, CScriptValue* result) {
  using Node = StatementTree::Node;
  // A rest that is only the list's END checks as that statement's step, which finds no
  // statement there; the END and ";" are those of the first run while the tree holds. The
  // first run stopped here, so the END is only decoded now, for the next.
  if (TreeHolds(tree)) {
    const std::vector<Node::Statement>& list = tree.nodes[node].statements;
    if (k + 1 < list.size()) {
      if (list[k + 1].start == position && list[k + 1].after != 0) {
        if (OutOfRoom()) return ERR_MEMORY;
        position = list[k + 1].after;
        return ERR_NONE;
      }
    } else if (IsKeywordAt(position, KW_END)) {
      AddTreeStatement(tree, node, position, scope);
    }
  }
  if (error_t error = SkipTreeBody(2, tree, id, position, scope, result,
                                   returned ? kRestAfterReturn : kRest, true);
      error != ERR_NONE) {
    return error;
  }
  // Where the checked rest ended at the list's END, it is the first run's.
  if (const std::vector<Node::Statement>& list = tree.nodes[node].statements;
      !list.empty() && list.back().start == position && list.back().after != 0 &&
      TreeHolds(tree)) {
    position = list.back().after;
    return ERR_NONE;
  }
  if (!IsKeywordAt(position, KW_END)) return ERR_EXPECTED_END;
  position += 2;
  return ExpectTerminator(position);
}

ZARN_HOT_INLINE bool CScriptInterpreter::StatementTree::LoopHolds(CScriptInterpreter& interpreter,
                                                  const StatementTree& tree, int node,
                                                  bool& holds) {
  CScriptInterpreter& in = interpreter;
  const Node& loop = tree.nodes[node];
  if (loop.direct && loop.ComparisonHolds(holds)) return true;
  if (Position at = 0; in.TreeCondition(*loop.expression, at, holds)) return true;
  const FlatExpression* flat = loop.flat.get();
  if (flat == nullptr || flat->typing != FlatExpression::kTyped || in.stepsLeft_ < flat->steps ||
      StackPosition() < in.stackLimit_ + kFlatStackRoom || !loop.FlatHolds(*flat, holds)) {
    return false;
  }
  in.stepsLeft_ -= flat->steps;
  return true;
}

// As ExecuteBlock: the list's step, its statements one after another until one does not start
// (with that one's step), and once a RETURN has run, the rest only checked. The tree holds.
error_t CScriptInterpreter::RunTreeBlock(StatementTree& tree, int node, Position& position,
                                         CSymbolTable* scope, CScriptValue* result) {
  using Node = StatementTree::Node;
  const Node& block = tree.nodes[node];
  position = block.body;
  if (OutOfRoom()) return ERR_MEMORY;
  error_t error = ERR_NONE;
  // While nothing else has run since the tree was last seen to hold (`held`: where the list
  // starts, and after a statement that ran nothing else), it still holds, the list is where it
  // was, and the stack depth and trace level are those last looked at: the next statement of
  // the list pays its step only, and `typed` (whether typed steps may run; -1: not yet known)
  // stays.
  bool held = true;
  int typed = -1;
  // Likewise whether checks may be remembered here, and the result's type (-1: not yet known).
  int remember = -1;
  std::uint32_t resultType = 0;
  // Statement k of the list, and the list's end, as last looked at.
  const Node::Statement* next = block.statements.data();
  const Node::Statement* end = next + block.statements.size();
nextRound:
  for (std::size_t k = 0;; ++k, ++next) {
    const Node::Statement* statement = nullptr;
    // Flags joined without a short cut, a branch the fewer a statement.
    if ((held & (next < end)) && next->start == position) {
      statement = next;
      if (stepsLeft_ == 0) return ERR_MEMORY;
      --stepsLeft_;
    } else {
      // Statement k, decoded when it is new; read as it stands where the tree no longer holds,
      // the statement is not where the first run found it, or there is no memory for it.
      bool found = false;
      if (held || TreeHolds(tree)) {
        const std::vector<Node::Statement>* list = &tree.nodes[node].statements;
        if (k < list->size()) {
          found = (*list)[k].start == position;
        } else if (AddTreeStatement(tree, node, position, scope)) {
          found = true;
          list = &tree.nodes[node].statements;
        }
        next = list->data() + k;
        end = list->data() + list->size();
      }
      if (!found) {
        error = RunStatements(position, scope, result, false);
        break;
      }
      if (OutOfRoom()) return ERR_MEMORY;
      statement = next;
    }
    const Node::Kind kind = statement->kind;
    if (kind == Node::kNone) {
      // Where the list ends the tokens are those of the first run, END and ";" included.
      if (statement->after == 0) break;
      position = statement->after;
      // The body of a WHILE whose round ran nothing else: the tree still holds and the stack,
      // trace level and result are as they were, so the next round starts here as
      // RunTreeWhile and RunTreeBody would start it, the condition decided first.
      // Likewise the body of an INTEGER FOR, its variable moved on as RunIntegerFor moves it.
      if (!statement->loops | !held | (checkMode_ != 0)) return ERR_NONE;
      const Node& self = tree.nodes[node];
      if (self.loop >= 0) {
        bool holds = false;
        if (!StatementTree::LoopHolds(*this, tree, self.loop, holds)) return ERR_NONE;
        if (!holds) return kRoundsOver;
      } else if (StatementTree::Rounds* rounds = tree.rounds; rounds != nullptr && node == 0) {
        if (!NextIntegerRound(*rounds->variable, rounds->step, rounds->end, rounds->error)) {
          return kRoundsOver;
        }
      } else {
        return ERR_NONE;
      }
      position = self.body;
      if (OutOfRoom()) return ERR_MEMORY;
      next = self.statements.data();
      end = next + self.statements.size();
      goto nextRound;
    }
    bool tried = false;
    if (statement->form == Node::kSimple) {
      held = AssignScalar(*statement->assignment, position);
      if (held) continue;
      tried = true;
    } else if (statement->form != Node::kOther) {
      if (typed < 0) typed = traceLevel_ <= 1 && StackPosition() >= stackLimit_ + kFlatStackRoom;
      held = typed != 0 &&
             (statement->form == Node::kTyped
                  ? AssignFlat(*statement->flat, *statement->assignment->target->value,
                               statement->after, position)
                  : StoreElement(*statement->assignment, statement->flat, statement->after,
                                 position));
      if (held) continue;
      tried = typed != 0;
    }
    // The statement may decode others, which moves the list.
    const int id = statement->node;
    if (kind == Node::kIf) {
      // An IF without ELSE whose condition, decided without running anything, does not hold:
      // its condition's steps and its THEN's passed over by the memo, as RunTreeIf takes them.
      // One decided to hold whose THEN is a RETURN, the guard of a recursion's end, runs that
      // RETURN from here as RunTreeIf would.
      bool returns = false;
      if (const Node& level = tree.nodes[id]; held && level.pass == Node::kPassToEnd) {
        bool holds = true;
        std::uint64_t steps = 0;
        if (level.direct) {
          if (!level.ComparisonHolds(holds)) {
            holds = true;
          } else if (holds && checkMode_ == 0 && level.bodyNode >= 0) {
            returns = tree.nodes[level.bodyNode].kind == Node::kReturn;
          }
        } else if (const FlatExpression* flat = level.flat.get();
                   flat != nullptr && flat->typing == FlatExpression::kTyped &&
                   flat->end == level.afterCondition && stepsLeft_ >= flat->steps &&
                   StackPosition() >= stackLimit_ + kFlatStackRoom) {
          if (!level.FlatHolds(*flat, holds)) holds = true;
          steps = flat->steps;
        }
        if (!holds && remember < 0) {
          remember = checkMode_ == 0 && MayRememberCheck(scope);
          resultType = ResultType(result);
        }
        if (const Node::Skipped& memo = level.skipped[0];
            !holds && remember != 0 && memo.resultType == resultType &&
            StackPosition() >= memo.stack && stepsLeft_ - steps >= memo.steps) {
          stepsLeft_ -= steps + memo.steps;
          position = memo.end;
          continue;
        }
      }
      if (const Node& level = tree.nodes[id];
          !returns && held &&
          (level.direct
               ? StatementTree::RunDecidedIf<false>(*this, tree, id, position, scope, result)
               : level.decided != nullptr &&
                     StatementTree::RunTermsIf(*this, tree, id, position, scope, result))) {
        continue;
      }
      if (returns) {
        error = RunTakenReturn(tree, id, position, scope, result);
        held = false;
      } else {
        // An IF that ran nothing else leaves all as it was, checkMode_ included.
        error = RunTreeIf(tree, id, position, scope, result, held);
      }
      if (error == ERR_NONE && held) {
        const std::vector<Node::Statement>& list = tree.nodes[node].statements;
        next = list.data() + k;
        end = list.data() + list.size();
        continue;
      }
      held = false;
      typed = -1;
      remember = -1;
    } else {
      held = false;
      typed = -1;
      remember = -1;
      error = RunTreeStatement(tree, id, position, scope, result, tried);
    }
    if (error == kNotHere) {
      error = ERR_NONE;
      break;
    }
    if (error != ERR_NONE) return error;
    if (__builtin_expect(checkMode_ != 0, 0)) {
      return FinishTreeBlock(tree, node, k, id, kind == Node::kReturn, position, scope, result);
    }
  }
  if (error != ERR_NONE) return error;
  if (!IsKeywordAt(position, KW_END)) return ERR_EXPECTED_END;
  position += 2;
  return ExpectTerminator(position);
}

// A body of an IF, as RunTreeBody runs it, where nothing has run since the tree was last seen
// to hold (`fresh`): an assignment of the kinds that run nothing else runs here with its step,
// leaving `fresh` as it was; any other body, or one whose tree may have changed, runs apart.
ZARN_HOT_INLINE error_t CScriptInterpreter::RunIfBody(
    StatementTree& tree, int& node, Position& position, CSymbolTable* scope,
    CScriptValue* result, bool& fresh) {
  using Node = StatementTree::Node;
  if (fresh && node >= 0) {
    const Node& decoded = tree.nodes[node];
    // Only assignments have a fast form, the commonest body.
    if (decoded.form != Node::kOther) {
      if (OutOfRoom()) return ERR_MEMORY;
      const SimpleAssignment& assignment = *decoded.assignment;
      const bool typed = decoded.form != Node::kSimple && traceLevel_ <= 1 &&
                         StackPosition() >= stackLimit_ + kFlatStackRoom;
      if (decoded.form == Node::kSimple ? AssignScalar(assignment, position)
          : decoded.form == Node::kTyped
              ? typed && AssignFlat(*decoded.flat, *assignment.target->value, decoded.after,
                                    position)
              : typed && StoreElement(assignment, decoded.flat.get(), decoded.after, position)) {
        return ERR_NONE;
      }
      fresh = false;
      return RunTreeStatementApart(tree, node, position, scope, result);
    }
    if (decoded.kind == Node::kBlock) {
      fresh = false;
      return RunTreeBlock(tree, node, position, scope, result);
    }
    if (decoded.kind == Node::kReturn) {
      fresh = false;
      if (OutOfRoom()) return ERR_MEMORY;
      return RunTreeReturn(tree, node, position, scope, result);
    }
  }
  fresh = false;
  return RunTreeBodyApart(tree, node, position, scope, result);
}

error_t CScriptInterpreter::RunTreeBodyApart(StatementTree& tree, int& node, Position& position,
                                             CSymbolTable* scope, CScriptValue* result) {
  return RunTreeBody(tree, node, position, scope, result);
}

error_t CScriptInterpreter::RunTreeStatementApart(StatementTree& tree, int node,
                                                  Position& position, CSymbolTable* scope,
                                                  CScriptValue* result) {
  error_t error = RunTreeStatement(tree, node, position, scope, result, true);
  return error == kNotHere ? ERR_STATEMENT : error;
}

// Past the end of an IF level's body: true where an ELSE follows, position then at its body;
// where the body ended elsewhere than last time, that is learnt.
ZARN_HOT_INLINE bool CScriptInterpreter::PassToElse(StatementTree& tree, int node,
                                                    Position& position) {
  StatementTree::Node& level = tree.nodes[node];
  if (position == level.afterBody) {
    if (!level.hasElse) return false;
    position = level.elseBody;
    return true;
  }
  level.afterBody = position;
  level.hasElse = IsKeywordAt(position, KW_ELSE);
  level.NoteSkipsAhead();
  if (!level.hasElse) return false;
  position += 2;
  SkipLineMarkers(position);
  level.elseBody = position;
  return true;
}

// The ELSE of a level whose THEN ran, only checked: passed over by its memo, which keeps
// `fresh` (nothing ran since the tree was seen to hold), else checked as it stands.
ZARN_HOT_INLINE error_t CScriptInterpreter::CheckElseOfTaken(
    StatementTree& tree, int node, Position& position, CSymbolTable* scope, CScriptValue* result,
    std::uint32_t resultType, bool& fresh) {
  if (SkipRemembered(tree.nodes[node].skipped[1], tree, position, scope, resultType, kBody,
                     !fresh)) {
    return ERR_NONE;
  }
  fresh = false;
  return CheckTreeBody(1, tree, node, position, scope, result, kBody);
}

// An IF level decided to hold while its tree holds, outside check mode, whose THEN is a
// RETURN: that RETURN and the rest of the IF, as RunTreeIf runs them.
error_t CScriptInterpreter::RunTakenReturn(StatementTree& tree, int node, Position& position,
                                           CSymbolTable* scope, CScriptValue* result) {
  const StatementTree::Node& level = tree.nodes[node];
  const int body = level.bodyNode;
  position = level.body;
  if (OutOfRoom()) return ERR_MEMORY;
  // The RETURN may run code that decodes other nodes, which moves them.
  if (error_t error = RunTreeReturn(tree, body, position, scope, result); error != ERR_NONE) {
    return error;
  }
  if (!PassToElse(tree, node, position)) return ERR_NONE;
  bool fresh = false;
  return CheckElseOfTaken(tree, node, position, scope, result, ResultType(result), fresh);
}

// An IF of a block, reached while nothing else has run since its tree was seen to hold, whose
// levels are decided by their comparisons (or, with kTerms, also by their typed terms) and
// whose body that runs is a plain scalar assignment (kSimple; with kTerms, also kTyped), the
// bodies passed over by their memos: run as RunTreeIf would run it,
// step for step; false, with nothing changed, where some part of it is not of these kinds now,
// RunTreeIf then running it from its first level. Only the one assignment runs, so nothing is
// decoded meanwhile and the tree and the result's type stay.
template <bool kTerms>
bool CScriptInterpreter::StatementTree::RunDecidedIf(CScriptInterpreter& interpreter,
                                                     StatementTree& tree, int node,
                                                     Position& position, CSymbolTable* scope,
                                                     CScriptValue* result) {
  using Node = StatementTree::Node;
  CScriptInterpreter& in = interpreter;
  if (in.checkMode_ != 0 || !in.MayRememberCheck(scope)) return false;
  const std::uint32_t resultType = ResultType(result);
  // This frame sits up to the room of RunTreeIf's argument on the stack higher than RunTreeIf's
  // would: the memos' stack bound is taken with that to spare, so that none is passed over
  // where RunTreeIf would check it instead.
  const std::uintptr_t stack = StackPosition() - 32;
  if (stack < in.stackLimit_) return false;
  const std::uint64_t stepsBefore = in.stepsLeft_;
  // A memo that applies now, with `more` steps left after its own.
  const auto usable = [&](const Node::Skipped& memo, std::uint64_t more) {
    return memo.known && memo.resultType == resultType && stack >= memo.stack &&
           in.stepsLeft_ >= memo.steps && in.stepsLeft_ - memo.steps >= more;
  };
  // Whether typed steps may run, as RunIfBody finds it; whether the body runs by its fast form
  // here, and where that ends.
  const auto typed = [&] {
    return in.traceLevel_ <= 1 && stack >= in.stackLimit_ + kFlatStackRoom;
  };
  const auto runs = [&](const Node& body) {
    return body.form == Node::kSimple || (kTerms && body.form == Node::kTyped && typed());
  };
  const auto ends = [](const Node& body) {
    return !kTerms || body.form == Node::kSimple ? body.assignment->end : body.after;
  };
  // The body that runs, and the ELSE passed over by its memo after it (null: none).
  const Node* body = nullptr;
  const Node::Skipped* after = nullptr;
  for (const Node* level = &tree.nodes[node]; body == nullptr;) {
    bool holds = false;
    if (level->direct) {
      if (!level->ComparisonHolds(holds)) break;
    } else if (const FlatExpression* flat = level->flat.get();
               !kTerms || flat == nullptr || level->decided == nullptr ||
               flat->typing != FlatExpression::kTyped || level->afterCondition == 0 ||
               flat->end != level->afterCondition || in.stepsLeft_ < flat->steps || !typed() ||
               !level->decided->Holds(holds)) {
      break;
    } else {
      // As TreeConditionAt takes it by its typed steps.
      in.stepsLeft_ -= flat->steps;
    }
    if (holds) {
      if (level->bodyNode < 0 || level->afterBody == 0) break;
      const Node& then = tree.nodes[level->bodyNode];
      if (!runs(then) || ends(then) != level->afterBody) break;
      // Its ELSE's memo applies after the THEN's step and typed steps.
      const std::uint64_t steps = kTerms && then.form == Node::kTyped ? then.flat->steps : 0;
      if (level->hasElse) {
        after = &level->skipped[1];
        if (!usable(*after, steps + 1)) break;
      }
      body = &then;
      break;
    }
    // A level passed over is known to be so by its memo (`pass` implies it is known); an
    // ELSE IF pays the nested IF's step besides. Memos count steps taken, far from the
    // counter's end, so the one added does not wrap. `usable`'s test spelled out without its
    // known check: through the lambda a chain of ELSE IFs ran 5% more instructions.
    const Node::Skipped& memo = level->skipped[0];
    const Node::Pass pass = level->pass;
    const bool elseIf = pass == Node::kPassToElseIf;
    if (pass == Node::kPassNone || memo.resultType != resultType || stack < memo.stack ||
        in.stepsLeft_ < memo.steps + (elseIf ? 1 : 0)) {
      break;
    }
    if (elseIf) {
      in.stepsLeft_ -= memo.steps + 1;
      level = &tree.nodes[level->elseNode];
      continue;
    }
    if (pass == Node::kPassToEnd) {
      in.stepsLeft_ -= memo.steps;
      position = memo.end;
      return true;
    }
    const Node& otherwise = tree.nodes[level->elseNode];
    if (!runs(otherwise)) break;
    in.stepsLeft_ -= memo.steps;
    body = &otherwise;
    break;
  }
  // The body's step and its assignment, as RunIfBody runs them.
  if (Position at = 0; body != nullptr && in.stepsLeft_ != 0) {
    --in.stepsLeft_;
    if (!kTerms || body->form == Node::kSimple
            ? in.AssignScalar(*body->assignment, at)
            : in.AssignFlat(*body->flat, *body->assignment->target->value, body->after, at)) {
      if (after != nullptr) {
        in.stepsLeft_ -= after->steps;
        at = after->end;
      }
      position = at;
      return true;
    }
  }
  in.stepsLeft_ = stepsBefore;
  return false;
}

bool CScriptInterpreter::StatementTree::RunTermsIf(CScriptInterpreter& interpreter,
                                                   StatementTree& tree, int node,
                                                   Position& position, CSymbolTable* scope,
                                                   CScriptValue* result) {
  return RunDecidedIf<true>(interpreter, tree, node, position, scope, result);
}

// As ExecuteIf, from the IF; an ELSE IF chain runs as one loop over its levels.
error_t CScriptInterpreter::RunTreeIf(StatementTree& tree, int node, Position& position,
                                      CSymbolTable* scope, CScriptValue* result, bool& fresh) {
  using Node = StatementTree::Node;
  // `fresh`: whether nothing has run since the tree was last seen to hold (as it did where the
  // IF was reached): the tree then still holds and the result still has the type read.
  fresh = true;
  std::uint32_t resultType = ResultType(result);
  const std::uintptr_t stack = StackPosition();
  // The level's node, reached anew after whatever may have decoded others (which moves them).
  Node* level = &tree.nodes[node];
  for (;;) {
    bool holds = false;
    if (fresh && level->direct && level->ComparisonHolds(holds)) {
      position = level->body;
      // Not taken: its THEN passed over by its memo, as the steps below take it.
      if (const Node::Skipped& memo = level->skipped[0];
          !holds && level->pass != Node::kPassNone && memo.resultType == resultType &&
          stack >= memo.stack && stepsLeft_ >= memo.steps && checkMode_ == 0 &&
          MayRememberCheck(scope)) {
        stepsLeft_ -= memo.steps;
        if (!level->hasElse) {
          position = memo.end;
          return ERR_NONE;
        }
        position = level->elseBody;
        if (level->pass == Node::kPassToElse) {
          int elseNode = level->elseNode;
          return RunIfBody(tree, elseNode, position, scope, result, fresh);
        }
        if (OutOfRoom()) return ERR_MEMORY;
        node = level->elseNode;
        level = &tree.nodes[node];
        continue;
      }
    } else if (
        // A simple condition whose THEN was found where it ends goes straight to the body.
        const bool simple = TreeCondition(*level->expression, position, holds);
        simple && position == level->afterCondition) {
      position = level->body;
    } else {
      bool general = false;
      if (error_t error = TreeHead(tree, node, position, scope, holds, general, KW_THEN,
                                   ERR_EXPECTED_THEN, !simple);
          error != ERR_NONE) {
        return error;
      }
      // Only the general way may have run code that decodes others.
      if (general) {
        fresh = false;
        level = &tree.nodes[node];
      }
    }
    const bool taken = !IsCheckMode() && holds;
    // A THEN passed over by its memo, up to where this level ends or its ELSE IF starts, as
    // the steps below take it.
    if (!taken && fresh && level->skipped[0].end == level->afterBody &&
        (!level->hasElse ||
         (level->elseNode >= 0 && tree.nodes[level->elseNode].kind == Node::kIf)) &&
        SkipRemembered(level->skipped[0], tree, position, scope, resultType, kBody, false)) {
      if (!level->hasElse) return ERR_NONE;
      position = level->elseBody;
      if (OutOfRoom()) return ERR_MEMORY;
      node = level->elseNode;
      level = &tree.nodes[node];
      continue;
    }
    error_t error = ERR_NONE;
    if (taken) {
      int body = level->bodyNode;
      error = RunIfBody(tree, body, position, scope, result, fresh);
      if (!fresh) level = &tree.nodes[node];
      level->bodyNode = body;
    } else {
      if (!fresh) resultType = ResultType(result);
      if (!SkipRemembered(level->skipped[0], tree, position, scope, resultType, kBody, !fresh)) {
        error = CheckTreeBody(0, tree, node, position, scope, result, kBody);
        fresh = false;
        level = &tree.nodes[node];
      }
    }
    if (error != ERR_NONE) return error;
    if (!PassToElse(tree, node, position)) return ERR_NONE;
    if (taken) {
      if (!fresh) resultType = ResultType(result);
      return CheckElseOfTaken(tree, node, position, scope, result, resultType, fresh);
    }
    if (level->elseNode < 0) {
      const int elseNode = DecodeTreeNode(tree, position, scope, true);
      if (elseNode < 0) {
        fresh = false;
        return ExecuteBodyAsRead(position, scope, result);
      }
      level = &tree.nodes[node];
      level->elseNode = elseNode;
      level->elseIsIf = tree.nodes[elseNode].kind == Node::kIf;
      level->NoteSkipsAhead();
    }
    int elseNode = level->elseNode;
    Node* next = &tree.nodes[elseNode];
    if (next->kind != Node::kIf || (!fresh && !TreeHolds(tree))) {
      return RunIfBody(tree, elseNode, position, scope, result, fresh);
    }
    // ELSE IF: the nested IF as RunTreeBody would reach it, its step paid, without nesting.
    fresh = true;
    if (OutOfRoom()) return ERR_MEMORY;
    node = elseNode;
    level = next;
  }
}

// As ExecuteWhile, from the WHILE.
error_t CScriptInterpreter::RunTreeWhile(StatementTree& tree, int node, Position& position,
                                         CSymbolTable* scope, CScriptValue* result) {
  bool holds = false, general = false;
  if (error_t error =
          TreeHead(tree, node, position, scope, holds, general, KW_DO, ERR_EXPECTED_DO, false);
      error != ERR_NONE) {
    return error;
  }
  const Position body = position;
  if (IsCheckMode()) return ExecuteBody(position, scope, result);
  if (!holds) return SkipTreeBody(0, tree, node, position, scope, result, kBody, general);
  for (;;) {
    position = body;
    int bodyNode = tree.nodes[node].bodyNode;
    error_t error = RunTreeBody(tree, bodyNode, position, scope, result);
    if (error == kRoundsOver) return ERR_NONE;
    tree.nodes[node].bodyNode = bodyNode;
    if (bodyNode >= 0 && tree.nodes[bodyNode].kind == StatementTree::Node::kBlock) {
      StatementTree::Node& block = tree.nodes[bodyNode];
      block.loop = node;
      if (!block.statements.empty() && block.statements.back().kind == StatementTree::Node::kNone) {
        block.statements.back().loops = true;
      }
    }
    if (error != ERR_NONE) return error;
    // A RETURN in the body ends the loop, as it does a FOR.
    if (IsCheckMode()) return ERR_NONE;
    const Position after = position;
    if (error = TreeConditionAt(tree, node, position, scope, holds, general, false);
        error != ERR_NONE) {
      return error;
    }
    if (!holds) {
      position = after;
      return ERR_NONE;
    }
  }
}

// What a run only checks at position, checked as ExecuteChecked checks it: a body the
// statement skips (`which` 0: THEN or a WHILE's body, 1: ELSE; kind kBody), or the rest of a
// block after the statement in whose run a RETURN ran (2; kRest or kRestAfterReturn). Passed
// over, paying its steps, on the terms on which ExecuteChecked remembered it, with the stack
// room measured here, while the tree holds (`verify`: code has run since that was last seen).
ZARN_HOT_INLINE error_t CScriptInterpreter::SkipTreeBody(
    int which, StatementTree& tree, int node, Position& position, CSymbolTable* scope,
    CScriptValue* result, CheckedKind kind, bool verify) {
  if (SkipRemembered(tree.nodes[node].skipped[which], tree, position, scope, ResultType(result),
                     kind, verify)) {
    return ERR_NONE;
  }
  return CheckTreeBody(which, tree, node, position, scope, result, kind);
}

// SkipTreeBody's pass over what was remembered, the type of the result to return into given;
// false, with nothing done, where it does not apply now.
template <typename Memo>
ZARN_HOT_INLINE bool CScriptInterpreter::SkipRemembered(
    const Memo& memo, const StatementTree& tree, Position& position, CSymbolTable* scope,
    std::uint32_t resultType, CheckedKind kind, bool verify) {
  if (memo.known && (kind != kBody || checkMode_ == 0) && memo.resultType == resultType &&
      StackPosition() >= memo.stack && stepsLeft_ >= memo.steps && MayRememberCheck(scope) &&
      (!verify || TreeHolds(tree))) {
    stepsLeft_ -= memo.steps;
    position = memo.end;
    return true;
  }
  return false;
}

// SkipTreeBody's check, and what ExecuteChecked remembered of it.
error_t CScriptInterpreter::CheckTreeBody(int which, StatementTree& tree, int node,
                                          Position& position, CSymbolTable* scope,
                                          CScriptValue* result, CheckedKind kind) {
  const std::uint32_t resultType = ResultType(result);
  const std::uintptr_t stack = StackPosition();
  // A body's check in check mode returns into its own holder, which a run does not.
  const bool running = kind != kBody || checkMode_ == 0;
  const bool holds = TreeHolds(tree);
  const Position start = position;
  error_t error = ExecuteChecked(position, scope, result, kind);
  const CheckedBody& checked =
      (kind == kBody ? checkedBodies_ : checkedRests_)[SlotOf(start, scope)];
  auto& memo = tree.nodes[node].skipped[which];
  memo.known = running && holds && error == ERR_NONE && IsCurrent(checked.key, start, scope) &&
               checked.kind == kind && checked.result == nullptr &&
               checked.resultType == resultType && checked.end == position;
  memo.resultType = resultType;
  memo.stack = stack;
  memo.steps = checked.steps;
  memo.end = position;
  if (which == 0 && tree.nodes[node].kind == StatementTree::Node::kIf) {
    tree.nodes[node].NoteSkipsAhead();
  }
  return error;
}

}  // namespace zarn
