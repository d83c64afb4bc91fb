// The application object for core tests: a program folder in a temporary folder with a
// meta-model "Plan" and help pages, a settings file of its own, and fakes of the windows, the
// Navigator, the Message Window and the message boxes that keep what they were told.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DocumentFixture.h"
#include "app/zARNWin32App.h"
#include "app/zARNWin32Doc.h"
#include "model/KindInstanceSeams.h"
#include "model/files/LinkedDocuments.h"
#include "support/ScriptedOpenDialog.h"

namespace zarn::testing {

class FakeApplicationWindows final : public IApplicationWindows {
 public:
  void ShowSplash() override { calls.push_back("splash"); }
  void EndSplash(int pause) override { calls.push_back("end splash " + std::to_string(pause)); }
  bool CreateMainFrame() override {
    calls.push_back("frame");
    return canMakeFrame;
  }
  void ShowMainFrame() override { calls.push_back("show"); }
  bool IsPrintPreview() const override { return printPreview; }
  void ShowBars(bool show) override { barsShown = show; }
  void PostCommand(unsigned id) override { posted.push_back(id); }
  void PostCall(std::function<void()> call) override { postedCalls.push_back(std::move(call)); }
  bool RunNewProjectDialog(const std::string& folder, std::string& choice) override {
    dialogFolders.push_back(folder);
    if (!dialogChoice) return false;
    choice = *dialogChoice;
    return true;
  }
  void RunAboutBox() override { calls.push_back("about"); }
  void RunPrintSetup() override { calls.push_back("print setup"); }
  bool IsBarVisible(int bar) const override { return visible[bar]; }
  void ShowBar(int bar, bool show) override { visible[bar] = show; }
  void CloseDocumentWindows(CzARNWin32Doc&) override { ++windowClosings; }
  void DisposeDocument(std::unique_ptr<CzARNWin32Doc> document) override { document.reset(); }
  void GetPrintableArea(int& width, int& height) override {
    width = printerWidth;
    height = printerHeight;
  }

  bool canMakeFrame = true;
  bool printPreview = false;
  std::optional<bool> barsShown;
  std::optional<std::string> dialogChoice;  // nothing: the dialog is cancelled
  std::vector<std::string> dialogFolders;
  std::vector<std::string> calls;
  std::vector<unsigned> posted;
  std::vector<std::function<void()>> postedCalls;
  int windowClosings = 0;
  int printerWidth = 0;
  int printerHeight = 0;
  bool visible[2] = {false, false};
};

class ApplicationFixture : public ::testing::Test {
 protected:
  ApplicationFixture() {
    // Start-up registers the drawable kinds' factories for the process; the next test in this
    // process must find the ones it had.
    for (int kind = 0; kind < 30; ++kind) factories_.push_back(GetInstanceFactory(kind));
    char pattern[] = "/tmp/zarn-app-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    DefineMetaModel("Plan", "");
    Write("help/startup.htm", "<html>start</html>");
    Write("help/help.htm", "<html>help</html>");
    const char* config = getenv("XDG_CONFIG_HOME");
    previousConfig_ = config ? std::optional<std::string>(config) : std::nullopt;
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    app = std::make_unique<CzARNWin32App>(windows, folder + "/");
  }
  ~ApplicationFixture() override {
    app.reset();
    if (previousConfig_) {
      setenv("XDG_CONFIG_HOME", previousConfig_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    std::filesystem::remove_all(folder);
    for (int kind = 0; kind < 30; ++kind) SetInstanceFactory(kind, factories_[kind]);
  }

  void Write(const std::string& relative, const std::string& text) {
    const std::filesystem::path path = folder + "/" + relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // A meta-model whose definition script runs body.
  void DefineMetaModel(const std::string& name, const std::string& body) {
    Write("MetaModels/" + name + "/Def.tdl", "BEGIN\n" + body + "END;\n");
    Write("MetaModels/" + name + "/OnInit.tml", "BEGIN\nEND;\n");
    Write("MetaModels/" + name + "/OnLoad.tml", "BEGIN\nEND;\n");
  }
  void WriteSettings(const std::string& lines) { Write("config/zarn-tandrel/settings.ini", lines); }

  bool Start(std::vector<std::string> arguments = {}) {
    return app->InitInstance({std::move(arguments), 0});
  }
  // Runs the commands posted so far, as the event loop would.
  void RunPosted() {
    const std::vector<unsigned> posted = std::exchange(windows.posted, {});
    for (unsigned id : posted) app->OnCommand(id);
  }
  CzARNWin32Doc* Document() const { return app->GetCurrentDocument(); }
  CInstance* Root() const { return Document() ? Document()->GetProjectRoot() : nullptr; }
  CLinkRecord* RootRecord() const {
    return Root() ? Document()->GetStore().FindByTarget(Root()) : nullptr;
  }
  // The open project written to path.
  void SaveTo(const std::string& path) {
    ASSERT_NE(RootRecord(), nullptr);
    ASSERT_EQ(Document()->GetStore().SaveToFile(*RootRecord(), path), ERR_NONE);
  }
  // The URL that the open project's help instance shows.
  std::string HelpUrl() const {
    auto* help =
        dynamic_cast<ITextBoxFields*>(Document() ? Document()->FindHelpInstance() : nullptr);
    return help ? help->GetUrl() : "(no help instance)";
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const ShownBox& box : ui.boxes) texts.push_back(box.text);
    return texts;
  }

  std::string folder;
  RecordingUserInterface ui;
  FakeNavigator navigator;
  RegisteredMessageLines messages;
  FakeApplicationWindows windows;
  std::unique_ptr<CzARNWin32App> app;

 private:
  std::optional<std::string> previousConfig_;
  std::vector<InstanceFactory> factories_;
};

}  // namespace zarn::testing
