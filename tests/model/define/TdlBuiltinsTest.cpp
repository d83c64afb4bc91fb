// The TDL builtins through definition scripts: the argument counts of all 34, check mode,
// handles and statuses with `error_code`, the step and handler arguments of either type,
// version and set_debug, the TDL property assignment, and the refusals of the other mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DefinitionFixture.h"
#include "model/MenuDef.h"
#include "model/define/TdlBuiltins.h"
#include "model/nav/NavQuery.h"
#include "script/TestModel.h"
#include "support/RecordingSinks.h"

namespace zarn::testing {
namespace {

// These tests run definition scripts through the interpreter and compare the meta-model, the fake
// layer objects, the message boxes and the script's globals with what is expected. Scripts keep
// handles in OID globals and add up statuses in `i`, where each success counts 1, so one sum
// covers several calls. A program needs its meta-model set before it runs. Run gives 0 for a good
// run, a plain error code when a script is refused or stopped, and 1000 plus the error when the
// script reached its end with error_code still set by its last builtin.
class TdlBuiltinsTest : public DefinitionFixture {
 protected:
  void SetUp() override {
    // The interpreter brings the general builtins; the TDL ones are registered as at start-up.
    ASSERT_TRUE(RegisterTdlBuiltins(interpreter));
    program.SetMetaModel(&model);
  }
  // Runs a definition text in the program, keeping its globals for the test to read.
  int Run(const std::string& text, CScriptProgram* in = nullptr) {
    // A null `in` selects the fixture's own program, the only one whose globals Global, Oid and
    // Int can read. The other programs serve scripts of which just the result of the run matters.
    return interpreter.RunScript(text.c_str(), "Def.tdl", in != nullptr ? *in : program, true);
  }
  // Scopes are keyed by name id, so the text must go through the table of the interpreter that ran
  // the script. Oid and Int use the returned pointer unchecked, so ask only for globals a script
  // has already declared in `program`.
  CScriptValue* Global(const char* name) {
    std::size_t length = 0;
    const int id = interpreter.GetNameTable().LookupOrAdd(name, length);
    CScriptValue* value = nullptr;
    program.GlobalScope().Lookup(id, value);
    return value;
  }
  void* Oid(const char* name) { return Global(name)->GetOid(); }
  int Int(const char* name) { return Global(name)->GetInteger(); }
  // With no box shown this gives an empty text, because calling back() on an empty vector is
  // undefined.
  std::string LastBox() const { return ui.boxes.empty() ? "" : ui.boxes.back().text; }

  // The globals the tests' scripts use.
  static constexpr const char* kGlobals =
      "VAR\n  OID t, u, m, s, c, o;\n  INTEGER i, e;\n  REAL r;\n";

