// The repository dialogs on real widgets, over a fake server on 127.0.0.1, driven by clicks and
// keys; and in the running program, reached from a meta-model's menu option and command 32815.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "app/ui/MainFrame.h"
#include "app/ui/NavigatorMenu.h"
#include "app/ui/RunningProgram.h"
#include "app/ui/Startup.h"
#include "app/zARNWin32Doc.h"
#include "model/Instance.h"
#include "platform/MemFile.h"
#include "platform/qt/CommandRouter.h"
#include "services/ui/RepositoryDialogWindows.h"
#include "tests/services/FakeRepositoryServer.h"

namespace zarn {
namespace {

using testing::ConnectedRepositoryClient;
using testing::FakeRepositoryServer;
using testing::PictureBytes;
using testing::Wire;

// Runs the repository dialogs as real windows and checks both what they show and what they send.
// Controls are found by their number, which is the object name of the widget. In the first tests a
// fake server holds the reply bytes prepared beforehand; an action is registered with WhenModal,
// exec() then blocks while that action clicks through the dialog, and the choices are read from
// Logic() afterwards. The tests in the running program have no such server, so message boxes come
// up and are answered by a timer until the wanted dialog shows.
template <class W>
W* Control(QWidget& dialog, int id) {
  W* control = dialog.findChild<W*>(QString::number(id));
  EXPECT_NE(control, nullptr) << id;
  return control;
}

// A number without a control is reported by Control and the click is skipped, so the test goes on
// without using a null pointer.
void Click(QWidget& dialog, int id) {
  if (auto* button = Control<QAbstractButton>(dialog, id)) QTest::mouseClick(button, Qt::LeftButton);
}

// The row's rectangle is in the coordinates of the viewport, so the click has to go to the
// viewport and not to the list widget. The row must be visible for its centre to be hit.
void ClickRow(QTreeWidget& list, int row) {
  QTreeWidgetItem* item = list.topLevelItem(row);
  ASSERT_NE(item, nullptr);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                    list.visualItemRect(item).center());
}

void Save(QWidget& widget, const char* path) { EXPECT_TRUE(widget.grab().save(path)); }

// The replies for filling the dialog: the type "Plan", the group "staff" with number 9, then the
// projects. In the project list a byte 1 announces another entry and a byte 0 ends it, so Alpha is
// project 4 of ann and Beta project 5 of bob.
Wire OpenReplies() {
  return Wire()
      .Int(1).String("Plan")
      .Int(1).String("staff").Int(9)
      .Int(0).Byte(1).String("Alpha").Int(4).String("ann").Byte(1).String("Beta").Int(5)
      .String("bob").Byte(0);
}

TEST(RepositoryDialogWindows, OpenProjectByClicksAndKeys) {
  // The replies are a fixed run of bytes and must stand in the order in which the dialog asks:
  // first the lists, then Alpha's two versions, then Beta's data. A request added or moved in the
  // dialog would read the bytes meant for another.
  const std::string replies = OpenReplies()
                                  .Int(0).Int(2).Int(70).Int(71).String("Release 1")
                                  .Int(0).String("Beta").String("Plan").String("PROJECT").Int(0)
                                  .Int(0).Int(0).Byte(7).Byte(0).Byte(0);
  FakeRepositoryServer server(replies);
  ConnectedRepositoryClient client(server.Connect());
  CQtOpenProjectDialog dialog(&client.Connection(), "me", 0, false);
  bool acted = false;
  // Registered before exec(), which does not return until the dialog closes. The flag acted proves
  // that the action ran at all, since checks inside an action that never runs cannot fail.
  WhenModal<CQtOpenProjectDialog>([&](CQtOpenProjectDialog& shown) {
    acted = true;
    EXPECT_EQ(shown.windowTitle(), "Open Existing Project");
    auto* list = Control<QTreeWidget>(shown, 1026);
    auto* versions = Control<QComboBox>(shown, 1024);
    auto* readOnly = Control<QCheckBox>(shown, 1021);
    ASSERT_TRUE(list && versions && readOnly);
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->headerItem()->text(1), "Project Owner");
    EXPECT_EQ(Control<QComboBox>(shown, 1025)->currentText(), "me");

    // OK with no row keeps the dialog open.
    Click(shown, 1);
    EXPECT_TRUE(shown.isVisible());

    ClickRow(*list, 0);
    QTest::mouseClick(versions, Qt::LeftButton);  // drops down: the versions are read
    // Escape goes to the open list, not to the dialog, which it would cancel. The first version
    // stays selected, so the Down key then moves to the second, "Release 1".
    QTest::keyClick(versions->view(), Qt::Key_Escape);
    ASSERT_EQ(versions->count(), 2);
    QTest::keyClick(versions, Qt::Key_Down);
    EXPECT_EQ(versions->currentText(), "Release 1");
    // Choosing the named version ticks read-only and locks the box, so the user cannot ask to edit
    // it.
    EXPECT_TRUE(readOnly->isChecked());
    EXPECT_FALSE(readOnly->isEnabled());
    Save(shown, "/tmp/zarn-open-project.png");

    // Another row must drop what was set for the previous one: the version goes back to the first
    // entry and read-only is cleared and free again. Without that, Beta would be opened with
    // Alpha's choice.
    ClickRow(*list, 1);
    EXPECT_EQ(versions->currentIndex(), 0);
    EXPECT_FALSE(readOnly->isChecked());
    EXPECT_TRUE(readOnly->isEnabled());
    Click(shown, 1);
  });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_TRUE(acted);
  EXPECT_TRUE(dialog.Logic().IsChosen());
  EXPECT_EQ(dialog.Logic().GetProjectId(), 5u);
  EXPECT_EQ(dialog.Logic().GetProjectType(), "Plan");
  EXPECT_TRUE(dialog.Logic().IsEdit());
  client.Hang();
  // The exact bytes sent. The request 11 with project 4 comes from dropping down Alpha's versions,
  // and 10 with project 5 and version 0 from OK on Beta. There is no request 11 for Beta, because
  // its list was never dropped down, and none for the OK without a row.
  EXPECT_EQ(server.Received(), Wire().Byte(16).String("").Byte(17).Byte(13).Int(0).Int(0)
                                   .String("").Byte(11).Int(4).Byte(10).Int(5).Int(0).Bytes());
}

