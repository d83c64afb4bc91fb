// The desktop's clipboard through QClipboard.
#include "platform/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace zarn {

CQtClipboard::CQtClipboard() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  connect(clipboard, &QClipboard::dataChanged, this, &CQtClipboard::OnChanged);
  // The signal tells only of later changes, so what the clipboard already holds is read here once.
  OnChanged();
}

void CQtClipboard::OnChanged() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  // With no data the list is emptied, so IsFormatAvailable answers false instead of keeping stale
  // names.
  formats_ = data != nullptr ? data->formats() : QStringList{};
}

void CQtClipboard::SetSource(const CClipboardSource& source) {
  auto* data = new QMimeData;
  for (const auto& [format, bytes] : source.GetFormats()) {
    // QByteArray copies the bytes here, so the clipboard's data does not depend on source's
    // lifetime.
    data->setData(QString::fromStdString(format),
                  QByteArray(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qsizetype>(bytes.size())));
  }
  // The clipboard takes ownership of data, so it must not be deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
  OnChanged();
}

bool CQtClipboard::IsFormatAvailable(const std::string& format) {
  return formats_.contains(QString::fromStdString(format));
}

std::optional<std::vector<unsigned char>> CQtClipboard::GetData(const std::string& format) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  const QString name = QString::fromStdString(format);
  // Asks the live clipboard, not formats_; a format held with no bytes gives an empty vector, not
  // nullopt.
  if (data == nullptr || !data->hasFormat(name)) return std::nullopt;
  const QByteArray bytes = data->data(name);
  return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

}  // namespace zarn
