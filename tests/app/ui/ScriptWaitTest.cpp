// A script suspended in a nested loop of the running program offscreen (a modal form, the
// colour and file dialogs of forms, the list dialog, a message box, the print dialog) holds what it
// returns to: every request to close the project that reaches the program meanwhile (the
// session's end, the project commands, a text that closes the project root) is refused, and a
// purge frees nothing; once the script has returned the project closes as always.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "app/ui/MainFrame.h"
#include "app/ui/PrintingProgram.h"
#include "app/ui/RunningProgram.h"
#include "app/ui/Startup.h"
#include "app/zARNWin32App.h"
#include "app/zARNWin32Doc.h"
#include "model/Instance.h"
#include "model/MetaModel.h"
#include "model/MetaType.h"
#include "platform/Command.h"
#include "platform/OpenFileDialog.h"
#include "script/ScriptValue.h"

namespace zarn {
namespace {

constexpr const char* kDefinition = R"(VAR
  OID card, form, item, tint, report, band;
  INTEGER r;
BEGIN
  card := create_type("Card", "OBJECT");
  form := create_form("Sheet");
  r := set_form_geometry(form, 100, 100, 300, 140);
  r := form_property(form, "Caption", 1);
  r := form_property(form, "Text", "Sheet");
  item := create_form_item(form, "Name", "ENTRY");
  r := set_item_geometry(item, 10, 10, 200, 24);
  r := set_item_DX(item, "Text", "Name", 'b');
  tint := create_form("Tint", "COLOUR");
  tint := create_form("Pick", "FILE_OPEN");
  report := create_report("Names");
  band := create_band(report, "CONTENT");
  item := create_band_item(band, "DATA");
  r := set_band_item_property(item, "Property", "Name");
END;
)";

constexpr const char* kScripts = R"(VAR
  OID view, chosen;
  INTEGER answer, resumed, closed, code;
BEGIN
END;
)";

// The project commands that close the open project first.
constexpr unsigned kClosingCommands[] = {ID_CLOSE_PROJECT, ID_FILE_NEW, ID_IMPORT_PROJECT,
                                         ID_FILE_OPEN, ID_DELETE_PROJECT};

// Counts the file dialogs that Open and Import would show, and cancels them, while it lives.
class CountingOpenDialog final : public IOpenFileDialog {
 public:
  CountingOpenDialog() : previous_(SetOpenFileDialog(this)) {}
  ~CountingOpenDialog() override { SetOpenFileDialog(previous_); }
  bool Run(const OpenFileRequest&, std::string&) override {
    ++shown;
    return false;
  }
  int shown = 0;

 private:
  IOpenFileDialog* previous_;
};

// Accepts the next message box whose text holds text, once it shows, keeping its text; the
// caller deletes the timer that waits for it.
QPointer<QTimer> AnswerBoxSaying(const QString& text, QString& shown) {
  QPointer<QTimer> timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, text, &shown] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->text().contains(text)) return;
    timer->stop();
    timer->deleteLater();
    shown = box->text();
    box->accept();
  });
  timer->start();
  return timer;
}

class ScriptWaitTest : public ::testing::Test {
 protected:
  ScriptWaitTest() {
    folder.WriteProgram("Test", kDefinition);
    folder.Write("MetaModels/Test/OnInit.tml", kScripts);
    program = std::make_unique<CProgramShell>(folder.path);
    EXPECT_TRUE(program->Start({{}, 0}));
    EXPECT_TRUE(program->Application().NewProject("Test", false));
    program->MainFrame().setGeometry(0, 0, 800, 500);
    Settle();
    document = program->Application().GetCurrentDocument();
    root = document != nullptr ? document->GetProjectRoot() : nullptr;
    if (root != nullptr)
      metaModel = dynamic_cast<CMetaModel*>(root->GetMetaType()->GetMetaModel());
  }

