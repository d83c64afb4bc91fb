// The document's link and image operations on a diagram of two boxes joined by a link: styles
// and decorators by name, the order of the end checks, points by number and by distance, link
// ends that follow moved shapes, a placed link's points, the images of nodes and pictures, and
// the builtins over them.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "DiagramFixture.h"
#include "diagram/Link.h"
#include "diagram/Node.h"
#include "diagram/Picture.h"
#include "support/BmpBytes.h"

namespace zarn::testing {
namespace {

// Two boxes, each 200 by 200, stand side by side on one sheet with 700 between their facing sides,
// and flow runs from a to b. Most expected coordinates in the tests come from this layout: the
// joined line goes from (300, 200) to (1000, 200).
class LinkOperationsTest : public DiagramOperationsTest {
 protected:
  LinkOperationsTest() {
    RegisterDrawableInstanceFactories();
    a = AddBox("Box", sheet, {100, 100, 300, 300});
    b = AddBox("Box", sheet, {1000, 100, 1200, 300});
    flow = CLink::From(Add("Flow", sheet, "flow"));
    // A constructor cannot use ASSERT, because that macro returns a value. The check is therefore
    // an EXPECT followed by a plain return, which keeps the calls below from working on a null
    // link.
    EXPECT_NE(flow, nullptr);
    if (flow == nullptr) return;
    // Both ends are first put at the centres of the boxes, (200, 200) and (1100, 200). SetLinkEnds
    // has to come last: it moves the ends to the outlines, and a later SetLinkPoint would move
    // them off again.
    EXPECT_EQ(document->SetLinkPoint(flow, 1, 200, 200), ERR_NONE);
    EXPECT_EQ(document->SetLinkPoint(flow, -1, 1100, 200), ERR_NONE);
    EXPECT_EQ(document->SetLinkEnds(flow, a, b), ERR_NONE);
  }

  // Switches the right to write for the whole project through its root. Tests call it near their
  // end, since nothing in them switches it back before the last checks.
  void ReadOnly(bool readOnly) { dynamic_cast<CDocumentInstance*>(root)->SetReadOnly(readOnly); }
  std::vector<CPoint> Points() const { return flow->GetPoints(); }
  // The point starts at (-1, -1), a value no test expects. A failed read that is expected to give
  // (0, 0) thus proves that GetLinkPoint wrote zeros itself.
  CPoint At(int index, std::int32_t distance, error_t expected = ERR_NONE) {
    CPoint point{-1, -1};
    EXPECT_EQ(document->GetLinkPoint(flow, index, point.x, point.y, distance), expected)
        << index << " " << distance;
    return point;
  }
  int Count(int flags, const char* style) {
    // Starts at a count no call can give, so a CountDecorators that succeeds without setting its
    // result is noticed.
    int count = -1;
    EXPECT_EQ(document->CountDecorators(flow, flags, style, count), ERR_NONE);
    return count;
  }
  // Runs text with `this` the link; what it prints is in out.text.
  int Run(const std::string& text) {
    interpreter.SetContextVariables(plan->GetScriptProgram(), root, flow, root);
    return interpreter.RunScript(text.c_str(), "t.tml", plan->GetScriptProgram(), false);
  }

