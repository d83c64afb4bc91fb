// Form items' data exchange with the shown object (plain and over a collection step, both
// ways, with read-only objects passed over) and the firing of form events: triggers, failure
// boxes, handlers with their context put back after nested and failing runs.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FormFakes.h"
#include "forms/FormItem.h"
#include "model/InstanceFixture.h"
#include "model/InstanceSeams.h"
#include "platform/UserInterface.h"
#include "script/ScriptInterpreter.h"
#include "support/RecordingUserInterface.h"
#include "support/ScriptHook.h"

namespace zarn {
namespace {

using testing::FakeControl;
using testing::FakeFormDocument;
using testing::FakeFormView;
using testing::InstanceFixture;
using testing::RecordingUserInterface;
using testing::SilentScriptModel;
using testing::gScriptHook;
using testing::kScriptHook;

// A list kind: "AddList" appends an entry with its item data; every other name is the base's.
class ListItem final : public CFormItem {
 public:
  ListItem() : CFormItem(nullptr, "List", FORM_ITEM_LISTBOX) {}
  bool Property(const char* name, CScriptValue& value, const CScriptValue* value2,
                CFormNode* node, bool set) override {
    // Only a set on a live node is taken. Other names go to the base class, so "Text" reaches the
    // control and "Nope" is refused.
    if (std::string_view(name) == "AddList" && node != nullptr && set) {
      entries.emplace_back(value.GetString(), value2 != nullptr ? value2->GetOid() : nullptr);
      return true;
    }
    return CFormItem::Property(name, value, value2, node, set);
  }
  std::vector<std::pair<std::string, void*>> entries;
};

class FormExchangeTest : public InstanceFixture {
 protected:
  // The event interpreter is a global setting. The old one is kept so that the destructor can put
  // it back before this fixture's interpreter is gone.
  FormExchangeTest() : previousInterpreter_(SetEventInterpreter(&interpreter)) {
    CScriptProgram& program = model.GetScriptProgram();
    interpreter.DefinePredefinedSymbols(program);
    program.SetModel(&silent_);
    // The script has an empty body and serves to declare the globals. Handlers store what they see
    // in them, and tests read them after the handler has returned.
    EXPECT_EQ(interpreter.RunScript("VAR OID seenThis, seenRoot, seenAbs, innerThis;\n"
                                    "INTEGER runs;\nBEGIN\nEND;\n",
                                    "globals", program, true),
              0);
    // This gives scripts a way back into the test: a handler that calls close_project() runs
    // whatever gScriptHook holds.
    EXPECT_TRUE(interpreter.RegisterBuiltins(kScriptHook));
    object = Add(thingType, project.get());
    // The elements are children of the object. The object is named "Ann" and the elements "e0",
    // "e1" and "e2", so a value tells where it was read.
    for (CInstance*& element : elements) element = Add(thingType, object);
    document.properties[{object, "name"}] = "Ann";
    for (int i = 0; i < 3; ++i)
      document.properties[{elements[i], "name"}] = "e" + std::to_string(i);
    // This is the only step the document is given, in this order; another name, such as "sibling",
    // is an unknown relation.
    document.steps["child"] = {elements[0], elements[1], elements[2]};
  }
  ~FormExchangeTest() override {
    // The hook is global and may hold references to a test's locals, so it must not stay set for
    // the next test.
    gScriptHook = nullptr;
    SetEventInterpreter(previousInterpreter_);
  }

