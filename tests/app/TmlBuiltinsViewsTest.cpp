// The view builtins as scripts call them: which window mode each form of show_view asks for
// and when it answers 1, the Navigator refresh that only a one-argument update_view makes, a
// type that is looked up before anything is searched, and the position types of scroll_to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DiagramFixture.h"

namespace zarn::testing {
namespace {

class ViewBuiltinsTest : public DiagramOperationsTest {
 protected:
  ViewBuiltinsTest() {
    interpreter.SetContextVariables(plan->GetScriptProgram(), sheet, sheet, root);
    EXPECT_EQ(Run("VAR\n  OID o, sheet, lower, upper;\n  INTEGER i, e;\nBEGIN\nEND;\n"), 0);
    Set("sheet", sheet);
    Set("lower", lower);
    Set("upper", upper);
  }

  int Run(const std::string& text) {
    return interpreter.RunScript(text.c_str(), "t.tml", plan->GetScriptProgram(), true);
  }
  CScriptValue* Global(const char* name) {
    std::size_t length = 0;
    const int id = interpreter.GetNameTable().LookupOrAdd(name, length);
    CScriptValue* value = nullptr;
    plan->GetScriptProgram().GlobalScope().Lookup(id, value);
    return value;
  }
  void Set(const char* name, CInstance* instance) { Global(name)->SetOid(instance); }
  // Runs the statement and reads back i and error_code.
  std::pair<std::int32_t, std::int32_t> Call(const std::string& statement) {
    const int run = Run("BEGIN\n  " + statement + ";\n  e := error_code;\nEND;\n");
    const std::int32_t status = Global("e")->GetInteger();
    EXPECT_EQ(run, status == 0 ? 0 : 1000 + status) << statement;
    return {Global("i")->GetInteger(), status};
  }

  FakeWindows windows;
};

TEST_F(ViewBuiltinsTest, ShowViewOpensReusesOrOnlyFindsAWindowAsItsSecondArgumentSays) {
  struct Case {
    const char* call;
    std::int32_t shown;
    std::size_t windows;  // after the call
  };
  const Case cases[] = {
      {"i := show_view(sheet, 0)", 0, 0},  // only an existing view: none yet
      {"i := show_view(sheet)", 1, 1},     // none yet, so one opens
      {"i := show_view(sheet)", 1, 1},     // the open one is used
      {"i := show_view(sheet, 0)", 1, 1},
      {"i := show_view(sheet, 5, FALSE)", 1, 2},  // nonzero: always a new window
  };
  for (const Case& c : cases) {
    const auto [shown, status] = Call(c.call);
    EXPECT_EQ(shown, c.shown) << c.call;
    EXPECT_EQ(status, ERR_NONE) << c.call;
    EXPECT_EQ(windows.views.size(), c.windows) << c.call;
  }
  Set("o", nullptr);
  EXPECT_EQ(Call("i := show_view(o)"), std::make_pair(0, int{ERR_ILLEGAL_INSTANCE}));
}

// A view of the sheet that no frame holds as the active one, as a window of another
// application's focus leaves it: the search still asks for the active view first.
TEST_F(ViewBuiltinsTest, WithNoActiveViewShowViewAsksForTheActiveViewThenFindsTheView) {
  FakeDiagramView view(*document, sheet);
  ASSERT_EQ(windows.GetActiveView(), nullptr);
  EXPECT_EQ(Call("i := show_view(sheet, 0)"), std::make_pair(1, 0));
  EXPECT_EQ(view.hints, (std::vector<long>{HINT_FIND_ACTIVE_VIEW, HINT_FIND_VIEW}));
  EXPECT_TRUE(windows.views.empty()) << "the view was found, none opened";
  EXPECT_EQ(document->GetFoundView(), nullptr) << "the search leaves no record";
}

TEST_F(ViewBuiltinsTest, OnlyAOneArgumentUpdateViewRefreshesTheNavigator) {
  navigator.root = document->GetRootLink();
  navigator.refreshed.clear();
  EXPECT_EQ(Call("i := update_view(lower, 1)"), std::make_pair(1, 0));
  EXPECT_EQ(Call("i := update_view(lower, 0)"), std::make_pair(1, 0));
  EXPECT_TRUE(navigator.refreshed.empty());
  EXPECT_EQ(Call("i := update_view(lower)"), std::make_pair(1, 0));
  EXPECT_EQ(navigator.refreshed.size(), 1u);
  Set("o", nullptr);
  EXPECT_EQ(Call("i := update_view(o)"), std::make_pair(0, int{ERR_ILLEGAL_INSTANCE}));
}

TEST_F(ViewBuiltinsTest, InstanceAtLooksTheTypeUpFirstAndFindsTheTopmostOfIt) {
  EXPECT_EQ(Run("BEGIN\n  o := get_instance_at(root, 400, 300);\n  e := error_code;\nEND;\n"),
            1000 + ERR_ILLEGAL_INSTANCE);
  EXPECT_EQ(Global("o")->GetOid(), nullptr);
  EXPECT_EQ(Global("e")->GetInteger(), ERR_ILLEGAL_INSTANCE) << "a project is no diagram";
  const std::string sheetAt = "o := get_instance_at(sheet, 400, 300";
  struct Case {
    const char* tail;
    CInstance* found;
    std::int32_t status;
  };
  const Case cases[] = {
      {")", upper, ERR_NONE},
      {", \"Box\")", lower, ERR_NONE},
      {", \"\")", upper, ERR_NONE},
      {", \"Nothing\")", nullptr, ERR_INVALID_META_NAME},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run("BEGIN\n  " + sheetAt + c.tail + ";\n  e := error_code;\nEND;\n"),
              c.status == 0 ? 0 : 1000 + c.status)
        << c.tail;
    EXPECT_EQ(Global("o")->GetOid(), c.found) << c.tail;
    EXPECT_EQ(Global("e")->GetInteger(), c.status) << c.tail;
  }
}

TEST_F(ViewBuiltinsTest, ScrollToTakesAnIntegerOrAStringPositionOnly) {
  // Validation only: a diagram drawable is no text box.
  EXPECT_EQ(Call("i := scroll_to(lower, 3)"), std::make_pair(0, int{ERR_ILLEGAL_TYPE}));
  EXPECT_EQ(Call("i := scroll_to(lower, \"x\")"),
            std::make_pair(0, int{ERR_ILLEGAL_TYPE}));
  for (const char* position : {"1.5", "lower", "TRUE"}) {
    EXPECT_EQ(Run(std::string("BEGIN\n  i := scroll_to(lower, ") + position + ");\nEND;\n"),
              ERR_PARAMETER_TYPE)
        << position;
  }
}

TEST_F(ViewBuiltinsTest, ZOrderAndDiagramImagesRunTheirOperations) {
  // The circle is on top; one step back puts the box over it.
  EXPECT_EQ(Call("i := change_z_order(upper, 0, 0)"), std::make_pair(1, 0));
  Set("o", nullptr);
  EXPECT_EQ(Run("BEGIN\n  o := get_instance_at(sheet, 400, 300);\nEND;\n"), 0);
  EXPECT_EQ(Global("o")->GetOid(), lower);
  EXPECT_EQ(Call("i := change_z_order(root, 1, 1)"), std::make_pair(0, int{ERR_NON_DRAWABLE_TYPE}));
  EXPECT_EQ(Call("i := output_diagram(root, \"" + folder + "/x.bmp\")").second, ERR_ILLEGAL_TYPE);
}

}  // namespace
}  // namespace zarn::testing
