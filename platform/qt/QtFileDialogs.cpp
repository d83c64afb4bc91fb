#include "platform/qt/QtFileDialogs.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QTreeView>
#include <algorithm>

#include "platform/qt/QtText.h"

namespace zarn {
namespace {

// A file dialog that takes a typed name as typed. Qt's own dialog reads double quotes in the
// name box as the separators of several names and keeps only what stands between them; a
// name with quotes is taken here whole, with the checks the dialog makes of any other name.
class CNameAsTypedFileDialog final : public QFileDialog {
 public:
  explicit CNameAsTypedFileDialog(QWidget* parent) : QFileDialog(parent) {
    // After the dialog's own handler, which judges the name by its quoted parts.
    if (QLineEdit* edit = NameEdit())
      connect(edit, &QLineEdit::textChanged, this, [this] { UpdateAcceptButton(); });
  }

  // The chosen path; empty when none was chosen.
  QString Chosen() const {
    if (!typed_.isEmpty()) return typed_;
    return selectedFiles().isEmpty() ? QString() : selectedFiles().front();
  }

  void accept() override {
    const QString path = QuotedPath();
    if (path.isEmpty()) {
      if (!InExistingFolder(selectedFiles())) return;
      QFileDialog::accept();
      return;
    }
    const QFileInfo info(path);
    if (!InExistingFolder({path})) return;
    if (info.isDir()) {
      setDirectory(path);
      return;
    }
    if (acceptMode() == AcceptOpen && !info.exists()) {
      QMessageBox::warning(this, windowTitle(),
                           tr("%1\nFile not found.\nPlease verify the correct file name was given.")
                               .arg(info.fileName()));
      return;
    }
    if (acceptMode() == AcceptSave && info.exists() && !testOption(DontConfirmOverwrite) &&
        QMessageBox::warning(this, windowTitle(),
                             tr("%1 already exists.\nDo you want to replace it?")
                                 .arg(info.fileName()),
                             QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::No) != QMessageBox::Yes) {
      return;
    }
    typed_ = path;
    QDialog::accept();
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QFileDialog::showEvent(event);
    if (!widened_) MakeRoomForColumns();
    widened_ = true;
  }

 private:
  QLineEdit* NameEdit() const { return findChild<QLineEdit*>("fileNameEdit"); }

  // A name to save in a folder that does not exist is refused, as the system's dialogs
  // refuse it, and the user picks again; opening asks for an existing file anyway.
  bool InExistingFolder(const QStringList& paths) {
    if (acceptMode() != AcceptSave) return true;
    for (const QString& path : paths) {
      const QFileInfo info(path);
      if (info.isDir() || info.absoluteDir().exists()) continue;
      QMessageBox::warning(this, windowTitle(),
                           tr("%1\nPath does not exist.\nCheck the path and try again.")
                               .arg(QDir::toNativeSeparators(info.absolutePath())));
      return false;
    }
    return true;
  }

  // The detail list's Size, Type and Date columns as wide as their usual texts beside the
  // name column, the dialog widened to hold them within the screen: Qt's own widths cut a
  // date and most types.
  void MakeRoomForColumns() {
    auto* tree = findChild<QTreeView*>("treeView");
    if (tree == nullptr) return;
    QHeaderView* header = tree->header();
    const QFontMetrics metrics(tree->font());
    const QString samples[] = {
        QString(), QStringLiteral("1023.99 KiB"), QStringLiteral("plain text document"),
        QLocale::system().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59)),
                                   QLocale::ShortFormat)};
    const int padding = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                        metrics.averageCharWidth();
    for (int column = 1; column < header->count() && column < 4; ++column) {
      header->resizeSection(column, std::max({header->sectionSize(column),
                                              header->sectionSizeHint(column),
                                              metrics.horizontalAdvance(samples[column]) +
                                                  padding}));
    }
    const int wanted = header->length() +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree) +
                       2 * tree->frameWidth();
    int width = this->width() + std::max(0, wanted - tree->width());
    if (const QScreen* shown = screen()) width = std::min(width, shown->availableGeometry().width());
    if (width > this->width()) resize(width, height());
  }

  // The whole typed name as a path in the dialog's folder, with the default extension when it
  // has none; empty for a name without double quotes, which the dialog reads itself.
  QString QuotedPath() const {
    const QLineEdit* edit = NameEdit();
    if (edit == nullptr || !edit->text().contains('"')) return {};
    QString path = QDir(directory()).absoluteFilePath(edit->text());
    if (!defaultSuffix().isEmpty() && !QFileInfo(path).fileName().contains('.'))
      path += '.' + defaultSuffix();
    return path;
  }

  // A quoted name can be opened when its file exists, and saved always.
  void UpdateAcceptButton() {
    const QString path = QuotedPath();
    auto* buttons = findChild<QDialogButtonBox*>("buttonBox");
    if (path.isEmpty() || buttons == nullptr) return;
    for (QAbstractButton* button : buttons->buttons()) {
      if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
        button->setEnabled(acceptMode() == AcceptSave || QFileInfo::exists(path));
    }
  }

  QString typed_;
  bool widened_ = false;
};

