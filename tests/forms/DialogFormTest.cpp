// Standard dialog forms over faked dialogs: the property tables at definition and while a
// dialog runs, the FONT dialog's start, data exchange both ways, the handlers, a nested Show,
// the FILE_SAVE folder mode and the LIST selection.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FormFakes.h"
#include "forms/DialogForm.h"
#include "forms/FormDefinitions.h"
#include "model/InstanceFixture.h"
#include "model/InstanceSeams.h"
#include "platform/ScreenScale.h"
#include "script/ScriptInterpreter.h"
#include "support/RecordingUserInterface.h"
#include "support/ScriptHook.h"
#include "support/ScriptValues.h"
#include "support/ScriptedOpenDialog.h"

namespace zarn {
namespace {

using testing::FakeDialogs;
using testing::FakeFormDocument;
using testing::InstanceFixture;
using testing::RecordingUserInterface;
using testing::ScriptedOpenDialog;
using testing::ScriptedSaveDialog;
using testing::SilentScriptModel;

CScriptValue Integer(int number) {
  CScriptValue value;
  value.SetInteger(number);
  return value;
}
CScriptValue Text(const char* text) {
  CScriptValue value;
  value.SetString(text);
  return value;
}

// Every test starts with one shown object, stored name "Ann", and three elements named "e0", "e1"
// and "e2" that the step "child" yields in that order. Forms reach the interpreter through a
// process-wide setting instead of a parameter, so the fixture swaps its own in and puts the
// earlier one back.
class DialogFormTest : public InstanceFixture {
 protected:
  // The address of `interpreter` may be handed out here because that member is declared before
  // `previousInterpreter_` and is already constructed.
  DialogFormTest() : previousInterpreter_(SetEventInterpreter(&interpreter)) {
    CScriptProgram& program = model.GetScriptProgram();
    interpreter.DefinePredefinedSymbols(program);
    program.SetModel(&silent_);
    // The script has an empty body and only declares the globals that the handler scripts assign.
    // It runs after the predefined symbols are defined in the same program, and `Global` reads the
    // variables back from there.
    EXPECT_EQ(interpreter.RunScript("VAR OID seenThis, seenRoot;\nINTEGER runs;\nBEGIN\nEND;\n",
                                    "globals", program, true),
              0);
    object = Add(thingType, project.get());
    // The loop variable is a reference to the pointer, so the new instances land in the member
    // array.
    for (CInstance*& element : elements) element = Add(thingType, object);
    document.properties[{object, "name"}] = "Ann";
    for (int i = 0; i < 3; ++i)
      document.properties[{elements[i], "name"}] = "e" + std::to_string(i);
    document.steps["child"] = {elements[0], elements[1], elements[2]};
  }
  // The body of the destructor runs before the members are destroyed, so the global setting stops
  // pointing at `interpreter` while that object still exists.
  ~DialogFormTest() override { SetEventInterpreter(previousInterpreter_); }

  // A definition-time setting, as form_property makes it.
  error_t Define(CDialogForm& form, const char* name, const CScriptValue& value) {
    return FormItemDefinitions().SetDialogFormProperty(form, name, value, nullptr);
  }
  std::string Stored(CInstance* instance) { return document.properties[{instance, "name"}]; }
  // Evaluates the variable's name as script text in the program the constructor filled. A failed
  // evaluation marks the test as failed but does not stop it.
  CScriptValue Global(const char* name) {
    CScriptValue value;
    EXPECT_EQ(interpreter.EvaluateText(name, model.GetScriptProgram(), value), ERR_NONE) << name;
    return value;
  }

  RecordingUserInterface ui;
  CScriptInterpreter interpreter;
  FakeFormDocument document;
  // The fake records what each dialog started with, then calls the matching hook, in which a test
  // plays the user. `answer` tells whether the dialog is confirmed or cancelled.
  FakeDialogs dialogs;
  CInstance* object = nullptr;
  CInstance* elements[3] = {};

