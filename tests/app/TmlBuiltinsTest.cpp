// The TML builtins on a project document: the argument counts and types that every one of them
// takes or refuses, with its result type, when a procedure is only checked; deletes that are
// refused or keep children announce nothing for what stays; database extraction through its
// seam; and the unit rules that scripts rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DocumentFixture.h"
#include "app/MessageLines.h"
#include "app/TmlBuiltins.h"
#include "platform/ScreenScale.h"

namespace zarn::testing {
namespace {

class TmlBuiltinsTest : public DocumentFixture {
 protected:
  // The builtins have to be registered before a script can name them. The globals declared below
  // stay in the program, so the tests use o, i, b, d, s, q and a without declaring them. The view
  // is added last, which keeps the hints of the set-up out of the log.
  void SetUp() override {
    ASSERT_TRUE(RegisterTmlBuiltins(interpreter));
    root = NewProject();
    ASSERT_NE(root, nullptr);
    interpreter.SetContextVariables(plan->GetScriptProgram(), root, root, root);
    ASSERT_EQ(Run("VAR\n  OID o;\n  INTEGER i;\n  BOOL b;\n  DATE d;\n  CHAR s[];\n  POS q;\n"
                  "  OID a[];\n"
                  "BEGIN\nEND;\n"),
              0);
    document->AddView(&view);
  }
  void TearDown() override { document->RemoveView(&view); }

  // Runs text in the meta-model's program; with keep, its globals stay to be read.
  int Run(const std::string& text, bool keep = true) {
    return interpreter.RunScript(text.c_str(), "t.tml", plan->GetScriptProgram(), keep);
  }
  // Declares a procedure that is never called, so that it is only checked.
  int Check(const std::string& statement) {
    // The statement sits in the body of a procedure that the main block does not call. The many
    // checks all reuse the name p, and they run without keep so that their globals do not stay
    // behind.
    return Run("PROCEDURE p();\nBEGIN\n  " + statement + ";\nEND;\nBEGIN\nEND;\n", false);
  }
  // Looks the name up by its id in the interpreter's name table, as the scope is keyed by id. The
  // result stays null when the scope has no such global; the tests use it unchecked, so they pass
  // only names that SetUp declared.
  CScriptValue* Global(const char* name) {
    std::size_t length = 0;
    const int id = interpreter.GetNameTable().LookupOrAdd(name, length);
    CScriptValue* value = nullptr;
    plan->GetScriptProgram().GlobalScope().Lookup(id, value);
    return value;
  }
  // Returns the objects in the order they were broadcast. After a delete the pointers may refer to
  // instances that are gone, so compare them but do not follow them.
  std::vector<CObject*> Announced(long hint) const {
    std::vector<CObject*> objects;
    for (const Told& told : log)
      if (told.hint == hint) objects.push_back(told.object);
    return objects;
  }

