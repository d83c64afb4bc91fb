// Routing a command along its chain of targets, with the update pass that decides whether it
// may run.
#include "platform/Command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace zarn {
namespace {

// A target that handles the commands it was given and updates one of them.
class Target final : public ICommandTarget {
 public:
  Target(std::string name, std::vector<unsigned> handled, std::vector<std::string>& log)
      : name_(std::move(name)), handled_(std::move(handled)), log_(log) {}

  // The state its update handler gives to id.
  void UpdatesWith(unsigned id, bool enable, bool check) { update_ = {id, enable, check}; }

  bool HandlesCommand(unsigned id) const override {
    return std::find(handled_.begin(), handled_.end(), id) != handled_.end();
  }
  void OnCommand(unsigned id) override { log_.push_back(name_ + " " + std::to_string(id)); }
  bool OnUpdateCommand(CCmdUI& ui) override {
    if (!update_ || update_->id != ui.GetID()) return false;
    ui.Enable(update_->enable);
    ui.SetCheck(update_->check);
    return true;
  }

 private:
  struct Update {
    unsigned id;
    bool enable, check;
  };
  std::string name_;
  std::vector<unsigned> handled_;
  std::vector<std::string>& log_;
  std::optional<Update> update_;
};

TEST(CommandRouting, TheFirstTargetThatHandlesACommandRunsIt) {
  std::vector<std::string> log;
  Target view("view", {1, 2}, log), frame("frame", {2, 3}, log), app("app", {3, 4}, log);
  ICommandTarget* const chain[] = {&view, nullptr, &frame, &app};
  struct Case {
    unsigned id;
    bool ran;
    const char* by;
  };
  for (const Case& c : {Case{1, true, "view 1"}, Case{2, true, "view 2"},
                        Case{3, true, "frame 3"}, Case{4, true, "app 4"}, Case{5, false, ""}}) {
    log.clear();
    EXPECT_EQ(RouteCommand(chain, c.id), c.ran) << c.id;
    EXPECT_EQ(log, c.ran ? std::vector<std::string>{c.by} : std::vector<std::string>{}) << c.id;
  }
}

TEST(CommandRouting, TheUpdatePassEnablesChecksAndRefuses) {
  std::vector<std::string> log;
  Target view("view", {1, 2}, log), app("app", {3}, log);
  ICommandTarget* const chain[] = {&view, &app};

  // Without an update handler: enabled when handled, unchecked; disabled when not.
  EXPECT_TRUE(UpdateCommand(chain, 3).IsEnabled());
  EXPECT_FALSE(UpdateCommand(chain, 3).IsChecked());
  EXPECT_FALSE(UpdateCommand(chain, 9).IsEnabled());

  // An update handler further up the chain decides for a command handled below it.
  app.UpdatesWith(1, true, true);
  EXPECT_TRUE(UpdateCommand(chain, 1).IsChecked());

  // A command whose update disables it does not run, however it was sent.
  view.UpdatesWith(2, false, false);
  EXPECT_FALSE(UpdateCommand(chain, 2).IsEnabled());
  EXPECT_FALSE(RouteCommand(chain, 2));
  EXPECT_TRUE(log.empty());
  view.UpdatesWith(2, true, false);
  EXPECT_TRUE(RouteCommand(chain, 2));
  EXPECT_EQ(log, std::vector<std::string>{"view 2"});
}

}  // namespace
}  // namespace zarn
