// The document's diagram operations on a project with a diagram of boxes: hit tests by z and
// type, moving and resizing, z order, the checks of diagram images, refreshing copies, the
// running command's selection, and placing a new drawable through a view and a local loop that
// the tests drive, including what the loop may lose meanwhile.
#include <gtest/gtest.h>

#include "DiagramFixture.h"
#include "diagram/ListShape.h"
#include "model/PreorderWalk.h"

namespace zarn::testing {
namespace {

TEST_F(DiagramOperationsTest, TheTopmostHitIsFoundByZAndFilteredByTypeAndItsAncestors) {
  ASSERT_GT(upper->GetZ1(), lower->GetZ1());
  EXPECT_EQ(At(400, 300), upper) << "both are hit: the higher z";
  EXPECT_EQ(At(400, 300, plan->FindType("Box")), lower);
  EXPECT_EQ(At(400, 300, nullptr, upper), lower) << "the instance asked from is passed over";
  EXPECT_EQ(At(95, 95), lower) << "10 units beyond the rectangle still hit";
  EXPECT_EQ(At(85, 95), nullptr);
  CDrawable* round = AddBox("RoundBox", sheet, {2000, 2000, 2400, 2400});
  EXPECT_EQ(At(2100, 2100, plan->FindType("Box")), round) << "a type derived from the filter";
  EXPECT_EQ(At(2100, 2100, plan->FindType("Circle")), nullptr);

  CInstance* found = root;
  EXPECT_EQ(document->GetInstanceAt(root, nullptr, 400, 300, found), ERR_ILLEGAL_INSTANCE);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(document->GetInstanceAt(nullptr, nullptr, 400, 300, found), ERR_ILLEGAL_INSTANCE);
}

TEST_F(DiagramOperationsTest, PositionsMoveByTheDifferenceAndResizeOnlyTheGivenAxis) {
  EXPECT_EQ(document->SetInstancePosition(lower, 1000, 1200, 500, -1), ERR_NONE);
  EXPECT_EQ(lower->GetRect(), (CIntRect{1000, 1200, 1500, 1500})) << "the height kept";
  EXPECT_EQ(document->SetInstancePosition(lower, 1000, 1200, -1, 700), ERR_NONE);
  EXPECT_EQ(lower->GetRect(), (CIntRect{1000, 1200, 1500, 1900}));
  EXPECT_EQ(document->SetInstancePosition(lower, 30000, -50, -1, -1), ERR_NONE);
  EXPECT_EQ(lower->GetRect().left, 20000 - 500) << "kept on the canvas as a drag is";
  EXPECT_EQ(lower->GetRect().top, 0);
  EXPECT_TRUE(root->IsDocumentModified());

  // The position rows reach the same operation.
  CScriptValue x;
  ASSERT_EQ(x.SetInteger(200), 0);
  EXPECT_EQ(document->AccessProperty(upper, "X", x, true), ERR_NONE);
  EXPECT_EQ(upper->GetRect(), (CIntRect{200, 200, 600, 600}));

  CInstance* flow = Add("Flow", sheet, "flow");
  EXPECT_EQ(document->SetInstancePosition(flow, 0, 0, -1, -1), ERR_ILLEGAL_INSTANCE);
  EXPECT_EQ(document->SetInstancePosition(sheet, 0, 0, -1, -1), ERR_ILLEGAL_INSTANCE);
  dynamic_cast<CDocumentInstance*>(root)->SetReadOnly(true);
  EXPECT_EQ(document->SetInstancePosition(upper, 0, 0, -1, -1), ERR_PERMISSION_DENIED);
}

// A drawable's position rows reach the document that owns it, with two documents alive and
// after either of them is freed first.
TEST_F(DiagramOperationsTest, EachDocumentPositionsItsOwnDrawablesWhicheverIsFreedFirst) {
  const auto moveTo = [](CDrawable& drawable, std::int32_t x) {
    CScriptValue value;
    value.SetInteger(x);
    return drawable.SetPropertyValue("X", value);
  };
  for (bool firstFreedFirst : {true, false}) {
    std::unique_ptr<CzARNWin32Doc> documents[2];
    CDrawable* boxes[2] = {};
    for (int index = 0; index < 2; ++index) {
      documents[index] = std::make_unique<CzARNWin32Doc>(application);
      CzARNWin32Doc& made = *documents[index];
      ASSERT_EQ(made.InitNewProject("Other", plan, "Project", 0, true), ERR_NONE);
      CInstance* other = nullptr;
      CInstance* box = nullptr;
      ASSERT_EQ(made.CreateInstance("Sheet", made.GetProjectRoot(), other, true, false), ERR_NONE);
      ASSERT_EQ(made.CreateInstance("Box", other, box, true, false), ERR_NONE);
      boxes[index] = CDrawable::From(box);
      ASSERT_NE(boxes[index], nullptr);
    }
    for (int index = 0; index < 2; ++index) {
      EXPECT_EQ(moveTo(*boxes[index], 300 + index), ERR_NONE) << index;
      EXPECT_EQ(boxes[index]->GetRect().left, 300 + index) << index;
    }
    const int kept = firstFreedFirst ? 1 : 0;
    documents[1 - kept].reset();
    EXPECT_EQ(moveTo(*boxes[kept], 700), ERR_NONE);
    EXPECT_EQ(boxes[kept]->GetRect().left, 700);
    documents[kept].reset();
  }
  // The fixture's own document still serves its drawables.
  EXPECT_EQ(moveTo(*lower, 900), ERR_NONE);
  EXPECT_EQ(lower->GetRect().left, 900);
}

TEST_F(DiagramOperationsTest, ListItemsAreMadeOnlyInListsAndSortedIntoThem) {
  Type("LISTBOX", "List");
  auto* list = dynamic_cast<CListShape*>(Add("List", sheet, "list"));
  ASSERT_NE(list, nullptr);
  list->SetOptions(kListSort);
  CInstance* item = nullptr;
  EXPECT_EQ(document->AddListBoxItem("first", root, item), ERR_INVALID_PARENT);
  ASSERT_EQ(document->AddListBoxItem("second", list, item), ERR_NONE);
  EXPECT_EQ(item->GetParent(), list);
  EXPECT_EQ(item->GetMetaType()->GetTypeName(), "LB_item");
  EXPECT_EQ(dynamic_cast<ITextContent*>(item)->GetText(), "second");
  CInstance* first = nullptr;
  ASSERT_EQ(document->AddListBoxItem("first", list, first), ERR_NONE);
  EXPECT_EQ(list->GetItems(), (std::vector<CInstance*>{first, item}));
}

TEST_F(DiagramOperationsTest, ZOrderChangesForDrawablesOnly) {
  EXPECT_EQ(document->ChangeZOrder(upper, false, true), ERR_NONE);
  EXPECT_LT(upper->GetZ1(), lower->GetZ1());
  EXPECT_EQ(At(400, 300), lower);
  EXPECT_EQ(document->ChangeZOrder(upper, true, false), ERR_NONE);
  EXPECT_EQ(At(400, 300), upper) << "one step forward passes the one neighbour";
  EXPECT_EQ(document->ChangeZOrder(sheet, true, true), ERR_NON_DRAWABLE_TYPE);
  EXPECT_EQ(document->ChangeZOrder(nullptr, true, true), ERR_ILLEGAL_INSTANCE);
}

// The diagram keeps its highest z between creations: each change that lowers or raises it,
// made just after a creation, must still leave the next new drawable above all the rest.
TEST_F(DiagramOperationsTest, ANewDrawableGoesAboveTheHighestZEachChangeLeaves) {
  const auto highest = [&] {
    std::int32_t top = INT32_MIN;
    FindPreorder(*sheet, [&](CInstance* instance) {
      if (const CDrawable* drawable = CDrawable::From(instance))
        top = std::max(top, drawable->GetZ1());
      return false;
    });
    return top;
  };
  CDrawable* nested = AddBox("Box", lower, {10, 10, 50, 50});
  CDrawable* far = AddBox("Box", Add("Sheet", root, "Far"), {0, 0, 10, 10});
  far->SetZ1(1000);
  CDrawable* last = nullptr;
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"the topmost deleted", [&] { EXPECT_EQ(document->RemoveInstance(last), ERR_NONE); }},
      {"the topmost sent to the back",
       [&] { EXPECT_EQ(document->ChangeZOrder(last, false, true), ERR_NONE); }},
      {"the topmost one step back",
       [&] { EXPECT_EQ(document->ChangeZOrder(last, false, false), ERR_NONE); }},
      {"a nested one raised", [&] { nested->SetZ1(highest() + 5); }},
      {"a renumbering", [&] { CDiagram::From(sheet)->RenumberZ(); }},
      {"a copy from another diagram, above them all",
       [&] {
         CInstance* copy = nullptr;
         EXPECT_EQ(document->CloneInstance(far, sheet, copy), ERR_NONE);
       }},
  };
  for (const auto& [name, change] : changes) {
    last = AddBox("Box", sheet, {0, 0, 10, 10});
    change();
    const std::int32_t top = highest();
    EXPECT_EQ(AddBox("Box", sheet, {0, 0, 10, 10})->GetZ1(), top + 1) << name;
  }
}