  RecordingStandardOutput out;
  CScriptProgram program;
};

// The accepted argument counts of every builtin: an argument list of the right types (its
// first n arguments for a call with n), and the counts that must pass.
struct Arity {
  const char* builtin;
  std::vector<const char*> arguments;
  std::vector<int> accepted;
};

// The accepted counts can have gaps: create_menu_opt takes a menu alone, or 4 to 6 arguments, but
// not 2 or 3. The unquoted `o` is a global from kGlobals, so a script using these calls must start
// with those declarations.
const Arity kArities[] = {
    {"create_type", {"\"T\"", "\"OBJECT\""}, {2}},
    {"create_property", {"o", "\"p\"", "\"int\"", "1"}, {3, 4}},
    {"property", {"o", "\"p\"", "1"}, {3}},
    {"item_property", {"o", "\"p\"", "1", "2"}, {3, 4}},
    {"form_property", {"o", "\"p\"", "1", "2"}, {3, 4}},
    {"create_form", {"\"F\"", "\"URL\""}, {1, 2}},
    {"create_form_item", {"o", "\"n\"", "\"ENTRY\"", "\"p\""}, {3, 4}},
    {"set_item_DX", {"o", "\"p\"", "\"q\"", "'c'", "\"child\"", "\"T\""}, {4, 5, 6}},
    {"set_form_DX", {"o", "\"p\"", "\"q\"", "'f'", "\"child\"", "\"T\""}, {4, 5, 6}},
    {"set_item_geometry", {"o", "1", "2", "3", "4"}, {5}},
    {"set_form_geometry", {"o", "1", "2", "3", "4"}, {5}},
    {"get_type_id", {"\"T\""}, {1}},
    {"create_computed_rel", {"o", "\"r\"", "0"}, {3}},
    {"add_rel_spec", {"o", "\"child\"", "o"}, {2, 3}},
    {"create_menu", {"\"M\""}, {1}},
    {"create_menu_opt", {"o", "0", "\"t\"", "\"h\"", "0", "\"p\""}, {1, 4, 5, 6}},
    {"create_toolbar", {"\"B\""}, {1}},
    {"create_toolbar_opt", {"o", "0", "\"t\"", "\"h\"", "0", "\"p\""}, {1, 4, 5, 6}},
    {"create_report", {"\"R\""}, {1}},
    {"create_band", {"o", "\"CONTENT\"", "o"}, {2, 3}},
    {"set_band_property", {"o", "\"p\"", "1"}, {3}},
    {"create_band_item", {"o", "\"DATA\""}, {2}},
    {"set_band_item_property", {"o", "\"p\"", "1"}, {3}},
    {"create_shape", {"\"S\"", "0"}, {2}},
    {"create_sub_shape", {"o", "\"RECT1\"", "0.5", "0.5", "0.1", "0.1"}, {2, 4, 6}},
    {"sub_shape_colour", {"o", "1", "2", "\"i\""}, {3, 4}},
    {"sub_shape_style", {"o", "\"SOLID\"", "\"FILL\""}, {3}},
    {"image", {"\"a.bmp\""}, {1}},
    {"image_list", {"\"a.bmp\"", "16", "0"}, {2, 3}},
    {"version", {"1", "1", "1", "1"}, {1, 2, 3, 4}},
    {"set_geometry", {"o", "1", "2", "3", "4", "0", "0"}, {3, 5, 7}},
    {"add_link_spec", {"o", "o", "0", "\"l\""}, {3, 4}},
    {"set_debug", {"0"}, {1}},
    {"set_link_style", {"o", "\"SOLID\"", "\"NONE\"", "\"NONE\"", "0", "1"}, {4, 6}},
};

std::string Call(const Arity& arity, int count) {
  std::string call = std::string(arity.builtin) + "(";
  for (int n = 0; n < count; ++n) {
    if (n > 0) call += ", ";
    // A literal 0 stands in once the listed arguments run out. Each row lists enough arguments for
    // its largest accepted count, so the filler turns up only in calls that must be refused.
    call += n < static_cast<int>(arity.arguments.size()) ? arity.arguments[n] : "0";
  }
  return call + ")";
}

TEST_F(TdlBuiltinsTest, EveryBuiltinTakesItsCountsAndRefusesOthersAlsoInCheckMode) {
  // This counts the rows of the table, so a new builtin needs both a row above and a higher number
  // here.
  ASSERT_EQ(std::size(kArities), 34u);
  for (const Arity& arity : kArities) {
    // The longest row, set_geometry, has 7 arguments, so going up to 8 gives every builtin at
    // least one count that is too high.
    for (int count = 0; count <= 8; ++count) {
      const bool accepted =
          std::find(arity.accepted.begin(), arity.accepted.end(), count) != arity.accepted.end();
      // Declared but never called: only checked.
      CScriptProgram checked;
      checked.SetMetaModel(&model);
      const std::string text = std::string(kGlobals) + "PROCEDURE p();\nBEGIN\n  " +
                               Call(arity, count) + ";\nEND;\nBEGIN\nEND;\n";
      EXPECT_EQ(Run(text, &checked), accepted ? 0 : ERR_PARAMETER_COUNT) << Call(arity, count);
      // An accepted count is not run, as it would reach the real operation with globals that were
      // never set. A refused one is run too, to show that the count is also enforced outside a
      // declared procedure.
      if (accepted) continue;
      CScriptProgram running;
      running.SetMetaModel(&model);
      EXPECT_EQ(Run(std::string(kGlobals) + "BEGIN\n  " + Call(arity, count) + ";\nEND;\n",
                    &running),
                ERR_PARAMETER_COUNT)
          << Call(arity, count);
    }
  }
  // Check mode made nothing.
  EXPECT_EQ(model.GetCount(), 13);
  EXPECT_TRUE(model.GetMenus().IsEmpty());
  EXPECT_EQ(model.GetVersion(), 0);
}

TEST_F(TdlBuiltinsTest, CheckModeTypesTheResultsOnly) {
  // A handle is an OID, a status an INTEGER: assigning them the other way round is refused
  // when the procedure is declared.
  EXPECT_EQ(Run(std::string(kGlobals) +
                "PROCEDURE p();\nBEGIN\n  t := create_type(\"A\", \"OBJECT\");\n"
                "  i := create_menu_opt(m);\n  i := set_debug(3);\n  i := version(2);\nEND;\n"
                "BEGIN\nEND;\n"),
            0);
  // Each of these three checks would fail if the procedure body had been carried out: there would
  // be a type A, a trace level of 3 and a version of 2.
  EXPECT_EQ(model.FindType("A"), nullptr);
  EXPECT_EQ(interpreter.GetTraceLevel(), 0);
  EXPECT_EQ(model.GetVersion(), 0);
  CScriptProgram second;
  second.SetMetaModel(&model);
  EXPECT_EQ(Run(std::string(kGlobals) +
                    "PROCEDURE p();\nBEGIN\n  i := create_type(\"A\", \"OBJECT\");\nEND;\n"
                    "BEGIN\nEND;\n",
                &second),
            ERR_TYPE_MISMATCH);
}

TEST_F(TdlBuiltinsTest, HandlesAndStatusesCarryTheOperationsResults) {
  // At level -1 a failed operation shows no box. The second create_type below does fail, and the
  // last check of this test expects no boxes.
  interpreter.SetTraceLevel(-1);
  ASSERT_EQ(Run(std::string(kGlobals) +
                "BEGIN\n"
                "  t := create_type(\"Box\", \"OBJECT\");\n"
                "  u := create_type(\"Box\", \"OBJECT\");\n"
                "  e := error_code;\n"
                "  i := create_property(t, \"Weight\", \"int\", 1);\n"
                "  c := get_type_id(\"Box\");\n"
                "END;\n"),
            0);
  CMetaType* box = model.FindType("Box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Oid("t"), box);
  // The repeated name gives a null handle, and error_code is read straight afterwards because the
  // next builtin replaces it.
  EXPECT_EQ(Oid("u"), nullptr);
  EXPECT_EQ(Int("e"), ERR_META_NAME_EXISTS);
  EXPECT_EQ(Int("i"), 1);
  EXPECT_EQ(Oid("c"), box);
  ASSERT_NE(box->FindProperty("Weight"), nullptr);
  EXPECT_TRUE(box->FindProperty("Weight")->IsConstant());
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(TdlBuiltinsTest, AFailedStatusIsShownWithTheLineAndTheScriptGoesOn) {
  EXPECT_EQ(Run(std::string(kGlobals) +
                "BEGIN\n"
                "  t := create_type(\"Box\", \"OBJECT\");\n"
                "  i := create_property(t, \"Weight\", \"integer\");\n"
                "  e := error_code;\n"
                "  t := create_type(\"DbThing\", \"DB\");\n"
                "  i := 7;\n"
                "END;\n"),
            1000 + ERR_UNKNOWN_CLASS_NAME);
  // `e` holds the first failure, while the result of the run holds the last one. The assignment of
  // 7 that follows it is no builtin call and leaves error_code as it was.
  EXPECT_EQ(Int("e"), ERR_INVALID_PROPERTY_TYPE);
  EXPECT_EQ(Int("i"), 7);
  // The failed create_type still assigns its result, so the handle of Box that `t` held before is
  // gone.
  EXPECT_EQ(Oid("t"), nullptr);
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_NE(ui.boxes[0].text.find("179 Invalid Property Type on or before line 7"),
            std::string::npos)
      << ui.boxes[0].text;
  EXPECT_NE(ui.boxes[1].text.find("144 Unknown Class Name on or before line 9"),
            std::string::npos)
      << ui.boxes[1].text;
}

TEST_F(TdlBuiltinsTest, SetDebugReturnsTheOldLevelAndSilencesStatusBoxes) {
  // Adding ten times error_code to the old level tests both in one number: an old level of 1
  // instead of 0 would make `i` too high by 1.
  ASSERT_EQ(Run(std::string(kGlobals) +
                "BEGIN\n"
                "  i := set_debug(-1);\n"
                "  e := error_code;\n"
                "  t := get_type_id(\"Nothing\");\n"
                "  c := t;\n"
                "  i := i + 10 * error_code;\n"
                "  r := real(set_debug(-1));\n"
                "  e := e + error_code;\n"
                "END;\n"),
            0);
  // The old level was 0; the failed look-up showed nothing; set_debug leaves error_code 0.
  EXPECT_EQ(Int("i"), 10 * ERR_INVALID_META_NAME);
  EXPECT_EQ(Int("e"), 0);
  // The second call returns the -1 set by the first, so the result really is the previous level
  // and not a fixed 0.
  EXPECT_EQ(Global("r")->GetReal(), -1.0);
  EXPECT_EQ(interpreter.GetTraceLevel(), -1);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(TdlBuiltinsTest, VersionRefusesAMetaModelForALaterProgram) {
  ASSERT_EQ(Run(std::string(kGlobals) + "BEGIN\n  i := version(3);\nEND;\n"), 0);
  EXPECT_EQ(Int("i"), 1);
  EXPECT_EQ(model.GetVersion(), 3);
  struct Case {
    const char* call;
    int expected;
  };
  // The first argument is the version given to the meta-model; the others name the program version
  // it needs, compared from the left until a part differs. So 1, 0, 9 passes because its 0 decides
  // before the 9 counts, while 1, 2 is refused at its second part whatever might follow.
  const Case cases[] = {
      {"version(4, 1, 1, 1)", 0}, {"version(4, 1, 0, 9)", 0}, {"version(4, 0, 9)", 0},
      {"version(4, 1, 2)", ERR_LATER_META_MODEL_VERSION},
      {"version(4, 1, 1, 2)", ERR_LATER_META_MODEL_VERSION},
      {"version(4, 2)", ERR_LATER_META_MODEL_VERSION},
  };
  for (const Case& c : cases) {
    CScriptProgram running;
    running.SetMetaModel(&model);
    // An accepted row leaves version 4 behind. Going back to 3 before each run lets the check
    // below tell a refused call, which must keep 3, from an accepted one.
    model.SetVersion(3);
    EXPECT_EQ(Run(std::string("BEGIN\n  ") + c.call + ";\nEND;\n", &running), c.expected)
        << c.call;
    EXPECT_EQ(model.GetVersion(), c.expected == 0 ? 4 : 3) << c.call;
    // The test is made when the code is only checked, too.
    CScriptProgram checked;
    checked.SetMetaModel(&model);
    EXPECT_EQ(Run(std::string("PROCEDURE p();\nBEGIN\n  ") + c.call + ";\nEND;\nBEGIN\nEND;\n",
                  &checked),
              c.expected)
        << c.call;
  }
  // A find result of 0 means that the box text begins with these words, not merely that it
  // contains them.
  EXPECT_EQ(LastBox().find("ZARN-PL Error: 142"), 0u) << LastBox();
}

TEST_F(TdlBuiltinsTest, StepsAreTextsOrComputedRelationships) {
  // "child" is given as a text and `c` as a handle, so the same builtin must choose between a step
  // by name and a call of a computed relationship from the type of its second argument.
  ASSERT_EQ(Run(std::string(kGlobals) +
                "BEGIN\n"
                "  t := create_type(\"Part\", \"OBJECT\");\n"
                "  c := create_computed_rel(t, \"down\", 0);\n"
                "  m := create_computed_rel(t, \"either\", 1);\n"
                "  i := add_rel_spec(c, \"child\", t);\n"
                "  i := i + add_rel_spec(m, c);\n"
                "END;\n"),
            0);
  EXPECT_EQ(Int("i"), 2);
  auto* either = static_cast<CNamedObList*>(Oid("m"));
  ASSERT_EQ(either->GetCount(), 1);
  const auto* step = static_cast<const CNavStepSpec*>(either->GetHead());
  EXPECT_EQ(step->GetKind(), NAV_PATH);
  // The step refers to the very list that create_computed_rel returned, not to a copy of it.
  EXPECT_EQ(step->GetNestedSteps(), Oid("c"));
  // An integer, a real and a character are neither a text nor a handle. The error is about the
  // parameter's type even though `c` is unset in this new program, so the type is checked before
  // the relationship is looked at.
  for (const char* step : {"1", "1.5", "'c'"}) {
    CScriptProgram running;
    running.SetMetaModel(&model);
    EXPECT_EQ(Run(std::string(kGlobals) + "BEGIN\n  add_rel_spec(c, " + step + ");\nEND;\n",
                  &running),
              ERR_PARAMETER_TYPE)
        << step;
  }
}

TEST_F(TdlBuiltinsTest, MenuOptionsAreSeparatorsScriptsOrSubMenus) {
  // "More" already hangs under "Context", so adding "Context" to it would close a circle, and that
  // option is refused. Its status of 0 leaves five successes out of six calls. Later calls succeed
  // and clear error_code, which is why the script saves it at once and the run as a whole still
  // returns 0.
  ASSERT_EQ(Run(std::string(kGlobals) +
                "BEGIN\n"
                "  m := create_menu(\"Context\");\n"
                "  s := create_menu(\"More\");\n"
                "  i := create_menu_opt(m, 2, \"Open\", \"show_view(this);\", 1, \"pre;\");\n"
                "  i := i + create_menu_opt(m);\n"
                "  i := i + create_menu_opt(m, 0, \"More\", s);\n"
                "  i := i + create_menu_opt(s, 0, \"Back\", m);\n"
                "  e := error_code;\n"
                "  t := create_toolbar(\"Palette\");\n"
                "  i := i + create_toolbar_opt(t, 4, \"New\", \"create;\", 0);\n"
                "  i := i + create_toolbar_opt(t);\n"
                "END;\n"),
            0);
  EXPECT_EQ(Int("i"), 5);
  EXPECT_EQ(Int("e"), ERR_ILLEGAL_MENU_ID);
  auto* menu = static_cast<CMenuDef*>(Oid("m"));
  ASSERT_EQ(menu->GetCount(), 3);
  const auto* open = static_cast<CMenuOption*>(menu->GetHead());
  EXPECT_EQ(open->GetImage(), 2);
  // The fifth argument was 1, which bars the option on read-only data; the toolbar option below
  // passes 0 and is allowed there.
  EXPECT_FALSE(open->IsAllowedOnReadOnly());
  EXPECT_EQ(open->GetPrecondition(), "pre;");
  const auto* more = static_cast<CMenuOption*>(menu->GetTail());
  EXPECT_EQ(more->GetSubMenu(), Oid("s"));
  // The refused option must not have been appended to the sub-menu.
  EXPECT_TRUE(static_cast<CMenuDef*>(Oid("s"))->IsEmpty());
  auto* toolbar = static_cast<CMenuDef*>(Oid("t"));
  EXPECT_EQ(toolbar->GetCount(), 2);
  EXPECT_TRUE(static_cast<CMenuOption*>(toolbar->GetHead())->IsAllowedOnReadOnly());
  EXPECT_EQ(model.FindToolBar("Palette"), toolbar);

  CScriptProgram running;
  running.SetMetaModel(&model);
  // The fourth argument must be a script text or a menu handle, and an integer is neither.
  EXPECT_EQ(Run(std::string(kGlobals) + "BEGIN\n  create_menu_opt(m, 0, \"x\", 1);\nEND;\n",
                &running),
            ERR_PARAMETER_TYPE);
}

TEST_F(TdlBuiltinsTest, GeometryKeepsOmittedLimitsAndLinkEndsMayBeAnyType) {
  // The second set_geometry leaves out the last two arguments. In add_link_spec a literal 0 is
  // accepted in place of a type at either end. All five statuses must be 1.
  ASSERT_EQ(Run(std::string(kGlobals) +
                "BEGIN\n"
                "  t := create_type(\"Box\", \"NODE\");\n"
                "  i := set_geometry(t, 400, 250, 800, 600, 40, 30);\n"
                "  i := i + set_geometry(t, 500, 300, 900, 700);\n"
                "  u := create_type(\"Flow\", \"LINK\");\n"
                "  i := i + add_link_spec(u, t, 0, \"feeds\");\n"
                "  i := i + add_link_spec(u, 0, t);\n"
                "  i := i + set_link_style(u, \"DASH\", \"NONE\", \"SOLID\", 0, 1);\n"
                "END;\n"),
            0);
  EXPECT_EQ(Int("i"), 5);
  // set_geometry gives the maxima before the minima.
  const int expected[6] = {500, 300, 40, 30, 900, 700};
  auto* box = static_cast<FakeDrawableType*>(Oid("t"));
  for (int n = 0; n < 6; ++n) EXPECT_EQ(box->geometry[n], expected[n]) << n;
  auto* flow = static_cast<FakeLinkType*>(Oid("u"));
  ASSERT_EQ(flow->rules.size(), 2u);
  // The 0 given in the script arrives as a null type, which stands for any type at that end of the
  // link.
  EXPECT_EQ(flow->rules[0].destination, nullptr);
  EXPECT_EQ(flow->rules[0].label, "feeds");
  EXPECT_EQ(flow->rules[1].source, nullptr);
  // Entry 2 is the style of the far end, and the script's last argument, 1, adds the filled flag
  // to it.
  EXPECT_EQ(flow->styles[2], 1 | kFilledLinkEnd);

  CScriptProgram running;
  running.SetMetaModel(&model);
  // Only an integer 0 can replace a handle, so a real number is refused by its type.
  EXPECT_EQ(Run(std::string(kGlobals) + "BEGIN\n  add_link_spec(u, 1.0, 0);\nEND;\n", &running),
            ERR_PARAMETER_TYPE);
}

TEST_F(TdlBuiltinsTest, FormsReportsShapesAndImagesGoThroughTheirLayers) {
  interpreter.SetTraceLevel(-1);
  // The sheet is refused without a parent item, but the script goes on and puts the entry field
  // under "Tabs". Four statuses are added up: the item property, its data exchange, the band item
  // property and the sub-shape style. The missing image comes last, so its error is the one that
  // the run returns.
  ASSERT_EQ(Run(std::string(kGlobals) +
                "BEGIN\n"
                "  o := create_form(\"Entry\");\n"
                "  c := create_form_item(o, \"Tabs\", \"CANVAS\");\n"
                "  c := create_form_item(o, \"Sheet\", \"SHEET\");\n"
                "  e := error_code;\n"
                "  c := create_form_item(o, \"Name\", \"ENTRY\", \"Tabs\");\n"
                "  i := item_property(c, \"Text\", \"Name:\");\n"
                "  i := i + set_item_DX(c, \"Text\", \"Name\", 'b');\n"
                "  t := create_report(\"Parts\");\n"
                "  u := create_band(t, \"CONTENT\");\n"
                "  m := create_band_item(u, \"DATA\");\n"
                "  i := i + set_band_item_property(m, \"Text\", \"%D%\");\n"
                "  s := create_shape(\"Box\", 5);\n"
                "  m := create_sub_shape(s, \"RECT1\", 0.5, 0.5);\n"
                "  i := i + sub_shape_style(m, \"SOLID\", \"FILL\");\n"
                "  m := image_list(\"missing.bmp\", 16);\n"
                "END;\n"),
            1000 + ERR_CANT_OPEN_FILE);
  EXPECT_EQ(Int("e"), ERR_INVALID_PARENT_ITEM);
  EXPECT_EQ(Int("i"), 4);
  // `m` was used for the band item and the sub-shape before, and the failed image_list overwrites
  // it with null. The sub-shape is therefore reached through its shape in `s`.
  EXPECT_EQ(Oid("m"), nullptr);
  auto* form = static_cast<FakeFormItem*>(Oid("o"));
  // "Tabs" is the form's only direct child, since "Sheet" was refused and "Name" lies one level
  // deeper.
  ASSERT_EQ(form->children.size(), 1u);
  auto* field = static_cast<FakeFormItem*>(Oid("c"));
  EXPECT_EQ(field->text, "Name:");
  // The mode 'b' connects both directions, from object to control and back.
  EXPECT_TRUE(field->toControl.set && field->toObject.set);
  // The flag is reduced to 0 or 1, so the 5 from the script is stored as 1.
  EXPECT_EQ(static_cast<FakeShape*>(Oid("s"))->value, 1);
  EXPECT_EQ(static_cast<FakeShape*>(Oid("s"))->parts[0]->style, 0x11);
  // The script gave only the two size ratios; the offsets left out become 0.
  EXPECT_FLOAT_EQ(static_cast<FakeShape*>(Oid("s"))->parts[0]->xOffset, 0.0f);
}

TEST_F(TdlBuiltinsTest, RatiosBeyondSinglePrecisionAreRefused) {
  interpreter.SetTraceLevel(-1);
  // `r` is an ordinary double but lies above the largest float, about 3.4e38, so it could not be
  // stored in single precision. The first call tries it as a size, the second tries its negative
  // as an optional offset, so that both signs and both pairs of arguments are covered.
  ASSERT_EQ(Run(std::string(kGlobals) +
                "BEGIN\n"
                "  s := create_shape(\"Box\", 0);\n"
                "  r := 1000000000000000000000000000000000000000000000000.0;\n"
                "  m := create_sub_shape(s, \"RECT1\", r, 0.5);\n"
                "  e := error_code;\n"
                "  m := create_sub_shape(s, \"RECT1\", 0.5, 0.5, 0.0 - r, 0.0);\n"
                "END;\n"),
            1000 + ERR_ILLEGAL_RATIO);
  EXPECT_EQ(Int("e"), ERR_ILLEGAL_RATIO);
  // The ratios must be checked before the part is made, or a refused call would leave one in the
  // shape.
  EXPECT_TRUE(static_cast<FakeShape*>(Oid("s"))->parts.empty());
}

TEST_F(TdlBuiltinsTest, WithoutTheLaterLayersTheirBuiltinsReportCreationFailures) {
  // With no layer to pass the work to, the builtins must give a null handle and a creation error
  // and let the script go on. The saved `e` shows this for the form, the result of the run for the
  // image list.
  SetFormDefinitions(nullptr);
  SetImageDefinitions(nullptr);
  interpreter.SetTraceLevel(-1);
  ASSERT_EQ(Run(std::string(kGlobals) +
                "BEGIN\n"
                "  o := create_form(\"Entry\");\n"
                "  e := error_code;\n"
                "  m := image_list(\"icons.bmp\", 16);\n"
                "END;\n"),
            1000 + ERR_CREATION);
  EXPECT_EQ(Int("e"), ERR_CREATION);
  EXPECT_EQ(Oid("o"), nullptr);
  EXPECT_EQ(Oid("m"), nullptr);
}

TEST_F(TdlBuiltinsTest, ThePropertyAssignmentSetsTheTypeLikeProperty) {
  interpreter.SetTraceLevel(-1);
  // The second property call passes a number where a text is needed. Its status of 0 keeps `i` at
  // 1, and the name set by the first call must survive.
  ASSERT_EQ(Run(std::string(kGlobals) +
                "BEGIN\n"
                "  t := create_type(\"Box\", \"OBJECT\");\n"
                "  t.OnCreate := \"made;\";\n"
                "  i := property(t, \"PrettyName\", \"A box\");\n"
                "  i := i + property(t, \"PrettyName\", 3);\n"
                "  e := error_code;\n"
                "END;\n"),
            1000 + ERR_INVALID_PROPERTY_TYPE);
  CMetaType* box = model.FindType("Box");
  EXPECT_EQ(box->GetOnCreate(), "made;");
  EXPECT_EQ(box->GetPrettyName(), "A box");
  EXPECT_EQ(Int("i"), 1);
  EXPECT_EQ(Int("e"), ERR_INVALID_PROPERTY_TYPE);
  // A handle that is no type of this meta-model stops the statement.
  CScriptProgram running;
  running.SetMetaModel(&model);
  // `o` was never set. An assignment has no status to report a failure with, so the script stops
  // and returns the plain error, without the 1000 added.
  EXPECT_EQ(Run(std::string(kGlobals) + "BEGIN\n  o.OnCreate := \"x\";\nEND;\n", &running),
            ERR_ILLEGAL_META_TYPE);
}

TEST_F(TdlBuiltinsTest, OnlyADefinitionScriptOfAMetaModelCanCallThem) {
  TestModel project;
  CScriptProgram tml;
  tml.SetModel(&project);
  // A program attached to a project model runs in the other script mode, which has an error of its
  // own for these builtins.
  EXPECT_EQ(Run("BEGIN\n  create_menu(\"M\");\nEND;\n", &tml), ERR_TDL_IN_TML_MODE);
  CScriptProgram detached;
  // This program has neither kind of model, so there is nothing to define into and the call fails
  // as an exception.
  EXPECT_EQ(Run("BEGIN\n  create_menu(\"M\");\nEND;\n", &detached), ERR_EXCEPTION);
  TestMetaModel stand_in;
  CScriptProgram elsewhere;
  // A meta-model is set here, but it is a TestMetaModel, which these builtins do not accept as a
  // target, so the outcome is the same as with none.
  elsewhere.SetMetaModel(&stand_in);
  EXPECT_EQ(Run("BEGIN\n  create_menu(\"M\");\nEND;\n", &elsewhere), ERR_EXCEPTION);
  EXPECT_TRUE(model.GetMenus().IsEmpty());
}

}  // namespace
}  // namespace zarn::testing
