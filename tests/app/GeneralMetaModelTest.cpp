// The "General" meta-model that ships with the program (data/MetaModels/General), loaded by the
// application object as a user's New Project loads it: its definitions, the first diagram
// that its creation event makes, objects and links placed through its palette and menus under
// its link rules, its forms opened where they are meant to be with exchanges its objects can
// answer, a saved project that reopens with the same XML export, and its report printed and
// written as HTML from the project's menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SampleMetaModelFixture.h"
#include "app/DocumentSeams.h"
#include "diagram/ImageList.h"
#include "diagram/Link.h"
#include "diagram/MetaLink.h"
#include "diagram/MetaNode.h"
#include "diagram/Shape.h"
#include "diagram/TextDrawable.h"
#include "forms/FormContainer.h"
#include "forms/FormFakes.h"
#include "forms/FormItem.h"
#include "forms/Report.h"
#include "model/define/MetaModelDefinition.h"
#include "model/MenuDef.h"
#include "model/MetaDocumentTypes.h"
#include "model/files/XmlProject.h"
#include "script/ScriptValue.h"
#include "support/RecordingDC.h"
#include "support/ScriptValues.h"
#include "support/ScriptedOpenDialog.h"

namespace zarn::testing {
namespace {

// Holds what the tests below share: the base fixture is told to use "General", and `general` gives
// its loaded meta-model. `general` stays null until NewGeneralProject has succeeded, so a test
// calls that first and only then uses the helpers that look at types, menus or forms.
class GeneralMetaModelTest : public SampleMetaModelFixture {
 protected:
  GeneralMetaModelTest() : SampleMetaModelFixture("General") {}

  // A fatal gtest failure only leaves the function it happens in. That is why the call is wrapped
  // here, which keeps `general` null when no project was made, and why each test wraps its own
  // call to this method again.
  void NewGeneralProject() {
    ASSERT_NO_FATAL_FAILURE(NewSampleProject());
    general = model;
  }
  // The texts of the labels that a flow holds, deleted ones left out.
  std::vector<std::string> Labels(CInstance* flow) {
    std::vector<std::string> texts;
    // GetNextChild moves `position` on as it returns a child, so the loop has no step of its own
    // and ends when the position becomes null. It must be called exactly once per turn, or
    // children would be skipped.
    for (POSITION position = flow->GetHeadPosition(); position;) {
      auto* label = dynamic_cast<CTextDrawable*>(flow->GetNextChild(position));
      // The cast gives null for children that are not text drawables. Testing IsDeleted as well
      // lets a test see a label go even where the deleted object is still among the flow's
      // children.
      if (label != nullptr && !label->IsDeleted()) texts.push_back(label->GetText());
    }
    return texts;
  }