TEST_F(DiagramOperationsTest, DiagramImagesOfOtherKindsOrWithoutABackendAreRefused) {
  const std::string file = folder + "/plan.bmp";
  CInstance* help = document->FindHelpInstance();
  EXPECT_EQ(document->OutputDiagram(help, file, 1.0f), ERR_ILLEGAL_TYPE);
  EXPECT_EQ(document->OutputDiagram(root, file, 1.0f), ERR_ILLEGAL_TYPE);
  EXPECT_EQ(document->OutputDiagram(nullptr, file, 1.0f), ERR_ILLEGAL_INSTANCE);
  // No memory device context without the window layer.
  EXPECT_EQ(document->OutputDiagram(sheet, file, 1.0f), ERR_MEMORY);
  // A scale that would ask for a bitmap beyond the cap is refused before anything is made.
  EXPECT_EQ(document->OutputDiagram(sheet, file, 1e6f), ERR_MEMORY);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(DiagramOperationsTest, RefreshingACopyClearsItsOldOidsAndRelistsIt) {
  navigator.root = document->GetRootLink();
  CInstance* copy = nullptr;
  ASSERT_EQ(document->CloneInstance(lower, sheet, copy), ERR_NONE);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetName(), "Duplicate of Box");
  EXPECT_EQ(sheet->FindByOldOid(lower->GetOid()), nullptr) << "old oids cleared";
  ASSERT_FALSE(navigator.refreshed.empty());
  EXPECT_EQ(navigator.refreshed.back(), sheet);
  EXPECT_EQ(document->RefreshInstance(nullptr, true), ERR_ILLEGAL_INSTANCE);
}

