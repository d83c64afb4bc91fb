// The meta-model: its built-in types, the type factory's results and errors, the look-ups,
// its users and the paths of its folder.
#include "model/MetaModel.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "model/Blob.h"
#include "model/ContentInstances.h"
#include "model/DocumentInstance.h"
#include "model/MetaBlob.h"
#include "model/MetaContentTypes.h"
#include "model/MetaDbTypes.h"
#include "model/MetaDocumentTypes.h"
#include "model/MetaEmbeddedRel.h"
#include "model/MetaModelRegistry.h"
#include "model/MetaRelationshipTypes.h"
#include "model/MetaUrl.h"
#include "model/Relationship.h"
#include "script/ScriptInterpreter.h"
#include "support/RecordingUserInterface.h"

namespace zarn {
namespace {

// Wraps a string as a script value, the form in which SetTypeProperty takes its new value.
CScriptValue Text(const char* text) {
  CScriptValue value;
  value.SetString(text);
  return value;
}

// The model is constructed directly and not through the registry, so it starts with no users and
// no definition is run. It is declared last and so destroyed first, while the tables its types
// point to and the interpreter still exist.
class MetaModelTest : public ::testing::Test {
 protected:
  std::vector<std::string> TypeNames() const {
    std::vector<std::string> names;
    for (POSITION position = model.GetHeadPosition(); position != nullptr;)
      names.push_back(static_cast<CMetaType*>(model.GetNext(position))->GetTypeName());
    return names;
  }
  // Gives null for an unknown name, so only results for names known to exist may be dereferenced.
  CMetaType* Type(const char* name) const { return model.FindType(name); }

