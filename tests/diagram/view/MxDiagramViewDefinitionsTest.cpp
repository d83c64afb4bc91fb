// A sheet of the diagram layer's test meta-model on a real view: its nodes, the flow between
// them and the flow's label are painted where the model puts them, at zoom 1 and at 0.74.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "diagram/DefinitionsMetaModelFixture.h"
#include "diagram/DrawableTypeFactories.h"
#include "diagram/Link.h"
#include "diagram/Node.h"
#include "diagram/TextDrawable.h"
#include "diagram/view/DiagramWindow.h"
#include "diagram/DiagramDisplay.h"
#include "platform/qt/CommandRouter.h"

namespace zarn {
namespace {

constexpr QRgb kSheetGrey = 0xFFC0C0C0;

class DefinitionsDiagramViewTest : public testing::DefinitionsMetaModelFixture {
 protected:
  DefinitionsDiagramViewTest()
      : previousNode_(GetInstanceFactory(NODE)),
        previousLink_(GetInstanceFactory(LINK)),
        previousText_(GetInstanceFactory(TEXT_DRAWABLE)),
        previousList_(GetInstanceFactory(LISTBOX)) {
    RegisterDrawableInstanceFactories();
  }
  ~DefinitionsDiagramViewTest() override {
    window.reset();
    sheet.reset();
    SetInstanceFactory(NODE, previousNode_);
    SetInstanceFactory(LINK, previousLink_);
    SetInstanceFactory(TEXT_DRAWABLE, previousText_);
    SetInstanceFactory(LISTBOX, previousList_);
  }

  // Two boxes side by side, the flow from the left one to the right one, its label above the
  // flow's middle.
  void SetUp() override {
    DefinitionsMetaModelFixture::SetUp();
    if (HasFatalFailure()) return;
    sheet.reset(CDiagram::From(TypeOf("Sheet").CreateInstance(nullptr, nullptr)));
    ASSERT_NE(sheet, nullptr);
    from = Add<CNode>("Box", *sheet, {150, 250, 550, 500});
    to = Add<CNode>("Box", *sheet, {950, 250, 1350, 500});
    flow = Add<CLink>("Flow", *sheet, {});
    ASSERT_TRUE(flow->SetPoints({{550, 375}, {950, 375}}, from, to));
    flow->Connect(from, to);
    label = Add<CTextDrawable>("Label", *flow, {});
    ASSERT_TRUE(label->SetText("feeds"));
    label->MoveTo(150, -150);  // from the flow's top-left
    window = std::make_unique<testing::DiagramWindow>(*sheet, 800, 600);
  }

  template <typename Drawable>
  Drawable* Add(const char* type, CInstance& parent, const CIntRect& rect) {
    auto* drawable = dynamic_cast<Drawable*>(TypeOf(type).CreateInstance(&parent, sheet.get()));
    EXPECT_NE(drawable, nullptr) << type;
    if (!drawable) return nullptr;
    parent.AddTail(drawable);
    if (rect != CIntRect{}) drawable->SetRect(rect);
    return drawable;
  }

  QRgb At(std::int32_t x, std::int32_t y) {
    const QPoint at = window->DevicePixel(x, y);
    return window->Pixel(at.x(), at.y());
  }
  // The pixels of the model rectangle, in device pixels, that are not the sheet's grey.
  int Painted(const CIntRect& rect) {
    const QPoint a = window->DevicePixel(rect.left, rect.top);
    const QPoint b = window->DevicePixel(rect.right, rect.bottom);
    int count = 0;
    for (int y = a.y(); y < b.y(); ++y) {
      for (int x = a.x(); x < b.x(); ++x) count += window->Pixel(x, y) != kSheetGrey;
    }
    return count;
  }

  std::unique_ptr<CDiagram> sheet;
  CNode* from = nullptr;
  CNode* to = nullptr;
  CLink* flow = nullptr;
  CTextDrawable* label = nullptr;
  std::unique_ptr<testing::DiagramWindow> window;

 private:
  InstanceFactory previousNode_;
  InstanceFactory previousLink_;
  InstanceFactory previousText_;
  InstanceFactory previousList_;
};

TEST_F(DefinitionsDiagramViewTest, ShowsNodesLinkAndLabelInPlaceAtBothZooms) {
  ASSERT_NE(window, nullptr);
  for (const unsigned zoom : {ID_VIEW_ZOOM_100, ID_VIEW_ZOOM_75}) {
    ASSERT_TRUE(window->main.Commands().Execute(zoom));
    window->Settle();
    const std::string at = "at zoom " + std::to_string(window->view->GetZoom());
    // The boxes are filled, and nothing lies around them.
    EXPECT_NE(At(350, 375), kSheetGrey) << at;
    EXPECT_EQ(At(350, 375), At(1150, 375)) << at;
    EXPECT_EQ(Painted({100, 50, 1400, 200}), 0) << at << ": above";
    EXPECT_EQ(Painted({100, 520, 1400, 800}), 0) << at << ": below";
    // The flow: no pen along the source's half, a solid line along the destination's quarter.
    EXPECT_EQ(Painted({570, 360, 730, 390}), 0) << at;
    EXPECT_GT(Painted({870, 370, 930, 380}), 0) << at;
    EXPECT_EQ(Painted({870, 385, 930, 400}), 0) << at;
    // The label's text inside its rectangle.
    const CIntRect text = label->GetRect();
    std::int32_t ox = 0, oy = 0;
    label->GetParentOffset(ox, oy);
    EXPECT_GT(Painted({text.left + ox, text.top + oy, text.right + ox, text.bottom + oy}), 0)
        << at;
  }
}

}  // namespace
}  // namespace zarn