 private:
  CScriptInterpreter* previousInterpreter_;
  SilentScriptModel silent_;
};

// --- Property tables ------------------------------------------------------------------------

TEST_F(DialogFormTest, PropertiesAnswerByNameTypeAndWhetherADialogRuns) {
  // One value is tried twice on a fresh form: `atDefinition` is the result of setting it before
  // any dialog exists, `whileRunning` the result of setting it with the dialog open.
  struct Case {
    standard_form_kind_t kind;
    const char* name;
    CScriptValue value;
    error_t atDefinition;
    error_t whileRunning;
  };
  // The two results differ where a name is known in one phase only or checked in one only.
  // OnCreate is taken at definition but is an unknown name while running, and an INTEGER for "Url"
  // is refused only once the dialog runs. Names are case-sensitive, so "colour" fails where
  // "Colour" works.
  const Case cases[] = {
      {STANDARD_FORM_COLOUR, "Colour", Integer(255), ERR_NONE, ERR_NONE},
      {STANDARD_FORM_COLOUR, "Colour", Text("red"), ERR_INVALID_PROPERTY_TYPE,
       ERR_INVALID_PROPERTY_TYPE},
      {STANDARD_FORM_COLOUR, "colour", Integer(1), ERR_INVALID_PROPERTY_NAME,
       ERR_INVALID_PROPERTY_NAME},
      {STANDARD_FORM_COLOUR, "OnCreate", Text("x := 1;"), ERR_NONE, ERR_INVALID_PROPERTY_NAME},
      {STANDARD_FORM_COLOUR, "OnOk", Integer(1), ERR_INVALID_PROPERTY_TYPE,
       ERR_INVALID_PROPERTY_NAME},
      // FONT's wrong types of "Size" and "Colour" are 177, of the flags 179.
      {STANDARD_FORM_FONT, "Size", Text("14"), ERR_INVALID_PROPERTY_NAME,
       ERR_INVALID_PROPERTY_NAME},
      {STANDARD_FORM_FONT, "Color", Text("red"), ERR_INVALID_PROPERTY_NAME,
       ERR_INVALID_PROPERTY_NAME},
      {STANDARD_FORM_FONT, "Italic", Text("yes"), ERR_INVALID_PROPERTY_TYPE,
       ERR_INVALID_PROPERTY_TYPE},
      {STANDARD_FORM_FONT, "Font", Integer(3), ERR_NONE, ERR_NONE},
      {STANDARD_FORM_FILE_OPEN, "Path", Text("/tmp"), ERR_INVALID_PROPERTY_NAME,
       ERR_INVALID_PROPERTY_NAME},
      {STANDARD_FORM_FILE_OPEN, "Filter", Integer(1), ERR_INVALID_PROPERTY_TYPE,
       ERR_INVALID_PROPERTY_TYPE},
      {STANDARD_FORM_FILE_SAVE, "DirOnly", Text("1"), ERR_INVALID_PROPERTY_TYPE,
       ERR_INVALID_PROPERTY_TYPE},
      {STANDARD_FORM_URL, "Url", Integer(1), ERR_NONE, ERR_INVALID_PROPERTY_TYPE},
      {STANDARD_FORM_LIST, "Prompt", Integer(1), ERR_NONE, ERR_NONE},
      {STANDARD_FORM_LIST, "Title", Text("x"), ERR_INVALID_PROPERTY_NAME,
       ERR_INVALID_PROPERTY_NAME},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CDialogForm> form = CreateDialogForm(c.kind, "F");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Define(*form, c.name, c.value), c.atDefinition) << c.kind << " " << c.name;
    // LIST rows are checked at definition only; their `whileRunning` column is not compared.
    if (c.kind == STANDARD_FORM_LIST) continue;
    // While the dialog runs, as set_form_property reaches it.
    error_t running = ERR_NONE;
    // The table row is const and the access function takes a value it can write to, hence the
    // copy. The last argument selects the direction: true sets the property, false reads it.
    const auto probe = [&] {
      CScriptValue value = c.value;
      running = AccessDialogFormProperty(*form, c.name, value, nullptr, true);
    };
    // The hooks are set again for each row because they refer to `form` and `running`, which live
    // for one pass of the loop. Only the hook of the dialog that the form opens is called.
    dialogs.onColour = [&](CColourDialog&) { probe(); };
    dialogs.onFont = [&](CFontDialog&) { probe(); };
    dialogs.onUrl = [&](CUrlDialog&) { probe(); };
    if (c.kind == STANDARD_FORM_FILE_OPEN || c.kind == STANDARD_FORM_FILE_SAVE) {
      // The file dialogs are the platform's: their state is given to the form directly.
      CFolderDialog fileDialog(false, "", "", "");
      CScriptValue value = c.value;
      running = form->Property(c.name, value, nullptr, &fileDialog, true);
    } else {
      // Show returns after the dialog has closed, so the hook has already stored its result in
      // `running` when the comparison below is made.
      form->Show(object);
    }
    EXPECT_EQ(running, c.whileRunning) << c.kind << " " << c.name << " running";
  }
  // Without a running dialog the document's property access finds no form to reach.
  std::unique_ptr<CDialogForm> idle = CreateDialogForm(STANDARD_FORM_URL, "Idle");
  CScriptValue value;
  EXPECT_EQ(AccessDialogFormProperty(*idle, "Url", value, nullptr, false), ERR_ILLEGAL_FORM_VIEW);
}

TEST_F(DialogFormTest, TheFontDialogStartsFromTheDefinitionAndAnswersTheUsersChoice) {
  // The expected height depends on this resolution: 14 points * 96 / 72 = 18.67, rounded to 19.
  // The sign is negative because LOGFONT gives a character height, as opposed to a cell height,
  // that way.
  ASSERT_EQ(GetScreenScale().pixelsPerInchY, 96);
  std::unique_ptr<CDialogForm> form = CreateDialogForm(STANDARD_FORM_FONT, "Font");
  ASSERT_EQ(Define(*form, "Size", Integer(14)), ERR_NONE);
  ASSERT_EQ(Define(*form, "Bold", Integer(1)), ERR_NONE);
  ASSERT_EQ(Define(*form, "Underline", Integer(1)), ERR_NONE);
  int chosenSize = 0;
  int bold = -1;
  std::string face;
  // A failing ASSERT in here leaves only the lambda, not the test. The starting values 0, -1 and
  // the empty face then make the checks at the end fail as well.
  dialogs.onFont = [&](CFontDialog& dialog) {
    dialog.SetSize(105);  // the user picks 10.5 points
    dialog.Font().lfWeight = 400;
    CScriptValue value;
    ASSERT_EQ(AccessDialogFormProperty(*form, "Size", value, nullptr, false), ERR_NONE);
    // Size is read in whole points while the dialog counts tenths, so 105 comes back as 10.
    chosenSize = value.GetInteger();
    // Bold was defined as 1, but the read follows the open dialog: weight 400 gives 0.
    ASSERT_EQ(AccessDialogFormProperty(*form, "Bold", value, nullptr, false), ERR_NONE);
    bold = value.GetInteger();
    ASSERT_EQ(AccessDialogFormProperty(*form, "Font", value, nullptr, false), ERR_NONE);
    face = value.GetString();
  };
  form->Show(object);
  ASSERT_EQ(dialogs.startFonts.size(), 1u);
  // The font is recorded before the hook runs, so the weight is still the 700 that Bold asked for
  // and not the user's 400. Italic and the face were never defined and show the defaults.
  const LOGFONT& start = dialogs.startFonts[0];
  EXPECT_EQ(start.lfHeight, -19);
  EXPECT_EQ(start.lfWeight, 700);
  EXPECT_EQ(start.lfUnderline, 1);
  EXPECT_EQ(start.lfItalic, 0);
  EXPECT_STREQ(start.lfFaceName, "Arial");
  EXPECT_EQ(chosenSize, 10);
  EXPECT_EQ(bold, 0);
  EXPECT_EQ(face, "Arial");
}

// --- Data exchange and handlers -------------------------------------------------------------

TEST_F(DialogFormTest, ExchangeFillsTheDialogBeforeItOpensAndWritesTheChoiceBack) {
  std::unique_ptr<CDialogForm> form = CreateDialogForm(STANDARD_FORM_URL, "Url");
  // Through a collection step each element sets the URL in turn: the last one stays.
  ASSERT_TRUE(form->SetToFormDX("Url", "name", "child", nullptr));
  // With no step the target is the shown object itself, so the choice goes to "Ann" and not to the
  // elements.
  ASSERT_TRUE(form->SetToRepositoryDX("Url", "name", nullptr, nullptr));
  // The hook changes the URL after the start value was recorded, which is why `startUrls` still
  // holds "e2" while the object receives the new address.
  dialogs.onUrl = [](CUrlDialog& dialog) { dialog.SetUrl("http://example.org/"); };
  form->Show(object);
  EXPECT_EQ(dialogs.startUrls, (std::vector<std::string>{"e2"}));
  EXPECT_EQ(Stored(object), "http://example.org/");
  ASSERT_EQ(document.notified.size(), 1u);
  EXPECT_EQ(document.notified[0].first, object);
  // The exchange over "child" opened an iterator; zero means the form released it.
  EXPECT_EQ(document.liveIterators, 0);

  // Cancelled, nothing goes back; a read-only object is passed over without a box.
  dialogs.answer = false;
  form->Show(object);
  // The count stays at the one entry of the first run, since a cancelled dialog writes nothing.
  EXPECT_EQ(document.notified.size(), 1u);
  dialogs.answer = true;
  document.readOnly = {elements[1]};
  ASSERT_TRUE(form->SetToRepositoryDX("Url", "name", "child", nullptr));
  form->Show(object);
  // The write goes on past the read-only element's neighbours: "e0" is replaced, "e1" keeps its
  // name, and no message box appears.
  EXPECT_EQ(Stored(elements[0]), "http://example.org/");
  EXPECT_EQ(Stored(elements[1]), "e1");
  EXPECT_TRUE(ui.boxes.empty());

  // A failed exchange is shown and the run goes on.
  ASSERT_TRUE(form->SetToFormDX("Url", "missing", nullptr, nullptr));
  form->Show(object);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, std::string(CDialogForm::kToFormFailure) + "\n" +
                                  GetErrorText(ERR_INVALID_PROPERTY_NAME));
  // Four dialogs opened: the first run, the cancelled one, the read-only one and this one, whose
  // failed exchange did not keep it from opening.
  EXPECT_EQ(dialogs.startUrls.size(), 4u);
}

