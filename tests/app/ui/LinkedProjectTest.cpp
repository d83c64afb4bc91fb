// A linked project file in the running program offscreen: opened from its relationship's
// Navigator menu, its form, whose entry writes into the project, disabled while the project is
// read-only and enabled once it is editable.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <memory>
#include <string>

#include "app/ui/GrantingRepository.h"
#include "app/ui/MainFrame.h"
#include "app/ui/NavigatorBar.h"
#include "app/ui/NavigatorMenu.h"
#include "app/ui/RunningProgram.h"
#include "app/ui/Startup.h"
#include "app/zARNWin32Doc.h"
#include "forms/FormNode.h"
#include "forms/view/FormWindows.h"
#include "model/Instance.h"
#include "model/MetaType.h"
#include "model/Relationship.h"
#include "model/files/LinkRecord.h"

namespace zarn {
namespace {

// A card whose entry writes the project's name back at each keystroke.
constexpr const char* kDefinition =
    "VAR\n"
    "  OID f, e;\n"
    "  INTEGER r;\n"
    "BEGIN\n"
    "  f := create_form(\"Card\");\n"
    "  r := set_form_geometry(f, 100, 100, 300, 100);\n"
    "  e := create_form_item(f, \"Name\", \"ENTRY\");\n"
    "  r := set_item_geometry(e, 10, 10, 200, 24);\n"
    "  r := set_item_DX(e, \"Text\", \"Name\", 'b');\n"
    "  r := item_property(e, \"FromDX\", \"CONTROL_UPDATE\");\n"
    "END;\n";

class LinkedProjectTest : public ::testing::Test {
 protected:
  LinkedProjectTest() {
    folder.WriteProgram("Test", kDefinition);
    program = std::make_unique<CProgramShell>(folder.path);
    EXPECT_TRUE(program->Start({{}, 0}));
    repository = std::make_unique<GrantingRepository>();
    program->MainFrame().setGeometry(0, 0, 800, 500);
  }
  CzARNWin32App& App() { return program->Application(); }
  CzARNWin32Doc& Document() { return *App().GetCurrentDocument(); }
  // A project of its own saved to the file far and closed again.
  void SaveFarProject(const std::string& name) {
    ASSERT_TRUE(App().NewProject("Test", false));
    Document().GetProjectRoot()->SetName(name);
    ChooseFile(far);
    App().OnSaveProjectAs();
    ASSERT_TRUE(std::filesystem::exists(far));
    App().OnCloseProject();
    Settle();
  }
  // A new project holding a relationship to the file far, shown in the Navigator.
  CRemoteRelationship* NewProjectLinkedToFar() {
    EXPECT_TRUE(App().NewProject("Test", false));
    CInstance* home = Document().GetProjectRoot();
    CInstance* link = nullptr;
    EXPECT_EQ(Document().CreateInstance("REMOTE_HOMO_REL", home, link, false, false), ERR_NONE);
    auto* remote = dynamic_cast<CRemoteRelationship*>(link);
    if (remote == nullptr) return nullptr;
    remote->SetRemoteTarget(0, home->GetMetaType()->GetTypeName());
    remote->SetName(far);
    // A project's root has oid 1.
    remote->SetTargetOid(1);
    Document().RefreshNavigator();
    Settle();
    return remote;
  }
  QTreeView& Tree() {
    auto* navigator = qobject_cast<CNavigatorBar*>(program->MainFrame().NavigatorBar()->widget());
    return *navigator->TreeView();
  }
  // The Navigator's item texted text, searched depth first.
  QModelIndex Item(const QString& text, const QModelIndex& under = {}) {
    QAbstractItemModel& model = *Tree().model();
    for (int row = 0; row < model.rowCount(under); ++row) {
      const QModelIndex index = model.index(row, 0, under);
      if (index.data().toString() == text) return index;
      Tree().expand(index);
      if (const QModelIndex found = Item(text, index); found.isValid()) return found;
    }
    return {};
  }
  void Choose(const QString& item, const std::string& choice) {
    const QModelIndex index = Item(item);
    ASSERT_TRUE(index.isValid()) << item.toStdString();
    Tree().scrollTo(index);
    QApplication::processEvents();
    const std::vector<std::string> texts = ChooseFromContextMenu(Tree(), index, choice);
    EXPECT_NE(std::find(texts.begin(), texts.end(), choice), texts.end()) << choice;
    Settle();
  }
  static QLineEdit* Entry(CUserFormView& view) {
    auto* window = dynamic_cast<CQtWidgetWindow*>(view.FindNodeByName("Name")->GetControl());
    return qobject_cast<QLineEdit*>(window->Widget());
  }

