// CExprItem: one item of the operator table, of an expression's operator stack or of its
// postfix list: a binary operator with its precedence, or an operand owning its value.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "script/ScriptValue.h"

namespace zarn {

class CExprItem {
 public:
  enum Kind : int { kKeywordOperator = 0, kCharacterOperator = 1, kOperand = 2 };
  // Applies the operator to the left operand in place.
  using Operation = int (*)(CScriptValue& left, const CScriptValue& right, bool checkMode);

  // An operand item owning a new value of that type.
  explicit CExprItem(std::uint32_t type);
  // A keyword operator (AND, OR) by its identifier id.
  CExprItem(int keywordId, int precedence, Operation operation);
  // A character operator of one or two characters (second 0 when it has one).
  CExprItem(char first, char second, int precedence, Operation operation);
  virtual ~CExprItem();
  CExprItem(const CExprItem&) = delete;
  CExprItem& operator=(const CExprItem&) = delete;

  int KeywordId() const { return keywordId; }
  // Bytes the operator takes in the token stream.
  int Length() const { return characters[1] != 0 ? 2 : 1; }

  int kind;
  int keywordId = 0;        // kind 0
  char characters[4] = {};  // kind 1: first and second character
  std::unique_ptr<CScriptValue> operand;  // kind 2
  int precedence = 0;
  Operation operation = nullptr;
};

// The 18 binary operators in the order in which recognition tries them.
std::vector<std::unique_ptr<CExprItem>> BuildOperatorTable(int andId, int orId);

}  // namespace zarn