  // Declared before the view, which is constructed with a reference to it.
  std::vector<Told> log;
  FakeForm view{"view", log};
  CInstance* root = nullptr;
};

// A builtin's argument list for its longest call (a call with n arguments takes the first n),
// the counts it accepts, its result's variable, and the first argument that takes any type
// (those after it take any type too).
struct Signature {
  const char* builtin;
  // Written as script text: a bare letter is one of the globals from SetUp, and a quoted word is a
  // string literal.
  std::vector<const char*> arguments;
  // Must be in ascending order, because the test takes the last entry as the longest call. Gaps
  // are allowed: message takes 0, 1 or 3 arguments, but not 2.
  std::vector<int> accepted;
  const char* result;  // o, i, b, d, s, q (POS) or a (OID array); null for a value of any type
  // Index of that first argument, counted from 0; -1 means that the type of every listed argument
  // is tested. For set_property it is 2, so its value may be of any type while the object and the
  // property name are still tested.
  int untyped = -1;
};

// One row per builtin, and a new builtin needs only a new row. For example, create_rel lists three
// arguments and the counts 2 and 3: calls with 2 and 3 arguments must pass, calls with 0, 1 and 4
// to 9 must be refused, and its result must fit o but not i.
const Signature kSignatures[] = {
    {"create", {"o", "\"T\""}, {2}, "o"},
    {"clone", {"o", "o"}, {2}, "o"},
    {"create_rel", {"o", "o", "\"T\""}, {2, 3}, "o"},
    {"create_embedded", {"o", "\"a\"", "\"b\""}, {3}, "o"},
    {"remove_embedded", {"o", "o"}, {2}, "i"},
    {"create_via_diagram", {"o", "\"T\"", "o", "1"}, {2, 3, 4}, "o"},
    {"add_lb_item", {"o", "\"t\""}, {2}, "o"},
    {"exec", {"o", "\"t\""}, {2}, "i"},
    {"spawn", {"\"p\"", "0", "\"a\"", "\"b\"", "\"c\"", "\"d\"", "\"e\"", "\"f\""},
     {2, 3, 4, 5, 6, 7, 8, 9}, "i"},
    {"set_property", {"o", "\"p\"", "1"}, {3}, "i", 2},
    {"get_property", {"o", "\"p\""}, {2}, nullptr},
    {"set_pos", {"o", "1", "2", "3", "4"}, {3, 5}, "i"},
    {"delete_instance", {"o"}, {1}, "i"},
    {"delete_children", {"o"}, {1}, "i"},
    {"open_project", {"o", "1"}, {1, 2}, "o"},
    {"save_project", {"o"}, {1}, "i"},
    {"close_project", {"o"}, {1}, "i"},
    {"set_project_mode", {"o", "1"}, {2}, "o"},
    {"create_link_to_project", {"o"}, {1}, "o"},
    {"create_sub_project", {"o", "\"n\"", "\"T\"", "\"M\""}, {3, 4}, "o"},
    {"create_sub_project_via_dialog", {"o", "\"f\""}, {1, 2}, "o"},
    {"open_url", {"\"u\""}, {1}, "i", 0},  // or an OID
    {"instance_valid", {"o"}, {1}, "b"},
    {"is_kind_of", {"o", "\"T\""}, {2}, "i"},
    {"is_null", {"o"}, {1}, "i"},
    {"null", {}, {0}, "o"},
    {"db_extract", {"o"}, {1}, "o"},
    {"set_dt_property", {"d", "\"day\"", "1"}, {3}, "d"},
    {"get_dt_property", {"d", "\"day\""}, {2}, "i"},
    {"intersect", {"1", "2", "3", "4", "5", "6", "7", "8"}, {8}, "i"},
    {"phy_to_pix", {"1", "0"}, {2}, "i"},
    {"pix_to_phy", {"1", "0"}, {2}, "i"},
    {"ui_message", {"\"t\"", "1", "2"}, {2, 3}, "i"},
    {"message", {"\"t\"", "o", "\"a\""}, {0, 1, 3}, "i"},
    {"get_error_str", {"56"}, {1}, "s"},
    {"now", {}, {0}, "d"},
    {"link_style", {"o", "\"a\"", "\"b\"", "\"c\"", "1", "0"}, {4, 6}, "i"},
    {"add_decorator", {"o", "\"s\"", "1", "2", "3", "4"}, {3, 4, 5, 6}, "i"},
    {"set_link_ends", {"o", "o", "o"}, {3}, "i"},
    {"set_link_point", {"o", "1", "2", "3"}, {4}, "i"},
    {"add_link_point", {"o", "1", "2", "3"}, {4}, "i"},
    {"get_link_point_x", {"o", "1", "2"}, {2, 3}, "i"},
    {"get_link_point_y", {"o", "1", "2"}, {2, 3}, "i"},
    {"count_decorators", {"o", "\"s\"", "1"}, {3}, "i"},
    {"remove_decorator", {"o", "\"s\"", "1"}, {1, 3}, "i"},
    {"load_image", {"o", "\"f\""}, {2}, "i"},
    {"save_image", {"o", "\"f\""}, {2}, "i"},
    {"unload_image", {"o"}, {1}, "i"},
    {"get_instance_at", {"o", "1", "2", "\"T\""}, {3, 4}, "o"},
    {"check_selection", {"\"T\"", "1"}, {0, 1, 2}, "o"},
    {"show_view", {"o", "1", "TRUE"}, {1, 2, 3}, "i"},
    {"scroll_to", {"o", "1"}, {2}, "i", 1},  // or a STRING
    {"selection", {"o", "1", "2"}, {2, 3}, "i"},
    {"update_view", {"o", "1"}, {1, 2}, "i"},
    {"change_z_order", {"o", "1", "0"}, {3}, "i"},
    {"output_diagram", {"o", "\"f\"", "1.5"}, {2, 3}, "i"},
    {"show_help", {"\"p\""}, {1}, "i"},
    {"help", {"o", "\"p\""}, {1, 2}, "i"},
    {"create_iterator", {"o", "\"s\"", "\"T\"", "\"p\"", "1"}, {1, 2, 3, 4, 5}, "q"},
    {"delete_iterator", {"q"}, {1}, "i"},
    {"pos_valid", {"q"}, {1}, "b"},
    {"get_next_instance", {"q"}, {1}, "o"},
    {"count_instances", {"q"}, {1}, "i"},
    {"create_collection", {"TRUE"}, {0, 1}, "o"},
    {"create_collection_collection", {"TRUE"}, {0, 1}, "o"},
    {"delete_collection", {"o", "TRUE"}, {1, 2}, "i"},
    {"add_element", {"o", "o", "TRUE"}, {2, 3}, "i"},
    {"add_all_elements", {"o", "o", "TRUE"}, {2, 3}, "i"},
    {"remove_element", {"o", "o"}, {2}, "i"},
    {"remove_all_elements", {"o", "TRUE"}, {1, 2}, "i"},
    {"remove_tail", {"o"}, {1}, "o"},
    {"all_elements", {"o"}, {1}, "a"},
    {"contains_element", {"o", "o"}, {2}, "i"},
    {"compare_collections", {"o", "o"}, {2}, "i"},
    {"show_list", {"o", "\"t\"", "\"s\"", "\"T\""}, {2, 3, 4}, "o"},
    {"set_item_property", {"o", "\"i\"", "\"p\"", "1", "2"}, {4, 5}, "i", 3},
    {"get_item_property", {"o", "\"i\"", "\"p\"", "2"}, {3, 4}, nullptr, 3},
    {"set_form_property", {"o", "\"p\"", "1", "2"}, {3, 4}, "i", 2},
    {"get_form_property", {"o", "\"p\"", "2"}, {2, 3}, nullptr, 2},
    {"set_grid_cell", {"o", "\"i\"", "1", "2", "\"t\""}, {5}, "i"},
    {"get_grid_cell", {"o", "\"i\"", "1", "2"}, {4}, "s"},
    {"show_form", {"o", "\"f\"", "1"}, {2, 3}, "o"},
    {"delete_form", {"o", "1"}, {1, 2}, "i"},
    {"print_report", {"o", "\"r\"", "1"}, {2, 3}, "i"},
    {"generate_html", {"o", "\"r\"", "\"f\""}, {3}, "i"},
};

// Builds the call as script text with exactly count arguments, filling up with the string "x" when
// the list is too short. With count 3, create becomes create(o, "T", "x"), a call refused for its
// count; with count 9, spawn gets its last accepted argument this way.
std::string Call(const Signature& signature, std::size_t count,
                 const std::vector<const char*>& arguments) {
  std::string call = std::string(signature.builtin) + "(";
  for (std::size_t n = 0; n < count; ++n) {
    if (n > 0) call += ", ";
    call += n < arguments.size() ? arguments[n] : "\"x\"";
  }
  return call + ")";
}

// An argument of another type than the one given.
const char* OtherType(const char* argument) { return std::string(argument) == "o" ? "1" : "o"; }

// Runs the table through the checker in three steps: argument counts, then argument types, then
// the type of the result. The statements sit in uncalled procedures, so the builtins themselves do
// not run, and the end of the test verifies that they left no trace.
TEST_F(TmlBuiltinsTest, EveryBuiltinTakesItsCountsAndTypesAndTypesItsResultWhenChecked) {
  for (const Signature& signature : kSignatures) {
    // Nine is the highest count in the table, reached by spawn. A builtin that accepted more would
    // need a higher limit here to have its first refused count tested.
    for (std::size_t count = 0; count <= 9; ++count) {
      const bool accepted = std::find(signature.accepted.begin(), signature.accepted.end(),
                                      static_cast<int>(count)) != signature.accepted.end();
      EXPECT_EQ(Check((Call(signature, count, signature.arguments))),
                accepted ? 0 : ERR_PARAMETER_COUNT)
          << Call(signature, count, signature.arguments);
    }
    // Each argument of the longest call, in turn of the wrong type.
    const std::size_t longest = signature.accepted.back();
    // Bounded by both numbers because spawn accepts nine arguments but lists eight, and there is
    // no ninth entry to replace. For now and null the longest call is empty, so nothing is tried.
    for (std::size_t n = 0; n < std::min(longest, signature.arguments.size()); ++n) {
      if (signature.untyped >= 0 && static_cast<int>(n) >= signature.untyped) continue;
      std::vector<const char*> wrong = signature.arguments;
      // Only one argument is wrong at a time, so a refusal can be traced to it. For create(o, "T")
      // the calls are create(1, "T") and create(o, o).
      wrong[n] = OtherType(wrong[n]);
      EXPECT_EQ(Check((Call(signature, longest, wrong))), ERR_PARAMETER_TYPE)
          << Call(signature, longest, wrong);
    }
    const std::string call = Call(signature, longest, signature.arguments);
    if (signature.result == nullptr) {
      // A result that may be of any type is accepted by variables of quite different types, so
      // there is no mismatch to test.
      for (const char* any : {"o", "i", "s"})
        EXPECT_EQ(Check((std::string(any) + " := " + call)), 0) << call;
      continue;
    }
    EXPECT_EQ(Check((std::string(signature.result) + " := " + call)), 0) << call;
    // An object result is tried on an integer, and other results on an object, so the target
    // differs from the declared type in every row.
    const char* other = std::string(signature.result) == "o" ? "i" : "o";
    EXPECT_EQ(Check((std::string(other) + " := " + call)), ERR_TYPE_MISMATCH) << call;
  }
  // Checking made, announced and showed nothing: the only boxes are those of the refusals.
  EXPECT_EQ(root->GetCount(), 1);  // the help instance
  EXPECT_TRUE(log.empty());
  // The refusals above do show boxes. A box that a builtin had opened itself would lack this
  // prefix.
  for (const ShownBox& box : ui.boxes)
    EXPECT_EQ(box.text.rfind("ZARN-PL Error: ", 0), 0u) << box.text;
}

TEST_F(TmlBuiltinsTest, RefusedDeletesAnnounceNothingAndKeptChildrenAreNotAnnounced) {
  CInstance* parent = AddThing(root, "parent");
  CInstance* first = AddThing(parent, "first");
  CInstance* held = nullptr;
  // Created with the last flag set, unlike the other instances here. It makes the instance one
  // that delete_instance refuses with ERR_DELETE_PROPERTY_INSTANCE and delete_children leaves in
  // place.
  ASSERT_EQ(document->CreateInstance("Thing", parent, held, false, true), ERR_NONE);
  CInstance* last = AddThing(parent, "last");
  interpreter.SetTraceLevel(-1);
  // Drops the hints from creating the four instances, so that what is announced from here on comes
  // from the deletes.
  log.clear();
  struct Case {
    CInstance* instance;
    const char* builtin;
    error_t status;
  };
  const Case cases[] = {
      {root, "delete_instance", ERR_IS_LOADED_ROOT},
      {held, "delete_instance", ERR_DELETE_PROPERTY_INSTANCE},
      {nullptr, "delete_instance", ERR_ILLEGAL_INSTANCE},
      {nullptr, "delete_children", ERR_ILLEGAL_INSTANCE},
  };
  for (const Case& c : cases) {
    // Makes the instance of the case `this`, which is how a null reaches the builtin without a
    // special script.
    interpreter.SetContextVariables(plan->GetScriptProgram(), root, c.instance, root);
    // A run reports a nonzero final `error_code` plus 1000.
    EXPECT_EQ(Run(std::string("BEGIN\n  i := ") + c.builtin + "(this);\nEND;\n"), 1000 + c.status)
        << c.builtin;
    // The builtin must also return 0, so a script can notice the refusal without reading
    // `error_code`.
    EXPECT_EQ(Global("i")->GetInteger(), 0) << c.builtin;
  }
  dynamic_cast<CDocumentInstance*>(root)->SetReadOnly(true);
  interpreter.SetContextVariables(plan->GetScriptProgram(), root, parent, root);
  // Tests two refusals in one run. The first error code is saved in i, multiplied by 1000, before
  // the second call sets its own, which then shows in the status of the run. As delete_children
  // must return 0, adding its result leaves i at exactly 1000 times the code.
  ASSERT_EQ(Run("BEGIN\n  i := delete_instance(this);\n  i := 1000 * error_code;\n"
                "  i := i + delete_children(this);\nEND;\n"),
            1000 + ERR_PERMISSION_DENIED);
  EXPECT_EQ(Global("i")->GetInteger(), 1000 * ERR_PERMISSION_DENIED);
  dynamic_cast<CDocumentInstance*>(root)->SetReadOnly(false);
  EXPECT_TRUE(Announced(HINT_DELETED).empty());

  // With the root writable again, the call reports success although one child stays. Only first
  // and last are announced as deleted, in child order, and the last change announced is that of
  // the parent.
  ASSERT_EQ(Run("BEGIN\n  i := delete_children(this);\nEND;\n"), 0);
  EXPECT_EQ(Global("i")->GetInteger(), 1);
  EXPECT_EQ(Announced(HINT_DELETED), (std::vector<CObject*>{first, last}));
  EXPECT_EQ(ChildNames(parent).size(), 1u);
  EXPECT_EQ(Announced(HINT_CHANGED).back(), parent);
}

TEST_F(TmlBuiltinsTest, DatabaseExtractionFailsWithItsBoxAloneUntilTheServicesRegister) {
  // The variable o is set to the root first, so the null read afterwards must come from
  // db_extract. The failure shows in the null and in the box; `error_code` stays 0 and the run
  // succeeds.
  ASSERT_EQ(Run("BEGIN\n  o := root;\n  o := db_extract(root);\n  i := error_code;\nEND;\n"), 0);
  EXPECT_EQ(Global("o")->GetOid(), nullptr);
  EXPECT_EQ(Global("i")->GetInteger(), 0);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "An error occurred during the data extraction process");
  EXPECT_EQ(ui.boxes[0].style, unsigned(MB_OK | MB_ICONSTOP));
  EXPECT_TRUE(log.empty());

