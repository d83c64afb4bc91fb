// Expressions: operands, precedence, unary operators, indexes, `.property` reads and the
// errors of each, evaluated through the interpreter.
#include <string>

#include "InterpreterFixture.h"

namespace zarn::testing {
namespace {

// Every expression test starts from the same variables: i is 7, a[1] is 20 and s is "text".
// Elements the block does not assign read as 0, which is why "a[1] + a[0]" gives 20. Changing a
// declared size or value here moves the expected results of the rows below, for example a[3] being
// the first index out of range.
class ExpressionTest : public InterpreterFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run("VAR INTEGER i, a[3], grow[]; REAL r; CHAR s[], m[2][3]; OID o; BOOL b;\n"
                  "BEGIN i := 7; a[1] := 20; s := \"text\"; END;",
                  true),
              0);
  }
};

// One expression and its outcome. For a row that expects an error, type and shown are not looked
// at, so such rows carry 0 and "".
struct Case {
  const char* text;
  error_t error;
  // A result that is a whole array or a matrix row has its element type shifted left by
  // SV_ARRAY_SHIFT.
  std::uint32_t type;
  const char* shown;  // the display text of the result
};

class ExpressionCaseTest : public ExpressionTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ExpressionCaseTest, Evaluates) {
  const Case& c = GetParam();
  CScriptValue value;
  ASSERT_EQ(Eval(c.text, value), c.error) << c.text;
  // After an expected error the value is not part of the contract, so the type and text checks
  // apply to successful rows only.
  if (c.error != ERR_NONE) return;
  EXPECT_EQ(value.Type(), c.type) << c.text;
  EXPECT_EQ(value.ToString(), c.shown) << c.text;
}

// The operands are picked so that another grouping shows. "10 - 4 - 3" is 3 from the left but
// would be 9 from the right, "1 << 3 + 1" adds first and gives 1 << 4 = 16, and "7 % 3 * 2" is 1 *
// 2 = 2 where 7 % 6 would be 1. "2 < 3 = TRUE" needs < to bind tighter than =, so that two BOOLs
// are compared.
INSTANTIATE_TEST_SUITE_P(
    Precedence, ExpressionCaseTest,
    ::testing::Values(Case{"2 + 3 * 4", ERR_NONE, SV_INTEGER, "14"},
                      Case{"10 - 4 - 3", ERR_NONE, SV_INTEGER, "3"},
                      Case{"2 * (3 + 4)", ERR_NONE, SV_INTEGER, "14"},
                      Case{"2 < 3 = TRUE", ERR_NONE, SV_BOOL, "true"},
                      Case{"1 <> 2 <> TRUE", ERR_NONE, SV_BOOL, "false"},
                      Case{"1 + 2 = 3 AND 4 > 3", ERR_NONE, SV_BOOL, "true"},
                      Case{"FALSE OR TRUE AND FALSE", ERR_NONE, SV_BOOL, "false"},
                      Case{"1 << 3 + 1", ERR_NONE, SV_INTEGER, "16"},
                      Case{"6 & 3 | 8 ^ 1", ERR_NONE, SV_INTEGER, "11"},
                      Case{"7 % 3 * 2", ERR_NONE, SV_INTEGER, "2"},
                      Case{"i <= 7 = i >= 7", ERR_NONE, SV_BOOL, "true"},
                      Case{"(((i)))", ERR_NONE, SV_INTEGER, "7"}));

// A unary operator takes only the operand next to it: "-i + 1" is -7 + 1 = -6, not -(7 + 1) = -8,
// and "NOT i = FALSE" compares NOT 7, which is FALSE, with FALSE. Minus on a BOOL gives the same
// error as ~, while NOT has an error of its own.
INSTANTIATE_TEST_SUITE_P(
    Unary, ExpressionCaseTest,
    ::testing::Values(Case{"-2 * 3", ERR_NONE, SV_INTEGER, "-6"},
                      Case{"- - 5", ERR_NONE, SV_INTEGER, "5"},
                      Case{"NOT 0", ERR_NONE, SV_BOOL, "true"},
                      Case{"NOT i = FALSE", ERR_NONE, SV_BOOL, "true"},
                      Case{"~0", ERR_NONE, SV_INTEGER, "-1"},
                      Case{"-i + 1", ERR_NONE, SV_INTEGER, "-6"},
                      Case{"~TRUE", ERR_BITWISE_OPERAND, 0, ""},
                      Case{"-TRUE", ERR_BITWISE_OPERAND, 0, ""},
                      Case{"NOT s", ERR_LOGICAL_OPERAND, 0, ""}));

