// open, close, close_all, output and input over the program's open files, and the archive
// work behind them.
#include "script/GeneralBuiltinsFiles.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "platform/ProgramFolder.h"
#include "script/GeneralBuiltins.h"
#include "script/GeneralBuiltinsSupport.h"
#include "script/ScriptInterpreter.h"

namespace zarn {

// Each handler checks its argument count, fetches its arguments, stops in check mode with only the
// result's type declared, and then works through the plain functions, which turn archive
// exceptions into error numbers. A script holds a file as an OID that is the raw IOpenFile
// pointer, and the current program's list decides whether that pointer may be used. A failed
// close, output or input puts its number into the error code and gives 0 or an empty string, while
// a failed open shows a message and gives a null OID.
error_t OpenFailureCode(CFileException::Cause cause) {
  switch (cause) {
    case CFileException::fileNotFound:
    case CFileException::badPath: return ERR_FILE_NOT_FOUND;
    case CFileException::tooManyOpenFiles: return ERR_TOO_MANY_OPEN_FILES;
    case CFileException::accessDenied: return ERR_ACCESS_DENIED;
    case CFileException::sharingViolation: return ERR_SHARING_VIOLATION;
    case CFileException::diskFull: return ERR_DISK_FULL;
    default: return ERR_FILE_OPEN_FAILED;
  }
}

namespace {

// Modes are matched exactly, so 'R' is refused like any unknown letter, and flags then stays as it
// was. Only 'w' carries modeCreate: 'a' must neither empty the file nor make a missing one.
bool OpenFlagsFor(char mode, unsigned& flags) {
  switch (mode) {
    case 'r': flags = CFile::modeRead; return true;
    case 'w': flags = CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite; return true;
    case 'a': flags = CFile::modeWrite | CFile::shareDenyWrite; return true;
    default: return false;
  }
}

// A full disk keeps its own number; every other cause becomes the general write failure.
error_t WriteFailureCode(const CFileException& failure) {
  return failure.cause == CFileException::diskFull ? ERR_DISK_FULL : ERR_FILE_WRITE_FAILED;
}

void WriteBlanks(CArchive& archive, std::int32_t blanks) {
  static constexpr std::string_view kBlanks =
      "                                                                ";
  // A zero or negative count writes nothing, because the loop never starts. Whole runs of kBlanks
  // go out first and the rest last; that last subtraction can take the counter below zero, so it
  // has to be signed.
  for (std::int64_t left = blanks; left > 0; left -= std::int64_t(kBlanks.size())) {
    archive.WriteString(kBlanks.substr(0, std::min<std::int64_t>(left, kBlanks.size())));
  }
}

// Writes no blanks ahead of the first line, since WriteToScriptFile has already done so. With 2
// blanks, "a\nb" arrives here after "  " and adds "a\n", "  ", "b". A text that ends in a line
// feed therefore ends with the blanks after it.
void WriteIndented(CArchive& archive, std::string_view text, std::int32_t blanks) {
  for (std::size_t lineEnd; (lineEnd = text.find('\n')) != std::string_view::npos;) {
    archive.WriteString(text.substr(0, lineEnd + 1));
    WriteBlanks(archive, blanks);
    text.remove_prefix(lineEnd + 1);
  }
  archive.WriteString(text);
}

}  // namespace

// The file belongs to a local pointer until the archive takes it over, so each early return and
// each exception lets it go. No exception of the file layer or of exhausted memory leaves the
// function; both become a null result with the error set.
std::unique_ptr<CArchive> OpenScriptFile(const std::string& path, char mode, error_t& error) {
  unsigned flags = 0;
  if (!OpenFlagsFor(mode, flags)) {
    error = ERR_FILE_OPEN_MODE;
    return nullptr;
  }
  try {
    auto file = std::make_unique<CFile>();
    CFileException failure;
    if (!file->Open(NormalizePath(path), flags, &failure)) {
      error = OpenFailureCode(failure.cause);
      return nullptr;
    }
    // Mode 'a' opens at the start of the existing bytes, and without this seek the first write
    // would overwrite them. A seek that throws ends in the same codes as a failed open.
    if (mode == 'a') file->SeekToEnd();
    unsigned direction = mode == 'r' ? CArchive::load : CArchive::store;
    // Set before the archive is made: if that allocation throws, the handler below replaces it
    // with ERR_CREATION.
    error = ERR_NONE;
    return std::make_unique<CArchive>(std::move(file), direction, kScriptFileBuffer);
  } catch (const CFileException& failure) {
    error = OpenFailureCode(failure.cause);
  } catch (const std::bad_alloc&) {
    error = ERR_CREATION;
  }
  return nullptr;
}

// The leading blanks are written for every value, also for an empty string, which then gives the
// blanks and a line end, and for a value without a type, which gives the blanks alone. ERR_NONE
// may only mean that the bytes reached the buffer; a loss can still come up when the file is
// closed. After an error, part of the output may already have been written.
error_t WriteToScriptFile(CArchive& archive, const CScriptValue& value, std::int32_t blanks) {
  try {
    WriteBlanks(archive, blanks);
    if (value.IsString()) {
      std::string_view text = value.GetString();
      if (text.empty()) {
        archive.WriteString("\r\n");
      } else if (blanks > 0) {
        WriteIndented(archive, text, blanks);
      } else {
        archive.WriteString(text);
      }
    } else if (value.Type() != 0) {
      archive.WriteString(value.ToString());
    }
  } catch (const CArchiveException&) {
    return ERR_FILE_WRITE_FAILED;
  } catch (const CFileException& failure) {
    return WriteFailureCode(failure);
  }
  return ERR_NONE;
}

error_t ReadScriptFileLine(CArchive& archive, std::string& line) {
  try {
    // A false return is the ordinary end of the file, not an error. The caller gets an empty line
    // and ERR_NONE, the same as for a blank line in the file.
    if (!archive.ReadString(line)) line.clear();
    return ERR_NONE;
  } catch (const CArchiveException&) {
    line.clear();
    return ERR_FILE_READ_FAILED;
  } catch (const CFileException& failure) {
    line.clear();
    return failure.cause == CFileException::endOfFile ? ERR_END_OF_FILE : ERR_FILE_READ_FAILED;
  }
}

// Only the archive is closed here. Taking the file out of the program is left to the caller, which
// does it whatever this returns.
error_t CloseScriptFile(CArchive& archive) {
  error_t error = ERR_NONE;
  try {
    archive.CloseOrThrow();
  } catch (const CArchiveException&) {
    error = ERR_FILE_WRITE_FAILED;
  } catch (const CFileException& failure) {
    error = WriteFailureCode(failure);
  }
  return error;
}

namespace {

using builtins::DeclareResult;
using builtins::Require;
using builtins::RequireCount;

// The handlers call this only after their check-mode return, so a check needs no current program.
CScriptProgram& CurrentProgram(const CScriptInterpreter& interpreter) {
  CScriptProgram* program = interpreter.GetCurrentProgram();
  if (program == nullptr) throw CzARNPLError(ERR_EXCEPTION);
  return *program;
}

// The handle as one of the program's files; a script's OID is only compared until it is
// found in the list.
IOpenFile* AsListedFile(const CScriptProgram& program, void* handle) {
  auto* file = static_cast<IOpenFile*>(handle);
  return handle != nullptr && program.HasFile(file) ? file : nullptr;
}

// The program's file open in that direction, or null.
CArchive* FindArchive(const CScriptProgram& program, void* handle, bool forReading) {
  // The direction is asked only of a listed file, as a stale or foreign handle must not be
  // dereferenced. A file open in the other direction gives null too, so output to a file opened
  // with 'r' reports ERR_FILE_NOT_OPEN.
  IOpenFile* file = AsListedFile(program, handle);
  if (file == nullptr || file->IsForReading() != forReading) return nullptr;
  return dynamic_cast<CArchive*>(file);
}

void Open(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2);
  std::size_t position = 0;
  const char* path = interpreter.GetArgString(arguments, position);
  char mode = interpreter.GetArgChar(arguments, position);
  if (interpreter.IsCheckMode()) return DeclareResult(result, SV_OID);
  error_t error = ERR_NONE;
  std::unique_ptr<CArchive> archive = OpenScriptFile(path, mode, error);
  // The archive is still owned here, so it is released if CurrentProgram throws. When the program
  // refuses the file, the reset makes the test below take the failure path.
  if (archive != nullptr && !CurrentProgram(interpreter).AddFile(archive.get())) {
    archive.reset();
    error = ERR_CREATION;
  }
  if (archive == nullptr) {
    ShowErrorWithMessage(error, "Unable to open file");
    Require(result.SetOid(nullptr));
    return;
  }
  // The conversion to IOpenFile must come before the pointer becomes an OID. AsListedFile casts
  // the OID straight back to IOpenFile, which is valid only if exactly that pointer type went in.
  IOpenFile* file = archive.release();  // the program's now
  Require(result.SetOid(file));
}

void Close(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  void* handle = interpreter.GetArgOid(arguments, position);
  if (interpreter.IsCheckMode()) return DeclareResult(result, SV_INTEGER);
  CScriptProgram& program = CurrentProgram(interpreter);
  IOpenFile* file = AsListedFile(program, handle);
  if (file == nullptr) {
    interpreter.SetErrorCode(ERR_FILE_NOT_OPEN);
    Require(result.SetInteger(0));
    return;
  }
  // Closing writes the last buffered bytes; losing them is reported, not passed off as done.
  auto* archive = dynamic_cast<CArchive*>(file);
  // The archive is closed before CloseFile so that a write failure can still be caught and turned
  // into a number. A listed file that is no archive has nothing to report and counts as closed.
  error_t lost = archive != nullptr ? CloseScriptFile(*archive) : ERR_NONE;
  program.CloseFile(file);
  if (lost != ERR_NONE) interpreter.SetErrorCode(lost);
  Require(result.SetInteger(lost == ERR_NONE ? 1 : 0));
}

void CloseAll(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 0);
  if (interpreter.IsCheckMode()) return DeclareResult(result, SV_INTEGER);
  // Nothing comes back from this call, so the result is the constant 1; a script that must know
  // about lost bytes uses close on each file.
  CurrentProgram(interpreter).CloseAllFiles();
  Require(result.SetInteger(1));
}

