// Help page addresses: a page of a help folder ("/tool.htm", maybe with an "#anchor") made a
// "file://" address, and whether its file exists.
#pragma once

#include <string>

namespace zarn {

// page := helpFolder + page (its "\" turned into "/"); with mustExist, false unless the file
// of the page without its anchor opens for reading. Then "file://" goes in front. True when
// found (always without mustExist).
bool MakeHelpUrl(const std::string& helpFolder, std::string& page, bool mustExist);

}  // namespace zarn
