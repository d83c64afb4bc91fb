// The diagram view's clipboard on a real window of a real document: copies pasted at growing
// offsets with their link joining the copies, command states, a cut whose record could not be
// written, and saving the diagram as a metafile or a bitmap.
#include <gtest/gtest.h>

#include <QApplication>
#include <fstream>
#include <iterator>

#include "app/DocumentFixture.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/DocumentWindows.h"
#include "app/ui/MainFrame.h"
#include "diagram/ClipboardRecord.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramDisplay.h"
#include "diagram/Drawable.h"
#include "diagram/DrawableTypeFactories.h"
#include "diagram/Link.h"
#include "diagram/view/MxDiagramView.h"
#include "model/KindInstanceSeams.h"
#include "platform/Clipboard.h"
#include "platform/MemoryDC.h"
#include "platform/SaveFileDialog.h"
#include "platform/qt/CommandRouter.h"
#include "platform/qt/RasterDC.h"

namespace zarn::testing {
namespace {

// Checks copy, cut and paste by executing their commands through the main window's router, and
// image saving by calling the view directly. The fixture builds a sheet with two boxes and a wire
// between them, opens it with ShowView and keeps the view. A test sets the selection, runs a
// command, then reads the sheet's children, the clipboard and the message boxes recorded in ui.
// NODE instances are plain drawables, while PICTURE instances throw when written, which is how a
// failing cut is produced. The clipboard, memory DC factory and save dialog are swapped through
// global setters, and whoever swaps one restores it.
CInstance* MakePlainDrawable(CMetaType& type, CInstance* parent, CInstance*,
                             IInstanceOwner* owner) {
  return new CDrawable(&type, parent, owner);
}

// A drawable whose binary form cannot be written.
class UnwritableDrawable final : public CDrawable {
 public:
  using CDrawable::CDrawable;
  // The cut test looks for this error's number and text in the message box.
  void SerializeBinary(CDataStream&) override { throw CzARNPLError(ERR_MEMORY, "stuck"); }
};

CInstance* MakeUnwritable(CMetaType& type, CInstance* parent, CInstance*, IInstanceOwner* owner) {
  return new UnwritableDrawable(&type, parent, owner);
}

// Answers a save request with path and keeps the latest request in asked. An empty path acts as a
// cancelled dialog, because Run then returns false. It installs itself when constructed and puts
// the earlier dialog back when destroyed, so nested instances must end in reverse order.
class ScriptedSaveDialog final : public ISaveFileDialog {
 public:
  ScriptedSaveDialog() : previous_(SetSaveFileDialog(this)) {}
  ~ScriptedSaveDialog() override { SetSaveFileDialog(previous_); }
  bool Run(const SaveFileRequest& request, std::string& chosenPath) override {
    asked = request;
    chosenPath = path;
    return !path.empty();
  }
  SaveFileRequest asked;
  std::string path;

 private:
  ISaveFileDialog* previous_;
};

// Gives an empty string if the file cannot be opened, so a missing file fails the caller's size
// check.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MxDiagramViewClipboardTest : public DocumentFixture {
 protected:
  MxDiagramViewClipboardTest()
      : previousClipboard_(SetClipboard(&clipboard)),
        previousMemoryDC_(SetMemoryDCFactory(&CreateRasterMemoryDC)) {
    RegisterDiagramInstances();
    RegisterLinkInstances();
    // Set after the two Register calls, so that it wins over any NODE factory they install.
    SetInstanceFactory(NODE, &MakePlainDrawable);
    RegisterDrawableTypeFactories(registry);
    SetInstanceFactory(PICTURE, &MakeUnwritable);
    root = NewProject();
    Type("DIAGRAM", "Sheet");
    Type("NODE", "Box");
    Type("LINK", "Wire");
    sheet = CDiagram::From(Add("Sheet", root, "Plan"));
    left = AddBox({200, 200, 500, 400});
    right = AddBox({900, 200, 1200, 400});
    wire = CLink::From(Add("Wire", sheet, "wire"));
    // The ends sit on the facing edges: x 500 is the right side of left, x 900 the left side of
    // right, and y 300 is halfway down both.
    EXPECT_TRUE(wire->SetPoints({{500, 300}, {900, 300}}, left, right));
    main.resize(900, 700);
    main.show();
    IDocumentView* shown = nullptr;
    EXPECT_EQ(document->ShowView(sheet, shown, 1, false), ERR_NONE);
    // A constructor cannot use the ASSERT macros, so a failed cast leaves view null and each test
    // checks it first.
    view = dynamic_cast<CMxDiagramView*>(shown);
    QApplication::processEvents();
  }
  // Runs before the members are destroyed, so the global clipboard no longer refers to the
  // clipboard member when that goes away.
  ~MxDiagramViewClipboardTest() override {
    SetMemoryDCFactory(previousMemoryDC_);
    SetClipboard(previousClipboard_);
  }

