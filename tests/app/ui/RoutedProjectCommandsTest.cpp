// The project commands that reach the application only as routed commands (publish, delete and
// the XMI export, which no menu, tool bar or key sends), sent through the main window's router
// in the running program on a scratch copy of a project file.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/GrantingRepository.h"
#include "app/ui/RunningProgram.h"
#include "app/ui/Startup.h"
#include "app/zARNWin32Doc.h"
#include "model/Instance.h"
#include "platform/Command.h"
#include "platform/qt/CommandRouter.h"

namespace zarn {
namespace {

class RoutedProjectCommands : public ::testing::Test {
 protected:
  RoutedProjectCommands() {
    folder.WriteProgram("Test", "BEGIN\nEND;\n");
    program = std::make_unique<CProgramShell>(folder.path);
  }
  // A project of the meta-model saved to a scratch file and open.
  void OpenScratchProject() {
    ASSERT_TRUE(program->Start({{}, 0}));
    ASSERT_TRUE(App().NewProject("Test", false));
    ChooseFile(scratch);
    App().OnSaveProjectAs();
    ASSERT_TRUE(std::filesystem::exists(scratch));
    Settle();
  }
  CzARNWin32App& App() { return program->Application(); }
  // Sends the command as the main window's menus do; the boxes it shows are recorded and
  // answered, one by one, with answers.
  void Send(unsigned id, std::vector<QMessageBox::StandardButton> answers = {}) {
    auto remaining = std::make_shared<std::vector<QMessageBox::StandardButton>>(answers);
    auto answer = std::make_shared<std::function<void(QMessageBox&)>>();
    *answer = [this, remaining, answer](QMessageBox& box) {
      boxes.push_back(box.text().toStdString());
      const QMessageBox::StandardButton button = remaining->front();
      remaining->erase(remaining->begin());
      if (!remaining->empty()) WhenModal<QMessageBox>(*answer);
      box.button(button)->click();
    };
    if (!answers.empty()) WhenModal<QMessageBox>(*answer);
    program->MainFrame().Commands().Execute(id);
    Settle();
    *answer = nullptr;  // the lambda held itself
  }
  bool ProjectOpen() {
    return App().GetCurrentDocument() != nullptr && App().HasUserProject();
  }

  TempFolder folder;
  std::unique_ptr<CProgramShell> program;
  const std::string scratch = folder.path + "/scratch.zarn";
  std::vector<std::string> boxes;
};

TEST_F(RoutedProjectCommands, PublishingWithoutARepositoryConnectionSaysItCouldNot) {
  ASSERT_NO_FATAL_FAILURE(OpenScratchProject());
  Send(ID_PUBLISH_PROJECT, {QMessageBox::Ok});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("Unable to publish the project", 0), 0u) << boxes[0];
  EXPECT_TRUE(ProjectOpen());
}

TEST_F(RoutedProjectCommands, TheXmiExportWritesNothingAndSaysNothing) {
  ASSERT_NO_FATAL_FAILURE(OpenScratchProject());
  const auto before = std::distance(std::filesystem::directory_iterator(folder.path),
                                    std::filesystem::directory_iterator());
  Send(ID_EXPORT_XMI);
  EXPECT_EQ(boxes, std::vector<std::string>{});
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path),
                          std::filesystem::directory_iterator()),
            before);
  EXPECT_TRUE(ProjectOpen());
}

// Delete asks first: No keeps the project; Yes without a repository connection fails in its
// box and keeps it; Yes that the repository grants leaves no project open.
TEST_F(RoutedProjectCommands, DeleteProjectAsksThenDeletesThroughTheRepository) {
  ASSERT_NO_FATAL_FAILURE(OpenScratchProject());
  const std::string question = "Are you sure you want to permanently delete the '" +
                               App().GetCurrentDocument()->GetProjectRoot()->GetName() +
                               "' project ?";
  Send(ID_DELETE_PROJECT, {QMessageBox::No});
  EXPECT_EQ(boxes, std::vector<std::string>{question});
  EXPECT_TRUE(ProjectOpen());

  boxes.clear();
  Send(ID_DELETE_PROJECT, {QMessageBox::Yes, QMessageBox::Ok});
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], question);
  EXPECT_EQ(boxes[1].rfind("Unable to delete the project", 0), 0u) << boxes[1];
  EXPECT_TRUE(ProjectOpen());

  GrantingRepository repository;
  boxes.clear();
  Send(ID_DELETE_PROJECT, {QMessageBox::Yes});
  EXPECT_EQ(boxes, std::vector<std::string>{question});
  EXPECT_EQ(repository.deletes, 1);
  EXPECT_FALSE(ProjectOpen()) << "no project is open after a delete";
  EXPECT_FALSE(App().IsStartupShown());
}

}  // namespace
}  // namespace zarn