  CScriptValue Global(const char* name) {
    CScriptValue value;
    // The name is evaluated as an expression in the model's own program, where the constructor
    // declared the globals.
    EXPECT_EQ(interpreter.EvaluateText(name, model.GetScriptProgram(), value), ERR_NONE) << name;
    return value;
  }
  void SetTrigger(CFormItem& target, const char* property, const char* event) {
    CScriptValue value;
    value.SetString(event);
    // The null node makes this a set on the definition, which is where triggers are kept.
    ASSERT_TRUE(target.Property(property, value, nullptr, nullptr, true));
  }
  // Indexing the map adds an empty name when there is none, so calling this for an instance whose
  // name was erased makes the property exist again.
  std::string Property(CInstance* instance) { return document.properties[{instance, "name"}]; }
  // Caller values of absolute_root, this and root that every handler must put back.
  void SetSentinels() {
    // Only the addresses matter: three different pointers that equal no instance or view, so a
    // context left over from a handler cannot pass for the caller's.
    ASSERT_EQ(interpreter.SetContextVariables(model.GetScriptProgram(), &sentinels_[0],
                                              &sentinels_[1], &sentinels_[2]),
              ERR_NONE);
  }
  void ExpectSentinelsBack() {
    void* context[3] = {};
    ASSERT_EQ(interpreter.GetContextVariables(model.GetScriptProgram(), context[0], context[1],
                                              context[2]),
              ERR_NONE);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(context[i], &sentinels_[i]) << i;
  }

  RecordingUserInterface ui;
  CScriptInterpreter interpreter;
  FakeFormDocument document;
  FakeFormView view;
  // The control has the view as its parent, and the node below joins the item to this control.
  // Those addresses are the reason the members stand in this order.
  FakeControl control{&view};
  ListItem item;
  CFormNode node{&item, &control};
  CInstance* object = nullptr;
  CInstance* elements[3] = {};