  // Static, so that the lambda below can write to it without capturing anything.
  static CInstance* made = nullptr;
  const DbMetaDataExtractor previous =
      SetDbMetaDataExtractor([](CzARNWin32Doc& doc, CInstance* parent, CInstance*& out) {
        // The assignment inside the argument list clears out and then passes that same variable on
        // for CreateInstance to fill. On success the comma expression stores the new instance in
        // made and yields ERR_NONE.
        return doc.CreateInstance("Thing", parent, out = nullptr, false, false) == ERR_NONE
                   ? (made = out, ERR_NONE)
                   : ERR_CREATION;
      });
  AddThing(root, "schema");
  // Leaves out the hints of adding the schema object, so that the last entry checked below belongs
  // to the extraction.
  log.clear();
  ASSERT_EQ(Run("BEGIN\n  o := db_extract(root);\nEND;\n"), 0);
  SetDbMetaDataExtractor(previous);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Global("o")->GetOid(), made);
  // Still the one box from the failed attempt, as a successful extraction shows none.
  EXPECT_EQ(ui.boxes.size(), 1u);
  ASSERT_FALSE(log.empty());
  // The last hint names the root, the parent that the script passed in, and not the new instance.
  EXPECT_EQ(log.back().object, root);
}

TEST_F(TmlBuiltinsTest, UiMessageShowsNoIconOnlyWhenTheIconIsLeftOut) {
  // The answers are used in the order given, one per box. Yes becomes 4 and no becomes 3 in the
  // script, so 10 * 4 + 3 = 43 checks both replies and that the left call ran first.
  ui.Answer(IDYES);
  ui.Answer(IDNO);
  ASSERT_EQ(
      Run("BEGIN\n  i := 10 * ui_message(\"sure?\", 4, 0) + ui_message(\"sure?\", 4);\nEND;\n"), 0);
  EXPECT_EQ(Global("i")->GetInteger(), 43);
  ASSERT_EQ(ui.boxes.size(), 2u);
  // An icon argument of 0 still selects the exclamation mark; the second box, without the
  // argument, has the buttons alone.
  EXPECT_EQ(ui.boxes[0].style, unsigned(MB_YESNO | MB_ICONEXCLAMATION));
  EXPECT_EQ(ui.boxes[1].style, unsigned(MB_YESNO));
  EXPECT_EQ(ui.boxes[0].caption, "ZARN-Tandrel");
}