TEST_F(DiagramOperationsTest, TheSelectionIsAskedOfTheRunningCommandsDiagramView) {
  FakeDiagramView view(*document, sheet);
  view.selected = upper;
  CInstance* out = root;
  EXPECT_EQ(document->CheckSelection("Circle", true, out), ERR_NONE);
  EXPECT_EQ(out, nullptr) << "no command runs";
  document->SetCommandView(&view);
  document->SetCommandInstance(sheet);
  EXPECT_EQ(document->CheckSelection("Circle", true, out), ERR_NONE);
  EXPECT_EQ(out, upper);
  EXPECT_EQ(view.askedType, plan->FindType("Circle"));
  EXPECT_TRUE(view.askedUnique);
  EXPECT_EQ(document->CheckSelection(nullptr, false, out), ERR_NONE);
  EXPECT_EQ(view.askedType, nullptr);
  EXPECT_EQ(document->CheckSelection("Nothing", false, out), ERR_INVALID_META_NAME);
  EXPECT_EQ(out, nullptr);
  document->SetCommandInstance(root);
  EXPECT_EQ(document->CheckSelection(nullptr, false, out), ERR_NONE);
  EXPECT_EQ(out, nullptr) << "a command on no diagram has no selection";
  document->SetCommandView(nullptr);
  document->SetCommandInstance(nullptr);
}