TEST(RepositoryDialogWindows, PropertiesRadiosAndWorkGroup) {
  // The owner number is the one thing that differs between the two cases: with 0 the dialog can be
  // edited, with 5 it is locked. The project's group is 12, so "guests" is preselected although
  // "staff" comes first in the list.
  const auto info = [](std::int32_t owner) {
    return Wire().Int(0).String("Alpha").String("Plan").String("PROJECT").Int(owner).Int(12)
        .Int(0).Byte(7).Byte(3).Byte(0).Int(2).String("staff").Int(9).String("guests").Int(12);
  };
  {
    FakeRepositoryServer server(info(0));
    ConnectedRepositoryClient client(server.Connect());
    CQtProjectPropertiesDialog dialog(&client.Connection(), 0, CReferenceKey(42, 3, "PROJECT"));
    WhenModal<CQtProjectPropertiesDialog>([&](CQtProjectPropertiesDialog& shown) {
      EXPECT_EQ(Control<QLineEdit>(shown, 1048)->text(), "Alpha");
      // The three permission bytes 7, 3 and 0 of the reply show up as these three checked buttons.
      EXPECT_TRUE(Control<QRadioButton>(shown, 1075)->isChecked());
      EXPECT_TRUE(Control<QRadioButton>(shown, 1081)->isChecked());
      EXPECT_TRUE(Control<QRadioButton>(shown, 1083)->isChecked());
      auto* groups = Control<QComboBox>(shown, 1049);
      EXPECT_EQ(groups->currentText(), "guests");
      Save(shown, "/tmp/zarn-project-properties.png");
      Click(shown, 1080);
      Click(shown, 1086);
      Click(shown, 1072);
      groups->setFocus();
      // Up moves from "guests", the second entry, to "staff", so the group number read after OK is
      // 9 instead of 12.
      QTest::keyClick(groups, Qt::Key_Up);
      // The click on 1080 must have released 1081, which shows that the two belong to one
      // exclusive set.
      EXPECT_FALSE(Control<QRadioButton>(shown, 1081)->isChecked());
      Click(shown, 1);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.Logic().GetGroupId(), 9);
    EXPECT_EQ(dialog.Logic().GetOwnerPermissions(), 3);
    EXPECT_EQ(dialog.Logic().GetGroupPermissions(), 1);
    EXPECT_EQ(dialog.Logic().GetPublicPermissions(), 7);
    client.Hang();
  }
  FakeRepositoryServer server(info(5));
  ConnectedRepositoryClient client(server.Connect());
  CQtProjectPropertiesDialog dialog(&client.Connection(), 0, CReferenceKey(42, 3, "PROJECT"));
  WhenModal<CQtProjectPropertiesDialog>([&](CQtProjectPropertiesDialog& shown) {
    for (int id : {1071, 1072, 1075, 1079, 1080, 1081, 1082, 1083, 1084, 1085, 1086})
      EXPECT_FALSE(Control<QRadioButton>(shown, id)->isEnabled()) << id;
    EXPECT_FALSE(Control<QComboBox>(shown, 1049)->isEnabled());
    Save(shown, "/tmp/zarn-project-properties-not-owner.png");
    Click(shown, 1);
  });
  // OK was clicked, yet the result is Rejected: for a project of another owner the dialog has
  // nothing to apply, and its caller must not take the click for a change.
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  client.Hang();
}

TEST(RepositoryDialogWindows, LockedProjectWithAndWithoutPicture) {
  const std::string bytes = PictureBytes();
  CMemFile file;
  file.Attach(std::vector<unsigned char>(bytes.begin(), bytes.end()));
  CDib picture;
  ASSERT_EQ(picture.ReadBmp(file), ERR_NONE);
  // The dialog takes the picture by pointer and must also work with none, so the same checks run
  // for both cases. SCOPED_TRACE names the case in a failure message.
  for (CDib* shownPicture : {&picture, static_cast<CDib*>(nullptr)}) {
    SCOPED_TRACE(shownPicture ? "picture" : "none");
    CQtProjectLockedDialog dialog(shownPicture, "Alpha", "ann", true);
    WhenModal<CQtProjectLockedDialog>([&](CQtProjectLockedDialog& shown) {
      EXPECT_EQ(shown.windowTitle(), "Alpha");
      EXPECT_EQ(Control<QLabel>(shown, 1032)->text(), "ann");
      EXPECT_FALSE(Control<QPushButton>(shown, 2)->isVisible());
      EXPECT_EQ(Control<QPushButton>(shown, 1)->text(), "OK");
      EXPECT_TRUE(Control<QLabel>(shown, 1035)->isVisible());
      EXPECT_FALSE(Control<QLabel>(shown, 1034)->isVisible());
      EXPECT_EQ(Control<QLabel>(shown, 1036)->isVisible(), shownPicture == nullptr);
      QWidget* frame = Control<QWidget>(shown, 1031);
      const QImage image = frame->grab().toImage();
      // The all-black picture covers the frame's inside; without it the frame shows through.
      const QRgb centre = image.pixel(image.width() / 2, image.height() / 4);
      // A grey value of 0 stands for black. The sample is taken halfway across and a quarter of
      // the way down, so it lies inside the frame and not on its border.
      EXPECT_EQ(qGray(centre) == 0, shownPicture != nullptr);
      Save(shown, shownPicture ? "/tmp/zarn-project-locked.png" : "/tmp/zarn-project-locked-none.png");
      Click(shown, 1);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(dialog.Logic().GetAnswer());
  }
}

// --- In the running program

std::string LinkingDefinition() {
  return "VAR\n  OID project, menu;\n  INTEGER ok;\nBEGIN\n"
         "  project := get_type_id(\"Project\");\n"
         "  menu := create_menu(\"ProjectMenu\");\n"
         "  ok := create_menu_opt(menu, 0, \"Link a project\", \"create_link_to_project(this);\");\n"
         "  ok := property(project, \"TreeMenu\", \"ProjectMenu\");\n"
         "  ok := version(1);\nEND;\n";
}

// The program over a meta-model whose project menu links a project, with a project open.
struct LinkingProgram {
  // The comma expression writes the meta-model before the program is constructed on the folder.
  // This relies on folder being declared before program, because members are initialised in the
  // order of their declaration.
  LinkingProgram() : program((folder.WriteProgram("Linking", LinkingDefinition()), folder.path)) {
    // If the start fails, no project is made and started stays false. A constructor cannot use
    // ASSERT, so each test checks the flag first.
    started = program.Start({{}, 0}) && program.Application().NewProject("Linking", false);
    Settle();
  }
  TempFolder folder;
  CProgramShell program;
  bool started = false;
};

// Answers every message box with a click on its button, keeping its text, until a dialog of
// type W shows; then runs act on it.
template <class W>
void AnswerBoxesThen(std::vector<std::string>& boxes, std::function<void(W&)> act) {
  // The function returns at once and the timer works later, inside whatever modal loop is open
  // then, so it lives on the heap. The list of texts is held by reference and must outlive the
  // timer, while act is copied.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, &boxes, act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      boxes.push_back(box->text().toStdString());
      QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
    } else if (auto* dialog = qobject_cast<W*>(modal)) {
      // Stopped before act runs, since the clicks in act process events and another tick would
      // call act a second time on the same dialog. deleteLater is needed because the timer is
      // still delivering its own signal here. From now on boxes are no longer answered.
      timer->stop();
      timer->deleteLater();
      act(*dialog);
    }
  });
  timer->start();
}

