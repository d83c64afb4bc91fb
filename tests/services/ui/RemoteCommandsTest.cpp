// The message server in the running program: a meta-model's menu option, chosen in the
// Navigator, switches it on, and a script that a local client sends runs on the project root
// and writes to the Message Window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <string>

#include "app/MessageLines.h"
#include "app/ui/IconMenu.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MessageWindow.h"
#include "app/ui/NavigatorBar.h"
#include "app/ui/NavigatorMenu.h"
#include "app/ui/RunningProgram.h"
#include "app/ui/Startup.h"
#include "app/zARNWin32Doc.h"
#include "model/Instance.h"
#include "services/MessageServer.h"
#include "tests/services/SocketFixture.h"

namespace zarn {
namespace {

using testing::ConnectRaw;
using testing::FreeLoopbackPort;
using testing::Int32Bytes;
using testing::SendRaw;

std::string Definition(const std::string& port) {
  return "VAR\n  OID project, menu;\n  INTEGER ok;\nBEGIN\n"
         "  project := get_type_id(\"Project\");\n"
         "  menu := create_menu(\"ProjectMenu\");\n"
         "  ok := create_menu_opt(menu, 0, \"Listen for scripts\", \"remote_commands(TRUE, \\\"" +
         port + "\\\");\");\n"
         "  ok := property(project, \"TreeMenu\", \"ProjectMenu\");\n"
         "  ok := version(1);\nEND;\n";
}

bool HasLine(const std::string& part) {
  const CMessageLines* lines = MessageWindowLines();
  for (int i = 0; lines != nullptr && i < lines->GetCount(); ++i)
    if (lines->GetLine(i)->text.find(part) != std::string::npos) return true;
  return false;
}

TEST(RemoteCommandsInTheProgram, AMenuOptionListensAndASentScriptRunsOnTheRoot) {
  const std::string port = FreeLoopbackPort();
  TempFolder folder;
  folder.WriteProgram("Remote", Definition(port));
  CProgramShell program(folder.path);
  ASSERT_TRUE(program.Start({{}, 0}));
  ASSERT_TRUE(program.Application().NewProject("Remote", false));
  Settle();
  CzARNWin32Doc& document = *program.Application().GetCurrentDocument();
  EXPECT_FALSE(document.GetMessageServer().IsListening());
  EXPECT_EQ(ConnectRaw(port), -1);

  auto* bar = qobject_cast<CNavigatorBar*>(program.MainFrame().NavigatorBar()->widget());
  ASSERT_NE(bar, nullptr);
  QTreeView& view = *bar->TreeView();
  const std::vector<std::string> shown =
      ChooseFromContextMenu(view, view.model()->index(0, 0), "Listen for scripts");
  ASSERT_NE(std::find(shown.begin(), shown.end(), "Listen for scripts"), shown.end());
  EXPECT_TRUE(document.GetMessageServer().IsListening());
  EXPECT_TRUE(QTest::qWaitFor([&] { return HasLine("listening on 127.0.0.1 port " + port); }));

  const int client = ConnectRaw(port);
  ASSERT_GE(client, 0);
  const std::string script = "message(\"Sent from afar to \" + this.Name);";
  ASSERT_TRUE(SendRaw(client, std::string("\x01", 1) +
                                  Int32Bytes(static_cast<std::int32_t>(script.size())) + script +
                                  std::string("\0", 1)));
  const std::string rootName = document.GetProjectRoot()->GetName();
  EXPECT_TRUE(QTest::qWaitFor([&] { return HasLine("Sent from afar to " + rootName); }, 5000));
  close(client);

  CMessageWindow* window = program.MainFrame().MessageWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  const QImage picture = program.MainFrame().grab().toImage();
  EXPECT_TRUE(picture.save("/tmp/zarn-remote-commands.png"));

  // Closing the project stops the server: the port is free again.
  document.StopRemoteCommands();
  EXPECT_TRUE(QTest::qWaitFor([&] { return HasLine("stopped listening on port " + port); }));
  EXPECT_EQ(ConnectRaw(port), -1);
}

}  // namespace
}  // namespace zarn