void Output(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2, 3);
  std::size_t position = 0;
  void* handle = interpreter.GetArgOid(arguments, position);
  // Taken directly rather than through a typed getter, so the position has to be advanced here;
  // otherwise the blanks would be read from the value's place.
  const CScriptValue& value = *arguments[position++];  // any value
  std::int32_t blanks = arguments.size() == 3 ? interpreter.GetArgInt(arguments, position) : 0;
  if (interpreter.IsCheckMode()) return DeclareResult(result, SV_INTEGER);
  CArchive* archive = FindArchive(CurrentProgram(interpreter), handle, false);
  error_t error = archive != nullptr ? WriteToScriptFile(*archive, value, blanks)
                                     : ERR_FILE_NOT_OPEN;
  if (error != ERR_NONE) interpreter.SetErrorCode(error);
  Require(result.SetInteger(error == ERR_NONE ? 1 : 0));
}

void Input(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  void* handle = interpreter.GetArgOid(arguments, position);
  if (interpreter.IsCheckMode()) return DeclareResult(result, SV_STRING);
  CArchive* archive = FindArchive(CurrentProgram(interpreter), handle, true);
  std::string line;
  error_t error = archive != nullptr ? ReadScriptFileLine(*archive, line) : ERR_FILE_NOT_OPEN;
  if (error != ERR_NONE) interpreter.SetErrorCode(error);
  // The result is set on failure as well, with the line then empty, so it is a string in every
  // case.
  builtins::SetStringResult(result, line);
}

const BuiltinRegistration kFileBuiltins[] = {
    {"open", &Open},     {"close", &Close},   {"close_all", &CloseAll},
    {"output", &Output}, {"input", &Input},
};

}  // namespace

std::span<const BuiltinRegistration> FileBuiltins() { return kFileBuiltins; }

}  // namespace zarn