  CDrawable* a = nullptr;
  CDrawable* b = nullptr;
  CLink* flow = nullptr;
};

// The ends were set to the box centres. Joining moves them along the level line to the right side
// of a, x = 300, and the left side of b, x = 1000.
TEST_F(LinkOperationsTest, ConnectedEndsSitOnTheirShapesOutlines) {
  EXPECT_EQ(flow->GetLinkSource(), a);
  EXPECT_EQ(flow->GetLinkDestination(), b);
  EXPECT_EQ(Points(), (std::vector<CPoint>{{300, 200}, {1000, 200}}));
}

// Here and in the builtin test the names map to NONE 0, SOLID 1, DOT 2, DASH 4 and DOT_DASH 8.
// Shortening an end zone adds 0x10 to that zone's value, so DOT with the flag reads back as 2 |
// 0x10 = 18.
TEST_F(LinkOperationsTest, StylesAreSetByNameAndAnUnknownNameChangesNone) {
  EXPECT_EQ(document->SetLinkStyle(flow, "DASH", "DOT", "DOT_DASH", true, false), ERR_NONE);
  int line = 0, source = 0, target = 0;
  flow->GetStyles(line, source, target);
  EXPECT_EQ(line, 4);
  EXPECT_EQ(source, 2 | 0x10) << "the flag shortens the source zone";
  EXPECT_EQ(target, 8);

  const std::uint32_t version = flow->GetVersion();
  // One name in each row is refused, at a different position each time, so all three must be
  // checked before any is stored. Storing as it goes would leave the line at 1 in the second row,
  // where SOLID precedes the unknown WAVY. The first row shows that case counts.
  const char* bad[][3] = {{"dash", "SOLID", "SOLID"}, {"SOLID", "WAVY", "SOLID"},
                          {"SOLID", "SOLID", ""}};
  for (const auto& names : bad) {
    EXPECT_EQ(document->SetLinkStyle(flow, names[0], names[1], names[2], false, true),
              ERR_ILLEGAL_STYLE)
        << names[0] << " " << names[1] << " " << names[2];
    flow->GetStyles(line, source, target);
    EXPECT_EQ(line, 4);
    EXPECT_EQ(source, 2 | 0x10);
    EXPECT_EQ(target, 8);
  }
  EXPECT_EQ(flow->GetVersion(), version) << "nothing changed, nothing told";

  EXPECT_EQ(document->SetLinkStyle(a, "NONE", "NONE", "NONE", false, false), ERR_ILLEGAL_TYPE);
  EXPECT_EQ(document->SetLinkStyle(nullptr, "NONE", "NONE", "NONE", false, false),
            ERR_ILLEGAL_INSTANCE);
  // Comes last because the project stays read-only afterwards; the same link took a style above,
  // so the refusal can only come from the missing right.
  ReadOnly(true);
  EXPECT_EQ(document->SetLinkStyle(flow, "NONE", "NONE", "NONE", false, false),
            ERR_PERMISSION_DENIED);
}

// In the flags, 1 picks one end and 0 the other, while 2 marks a centred decorator at the same end
// as 0. GetDecorators(false) therefore holds two entries, the CROW added with 0 and then the DOT
// added with 2, but not the ARROW added with 1.
TEST_F(LinkOperationsTest, DecoratorsAreCountedAndRemovedByEndStyleAndCentring) {
  EXPECT_EQ(document->AddDecorator(flow, 1, "ARROW", -1, -1, -1), ERR_NONE);
  EXPECT_EQ(document->AddDecorator(flow, 0, "CROW", 30, 15, 0), ERR_NONE);
  EXPECT_EQ(document->AddDecorator(flow, 2, "DOT", -1, -1, -1), ERR_NONE);
  EXPECT_EQ(Count(1, "ARROW"), 1);
  EXPECT_EQ(Count(1, "ANY"), 1);
  EXPECT_EQ(Count(0, "ANY"), 1) << "the centred one is counted apart";
  EXPECT_EQ(Count(2, "DOT"), 1);
  EXPECT_EQ(Count(0, "DOT"), 0);
  ASSERT_EQ(flow->GetDecorators(false).size(), 2u);
  EXPECT_EQ(flow->GetDecorators(false)[0]->GetLength(), 30);

  int count = 0;
  // Starts true so that the refused removal below has to set it to false itself.
  bool removed = true;
  EXPECT_EQ(document->AddDecorator(flow, 1, "arrow", -1, -1, -1), ERR_ILLEGAL_DECORATOR);
  EXPECT_EQ(document->CountDecorators(flow, 1, "", count), ERR_ILLEGAL_DECORATOR);
  // A style name that does not exist is an error, whereas a known style that is absent from the
  // end gives ERR_NONE with removed false, as the CROW shows next.
  EXPECT_EQ(document->RemoveDecorator(flow, 1, "BOW", removed), ERR_ILLEGAL_DECORATOR);
  EXPECT_FALSE(removed);
  // Still one: the refused "arrow" added nothing and the refused "BOW" removed nothing.
  EXPECT_EQ(Count(1, "ANY"), 1);

  EXPECT_EQ(document->RemoveDecorator(flow, 1, "CROW", removed), ERR_NONE);
  EXPECT_FALSE(removed) << "the crow's foot is at the other end";
  EXPECT_EQ(document->RemoveDecorator(flow, 0, "CROW", removed), ERR_NONE);
  EXPECT_TRUE(removed);
  EXPECT_EQ(Count(0, "ANY"), 0);
  // With a null style the end flag no longer limits the call. The ARROW at end 1 and the centred
  // DOT both go although 0 is passed, and the same call repeated finds nothing and reports false.
  EXPECT_EQ(document->RemoveDecorator(flow, 0, nullptr, removed), ERR_NONE);
  EXPECT_TRUE(removed) << "without a style both ends are cleared";
  EXPECT_EQ(Count(1, "ANY") + Count(2, "ANY"), 0);
  EXPECT_EQ(document->RemoveDecorator(flow, 0, nullptr, removed), ERR_NONE);
  EXPECT_FALSE(removed);

  ReadOnly(true);
  EXPECT_EQ(document->AddDecorator(flow, 1, "ARROW", -1, -1, -1), ERR_PERMISSION_DENIED);
  EXPECT_EQ(document->RemoveDecorator(flow, 1, nullptr, removed), ERR_PERMISSION_DENIED);
  EXPECT_EQ(document->CountDecorators(flow, 1, "ANY", count), ERR_NONE) << "only reads";
  EXPECT_EQ(document->CountDecorators(b, 1, "ANY", count), ERR_ILLEGAL_TYPE);
}

TEST_F(LinkOperationsTest, EndsAreCheckedTestByTestForBothEnds) {
  // A second sheet under the same root. It is of a kind that may be a link end, as sheet is
  // further down, so it can fail just for being another diagram.
  CInstance* other = Add("Sheet", root, "Other");
  CDrawable* elsewhere = AddBox("Box", other, {0, 0, 100, 100});
  // The label is a child of the link itself, which makes it an end the link must refuse: the link
  // would hang on its own descendant.
  CDrawable* label = AddBox("Box", flow, {0, 0, 50, 50});
  CDrawable* gone = AddBox("Box", sheet, {2000, 2000, 2100, 2100});
  ASSERT_EQ(document->DeleteInstance(gone), ERR_NONE);  // parked, not yet purged
  CInstance* help = document->FindHelpInstance();
  struct Case {
    CInstance* source;
    CInstance* target;
    error_t expected;
  };
  // Null and gone fail the test for life, root and help the one for kind, elsewhere and other the
  // one for diagram. In the pair of elsewhere and null, the source would fail only at the third
  // test and the target fails at the first, so the target's error is reported. The link itself
  // counts as its own descendant.
  const Case cases[] = {
      {nullptr, b, ERR_ILLEGAL_SOURCE},
      {a, nullptr, ERR_ILLEGAL_DEST},
      {gone, b, ERR_ILLEGAL_SOURCE},
      {root, b, ERR_ILLEGAL_SOURCE},
      {a, help, ERR_ILLEGAL_DEST},
      {elsewhere, b, ERR_ILLEGAL_SOURCE},
      {a, other, ERR_ILLEGAL_DEST},
      // Every end is tested for life, then for its kind, then for its diagram.
      {elsewhere, nullptr, ERR_ILLEGAL_DEST},
      {elsewhere, root, ERR_ILLEGAL_DEST},
      {a, label, ERR_LINK_TO_DESCENDANT},
      {flow, b, ERR_LINK_TO_DESCENDANT},
  };
  // The ends are read back after each refusal, so a call that stored the source before checking
  // the target would show up here.
  for (const Case& c : cases) {
    EXPECT_EQ(document->SetLinkEnds(flow, c.source, c.target), c.expected)
        << (c.source ? c.source->GetName() : "null") << " to "
        << (c.target ? c.target->GetName() : "null");
    EXPECT_EQ(flow->GetLinkSource(), a);
    EXPECT_EQ(flow->GetLinkDestination(), b);
  }
  EXPECT_EQ(document->SetLinkEnds(flow, b, sheet), ERR_NONE) << "the diagram is an end too";
  EXPECT_EQ(flow->GetLinkSource(), b);
  EXPECT_EQ(flow->GetLinkDestination(), sheet);
  EXPECT_EQ(document->SetLinkEnds(a, a, b), ERR_ILLEGAL_TYPE);
  ReadOnly(true);
  // The null source would give ERR_ILLEGAL_SOURCE in an editable project; the missing right is
  // found before the ends are looked at.
  EXPECT_EQ(document->SetLinkEnds(flow, nullptr, b), ERR_PERMISSION_DENIED);
}

// With distance 0 the index is a point number: 1 is the first point and 0 the last. With another
// distance, only the side matters: a positive index measures along the path from the first point,
// -1 from the last.
TEST_F(LinkOperationsTest, PointsAreReadByNumberOrDistanceFromEitherEnd) {
  EXPECT_EQ(At(0, 0), (CPoint{1000, 200})) << "point 0 is the last";
  EXPECT_EQ(At(1, 0), (CPoint{300, 200}));
  EXPECT_EQ(At(-1, 100), (CPoint{900, 200})) << "100 before the end";
  // Index 2 names the last point, yet 100 is measured from the first one: 300 + 100 = 400.
  EXPECT_EQ(At(2, 100), (CPoint{400, 200}));
  // The path is 700 long, so 5000 stops at its far end, and a distance below zero stops at the end
  // it starts from.
  EXPECT_EQ(At(1, 5000), (CPoint{1000, 200})) << "kept within the path";
  EXPECT_EQ(At(-1, 5000), (CPoint{300, 200}));
  EXPECT_EQ(At(1, -50), (CPoint{300, 200}));
  EXPECT_EQ(At(3, 0, ERR_INVALID_INDEX), (CPoint{0, 0}));
  // Without a distance, -1 is no point number here, although SetLinkPoint takes it for the last
  // point.
  EXPECT_EQ(At(-1, 0, ERR_INVALID_INDEX), (CPoint{0, 0}));
  // Negating INT_MIN overflows an int, so the index has to be refused without turning its sign
  // first.
  EXPECT_EQ(At(INT_MIN, 0, ERR_INVALID_INDEX), (CPoint{0, 0}));
  CPoint point;
  EXPECT_EQ(document->GetLinkPoint(a, 1, point.x, point.y, 0), ERR_ILLEGAL_TYPE);
  ReadOnly(true);
  EXPECT_EQ(At(0, 0), (CPoint{1000, 200})) << "reading needs no right to write";
}

// SetLinkPoint counts from 1 and takes -1 for the last point; unlike in GetLinkPoint, 0 is
// refused. AddLinkPoint takes a segment number instead and brings one that is too low or too high
// to the nearest segment.
TEST_F(LinkOperationsTest, PointsAreMovedAndInsertedBySegmentUpToTheMaximum) {
  EXPECT_EQ(document->SetLinkPoint(flow, -1, 1100, 250), ERR_NONE);
  EXPECT_EQ(Points().back(), (CPoint{1100, 250})) << "no end rule pulls it back";
  EXPECT_EQ(document->SetLinkPoint(flow, 0, 1, 1), ERR_INVALID_INDEX);
  EXPECT_EQ(document->SetLinkPoint(flow, 3, 1, 1), ERR_INVALID_INDEX);

  // The first insertion has a single segment to go into. Index 0 then puts (400, 600) between
  // points 1 and 2, and INT_MAX puts (900, 700) just before the last point, which gives the order
  // checked below.
  EXPECT_EQ(document->AddLinkPoint(flow, -1, 650, 500), ERR_NONE);
  EXPECT_EQ(document->AddLinkPoint(flow, 0, 400, 600), ERR_NONE) << "index 0: segment 1";
  EXPECT_EQ(document->AddLinkPoint(flow, INT_MAX, 900, 700), ERR_NONE) << "the last segment";
  EXPECT_EQ(Points(), (std::vector<CPoint>{
                          {300, 200}, {400, 600}, {650, 500}, {900, 700}, {1100, 250}}));
  while (flow->GetPointCount() < 32) ASSERT_EQ(document->AddLinkPoint(flow, -1, 5, 5), ERR_NONE);
  // The link now holds 32 points, the most it takes, and a further one is refused with the index
  // error. The ASSERT in the filling loop ends the test if an insertion fails, since the loop
  // could not finish otherwise.
  EXPECT_EQ(document->AddLinkPoint(flow, -1, 5, 5), ERR_INVALID_INDEX);
  EXPECT_EQ(flow->GetPointCount(), 32);

  ReadOnly(true);
  EXPECT_EQ(document->SetLinkPoint(flow, 1, 1, 1), ERR_PERMISSION_DENIED);
  EXPECT_EQ(document->AddLinkPoint(flow, 1, 1, 1), ERR_PERMISSION_DENIED);
}

TEST_F(LinkOperationsTest, MovedShapesTakeTheirLinkEndsAsFarAsTheyWent) {
  // A width or height of -1 keeps the size. The box goes down by 500, so its end goes from (300,
  // 200) to (300, 700) while the end at b stays.
  EXPECT_EQ(document->SetInstancePosition(a, 100, 600, -1, -1), ERR_NONE);
  EXPECT_EQ(Points(), (std::vector<CPoint>{{300, 700}, {1000, 200}}));
  // Kept on the canvas, the shape goes 18800 to the right, not the 29000 asked.
  EXPECT_EQ(document->SetInstancePosition(b, 30000, 100, -1, -1), ERR_NONE);
  // The box is 200 wide, so its right side stops at 20000. The link end moves by the 18800 really
  // travelled, from 1000 to 19800, and stays on the left side.
  EXPECT_EQ(b->GetRect().left, 19800);
  EXPECT_EQ(Points().back(), (CPoint{19800, 200}));
  // A wider shape has its end put back on its outline.
  EXPECT_EQ(document->SetInstancePosition(a, 100, 600, 400, -1), ERR_NONE);
  // The box now spans 100 to 500, so the end that was on its right side at 300 moves out to 500.
  EXPECT_EQ(Points().front().x, 500);

  // Both ends inside one moved shape: the whole line goes with it.
  CDrawable* frame = AddBox("Box", sheet, {3000, 3000, 4000, 4000});
  CDrawable* left = AddBox("Box", frame, {100, 100, 200, 200});
  CDrawable* right = AddBox("Box", frame, {700, 100, 800, 200});
  // The link lies on the sheet and not in the frame, so it does not travel as the frame's child.
  // Its points must be moved because both its ends are below the frame.
  CLink* inner = CLink::From(Add("Flow", sheet, "inner"));
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(document->SetLinkEnds(inner, left, right), ERR_NONE);
  // A copy, since the link's own points change with the move. The frame goes from (3000, 3000) to
  // (3100, 2900), hence 100 added to x and 100 taken from y for each point.
  const std::vector<CPoint> before = inner->GetPoints();
  EXPECT_EQ(document->SetInstancePosition(frame, 3100, 2900, -1, -1), ERR_NONE);
  ASSERT_EQ(inner->GetPoints().size(), before.size());
  for (std::size_t k = 0; k < before.size(); ++k)
    EXPECT_EQ(inner->GetPoints()[k], (CPoint{before[k].x + 100, before[k].y - 100})) << k;
  EXPECT_EQ(Points().front().x, 500) << "a link of other shapes stays";
}

// A shape that only a placed link ends at (its ends picked, not set through the link-ends
// operation) still takes that end along.
TEST_F(LinkOperationsTest, AShapeTakesAlongTheEndOfALinkPlacedOnIt) {
  CDrawable* c = AddBox("Box", sheet, {100, 2000, 300, 2200});
  FakeWindows windows;
  const std::vector<std::int32_t> bends{200, 2100};
  // The step takes the place of the user's picks: it hands in the last point, the bends and the
  // two end shapes while CreateViaDiagram is running.
  windows.steps = {[&] {
    const CPoint point{1100, 200};
    document->SetPlacementResult(&point, &bends, c, b);
  }};
  CInstance* made = nullptr;
  ASSERT_EQ(document->CreateViaDiagram("Flow", sheet, c, 0, made), ERR_NONE);
  CLink* placed = CLink::From(made);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(document->SetInstancePosition(c, 100, 2500, -1, -1), ERR_NONE);
  // The first point was picked at the centre of c, (200, 2100), and c went down by 500.
  EXPECT_EQ(placed->GetPoints().front(), (CPoint{200, 2600}));
}

TEST_F(LinkOperationsTest, APlacedLinkTakesTheBendPointsAndEndsAndNeedsTwoPoints) {
  FakeWindows windows;
  // A flat list of x and y in turn: (200, 200) and (600, 400). The picked point (1100, 200)
  // follows them as the last of three.
  const std::vector<std::int32_t> bends{200, 200, 600, 400};
  windows.steps = {[&] {
    const CPoint point{1100, 200};
    document->SetPlacementResult(&point, &bends, a, b);
  }};
  CInstance* made = nullptr;
  ASSERT_EQ(document->CreateViaDiagram("Flow", sheet, a, 0, made), ERR_NONE);
  CLink* placed = CLink::From(made);
  ASSERT_NE(placed, nullptr);
  // The outer points stay where they were picked, at the centres of the boxes; placing does not
  // move them to the outlines as SetLinkEnds does.
  EXPECT_EQ(placed->GetPoints(), (std::vector<CPoint>{{200, 200}, {600, 400}, {1100, 200}}));
  EXPECT_EQ(placed->GetLinkSource(), a);
  EXPECT_EQ(placed->GetLinkDestination(), b);

  const int children = sheet->GetCount();
  // Without bends the picked point is the only one, and a link needs two.
  const std::vector<std::int32_t> none;
  windows.steps = {[&] {
    const CPoint point{1100, 200};
    document->SetPlacementResult(&point, &none, a, b);
  }};
  EXPECT_EQ(document->CreateViaDiagram("Flow", sheet, a, 0, made), ERR_CREATION);
  // The variable still held the first link, so the failing call must have cleared it.
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(sheet->GetCount(), children) << "no link of one point is made";
}

TEST_F(LinkOperationsTest, NodesAndPicturesLoadSaveAndDropTheirImages) {
  Type("PICTURE", "Photo");
  CPicture* photo = dynamic_cast<CPicture*>(Add("Photo", sheet, "photo"));
  // The pointer is a CDrawable, so it goes up to CInstance first and is then cast down to the node
  // class with a check.
  CNode* node = dynamic_cast<CNode*>(static_cast<CInstance*>(a));
  ASSERT_NE(photo, nullptr);
  ASSERT_NE(node, nullptr);
  const std::string in = folder + "/in.bmp";
  const std::string saved = folder + "/saved.bmp";
  {
    const std::vector<unsigned char> bytes = MakeBmp(BmpSpec{});
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before LoadImage opens it.
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<Told> log;
  FakeForm view("view", log);
  document->AddView(&view);
  // Making the photo and the boxes came before this; clearing the mark lets the checks below see
  // just what the image operations do.
  root->SetDocumentModified(false);

  // A load that fails must leave no trace: no view is told and the project stays unmodified.
  EXPECT_EQ(document->LoadImage(node, folder + "/none.bmp"), ERR_CANT_OPEN_FILE);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(root->IsDocumentModified());
  EXPECT_EQ(document->SaveImage(photo, saved), ERR_IMAGE_NOT_LOADED);

  EXPECT_EQ(document->LoadImage(node, in), ERR_NONE);
  ASSERT_NE(node->GetImage(), nullptr);
  EXPECT_TRUE(root->IsDocumentModified());
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().hint, HINT_CHANGED);
  EXPECT_EQ(log.back().object, node);
  EXPECT_EQ(document->SaveImage(node, saved), ERR_NONE);
  EXPECT_EQ(document->LoadImage(photo, saved), ERR_NONE) << "what was saved reads back";
  ASSERT_TRUE(photo->IsLoaded());
  // The width has gone from the first file through the node into the saved file and from there
  // into the photo, so both loading and saving kept it.
  EXPECT_EQ(photo->GetBitmap()->GetDimensions().cx, 2);

  log.clear();
  EXPECT_EQ(document->UnloadImage(photo), ERR_NONE);
  EXPECT_FALSE(photo->IsLoaded());
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().object, photo);