int ChildCount(CInstance& instance) {
  int count = 0;
  // GetNextChild moves the position on, so the loop has nothing to do but count; an instance
  // without children gives 0.
  for (POSITION position = instance.GetHeadPosition(); position; instance.GetNextChild(position))
    ++count;
  return count;
}

TEST(RepositoryDialogsInTheProgram, LinkingFromAMenuOptionShowsTheLinkDialogAndCancelMakesNothing) {
  LinkingProgram running;
  ASSERT_TRUE(running.started);
  CProgramShell& program = running.program;
  CInstance& root = *program.Application().GetCurrentDocument()->GetProjectRoot();
  const int children = ChildCount(root);

  std::vector<std::string> boxes;
  bool shown = false;
  // Set up before the menu option is chosen, because that call does not come back until the dialog
  // is closed.
  AnswerBoxesThen<CQtOpenProjectDialog>(boxes, [&](CQtOpenProjectDialog& dialog) {
    shown = true;
    EXPECT_EQ(dialog.windowTitle(), "Link To Existing Project");
    EXPECT_EQ(Control<QPushButton>(dialog, 1)->text(), "Link");
    EXPECT_FALSE(Control<QCheckBox>(dialog, 1021)->isVisible());
    EXPECT_EQ(Control<QTreeWidget>(dialog, 1026)->topLevelItemCount(), 0);
    EXPECT_EQ(dialog.parentWidget(), &program.MainFrame());
    Save(dialog, "/tmp/zarn-link-project.png");
    Click(dialog, 1);  // nothing to link: stays open
    EXPECT_TRUE(dialog.isVisible());
    Click(dialog, 2);
  });
  auto* bar = qobject_cast<CNavigatorBar*>(program.MainFrame().NavigatorBar()->widget());
  ASSERT_NE(bar, nullptr);
  QTreeView& view = *bar->TreeView();
  ChooseFromContextMenu(view, view.model()->index(0, 0), "Link a project");
  EXPECT_TRUE(shown);
  // Three boxes come before the dialog shows, as many as the requests 16, 17 and 13 that this
  // dialog sends first in the test over the fake server. Each box carries the error number 201,
  // and the project list stays empty.
  ASSERT_EQ(boxes.size(), 3u);
  for (const std::string& text : boxes) EXPECT_NE(text.find("201"), std::string::npos);
  EXPECT_EQ(ChildCount(root), children);
}

TEST(RepositoryDialogsInTheProgram, ChangePermissionsPostedThroughTheRouterOpensTheProperties) {
  LinkingProgram running;
  ASSERT_TRUE(running.started);
  CProgramShell& program = running.program;

  std::vector<std::string> boxes;
  bool shown = false;
  AnswerBoxesThen<CQtProjectPropertiesDialog>(boxes, [&](CQtProjectPropertiesDialog& dialog) {
    shown = true;
    EXPECT_EQ(dialog.windowTitle(), "Project Properties");
    Save(dialog, "/tmp/zarn-properties-in-program.png");
    Click(dialog, 2);
  });
  program.MainFrame().Commands().Post(ID_CHANGE_PERMISSIONS);
  // Post leaves the command to the event loop, so the dialog is not open yet when it returns and
  // the test has to wait for it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }, 5000));
  Settle();
  // The dialog's one request failed (one box); Cancel sends and shows nothing more.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("201"), std::string::npos);
}

}  // namespace
}  // namespace zarn
