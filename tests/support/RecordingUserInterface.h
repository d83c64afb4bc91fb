// A user interface for core tests: keeps every box shown and answers as the test says.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/UserInterface.h"

namespace zarn::testing {

struct ShownBox {
  std::string text;
  std::string caption;
  unsigned style;
  BoxOwner owner;
};

class RecordingUserInterface final : public IUserInterface {
 public:
  RecordingUserInterface() : previous_(SetUserInterface(this)) {}
  ~RecordingUserInterface() override { SetUserInterface(previous_); }
  RecordingUserInterface(const RecordingUserInterface&) = delete;
  RecordingUserInterface& operator=(const RecordingUserInterface&) = delete;

  // The next boxes return these buttons in turn; IDOK once they are used up.
  void Answer(int button) { answers_.push_back(button); }

  int MessageBox(const std::string& text, const std::string& caption, unsigned style,
                 BoxOwner owner) override {
    boxes.push_back({text, caption, style, owner});
    // What the box's own loop may run while it waits for the user.
    if (whileShown) whileShown();
    if (answers_.empty()) return IDOK;
    int button = answers_.front();
    answers_.pop_front();
    return button;
  }

  std::vector<ShownBox> boxes;
  std::function<void()> whileShown;

 private:
  IUserInterface* previous_;
  std::deque<int> answers_;
};

}  // namespace zarn::testing
