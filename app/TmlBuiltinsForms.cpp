// The TML builtins over user-defined forms, standard dialog forms and lists: each fetches its
// arguments, runs one document operation and puts its status into `error_code`.
#include "app/TmlBuiltins.h"
#include "app/TmlBuiltinsSupport.h"

namespace zarn {
namespace {

using namespace tml;

// show_list (start, title [, step [, type]]): the user's choice among what the step reaches
// from the start (an instance or a collection); without a step the children, as for
// create_iterator.
void ShowList(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2, 4);
  std::size_t position = 0;
  void* start = interpreter.GetArgOid(arguments, position);
  const char* title = interpreter.GetArgString(arguments, position);
  const char* step = OptionalString(interpreter, arguments, position);
  const char* typeName = OptionalString(interpreter, arguments, position);
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CzARNWin32Doc& document = Document(interpreter);
  CInstance* chosen = nullptr;
  const error_t status =
      document.ShowList(AsObject(document, start), title, step ? step : "child", typeName, chosen);
  SetHandleResult(interpreter, result, status, chosen);
}

constexpr BuiltinRegistration kFormBuiltins[] = {
    {"show_list", &ShowList},
};

}  // namespace

std::span<const BuiltinRegistration> FormTmlBuiltins() { return kFormBuiltins; }

}  // namespace zarn
