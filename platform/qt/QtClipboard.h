// The desktop's clipboard behind IClipboard: each copy puts one QMimeData with every format as
// a MIME type of its own name; what the clipboard holds is learnt from its change signal, so
// command updates never ask the display server.
#pragma once

#include <QObject>
#include <QStringList>

#include "platform/Clipboard.h"

namespace zarn {

class CQtClipboard final : public QObject, public IClipboard {
  Q_OBJECT

 public:
  CQtClipboard();

  void SetSource(const CClipboardSource& source) override;
  bool IsFormatAvailable(const std::string& format) override;
  std::optional<std::vector<unsigned char>> GetData(const std::string& format) override;

 private:
  void OnChanged();

  QStringList formats_;
};

}  // namespace zarn