  CMetaModel* general = nullptr;
};

TEST_F(GeneralMetaModelTest, EveryDefinitionLoadsWithoutAScriptError) {
  ASSERT_NO_FATAL_FAILURE(NewGeneralProject());
  EXPECT_EQ(general->GetVersion(), 1);

  // One row for each type that is checked. The icon is an index into the image list: the three
  // text drawables share image 8 and the other nine types have one each, so twelve types use the
  // ten images 0 to 9 that are counted below.
  const struct {
    const char* name;
    int kind;
    int icon;
  } types[] = {{"Project", PROJECT, 0},  {"Diagram", DIAGRAM, 1},    {"Notes", TEXTBOX, 9},
               {"Caption", TEXT_DRAWABLE, 8}, {"Label", TEXT_DRAWABLE, 8},
               {"Heading", TEXT_DRAWABLE, 8}, {"Block", NODE, 2},    {"Decision", NODE, 3},
               {"Terminal", NODE, 4},    {"Comment", NODE, 5},      {"Flow", LINK, 6},
               {"Association", LINK, 7}};
  auto* icons = dynamic_cast<CImageList*>(general->GetImageList());
  // The image list is fetched through a base type, so a null here means either that there is no
  // list or that it is of another class. Both must stop the test before the count is read.
  ASSERT_NE(icons, nullptr);
  EXPECT_EQ(icons->GetImageCount(), 10);
  for (const auto& expected : types) {
    CMetaType* type = Type(expected.name);
    ASSERT_NE(type, nullptr) << expected.name;
    EXPECT_EQ(type->GetKind(), expected.kind) << expected.name;
    EXPECT_EQ(type->GetIcon(), expected.icon) << expected.name;
  }

  // Each flow node: its outlined and filled figure and the figures of its picture; a comment:
  // its framed paper.
  const struct {
    // Adding a figure to a shape's script or taking one away changes `parts` here too, since the
    // count is compared exactly.
    const char* node;
    const char* shape;
    int parts;
  } nodes[] = {{"Block", "BlockShape", 6}, {"Decision", "DecisionShape", 6},
               {"Terminal", "TerminalShape", 4}, {"Comment", "CommentShape", 1}};
  for (const auto& expected : nodes) {
    auto* node = dynamic_cast<CMetaNode*>(Type(expected.node));
    ASSERT_NE(node, nullptr) << expected.node;
    ASSERT_NE(node->GetDefaultShape(), nullptr) << expected.node;
    EXPECT_EQ(node->GetDefaultShape()->GetName(), expected.shape);
    const CObList& parts = node->GetDefaultShape()->GetParts();
    // The count has to be asserted before the head is taken: each expected count is at least 1, so
    // past this line the list is known to have a first part.
    ASSERT_EQ(parts.GetCount(), expected.parts) << expected.node;
    EXPECT_TRUE(static_cast<CSubShape*>(parts.GetHead())->HasOwnStyle()) << expected.node;
  }

  const struct {
    const char* name;
    bool toolbar;
    int options;  // by running index, separators and sub-menus not counted
  } menus[] = {{"Palette", true, 7},   {"DiagramMenu", false, 8}, {"NewLink", false, 2},
               {"ProjectMenu", false, 9}, {"DiagramTreeMenu", false, 2},
               {"NotesMenu", false, 3},   {"BlockMenu", false, 7},   {"NodeMenu", false, 4},
               {"CommentMenu", false, 2}, {"LinkMenu", false, 5},    {"HeadingMenu", false, 2}};
  for (const auto& expected : menus) {
    // Toolbars and menus are looked up by separate calls, so the flag decides which one must know
    // the name. A palette defined as an ordinary menu would come back null and fail here.
    CMenuDef* menu =
        expected.toolbar ? general->FindToolBar(expected.name) : general->FindMenu(expected.name);
    ASSERT_NE(menu, nullptr) << expected.name;
    // Two probes fix the exact number of options, because indexes start at 0 and GetOption answers
    // null past the end. For "Palette" with 7 options, index 6 must exist and index 7 must not. A
    // new option in a menu therefore needs its row above raised by one.
    EXPECT_NE(menu->GetOption(expected.options - 1), nullptr) << expected.name;
    EXPECT_EQ(menu->GetOption(expected.options), nullptr) << expected.name;
  }
  auto* diagram = dynamic_cast<CMetaDocument*>(Type("Diagram"));
  ASSERT_NE(diagram, nullptr);
  // Pointers are compared, not names: the diagram must refer to the very toolbar object that the
  // meta-model finds under "Palette". The menus below are checked in the same way.
  EXPECT_EQ(diagram->GetRootToolBar(), general->FindToolBar("Palette"));
  EXPECT_EQ(diagram->GetRootMenu(), general->FindMenu("DiagramMenu"));
  EXPECT_EQ(Type("Project")->GetTreeMenu(), general->FindMenu("ProjectMenu"));
  EXPECT_EQ(general->GetReports().GetCount(), 1) << "the project report";
}

TEST_F(GeneralMetaModelTest, TheLinkRulesJoinTheStepsOfAProcessAndCommentsToAnything) {
  ASSERT_NO_FATAL_FAILURE(NewGeneralProject());
  auto* flow = dynamic_cast<CMetaLink*>(Type("Flow"));
  auto* association = dynamic_cast<CMetaLink*>(Type("Association"));
  ASSERT_NE(flow, nullptr);
  ASSERT_NE(association, nullptr);
  // Each row is one direction only. An association may run from a Comment to a Block but not from
  // a Block to a Comment, so a rule that ignored direction would fail on one of the two rows.
  const struct {
    CMetaLink* link;
    const char* source;
    const char* target;
    bool allowed;
  } pairs[] = {
      {flow, "Terminal", "Block", true},     {flow, "Block", "Decision", true},
      {flow, "Decision", "Block", true},     {flow, "Block", "Terminal", true},
      {flow, "Decision", "Decision", true},  {flow, "Terminal", "Terminal", false},
      {flow, "Block", "Comment", false},     {flow, "Comment", "Block", false},
      {flow, "Block", "Diagram", false},     {association, "Comment", "Block", true},
      {association, "Comment", "Diagram", true}, {association, "Block", "Comment", false},
  };
  for (const auto& pair : pairs) {
    EXPECT_EQ(pair.link->MayLink(Type(pair.source), Type(pair.target)), pair.allowed)
        << pair.link->GetTypeName() << " " << pair.source << " to " << pair.target;
  }
  // This asks about the source alone, before a target is known. The three steps of a process can
  // start a flow but not an association, which agrees with the rows above, where associations are
  // allowed from a Comment only.
  for (const char* node : {"Block", "Decision", "Terminal"}) {
    EXPECT_TRUE(flow->MayStartAt(Type(node))) << node;
    EXPECT_FALSE(association->MayStartAt(Type(node))) << node;
  }
  EXPECT_FALSE(flow->MayStartAt(Type("Comment")));
  // The rows above allow Decision to Decision, which speaks of types and so covers two different
  // decisions. A link from one object back to the same object is governed by this separate
  // setting.
  EXPECT_FALSE(flow->IsRecursive()) << "a step does not flow into itself";
}

TEST_F(GeneralMetaModelTest, ANewProjectIsStampedAndStartsWithItsDiagram) {
  ASSERT_NO_FATAL_FAILURE(NewGeneralProject());
  CInstance* diagram = Child(Root(), "Main diagram");
  ASSERT_NE(diagram, nullptr);
  EXPECT_EQ(diagram->GetMetaType(), Type("Diagram"));
  EXPECT_EQ(Property(Root(), "Description").GetString(),
            std::string("A General project: diagrams and notes."));
  // Only the status is compared, because the date itself depends on when the test runs.
  EXPECT_EQ(Property(Root(), "Created").GetDate().status, kDateValid);
  EXPECT_FALSE(Root()->IsDocumentModified()) << "a new project has nothing to save yet";
}

TEST_F(GeneralMetaModelTest, ThePaletteAndMenusDrawUnderTheRulesAndSetProperties) {
  ASSERT_NO_FATAL_FAILURE(NewGeneralProject());
  CInstance* diagram = Child(Root(), "Main diagram");
  ASSERT_NE(diagram, nullptr);

  // The place is set before the option that draws there is run, and again for each object. Keep
  // the two calls in this order when adding more objects.
  PlaceAt({200, 300});
  Run("Palette", 2, diagram);  // Start or end
  CInstance* start = Child(diagram, "Terminal");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(Caption(start), "Terminal");
  PlaceAt({1200, 300});
  Run("Palette", 0, diagram);
  CInstance* step = Child(diagram, "Block");
  ASSERT_NE(step, nullptr);
  // The caption shows that a new block starts at priority 2. The priority steps further down count
  // from this value.
  EXPECT_EQ(Caption(step), "Block (priority 2)");

  // The start point's own menu starts a flow at it.
  PlaceLink(start, {400, 380}, step, {1200, 400});
  Run("NodeMenu", 0, start);
  CLink* flow = CLink::From(Child(diagram, "Flow"));
  ASSERT_NE(flow, nullptr);
  // The ends must be the objects named in PlaceLink, in that order: the start point is the source
  // and the block the destination. Swapped ends would still give a flow between the same two
  // objects, so both are checked.
  EXPECT_EQ(flow->GetLinkSource(), start);
  EXPECT_EQ(flow->GetLinkDestination(), step);
  int arrows = 0;
  EXPECT_EQ(Document()->CountDecorators(flow, 0, "ARROW", arrows), ERR_NONE);
  EXPECT_EQ(arrows, 1) << "an arrowhead at the target";
  // The label is made when its text is first set, at the middle of the line, and goes again
  // when the text is taken away.
  EXPECT_EQ(Labels(flow), std::vector<std::string>{}) << "no label before it has a text";
  // The states compared in this test are 0 for a grayed option, 1 for one that can be chosen and
  // is unchecked, and 3 for one that can be chosen and is checked.
  EXPECT_EQ(State("LinkMenu", 2, flow), 0) << "no label to take away";
  // Two options that set a text are run one after the other. The second must replace the text of
  // the label that the first one made. If it made another label, the list below would hold two
  // entries.
  Run("LinkMenu", 1, flow);
  Run("LinkMenu", 0, flow);
  EXPECT_EQ(Labels(flow), std::vector<std::string>{"yes"}) << "one label, the last text";
  EXPECT_EQ(Property(flow, "LabelText").GetString(), std::string("yes"));
  EXPECT_EQ(State("LinkMenu", 0, flow), 3) << "checked";
  EXPECT_EQ(State("LinkMenu", 1, flow), 1);
  Run("LinkMenu", 2, flow);
  EXPECT_EQ(Labels(flow), std::vector<std::string>{});
  EXPECT_EQ(State("LinkMenu", 2, flow), 0);
  // The label was taken away just above, so this also shows that one can be made again afterwards.
  // The list is asserted because the label is looked up next and its properties are read.
  Run("LinkMenu", 0, flow);
  ASSERT_EQ(Labels(flow), std::vector<std::string>{"yes"});
  CInstance* label = Child(flow, "Label");
  // The label's place is compared with the flow's own middle point instead of fixed numbers, so
  // the check does not depend on where exactly the line meets the two figures.
  EXPECT_EQ(Property(label, "X").GetInteger(), Property(flow, "XLabMid").GetInteger());
  EXPECT_EQ(Property(label, "Y").GetInteger(), Property(flow, "YLabMid").GetInteger());

  // Priorities run from 1 to 3, and the option past either end is grayed.
  EXPECT_EQ(State("BlockMenu", 2, step), 1);
  // The block goes from priority 2 to 3, the upper end. The same option could be chosen before
  // this run (state 1) and must be grayed after it (state 0).
  Run("BlockMenu", 2, step);
  EXPECT_EQ(Property(step, "Priority").GetInteger(), 3);
  EXPECT_EQ(State("BlockMenu", 2, step), 0);
  EXPECT_EQ(State("BlockMenu", 1, step), 1) << "not done: unchecked";
  Run("BlockMenu", 1, step);
  EXPECT_EQ(State("BlockMenu", 1, step), 3);
  EXPECT_EQ(Caption(step), "Block (priority 3) done");

  // A renamed object's caption follows its name.
  CScriptValue name;
  name.SetString("Check the order");
  // The last argument chooses the direction: true writes `name` to the property, while false, as
  // in the forms test below, reads the property into the value.
  ASSERT_EQ(Document()->AccessPropertyByPath(step, "Name", name, true), ERR_NONE);
  EXPECT_EQ(Caption(step), "Check the order (priority 3) done");
  name.SetString("Order in");
  ASSERT_EQ(Document()->AccessPropertyByPath(start, "Name", name, true), ERR_NONE);
  EXPECT_EQ(Caption(start), "Order in");

  // Cleared first, so that the count of one below covers only what this menu option writes.
  lines.Clear();
  Run("BlockMenu", 4, step);
  ASSERT_EQ(lines.GetCount(), 1);
  EXPECT_EQ(lines.GetLine(0)->text, "Block \"Check the order\"");
  // The line must also carry the block it speaks of, not just its text.
  EXPECT_EQ(lines.GetLine(0)->instance, step);
}

TEST_F(GeneralMetaModelTest, EveryOptionAndPreConditionRunsOnItsObjects) {
  ASSERT_NO_FATAL_FAILURE(NewGeneralProject());
  CInstance* diagram = Child(Root(), "Main diagram");
  ASSERT_NE(diagram, nullptr);
  CInstance* step = Make("Block", diagram);
  CInstance* comment = Make("Comment", diagram);
  PlaceLink(comment, {100, 100}, step, {400, 100});
  // The association is made through the comment's own menu, because the table below needs a real
  // one to run the tree menu on. The flow made from the block's menu a few lines down serves
  // "LinkMenu" in the same way.
  Run("CommentMenu", 0, comment);
  CInstance* association = Child(diagram, "Association");
  ASSERT_NE(association, nullptr) << "a comment attaches itself to a step";
  CInstance* decision = Make("Decision", diagram);
  PlaceLink(step, {100, 100}, decision, {400, 100});
  Run("BlockMenu", 0, step);
  CInstance* heading = Make("Heading", diagram);
  const struct {
    const char* menu;
    CInstance* instance;
  } uses[] = {{"Palette", diagram},
              {"DiagramMenu", diagram},
              {"ProjectMenu", Root()},
              {"DiagramTreeMenu", diagram},
              {"DiagramTreeMenu", Make("Notes", Root())},
              {"DiagramTreeMenu", heading},
              {"HeadingMenu", heading},
              {"DiagramTreeMenu", association},
              {"BlockMenu", step},
              {"NodeMenu", decision},
              {"NodeMenu", Make("Terminal", diagram)},
              {"CommentMenu", comment},
              {"LinkMenu", Child(diagram, "Flow")}};
  // Every placement an option starts is cancelled; a failing script shows its box.
  frames.steps = {[this] { Document()->SetPlacementResult(nullptr, nullptr, nullptr, nullptr); }};
  // The step that cancels placements is set only after the links above were made, since those
  // needed a placement that succeeds. From here on, options that draw still run their scripts but
  // get no objects back.
  for (const auto& use : uses) RunEveryOption(use.menu, use.instance);
}

// Forms open from options and double clicks (headless, the opening itself finds the form;
// a missing one shows a box), and every exchange of a form reads a property its objects
// have, of the type its control takes, and writes it back.
TEST_F(GeneralMetaModelTest, EveryFormOpensOnItsObjectsAndExchangesPropertiesTheyHave) {
  ASSERT_NO_FATAL_FAILURE(NewGeneralProject());
  CInstance* diagram = Child(Root(), "Main diagram");
  ASSERT_NE(diagram, nullptr);
  CInstance* step = Make("Block", diagram);
  CInstance* decision = Make("Decision", diagram);
  CInstance* comment = Make("Comment", diagram);
  CInstance* heading = Make("Heading", diagram);
  // Both links are drawn before the table is built, because the table holds the flow and the
  // association as objects whose forms are checked.
  PlaceLink(step, {100, 100}, decision, {400, 100});
  Run("BlockMenu", 0, step);
  PlaceLink(comment, {100, 100}, step, {400, 100});
  Run("CommentMenu", 0, comment);
  CInstance* flow = Child(diagram, "Flow");
  CInstance* association = Child(diagram, "Association");
  ASSERT_NE(flow, nullptr);
  ASSERT_NE(association, nullptr);

  const struct {
    const char* form;
    CInstance* object;
  } uses[] = {{"Project", Root()},         {"Block", step},
              {"Name", decision},          {"Name", Make("Terminal", diagram)},
              {"Name", diagram},           {"Name", Make("Notes", Root())},
              {"Name", association},       {"Comment", comment},
              {"Heading", heading},        {"Flow", flow}};
  for (const auto& use : uses) {
    // Objects whose type is not drawable, or has no double-click script, skip this step. Their
    // form is still looked up and checked below.
    if (auto* type = dynamic_cast<CMetaDrawable*>(use.object->GetMetaType());
        type != nullptr && !type->GetOnDblClick().empty()) {
      EXPECT_EQ(Document()->ExecScript(use.object, type->GetOnDblClick()), ERR_NONE);
    }
    CObject* user = nullptr;
    CObject* standard = nullptr;
    // The lookup fills two results, one for a form of the meta-model and one for a standard form.
    // Only the first is used, so a name that finds just a standard form fails the assertion below.
    CMetaModelDefinition(*general).FindForm(use.form, user, standard);
    auto* form = dynamic_cast<CFormContainer*>(user);
    ASSERT_NE(form, nullptr) << use.form;
    int exchanges = 0;
    // Forms can nest containers to any depth, so those still to be visited are kept on a stack
    // instead of recursing. Each nested container is pushed when met as a child, and its own
    // exchanges are checked then too, like those of any other item.
    std::vector<const CFormContainer*> containers{form};
    while (!containers.empty()) {
      const CFormContainer* container = containers.back();
      containers.pop_back();
      for (const auto& item : container->GetChildren()) {
        if (auto* inner = dynamic_cast<const CFormContainer*>(item.get()))
          containers.push_back(inner);
        // The loop runs over the addresses of the item's two exchanges, so that the test further
        // down can tell by address which of them it is looking at.
        for (const CDataExchange* exchange : {&item->GetToDX(), &item->GetFromDX()}) {
          // An item may have one exchange, both or none. The paths are dereferenced below, so an
          // exchange that is not set has to be skipped here.
          if (!exchange->IsSet()) continue;
          ++exchanges;
          const std::string where = std::string(use.form) + "." + item->GetName();
          CScriptValue value;
          ASSERT_EQ(Document()->AccessPropertyByPath(use.object, *exchange->objectPath, value,
                                                     false),
                    ERR_NONE)
              << where;
          // A check button's state is a number; every other control here shows a text.
          if (*exchange->itemProperty == "Status") {
            EXPECT_EQ(value.Type(), SV_INTEGER) << where;
          } else {
            EXPECT_TRUE(value.IsString()) << where;
          }
          // Only the exchange that goes from the control to the object needs a property that can
          // be written. The value just read is what goes back, so the check does not put a made-up
          // value into the object.
          if (exchange == &item->GetFromDX()) {
            EXPECT_EQ(Document()->AccessPropertyByPath(use.object, *exchange->objectPath, value,
                                                       true),
                      ERR_NONE)
                << where << " is written back";
          }
        }
      }
    }
    // Without this, a form with no exchanges at all would pass, because the loop would have
    // checked nothing.
    EXPECT_GT(exchanges, 0) << use.form;
  }

  // The colour dialog starts with the node's fill and leaves the chosen one there.
  FakeDialogs dialogs;
  dialogs.onColour = [](CColourDialog& dialog) { dialog.SetColor(0x00CCFF); };
  Run("BlockMenu", 6, step);
  Run("NodeMenu", 3, decision);
  // The dialogs are recorded in the order they were opened: the block's fill first, then the
  // decision's. As the two fills differ, the check shows that each dialog started from its own
  // node.
  EXPECT_EQ(dialogs.startColours, (std::vector<COLORREF>{0xFFEEDD, 0xCCF4FF}));
  EXPECT_EQ(Property(step, "Fg").GetInteger(), 0x00CCFF);
  EXPECT_EQ(Property(decision, "Fg").GetInteger(), 0x00CCFF);
  // The dialog still picks another colour but is then answered with a cancel. The block must keep
  // its fill, so the script has to go by the answer and not by the colour found in the dialog.
  dialogs.answer = false;
  dialogs.onColour = [](CColourDialog& dialog) { dialog.SetColor(0x0000FF); };
  Run("BlockMenu", 6, step);
  EXPECT_EQ(Property(step, "Fg").GetInteger(), 0x00CCFF) << "a cancelled dialog changes nothing";
}

TEST_F(GeneralMetaModelTest, ASavedProjectReopensWithTheSameExport) {
  ASSERT_NO_FATAL_FAILURE(NewGeneralProject());
  CInstance* diagram = Child(Root(), "Main diagram");
  ASSERT_NE(diagram, nullptr);
  PlaceAt({200, 300});
  Run("Palette", 1, diagram);
  PlaceAt({1200, 300});
  Run("Palette", 0, diagram);
  // Both ends are found by the names the new objects were given. The decision is the source here,
  // one of the pairs that the flow's rules allow.
  PlaceLink(Child(diagram, "Decision"), {400, 400}, Child(diagram, "Block"), {1200, 400});
  Run("Palette", 5, diagram);
  ASSERT_NE(Child(diagram, "Flow"), nullptr);
  Run("ProjectMenu", 1, Root());
  ASSERT_NE(Child(Root(), "Notes"), nullptr);

  const std::string path = folder + "/process.zarn";
  SaveTo(path);
  // The export is taken as text while the first project is still open. The instances found above
  // belong to that project and must not be used once it is closed; after that only the path and
  // this text are needed.
  const std::string before = Export("before.xml");
  frames.views.clear();  // the project's windows close before it does
  ASSERT_TRUE(app->CloseCurrentProject());
  ASSERT_NE(app->OpenDocumentFile(path), nullptr);
  // Whole exports are compared, so a property, link or child that appears in the export and is
  // lost or changed by saving and loading makes the test fail without being named here.
  EXPECT_EQ(Export("after.xml"), before);
}

// --- Reports ---------------------------------------------------------------------------------

const std::string kGolden =
    (std::filesystem::path(__FILE__).parent_path() / "golden" / "general-report.htm").string();

// The report window as the document hands it a report: what it was given, to lay out here.
class RecordingReportWindow final : public IReportWindow {
 public:
  // Puts itself in place as the report window and keeps the one it replaced, which the destructor
  // puts back. Several of these must therefore end in the reverse order of their making, as local
  // objects do.
  RecordingReportWindow() : previous_(SetReportWindow(this)) {}
  ~RecordingReportWindow() override { SetReportWindow(previous_); }
  void PrintReport(CReport& given, CInstance& object, bool preview) override {
    // Only addresses are kept, so `report` and `instance` can be used just as long as the project
    // and its meta-model live. They hold the last call, while `previews` gains one entry per call.
    report = &given;
    instance = &object;
    previews.push_back(preview);
  }
  CReport* report = nullptr;
  CInstance* instance = nullptr;
  std::vector<bool> previews;

