// assert, uuid, remote_commands, mkdir, mail and random.
#include "script/GeneralBuiltinsSystem.h"

#include "platform/Directory.h"
#include "platform/Random.h"
#include "platform/Uuid.h"
#include "script/GeneralBuiltins.h"
#include "script/GeneralBuiltinsSupport.h"
#include "script/ScriptInterpreter.h"

namespace zarn {

// Handlers that mostly reach outside the interpreter, with the mail status and the random range
// split off as plain functions. All of them check the count, fetch their arguments and leave in
// check mode before any effect, so checking a script sends no mail and makes no folder. A failed
// assert or mail also puts a number into the error code; mkdir and remote_commands show failure by
// their result of 0 alone.
error_t MailErrorCode(MailResult result) {
  switch (result) {
    case MailResult::Sent: return ERR_NONE;
    case MailResult::Unavailable: return ERR_MAIL_INIT_FAILED;
    case MailResult::Failed: break;
  }
  return ERR_MAIL_SEND_FAILED;
}

// A modulus of 0 returns early, which also keeps the remainder below from dividing by 0.
std::int32_t RandomInRange(int draw, std::int32_t modulus) {
  if (modulus == 0) return draw;
  // In 64 bits the magnitude of INT32_MIN is representable.
  std::int64_t magnitude = modulus < 0 ? -std::int64_t{modulus} : std::int64_t{modulus};
  // The sign of the modulus has no effect: a draw of 20000 gives 1 for both 7 and -7. A magnitude
  // above the draw leaves it unchanged, so the result always fits 32 bits.
  return static_cast<std::int32_t>(draw % magnitude);
}

namespace {

using builtins::DeclareResult;
using builtins::Require;
using builtins::RequireCount;

void Assert(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  bool holds = interpreter.GetArgBool(arguments, position) != 0;
  if (interpreter.IsCheckMode()) return DeclareResult(result, SV_INTEGER);
  // The handler does not throw for a failed assertion; it records the code and returns 0 like any
  // other result.
  if (!holds) interpreter.SetErrorCode(ERR_ASSERTION_FAILED);
  Require(result.SetInteger(holds ? 1 : 0));
}

void Uuid(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 0);
  if (interpreter.IsCheckMode()) return DeclareResult(result, SV_STRING);
  builtins::SetStringResult(result, NewUuidText());
}

// Without a project document (a definition script) there is no server to switch: 0.
void RemoteCommands(CScriptInterpreter& interpreter, CArgList& arguments,
                    CScriptValue& result) {
  RequireCount(arguments, 1, 2);
  std::size_t position = 0;
  bool start = interpreter.GetArgBool(arguments, position) != 0;
  // The port is fetched whenever it is given, but only a start uses it; without one, null is
  // passed on.
  const char* port = arguments.size() == 2 ? interpreter.GetArgString(arguments, position)
                                           : nullptr;
  if (interpreter.IsCheckMode()) return DeclareResult(result, SV_INTEGER);
  // A null program is accepted here and gives 0, unlike in the file builtins, which throw.
  CScriptProgram* program = interpreter.GetCurrentProgram();
  IScriptModel* model = program != nullptr ? program->GetModel() : nullptr;
  bool done = false;
  if (model != nullptr && start) {
    done = model->StartRemoteCommands(port) == ERR_NONE;
  } else if (model != nullptr) {
    model->StopRemoteCommands();
    // Stopping counts as done without any status being looked at; only a start can fail once there
    // is a model.
    done = true;
  }
  Require(result.SetInteger(done ? 1 : 0));
}

void MkDir(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  const char* path = interpreter.GetArgString(arguments, position);
  if (interpreter.IsCheckMode()) return DeclareResult(result, SV_INTEGER);
  Require(result.SetInteger(MakeDirectory(path) ? 1 : 0));
}

void Mail(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2, 3);
  std::size_t position = 0;
  MailMessage message;
  // The script's order is text, subject, recipient. Without a third argument the recipient keeps
  // the value that MailMessage starts with.
  message.text = interpreter.GetArgString(arguments, position);
  message.subject = interpreter.GetArgString(arguments, position);
  if (arguments.size() == 3) message.recipient = interpreter.GetArgString(arguments, position);
  if (interpreter.IsCheckMode()) return DeclareResult(result, SV_INTEGER);
  error_t status = MailErrorCode(Mailer().Send(message));
  if (status != ERR_NONE) interpreter.SetErrorCode(status);
  Require(result.SetInteger(status == ERR_NONE ? 1 : 0));
}

void Random(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 0, 1);
  std::size_t position = 0;
  // No argument stands for a modulus of 0, so random() and random(0) both give the bare draw. With
  // 6, a draw of 32767 gives 1.
  std::int32_t modulus = arguments.empty() ? 0 : interpreter.GetArgInt(arguments, position);
  if (interpreter.IsCheckMode()) return DeclareResult(result, SV_INTEGER);
  Require(result.SetInteger(RandomInRange(DrawRandomForCurrentSecond(), modulus)));
}

const BuiltinRegistration kSystemBuiltins[] = {
    {"assert", &Assert}, {"uuid", &Uuid}, {"remote_commands", &RemoteCommands},
    {"mkdir", &MkDir},   {"mail", &Mail}, {"random", &Random},
};

}  // namespace

std::span<const BuiltinRegistration> SystemBuiltins() { return kSystemBuiltins; }

}  // namespace zarn
