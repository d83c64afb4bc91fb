// The numbers behind the system builtins that tests check directly: mail's status and random's
// range.
#pragma once

#include <cstdint>

#include "base/zARNPLError.h"
#include "platform/Mailer.h"

namespace zarn {

// The `error_code` of a mail hand-off: 0 when sent, 140 without a composer, 141 when it
// failed.
error_t MailErrorCode(MailResult result);

// random's result for a draw of 0 to 32767: the draw itself when `modulus` is 0, else the
// draw modulo `modulus`, from 0 to abs(modulus) - 1.
std::int32_t RandomInRange(int draw, std::int32_t modulus);

}  // namespace zarn
