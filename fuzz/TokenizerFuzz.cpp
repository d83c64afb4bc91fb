// Fuzz target for the tokenizer: any bytes as a script text, tokenized into a fresh program
// with a fresh name table (the table never shrinks, so one per input keeps inputs apart).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "script/NameTable.h"
#include "script/ScriptProgram.h"

namespace {

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zarn;
  std::string text(reinterpret_cast<const char*>(data), size);
  CNameTable names;
  std::size_t length = 0;
  int procedure = names.LookupOrAdd("PROCEDURE", length);
  int function = names.LookupOrAdd("FUNCTION", length);
  int reserved = names.LookupOrAdd("print", length);

  CScriptProgram program;
  // A kept text below, as in a meta-model's program, so that positions are offset.
  program.PushSource("kept");
  program.Tokenize("PROCEDURE kept();", names, reserved, procedure, function);
  program.FinishTokens();
  std::uint32_t before = program.Length();

  CScriptSource* source = program.PushSource("input");
  Check(source != nullptr);
  std::vector<int> defined;
  zarn::error_t error = program.Tokenize(text.c_str(), names, reserved, procedure, function, &defined);
  std::uint32_t line = 0;
  program.SourceAt(program.Length(), line);
  if (error == ERR_NONE) {
    const std::uint8_t* tokens = program.FinishTokens();
    Check(tokens != nullptr);
    Check(tokens[program.Length() - 2] == kTokenEscape && tokens[program.Length() - 1] == kTokenEnd);
    for (int id : defined) {
      CScriptValue* value = nullptr;
      program.GlobalScope().Lookup(id, value);
      Check(value != nullptr && value->Count() <= program.Length());
    }
  }
  for (int id : defined) program.GlobalScope().Remove(id);
  program.PopSource(source);
  Check(program.Length() == before);
  return 0;
}
