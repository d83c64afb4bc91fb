// What the forms ask of the project document: the document of a form's object, and the
// exchanges that reach it only through a form view the document keeps.
#include <gtest/gtest.h>

#include "DocumentFixture.h"
#include "forms/FormFakes.h"
#include "forms/FormItem.h"

namespace zarn::testing {
namespace {

class DocumentFormsTest : public DocumentFixture {
 protected:
  DocumentFormsTest() : previousFinder_(SetFormDocumentFinder(&CzARNWin32Doc::OfFormObject)) {
    root = NewProject();
    thing = AddThing(root, "Ann");
  }
  ~DocumentFormsTest() override { SetFormDocumentFinder(previousFinder_); }

  CInstance* root = nullptr;
  CInstance* thing = nullptr;
  FakeFormView view;
  FakeControl control{&view};
  CFormItem item{nullptr, "Name", FORM_ITEM_ENTRY};
  CFormNode node{&item, &control};

 private:
  FormDocumentFinder previousFinder_;
};

TEST_F(DocumentFormsTest, AFormsObjectLeadsToItsDocument) {
  ASSERT_NE(thing, nullptr);
  EXPECT_EQ(FormDocumentOf(*thing), static_cast<IFormDocument*>(document.get()));
}

TEST_F(DocumentFormsTest, ExchangesThroughAViewTheDocumentDoesNotKeepFailWithIllegalFormView) {
  ASSERT_NE(thing, nullptr);
  ASSERT_TRUE(item.SetToDX("Text", "Name", nullptr, nullptr));
  EXPECT_EQ(item.ExchangeData(&view, thing, node, true), ERR_ILLEGAL_FORM_VIEW);
  // The document's iterator walks the child; its value then meets the same refusal.
  ASSERT_TRUE(item.SetToDX("Text", "Name", "child", nullptr));
  EXPECT_EQ(item.ExchangeData(&view, thing, node, true), ERR_NONE);
  AddThing(thing, "child");
  EXPECT_EQ(item.ExchangeData(&view, thing, node, true), ERR_ILLEGAL_FORM_VIEW);
  ASSERT_TRUE(item.SetFromDX("Text", "Name", nullptr, nullptr));
  item.FireEvent(FORM_EVENT_DELETE, thing, true, node);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, std::string("Data eXchange to repository failed\n") +
                                  GetErrorText(ERR_ILLEGAL_FORM_VIEW));
  EXPECT_EQ(thing->GetName(), "Ann");
}

}  // namespace
}  // namespace zarn::testing