 private:
  IReportWindow* previous_;
};

// A start point and a block in the first diagram, as a new user's first drawing.
class GeneralReportTest : public GeneralMetaModelTest {
 protected:
  // It returns nothing because gtest's fatal assertions need a void function. The diagram is left
  // in the member for the tests to use.
  void DrawFirstSteps() {
    ASSERT_NO_FATAL_FAILURE(NewGeneralProject());
    diagram = Child(Root(), "Main diagram");
    ASSERT_NE(diagram, nullptr);
    PlaceAt({800, 600});
    Run("Palette", 2, diagram);
    PlaceAt({2400, 600});
    Run("Palette", 0, diagram);
    ASSERT_NE(Child(diagram, "Block"), nullptr);
  }
  // The running index of the project menu's option with that text.
  int ProjectOption(const std::string& text) {
    CMenuDef* menu = Menu("ProjectMenu");
    // The search ends at the first null option, which marks the end of the menu. A missing menu
    // and a missing text both end in the failure below, which does not stop the test; the caller
    // then goes on with -1.
    for (int index = 0; menu != nullptr && menu->GetOption(index) != nullptr; ++index)
      if (menu->GetOption(index)->GetText() == text) return index;
    ADD_FAILURE() << "no option " << text;
    return -1;
  }
  void Set(CInstance* instance, const char* path, const CScriptValue& value) {
    // AccessPropertyByPath also reads into its value argument, so it needs one it can change. The
    // copy lets callers pass temporary values such as Text("Ann") to this method.
    CScriptValue copy;
    copy.Copy(value);
    ASSERT_EQ(Document()->AccessPropertyByPath(instance, path, copy, true), ERR_NONE) << path;
  }

