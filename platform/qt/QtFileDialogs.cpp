#include "platform/qt/QtFileDialogs.h"

#include <QFileDialog>
#include <QStringList>

#include "platform/qt/QtText.h"

namespace zarn {
namespace {

// The dialog's parts that both kinds share.
void Prepare(QFileDialog& dialog, const std::string& filter, const std::string& extension,
             const std::string& folder) {
  dialog.setNameFilters(ToQtNameFilters(filter).split(";;", Qt::SkipEmptyParts));
  dialog.setDefaultSuffix(ToQString(extension));
  if (!folder.empty()) dialog.setDirectory(ToQString(folder));
}

bool Chosen(QFileDialog& dialog, std::string& chosenPath) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  chosenPath = FromQString(dialog.selectedFiles().front());
  return true;
}

}  // namespace

QString ToQtNameFilters(const std::string& filter) {
  QStringList parts = ToQString(filter).split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString description = parts[i];
    QString patterns = parts[i + 1];
    if (description.isEmpty()) break;
    patterns.replace(';', ' ');
    filters << (description.contains('(') ? description : description + " (" + patterns + ")");
  }
  return filters.join(";;");
}

bool QtOpenFileDialog::Run(const OpenFileRequest& request, std::string& chosenPath) {
  QFileDialog dialog(owner_.data());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  Prepare(dialog, request.filter, request.defaultExtension, request.initialFolder);
  return Chosen(dialog, chosenPath);
}

bool QtSaveFileDialog::Run(const SaveFileRequest& request, std::string& chosenPath) {
  QFileDialog dialog(owner_.data());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
  dialog.setOption(QFileDialog::ReadOnly, false);
  Prepare(dialog, request.filter, request.defaultExtension, request.initialFolder);
  if (!request.fileName.empty()) dialog.selectFile(ToQString(request.fileName));
  return Chosen(dialog, chosenPath);
}

}  // namespace zarn