TEST_F(DialogFormTest, HandlersRunWithTheFormAsRootAndASecondShowIsRefused) {
  std::unique_ptr<CDialogForm> form = CreateDialogForm(STANDARD_FORM_URL, "Url");
  // Handlers are script text that assigns the fixture's globals, so what `this` and `root` meant
  // during the run can be checked afterwards.
  ASSERT_EQ(Define(*form, "OnCreate", Text("seenThis := this; seenRoot := root;")), ERR_NONE);
  ASSERT_EQ(Define(*form, "OnOk", Text("runs := runs + 1;")), ERR_NONE);
  ASSERT_TRUE(form->SetToRepositoryDX("Url", "name", nullptr, nullptr));
  // If the inner Show opened a dialog, this hook would be entered again and `startUrls` would grow
  // beyond one entry.
  dialogs.onUrl = [&](CUrlDialog& dialog) {
    dialog.SetUrl("outer");
    // Shown again while it runs (as a handler could): refused at once, so the outer run keeps
    // its dialog and writes its own choice.
    form->Show(object);
  };
  form->Show(object);
  EXPECT_EQ(dialogs.startUrls.size(), 1u);
  EXPECT_EQ(Global("seenThis").GetOid(), object);
  EXPECT_EQ(Global("seenRoot").GetOid(), static_cast<CObject*>(form.get()));
  // One run of OnOk, for the outer dialog; the refused Show triggers no handler.
  EXPECT_EQ(Global("runs").GetInteger(), 1);
  EXPECT_EQ(Stored(object), "outer");
  EXPECT_EQ(form->GetRunningDialog(), nullptr);

  // The colour dialog starts with the defined colour and answers the user's.
  std::unique_ptr<CDialogForm> colour = CreateDialogForm(STANDARD_FORM_COLOUR, "Colour");
  ASSERT_EQ(Define(*colour, "Colour", Integer(0x00FF00)), ERR_NONE);
  int chosen = 0;
  // The read happens after the dialog's colour was changed, so it must return 0x0000FF and not the
  // defined 0x00FF00.
  dialogs.onColour = [&](CColourDialog& dialog) {
    dialog.SetColor(0x0000FF);
    CScriptValue value;
    ASSERT_EQ(AccessDialogFormProperty(*colour, "Colour", value, nullptr, false), ERR_NONE);
    chosen = value.GetInteger();
  };
  colour->Show(object);
  EXPECT_EQ(dialogs.startColours, (std::vector<COLORREF>{0x00FF00}));
  EXPECT_EQ(chosen, 0x0000FF);
}

