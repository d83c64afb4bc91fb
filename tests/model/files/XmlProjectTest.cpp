// The XML project file: its layout, the header check, the root element, the export through
// the save dialog and the registry, the import through the open dialog, and files that a real
// XML parser accepts.
#include "model/files/XmlProject.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "XmlProjectFixture.h"
#include "model/Blob.h"
#include "model/ContentInstances.h"
#include "model/DocumentInstance.h"
#include "model/Relationship.h"
#include "model/files/LinkedDocuments.h"
#include "platform/File.h"
#include "platform/SaveFileDialog.h"
#include "support/ScriptedOpenDialog.h"

namespace zarn::testing {
namespace {

namespace fs = std::filesystem;

// The layout test compares an export with this text byte for byte, so the spaces in the
// declaration and the order of the attributes matter here, although reading accepts other spacing
// and another order.
constexpr const char* kHeader =
    "<?xml version = \"1.0\"?>\n"
    "<zarn_tandrel release=\"1\" major=\"1\" minor=\"1\" meta_model=\"TinyModel\" mm_ver=\"0\">\n";

// A root element of the project type with nothing in it, and the file's end.
constexpr const char* kEmptyRoot =
    "  <child metatype=\"Project\" next_oid=\"1\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\">"
    "  </child>\n</zarn_tandrel>\n";

// Binary mode keeps the bytes as they are on disk, which the comparisons with Exported need. A
// file that cannot be opened gives an empty string and no error, so a missing export shows up as a
// mismatch.
std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class XmlProjectTest : public XmlProjectFixture {
 protected:
  XmlProjectTest() {
    // mkdtemp writes the unique name over the six X characters in place, so the pattern has to be
    // a writable array and not a pointer to a literal.
    char pattern[] = "/tmp/zarn-xml-XXXXXX";
    folder = mkdtemp(pattern);
  }
  ~XmlProjectTest() override {
    // With the error code argument remove_all reports a failure instead of throwing. A destructor
    // is noexcept by default, so an exception leaving it would end the whole test program.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  std::string LastBoxText() const { return boxes.boxes.empty() ? "" : boxes.boxes.back().text; }

  fs::path folder;
};

// Fixes the complete layout as one string. The root carries next_oid and its child does not; with
// the root at oid 1 and the Thing at oid 2 the value written is 2, equal to the oid given last.
TEST_F(XmlProjectTest, TheFileWrapsTheRootElementInTheHeaderElement) {
  project->SetName("P");
  Add(thingType, project.get())->SetName("T");
  const std::string expected = std::string(kHeader) +
                               "  <child metatype=\"Project\" next_oid=\"2\" oid=\"1\" "
                               "version=\"0\" name=\"P\" icon=\"4294967295\">\n"
                               "    <child metatype=\"Thing\" oid=\"2\" version=\"0\" name=\"T\" "
                               "icon=\"4294967295\">\n"
                               "    </child>\n"
                               "  </child>\n"
                               "</zarn_tandrel>\n";
  EXPECT_EQ(Exported(*project), expected);
}

// A version has to be 1.0 where it is given: a declaration that has just an encoding passes, while
// a bare one is refused. A name unfit for a folder has its own error, ERR_MISSING_META_MODEL,
// apart from the ERR_INVALID_XML of malformed headers.
TEST_F(XmlProjectTest, TheHeaderNamesTheMetaModelAndIsCheckedAttributeByAttribute) {
  struct Case {
    const char* header;
    error_t expected;
    const char* name;
  };
  const Case cases[] = {
      {kHeader, ERR_NONE, "TinyModel"},
      {"<?xml version=\"1.0\"?>\n<zarn_tandrel meta_model=\"M\">\n", ERR_NONE, "M"},
      {"<?xml?>\n<zarn_tandrel meta_model=\"M\">\n", ERR_INVALID_XML, ""},
      {"<?xml encoding=\"x\" ?>\n<zarn_tandrel meta_model=\"M\">\n", ERR_NONE, "M"},
      {"<?xml version = \"1.1\"?>\n<zarn_tandrel meta_model=\"M\">\n", ERR_INVALID_XML, ""},
      // Another order of the header's attributes, and names of no use, are accepted.
      {"<?xml version = \"1.0\"?>\n<zarn_tandrel mm_ver=\"3\" meta_model=\"M\" minor=\"1\" "
       "release=\"9\" other=\"x\" major=\"1\">\n",
       ERR_NONE, "M"},
      {"<?xml version = \"1.0\"?>\n<zarn_tandrel meta_model=\"Q&amp;A\">\n", ERR_NONE, "Q&A"},
      {"<?xml version = \"1.0\"?>\n<zarn_tandrel release=\"1\">\n", ERR_INVALID_XML, ""},
      {"<?xml version = \"1.0\"?>\n<zarn_tandrel meta_model=\"\">\n", ERR_INVALID_XML, ""},
      {"<?xml version = \"1.0\"?>\n<project meta_model=\"M\">\n", ERR_INVALID_XML, ""},
      {"<zarn_tandrel meta_model=\"M\">\n", ERR_INVALID_XML, ""},
      {"", ERR_INVALID_XML, ""},
      // The name picks the folder whose scripts run: only one plain folder name will do.
      {"<?xml version = \"1.0\"?>\n<zarn_tandrel meta_model=\"../../tmp/x\">\n",
       ERR_MISSING_META_MODEL, ""},
      {"<?xml version = \"1.0\"?>\n<zarn_tandrel meta_model=\"a\\b\">\n", ERR_MISSING_META_MODEL,
       ""},
      {"<?xml version = \"1.0\"?>\n<zarn_tandrel meta_model=\".hidden\">\n",
       ERR_MISSING_META_MODEL, ""},
  };
  for (const Case& c : cases) {
    XmlText source(c.header);
    // Starts with a text that no case expects, so the check below proves that a refused header
    // empties the name and does not leave the old one.
    std::string name = "before";
    EXPECT_EQ(ReadProjectXmlHeader(source.xml, name), c.expected) << c.header;
    EXPECT_EQ(name, c.name) << c.header;
  }
}

// Import reads the header first, which is valid in all these cases, so an error comes from the
// root element. An empty rest, another element name, a missing metatype attribute and a type other
// than Project are refused alike.
TEST_F(XmlProjectTest, TheRootElementMustBeOfTheRootsTypeAndComplete) {
  struct Case {
    std::string rootElement;
    error_t expected;
  };
  const Case cases[] = {
      {kEmptyRoot, ERR_NONE},
      // What follows the root element is not read.
      {"  <child metatype=\"Project\" next_oid=\"1\" oid=\"1\" version=\"0\" name=\"p\" "
       "icon=\"0\"></child>\n<<< anything & more",
       ERR_NONE},
      {"  <child metatype=\"Thing\" oid=\"1\" version=\"0\" name=\"p\" icon=\"0\"></child>\n",
       ERR_INVALID_XML},
      {"  <child type=\"Project\" next_oid=\"1\" oid=\"1\" version=\"0\" name=\"p\" "
       "icon=\"0\"></child>\n",
       ERR_INVALID_XML},
      {"  <project metatype=\"Project\" next_oid=\"1\"></project>\n", ERR_INVALID_XML},
      // Cut off inside the root element: no project, although every child read was whole.
      {"  <child metatype=\"Project\" next_oid=\"3\" oid=\"1\" version=\"0\" name=\"p\" "
       "icon=\"0\">\n    <child metatype=\"Thing\" oid=\"2\" version=\"0\" name=\"t\" "
       "icon=\"0\">\n    </child>\n",
       ERR_INVALID_XML},
      {"", ERR_INVALID_XML},
  };
  for (const Case& c : cases) {
    boxes.boxes.clear();
    EXPECT_EQ(Import(kHeader + c.rootElement), c.expected) << c.rootElement;
    // A refusal is shown in the script error box.
    if (c.expected != ERR_NONE) {
      EXPECT_NE(LastBoxText().find("106 Invalid XML file format"), std::string::npos)
          << LastBoxText();
    }
  }
}

// The ending is removed by an exact, case-sensitive match at the end of the name: plan.zarnx and
// PLAN.ZARN stay whole, and a name that is nothing but .zarn leaves an empty proposal. The folders
// in front of the name are kept.
TEST_F(XmlProjectTest, ExportingProposesTheNameWithoutItsProjectExtensionAndWritesTheFile) {
  ScriptedSaveDialog dialog;
  struct Case {
    const char* rootName;
    const char* proposed;
  };
  const Case cases[] = {
      {"/home/u/plan.zarn", "/home/u/plan"},
      {"plan.zarnx", "plan.zarnx"},
      {"PLAN.ZARN", "PLAN.ZARN"},
      {".zarn", ""},
      {"plan", "plan"},
  };
  CLinkedDocuments registry;
  CLinkRecord* record =
      registry.AddRecord(CReferenceKey(1, 1, "Project"), project.release(), 1, true);
  ASSERT_NE(record, nullptr);
  CInstance& root = *record->GetTargetDocument();
  for (const Case& c : cases) {
    dialog.asked.clear();
    root.SetName(c.rootName);
    // No answer has been set yet, so the dialog counts as cancelled. Cancelling is reported as
    // ERR_NONE like a finished export, so a caller cannot tell the two apart by the result.
    EXPECT_EQ(ExportProjectXml(*record), ERR_NONE);  // cancelled
    ASSERT_EQ(dialog.asked.size(), 1u);
    EXPECT_EQ(dialog.asked[0].fileName, c.proposed) << c.rootName;
    EXPECT_EQ(dialog.asked[0].defaultExtension, "xml");
    EXPECT_EQ(dialog.asked[0].filter, "xml File (*.xml)|*.xml||");
    EXPECT_TRUE(dialog.asked[0].overwritePrompt);
  }
  EXPECT_TRUE(fs::is_empty(folder));

  const fs::path target = folder / "plan.xml";
  WriteText(target, "an older file");
  dialog.answer = target.string();
  EXPECT_EQ(ExportProjectXml(*record), ERR_NONE);
  EXPECT_EQ(ReadWhole(target), Exported(root));
  // Only the file chosen: no temporary file stays beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  dialog.answer = (folder / "missing" / "plan.xml").string();
  EXPECT_EQ(ExportProjectXml(*record), ERR_CANT_OPEN_FILE);
}

TEST_F(XmlProjectTest, TheRegistryExportsThroughTheXmlProjectWriter) {
  ScriptedSaveDialog dialog;
  dialog.answer = (folder / "via-registry.xml").string();
  CLinkedDocuments registry;
  CLinkRecord* record =
      registry.AddRecord(CReferenceKey(1, 1, "Project"), project.release(), 1, true);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(registry.ExportDocumentXml(*record), ERR_NONE);
  EXPECT_EQ(ReadWhole(dialog.answer), Exported(*record->GetTargetDocument()));
}

// Runs four attempts with the same file, stream and name, in the order cancelled, absent, damaged
// and good, so a failed attempt must leave them fit for the next one.
TEST_F(XmlProjectTest, ImportingAFileChosenInTheDialogReadsTheProject) {
  ScriptedOpenDialog dialog;
  CFile file;
  CXmlStream xml;
  std::string name;
  // Cancelling and failing both return false. The difference is the box: a cancelled dialog shows
  // none, while the failures below do.
  EXPECT_FALSE(ImportProjectXmlHeader(file, xml, name));  // cancelled
  ASSERT_EQ(dialog.asked.size(), 1u);
  EXPECT_EQ(dialog.asked[0].defaultExtension, "xml");
  EXPECT_EQ(dialog.asked[0].filter, "xml Files (*.xml)|*.xml||");
  EXPECT_TRUE(boxes.boxes.empty());

  dialog.answer = (folder / "absent.xml").string();
  EXPECT_FALSE(ImportProjectXmlHeader(file, xml, name));
  EXPECT_EQ(LastBoxText(), "Unable to import project\nFile not found");

  const fs::path damaged = folder / "damaged.xml";
  WriteText(damaged, "<?xml version = \"2.0\"?>\n");
  dialog.answer = damaged.string();
  EXPECT_FALSE(ImportProjectXmlHeader(file, xml, name));
  EXPECT_EQ(LastBoxText(), "Unable to import project\nInvalid XML file format");
  // The damaged file was found and opened before its header was refused, so it has to be closed
  // again for the good file to be opened through the same object.
  EXPECT_FALSE(file.IsOpen());

  Add<CTextInstance>(textType, project.get())->SetText("imported text");
  const fs::path good = folder / "good.xml";
  WriteText(good, Exported(*project));
  dialog.answer = good.string();
  boxes.boxes.clear();
  ASSERT_TRUE(ImportProjectXmlHeader(file, xml, name));
  EXPECT_EQ(name, "TinyModel");
  // The header call leaves the stream in front of the root element. The caller makes the root
  // between the two calls, and ReadProjectXmlRoot fills it from where the header reading stopped.
  std::unique_ptr<CInstance> root(NewRoot(projectType));
  EXPECT_EQ(ReadProjectXmlRoot(xml, *root), ERR_NONE);
  ASSERT_EQ(root->GetCount(), 1);
  EXPECT_EQ(ChildAt<CTextInstance>(*root, 0)->GetText(), "imported text");
  EXPECT_TRUE(boxes.boxes.empty());
}

// The same file is read twice, without a folder scope and then with one. The path text comes back
// both times; whether it is accepted depends on the scope that was active during the reading.
TEST_F(XmlProjectTest, ABlobPathIsOpenedOnlyWhereTheFolderRuleAllowsIt) {
  Add<CBlob>(fileType, project.get())->SetFilePath("data.bin");
  const std::string file = Exported(*project);
  for (bool beside : {false, true}) {
    XmlText source(file);
    std::string name;
    ASSERT_EQ(ReadProjectXmlHeader(source.xml, name), ERR_NONE);
    std::unique_ptr<CInstance> root(NewRoot(projectType));
    {
      // Whoever reads the file may name the project file whose folder BLOB paths may use.
      std::unique_ptr<CBlobFolderScope> scope;
      // A pointer makes the scope optional. It lives until the inner block ends, so it covers the
      // reading of the root but not the checks below, which therefore see an answer the blob has
      // kept.
      if (beside)
        scope = std::make_unique<CBlobFolderScope>(source.xml, (folder / "p.zarn").string());
      ASSERT_EQ(ReadProjectXmlRoot(source.xml, *root), ERR_NONE);
    }
    auto* blob = ChildAt<CBlob>(*root, 0);
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->GetFilePath(), "data.bin");
    EXPECT_EQ(blob->IsPathAccepted(), beside);
  }
}

// xmllint's exit status for `path` (quiet), or -1 when it cannot be started.
int Xmllint(const fs::path& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string file = path.string();
  char* argv[] = {const_cast<char*>("xmllint"), const_cast<char*>("--noout"), file.data(),
                  nullptr};
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "xmllint", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child) return -1;
  if (!WIFEXITED(status)) return -1;
  // Some implementations of posix_spawnp start the child before the program is looked up and then
  // report a failed start through exit status 127, so that value counts as not started too.
  return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

// Puts markup characters, quotes, line breaks and non-ASCII letters into several kinds of field,
// so that an independent parser can find a missing escape. The layout test cannot show this, since
// its names need no escaping.
TEST_F(XmlProjectTest, AnExportedProjectIsWellFormedXml) {
  model.AddProperty(*thingType, "count", SV_INTEGER);
  model.AddProperty(*thingType, "label", SV_STRING);
  model.AddProperty(*thingType, "when", SV_DATE);
  model.AddProperty(*thingType, "ratio", SV_REAL);
  project->SetName("Grüße <&> \"all\"");
  CInstance* thing = Add(thingType, project.get());
  thing->GetSlotValue(1)->SetString("a \"label\" <with> & more");
  auto* page = Add<CTextBox>(textBoxType, project.get());
  page->SetBody("<html>\n  <body>Text & more</body>\n</html>\n");
  page->SetScript("VAR STRING s;\nBEGIN\n  s := \"<\";\nEND;");
  Add<CTextInstance>(textType, page)->SetText(" text with <markup> & lines\nsecond ");
  Add<CTextTag>(tagType, thing)->SetText("/tag");
  Add<CRelationship>(relationshipType, thing)->SetTarget(page);
  Add<CRemoteHeteroRel>(heteroType, project.get())->SetMetaModelName("Other");
  Add<CBlob>(fileType, project.get())->SetFilePath("/tmp/a&b.bin");
  Add<CUrlInstance>(addressType, project.get())->SetUrl("http://x.org/?a=1&b=<2>");
  Add<CEmbeddedRel>(runType, page)->SetFont("Arial");
  auto* value = Add<CValueInstance>(valueType, project.get());
  value->Retype(SV_STRING);
  value->GetValue().SetString("v");

  const fs::path path = folder / "wellformed.xml";
  WriteText(path, Exported(*project));
  const int status = Xmllint(path);
  // A negative status means that the parser gave no verdict on the file, so the test is skipped
  // and not failed.
  if (status < 0) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
  EXPECT_EQ(status, 0) << ReadWhole(path);
}

}  // namespace
}  // namespace zarn::testing