  TempFolder folder;
  std::string far = folder.path + "/far.zarn";
  std::unique_ptr<CProgramShell> program;
  // Registered over the program's own client, which has no connection.
  std::unique_ptr<GrantingRepository> repository;
};

TEST_F(LinkedProjectTest, AFormOnAProjectOpenedToViewWritesNothingUntilTheProjectIsEditable) {
  ASSERT_NO_FATAL_FAILURE(SaveFarProject("Far"));
  CRemoteRelationship* link = NewProjectLinkedToFar();
  ASSERT_NE(link, nullptr);
  CInstance* home = Document().GetProjectRoot();
  ASSERT_TRUE(CInstance::IsValidPointer(link)) << "before";
  Choose(QString::fromStdString(far), "Open " + home->GetMetaType()->GetTypeName() + " to view");
  ASSERT_TRUE(CInstance::IsValidPointer(link));
  CInstance* opened = link->GetLinkedDocument();
  ASSERT_NE(opened, nullptr);
  ASSERT_NE(opened, home) << "the file's project, not the one holding the link";
  EXPECT_TRUE(opened->IsDocumentReadOnly());
  EXPECT_FALSE(home->IsDocumentReadOnly());

  IFormView* out = nullptr;
  ASSERT_EQ(Document().ShowForm(opened, "Card", out, false), ERR_NONE);
  auto* view = dynamic_cast<CUserFormView*>(out);
  ASSERT_NE(view, nullptr);
  QLineEdit* entry = Entry(*view);
  EXPECT_FALSE(entry->isEnabled());
  const std::string name = opened->GetName();
  QTest::keyClicks(entry, "Zed");
  EXPECT_EQ(opened->GetName(), name);

  CInstance* reopened = nullptr;
  ASSERT_EQ(Document().SetProjectMode(opened, true, reopened), ERR_NONE);
  ASSERT_EQ(reopened, opened);
  EXPECT_FALSE(opened->IsDocumentReadOnly());
  EXPECT_TRUE(entry->isEnabled());
  entry->setFocus();
  QTest::keyClick(entry, Qt::Key_End);
  QTest::keyClicks(entry, "Zed");
  EXPECT_EQ(opened->GetName(), far + "Zed");
  view->Widget()->window()->grab().save("/tmp/zarn-linked-form.png");
  // The root's name is its file's path: given back before the project is saved.
  for (int i = 0; i < 3; ++i) QTest::keyClick(entry, Qt::Key_Backspace);
  EXPECT_EQ(opened->GetName(), far);

  // Back to view: the changed project is saved first; the entry is disabled again.
  std::string asked;
  WhenModal<QMessageBox>([&](QMessageBox& box) {
    asked = box.text().toStdString();
    box.button(QMessageBox::Yes)->click();
  });
  ASSERT_EQ(Document().SetProjectMode(opened, false, reopened), ERR_NONE);
  EXPECT_NE(asked, "");
  EXPECT_TRUE(opened->IsDocumentReadOnly());
  EXPECT_FALSE(entry->isEnabled());
}

}  // namespace
}  // namespace zarn
