// The windows of the repository dialogs: each lays out its resource's controls, shows its
// dialog's state and forwards the controls' notifications to it. Controls are named by their
// resource ids.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <string>
#include <vector>

#include "services/RepositoryClient.h"
#include "services/RepositoryDialogs.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace zarn {

// A combo box that tells before its list drops down.
class CDropDownCombo final : public QComboBox {
  Q_OBJECT

 public:
  using QComboBox::QComboBox;
  void showPopup() override;

 signals:
  void droppingDown();
};

class CQtOpenProjectDialog final : public QDialog {
  Q_OBJECT

 public:
  CQtOpenProjectDialog(CRARemoteConnection* connection, const std::string& userName,
                       std::int32_t userId, bool linkMode, QWidget* parent = nullptr);

  // Runs the initialisation (and its requests) and shows the dialog.
  int exec() override;
  void accept() override;
  const COpenProjectDialog& Logic() const { return logic_; }

 private:
  void Sync();

  COpenProjectDialog logic_;
  QTreeWidget* list_;
  QComboBox* types_;
  QComboBox* owners_;
  CDropDownCombo* versions_;
  QCheckBox* readOnly_;
  QPushButton* ok_;
  std::vector<COpenProjectDialog::Row> shownRows_;
};

class CQtProjectPropertiesDialog final : public QDialog {
  Q_OBJECT

 public:
  CQtProjectPropertiesDialog(CRARemoteConnection* connection, std::int32_t userId,
                             const CReferenceKey& key, QWidget* parent = nullptr);

  int exec() override;
  void accept() override;
  const CProjectPropertiesDialog& Logic() const { return logic_; }

 private:
  void Sync();

  CProjectPropertiesDialog logic_;
  QLineEdit* name_;
  QComboBox* groups_;
  std::vector<QRadioButton*> radios_;
};

// The picture frame, painted through the raster device context.
class CPictureFrame final : public QFrame {
  Q_OBJECT

 public:
  CPictureFrame(CProjectLockedDialog& logic, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CProjectLockedDialog& logic_;
};

class CQtProjectLockedDialog final : public QDialog {
  Q_OBJECT

 public:
  CQtProjectLockedDialog(CDib* picture, const std::string& title, const std::string& holder,
                         bool okOnly, QWidget* parent = nullptr);

  void accept() override;
  const CProjectLockedDialog& Logic() const { return logic_; }

 private:
  CProjectLockedDialog logic_;
};

// The dialogs shown over the main window.
class CQtRepositoryDialogs final : public IRepositoryDialogs {
 public:
  void SetParent(QWidget* parent) { parent_ = parent; }

  bool ChooseProjectToLink(CRARemoteConnection& connection, const std::string& userName,
                           std::int32_t userId, RepositoryProjectChoice& choice) override;
  bool EditProjectProperties(CRARemoteConnection& connection, std::int32_t userId,
                             const CReferenceKey& key,
                             RepositoryPermissions& permissions) override;
  void ShowProjectLocked(CDib* picture, const std::string& title,
                         const std::string& holder) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace zarn
