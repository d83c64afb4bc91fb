// An open dialog for core tests: it answers as the test says and keeps what it was asked.
#pragma once

#include <string>
#include <vector>

#include "platform/OpenFileDialog.h"

namespace zarn::testing {

class ScriptedOpenDialog final : public IOpenFileDialog {
 public:
  ScriptedOpenDialog() : previous_(SetOpenFileDialog(this)) {}
  ~ScriptedOpenDialog() override { SetOpenFileDialog(previous_); }
  ScriptedOpenDialog(const ScriptedOpenDialog&) = delete;
  ScriptedOpenDialog& operator=(const ScriptedOpenDialog&) = delete;

  bool Run(const OpenFileRequest& request, std::string& chosen) override {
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

}  // namespace zarn::testing
