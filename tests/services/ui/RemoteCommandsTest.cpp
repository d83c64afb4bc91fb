// The message server in the running program: a meta-model's menu option, chosen in the
// Navigator, switches it on, and a script that a local client sends runs on the project root
// and writes to the Message Window; texts whose boxes wait run one after another, and the
// server goes with the project root.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/MessageLines.h"
#include "app/ui/IconMenu.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MessageWindow.h"
#include "app/ui/NavigatorBar.h"
#include "app/ui/NavigatorMenu.h"
#include "app/ui/RunningProgram.h"
#include "app/ui/Startup.h"
#include "app/DocumentSeams.h"
#include "app/zARNWin32Doc.h"
#include "model/Instance.h"
#include "model/Relationship.h"
#include "model/files/LinkedDocuments.h"
#include "services/MessageServer.h"
#include "tests/services/SocketFixture.h"

namespace zarn {
namespace {

using testing::ClosedByServer;
using testing::ConnectRaw;
using testing::FreeLoopbackPort;
using testing::Int32Bytes;
using testing::Message;
using testing::SendRaw;

// Drives the message server inside the running program. Each test writes a small meta-model to a
// temporary folder, starts the program on it and opens a project whose root the sent scripts work
// on. Scripts go in over a loopback socket as framed texts, and the results are read back from the
// lines of the Message Window, which is the state the checks share. Waiting goes through
// QTest::qWaitFor, which keeps the event loop turning, so a sent text can run while the test
// waits.
std::string Definition(const std::string& port) {
  return "VAR\n  OID project, menu;\n  INTEGER ok;\nBEGIN\n"
         "  project := get_type_id(\"Project\");\n"
         "  menu := create_menu(\"ProjectMenu\");\n"
         "  ok := create_menu_opt(menu, 0, \"Listen for scripts\", \"remote_commands(TRUE, \\\"" +
         port + "\\\");\");\n"
         "  ok := property(project, \"TreeMenu\", \"ProjectMenu\");\n"
         "  ok := version(1);\nEND;\n";
}

// Counts matching lines, not matches: a line that holds the part twice still counts once. Without
// a line store the loop does not start and the result is 0.
int CountLines(const std::string& part) {
  const CMessageLines* lines = MessageWindowLines();
  int count = 0;
  for (int i = 0; lines != nullptr && i < lines->GetCount(); ++i)
    if (lines->GetLine(i)->text.find(part) != std::string::npos) ++count;
  return count;
}

bool HasLine(const std::string& part) { return CountLines(part) > 0; }

// The program with a new project of the meta-model above, listening on a free port.
struct ListeningProgram {
  // The order of the members matters. The port is picked before the constructor body writes it
  // into the meta-model, and the folder is declared before the program, so the program is
  // destroyed first and its files are still there until then.
  std::string port = FreeLoopbackPort();
  TempFolder folder;
  std::unique_ptr<CProgramShell> program;
  CzARNWin32Doc* document = nullptr;

