// Texts across the Qt boundary: stored bytes are decoded as UTF-8, and bytes that are not
// valid UTF-8 as Windows-1252; what Qt hands back is encoded as UTF-8.
#pragma once

#include <QString>
#include <string>

namespace zarn {

QString ToQString(const std::string& bytes);
std::string FromQString(const QString& text);

}  // namespace zarn