TEST_F(TmlBuiltinsTest, MessageLinesLeadBackToTheirInstanceAndNoArgumentsClearThem) {
  CMessageLines lines;
  CMessageLines* previous = SetMessageWindowLines(&lines);
  // The call without arguments removes "old", so two of the three lines remain. In the last call o
  // has not been assigned and holds no instance: the line is still added, with a null instance.
  ASSERT_EQ(Run("BEGIN\n  i := message(\"old\");\n  i := message();\n"
                "  i := message(\"see\", root, \"print(this.Name);\");\n"
                "  i := message(\"none\", o, \"print(1);\");\nEND;\n"),
            0);
  SetMessageWindowLines(previous);
  ASSERT_EQ(lines.GetCount(), 2);
  EXPECT_EQ(lines.GetLine(0)->text, "see");
  EXPECT_EQ(lines.GetLine(0)->instance, root);
  EXPECT_EQ(lines.GetLine(0)->action, "print(this.Name);");
  EXPECT_EQ(lines.GetLine(1)->instance, nullptr);
  EXPECT_EQ(Global("i")->GetInteger(), 1);
}

// Kept at namespace scope because the source is registered as a plain function, which cannot carry
// data. Assigning a new scale takes effect without registering again.
ScreenScale g_scale;
ScreenScale TestScale() { return g_scale; }