  ListeningProgram() {
    folder.WriteProgram("Remote", Definition(port));
    program = std::make_unique<CProgramShell>(folder.path);
    EXPECT_TRUE(program->Start({{}, 0}));
    EXPECT_TRUE(program->Application().NewProject("Remote", false));
    Settle();
    document = program->Application().GetCurrentDocument();
    EXPECT_NE(document, nullptr);
    if (document != nullptr) {
      // Starts the server by a direct call, so tests that use this struct do not depend on the
      // context menu. EXPECT only records a failure here, so a test must check document itself
      // before it uses it.
      EXPECT_EQ(document->StartRemoteCommands(port.c_str()), ERR_NONE);
    }
  }
};

TEST(RemoteCommandsInTheProgram, AMenuOptionListensAndASentScriptRunsOnTheRoot) {
  const std::string port = FreeLoopbackPort();
  TempFolder folder;
  folder.WriteProgram("Remote", Definition(port));
  CProgramShell program(folder.path);
  ASSERT_TRUE(program.Start({{}, 0}));
  ASSERT_TRUE(program.Application().NewProject("Remote", false));
  Settle();
  CzARNWin32Doc& document = *program.Application().GetCurrentDocument();
  // Opening the project must not start the server by itself. With the port closed here, the
  // connection made further down can only come from the chosen menu option.
  EXPECT_FALSE(document.GetMessageServer().IsListening());
  EXPECT_EQ(ConnectRaw(port), -1);

  auto* bar = qobject_cast<CNavigatorBar*>(program.MainFrame().NavigatorBar()->widget());
  ASSERT_NE(bar, nullptr);
  QTreeView& view = *bar->TreeView();
  // The first row of the tree offers the menu that the meta-model attaches through the TreeMenu
  // property. The returned texts are searched afterwards, so a menu without the option fails there
  // and not as a server that does not listen.
  const std::vector<std::string> shown =
      ChooseFromContextMenu(view, view.model()->index(0, 0), "Listen for scripts");
  ASSERT_NE(std::find(shown.begin(), shown.end(), "Listen for scripts"), shown.end());
  EXPECT_TRUE(document.GetMessageServer().IsListening());
  EXPECT_TRUE(QTest::qWaitFor([&] { return HasLine("listening on 127.0.0.1 port " + port); }));

  const int client = ConnectRaw(port);
  ASSERT_GE(client, 0);
  const std::string script = "message(\"Sent from afar to \" + this.Name);";
  // One text is the byte 1, its length as a 32-bit number and then its characters; the byte 0
  // after it ends the conversation. The script has 42 characters, so 1 + 4 + 42 + 1 = 48 bytes go
  // out. The explicit length 1 is needed for the last part, since std::string("\0") alone would be
  // empty.
  ASSERT_TRUE(SendRaw(client, std::string("\x01", 1) +
                                  Int32Bytes(static_cast<std::int32_t>(script.size())) + script +
                                  std::string("\0", 1)));
  // The script adds this.Name to its message, so a match with the root's own name shows on which
  // instance it ran.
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

TEST(RemoteCommandsInTheProgram, TextsWhoseBoxesWaitRunOneAfterAnotherInTheirOrder) {
  ListeningProgram running;
  ASSERT_NE(running.document, nullptr);
  constexpr int kTexts = 6;
  std::string burst;
  for (int i = 0; i < kTexts; ++i) {
    const std::string n = std::to_string(i);
    // Each text opens its box first and writes its line afterwards, so "ran text 3" cannot appear
    // before box 3 is answered. A text that started inside the loop of an earlier box would show
    // up as a second open box.
    burst += Message("ui_message(\"box " + n + "\", 0); message(\"ran text " + n + "\");");
  }
  const int client = ConnectRaw(running.port);
  ASSERT_GE(client, 0);
  ASSERT_TRUE(SendRaw(client, burst + std::string("\0", 1)));
  // The server closes a client after its byte 0: by then every text is queued and announced,
  // so the announcements wait for the first box's loop.
  ASSERT_TRUE(ClosedByServer(client));
  close(client);

  std::vector<std::string> boxes;
  int mostOpen = 0;
  QMessageBox* current = nullptr;
  auto since = std::chrono::steady_clock::now();
  QTimer watch;
  // The boxes run their own event loops inside the wait below, so the test cannot act on them in a
  // straight line. The timer also fires in those nested loops, and from there it watches and
  // answers the boxes.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    int open = 0;
    // Counts every visible box, also one covered by another; the active modal widget alone would
    // show just the top one.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible()) ++open;
    mostOpen = std::max(mostOpen, open);
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    // A box seen for the first time is recorded once and its waiting time starts. Later ticks for
    // the same box only check the clock.
    if (box != current) {
      current = box;
      since = std::chrono::steady_clock::now();
      boxes.push_back(box->text().toStdString());
      return;
    }
    // Nobody answers for a while; then the box's button is clicked.
    if (std::chrono::steady_clock::now() - since < std::chrono::milliseconds(150)) return;
    // value(0) gives a null pointer for a box without buttons, where indexing an empty list would
    // be invalid.
    QAbstractButton* ok = box->buttons().value(0);
    if (ok == nullptr) return;
    // Forgotten before the click, because the next box may be created at the same address. It
    // would then pass for the old one, and its text would be absent from the list.
    current = nullptr;
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  watch.start(10);
  // The last text's line means that all boxes were answered. Six boxes of at least 150 ms each
  // take about a second, far below the limit of 20 seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return HasLine("ran text " + std::to_string(kTexts - 1)); },
                              20000));
  watch.stop();
  EXPECT_EQ(mostOpen, 1);
  std::vector<std::string> expected;
  for (int i = 0; i < kTexts; ++i) expected.push_back("box " + std::to_string(i));
  EXPECT_EQ(boxes, expected);
  const CMessageLines* lines = MessageWindowLines();
  ASSERT_NE(lines, nullptr);
  std::vector<std::string> ran;
  // Takes only lines that begin with the words, in window order. The comparison below therefore
  // fails on a swapped, repeated or lost text.
  for (int i = 0; i < lines->GetCount(); ++i)
    if (lines->GetLine(i)->text.rfind("ran text ", 0) == 0) ran.push_back(lines->GetLine(i)->text);
  std::vector<std::string> inOrder;
  for (int i = 0; i < kTexts; ++i) inOrder.push_back("ran text " + std::to_string(i));
  EXPECT_EQ(ran, inOrder);
}

// Links the project file at path as project 7 of the meta-model "Remote".
class FileChooser final : public IProjectChooser {
 public:
  // Installs itself as the project chooser and keeps the one it replaces, which the destructor
  // puts back. The object must live as long as the document may ask for a project to link.
  explicit FileChooser(std::string path) : path_(std::move(path)), previous_(SetProjectChooser(this)) {}
  ~FileChooser() override { SetProjectChooser(previous_); }
  bool ChooseNewProject(std::string&, std::string&, std::string&, const std::string&) override {
    return false;
  }
  bool ChooseProjectToLink(std::uint32_t& projectId, std::string& name, std::string& metaModelName,
                           std::string& rootTypeName, std::uint32_t& version) override {
    projectId = 7;
    // The file path goes out as the project's name; the link made from it is what OpenSubProject
    // opens later in the test.
    name = path_;
    metaModelName = "Remote";
    rootTypeName = "Project";
    version = 0;
    return true;
  }

