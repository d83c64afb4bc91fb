// Script files on disk: reading one whole, and the position-dependent byte transform of the
// scrambled meta-model files (".enc").
#pragma once

#include <string>

namespace zarn {

enum class ScriptFileStatus { kRead, kCannotOpen, kNoSize, kNoMemory, kReadFailed };

// Reads the regular file at `path` into `bytes`. Anything that is not a regular file (a
// folder, a pipe) cannot be opened, so that reading never blocks.
ScriptFileStatus ReadScriptFile(const std::string& path, std::string& bytes);

// The reader behind ReadScriptFile: the file system's until a test sets another, to meet a
// status or a read that fails as a failing disk's does; null sets the file system's again.
// Returns the previous reader.
using ScriptFileReader = ScriptFileStatus (*)(const std::string& path, std::string& bytes);
ScriptFileReader SetScriptFileReader(ScriptFileReader reader);

// Whether a regular file exists at `path`.
bool ScriptFileExists(const std::string& path);

// The transform is obfuscation only: it keeps casual readers and editors off shipped files.
void ScrambleScriptBytes(std::string& bytes);
void UnscrambleScriptBytes(std::string& bytes);

}  // namespace zarn
