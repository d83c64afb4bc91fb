// CNewProjectDialog (207, "Create New Project"): the meta-models of the meta-model folder in a
// combo box; with fewer than two to choose from it presses OK itself.
#pragma once

#include <QDialog>
#include <string>

class QComboBox;

namespace zarn {

class CNewProjectDialog final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kComboId = 1017;

  CNewProjectDialog(const std::string& metaModelsFolder, QWidget* parent = nullptr);

  // Shows the dialog unless it pressed OK itself; Accepted or Rejected.
  int exec() override;
  // The selected meta-model's name on OK; "" when nothing was selected.
  const std::string& Choice() const { return choice_; }
  QComboBox* Combo() const { return combo_; }

  void accept() override;

 private:
  QComboBox* combo_;
  std::string choice_;
};

}  // namespace zarn