  testing::RecordingUserInterface ui;
  CScriptInterpreter interpreter;
  CMetaModelRegistry registry{&interpreter};
  CMetaModel model{"Test", registry, &interpreter};
};

// The types must stand in the list in exactly this order, and none has a parent type. The hidden
// root link type comes first and shares its kind with REMOTE_HETERO_REL, but has no predefined
// table.
TEST_F(MetaModelTest, TheConstructorMakesTheBuiltinTypesInTheirOrder) {
  struct Builtin {
    const char* name;
    int kind;
  };
  const Builtin expected[] = {
      {"'#!$&*()@", REMOTE_HETERO_REL}, {"Project", PROJECT},
      {"LB_item", TEXT},                {"REMOTE_HETERO_REL", REMOTE_HETERO_REL},
      {"REMOTE_HOMO_REL", REMOTE_HOMO_REL}, {"LOCAL_REL", RELATIONSHIP},
      {"zARN_Help", TEXTBOX},           {"DB", DB},
      {"DB_TABLE", DB_TABLE},           {"DB_COLUMN", DB_COLUMN},
      {"DB_FK_REL", RELATIONSHIP},      {"DB_INDEX_REL", RELATIONSHIP},
      {"DB_INDEX", OBJECT},
  };
  // This has to stop the test on a mismatch, because the loop below would otherwise walk past the
  // end of a shorter list.
  ASSERT_EQ(model.GetCount(), 13);
  POSITION position = model.GetHeadPosition();
  for (const Builtin& builtin : expected) {
    auto* type = static_cast<CMetaType*>(model.GetNext(position));
    EXPECT_EQ(type->GetTypeName(), builtin.name);
    EXPECT_EQ(type->GetKind(), builtin.kind) << builtin.name;
    EXPECT_EQ(type->GetParentType(), nullptr) << builtin.name;
    EXPECT_EQ(type->GetMetaModel(), &model) << builtin.name;
    // The root link type is recognised by its address, since its kind alone would lead to a table.
    CPropertyTable* table = type == model.GetRootLinkType()
                                ? nullptr
                                : registry.GetTableOfKind(builtin.kind);
    EXPECT_EQ(type->GetPredefinedTable(), table) << builtin.name;
  }
  EXPECT_EQ(model.GetRootLinkType()->GetTypeName(), "'#!$&*()@");
  EXPECT_EQ(model.GetListItemType()->GetTypeName(), "LB_item");
  EXPECT_EQ(model.GetVersion(), 0);
  EXPECT_EQ(model.GetUserCount(), 0);
  EXPECT_FALSE(model.IsReleased());
  EXPECT_FALSE(model.IsOnInitDone());
  EXPECT_EQ(model.GetImageList(), nullptr);
}

// The kind number alone does not show which class was built, so the casts check that each kind's
// factory made the right one.
TEST_F(MetaModelTest, BuiltinTypesAreOfTheirKindsClasses) {
  EXPECT_NE(dynamic_cast<CMetaRemoteHeteroRel*>(model.GetRootLinkType()), nullptr);
  EXPECT_NE(dynamic_cast<CMetaProject*>(Type("Project")), nullptr);
  EXPECT_NE(dynamic_cast<CMetaText*>(model.GetListItemType()), nullptr);
  EXPECT_NE(dynamic_cast<CMetaRemoteHomoRel*>(Type("REMOTE_HOMO_REL")), nullptr);
  EXPECT_NE(dynamic_cast<CMetaRelationship*>(Type("DB_FK_REL")), nullptr);
  EXPECT_NE(dynamic_cast<CMetaTextBox*>(Type("zARN_Help")), nullptr);
  EXPECT_NE(dynamic_cast<CMetaDb*>(Type("DB")), nullptr);
  EXPECT_NE(dynamic_cast<CMetaDbTable*>(Type("DB_TABLE")), nullptr);
  EXPECT_NE(dynamic_cast<CMetaDbColumn*>(Type("DB_COLUMN")), nullptr);
}

// "Project" serves as the counterpart, showing that the two flags are on for an ordinary built-in
// type and were turned off for this one.
TEST_F(MetaModelTest, TheHelpTextBoxIsNeitherInTheTreeNorDeletable) {
  EXPECT_FALSE(Type("zARN_Help")->IsInTree());
  EXPECT_FALSE(Type("zARN_Help")->IsDeletable());
  EXPECT_TRUE(Type("Project")->IsInTree());
  EXPECT_TRUE(Type("Project")->IsDeletable());
}

TEST_F(MetaModelTest, ItsProgramHoldsThePredefinedSymbols) {
  CScriptValue value;
  ASSERT_EQ(interpreter.EvaluateText("RTE_INVALID_META_NAME", model.GetScriptProgram(), value),
            ERR_NONE);
  EXPECT_EQ(value.GetInteger(), 89);
  // The three pointers start out non-null, so a null "self" afterwards shows that the call wrote
  // it.
  void* absoluteRoot = &value;
  void* self = &value;
  void* root = &value;
  ASSERT_EQ(interpreter.GetContextVariables(model.GetScriptProgram(), absoluteRoot, self, root),
            ERR_NONE);
  EXPECT_EQ(self, nullptr);
}

// With no predefined table there is no property to find. Setting one fails earlier, on the handle,
// because this type is not a definable one. The error is therefore ERR_ILLEGAL_META_TYPE and not
// the one for a wrong property name.
TEST_F(MetaModelTest, TheHiddenRootLinkTypeHasNoPropertiesToFind) {
  CMetaType* rootLink = model.GetRootLinkType();
  EXPECT_EQ(rootLink->FindProperty("Name"), nullptr);
  EXPECT_EQ(model.SetTypeProperty(rootLink, "Name", Text("x")), ERR_ILLEGAL_META_TYPE);
}

// One request to the type factory with its outcome. Kind and parent are read only when the
// expected result is ERR_NONE.
struct CreateCase {
  const char* base;
  const char* name;
  error_t expected;
  int kind;           // of the new type
  const char* parent;  // its parent type, or null
};

TEST_F(MetaModelTest, CreateTypeGivesItsResultForEachBaseAndName) {
  // The rows run in order on one model and build on each other: "Thing" must exist before "Part"
  // derives from it and before its name is refused as taken. A base may be a kind name, which
  // gives no parent type, or an existing type, which becomes the parent. REMOTE_HOMO_REL is both,
  // and there the kind wins, so "mirrors" has no parent.
  const CreateCase cases[] = {
      {"OBJECT", "Thing", ERR_NONE, OBJECT, nullptr},
      {"PROJECT", "Workspace", ERR_NONE, PROJECT, nullptr},
      {"TEXTBOX", "Note", ERR_NONE, TEXTBOX, nullptr},
      {"RELATIONSHIP", "owns", ERR_NONE, RELATIONSHIP, nullptr},
      {"LOCAL_REL", "uses", ERR_NONE, RELATIONSHIP, "LOCAL_REL"},
      {"REMOTE_HOMO_REL", "mirrors", ERR_NONE, REMOTE_HOMO_REL, nullptr},
      {"Project", "SubProject", ERR_NONE, PROJECT, "Project"},
      {"DB_INDEX", "Index2", ERR_NONE, OBJECT, "DB_INDEX"},
      {"Thing", "Part", ERR_NONE, OBJECT, "Thing"},
      {"Part", "SmallPart", ERR_NONE, OBJECT, "Part"},
      {"BLOB", "Attachment", ERR_NONE, BLOB, nullptr},
      {"URL", "Address", ERR_NONE, URL, nullptr},
      {"EMBEDDED_REL", "Run", ERR_NONE, EMBEDDED_REL, nullptr},
      {"OBJECT", "", ERR_INVALID_META_NAME, 0, nullptr},
      {"OBJECT", "Project", ERR_META_NAME_EXISTS, 0, nullptr},
      {"OBJECT", "Thing", ERR_META_NAME_EXISTS, 0, nullptr},
      {"OBJECT", "NODE", ERR_META_NAME_EXISTS, 0, nullptr},
      {"OBJECT", "'#!$&*()@", ERR_META_NAME_EXISTS, 0, nullptr},
      {"Nothing", "X", ERR_UNKNOWN_CLASS_NAME, 0, nullptr},
      {"", "X", ERR_UNKNOWN_CLASS_NAME, 0, nullptr},
      {"object", "X", ERR_UNKNOWN_CLASS_NAME, 0, nullptr},
      {"'#!$&*()@", "X", ERR_UNKNOWN_CLASS_NAME, 0, nullptr},
      // Database types are built-in only.
      {"DB", "X", ERR_UNKNOWN_CLASS_NAME, 0, nullptr},
      {"DB_TABLE", "X", ERR_UNKNOWN_CLASS_NAME, 0, nullptr},
      {"DB_COLUMN", "X", ERR_UNKNOWN_CLASS_NAME, 0, nullptr},
      // Kinds whose classes the drawing and document layers register.
      {"NODE", "Box", ERR_UNKNOWN_CLASS_NAME, 0, nullptr},
      {"LINK", "Flow", ERR_UNKNOWN_CLASS_NAME, 0, nullptr},
      {"DIAGRAM", "Sheet", ERR_UNKNOWN_CLASS_NAME, 0, nullptr},
      {"ANIMATION", "Spinner", ERR_UNKNOWN_CLASS_NAME, 0, nullptr},
  };
  for (const CreateCase& c : cases) {
    const int before = model.GetCount();
    // Starting from a real type shows that a failed call sets the result to null and does not
    // leave the old pointer in place.
    CMetaType* out = Type("Project");
    EXPECT_EQ(model.CreateType(c.base, c.name, out), c.expected) << c.base << " " << c.name;
    if (c.expected != ERR_NONE) {
      EXPECT_EQ(out, nullptr) << c.name;
      EXPECT_EQ(model.GetCount(), before) << c.name;
      // A failed row ends here, after checking that the list did not grow. The checks below would
      // dereference the null result.
      continue;
    }
    ASSERT_NE(out, nullptr) << c.name;
    // New types go to the end of the list, so the list order is the order of creation.
    EXPECT_EQ(model.GetTail(), out) << c.name;
    EXPECT_EQ(out->GetTypeName(), c.name);
    EXPECT_EQ(out->GetKind(), c.kind) << c.name;
    EXPECT_EQ(out->GetParentType(), c.parent ? Type(c.parent) : nullptr) << c.name;
    EXPECT_EQ(out->GetPredefinedTable(), registry.GetTableOfKind(c.kind)) << c.name;
    EXPECT_EQ(out->GetMetaModel(), &model) << c.name;
  }
}

// The refusal must come before the name is taken. Otherwise the second request for "Schema" would
// fail with ERR_META_NAME_EXISTS.
TEST_F(MetaModelTest, ARefusedDatabaseBaseLeavesTheFactoryWorking) {
  CMetaType* out = nullptr;
  ASSERT_EQ(model.CreateType("DB", "Schema", out), ERR_UNKNOWN_CLASS_NAME);
  EXPECT_EQ(Type("Schema"), nullptr);
  ASSERT_EQ(model.CreateType("OBJECT", "Schema", out), ERR_NONE);
  CMetaType* found = nullptr;
  EXPECT_EQ(model.GetTypeId("Schema", found), ERR_NONE);
  EXPECT_EQ(found, out);
}

// The delete script comes from the parent LOCAL_REL, while the inverse name is formed from the new
// type's own name: "inverse" + "owns" gives "inverseowns".
TEST_F(MetaModelTest, ATypeDerivedFromLocalRelDeletesItselfWithItsTarget) {
  CMetaType* out = nullptr;
  ASSERT_EQ(model.CreateType("LOCAL_REL", "owns", out), ERR_NONE);
  auto* relationship = dynamic_cast<CMetaRelationship*>(out);
  ASSERT_NE(relationship, nullptr);
  EXPECT_EQ(relationship->GetOnRefDelete(), "delete_instance(this);");
  EXPECT_EQ(relationship->GetInverseName(), "inverseowns");
}

// Each test runs in a process of its own, so nothing but the registry has registered the
// instance classes here.
TEST_F(MetaModelTest, TypesOfTheModelsKindsCreateInstancesOfTheirClasses) {
  CMetaType* project = nullptr;
  CMetaType* box = nullptr;
  CMetaType* owns = nullptr;
  ASSERT_EQ(model.CreateType("PROJECT", "Repository", project), ERR_NONE);
  ASSERT_EQ(model.CreateType("TEXTBOX", "Note", box), ERR_NONE);
  ASSERT_EQ(model.CreateType("LOCAL_REL", "owns", owns), ERR_NONE);
  // The link is declared before the root instance that receives its address, so it is destroyed
  // after it.
  CRemoteHeteroRel rootLink(model.GetRootLinkType(), nullptr, nullptr);
  std::unique_ptr<CInstance> root(project->CreateInstance(nullptr, &rootLink));
  ASSERT_NE(dynamic_cast<CProject*>(root.get()), nullptr);
  // CreateInstance is given the owner, but the test itself adds the new instance to the owner's
  // list, after checking that it is not null.
  CInstance* note = box->CreateInstance(root.get(), root->GetHomeDocument());
  ASSERT_NE(note, nullptr);
  root->AddTail(note);
  EXPECT_NE(dynamic_cast<CTextBox*>(note), nullptr);
  // The link is made under the note and not under the root, so the relationship's owner is its
  // source instance.
  CInstance* link = owns->CreateInstance(note, note->GetHomeDocument());
  ASSERT_NE(link, nullptr);
  note->AddTail(link);
  EXPECT_NE(dynamic_cast<CRelationship*>(link), nullptr);

  CMetaType* attachment = nullptr;
  CMetaType* address = nullptr;
  CMetaType* mention = nullptr;
  ASSERT_EQ(model.CreateType("BLOB", "Attachment", attachment), ERR_NONE);
  ASSERT_EQ(model.CreateType("URL", "Address", address), ERR_NONE);
  ASSERT_EQ(model.CreateType("EMBEDDED_REL", "Mention", mention), ERR_NONE);
  EXPECT_NE(dynamic_cast<CMetaBlob*>(attachment), nullptr);
  EXPECT_NE(dynamic_cast<CMetaUrl*>(address), nullptr);
  EXPECT_NE(dynamic_cast<CMetaEmbeddedRel*>(mention), nullptr);
  std::vector<CInstance*> made;
  // The results are collected in the order of this list, which the three casts by index below
  // depend on.
  for (CMetaType* type : {attachment, address, mention}) {
    made.push_back(type->CreateInstance(root.get(), root->GetHomeDocument()));
    ASSERT_NE(made.back(), nullptr) << type->GetTypeName();
    root->AddTail(made.back());
  }
  EXPECT_NE(dynamic_cast<CBlob*>(made[0]), nullptr);
  EXPECT_NE(dynamic_cast<CUrlInstance*>(made[1]), nullptr);
  EXPECT_NE(dynamic_cast<CEmbeddedRel*>(made[2]), nullptr);
}

// A factory of the signature RegisterTypeFactory expects. It builds a plain CMetaType of kind
// NODE, enough to test creation without the class a drawing layer would supply.
std::unique_ptr<CMetaType> MakeTestNode(const std::string& name, CMetaType* parent,
                                        IMetaModel* metaModel, CPropertyTable* table) {
  return std::make_unique<CMetaType>(name, parent, metaModel, table, NODE);
}

// Throws in place of building, which lets a test reach the out-of-memory path without using up
// memory.
std::unique_ptr<CMetaType> FailToMake(const std::string&, CMetaType*, IMetaModel*,
                                      CPropertyTable*) {
  throw std::bad_alloc();
}

TEST_F(MetaModelTest, AKindRegisteredLaterCanBeCreated) {
  // Before this call the base "NODE" gives ERR_UNKNOWN_CLASS_NAME, as the creation table above
  // shows. The model already exists, so it must look the factory up at each creation and not copy
  // it when constructed.
  registry.RegisterTypeFactory(NODE, MakeTestNode);
  CMetaType* box = nullptr;
  ASSERT_EQ(model.CreateType("NODE", "Box", box), ERR_NONE);
  EXPECT_EQ(box->GetKind(), NODE);
  EXPECT_EQ(box->GetPredefinedTable(), registry.GetTableOfKind(NODE));
  CMetaType* bigBox = nullptr;
  // Deriving from "Box" goes by its kind, NODE, so the factory registered above serves types
  // derived from it too.
  ASSERT_EQ(model.CreateType("Box", "BigBox", bigBox), ERR_NONE);
  EXPECT_EQ(bigBox->GetParentType(), box);
}

// Registering for OBJECT again replaces the working factory. The built-in DB_INDEX, also of that
// kind, was made earlier by the model's constructor and stays as it was. CreateType must turn the
// exception into ERR_CREATION and leave neither a list entry nor a findable name behind.
TEST_F(MetaModelTest, AMemoryFailureWhileBuildingATypeGives85AndNoType) {
  registry.RegisterTypeFactory(OBJECT, FailToMake);
  const int before = model.GetCount();
  CMetaType* out = nullptr;
  EXPECT_EQ(model.CreateType("OBJECT", "Thing", out), ERR_CREATION);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(model.GetCount(), before);
  EXPECT_EQ(Type("Thing"), nullptr);
}

// The look-up by name reaches the hidden type, although the same name is refused as a base for new
// types. GetTypeId reports an unknown name as an error and also clears the result.
TEST_F(MetaModelTest, FindTypeIsExactAndFindsTheHiddenType) {
  EXPECT_EQ(model.FindType("'#!$&*()@"), model.GetRootLinkType());
  EXPECT_EQ(model.FindType("project"), nullptr);
  EXPECT_EQ(model.FindType(""), nullptr);
  CMetaType* out = Type("Project");
  EXPECT_EQ(model.GetTypeId("Nope", out), ERR_INVALID_META_NAME);
  EXPECT_EQ(out, nullptr);
}

TEST_F(MetaModelTest, RelationshipTypesAreFoundByNameThenByInverseName) {
  CMetaType* owns = nullptr;
  ASSERT_EQ(model.CreateType("RELATIONSHIP", "owns", owns), ERR_NONE);
  struct Case {
    const char* name;
    CMetaType* expected;
    bool byInverse;
  };
  // A name is compared with the types' own names first, then with their inverse names. "Project"
  // exists but is no relationship type, so neither it nor "inverseProject" gives a result.
  const Case cases[] = {
      {"owns", owns, false},
      {"inverseowns", owns, true},
      {"LOCAL_REL", Type("LOCAL_REL"), false},
      {"inverseREMOTE_HOMO_REL", Type("REMOTE_HOMO_REL"), true},
      {"Project", nullptr, false},
      {"inverseProject", nullptr, false},
      {"", nullptr, false},
  };
  for (const Case& c : cases) {
    // The flag starts as the opposite of what is expected, so each row, including those that find
    // nothing, shows that the call sets it.
    bool byInverse = !c.byInverse;
    EXPECT_EQ(model.FindRelationshipType(c.name, byInverse), c.expected) << c.name;
    EXPECT_EQ(byInverse, c.byInverse) << c.name;
  }
}

// "Derived" inherits from "Base", yet each computed relationship must be credited to the type it
// was added to.
TEST_F(MetaModelTest, AComputedRelationshipsOwnerIsTheTypeOrADescendantInListOrder) {
  CMetaType* base = nullptr;
  CMetaType* derived = nullptr;
  ASSERT_EQ(model.CreateType("OBJECT", "Base", base), ERR_NONE);
  ASSERT_EQ(model.CreateType("Base", "Derived", derived), ERR_NONE);
  CNamedObList* path = base->AddComputedRel("path", 0);
  CNamedObList* own = derived->AddComputedRel("own", 1);
  EXPECT_EQ(model.FindComputedRelOwner(path), base);
  EXPECT_EQ(model.FindComputedRelOwner(own), derived);
  EXPECT_EQ(model.FindComputedRelOwner(nullptr), nullptr);
  // This list has the same name and number as the one in "Base" but was never added to a type. It
  // must not be found, which shows that the match goes by address and not by content.
  CNamedObList stranger("path", 0);
  EXPECT_EQ(model.FindComputedRelOwner(&stranger), nullptr);
}

TEST_F(MetaModelTest, HandlesAreCheckedByAddressAgainstItsTypes) {
  // This second model shares the registry and has types of the same names, but at other addresses.
  // It needs no interpreter, because the test runs no script in it.
  CMetaModel other("Other", registry, nullptr);
  EXPECT_TRUE(model.HasType(Type("Project")));
  EXPECT_TRUE(model.HasType(model.GetRootLinkType()));
  EXPECT_FALSE(model.HasDefinableType(model.GetRootLinkType()));
  EXPECT_TRUE(model.HasDefinableType(Type("Project")));
  EXPECT_FALSE(model.HasType(other.FindType("Project")));
  EXPECT_FALSE(model.HasType(nullptr));
  // A handle may be a pointer to an object that is no type at all, here the model itself. It has
  // to be compared with the listed types before anything treats it as one.
  EXPECT_FALSE(model.HasType(&model));
}

// The handle is tested before the property name, so a foreign or null handle gives
// ERR_ILLEGAL_META_TYPE even with a valid property such as OnCreate.
TEST_F(MetaModelTest, SetTypePropertyChecksTheHandleThenWritesTheType) {
  CMetaModel other("Other", registry, nullptr);
  CMetaType* project = Type("Project");
  EXPECT_EQ(model.SetTypeProperty(project, "OnCreate", Text("x := 1;")), ERR_NONE);
  EXPECT_EQ(project->GetOnCreate(), "x := 1;");
  EXPECT_EQ(model.SetTypeProperty(project, "Nonsense", Text("x")),
            ERR_INVALID_PROPERTY_NAME);
  EXPECT_EQ(model.SetTypeProperty(other.FindType("Project"), "OnCreate", Text("y")),
            ERR_ILLEGAL_META_TYPE);
  EXPECT_EQ(model.SetTypeProperty(nullptr, "OnCreate", Text("y")),
            ERR_ILLEGAL_META_TYPE);
  // The refused write must not have reached the other model's type on the way.
  EXPECT_EQ(other.FindType("Project")->GetOnCreate(), "");
}

// Each list is searched on its own, so a menu and a toolbar never answer to a look-up meant for
// the other.
TEST_F(MetaModelTest, MenusAndToolbarsAreSeparateNameSpaces) {
  auto* menu = new CMenuDef("Tools");
  // A null position would mean that the menu was not added, and the look-ups below would then test
  // nothing.
  ASSERT_NE(model.GetMenus().SafeAddTail(menu), nullptr);
  auto* toolbar = new CMenuDef("Palette");
  ASSERT_NE(model.GetToolbars().SafeAddTail(toolbar), nullptr);
  EXPECT_EQ(model.FindMenu("Tools"), menu);
  EXPECT_EQ(model.FindMenu("Palette"), nullptr);
  EXPECT_EQ(model.FindToolBar("Palette"), toolbar);
  EXPECT_EQ(model.FindToolBar("Tools"), nullptr);
  EXPECT_EQ(model.GetMenuName(*menu), "Tools");
}

// User forms and standard forms are kept in two lists, and a form in one does not count as a
// member of the other. The plain CObject instances have no names, so only their addresses can
// identify them.
TEST_F(MetaModelTest, FormsAreItsOwnByAddress) {
  auto* form = new CObject();
  auto* dialog = new CObject();
  model.GetUserForms().AddTail(form);
  model.GetStandardForms().AddTail(dialog);
  EXPECT_TRUE(model.HasForm(form));
  EXPECT_FALSE(model.HasForm(dialog));
  EXPECT_TRUE(model.HasStandardForm(dialog));
  EXPECT_FALSE(model.HasStandardForm(form));
  EXPECT_FALSE(model.HasForm(nullptr));
}

TEST_F(MetaModelTest, ReleasingAtNoUsersMarksItReleasedAndNeverCountsBelowZero) {
  model.AddUser();
  model.AddUser();
  model.Release();
  EXPECT_EQ(model.GetUserCount(), 1);
  EXPECT_FALSE(model.IsReleased());
  model.Release();
  EXPECT_EQ(model.GetUserCount(), 0);
  EXPECT_TRUE(model.IsReleased());
  // One release more than there were users: the count must stay at 0 and not wrap or go negative,
  // and the released mark must stay set.
  model.Release();
  EXPECT_EQ(model.GetUserCount(), 0);
  EXPECT_TRUE(model.IsReleased());
}

// Adds a folder on disk with one help page to the model fixture. The model is constructed before
// SetUp names the folder, so its paths must follow the registry's setting and not be fixed at
// construction.
class MetaModelHelpTest : public MetaModelTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zarn-help-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    registry.SetMetaModelsFolder(folder_);
    // "Test" is the name given to the model in the base fixture, and the model's folder is found
    // through it.
    std::filesystem::create_directories(folder_ + "/Test/help");
    std::ofstream(folder_ + "/Test/help/tool.htm") << "<html></html>";
  }
  // Only the temporary folder goes here. The model and the registry are destroyed later and do not
  // need it.
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string folder_;
};

