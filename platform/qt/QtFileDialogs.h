// The core's open and save dialogs shown as Qt file dialogs over the main window.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/OpenFileDialog.h"
#include "platform/SaveFileDialog.h"

namespace zarn {

// "description|pattern|...||" pairs as a Qt name filter list; patterns separated by ";" are
// given with blanks, and a description without its patterns in brackets gets them.
QString ToQtNameFilters(const std::string& filter);

class QtOpenFileDialog final : public IOpenFileDialog {
 public:
  void SetOwner(QWidget* owner) { owner_ = owner; }
  bool Run(const OpenFileRequest& request, std::string& chosenPath) override;

 private:
  QPointer<QWidget> owner_;
};

class QtSaveFileDialog final : public ISaveFileDialog {
 public:
  void SetOwner(QWidget* owner) { owner_ = owner; }
  bool Run(const SaveFileRequest& request, std::string& chosenPath) override;

 private:
  QPointer<QWidget> owner_;
};

}  // namespace zarn