// In a script string a backslash only takes the next character as it stands, so \" gives a quote
// and \n gives the letter n. INTEGER addition wraps at 32 bits. The open array grow reads as 0
// past its end, and indexing a matrix once gives a whole row, still an array.
INSTANTIATE_TEST_SUITE_P(
    Operands, ExpressionCaseTest,
    ::testing::Values(Case{"'a'", ERR_NONE, SV_CHAR, "a"},
                      Case{"'''", ERR_NONE, SV_CHAR, "'"},
                      Case{"\"ab\" + \"cd\"", ERR_NONE, SV_STRING, "abcd"},
                      Case{"\"a\\\"b\\n\"", ERR_NONE, SV_STRING, "a\"bn"},
                      Case{"s + \"!\"", ERR_NONE, SV_STRING, "text!"},
                      Case{"0.5 + 0.25", ERR_NONE, SV_REAL, "0.750000"},
                      Case{"5000000000.5", ERR_NONE, SV_REAL, "5000000000.500000"},
                      Case{"2147483647 + 1", ERR_NONE, SV_INTEGER, "-2147483648"},
                      Case{"TRUE", ERR_NONE, SV_BOOL, "true"},
                      Case{"a[1] + a[0]", ERR_NONE, SV_INTEGER, "20"},
                      Case{"grow[500]", ERR_NONE, SV_INTEGER, "0"},
                      Case{"s[1]", ERR_NONE, SV_CHAR, "e"},
                      Case{"m[1]", ERR_NONE, SV_CHAR << SV_ARRAY_SHIFT, ""},
                      Case{"m[1][2] = ' '", ERR_NONE, SV_BOOL, "false"},
                      Case{"a", ERR_NONE, SV_INTEGER << SV_ARRAY_SHIFT, ""}));

// Rows that look alike differ in their code: "1 = 1.0" is a type mismatch but "1 <> 1.0" a logical
// operand error, and an undeclared name inside an index is an invalid index value. A line end
// after "+" does not continue the expression. Open arrays have a limit too: grow[70000] fails
// where grow[500] does not. With no model set up, a property read gives ERR_PROPERTY_REFERENCE for
// an OID and an INTEGER alike.
INSTANTIATE_TEST_SUITE_P(
    Errors, ExpressionCaseTest,
    ::testing::Values(Case{"1 = 1.0", ERR_TYPE_MISMATCH, 0, ""},
                      Case{"1 <> 1.0", ERR_LOGICAL_OPERAND, 0, ""},
                      Case{"7 / 0", ERR_DIVIDE_BY_ZERO, 0, ""},
                      Case{"(1 + 2", ERR_EXPECTED_CLOSE_PAREN, 0, ""},
                      Case{"1 +", ERR_INVALID_EXPRESSION, 0, ""},
                      Case{"", ERR_INVALID_EXPRESSION, 0, ""},
                      Case{"1 2", ERR_UNEXPECTED_SYMBOL, 0, ""},
                      Case{"1 +\n2", ERR_INVALID_EXPRESSION, 0, ""},
                      Case{"a[1.0]", ERR_INDEX_TYPE, 0, ""},
                      Case{"a[undeclared]", ERR_INVALID_INDEX_VALUE, 0, ""},
                      Case{"a[1", ERR_EXPECTED_CLOSE_BRACKET, 0, ""},
                      Case{"a[3]", ERR_INDEX_OUT_OF_RANGE, 0, ""},
                      Case{"grow[70000]", ERR_INDEX_OUT_OF_RANGE, 0, ""},
                      Case{"i[0]", ERR_INDEX_NON_ARRAY, 0, ""},
                      Case{"a[0][0]", ERR_DUAL_INDEX_NON_MATRIX, 0, ""},
                      Case{"undeclared + 1", ERR_UNDECLARED_NAME, 0, ""},
                      Case{"BEGIN", ERR_UNDECLARED_NAME, 0, ""},
                      Case{"print(1)", ERR_PROCEDURE_IN_EXPRESSION, 0, ""},
                      Case{"o.name", ERR_PROPERTY_REFERENCE, 0, ""},
                      Case{"i.name", ERR_PROPERTY_REFERENCE, 0, ""},
                      Case{";", ERR_INVALID_EXPRESSION, 0, ""}));