TEST_F(MetaModelHelpTest, TheFolderIsTheMetaModelsFolderAndTheName) {
  EXPECT_EQ(model.GetFolder(), folder_ + "/Test");
}

TEST_F(MetaModelHelpTest, TheCheckTestsThePageWithoutItsAnchorAndKeepsTheAnchor) {
  // GetHelpPath rewrites its argument in place. For "/tool.htm#usage" it tests the file "tool.htm"
  // in the help folder, and the result then carries "#usage" again behind the full file address.
  std::string page = "/tool.htm#usage";
  EXPECT_TRUE(model.GetHelpPath(page, true));
  EXPECT_EQ(page, "file://" + folder_ + "/Test/help/tool.htm#usage");

  // The path is rewritten even when the check fails, so the caller has the full address of the
  // missing page at hand.
  page = "/missing.htm#usage";
  EXPECT_FALSE(model.GetHelpPath(page, true));
  EXPECT_EQ(page, "file://" + folder_ + "/Test/help/missing.htm#usage");

  page = "/missing.htm";
  // With false as the second argument the file is not looked for, so the call succeeds for a page
  // that does not exist.
  EXPECT_TRUE(model.GetHelpPath(page, false));
  EXPECT_EQ(page, "file://" + folder_ + "/Test/help/missing.htm");
}

}  // namespace
}  // namespace zarn