TEST_F(TmlBuiltinsTest, ScreenUnitsFollowTheRegisteredScaleAndADisplayWithoutPixelsGivesZero) {
  const ScreenScaleSource previous = SetScreenScaleSource(&TestScale);
  g_scale = ScreenScale{1920, 1080, 508, 286, 120, 0};
  // Multiplying the second result by 1000 keeps the two apart in one integer, provided the first
  // stays below 1000: 26 and 256 give 256026.
  ASSERT_EQ(Run("BEGIN\n  i := phy_to_pix(100, 0) + 1000 * pix_to_phy(120, 0);\nEND;\n"), 0);
  // 100 × 508 / 1920 and 120 / 120 × 256.41...
  EXPECT_EQ(Global("i")->GetInteger(), 26 + 1000 * 256);
  // With no pixels and no resolution the conversions would divide by zero, and must give 0
  // instead. The three calls use both 0 and 1 as the second argument.
  g_scale = ScreenScale{0, 0, 508, 286, 0, 0};
  ASSERT_EQ(Run("BEGIN\n  i := phy_to_pix(100, 1) + pix_to_phy(120, 1) + phy_to_pix(5, 0);\n"
                "END;\n"),
            0);
  EXPECT_EQ(Global("i")->GetInteger(), 0);
  SetScreenScaleSource(previous);
}