  CDrawable* AddBox(CIntRect rect) {
    CDrawable* box = CDrawable::From(Add("Box", sheet, "box"));
    EXPECT_NE(box, nullptr);
    box->SetRect(rect);
    return box;
  }
  // Replaces the whole selection; an empty list just clears it.
  void Select(std::initializer_list<CDrawable*> drawables) {
    view->GetSelection().RemoveAll();
    for (CDrawable* drawable : drawables) view->GetSelection().Add(drawable);
  }
  // True means the command was carried out, not that it achieved anything: a cut that fails and a
  // paste that is refused also return true, so tests check the outcome separately.
  bool Run(unsigned id) { return main.Commands().Execute(id); }
  // The children after the first count, in order.
  std::vector<CDrawable*> ChildrenAfter(int count) {
    std::vector<CDrawable*> found;
    int index = 0;
    // Relies on a paste appending at the tail: with 3 children before it, the copies are those at
    // index 3, 4 and 5. GetNextChild moves pos on, so the loop header only counts.
    for (POSITION pos = sheet->GetHeadPosition(); pos; ++index) {
      CInstance* child = sheet->GetNextChild(pos);
      if (index >= count) found.push_back(CDrawable::From(child));
    }
    return found;
  }

  CProcessClipboard clipboard;
  CzARNWin32MainFrame main;
  // Holds on to main, so it has to be declared after it and is destroyed before it.
  CDocumentWindows windows{main};
  CInstance* root = nullptr;
  CDiagram* sheet = nullptr;
  CDrawable* left = nullptr;
  CDrawable* right = nullptr;
  CLink* wire = nullptr;
  CMxDiagramView* view = nullptr;

