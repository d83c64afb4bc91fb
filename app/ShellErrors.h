// The error number of a shell open's result, as the document's URL opening and the
// application's web-page commands report it.
#pragma once

#include "base/zARNPLError.h"

namespace zarn {

// Above 32: 0. Else 1 for no resources or memory, 134 for a file or path not found, 75 access
// denied, 131 bad format, 135 sharing violation, 136 no (complete) association, 137 any other.
error_t ShellExecuteErrorToCode(int shellResult);

}  // namespace zarn
