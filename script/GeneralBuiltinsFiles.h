// The text files of the general builtins as plain functions: opening a script file into a
// 512-byte text archive, and output's and input's work on an archive, each with the error
// numbers that the builtins report.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/zARNPLError.h"
#include "platform/Archive.h"
#include "script/ScriptValue.h"

namespace zarn {

inline constexpr std::size_t kScriptFileBuffer = 512;

// Opens `path` ("\" counts as a separator) for mode 'r' (an existing file, for reading), 'w'
// (created or emptied) or 'a' (an existing file, written after its last byte); writers deny
// writing to others. Null with `error` set on failure: 74 for another mode, 130, 76, 75,
// 135, 77 or 78 by the file's failure, 85 without memory.
std::unique_ptr<CArchive> OpenScriptFile(const std::string& path, char mode, error_t& error);

// The error number for a file that could not be opened.
error_t OpenFailureCode(CFileException::Cause cause);

// output: `blanks` blanks (none when not positive), then `value`: a string as it stands, or
// with `blanks` blanks after each of its line feeds when `blanks` is positive, the empty
// string as a carriage return and a line feed, anything else with a type as its display
// text. 0, or 77 (disk full) or 80.
error_t WriteToScriptFile(CArchive& archive, const CScriptValue& value, std::int32_t blanks);

// input: the next line without its line end; empty at the end of the file. 0, or 82 when
// the file layer reports its end, 81 for any other failure (the line is then empty).
error_t ReadScriptFileLine(CArchive& archive, std::string& line);

// What closing a file for writing loses: 0, or 77 / 80 when its last bytes could not be
// written. The archive is closed in every case.
error_t CloseScriptFile(CArchive& archive);

}  // namespace zarn
