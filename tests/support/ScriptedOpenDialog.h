// Open and save dialogs for core tests: they answer as the test says and keep what they were
// asked.
#pragma once

#include <string>
#include <vector>

#include "platform/OpenFileDialog.h"
#include "platform/SaveFileDialog.h"

namespace zarn::testing {

// Both dialogs install themselves for their lifetime and restore the one they replaced, so nested
// ones must end in reverse order. Run records the request, then returns the test's answer, which
// stays in force for later runs until the test changes it.
class ScriptedOpenDialog final : public IOpenFileDialog {
 public:
  ScriptedOpenDialog() : previous_(SetOpenFileDialog(this)) {}
  ~ScriptedOpenDialog() override { SetOpenFileDialog(previous_); }
  ScriptedOpenDialog(const ScriptedOpenDialog&) = delete;
  ScriptedOpenDialog& operator=(const ScriptedOpenDialog&) = delete;

  bool Run(const OpenFileRequest& request, std::string& chosen) override {
    // Recorded before the answer is looked at, so a cancelled dialog counts as asked too.
    asked.push_back(request);
    if (answer.empty()) return false;
    chosen = answer;
    return true;
  }

  std::string answer;  // empty: cancel
  std::vector<OpenFileRequest> asked;

 private:
  IOpenFileDialog* previous_;
};

class ScriptedSaveDialog final : public ISaveFileDialog {
 public:
  ScriptedSaveDialog() : previous_(SetSaveFileDialog(this)) {}
  ~ScriptedSaveDialog() override { SetSaveFileDialog(previous_); }
  ScriptedSaveDialog(const ScriptedSaveDialog&) = delete;
  ScriptedSaveDialog& operator=(const ScriptedSaveDialog&) = delete;

  bool Run(const SaveFileRequest& request, std::string& chosen) override {
    asked.push_back(request);
    // On cancel chosen keeps whatever the caller had in it.
    if (answer.empty()) return false;
    chosen = answer;
    return true;
  }

  std::string answer;  // empty: cancel
  std::vector<SaveFileRequest> asked;

 private:
  ISaveFileDialog* previous_;
};

}  // namespace zarn::testing