  CInstance* diagram = nullptr;
};

TEST_F(GeneralReportTest, TheProjectsMenuWritesTheReportToTheChosenFile) {
  ASSERT_NO_FATAL_FAILURE(DrawFirstSteps());
  ScriptedSaveDialog save;
  save.answer = folder + "/report.htm";
  lines.Clear();
  Run("ProjectMenu", ProjectOption("Write the report as HTML..."), Root());
  ASSERT_EQ(save.asked.size(), 1u);
  EXPECT_EQ(save.asked[0].fileName, "report.htm");
  EXPECT_EQ(save.asked[0].defaultExtension, "htm");
  // The whole file must match the stored one, so a deliberate change to the report's wording or
  // layout needs the golden file brought up to date as well.
  EXPECT_EQ(ReadWholeFile(save.answer), ReadWholeFile(kGolden));
  ASSERT_EQ(lines.GetCount(), 1);
  EXPECT_EQ(lines.GetLine(0)->text, "Report written to " + save.answer);

  // Cancelled, nothing is written; a file in a folder that does not exist is refused in the
  // script error box, and the Message Window names it.
  std::filesystem::remove(save.answer);
  save.answer.clear();
  lines.Clear();
  Run("ProjectMenu", ProjectOption("Write the report as HTML..."), Root());
  EXPECT_FALSE(std::filesystem::exists(folder + "/report.htm"));
  EXPECT_EQ(lines.GetCount(), 0) << "nothing said for a cancel";
  save.answer = folder + "/missing/report.htm";
  Run("ProjectMenu", ProjectOption("Write the report as HTML..."), Root());
  EXPECT_FALSE(std::filesystem::exists(save.answer));
  // The lines were not cleared since the cancelled run, but that run was shown to add none, so
  // this one line comes from the refused write.
  ASSERT_EQ(lines.GetCount(), 1);
  EXPECT_EQ(lines.GetLine(0)->text, "Unable to write the report to " + save.answer);
  ASSERT_EQ(ui.boxes.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this asks whether the text
  // begins with these words. What follows them in the box is left open.
  EXPECT_EQ(ui.boxes[0].text.rfind("ZARN-PL Error: 38 Can't Open File", 0), 0u)
      << ui.boxes[0].text;
  ui.boxes.clear();
}

// Printed, the report repeats a diagram's band over its blocks only, and the summaries count the
// blocks of each diagram with their average priority, written as a person writes it, and then
// the diagrams.
TEST_F(GeneralReportTest, ThePrintedReportSumsUpEachDiagramsBlocksAndTheDiagrams) {
  ASSERT_NO_FATAL_FAILURE(DrawFirstSteps());
  // The first block is renamed before the second is drawn, since both start as "Block" and the
  // lookup by name could not tell them apart.
  Set(Child(diagram, "Block"), "Name", Text("Take the order"));
  PlaceAt({2400, 1600});
  Run("Palette", 0, diagram);
  Set(Child(diagram, "Block"), "Name", Text("Pack <it> & send"));
  // With the first block left at priority 2, the diagram's average becomes (2 + 3) / 2 = 2.5,
  // which shows that a fraction is printed.
  Set(Child(diagram, "Pack <it> & send"), "Priority", Integer(3));
  Set(Root(), "Author", Text("Ann"));
  Run("ProjectMenu", ProjectOption("New diagram"), Root());  // one block of priority 2
  // Fetched before the next diagram is made, because that one gets the name "Diagram" too.
  CInstance* second = Child(Root(), "Diagram");
  ASSERT_NE(second, nullptr);
  PlaceAt({800, 600});
  Run("Palette", 0, second);
  // A diagram without blocks has nothing to average: the report must show a count of 0 and a dash
  // in place of a number.
  Run("ProjectMenu", ProjectOption("New diagram"), Root());  // without blocks
  Run("ProjectMenu", ProjectOption("New notes"), Root());    // which the report leaves out

  RecordingReportWindow window;
  Run("ProjectMenu", ProjectOption("Print the report"), Root());
  Run("ProjectMenu", ProjectOption("Preview the report"), Root());
  EXPECT_EQ(window.previews, (std::vector<bool>{false, true}));
  ASSERT_NE(window.report, nullptr);
  EXPECT_EQ(window.instance, Root());

  RecordingDC dc;
  // In this mapping mode one unit is a tenth of a millimetre, so the page below measures 200 by
  // 280 mm.
  dc.SetMapMode(MM_LOMETRIC);
  const CRect page{0, 0, 2000, 2800};
  // The result tells whether more pages follow, so false for page 1 means that the whole report
  // fitted on it.
  EXPECT_FALSE(PrintReportPage(dc, page, *window.report, Root(), 1)) << "one page";
  std::vector<std::string> texts;
  for (const RecordedText& text : dc.texts) texts.push_back(text.text);
  const std::string name = Root()->GetName();
  // The texts are compared in the order they were drawn. Each diagram's summary counts afresh (2,
  // 1 and 0 blocks), and the last one counts the three diagrams. The start point drawn at the
  // beginning does not appear, and the characters < > & are printed as they are.
  const std::vector<std::string> expected = {
      "Project report", name, "A General project: diagrams and notes.", "Author: Ann",
      "Diagram Main diagram", "Take the order", "priority 2", "Pack <it> & send", "priority 3",
      "Blocks:", "2", "average priority:", "2.5",
      "Diagram Diagram", "Block", "priority 2", "Blocks:", "1", "average priority:", "2",
      "Diagram Diagram", "Blocks:", "0", "average priority:", "-",
      "Diagrams:", "3", "Page 1"};
  EXPECT_EQ(texts, expected);
}

}  // namespace
}  // namespace zarn::testing