TEST_F(ExpressionTest, BothSidesOfAndAreEvaluated) {
  // The right side's element read fails although the left side is already FALSE.
  CScriptValue value;
  EXPECT_EQ(Eval("FALSE AND a[5] = 1", value), ERR_INDEX_OUT_OF_RANGE);
}

// Each nested parenthesis or unary minus takes the evaluator one level deeper, so both forms have
// to meet the depth guard and end with ERR_MEMORY.
TEST_F(ExpressionTest, AHostileNestingDepthIsAMemoryErrorNotACrash) {
  // Deeper than the largest stack the guard ever counts on.
  constexpr int kDepth = 1000000;
  CScriptValue value;
  // The parentheses balance, so depth is the only thing wrong with this text.
  std::string parentheses = std::string(kDepth, '(') + "1" + std::string(kDepth, ')');
  EXPECT_EQ(Eval(parentheses, value), ERR_MEMORY);
  std::string minuses;
  // The space keeps the minuses apart as separate unary operators, as in the "- - 5" row.
  for (int n = 0; n < kDepth; ++n) minuses += "- ";
  EXPECT_EQ(Eval(minuses + "1", value), ERR_MEMORY);
  // A moderate depth is fine.
  EXPECT_EQ(Eval(std::string(100, '(') + "1" + std::string(100, ')'), value), ERR_NONE);
}

// The script variable n refers to an object with Weight 5 and an Owner, and that owner has the
// Name "Ann"; k is a plain INTEGER for the reads that must fail.
class PropertyReadTest : public InterpreterFixture {
 protected:
  void SetUp() override {
    UseModel();
    node_ = model.AddObject("node");
    void* owner = model.AddObject("owner");
    CScriptValue value;
    value.SetInteger(5);
    model.Set(node_, "Weight", value);
    value.SetOid(owner);
    model.Set(node_, "Owner", value);
    value.SetString("Ann");
    model.Set(owner, "Name", value);
    ASSERT_EQ(Run("VAR OID n; INTEGER k;", true), 0);
    // The run above has to declare n first, because Global looks up an existing variable.
    Global("n")->SetOid(node_);
  }
  // Kept so that a test can add more properties to the object behind n.
  void* node_ = nullptr;
};

// Each dot applies to the result of the one before: n.Owner gives an OID, and Name is read from
// that. The dot also binds tighter than unary minus, so -n.Weight negates 5 and not the OID.
TEST_F(PropertyReadTest, ReadsPropertiesAndChains) {
  CScriptValue value;
  ASSERT_EQ(Eval("n.Weight * 2", value), ERR_NONE);
  EXPECT_EQ(value.GetInteger(), 10);
  ASSERT_EQ(Eval("n.Owner.Name + \"!\"", value), ERR_NONE);
  EXPECT_EQ(value.ToString(), "Ann!");
  ASSERT_EQ(Eval("-n.Weight", value), ERR_NONE);
  EXPECT_EQ(value.GetInteger(), -5);
}

TEST_F(PropertyReadTest, PropertyErrorsEndTheExpression) {
  CScriptValue value;
  EXPECT_EQ(Eval("k.Weight", value), ERR_PROPERTY_OF_NON_OBJECT);
  // n.Weight is the INTEGER 5, so it is the second dot that fails.
  EXPECT_EQ(Eval("n.Weight.More", value), ERR_PROPERTY_OF_NON_OBJECT);
  EXPECT_EQ(Eval("n.Missing", value), ERR_INVALID_PROPERTY_NAME);
  EXPECT_EQ(Eval("n.1", value), ERR_PROPERTY_NAME);
  // An address that is not an object of the model. This stays last, since n no longer refers to
  // the node afterwards.
  Global("n")->SetOid(&value);
  EXPECT_EQ(Eval("n.Weight", value), ERR_ILLEGAL_INSTANCE);
}

// After a dot, END is taken as a property name and does not close a block.
TEST_F(PropertyReadTest, KeywordsServeAsPropertyNames) {
  CScriptValue value;
  value.SetInteger(3);
  model.Set(node_, "END", value);
  ASSERT_EQ(Eval("n.END", value), ERR_NONE);
  EXPECT_EQ(value.GetInteger(), 3);
}

}  // namespace
}  // namespace zarn::testing