// The dialog's parts that both kinds share.
void Prepare(QFileDialog& dialog, const std::string& filter, const std::string& extension,
             const std::string& folder) {
  dialog.setNameFilters(ToQtNameFilters(filter).split(";;", Qt::SkipEmptyParts));
  dialog.setDefaultSuffix(ToQString(extension));
  if (!folder.empty()) dialog.setDirectory(ToQString(folder));
}

bool Chosen(CNameAsTypedFileDialog& dialog, std::string& chosenPath) {
  if (dialog.exec() != QDialog::Accepted || dialog.Chosen().isEmpty()) return false;
  chosenPath = FromQString(dialog.Chosen());
  return true;
}

// A folder mode dialog shows and picks folders only; the answer is the folder joined with
// fileName, as a file dialog would answer a name in it.
bool ChosenFolder(QFileDialog& dialog, const std::string& fileName, std::string& chosenPath) {
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  // A folder has no file type: its label and list go, as the Windows folder mode hides them.
  for (const char* name : {"fileTypeLabel", "fileTypeCombo"})
    if (auto* part = dialog.findChild<QWidget*>(name)) part->hide();
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  chosenPath = FromQString(QDir(dialog.selectedFiles().front()).filePath(ToQString(fileName)));
  return true;
}

}  // namespace

QString ToQtNameFilters(const std::string& filter) {
  QStringList parts = ToQString(filter).split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    if (description.isEmpty()) break;
    QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    // "*.*" means every file, as on Windows; on Linux it would hide names without a dot.
    bool everyFile = false;
    for (QString& pattern : patterns) {
      if (pattern.trimmed() == "*.*") {
        pattern = "*";
        everyFile = true;
      }
    }
    if (!description.contains('(')) {
      description += " (" + patterns.join(' ') + ")";
    } else if (everyFile) {
      // Qt reads the patterns from the description's last brackets.
      description = description.left(description.lastIndexOf('(')).trimmed() + " (" +
                    patterns.join(' ') + ")";
    }
    filters << description;
  }
  return filters.join(";;");
}

bool QtOpenFileDialog::Run(const OpenFileRequest& request, std::string& chosenPath) {
  CNameAsTypedFileDialog dialog(owner_.data());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  Prepare(dialog, request.filter, request.defaultExtension, request.initialFolder);
  if (!request.title.empty()) dialog.setWindowTitle(ToQString(request.title));
  if (!request.fileName.empty()) dialog.selectFile(ToQString(request.fileName));
  return Chosen(dialog, chosenPath);
}

bool QtSaveFileDialog::Run(const SaveFileRequest& request, std::string& chosenPath) {
  CNameAsTypedFileDialog dialog(owner_.data());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
  dialog.setOption(QFileDialog::ReadOnly, false);
  Prepare(dialog, request.filter, request.defaultExtension, request.initialFolder);
  if (!request.title.empty()) dialog.setWindowTitle(ToQString(request.title));
  if (request.folderMode) return ChosenFolder(dialog, request.fileName, chosenPath);
  if (!request.fileName.empty()) dialog.selectFile(ToQString(request.fileName));
  return Chosen(dialog, chosenPath);
}

}  // namespace zarn