 private:
  CScriptInterpreter* previousInterpreter_;
  SilentScriptModel silent_;
  int sentinels_[3] = {};
};

// --- To the form ----------------------------------------------------------------------------

TEST_F(FormExchangeTest, ToTheFormSetsTheItemPropertyWithTheObjectAsItemData) {
  // The arguments are the item's property, the path read on the object, the collection step and
  // the type that filters the step. A null step means the object itself.
  ASSERT_TRUE(item.SetToDX("AddList", "name", nullptr, nullptr));
  EXPECT_EQ(item.ExchangeData(&view, object, node, true), ERR_NONE);
  // The object goes along as item data, which ties the list entry to the instance it shows.
  EXPECT_EQ(item.entries, (std::vector<std::pair<std::string, void*>>{{"Ann", object}}));
  EXPECT_EQ(document.views, (std::vector<IDocumentView*>{&view}));

  ASSERT_TRUE(item.SetToDX("Text", "name", nullptr, nullptr));
  EXPECT_EQ(item.ExchangeData(&view, object, node, true), ERR_NONE);
  EXPECT_EQ(control.text, "Ann");
}

TEST_F(FormExchangeTest, ACollectionStepSetsTheItemPropertyOncePerElement) {
  ASSERT_TRUE(item.SetToDX("AddList", "name", "child", thingType));
  EXPECT_EQ(item.ExchangeData(&view, object, node, true), ERR_NONE);
  EXPECT_EQ(item.entries, (std::vector<std::pair<std::string, void*>>{
                              {"e0", elements[0]}, {"e1", elements[1]}, {"e2", elements[2]}}));
  // The type from the specification reaches the document as the iterator's filter. The one
  // iterator made for the walk is deleted again, leaving none alive.
  EXPECT_EQ(document.filters, (std::vector<CMetaType*>{thingType}));
  EXPECT_EQ(document.deletedIterators, 1);
  EXPECT_EQ(document.liveIterators, 0);
}

TEST_F(FormExchangeTest, TheFirstErrorEndsTheWalkAndTheIteratorStillGoes) {
  // The second of three elements now has no name. "e0" is already in the list when the walk stops
  // and is not taken out again, and "e2" is never reached, so one entry remains.
  document.properties.erase({elements[1], "name"});
  ASSERT_TRUE(item.SetToDX("AddList", "name", "child", nullptr));
  EXPECT_EQ(item.ExchangeData(&view, object, node, true), ERR_INVALID_PROPERTY_NAME);
  EXPECT_EQ(item.entries.size(), 1u);
  EXPECT_EQ(document.liveIterators, 0);

  // A property that the kind does not take fails the exchange with 176.
  ASSERT_TRUE(item.SetToDX("Nope", "name", "child", nullptr));
  EXPECT_EQ(item.ExchangeData(&view, object, node, true), ERR_INVALID_PROPERTY_VALUE);
  EXPECT_EQ(document.liveIterators, 0);

  ASSERT_TRUE(item.SetToDX("AddList", "name", "sibling", nullptr));
  EXPECT_EQ(item.ExchangeData(&view, object, node, true), ERR_UNKNOWN_REL_NAME);
  // An unknown step fails before there is an iterator, so the count stays at the two from the
  // walks above.
  EXPECT_EQ(document.deletedIterators, 2);
}

TEST_F(FormExchangeTest, WithoutASpecificationOrADocumentNothingIsAsked) {
  // A new item has no specification in either direction. That is no error, and the document is not
  // even looked up.
  EXPECT_EQ(item.ExchangeData(&view, object, node, true), ERR_NONE);
  EXPECT_EQ(item.ExchangeData(&view, object, node, false), ERR_NONE);
  EXPECT_TRUE(document.log.empty());

  ASSERT_TRUE(item.SetToDX("Text", "name", nullptr, nullptr));
  // The finder is global, so it is put back straight after the one call that must fail without it.
  // The null object further down is then refused although a document can be found.
  const FormDocumentFinder finder = SetFormDocumentFinder(nullptr);
  EXPECT_EQ(item.ExchangeData(&view, object, node, true), ERR_ILLEGAL_INSTANCE);
  SetFormDocumentFinder(finder);
  EXPECT_EQ(item.ExchangeData(&view, nullptr, node, true), ERR_ILLEGAL_INSTANCE);
  EXPECT_TRUE(document.log.empty());
}

// --- To the repository ----------------------------------------------------------------------

TEST_F(FormExchangeTest, ToTheRepositoryWritesTheControlsValueAndTellsTheDocument) {
  control.text = "Bob";
  ASSERT_TRUE(item.SetFromDX("Text", "name", nullptr, nullptr));
  EXPECT_EQ(item.ExchangeData(&view, object, node, false), ERR_NONE);
  EXPECT_EQ(Property(object), "Bob");
  // The document gets the view together with the changed object, so it can tell which view the
  // change came from.
  EXPECT_EQ(document.notified,
            (std::vector<std::pair<CInstance*, IDocumentView*>>{{object, &view}}));
}

TEST_F(FormExchangeTest, AWriteIntoAReadOnlyObjectIsPassedOverInSilence) {
  control.text = "Bob";
  // The object and its middle element are both closed to writing. In the second exchange the
  // object's own state does not count, because the writes go to the elements: the first and third
  // take "Bob", the second keeps "e1", and the result is still ERR_NONE.
  document.readOnly = {object, elements[1]};
  ASSERT_TRUE(item.SetFromDX("Text", "name", nullptr, nullptr));
  EXPECT_EQ(item.ExchangeData(&view, object, node, false), ERR_NONE);
  EXPECT_EQ(Property(object), "Ann");
  EXPECT_TRUE(document.notified.empty());

  ASSERT_TRUE(item.SetFromDX("Text", "name", "child", nullptr));
  EXPECT_EQ(item.ExchangeData(&view, object, node, false), ERR_NONE);
  EXPECT_EQ(Property(elements[0]), "Bob");
  EXPECT_EQ(Property(elements[1]), "e1");
  EXPECT_EQ(Property(elements[2]), "Bob");
  EXPECT_EQ(document.notified, (std::vector<std::pair<CInstance*, IDocumentView*>>{
                                   {elements[0], &view}, {elements[2], &view}}));

  // Through the event too: no box.
  document.readOnly = {object};
  ASSERT_TRUE(item.SetFromDX("Text", "name", nullptr, nullptr));
  // DELETE is the default trigger for writing back, so this event attempts the same write without
  // any trigger being set.
  item.FireEvent(FORM_EVENT_DELETE, object, true, node);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(Property(object), "Ann");
}

TEST_F(FormExchangeTest, AnotherWriteErrorEndsTheWalkOverTheElements) {
  control.text = "Bob";
  // Unlike a read-only element, this one ends the walk: the first element already has "Bob" and
  // keeps it, the third still reads "e2", and the caller gets the error.
  document.failingWrites[elements[1]] = ERR_PROPERTY_OF_NON_OBJECT;
  ASSERT_TRUE(item.SetFromDX("Text", "name", "child", nullptr));
  EXPECT_EQ(item.ExchangeData(&view, object, node, false), ERR_PROPERTY_OF_NON_OBJECT);
  EXPECT_EQ(Property(elements[0]), "Bob");
  EXPECT_EQ(Property(elements[2]), "e2");
  EXPECT_EQ(document.liveIterators, 0);
}

// --- Events ---------------------------------------------------------------------------------

TEST_F(FormExchangeTest, BothTriggersOnClickReadTheObjectThenWriteTheControlBack) {
  SetTrigger(item, "ToDX", "CLICK");
  SetTrigger(item, "FromDX", "CLICK");
  ASSERT_TRUE(item.SetToDX("Text", "name", nullptr, nullptr));
  ASSERT_TRUE(item.SetFromDX("Text", "name", nullptr, nullptr));
  // No handler: false, but the exchange is done.
  EXPECT_FALSE(item.FireEvent(FORM_EVENT_CLICK, object, true, node));
  // The order matters when both triggers share an event. The object's value replaces the control's
  // text first, so what is written back is the value just read and not what stood in the control
  // before.
  EXPECT_EQ(document.log,
            (std::vector<std::string>{"read name", "set Text", "get Text", "write name"}));
  EXPECT_EQ(document.notified.size(), 1u);
  EXPECT_TRUE(ui.boxes.empty());

  document.log.clear();
  // Moving the triggers to CLICK took them off their default events, so UPDATE copies nothing. The
  // CLICK after it has the exchange turned off by its third argument.
  EXPECT_FALSE(item.FireEvent(FORM_EVENT_UPDATE, object, true, node));
  EXPECT_FALSE(item.FireEvent(FORM_EVENT_CLICK, object, false, node));
  EXPECT_TRUE(document.log.empty());
}

// A form closed before its controls were filled (by its own OnCreate, say) holds the items'
// initial texts: an item that should have shown the object's value writes nothing back.
TEST_F(FormExchangeTest, AnItemExchangingBothWaysWritesBackOnlyOnceItsControlHeldTheValue) {
  // What happens before the DELETE event: nothing at all, an UPDATE whose copy fails, or an UPDATE
  // that copies and is followed by typing into the control.
  enum Before { kNothing, kFailedCopy, kCopyThenTyped };
  struct Case {
    const char* label;
    const char* toPath;     // null: no ToDX
    const char* toTrigger;  // ToDX trigger
    Before before;
    const char* written;  // the object's name after DELETE
  };
  // "List" is the control's initial text and "Ann" the object's own name. A result of "Ann" means
  // that the write was held back, "Bob" that the typed text went through, and "List" that nothing
  // had to be shown first, either because there is no ToDX or because its trigger is NONE.
  const Case cases[] = {
      {"both ways, closed at once", "name", "UPDATE", kNothing, "Ann"},
      {"both ways, the copy to the form failed", "missing", "UPDATE", kFailedCopy, "Ann"},
      {"both ways, copied and typed over", "name", "UPDATE", kCopyThenTyped, "Bob"},
      {"from the form only", nullptr, "UPDATE", kNothing, "List"},
      {"never to the form", "name", "NONE", kNothing, "List"},
  };
  for (const Case& c : cases) {
    document.properties[{object, "name"}] = "Ann";
    control.text = "List";
    // The node remembers whether its control has received a value, so each case needs a node of
    // its own.
    ListItem caseItem;
    CFormNode caseNode(&caseItem, &control);
    SetTrigger(caseItem, "ToDX", c.toTrigger);
    if (c.toPath != nullptr) ASSERT_TRUE(caseItem.SetToDX("Text", c.toPath, nullptr, nullptr));
    ASSERT_TRUE(caseItem.SetFromDX("Text", "name", nullptr, nullptr));
    // Only the copy to the form hangs on UPDATE here; writing back keeps its default of DELETE and
    // waits for the event below.
    if (c.before != kNothing) caseItem.FireEvent(FORM_EVENT_UPDATE, object, true, caseNode);
    if (c.before == kCopyThenTyped) {
      EXPECT_EQ(control.text, "Ann") << c.label;
      control.text = "Bob";
    }
    caseItem.FireEvent(FORM_EVENT_DELETE, object, true, caseNode);
    EXPECT_EQ(Property(object), c.written) << c.label;
    // The single box comes from the failed copy. The write that is held back on DELETE adds none.
    EXPECT_EQ(ui.boxes.size(), c.before == kFailedCopy ? 1u : 0u) << c.label;
    ui.boxes.clear();
  }
}

TEST_F(FormExchangeTest, ToDXNoneNeverCopiesTheObjectIntoTheControl) {
  SetTrigger(item, "ToDX", "NONE");
  ASSERT_TRUE(item.SetToDX("Text", "name", nullptr, nullptr));
  // The loop runs up to and including FORM_EVENT_NONE: firing that value must not count as a match
  // for a trigger of NONE.
  for (int event = 0; event <= FORM_EVENT_NONE; ++event) item.FireEvent(event, object, true, node);
  EXPECT_EQ(control.text, "");
  for (const std::string& line : document.log) EXPECT_NE(line, "read name");
}

TEST_F(FormExchangeTest, TheFormWindowItselfExchangesNothing) {
  CFormItem window(nullptr, "Form", FORM_ITEM_WINDOW);
  CFormNode root(&window, &view);
  ASSERT_TRUE(window.SetToDX("Text", "name", nullptr, nullptr));
  // UPDATE is the default trigger for the copy to the form, so an item of another kind would read
  // the name here.
  window.FireEvent(FORM_EVENT_UPDATE, object, true, root);
  EXPECT_TRUE(document.log.empty());
}

TEST_F(FormExchangeTest, AFailedExchangeIsShownAndTheHandlerStillRuns) {
  SetTrigger(item, "FromDX", "UPDATE");
  // Both directions are made to fail in the same event, each with its own error, so the boxes can
  // be told apart and their order checked.
  ASSERT_TRUE(item.SetToDX("Nope", "name", nullptr, nullptr));
  ASSERT_TRUE(item.SetFromDX("Text", "missing.name", nullptr, nullptr));
  document.failingWrites[object] = ERR_PROPERTY_OF_NON_OBJECT;
  ASSERT_TRUE(item.SetHandler(FORM_EVENT_UPDATE, "runs := runs + 1;"));
  // An earlier copy filled the control, so it is written back although this one fails.
  node.SetReceivedValue(true);
  EXPECT_TRUE(item.FireEvent(FORM_EVENT_UPDATE, object, true, node));
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].text, std::string("Data eXchange to form failed\n") +
                                  GetErrorText(ERR_INVALID_PROPERTY_VALUE));
  EXPECT_EQ(ui.boxes[1].text, std::string("Data eXchange to repository failed\n") +
                                  GetErrorText(ERR_PROPERTY_OF_NON_OBJECT));
  // The style also carries the buttons, so the icon bits are masked out before comparing.
  EXPECT_EQ(ui.boxes[0].style & MB_ICONMASK, MB_ICONSTOP);
  EXPECT_EQ(Global("runs").GetInteger(), 1);
}