TEST_F(DiagramOperationsTest, HelpPagesOfAFolderMustExistAndOthersAreTakenAsTheyStand) {
  // A "#" in the folder's name is part of the folder.
  application.helpFolder = folder + "/help#1";
  Write("help#1/tool.htm", "<html></html>");
  Write("MetaModels/Plan/help/box.htm", "<html></html>");
  auto* help = dynamic_cast<ITextBoxFields*>(document->FindHelpInstance());
  ASSERT_NE(help, nullptr);
  const std::string before = help->GetUrl();
  std::vector<Told> log;
  FakeForm view("view", log);
  document->AddView(&view);

  EXPECT_EQ(document->ShowHelp("/missing.htm", false), ERR_CREATION);
  EXPECT_EQ(help->GetUrl(), before);
  EXPECT_TRUE(log.empty()) << "nothing changed, nothing told";
  EXPECT_EQ(document->ShowHelp("", false), ERR_NONE);
  EXPECT_TRUE(log.empty());

  EXPECT_EQ(document->ShowHelp("/tool.htm#parts", false), ERR_NONE);
  EXPECT_EQ(help->GetUrl(), "file://" + folder + "/help#1/tool.htm#parts");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().hint, HINT_CHANGED);
  EXPECT_EQ(log.back().object, document->FindHelpInstance());
  EXPECT_EQ(document->ShowHelp("http://example.org/page", false), ERR_NONE);
  EXPECT_EQ(help->GetUrl(), "http://example.org/page");

  plan->FindType("Box")->SetHelpUrl("/box.htm");
  EXPECT_EQ(document->ShowMetaModelHelp(lower, nullptr, false), ERR_NONE);
  EXPECT_EQ(help->GetUrl(), "file://" + folder + "/MetaModels/Plan/help/box.htm");
  EXPECT_EQ(document->ShowMetaModelHelp(lower, "/none.htm", false), ERR_CREATION);
  EXPECT_EQ(document->ShowMetaModelHelp(upper, nullptr, false), ERR_NONE) << "no page";
  EXPECT_EQ(help->GetUrl(), "file://" + folder + "/MetaModels/Plan/help/box.htm");
  EXPECT_EQ(document->ShowMetaModelHelp(nullptr, nullptr, false), ERR_ILLEGAL_INSTANCE);
  document->RemoveView(&view);
}

class PlacementTest : public DiagramOperationsTest {
 protected:
  error_t Place(const char* type, CInstance*& out, CInstance* parent = nullptr,
                CInstance* source = nullptr) {
    return document->CreateViaDiagram(type, parent ? parent : sheet, source, 7, out);
  }
  void PlaceAt(int x, int y) {
    const CPoint point{x, y};
    document->SetPlacementResult(&point, nullptr, nullptr, nullptr);
  }
  FakeWindows windows;
};

TEST_F(PlacementTest, ThePartsAreCheckedInOrderBeforeAnyWindowOpens) {
  CInstance* out = root;
  CDrawable* gone = AddBox("Box", sheet, {0, 0, 10, 10});
  ASSERT_EQ(document->DeleteInstance(gone), ERR_NONE);
  EXPECT_EQ(Place("Box", out, gone), ERR_INVALID_PARENT);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(Place("Box", out, document->FindHelpInstance()), ERR_INVALID_PARENT);
  EXPECT_EQ(Place("Box", out, sheet, root), ERR_ILLEGAL_SOURCE) << "not a diagram or drawable";
  CInstance* other = Add("Sheet", root, "Other");
  EXPECT_EQ(Place("Box", out, sheet, other), ERR_ILLEGAL_SOURCE) << "another diagram";
  EXPECT_EQ(Place("Nothing", out), ERR_INVALID_META_NAME);
  EXPECT_EQ(Place("Sheet", out), ERR_INVALID_META_NAME) << "not a drawable type";
  EXPECT_EQ(Place("Flow", out, lower), ERR_INVALID_PARENT) << "a link only in a diagram";
  EXPECT_TRUE(windows.views.empty());
  SetDocumentTemplate(DIAGRAM, nullptr);
  EXPECT_EQ(Place("Box", out), ERR_INVALID_DIAGRAM) << "no view results";
  EXPECT_TRUE(windows.views.empty());
  SetDocumentTemplate(DIAGRAM, &windows);
  dynamic_cast<CDocumentInstance*>(root)->SetReadOnly(true);
  EXPECT_EQ(Place("Box", out), ERR_PERMISSION_DENIED);
}

