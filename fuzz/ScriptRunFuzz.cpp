// Fuzz target for the parser-executor: any bytes as a script text, run as a program (dropped,
// then kept) and as an event text of that program, with the general builtins that touch no
// file or process. Each input runs in a fresh interpreter on a thread with a small stack, under
// a budget of steps and of value memory, so that endless loops and huge arrays end in error 1
// instead of a timeout. Afterwards a dropped run must have left nothing behind.
#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "platform/OutputSinks.h"
#include "script/ScriptInterpreter.h"
#include "script/ScriptValue.h"

namespace {

using namespace zarn;

constexpr std::uint64_t kStepsPerRun = 50000;
constexpr std::size_t kValueBytesPerInput = std::size_t{64} << 20;
// A small stack: the interpreter keeps half of it in reserve, and the rest holds some hundreds
// of nested calls.
constexpr std::size_t kThreadStack = std::size_t{2} << 20;

// Value blocks count against the input's budget, freed or not: it bounds the copying too.
std::size_t g_valueBytes = 0;

void* BudgetedBlock(std::size_t count, std::size_t size) {
  if (size != 0 && count > kValueBytesPerInput / size) return nullptr;
  if (count * size > kValueBytesPerInput - g_valueBytes) return nullptr;
  g_valueBytes += count * size;
  return std::calloc(count, size);
}

class DiscardedOutput final : public IStandardOutput {
 public:
  void Write(std::string_view) override {}
  void Flush() override {}
};

// Builtins that reach files, directories, mail or the script server stay without a handler:
// a call of one fails with 2.
const BuiltinRegistration kWithoutEffects[] = {
    {"remote_commands", nullptr}, {"mkdir", nullptr}, {"mail", nullptr},
    {"open", nullptr},            {"close", nullptr}, {"close_all", nullptr},
    {"output", nullptr},          {"input", nullptr},
};

void RunInput(const std::string& text) {
  CScriptInterpreter interpreter;
  Check(interpreter.RegisterBuiltins(kWithoutEffects));
  CScriptProgram program;

  interpreter.SetStepBudget(kStepsPerRun);
  interpreter.RunScript(text.c_str(), "dropped", program, false);
  // Only `error_code` stays, and no token of the text.
  Check(program.Length() == 0);
  Check(program.GlobalScope().GetCount() <= 1);

  interpreter.SetStepBudget(kStepsPerRun);
  interpreter.RunScript(text.c_str(), "kept", program, true);
  const std::uint32_t kept = program.Length();
  const int globals = program.GlobalScope().GetCount();
  interpreter.SetStepBudget(kStepsPerRun);
  interpreter.RunEventScript(text.c_str(), program, "event");
  Check(program.Length() == kept);
  Check(program.GlobalScope().GetCount() == globals);
}

void* RunOnThread(void* text) {
  RunInput(*static_cast<const std::string*>(text));
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static DiscardedOutput output;
  SetStandardOutput(&output);
  SetValueBlockAllocator(BudgetedBlock);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  g_valueBytes = 0;
  pthread_attr_t attributes;
  Check(pthread_attr_init(&attributes) == 0);
  Check(pthread_attr_setstacksize(&attributes, kThreadStack) == 0);
  pthread_t thread;
  Check(pthread_create(&thread, &attributes, RunOnThread, &text) == 0);
  pthread_attr_destroy(&attributes);
  Check(pthread_join(thread, nullptr) == 0);
  return 0;
}
