/*
 * Keeps the current message sink and standard output in two pointers that are never null, since
 * each setter replaces null with a built-in default.
 */
#include "platform/OutputSinks.h"

#include <cstdio>

namespace zarn {
namespace {

class DroppingSink final : public IMessageSink {
 public:
  void AppendToLastLine(std::string_view) override {}
  void NewLine() override {}
  void Clear() override {}
};

class ProcessStdout final : public IStandardOutput {
 public:
  // Written by length, so the view needs no terminator and zero bytes pass through.
  void Write(std::string_view bytes) override { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }
  void Flush() override { std::fflush(stdout); }
};

DroppingSink g_dropping;
ProcessStdout g_stdout;
IMessageSink* g_sink = &g_dropping;
IStandardOutput* g_out = &g_stdout;

}  // namespace

IMessageSink& MessageSink() { return *g_sink; }

IMessageSink* SetMessageSink(IMessageSink* sink) {
  // The default is reported as null, so handing the result back to this setter restores the
  // earlier state.
  IMessageSink* previous = g_sink == &g_dropping ? nullptr : g_sink;
  g_sink = sink ? sink : &g_dropping;
  return previous;
}

IStandardOutput& StandardOutput() { return *g_out; }

IStandardOutput* SetStandardOutput(IStandardOutput* out) {
  IStandardOutput* previous = g_out == &g_stdout ? nullptr : g_out;
  g_out = out ? out : &g_stdout;
  return previous;
}

}  // namespace zarn