 private:
  IClipboard* previousClipboard_;
  MemoryDCFactory previousMemoryDC_;
};

TEST_F(MxDiagramViewClipboardTest, CopiesPasteFurtherOffEachTimeUntilTheNextCopy) {
  ASSERT_NE(view, nullptr);
  Select({left, right, wire});
  ASSERT_TRUE(Run(ID_EDIT_COPY));
  EXPECT_TRUE(clipboard.IsFormatAvailable(kDiagramClipboardFormat));
  EXPECT_TRUE(clipboard.IsFormatAvailable(kMetafileClipboardFormat));

  // The offset counts pastes since the last copy, 100 units each, so the left box's copies start
  // at x 300, 400 and 500, and at 300 again after the new copy.
  struct Step {
    bool copyFirst;
    std::int32_t offset;
  } steps[] = {{false, 100}, {false, 200}, {false, 300}, {true, 100}};
  int children = sheet->GetCount();
  for (const Step& step : steps) {
    if (step.copyFirst) {
      // The previous paste left its own copies selected; without this the command would copy
      // those, already 300 units away, instead of the originals.
      Select({left, right, wire});
      ASSERT_TRUE(Run(ID_EDIT_COPY));
    }
    ASSERT_TRUE(Run(ID_EDIT_PASTE)) << step.offset;
    std::vector<CDrawable*> copies = ChildrenAfter(children);
    ASSERT_EQ(copies.size(), 3u) << step.offset;
    // Moves the mark past these copies, so the next round sees only its own.
    children = sheet->GetCount();
    EXPECT_EQ(view->GetSelection().GetSize(), 3) << "the copies are selected";
    CDrawable* boxes[2] = {nullptr, nullptr};
    CLink* link = nullptr;
    for (CDrawable* copy : copies) {
      EXPECT_GE(view->GetSelection().Find(copy), 0);
      EXPECT_EQ(copy->GetOldOid(), 0u);
      if (copy->GetKind() == LINK) {
        link = CLink::From(copy);
      } else {
        // Tells the boxes apart by their left edge. At offset 100 the copy of left starts at 300
        // and takes slot 0, the copy of right starts at 1000 and takes slot 1. Two copies in one
        // slot would leave the other null and fail below.
        boxes[copy->GetRect().left == 200 + step.offset ? 0 : 1] = copy;
      }
    }
    ASSERT_NE(link, nullptr);
    ASSERT_NE(boxes[0], nullptr);
    ASSERT_NE(boxes[1], nullptr);
    const std::int32_t d = step.offset;
    EXPECT_EQ(boxes[0]->GetRect(), (CIntRect{200 + d, 200 + d, 500 + d, 400 + d}));
    EXPECT_EQ(boxes[1]->GetRect(), (CIntRect{900 + d, 200 + d, 1200 + d, 400 + d}));
    EXPECT_EQ(link->GetLinkSource(), boxes[0]) << "the copy joins the copies";
    EXPECT_EQ(link->GetLinkDestination(), boxes[1]);
    EXPECT_EQ(link->GetPoints(), (std::vector<CPoint>{{500 + d, 300 + d}, {900 + d, 300 + d}}));
  }
  EXPECT_EQ(left->GetRect(), (CIntRect{200, 200, 500, 400})) << "the originals stay";
  EXPECT_TRUE(sheet->IsDocumentModified());
  view->UpdateWindow();
  view->grab().save("/tmp/zarn-pasted-view.png");
}

TEST_F(MxDiagramViewClipboardTest, CommandStatesFollowSelectionClipboardAndReadOnly) {
  ASSERT_NE(view, nullptr);
  // The first three flags set up the state, the last four are the expected command states. The
  // read-only row has both a selection and a record, so only the flag can be what disables cut,
  // paste and rescale; copy stays enabled.
  struct Case {
    const char* what;
    bool selected, recordOnClipboard, readOnly;
    bool copy, cut, paste, rescale;
  } cases[] = {
      {"nothing", false, false, false, false, false, false, false},
      {"a selection", true, false, false, true, true, false, true},
      {"a record", false, true, false, false, false, true, false},
      {"read-only", true, true, true, true, false, false, false},
  };
  for (const Case& c : cases) {
    Select({});
    if (c.selected) Select({left});
    clipboard.Clear();
    if (c.recordOnClipboard) {
      CClipboardSource source;
      // Three arbitrary bytes are enough, because the paste state depends on the format being
      // present and not on its content.
      source.SetData(kDiagramClipboardFormat, {1, 2, 3});
      clipboard.SetSource(source);
    }
    // Set on the project root, yet it governs the commands for the sheet below it.
    dynamic_cast<CDocumentInstance*>(root)->SetReadOnly(c.readOnly);
    EXPECT_EQ(main.Commands().Update(ID_EDIT_COPY).IsEnabled(), c.copy) << c.what;
    EXPECT_EQ(main.Commands().Update(ID_EDIT_CUT).IsEnabled(), c.cut) << c.what;
    EXPECT_EQ(main.Commands().Update(ID_EDIT_PASTE).IsEnabled(), c.paste) << c.what;
    EXPECT_EQ(main.Commands().Update(ID_RESCALE_SELECTION).IsEnabled(), c.rescale) << c.what;
  }
  dynamic_cast<CDocumentInstance*>(root)->SetReadOnly(false);
}

TEST_F(MxDiagramViewClipboardTest, ACutWhoseRecordFailsDeletesNothing) {
  ASSERT_NE(view, nullptr);
  Type("PICTURE", "Stuck");
  CDrawable* stuck = CDrawable::From(Add("Stuck", sheet, "stuck"));
  ASSERT_NE(stuck, nullptr);
  const int children = sheet->GetCount();
  // left could be written on its own; selecting it together with stuck shows that one failure
  // stops the cut before anything is deleted.
  Select({left, stuck});
  ASSERT_TRUE(Run(ID_EDIT_CUT));
  EXPECT_EQ(sheet->GetCount(), children);
  EXPECT_FALSE(left->IsDeleted());
  EXPECT_FALSE(clipboard.IsFormatAvailable(kDiagramClipboardFormat));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_NE(ui.boxes[0].text.find("ZARN-PL Error: 1 "), std::string::npos);
  EXPECT_NE(ui.boxes[0].text.find("stuck"), std::string::npos);

  // A cut that succeeds deletes the selection without asking, the link with its end.
  Select({left});
  ASSERT_TRUE(Run(ID_EDIT_CUT));
  EXPECT_EQ(ui.boxes.size(), 1u) << "no question";
  // Deleted objects are marked and detached but not yet freed, so both can still be asked here.
  EXPECT_TRUE(left->IsDeleted());
  EXPECT_TRUE(wire->IsDeleted());
  // left and the wire attached to it are gone; right and stuck remain.
  EXPECT_EQ(sheet->GetCount(), children - 2);
  EXPECT_TRUE(view->GetSelection().IsEmpty());
  EXPECT_TRUE(clipboard.IsFormatAvailable(kDiagramClipboardFormat));
}

TEST_F(MxDiagramViewClipboardTest, APasteIntoAnotherDiagramTypeIsRefusedInABox) {
  ASSERT_NE(view, nullptr);
  Select({left});
  ASSERT_TRUE(Run(ID_EDIT_COPY));
  Type("DIAGRAM", "Chart");
  auto* chart = CDiagram::From(Add("Chart", root, "Other"));
  IDocumentView* shown = nullptr;
  // Showing the chart makes its view the target of the paste command, while the record on the
  // clipboard came from a Sheet.
  ASSERT_EQ(document->ShowView(chart, shown, 1, false), ERR_NONE);
  QApplication::processEvents();
  ASSERT_NE(dynamic_cast<CMxDiagramView*>(shown), nullptr);
  ASSERT_TRUE(Run(ID_EDIT_PASTE));
  EXPECT_EQ(chart->GetCount(), 0);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].caption, kPasteAbortedCaption);
  EXPECT_EQ(ui.boxes[0].text,
            "The objects on the clipboard can only be pasted to 'Sheet' type diagrams");
  EXPECT_EQ(ui.boxes[0].style, unsigned{MB_ICONEXCLAMATION});
}