// Tests the mapping functions directly, without a document or a script, so it needs no fixture.
TEST(TmlBuiltinRules, MessageBoxButtonsIconsAndAnswers) {
  struct Case {
    // The values 1 to 5 select a set of buttons; others, such as 0 and 9 here, fall back to abort,
    // retry and ignore.
    int buttons;
    // Optional, because an absent icon and an icon of 0 give different styles.
    std::optional<int> icon;
    unsigned style;
  };
  // Only an absent icon shows none; 0 is "any other value" like -1 or 4.
  const Case styles[] = {
      {1, std::nullopt, MB_OK},
      {1, 0, MB_OK | MB_ICONEXCLAMATION},
      {2, 1, MB_OKCANCEL | MB_ICONINFORMATION},
      {3, 2, MB_RETRYCANCEL | MB_ICONQUESTION},
      {4, 3, MB_YESNO | MB_ICONSTOP},
      {5, 4, MB_YESNOCANCEL | MB_ICONEXCLAMATION},
      {0, -1, MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION},
      {9, std::nullopt, MB_ABORTRETRYIGNORE},
      {9, 0, MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION},
  };
  for (const Case& c : styles)
    EXPECT_EQ(UiMessageStyle(c.buttons, c.icon), c.style)
        << c.buttons << " " << (c.icon ? std::to_string(*c.icon) : "absent");
  // Pairs the Windows button codes with the numbers a script receives. The last pair is a code of
  // 0, which MessageBox returns when it fails; it becomes -1, since 0 already stands for abort.
  const std::pair<int, int> answers[] = {{IDOK, 6},    {IDCANCEL, 1}, {IDABORT, 0}, {IDRETRY, 5},
                                         {IDIGNORE, 2}, {IDYES, 4},    {IDNO, 3},    {0, -1}};
  for (auto [button, answer] : answers) EXPECT_EQ(UiMessageAnswer(button), answer) << button;
}

TEST(TmlBuiltinRules, SegmentTestsHoldAtTheEdgesOfTheIntegerRange) {
  constexpr int kMax = 2147483647;
  // Written as a subtraction because 2147483648 does not fit in an int, so the minimum cannot be
  // given as a negated literal.
  constexpr int kMin = -kMax - 1;
  // The two diagonals of the whole range cross in the middle. Their coordinate differences are
  // 2^32 - 1, too large for 32 bits, and a product of two of them is too large even for a signed
  // 64-bit integer.
  EXPECT_TRUE(SegmentsIntersect(kMin, kMin, kMax, kMax, kMin, kMax, kMax, kMin));
  // Two parallel lines one unit apart across the full width: arithmetic that rounds such large
  // values could take them for one line.
  EXPECT_FALSE(SegmentsIntersect(kMin, kMin, kMax, kMin, kMin, kMin + 1, kMax, kMin + 1));
  // The second segment starts where the first ends, at (kMax, 0), and touching at an end point
  // counts as intersecting.
  EXPECT_TRUE(SegmentsIntersect(kMin, 0, kMax, 0, kMax, 0, kMax, kMax));
}

}  // namespace
}  // namespace zarn::testing