 private:
  std::string path_;
  IProjectChooser* previous_;
};

TEST(RemoteCommandsInTheProgram, ClosingTheProjectRootStopsTheServerAndALinkedRootDoesNot) {
  ListeningProgram running;
  ASSERT_NE(running.document, nullptr);
  CzARNWin32Doc& document = *running.document;
  CInstance* root = document.GetProjectRoot();
  ASSERT_NE(root, nullptr);
  // A linked project: this one's file, opened again as another project.
  const std::string path = running.folder.path + "/Linked.zarn";
  CLinkRecord* record = document.GetStore().FindByTarget(root);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(document.GetStore().SaveToFile(*record, path), ERR_NONE);
  FileChooser chooser(path);
  CInstance* link = nullptr;
  ASSERT_EQ(document.CreateLinkToProject(root, link), ERR_NONE);
  ASSERT_NE(link, nullptr);
  CInstance* linkedRoot = nullptr;
  ASSERT_EQ(document.OpenSubProject(link, linkedRoot, false, true), ERR_NONE);
  ASSERT_NE(linkedRoot, nullptr);
  // Both roots stem from the same project content, so they must be two objects. Otherwise closing
  // the linked one would close the project root itself.
  ASSERT_NE(linkedRoot, root);

  const int client = ConnectRaw(running.port);
  ASSERT_GE(client, 0);
  ASSERT_EQ(document.CloseProjectRoot(linkedRoot), ERR_NONE);
  EXPECT_TRUE(document.GetMessageServer().IsListening());
  // Sent over the connection made before the linked root was closed, so it shows that the existing
  // client survived, not just the listening port.
  ASSERT_TRUE(SendRaw(client, Message("message(\"served after the linked close\");")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return HasLine("served after the linked close"); }, 5000));

  // A sent text closes the project root: the server stops, says so and closes its client.
  ASSERT_TRUE(SendRaw(client, Message("close_project(root);")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return HasLine("stopped listening on port " + running.port); },
                              5000));
  EXPECT_EQ(document.GetProjectRoot(), nullptr);
  EXPECT_FALSE(document.GetMessageServer().IsListening());
  EXPECT_TRUE(ClosedByServer(client));
  EXPECT_EQ(ConnectRaw(running.port), -1);
  // Closing from within a script that the server itself runs must report the stop once, not a
  // second time.
  EXPECT_EQ(CountLines("stopped listening on port " + running.port), 1);
  close(client);
}

}  // namespace
}  // namespace zarn
