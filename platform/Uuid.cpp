// UUID texts from libuuid.
#include "platform/Uuid.h"

#include <uuid/uuid.h>

namespace zarn {

std::string NewUuidText() {
  uuid_t id;
  uuid_generate(id);
  char text[37];
  uuid_unparse_lower(id, text);
  return std::string(text, 36);
}

}  // namespace zarn