// --- Files ----------------------------------------------------------------------------------

TEST_F(DialogFormTest, AFolderModeSaveFormAnswersTheFolderAndNoFile) {
  // The scripted dialog is not passed to the forms; it takes effect by existing, so it has to be
  // alive when they are shown.
  ScriptedSaveDialog save;
  save.answer = "/home/ann/plans/dummy";
  std::unique_ptr<CDialogForm> form = CreateDialogForm(STANDARD_FORM_FILE_SAVE, "Save");
  ASSERT_EQ(Define(*form, "DirOnly", Integer(1)), ERR_NONE);
  // In folder mode this name is not offered: the dialog is asked with "dummy" instead.
  ASSERT_EQ(Define(*form, "File", Text("plan.zarn")), ERR_NONE);
  ASSERT_TRUE(form->SetToRepositoryDX("Path", "name", nullptr, nullptr));
  std::unique_ptr<CDialogForm> file = CreateDialogForm(STANDARD_FORM_FILE_SAVE, "File");
  ASSERT_EQ(Define(*file, "DirOnly", Integer(1)), ERR_NONE);
  ASSERT_TRUE(file->SetToRepositoryDX("File", "name", nullptr, nullptr));
  form->Show(object);
  file->Show(elements[0]);
  ASSERT_EQ(save.asked.size(), 2u);
  EXPECT_TRUE(save.asked[0].folderMode);
  EXPECT_EQ(save.asked[0].title, CFolderDialog::kFolderTitle);
  EXPECT_EQ(save.asked[0].fileName, "dummy");
  EXPECT_EQ(save.asked[0].filter, CFileOpenDialogForm::kDefaultFilter);
  // The last part of "/home/ann/plans/dummy" is dropped and the separator stays. The second form
  // asks for "File" and gets an empty text, which replaces "e0".
  EXPECT_EQ(Stored(object), "/home/ann/plans/");
  EXPECT_EQ(Stored(elements[0]), "");

  // Without DirOnly the chosen file's parts.
  ScriptedOpenDialog open;
  open.answer = "/home/ann/plans/plan.zarn";
  std::unique_ptr<CDialogForm> opener = CreateDialogForm(STANDARD_FORM_FILE_OPEN, "Open");
  ASSERT_EQ(Define(*opener, "File", Text("old.zarn")), ERR_NONE);
  ASSERT_TRUE(opener->SetToRepositoryDX("Ext", "name", nullptr, nullptr));
  opener->Show(elements[1]);
  ASSERT_EQ(open.asked.size(), 1u);
  EXPECT_EQ(open.asked[0].fileName, "old.zarn");
  // The extension comes without its dot: "plan.zarn" gives "zarn".
  EXPECT_EQ(Stored(elements[1]), "zarn");
}