TEST_F(FormExchangeTest, AHandlerSeesTheObjectTheFormViewAndTheObjectsHome) {
  SetSentinels();
  // The handler must save its context in globals, since the caller's values are back in place by
  // the time FireEvent returns.
  ASSERT_TRUE(item.SetHandler(FORM_EVENT_CLICK,
                              "seenThis := this; seenRoot := root; seenAbs := absolute_root;"));
  EXPECT_TRUE(item.FireEvent(FORM_EVENT_CLICK, object, true, node));
  EXPECT_EQ(Global("seenThis").GetOid(), object);
  // An OID is an untyped pointer. The cast picks the IDocumentView part of the view, whose address
  // may differ from that of the whole object.
  EXPECT_EQ(Global("seenRoot").GetOid(), static_cast<IDocumentView*>(&view));
  EXPECT_EQ(Global("seenAbs").GetOid(), object->GetHomeDocument());
  ExpectSentinelsBack();
}

TEST_F(FormExchangeTest, TheContextComesBackAfterNestedAndFailingHandlers) {
  SetSentinels();
  FakeControl innerControl(&view);
  CFormItem inner(nullptr, "Inner", FORM_ITEM_BUTTON);
  CFormNode innerNode(&inner, &innerControl);
  // The inner handler fails after it has seen its object.
  ASSERT_TRUE(inner.SetHandler(FORM_EVENT_CLICK, "innerThis := this; runs := 1 / 0;"));
  // The outer handler's close_project() lands here, so the inner event fires in the middle of the
  // outer run. The outer handler reads this only afterwards, which shows whether the nested run
  // put it back.
  gScriptHook = [&] { inner.FireEvent(FORM_EVENT_CLICK, elements[2], false, innerNode); };
  ASSERT_TRUE(item.SetHandler(FORM_EVENT_CLICK, "close_project(); seenThis := this;"));
  EXPECT_TRUE(item.FireEvent(FORM_EVENT_CLICK, object, false, node));
  EXPECT_EQ(Global("innerThis").GetOid(), elements[2]);
  // The outer handler goes on with its own object.
  EXPECT_EQ(Global("seenThis").GetOid(), object);
  EXPECT_FALSE(ui.boxes.empty());
  ExpectSentinelsBack();
}

