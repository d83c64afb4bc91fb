/*
 * Both conversions pass explicit lengths with a UTF-8 buffer, so neither stops at a zero byte in
 * it.
 */
#include "platform/qt/QtText.h"

#include "platform/DesktopText.h"

namespace zarn {

QString ToQString(const std::string& bytes) {
  const std::string utf8 = ToDesktopUtf8(bytes);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string FromQString(const QString& text) {
  QByteArray utf8 = text.toUtf8();
  return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

}  // namespace zarn
