// Message Window and standard output for core tests: they keep what was written.
#pragma once

#include <string>
#include <vector>

#include "platform/OutputSinks.h"

namespace zarn::testing {

// Each of the two sinks installs itself when constructed and puts the one it replaced back when
// destroyed, so what is written in between collects in its public member. Nested sinks of one kind
// must be destroyed in reverse order, or a dead one may be reinstalled.
class RecordingMessageSink final : public IMessageSink {
 public:
  RecordingMessageSink() : previous_(SetMessageSink(this)) {}
  ~RecordingMessageSink() override { SetMessageSink(previous_); }
  RecordingMessageSink(const RecordingMessageSink&) = delete;
  RecordingMessageSink& operator=(const RecordingMessageSink&) = delete;

  void AppendToLastLine(std::string_view text) override {
    // Text may come before the first NewLine or just after Clear, when back() would have no line
    // to return.
    if (lines.empty()) lines.emplace_back();
    lines.back() += text;
  }
  void NewLine() override { lines.emplace_back(); }
  void Clear() override { lines.clear(); }

  std::vector<std::string> lines;

 private:
  IMessageSink* previous_;
};

class RecordingStandardOutput final : public IStandardOutput {
 public:
  RecordingStandardOutput() : previous_(SetStandardOutput(this)) {}
  ~RecordingStandardOutput() override { SetStandardOutput(previous_); }
  RecordingStandardOutput(const RecordingStandardOutput&) = delete;
  RecordingStandardOutput& operator=(const RecordingStandardOutput&) = delete;

  void Write(std::string_view bytes) override { text += bytes; }
  void Flush() override {}

  std::string text;

 private:
  IStandardOutput* previous_;
};

}  // namespace zarn::testing