// --- LIST -----------------------------------------------------------------------------------

TEST_F(DialogFormTest, AListSelectionListsTheResultsAndAnswersTheChosenOne) {
  // The rows show the instances' own names, not the "name" properties of the fake document, which
  // still hold "e0" to "e2".
  object->SetName("Ann");
  elements[0]->SetName("first");
  elements[1]->SetName("second");
  elements[2]->SetName("third");
  CListDialogForm list(CListDialogForm::kSelectionFormName, "Pick one");
  CNavQuery* query = nullptr;
  ASSERT_EQ(document.CreateIterator(object, "child", nullptr, nullptr, true, query), ERR_NONE);
  // The index counts from zero, so 1 picks the second row, `elements[1]`.
  dialogs.selection = 1;
  EXPECT_EQ(list.RunSelection(document, query), elements[1]);
  EXPECT_EQ(dialogs.listings, (std::vector<std::string>{"Pick one"}));
  ASSERT_EQ(dialogs.rows.size(), 3u);
  EXPECT_EQ(dialogs.rows[2].text, "third");
  EXPECT_EQ(dialogs.rows[2].instance, elements[2]);
  // RunSelection leaves the query to its caller, who must delete it before `query` is reused for
  // the next iterator.
  document.DeleteIterator(query);

  // Cancelled: none. Shown without a query: the resource caption and an empty list.
  dialogs.answer = false;
  ASSERT_EQ(document.CreateIterator(object, "child", nullptr, nullptr, true, query), ERR_NONE);
  // The selection is still 1 here, so the null result comes from the cancelling alone.
  EXPECT_EQ(list.RunSelection(document, query), nullptr);
  document.DeleteIterator(query);
  list.Show(object);
  EXPECT_EQ(dialogs.listings.back(), "");
  EXPECT_TRUE(dialogs.rows.empty());

  // A prompt of another type is ignored.
  CListDialogForm untitled("L");
  // The wrong type is not reported: the call returns ERR_NONE and the title stays at its default.
  EXPECT_EQ(Define(untitled, "Prompt", Integer(4)), ERR_NONE);
  EXPECT_EQ(untitled.GetTitle(), CListDialogForm::kDefaultTitle);
}

}  // namespace
}  // namespace zarn