  // The list needs one element type, so the link is cast to the CInstance pointer that sheet
  // already is.
  for (CInstance* other : {static_cast<CInstance*>(flow), sheet}) {
    EXPECT_EQ(document->LoadImage(other, in), ERR_ILLEGAL_TYPE);
    EXPECT_EQ(document->SaveImage(other, saved), ERR_ILLEGAL_TYPE);
    EXPECT_EQ(document->UnloadImage(other), ERR_ILLEGAL_TYPE);
  }
  EXPECT_EQ(document->LoadImage(nullptr, in), ERR_ILLEGAL_INSTANCE);
  EXPECT_EQ(document->SaveImage(nullptr, saved), ERR_ILLEGAL_INSTANCE);
  EXPECT_EQ(document->UnloadImage(nullptr), ERR_ILLEGAL_INSTANCE);

  ReadOnly(true);
  EXPECT_EQ(document->LoadImage(photo, in), ERR_PERMISSION_DENIED);
  EXPECT_EQ(document->UnloadImage(node), ERR_PERMISSION_DENIED);
  EXPECT_NE(node->GetImage(), nullptr);
  EXPECT_EQ(document->UnloadImage(flow), ERR_ILLEGAL_TYPE) << "the kind before the right";
  EXPECT_EQ(document->SaveImage(node, saved), ERR_NONE) << "saving writes no project";
  // The view is a local object and the document outlives this function, so it has to leave the
  // list first.
  document->RemoveView(&view);
}

TEST_F(LinkOperationsTest, TheBuiltinsReachTheLinkAndReportTheirStatus) {
  out.text.clear();
  // The failing call does not stop the script: its print still shows 0 and the error code 121. The
  // failure then comes back as the script's result, 1000 + ERR_INVALID_INDEX.
  ASSERT_EQ(Run("BEGIN\n"
                "  print(link_style(this, \"DOT\", \"SOLID\", \"NONE\", 1, 0));\n"
                "  print(add_decorator(this, \"ARROW\", 1));\n"
                "  print(count_decorators(this, \"ARROW\", 1));\n"
                "  print(get_link_point_x(this, -1, 100), get_link_point_y(this, 0));\n"
                "  print(remove_decorator(this, \"CROW\", 1), remove_decorator(this));\n"
                "  print(remove_decorator(this));\n"
                "  print(get_link_point_x(this, 7), error_code);\n"
                "END;\n"),
            1000 + ERR_INVALID_INDEX);
  // In order: style set, decorator added, one counted; x = 1000 - 100 and y of the last point; no
  // CROW to remove, the ARROW removed, nothing left to remove; then 0 and 121 for point 7.
  EXPECT_EQ(out.text, "1 1 1 900 200 0 1 0 0 121 ");
  int line = 0, source = 0, target = 0;
  flow->GetStyles(line, source, target);
  EXPECT_EQ((std::vector<int>{line, source, target}), (std::vector<int>{2, 1 | 0x10, 0}));
}

TEST_F(LinkOperationsTest, ThePointBuiltinsMoveAndInsertPoints) {
  out.text.clear();
  ASSERT_EQ(Run("BEGIN\n"
                "  print(add_link_point(this, 0, 650, 500));\n"
                "  print(set_link_point(this, 2, 650, 600));\n"
                "  print(set_link_point(this, 4, 1, 1), error_code);\n"
                "END;\n"),
            1000 + ERR_INVALID_INDEX);
  EXPECT_EQ(out.text, "1 1 0 121 ");
  // Index 0 puts (650, 500) into segment 1, where it becomes point 2, and the second call moves it
  // to (650, 600). Point 4 does not exist among three, so that call changes nothing.
  EXPECT_EQ(Points(), (std::vector<CPoint>{{300, 200}, {650, 600}, {1000, 200}}));
}

}  // namespace
}  // namespace zarn::testing