TEST_F(MxDiagramViewClipboardTest, SavingAsAnImageWritesAMetafileOnlyForTheEmfExtension) {
  ASSERT_NE(view, nullptr);
  ScriptedSaveDialog dialog;
  // The extension is compared without regard to case. Any other extension, or none, gets bitmap
  // data under the name as chosen, so plan.png holds a bitmap.
  struct Case {
    const char* name;
    const char* magic;  // at offset 40 for a metafile, 0 for a bitmap
    std::size_t at;
  } cases[] = {{"plan.emf", " EMF", 40}, {"plan.Emf", " EMF", 40}, {"plan.bmp", "BM", 0},
               {"plan.png", "BM", 0}, {"plan", "BM", 0}};
  for (const Case& c : cases) {
    // Selected again each round, because saving a metafile leaves the selection empty.
    Select({right});
    dialog.path = folder + "/" + c.name;
    view->SaveImageAs();
    const std::string bytes = Bytes(dialog.path);
    // substr throws if its start lies beyond the end, so a short file has to stop the test here.
    ASSERT_GT(bytes.size(), c.at + 4) << c.name;
    EXPECT_EQ(bytes.substr(c.at, std::string(c.magic).size()), c.magic) << c.name;
    if (c.at == 40) {
      EXPECT_TRUE(view->GetSelection().IsEmpty()) << c.name << ": nothing selected";
    }
  }
  EXPECT_EQ(dialog.asked.fileName, "Plan");
  EXPECT_EQ(dialog.asked.defaultExtension, "bmp");
  EXPECT_EQ(dialog.asked.filter, "Bitmap Files (*.bmp)|*.bmp|Enhanced Meta File (*.emf)|*.emf||");
  // With no box so far, the single one expected below must come from the failed save.
  EXPECT_TRUE(ui.boxes.empty());

  dialog.path = folder + "/no/such/folder/plan.emf";
  view->SaveImageAs();
  ASSERT_EQ(ui.boxes.size(), 1u);
  // rfind with position 0 can only match at the start, so this checks how the text begins.
  EXPECT_EQ(ui.boxes[0].text.rfind("Unable to save image", 0), 0u);
  EXPECT_NE(ui.boxes[0].text.find(GetErrorText(ERR_CANT_OPEN_FILE)), std::string::npos);
}

}  // namespace
}  // namespace zarn::testing
