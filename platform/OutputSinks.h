// Where lines of text go: the Message Window of the main frame and the process's standard
// output. Both are replaceable so that tests can read what was written.
#pragma once

#include <string_view>

namespace zarn {

// The Message Window's line model as writers see it.
class IMessageSink {
 public:
  virtual ~IMessageSink() = default;
  virtual void AppendToLastLine(std::string_view text) = 0;
  virtual void NewLine() = 0;
  virtual void Clear() = 0;
};

class IStandardOutput {
 public:
  virtual ~IStandardOutput() = default;
  virtual void Write(std::string_view bytes) = 0;
  virtual void Flush() = 0;
};

// The registered Message Window; until one is registered, lines are dropped.
IMessageSink& MessageSink();
IMessageSink* SetMessageSink(IMessageSink* sink);  // not owned; null restores the default

// The registered standard output; the process's stdout by default.
IStandardOutput& StandardOutput();
IStandardOutput* SetStandardOutput(IStandardOutput* out);  // not owned; null restores stdout

}  // namespace zarn