TEST_F(PlacementTest, APlacedDrawableLandsAtThePointBeforeItsCreationEventRuns) {
  Type("Box", "Placed")->SetOnCreate("print(get_property(this, \"X\"));");
  windows.steps = {[] {}, [&] { PlaceAt(1200, 900); }, [] { ADD_FAILURE() << "after the end"; }};
  CInstance* made = nullptr;
  ASSERT_EQ(Place("Placed", made, sheet, lower), ERR_NONE);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(CDrawable::From(made)->GetRect().left, 1200);
  EXPECT_EQ(CDrawable::From(made)->GetRect().top, 900);
  EXPECT_EQ(made->GetParent(), sheet);
  EXPECT_EQ(out.text, "1200 ") << "the creation event ran once, after the move";
  ASSERT_EQ(windows.views.size(), 1u);
  const FakeDiagramView& view = *windows.views[0];
  EXPECT_EQ(view.placed, plan->FindType("Placed"));
  EXPECT_EQ(view.placedSource, lower);
  EXPECT_EQ(view.placedFlag, 7);
  EXPECT_EQ(view.autoScrolls, 2) << "idle work between the events";
  EXPECT_GE(view.prompts, 1);
  EXPECT_EQ(view.repaints, 1);

  // Inside a drawable the point is absolute: the new one is placed relative to its parent.
  windows.steps = {[&] { PlaceAt(1300, 1000); }};
  ASSERT_EQ(Place("Box", made, lower), ERR_NONE);
  EXPECT_EQ(CDrawable::From(made)->GetRect().left, 1200);
  EXPECT_EQ(CDrawable::From(made)->GetRect().top, 900);
  EXPECT_EQ(windows.views.size(), 1u) << "the diagram's window was found again";
}

TEST_F(PlacementTest, ACancelledDeclinedOrUnrunPlacementMakesNothing) {
  const int children = sheet->GetCount();
  CInstance* made = root;
  windows.steps = {[&] { document->SetPlacementResult(nullptr, nullptr, nullptr, nullptr); }};
  EXPECT_EQ(Place("Box", made), ERR_NONE);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(windows.views[0]->repaints, 1);

  windows.views[0]->takesPlacement = false;
  windows.loops = 0;
  EXPECT_EQ(Place("Box", made), ERR_NONE);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(windows.loops, 0) << "a declined placement waits for nothing";

  windows.views[0]->takesPlacement = true;
  windows.canLoop = false;
  const int prompts = windows.views[0]->prompts;
  EXPECT_EQ(Place("Box", made), ERR_NONE);
  EXPECT_EQ(made, nullptr);
  EXPECT_GT(windows.views[0]->prompts, prompts) << "the view is told the placement is over";
  EXPECT_EQ(sheet->GetCount(), children);
}

TEST_F(PlacementTest, WhatTheLoopLosesIsCheckedBeforeAnythingIsMade) {
  CInstance* made = root;
  // The view goes: as a cancel.
  windows.steps = {[&] { windows.views.clear(); }, [&] { PlaceAt(1000, 1000); }};
  EXPECT_EQ(Place("Box", made), ERR_NONE);
  EXPECT_EQ(made, nullptr);

  // The parent goes while the user places.
  windows.steps = {[&] {
    EXPECT_EQ(document->DeleteInstance(lower), ERR_NONE);
    PlaceAt(1000, 1000);
  }};
  const int children = sheet->GetCount();
  EXPECT_EQ(Place("Box", made, lower), ERR_INVALID_PARENT);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(sheet->GetCount(), children - 1) << "only the deleted parent went";

  // The source goes.
  windows.steps = {[&] {
    EXPECT_EQ(document->DeleteInstance(upper), ERR_NONE);
    PlaceAt(1000, 1000);
  }};
  EXPECT_EQ(Place("Box", made, sheet, upper), ERR_ILLEGAL_SOURCE);
  EXPECT_EQ(sheet->GetCount(), children - 2);

  // The project stays open while a placement waits.
  windows.steps = {[&] {
    EXPECT_FALSE(document->CloseProject());
    EXPECT_TRUE(document->IsPlacing());
    PlaceAt(1000, 1000);
  }};
  EXPECT_EQ(Place("Box", made), ERR_NONE);
  EXPECT_NE(made, nullptr);
  EXPECT_FALSE(document->IsPlacing());
}

}  // namespace
}  // namespace zarn::testing
