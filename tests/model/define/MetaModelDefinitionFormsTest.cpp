// Definition operations on forms and reports: the checks in their order, the item tree rules
// (containers, sheets, the item limit), properties and data exchange, bands and band items;
// and what a script sees before the forms layer has registered.
#include <gtest/gtest.h>

#include "DefinitionFixture.h"

namespace zarn::testing {
namespace {

// Form, Item, Report and Band expect success and hand back the new object. TryItem and TryBand
// return the error for tables of refusals and check the output handle along the way.
class MetaModelDefinitionFormsTest : public DefinitionFixture {
 protected:
  // A null kind asks for a user form. FakeForms makes those as FakeFormItem, which is what allows
  // the cast.
  FakeFormItem* Form(const char* name) {
    CObject* form = nullptr;
    EXPECT_EQ(definition.CreateForm(name, nullptr, form), ERR_NONE) << name;
    return static_cast<FakeFormItem*>(form);
  }
  // The form is a void pointer, as in the operation itself, so tests can pass handles of the wrong
  // class. A null parent puts the item directly in the form.
  FakeFormItem* Item(void* form, const char* name, const char* kind,
                     const char* parent = nullptr) {
    CObject* item = nullptr;
    EXPECT_EQ(definition.CreateFormItem(form, name, kind, parent, item), ERR_NONE) << name;
    return static_cast<FakeFormItem*>(item);
  }
  error_t TryItem(void* form, const char* name, const char* kind, const char* parent) {
    // A non-null marker that is not dereferenced. An operation that fails without clearing its
    // output would leave it in place, and the check below would catch that.
    CObject* item = reinterpret_cast<CObject*>(1);
    error_t error = definition.CreateFormItem(form, name, kind, parent, item);
    // The handle must be set exactly when the operation succeeds.
    EXPECT_EQ(item != nullptr, error == ERR_NONE) << name;
    return error;
  }
  FakeReport* Report(const char* name) {
    CObject* report = nullptr;
    EXPECT_EQ(definition.CreateReport(name, report), ERR_NONE) << name;
    return static_cast<FakeReport*>(report);
  }
  // Returns the plain handle, because most callers pass it straight back in as a parent or an
  // owner.
  CObject* Band(void* report, const char* kind, void* parent = nullptr) {
    CObject* band = nullptr;
    EXPECT_EQ(definition.CreateBand(report, kind, parent, band), ERR_NONE) << kind;
    return band;
  }
  error_t TryBand(void* report, const char* kind, void* parent) {
    // The same marker as in TryItem: a refusal has to reset it to null.
    CObject* band = reinterpret_cast<CObject*>(1);
    error_t error = definition.CreateBand(report, kind, parent, band);
    EXPECT_EQ(band != nullptr, error == ERR_NONE) << kind;
    return error;
  }
};

// Covers both directions of a clash: a standard form cannot take a user form's name, nor a user
// form that of a standard form.
TEST_F(MetaModelDefinitionFormsTest, UserFormsAndStandardFormsShareOneNameSpace) {
  FakeFormItem* entry = Form("Entry");
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(model.HasForm(entry));
  CObject* colour = nullptr;
  ASSERT_EQ(definition.CreateForm("Pick", "COLOUR", colour), ERR_NONE);
  EXPECT_TRUE(model.HasStandardForm(colour));
  EXPECT_EQ(static_cast<FakeDialogForm*>(colour)->kind, STANDARD_FORM_COLOUR);

  CObject* userForm = nullptr;
  CObject* standardForm = nullptr;
  definition.FindForm("Pick", userForm, standardForm);
  EXPECT_EQ(userForm, nullptr);
  EXPECT_EQ(standardForm, colour);

  struct Case {
    const char* name;
    const char* kind;
    error_t expected;
  };
  // Only a null kind means a user form; an empty kind is refused, and so is "colour" in lower
  // case. The last case shows that a valid pair still works after the refusals.
  const Case cases[] = {
      {"Entry", "URL", ERR_FORM_NAME_EXISTS}, {"Pick", nullptr, ERR_FORM_NAME_EXISTS},
      {"", nullptr, ERR_ILLEGAL_FORM_NAME},   {"New", "colour", ERR_ILLEGAL_FORM_NAME},
      {"New", "", ERR_ILLEGAL_FORM_NAME},     {"Files", "FILE_SAVE", ERR_NONE},
  };
  for (const Case& c : cases) {
    CObject* form = reinterpret_cast<CObject*>(1);
    EXPECT_EQ(definition.CreateForm(c.name, c.kind, form), c.expected) << c.name;
    EXPECT_EQ(form != nullptr, c.expected == ERR_NONE) << c.name;
  }
  // Entry is the one user form; Pick and Files are the standard forms. The refused cases added
  // nothing.
  EXPECT_EQ(model.GetUserForms().GetCount(), 1);
  EXPECT_EQ(model.GetStandardForms().GetCount(), 2);
}

// Builds Tabs > First > Name with Ok beside Tabs, then checks each level of the tree.
TEST_F(MetaModelDefinitionFormsTest, ItemsGoUnderTheFormOrANamedContainer) {
  FakeFormItem* form = Form("Entry");
  FakeFormItem* canvas = Item(form, "Tabs", "CANVAS");
  FakeFormItem* sheet = Item(form, "First", "SHEET", "Tabs");
  FakeFormItem* field = Item(form, "Name", "ENTRY", "First");
  // An empty parent name is the form itself.
  FakeFormItem* ok = Item(form, "Ok", "BUTTON", "");
  // Only Tabs and Ok are direct children; First and Name sit deeper.
  ASSERT_EQ(form->children.size(), 2u);
  EXPECT_EQ(form->children[0].get(), canvas);
  EXPECT_EQ(form->children[1].get(), ok);
  EXPECT_EQ(canvas->children[0].get(), sheet);
  EXPECT_EQ(sheet->children[0].get(), field);
  EXPECT_EQ(field->kind, FORM_ITEM_ENTRY);
  // The form is found from an item three levels down, so the lookup is not limited to direct
  // children.
  EXPECT_EQ(definition.FindFormOfItem(field), form);
}

// Most rows break several rules at once, and the expected error shows which check comes first:
// form, parent, empty name, duplicate name, kind, and last the place of a sheet.
TEST_F(MetaModelDefinitionFormsTest, ItemRefusalsComeInTheirOrder) {
  FakeFormItem* form = Form("Entry");
  Item(form, "Tabs", "CANVAS");
  Item(form, "Name", "ENTRY");
  CObject* dialog = nullptr;
  ASSERT_EQ(definition.CreateForm("Pick", "LIST", dialog), ERR_NONE);
  struct Case {
    void* form;
    const char* name;
    const char* kind;
    const char* parent;
    error_t expected;
  };
  // "Name" sits directly in the form, yet it is refused under Tabs as well: names are unique in
  // the whole form, not per container. The rows for "x" come before the one that succeeds, since
  // after it the name would be taken.
  const Case cases[] = {
      {dialog, "x", "ENTRY", nullptr, ERR_ILLEGAL_DEFINITION_FORM_ID},
      {nullptr, "x", "ENTRY", nullptr, ERR_ILLEGAL_DEFINITION_FORM_ID},
      {form, "", "bogus", "Nowhere", ERR_INVALID_PARENT_ITEM},
      {form, "", "bogus", "Name", ERR_INVALID_PARENT_ITEM},
      {form, "", "bogus", nullptr, ERR_ILLEGAL_ITEM_NAME},
      {form, "Name", "bogus", "Tabs", ERR_ITEM_NAME_EXISTS},
      {form, "x", "bogus", nullptr, ERR_ILLEGAL_TYPE_NAME},
      {form, "x", "entry", nullptr, ERR_ILLEGAL_TYPE_NAME},
      // A sheet goes only into a canvas.
      {form, "x", "SHEET", nullptr, ERR_INVALID_PARENT_ITEM},
      {form, "x", "SHEET", "Tabs", ERR_NONE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TryItem(c.form, c.name, c.kind, c.parent), c.expected) << c.name << c.kind;
  }
}

// Box is item 1 and the loop adds 1023 more, which makes 1024. Odd numbers go into Box (512) and
// even ones into the form (511), so 1 + 512 + 511 reaches the limit.
TEST_F(MetaModelDefinitionFormsTest, AFormHoldsAtMost1024Items) {
  FakeFormItem* form = Form("Big");
  // Containers count with their children.
  Item(form, "Box", "CANVAS");
  // Starts at 1 because Box already counts as one item.
  for (int i = 1; i < kMaxFormItems; ++i) {
    const std::string name = "Item" + std::to_string(i);
    ASSERT_EQ(TryItem(form, name.c_str(), "STATIC", i % 2 ? "Box" : nullptr), ERR_NONE) << i;
  }
  // Refused at both levels: the limit applies to the whole form, not to each container.
  EXPECT_EQ(TryItem(form, "Last", "STATIC", nullptr), ERR_MAXIMUM_ITEMS);
  EXPECT_EQ(TryItem(form, "Last", "STATIC", "Box"), ERR_MAXIMUM_ITEMS);
}

// Uses three handles throughout: a user form, an item in it and a standard form. Each operation
// has to accept its own sort and refuse the others.
TEST_F(MetaModelDefinitionFormsTest, GeometryAndPropertiesReachOnlyItemsOfUserForms) {
  FakeFormItem* form = Form("Entry");
  FakeFormItem* field = Item(form, "Name", "ENTRY");
  CObject* dialog = nullptr;
  ASSERT_EQ(definition.CreateForm("Pick", "FONT", dialog), ERR_NONE);
  ASSERT_EQ(definition.SetItemGeometry(field, 10, 20, 100, 30), ERR_NONE);
  // Right edge 10 + 100 and bottom edge 20 + 30, as the fake stores edges.
  EXPECT_EQ(field->box[2], 110);
  EXPECT_EQ(field->box[3], 50);
  ASSERT_EQ(definition.SetFormGeometry(form, 1, 2, 300, 200), ERR_NONE);
  EXPECT_EQ(form->box[2], 301);
  // A form is not an item of itself, although the fake uses the same class for both.
  EXPECT_EQ(definition.SetItemGeometry(form, 0, 0, 1, 1), ERR_INVALID_ITEM_ID);
  EXPECT_EQ(definition.SetItemGeometry(dialog, 0, 0, 1, 1), ERR_INVALID_ITEM_ID);
  EXPECT_EQ(definition.SetFormGeometry(field, 0, 0, 1, 1), ERR_ILLEGAL_DEFINITION_FORM_ID);
  EXPECT_EQ(definition.SetFormGeometry(dialog, 0, 0, 1, 1), ERR_ILLEGAL_DEFINITION_FORM_ID);

  EXPECT_EQ(definition.ItemProperty(field, "Text", Text("Name:"), nullptr), ERR_NONE);
  EXPECT_EQ(field->text, "Name:");
  // A wrong value type and an unknown name give the same error, because the item layer answers
  // with a plain false for both.
  EXPECT_EQ(definition.ItemProperty(field, "Text", Integer(1), nullptr),
            ERR_INVALID_PROPERTY_VALUE);
  EXPECT_EQ(definition.ItemProperty(field, "Nothing", Text("x"), nullptr),
            ERR_INVALID_PROPERTY_VALUE);
  EXPECT_EQ(definition.ItemProperty(dialog, "Text", Text("x"), nullptr), ERR_INVALID_ITEM_ID);
  // A form's properties: a user form as an item, a standard form answers for itself.
  EXPECT_EQ(definition.FormProperty(form, "Text", Text("Caption"), nullptr), ERR_NONE);
  EXPECT_EQ(form->text, "Caption");
  EXPECT_EQ(definition.FormProperty(form, "Other", Text("x"), nullptr),
            ERR_INVALID_PROPERTY_VALUE);
  EXPECT_EQ(definition.FormProperty(dialog, "OnOk", Text("ok;"), nullptr), ERR_NONE);
  EXPECT_EQ(static_cast<FakeDialogForm*>(dialog)->onOk, "ok;");
  // Unlike items, a standard form returns an error code of its own, so a wrong type and a wrong
  // name stay distinct.
  EXPECT_EQ(definition.FormProperty(dialog, "OnOk", Integer(1), nullptr),
            ERR_INVALID_PROPERTY_TYPE);
  EXPECT_EQ(definition.FormProperty(dialog, "Text", Text("x"), nullptr),
            ERR_INVALID_PROPERTY_NAME);
  EXPECT_EQ(definition.FormProperty(field, "Text", Text("x"), nullptr),
            ERR_ILLEGAL_DEFINITION_FORM_ID);
}

// For items 'c' fills the record towards the control and 'b' fills both. 'r' is a valid direction
// too, but 'f' belongs to standard forms and is refused.
TEST_F(MetaModelDefinitionFormsTest, ItemDataExchangeIsSetByDirection) {
  FakeFormItem* form = Form("Entry");
  FakeFormItem* field = Item(form, "Name", "ENTRY");
  FakeFormItem* list = Item(form, "Parts", "LISTBOX");
  CMetaType* part = Type("Part", "OBJECT");
  ASSERT_EQ(definition.SetItemDX(field, "Text", "Name", 'c', nullptr, nullptr), ERR_NONE);
  EXPECT_TRUE(field->toControl.set);
  EXPECT_FALSE(field->toObject.set);
  EXPECT_EQ(field->toControl.step, "(none)");
  // With 'b' the same path, step and element type reach both records.
  ASSERT_EQ(definition.SetItemDX(list, "Items", "Name", 'b', "child", "Part"), ERR_NONE);
  EXPECT_TRUE(list->toControl.set);
  EXPECT_TRUE(list->toObject.set);
  EXPECT_EQ(list->toObject.step, "child");
  EXPECT_EQ(list->toObject.elementType, part);
  // The direction is checked before the item, the item before the type.
  EXPECT_EQ(definition.SetItemDX(nullptr, "Text", "Name", 'f', nullptr, "Nope"),
            ERR_INVALID_DIRECTION);
  // The direction is valid here and both the item and the type are wrong, so the item is reported.
  EXPECT_EQ(definition.SetItemDX(form, "Text", "Name", 'r', nullptr, "Nope"),
            ERR_INVALID_ITEM_ID);
  EXPECT_EQ(definition.SetItemDX(field, "Text", "Name", 'r', nullptr, "Nope"),
            ERR_INVALID_META_NAME);
  // The unknown type stopped the operation before anything was recorded for 'r'.
  EXPECT_FALSE(field->toObject.set);
}

// Standard forms use 'f' where items use 'c'; 'r' fills the record towards the object. A user form
// is refused here, since its exchange goes through its items.
TEST_F(MetaModelDefinitionFormsTest, StandardFormDataExchangeIsSetByDirection) {
  FakeFormItem* form = Form("Entry");
  CObject* object = nullptr;
  ASSERT_EQ(definition.CreateForm("Pick", "FILE_OPEN", object), ERR_NONE);
  auto* dialog = static_cast<FakeDialogForm*>(object);
  ASSERT_EQ(definition.SetFormDX(dialog, "File", "Path", 'f', nullptr, nullptr), ERR_NONE);
  EXPECT_TRUE(dialog->toForm.set);
  EXPECT_FALSE(dialog->toObject.set);
  // A second call adds the other direction; the first record stays set.
  ASSERT_EQ(definition.SetFormDX(dialog, "File", "Path", 'r', nullptr, nullptr), ERR_NONE);
  EXPECT_TRUE(dialog->toObject.set);
  // Here the form is checked before the direction.
  EXPECT_EQ(definition.SetFormDX(form, "File", "Path", 'x', nullptr, nullptr),
            ERR_ILLEGAL_DEFINITION_FORM_ID);
  // 'c' is valid for items but not for a standard form.
  EXPECT_EQ(definition.SetFormDX(dialog, "File", "Path", 'c', nullptr, nullptr),
            ERR_INVALID_DIRECTION);
  EXPECT_EQ(definition.SetFormDX(dialog, "File", "Path", 'b', nullptr, "Nope"),
            ERR_INVALID_META_NAME);
}

// Builds HEADER and CONTENT at the top level, then a CONTENT inside CONTENT and a SUMMARY inside
// that.
TEST_F(MetaModelDefinitionFormsTest, BandsNestOnlyInContentBands) {
  FakeReport* report = Report("Parts");
  CObject* header = Band(report, "HEADER");
  CObject* content = Band(report, "CONTENT");
  CObject* inner = Band(report, "CONTENT", content);
  CObject* summary = Band(report, "SUMMARY", inner);
  ASSERT_EQ(report->bands.size(), 2u);
  EXPECT_EQ(static_cast<FakeBand*>(inner)->children[0].get(), summary);
  // The owner of a band is the report, however deep the band is nested, not the band around it.
  EXPECT_EQ(definition.FindBandOwner(summary), report);

  FakeReport* second = Report("Second");
  // A valid content band, but of another report, so it serves as a foreign parent below.
  CObject* elsewhere = Band(second, "CONTENT");
  struct Case {
    void* report;
    const char* kind;
    void* parent;
    error_t expected;
  };
  // The row with "bogus" and a foreign parent shows that the parent is checked before the kind. A
  // SUMMARY needs a parent band, while HEADER and FOOTER are allowed only without one. Header and
  // summary bands cannot be parents at all.
  const Case cases[] = {
      {content, "CONTENT", nullptr, ERR_ILLEGAL_REPORT_ID},
      {report, "bogus", elsewhere, ERR_ILLEGAL_BAND_ID},
      {report, "CONTENT", header, ERR_ILLEGAL_BAND_ID},
      {report, "CONTENT", summary, ERR_ILLEGAL_BAND_ID},
      {report, "bogus", nullptr, ERR_ILLEGAL_BAND_TYPE},
      {report, "SUMMARY", nullptr, ERR_ILLEGAL_BAND_TYPE},
      {report, "HEADER", content, ERR_ILLEGAL_BAND_TYPE},
      {report, "FOOTER", content, ERR_ILLEGAL_BAND_TYPE},
      {report, "FOOTER", nullptr, ERR_NONE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TryBand(c.report, c.kind, c.parent), c.expected) << c.kind;
  }
  CObject* again = nullptr;
  EXPECT_EQ(definition.CreateReport("Parts", again), ERR_ILLEGAL_REPORT_NAME);
  EXPECT_EQ(definition.CreateReport(nullptr, again), ERR_ILLEGAL_REPORT_NAME);
  EXPECT_EQ(again, nullptr);
}

// A CALC item is accepted in the summary band and refused in the content band, while DATA fits the
// content band.
TEST_F(MetaModelDefinitionFormsTest, BandItemsAndTheirProperties) {
  FakeReport* report = Report("Parts");
  CObject* content = Band(report, "CONTENT");
  CObject* summary = Band(report, "SUMMARY", content);
  CObject* item = nullptr;
  ASSERT_EQ(definition.CreateBandItem(content, "DATA", item), ERR_NONE);
  EXPECT_EQ(static_cast<FakeBandItem*>(item)->kind, BAND_ITEM_DATA);
  EXPECT_EQ(definition.FindBandItemOwner(item), content);
  CObject* total = nullptr;
  ASSERT_EQ(definition.CreateBandItem(summary, "CALC", total), ERR_NONE);

  // Non-null marker again; the check after the first refusal shows that it was cleared.
  CObject* refused = reinterpret_cast<CObject*>(1);
  // Aggregates only where a group ends.
  EXPECT_EQ(definition.CreateBandItem(content, "CALC", refused), ERR_ILLEGAL_BAND_ITEM_TYPE);
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(definition.CreateBandItem(content, "PICTURE", refused), ERR_ILLEGAL_BAND_ITEM_TYPE);
  // A report and a band item are both real handles, but neither is a band.
  EXPECT_EQ(definition.CreateBandItem(report, "DATA", refused), ERR_ILLEGAL_BAND_ID);
  EXPECT_EQ(definition.CreateBandItem(item, "DATA", refused), ERR_ILLEGAL_BAND_ID);

  EXPECT_EQ(definition.SetBandProperty(content, "Height", Integer(120)), ERR_NONE);
  EXPECT_EQ(static_cast<FakeBand*>(content)->height, 120);
  // The fake refuses a value that is not an integer, and the operation turns that into the value
  // error.
  EXPECT_EQ(definition.SetBandProperty(content, "Height", Text("x")),
            ERR_INVALID_PROPERTY_VALUE);
  EXPECT_EQ(definition.SetBandProperty(item, "Height", Integer(1)), ERR_ILLEGAL_BAND_ID);
  EXPECT_EQ(definition.SetBandItemProperty(item, "Text", Text("%D%")), ERR_NONE);
  EXPECT_EQ(static_cast<FakeBandItem*>(item)->text, "%D%");
  EXPECT_EQ(definition.SetBandItemProperty(item, "Bogus", Text("x")),
            ERR_INVALID_PROPERTY_VALUE);
  // A band passed where a band item is expected gets the item error, the mirror of the case above
  // with an item passed as a band.
  EXPECT_EQ(definition.SetBandItemProperty(content, "Text", Text("x")), ERR_INVALID_ITEM_ID);
}

TEST_F(MetaModelDefinitionFormsTest, WithoutTheFormsLayerNothingIsMadeButArgumentsAreChecked) {
  // Takes away the layers that the fixture registered. Its DefinitionLayers member puts the
  // earlier handlers back on destruction, so the null does not carry over to later tests.
  SetFormDefinitions(nullptr);
  SetReportDefinitions(nullptr);
  CObject* out = reinterpret_cast<CObject*>(1);
  EXPECT_EQ(definition.CreateForm("", nullptr, out), ERR_ILLEGAL_FORM_NAME);
  EXPECT_EQ(definition.CreateForm("F", "BOGUS", out), ERR_ILLEGAL_FORM_NAME);
  // Name and kind are valid here, so the call gets as far as making the form and fails there with
  // ERR_CREATION. The two calls before it stop at the argument checks.
  EXPECT_EQ(definition.CreateForm("F", nullptr, out), ERR_CREATION);
  EXPECT_EQ(definition.CreateForm("F", "URL", out), ERR_CREATION);
  // The marker is gone after the refusals, so the output is cleared without a layer too.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(definition.CreateFormItem(nullptr, "x", "ENTRY", nullptr, out),
            ERR_ILLEGAL_DEFINITION_FORM_ID);
  // The same order as with the layer present: the direction is reported first, and a valid one
  // leads on to the item error.
  EXPECT_EQ(definition.SetItemDX(nullptr, "p", "q", 'x', nullptr, nullptr),
            ERR_INVALID_DIRECTION);
  EXPECT_EQ(definition.SetItemDX(nullptr, "p", "q", 'c', nullptr, nullptr),
            ERR_INVALID_ITEM_ID);
  EXPECT_EQ(definition.FormProperty(nullptr, "p", Integer(1), nullptr),
            ERR_ILLEGAL_DEFINITION_FORM_ID);
  EXPECT_EQ(definition.CreateReport(nullptr, out), ERR_ILLEGAL_REPORT_NAME);
  // The null name before it is refused as an argument; a good name fails only because no report
  // can be made.
  EXPECT_EQ(definition.CreateReport("R", out), ERR_CREATION);
  EXPECT_EQ(definition.CreateBand(nullptr, "CONTENT", nullptr, out), ERR_ILLEGAL_REPORT_ID);
  EXPECT_EQ(definition.CreateBandItem(nullptr, "DATA", out), ERR_ILLEGAL_BAND_ID);
  EXPECT_EQ(definition.SetBandItemProperty(nullptr, "X", Integer(1)), ERR_INVALID_ITEM_ID);
  // Failed creations leave no empty entries behind in the meta-model's lists.
  EXPECT_TRUE(model.GetUserForms().IsEmpty());
  EXPECT_TRUE(model.GetReports().IsEmpty());
}

}  // namespace
}  // namespace zarn::testing
