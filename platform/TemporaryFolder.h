// A folder of the program's own for files handed to other programs (mail attachments): made
// once, readable by the user alone, and removed with what it holds when the program ends.
#pragma once

#include <string>

namespace zarn {

// The folder's path; empty when it cannot be made (it is tried again at the next call).
std::string PrivateTemporaryFolder();

}  // namespace zarn
