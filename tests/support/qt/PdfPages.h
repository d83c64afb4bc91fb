// PDF files that Qt wrote, read back: the number of pages, and a page rendered into an image by
// the desktop's PDF renderer (pdftoppm, of poppler-utils).
#pragma once

#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace zarn::testing {

// 0 when the file cannot be read.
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

inline bool HasPdfRenderer() {
  return std::system("command -v pdftoppm >/dev/null 2>&1") == 0;
}

// Page number page of the file in shades of grey at dotsPerInch; a null image when it cannot be
// rendered.
inline QImage RenderPdfPage(const std::string& path, int page, int dotsPerInch) {
  const std::string prefix = path + ".page";
  const std::string image = prefix + ".pgm";
  std::remove(image.c_str());
  const std::string number = std::to_string(page);
  const std::string command = "pdftoppm -gray -singlefile -r " + std::to_string(dotsPerInch) +
                              " -f " + number + " -l " + number + " '" + path + "' '" + prefix +
                              "' 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  return QImage(QString::fromStdString(image));
}

}  // namespace zarn::testing
