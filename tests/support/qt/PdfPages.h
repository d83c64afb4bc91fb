// The number of pages in a PDF file that Qt wrote; 0 when it cannot be read.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <fstream>
#include <iterator>
#include <string>

namespace zarn::testing {

inline int CountPdfPages(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  static const QRegularExpression page(R"(/Type\s*/Page(?!s))");
  int pages = 0;
  for (auto it = page.globalMatch(QString::fromLatin1(bytes.data(), bytes.size())); it.hasNext();
       it.next()) {
    ++pages;
  }
  return pages;
}

}  // namespace zarn::testing
