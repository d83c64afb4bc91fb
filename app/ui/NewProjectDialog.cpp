/*
 * A modal choice of the meta-model for a new project, filled from the folder's list of names. exec
 * skips showing the dialog when there is no real choice, and both ways of confirming pass through
 * accept, which records the name for Choice.
 */
#include "app/ui/NewProjectDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "app/zARNWin32App.h"
#include "platform/qt/QtText.h"

namespace zarn {

CNewProjectDialog::CNewProjectDialog(const std::string& metaModelsFolder, QWidget* parent)
    : QDialog(parent), combo_(new QComboBox) {
  setWindowTitle("Create New Project");
  combo_->setObjectName(QString::number(kComboId));
  for (const std::string& name : ListMetaModelFolders(metaModelsFolder))
    combo_->addItem(ToQString(name));
  if (combo_->count() > 0) combo_->setCurrentIndex(0);

  auto* group = new QGroupBox("Project Type");
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(new QLabel("Please select the type of the new project"));
  groupLayout->addWidget(combo_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // accept is virtual, so naming QDialog's version still reaches the override that stores the
  // choice.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(buttons);
}

// With no meta-models the result is still Accepted and Choice is empty, so callers must check
// both.
int CNewProjectDialog::exec() {
  // Nothing to choose between: the one meta-model (or none, which the caller reports).
  if (combo_->count() < 2) {
    accept();
    return result();
  }
  return QDialog::exec();
}

void CNewProjectDialog::accept() {
  choice_ = combo_->currentIndex() >= 0 ? FromQString(combo_->currentText()) : std::string();
  QDialog::accept();
}

}  // namespace zarn