  CzARNWin32App& App() { return program->Application(); }
  // A global of the project's scripts.
  std::int32_t Global(const char* name) {
    CScriptValue value;
    EXPECT_EQ(App().GetInterpreter().EvaluateText(name, metaModel->GetScriptProgram(), value),
              ERR_NONE);
    return value.GetInteger();
  }
  // The project is the one the test opened, its root alive; false, after a failure, when not.
  bool ExpectProjectKept(const std::string& what) {
    const bool kept = App().GetCurrentDocument() == document &&
                      CInstance::IsValidPointer(root) && document->GetProjectRoot() == root;
    EXPECT_TRUE(kept) << what;
    return kept;
  }
  // Every way a close reaches the program, each refused, and a purge that frees nothing.
  void RequestCloses(const std::string& waiter) {
    // Whatever closed the project ends the requests: the script then returns to what it held.
    EXPECT_FALSE(program->MainFrame().OnQueryEndSession()) << waiter;
    if (!ExpectProjectKept(waiter + ": the session's end")) return;
    CountingOpenDialog fileDialogs;
    for (unsigned command : kClosingCommands) {
      CCmdUI ui(command);
      EXPECT_TRUE(App().OnUpdateCommand(ui));
      EXPECT_FALSE(ui.IsEnabled()) << waiter << ": command " << command;
      App().OnCommand(command);
      if (!ExpectProjectKept(waiter + ": command " + std::to_string(command))) return;
    }
    EXPECT_EQ(fileDialogs.shown, 0) << waiter << ": Open and Import do nothing";
    // As a text received meanwhile runs: on the project root. Its failure is shown as any
    // failing builtin's is, and answered.
    QString shown;
    QPointer<QTimer> answering = AnswerBoxSaying("Close error", shown);
    // The runs share `error_code`: the text puts it back for the waiting script.
    document->ExecScript(root, "closed := 1; closed := close_project(root); code := error_code; "
                               "error_code := 0;");
    delete answering.data();
    EXPECT_TRUE(shown.contains("Close error")) << waiter << ": " << shown.toStdString();
    EXPECT_EQ(Global("closed"), 0) << waiter;
    EXPECT_EQ(Global("code"), ERR_CLOSE) << waiter;
    if (!ExpectProjectKept(waiter + ": close_project")) return;
    // Deleted meanwhile, the instance stays until the wait is over.
    CInstance* card = nullptr;
    ASSERT_EQ(document->CreateInstance("Card", root, card, false, false), ERR_NONE);
    ASSERT_EQ(document->DeleteInstance(card), ERR_NONE);
    document->PurgeDeletedInstances();
    EXPECT_TRUE(CInstance::IsValidPointer(card)) << waiter << ": purged under the script";
    parked = card;
  }
  // Runs text, which waits in a modal widget: the closes are requested once it shows, then the
  // widget is dismissed as the user would.
  int RunAndCloseWhileModal(const std::string& waiter, const std::string& text) {
    QPointer<QTimer> timer = new QTimer;
    timer->setInterval(10);
    bool acted = false;
    QObject::connect(timer, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || !modal->isVisible()) return;
      timer->stop();
      timer->deleteLater();
      acted = true;
      RequestCloses(waiter);
      if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      } else {
        modal->close();
      }
    });
    timer->start();
    const int result = document->ExecScript(root, text);
    EXPECT_TRUE(acted) << waiter << ": it waited";
    delete timer.data();
    return result;
  }
  void ExpectResumedAndKept(const std::string& waiter) {
    EXPECT_EQ(Global("resumed"), 1) << waiter << ": the script went on after its wait";
    Settle();
    ExpectProjectKept(waiter + ": nothing closed it later");
    for (unsigned command : kClosingCommands) {
      CCmdUI ui(command);
      EXPECT_TRUE(App().OnUpdateCommand(ui));
      EXPECT_TRUE(ui.IsEnabled()) << waiter << ": command " << command << " after the wait";
    }
    // The wait is over: the purge frees what was deleted meanwhile.
    document->PurgeDeletedInstances();
    EXPECT_FALSE(CInstance::IsValidPointer(parked)) << waiter;
  }

  TempFolder folder;
  std::unique_ptr<CProgramShell> program;
  CzARNWin32Doc* document = nullptr;
  CInstance* root = nullptr;
  CMetaModel* metaModel = nullptr;
  CInstance* parked = nullptr;
};

// A script text that waits in a modal widget, and what it waits in.
struct Waiter {
  const char* name;
  const char* text;
};

class ScriptWaitInModalTest : public ScriptWaitTest,
                              public ::testing::WithParamInterface<Waiter> {};

TEST_P(ScriptWaitInModalTest, NothingClosesTheProjectWhileAScriptWaits) {
  ASSERT_NE(root, nullptr);
  const auto& [waiter, text] = GetParam();
  RunAndCloseWhileModal(waiter, text);
  ExpectResumedAndKept(waiter);
  // With no script waiting, the session's end closes the project at once (nothing to save).
  root->SetDocumentModified(false);
  EXPECT_TRUE(program->MainFrame().OnQueryEndSession());
  EXPECT_EQ(App().GetCurrentDocument(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Widgets, ScriptWaitInModalTest,
    ::testing::Values(
        Waiter{"ModalForm", "resumed := 0; view := show_form(this, \"Sheet\", 1); resumed := 1;"},
        Waiter{"ColourForm", "resumed := 0; view := show_form(this, \"Tint\"); resumed := 1;"},
        Waiter{"FileForm", "resumed := 0; view := show_form(this, \"Pick\"); resumed := 1;"},
        Waiter{"List", "resumed := 0; chosen := show_list(this, \"Pick\", \"child\"); "
                       "resumed := 1;"},
        Waiter{"MessageBox", "resumed := 0; answer := ui_message(\"Wait\", 0); resumed := 1;"}),
    [](const ::testing::TestParamInfo<Waiter>& info) { return std::string(info.param.name); });

TEST_F(ScriptWaitTest, NothingClosesTheProjectWhileAScriptWaitsForThePrintDialog) {
  ASSERT_NE(root, nullptr);
  QPrinter printer;
  PrintIntoPdf(printer, folder.path + "/names.pdf");
  ScriptedPrintDialog dialog;
  dialog.accept = false;
  ProgramPrinterScope scope(printer, dialog);
  bool asked = false;
  dialog.whileShown = [&] {
    asked = true;
    RequestCloses("the print dialog");
  };
  document->ExecScript(root, "resumed := 0; answer := print_report(this, \"Names\"); "
                             "resumed := 1;");
  EXPECT_TRUE(asked);
  ExpectResumedAndKept("the print dialog");
}

TEST_F(ScriptWaitTest, AScriptWithNobodyWaitingUnderItClosesTheProjectRoot) {
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(document->ExecScript(root, "closed := close_project(root); code := error_code;"), 0);
  EXPECT_EQ(Global("closed"), 1);
  EXPECT_EQ(document->GetProjectRoot(), nullptr);
}

}  // namespace
}  // namespace zarn
