// Expression items and the operator table with its precedences.
#include "script/ExprItem.h"

namespace zarn {

// Builds the items that drive expression evaluation. The constructors set the kind and the fields
// that go with it, and Plain and Checked wrap methods of CScriptValue as functions of one
// signature, so that the evaluator calls each operator alike. BuildOperatorTable turns the
// constant rows, then the two keyword operators, into items that the caller owns. An operator
// overwrites its left operand with the result, so that operand has to be a value the expression
// may change.
CExprItem::CExprItem(std::uint32_t type)
    : kind(kOperand), operand(std::make_unique<CScriptValue>(type, 0, 0)) {}

CExprItem::CExprItem(int keywordId, int precedence, Operation operation)
    : kind(kKeywordOperator), keywordId(keywordId), precedence(precedence),
      operation(operation) {}

CExprItem::CExprItem(char first, char second, int precedence, Operation operation)
    : kind(kCharacterOperator), precedence(precedence), operation(operation) {
  characters[0] = first;
  characters[1] = second;
}

CExprItem::~CExprItem() = default;

namespace {

// Operators that do not take the check-mode flag ignore it.
template <int (CScriptValue::*Method)(const CScriptValue&)>
int Plain(CScriptValue& left, const CScriptValue& right, bool) {
  return (left.*Method)(right);
}
template <int (CScriptValue::*Method)(const CScriptValue&, bool)>
int Checked(CScriptValue& left, const CScriptValue& right, bool checkMode) {
  return (left.*Method)(right, checkMode);
}

// A zero in second marks a one-character operator, and CExprItem::Length relies on it.
struct CharacterOperator {
  char first;
  char second;
  int precedence;
  CExprItem::Operation operation;
};

// So `<>` binds like `=`, looser than `<`, `>`, `<=` and `>=`; every operator is
// left-associative.
const CharacterOperator kCharacterOperators[] = {
    {'*', 0, 16, Checked<&CScriptValue::Multiply>},
    {'/', 0, 16, Checked<&CScriptValue::Divide>},
    {'%', 0, 16, Checked<&CScriptValue::Modulus>},
    {'+', 0, 15, Checked<&CScriptValue::Add>},
    {'-', 0, 15, Plain<&CScriptValue::Subtract>},
    {'<', '<', 14, Plain<&CScriptValue::ShiftLeft>},
    {'>', '>', 14, Plain<&CScriptValue::ShiftRight>},
    {'<', '=', 13, Checked<&CScriptValue::LessOrEqual>},
    {'>', '=', 13, Checked<&CScriptValue::GreaterOrEqual>},
    {'<', '>', 12, Checked<&CScriptValue::NotEqual>},
    {'<', 0, 13, Checked<&CScriptValue::Less>},
    {'>', 0, 13, Checked<&CScriptValue::Greater>},
    {'=', 0, 12, Checked<&CScriptValue::Equal>},
    {'&', 0, 11, Plain<&CScriptValue::BitAnd>},
    {'^', 0, 10, Plain<&CScriptValue::BitXor>},
    {'|', 0, 9, Plain<&CScriptValue::BitOr>},
};

}  // namespace

std::vector<std::unique_ptr<CExprItem>> BuildOperatorTable(int andId, int orId) {
  std::vector<std::unique_ptr<CExprItem>> table;
  // Row order matters: `<=`, `<>` and `<<` come before `<`. Were `<` tried first, it would match
  // the start of `a <= b` and leave `=` where an operand belongs.
  for (const CharacterOperator& op : kCharacterOperators) {
    table.push_back(std::make_unique<CExprItem>(op.first, op.second, op.precedence, op.operation));
  }
  // Both bind looser than the character operators, so a = b AND c = d groups as (a = b) AND (c =
  // d).
  table.push_back(std::make_unique<CExprItem>(andId, 8, Plain<&CScriptValue::And>));
  table.push_back(std::make_unique<CExprItem>(orId, 7, Plain<&CScriptValue::Or>));
  return table;
}

}  // namespace zarn