TEST_F(FormExchangeTest, TheFormViewIsTheWindowsOwnOrItsParents) {
  // The grid sits two levels below the view, with a frame between them, while orphan's parent is a
  // plain control with no view above it.
  FakeControl frame(&view);
  FakeControl grid(&frame);
  FakeControl stray;
  FakeControl orphan(&stray);
  CFormItem window(nullptr, "Form", FORM_ITEM_WINDOW);
  CFormItem gridItem(nullptr, "Grid", FORM_ITEM_GRID);
  struct Case {
    const char* label;
    CFormItem* item;
    IControlWindow* control;
    IDocumentView* view;
  };
  // The item's kind decides how far to look: a form window is the view itself, a leaf takes its
  // parent, and a grid takes the parent of its frame. Without a control, or when that parent is no
  // form view, the answer is null.
  const Case cases[] = {
      {"form window", &window, &view, &view},
      {"leaf", &item, &control, &view},
      {"grid in its frame", &gridItem, &grid, &view},
      {"leaf without a control", &item, nullptr, nullptr},
      {"leaf outside a form view", &item, &orphan, nullptr},
  };
  for (const Case& c : cases) {
    CFormNode caseNode(c.item, c.control);
    EXPECT_EQ(c.item->FindFormView(caseNode), c.view) << c.label;
  }
}

}  // namespace
}  // namespace zarn
