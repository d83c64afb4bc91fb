// Loading meta-models: the definition run in a program of its own, the start-up scripts in the
// meta-model's program, users and purges, the names that may pick a folder, the failures and
// the Navigator's icons.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "model/Instance.h"
#include "model/InstanceSeams.h"
#include "model/MenuDef.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "script/GeneralBuiltins.h"
#include "script/ScriptInterpreter.h"
#include "support/RecordingSinks.h"
#include "support/RecordingUserInterface.h"

namespace zarn {
namespace {

// The sample meta-model beside this test.
std::string SampleMetaModels() {
  // The path comes from __FILE__, so the sample is read from the source tree the test was compiled
  // in, not from beside the test binary.
  return (std::filesystem::path(__FILE__).parent_path() / "data" / "MetaModels").string();
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa". The tests therefore look for phrases that cannot overlap themselves.
std::size_t Occurrences(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos;
       at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

// Stands in for the TDL builtin that makes the icons: gives the meta-model being defined an
// image list, which also shows that the definition runs against that meta-model.
void FakeImageList(CScriptInterpreter& interpreter, CArgList&, CScriptValue& result) {
  // The result is set before the check-mode return, so a checking pass also sees an integer, while
  // the image list is made only when the script really runs.
  result.SetInteger(1);
  if (interpreter.IsCheckMode()) return;
  // The cast gives null when the running program belongs to no CMetaModel, and the builtin then
  // changes nothing.
  auto* metaModel = dynamic_cast<CMetaModel*>(interpreter.GetCurrentProgram()->GetMetaModel());
  if (metaModel != nullptr) metaModel->SetImageList(std::make_unique<CObject>());
}

// Keeps each pointer handed over, in order and nulls included, so a test can tell "no call" from
// "a call that cleared the icons". It does not own the lists.
class RecordingNavigator final : public INavigatorImageHost {
 public:
  void SetNavigatorImageList(CObject* imageList) override { lists.push_back(imageList); }
  std::vector<CObject*> lists;
};

// Gives each test its own interpreter, registry and temporary meta-models folder. The registry
// holds the interpreter's address and is declared after it, so it is destroyed first.
class MetaModelLoadingTest : public ::testing::Test {
 protected:
  // The builtins are registered before a test loads anything, because the definitions the tests
  // write call them.
  void SetUp() override {
    ASSERT_TRUE(RegisterGeneralBuiltins(interpreter));
    const BuiltinRegistration imageList[] = {{"image_list", &FakeImageList}};
    ASSERT_TRUE(interpreter.RegisterBuiltins(imageList));
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/zarn-metamodels-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    registry.SetMetaModelsFolder(root_ + "/MetaModels");
    std::filesystem::create_directories(root_ + "/MetaModels");
  }
  // This runs before the fixture's members are destroyed, so the registry deletes its remaining
  // meta-models when their files are already gone.
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Writes a file under the temporary folder.
  void Write(const std::string& relative, const std::string& text) {
    const std::filesystem::path path = root_ + "/" + relative;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // load reads it. Binary mode keeps the line ends as written.
    std::ofstream(path, std::ios::binary) << text;
  }
  void Define(const std::string& name, const std::string& definition) {
    Write("MetaModels/" + name + "/Def.tdl", definition);
  }
  // Each successful call adds a user to the meta-model, so a test that wants it released must call
  // Release once per Load. A failed load gives null.
  CMetaModel* Load(const std::string& name) {
    bool created = false;
    return registry.CreateMetaModel(name, created);
  }
  // A global of the meta-model's own program, evaluated there.
  error_t Evaluate(CMetaModel& metaModel, const char* text, CScriptValue& value) {
    return interpreter.EvaluateText(text, metaModel.GetScriptProgram(), value);
  }

  testing::RecordingUserInterface ui;
  testing::RecordingMessageSink sink;
  testing::RecordingStandardOutput out;
  CScriptInterpreter interpreter;
  CMetaModelRegistry registry{&interpreter};
  std::string root_;
};

// The count stays at the 13 types that the CMetaModel constructor makes, so the sample's
// definition adds none. One user is counted for the load itself.
TEST_F(MetaModelLoadingTest, TheSampleLoadsFromItsPlainDefinitionInAProgramOfItsOwn) {
  registry.SetMetaModelsFolder(SampleMetaModels());
  bool created = false;
  CMetaModel* sample = registry.CreateMetaModel("Sample", created);
  ASSERT_NE(sample, nullptr) << (ui.boxes.empty() ? "" : ui.boxes.front().text);
  EXPECT_TRUE(created);
  EXPECT_EQ(sample->GetName(), "Sample");
  EXPECT_EQ(sample->GetUserCount(), 1);
  EXPECT_EQ(sample->GetCount(), 13);
  EXPECT_EQ(registry.FindMetaModel("Sample"), sample);
  EXPECT_EQ(registry.GetMetaModels().GetCount(), 1);
  EXPECT_EQ(Occurrences(out.text, "Sample defined"), 1u);
  EXPECT_TRUE(ui.boxes.empty());
  // The definition's globals went with its program.
  CScriptValue value;
  EXPECT_EQ(Evaluate(*sample, "definitionOnly", value), ERR_UNDECLARED_NAME);
}

// The first call runs OnInit and then OnLoad, the second only OnLoad. That gives one "initialised"
// line, two "loaded" lines and a "loads" value of 2, which CountLoad then raises to 3.
TEST_F(MetaModelLoadingTest, OnInitRunsOnceAndOnLoadAtEveryLoadInTheMetaModelsProgram) {
  registry.SetMetaModelsFolder(SampleMetaModels());
  CMetaModel* sample = Load("Sample");
  ASSERT_NE(sample, nullptr);
  sample->RunStartupScripts(interpreter);
  sample->RunStartupScripts(interpreter);
  EXPECT_TRUE(sample->IsOnInitDone());
  EXPECT_EQ(Occurrences(out.text, "Sample initialised"), 1u);
  EXPECT_EQ(Occurrences(out.text, "Sample loaded"), 2u);
  CScriptValue loads;
  ASSERT_EQ(Evaluate(*sample, "loads", loads), ERR_NONE);
  EXPECT_EQ(loads.GetInteger(), 2);
  // What OnInit declared serves the meta-model's later event scripts.
  EXPECT_EQ(interpreter.RunEventScript("CountLoad();", sample->GetScriptProgram(), "event"), 0);
  ASSERT_EQ(Evaluate(*sample, "loads", loads), ERR_NONE);
  EXPECT_EQ(loads.GetInteger(), 3);
  EXPECT_TRUE(ui.boxes.empty());
}

// The user count goes 1, 2, 1, 0. At 0 the meta-model is marked released and can no longer be
// found by name, but it stays in the registry's list until a purge, so the next request builds a
// second object beside it.
TEST_F(MetaModelLoadingTest, ALoadedMetaModelIsSharedUntilItsLastUserReleasesIt) {
  Define("Shared", "BEGIN\n  print(\"defined\");\nEND;\n");
  bool created = false;
  CMetaModel* first = registry.CreateMetaModel("Shared", created);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(created);
  CMetaModel* again = registry.CreateMetaModel("Shared", created);
  EXPECT_EQ(again, first);
  EXPECT_FALSE(created);
  EXPECT_EQ(first->GetUserCount(), 2);
  // Still one "defined" line: the second request shared the object and did not run the definition
  // again.
  EXPECT_EQ(Occurrences(out.text, "defined"), 1u);

  first->Release();
  EXPECT_FALSE(first->IsReleased());
  first->Release();
  EXPECT_TRUE(first->IsReleased());
  EXPECT_EQ(registry.FindMetaModel("Shared"), nullptr);

  CMetaModel* fresh = registry.CreateMetaModel("Shared", created);
  ASSERT_NE(fresh, nullptr);
  // The comparison is meaningful because the released object still exists here, so its address
  // cannot have been reused for the new one.
  EXPECT_NE(fresh, first);
  EXPECT_TRUE(created);
  EXPECT_EQ(fresh->GetUserCount(), 1);
  EXPECT_EQ(Occurrences(out.text, "defined"), 2u);
  EXPECT_EQ(registry.GetMetaModels().GetCount(), 2);

  // From here on "first" must not be dereferenced, since the purge takes the released meta-model
  // out of the list.
  registry.PurgeReleasedMetaModels();
  ASSERT_EQ(registry.GetMetaModels().GetCount(), 1);
  EXPECT_EQ(registry.GetMetaModels().GetHead(), fresh);
  EXPECT_EQ(registry.FindMetaModel("Shared"), fresh);
}

TEST_F(MetaModelLoadingTest, APurgeLeavesAMetaModelWhoseOptionScriptRunsForALaterPurge) {
  Define("Held", "BEGIN\nEND;\n");
  CMetaModel* held = Load("Held");
  ASSERT_NE(held, nullptr);
  // The hold is separate from the user count: Release drops the only user, yet the purge must
  // still pass the object over.
  held->Hold();
  held->Release();
  registry.PurgeReleasedMetaModels();
  EXPECT_EQ(registry.GetMetaModels().GetCount(), 1);
  // Letting go removes nothing by itself. It only makes the object eligible for the next purge.
  held->LetGo();
  registry.PurgeReleasedMetaModels();
  EXPECT_EQ(registry.GetMetaModels().GetCount(), 0);
}

// The temporary meta-models folder is empty here, so the load can only succeed by skipping the
// definition file. Running the start-up scripts also finds nothing, leaves OnInit marked as not
// done and shows no box.
TEST_F(MetaModelLoadingTest, TheStartupMetaModelNeedsNoFiles) {
  bool created = false;
  CMetaModel* startup = registry.CreateMetaModel("__Startup", created);
  ASSERT_NE(startup, nullptr);
  EXPECT_TRUE(created);
  EXPECT_EQ(startup->GetCount(), 13);
  EXPECT_EQ(startup->GetVersion(), 0);
  startup->RunStartupScripts(interpreter);
  EXPECT_FALSE(startup->IsOnInitDone());
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(MetaModelLoadingTest, ANameThatIsNoPlainFolderNameLoadsNothing) {
  // Folders a crafted project could point at: beside the meta-models, hidden, or a parent.
  Write("Evil/Def.tdl", "BEGIN\n  print(\"evil ran\");\nEND;\n");
  Define(".Hidden", "BEGIN\n  print(\"evil ran\");\nEND;\n");
  Write("MetaModels/Def.tdl", "BEGIN\n  print(\"evil ran\");\nEND;\n");
  // The explicit length of 5 keeps the null character inside the name. Built from a plain C string
  // it would end after "Ev" and test a different, valid name.
  const std::string names[] = {
      "", ".", "..", "../Evil", "..\\Evil", ".Hidden", "Sub/Evil", "Sub\\Evil", "C:Evil",
      std::string("Ev\0il", 5), root_ + "/Evil",
  };
  for (const std::string& name : names) {
    // The flag starts as true, so the check below shows that a refused name resets it and does not
    // merely leave it alone.
    bool created = true;
    EXPECT_EQ(registry.CreateMetaModel(name, created), nullptr) << name;
    EXPECT_FALSE(created) << name;
  }
  EXPECT_EQ(out.text.find("evil ran"), std::string::npos);
  // A refused name is silent, unlike a valid name whose definition is missing, which shows the
  // fatal box.
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(registry.GetMetaModels().GetCount(), 0);
}

TEST_F(MetaModelLoadingTest, OnlyOnePlainFolderNameIsAMetaModelName) {
  struct Case {
    std::string name;
    bool valid;
  };
  // A dot is refused only at the front, so "x.y" passes and ".x" does not. Spaces and leading
  // underscores are allowed, while slashes, backslashes, colons and embedded nulls are not.
  const Case cases[] = {
      {"Sample", true}, {"Data Flow", true}, {"x.y", true},  {"__Startup", true},
      {"", false},      {".", false},        {"..", false},  {".x", false},
      {"a/b", false},   {"a\\b", false},     {"a:b", false}, {std::string("a\0b", 3), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidMetaModelName(c.name), c.valid) << c.name;
}

TEST_F(MetaModelLoadingTest, AMissingDefinitionShowsTheFatalBoxAndLoadsNothing) {
  bool created = true;
  EXPECT_EQ(registry.CreateMetaModel("Absent", created), nullptr);
  EXPECT_FALSE(created);
  ASSERT_EQ(ui.boxes.size(), 1u);
  // The message names Def.tdl.enc although the other tests load a plain Def.tdl. The whole text is
  // compared, so a change of wording or of the reported path fails here.
  const std::string path = root_ + "/MetaModels/Absent/Def.tdl.enc";
  EXPECT_EQ(ui.boxes[0].text, "Fatal Error: Unable to open MetaModel file \"" + path +
                                  "\"\nProject can not be opened.");
  // The mask leaves only the icon bits of the style, so the buttons chosen for the box do not
  // matter.
  EXPECT_EQ(ui.boxes[0].style & MB_ICONMASK, static_cast<unsigned>(MB_ICONSTOP));
  EXPECT_EQ(registry.GetMetaModels().GetCount(), 0);
}

TEST_F(MetaModelLoadingTest, AFailingDefinitionDropsTheMetaModel) {
  struct Case {
    const char* name;
    const char* definition;
  };
  const Case cases[] = {
      {"Broken", "BEGIN\n  print(\"half\")\n  x := ;\nEND;\n"},
      // A run that succeeds but ends with a nonzero error_code fails the load too.
      {"Unhappy", "BEGIN\n  error_code := 139;\nEND;\n"},
  };
  // Both cases use one registry, so the final count of 0 shows that neither failure left a
  // half-defined meta-model in the list.
  for (const Case& c : cases) {
    Define(c.name, c.definition);
    bool created = true;
    EXPECT_EQ(registry.CreateMetaModel(c.name, created), nullptr) << c.name;
    EXPECT_FALSE(created) << c.name;
    EXPECT_EQ(registry.FindMetaModel(c.name), nullptr) << c.name;
  }
  EXPECT_EQ(registry.GetMetaModels().GetCount(), 0);
}

// The start-up name needs no files, so the null result can only come from the absent interpreter.
TEST_F(MetaModelLoadingTest, WithoutAnInterpreterNothingLoads) {
  CMetaModelRegistry bare;
  bool created = true;
  EXPECT_EQ(bare.CreateMetaModel("__Startup", created), nullptr);
  EXPECT_FALSE(created);
}

// The host is called three times in all: with Main's list at its load, with null at Main's
// release, and with null when Next, which has no list, becomes the shown one. Linked is loaded
// while Main is shown, so neither its load nor its release adds a call.
TEST_F(MetaModelLoadingTest, OnlyTheShownProjectsMetaModelHandsOverAndTakesBackTheIcons) {
  RecordingNavigator navigator;
  registry.SetNavigatorImageHost(&navigator);
  Define("Main", "BEGIN\n  image_list();\nEND;\n");
  Define("Linked", "BEGIN\n  image_list();\nEND;\n");
  Define("Next", "BEGIN\nEND;\n");

  CMetaModel* main = Load("Main");
  ASSERT_NE(main, nullptr);
  ASSERT_NE(main->GetImageList(), nullptr);
  ASSERT_EQ(navigator.lists.size(), 1u);
  EXPECT_EQ(navigator.lists[0], main->GetImageList());
  EXPECT_EQ(registry.GetNavigatorMetaModel(), main);

  // A linked project of another meta-model leaves the shown icons alone, loaded or released.
  CMetaModel* linked = Load("Linked");
  ASSERT_NE(linked, nullptr);
  linked->Release();
  EXPECT_EQ(navigator.lists.size(), 1u);

  main->Release();
  ASSERT_EQ(navigator.lists.size(), 2u);
  EXPECT_EQ(navigator.lists[1], nullptr);
  EXPECT_EQ(registry.GetNavigatorMetaModel(), nullptr);

  registry.PurgeReleasedMetaModels();
  CMetaModel* next = Load("Next");
  ASSERT_NE(next, nullptr);
  ASSERT_EQ(navigator.lists.size(), 3u);
  EXPECT_EQ(navigator.lists[2], nullptr);
  EXPECT_EQ(registry.GetNavigatorMetaModel(), next);
  // The navigator is a local and dies before the fixture's registry, so the registry must drop its
  // pointer first.
  registry.SetNavigatorImageHost(nullptr);
}

TEST_F(MetaModelLoadingTest, StandardFormsCountOnlyInMetaModelsInUse) {
  Define("Forms", "BEGIN\nEND;\n");
  CMetaModel* forms = Load("Forms");
  ASSERT_NE(forms, nullptr);
  auto* dialog = new CObject();
  forms->GetStandardForms().AddTail(dialog);
  CObject stranger;
  EXPECT_TRUE(registry.OwnsStandardForm(dialog));
  EXPECT_FALSE(registry.OwnsStandardForm(&stranger));
  // No purge follows, so the meta-model and its form still exist. The answer turns false because
  // of the release alone.
  forms->Release();
  EXPECT_FALSE(registry.OwnsStandardForm(dialog));
}

// A second interpreter in the process (a project document's beside the program's) may hold the
// process's event slot; an instance's event scripts still run on the interpreter that loaded
// its meta-model, against whose builtins they are checked. And an interpreter registered while
// a scope held the slot (an application started meanwhile) keeps it when the scope ends.
TEST_F(MetaModelLoadingTest, EventScriptsRunOnTheInterpreterThatLoadedTheirMetaModel) {
  Define("Own", "BEGIN\nEND;\n");
  // OnInit declares the global "text" so that the event script below has a variable to assign and
  // the test can read it back.
  Write("MetaModels/Own/OnInit.tml", "VAR\n  CHAR text[];\nBEGIN\nEND;\n");
  Write("MetaModels/Own/OnLoad.tml", "BEGIN\nEND;\n");
  CMetaModel* own = Load("Own");
  ASSERT_NE(own, nullptr);
  own->RunStartupScripts(interpreter);
  std::unique_ptr<CInstance> root(own->FindType("Project")->CreateInstance(nullptr, nullptr));
  ASSERT_NE(root, nullptr);
  CScriptInterpreter bare;  // without the builtins the script calls
  CScriptInterpreter started;
  // The slot is shared by the whole process, so its value is saved before the test replaces it.
  CScriptInterpreter* const before = EventInterpreter();
  {
    CEventInterpreterScope scope(bare);
    // The slot now holds "bare", which lacks string(). The script can only succeed by running on
    // the interpreter that loaded the meta-model.
    EXPECT_EQ(root->FireEvent("text := string(7);"), 0);
    // This replaces the slot's value inside the scope, so the scope's end must see that the slot
    // no longer holds "bare" and leave it alone.
    SetEventInterpreter(&started);
  }
  EXPECT_EQ(EventInterpreter(), &started);
  // "started" is a local, so the slot must not keep pointing at it after the test.
  SetEventInterpreter(before);
  CScriptValue text;
  ASSERT_EQ(Evaluate(*own, "text", text), ERR_NONE);
  EXPECT_STREQ(text.GetString(), "7");
  EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
}  // namespace zarn
