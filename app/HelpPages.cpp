/*
 * Turns a help page into the address it is opened by; a missing page still leaves its joined path
 * in page, without the scheme.
 */
#include "app/HelpPages.h"

#include "platform/ProgramFolder.h"

namespace zarn {

bool MakeHelpUrl(const std::string& helpFolder, std::string& page, bool mustExist) {
  const bool found = !mustExist || PageFileExists(helpFolder, page);
  page = helpFolder + NormalizePath(page);
  if (!found) return false;
  page = "file://" + page;
  return true;
}

}  // namespace zarn
