// CRescaleDialog: the modal dialog "Rescale Selection" over a CRescaleSelection. The new size is
// typed in "Scale Amount", the selection's size shows in "Current Size", the unit is chosen in
// "Units"; after OK the caller reads the new size.
#pragma once

#include <QDialog>
#include <cstdint>

#include "diagram/RescaleSelection.h"

class QLineEdit;
class QRadioButton;

namespace zarn {

class CRescaleDialog final : public QDialog, private IRescaleFields {
  Q_OBJECT

 public:
  CRescaleDialog(std::uint32_t current_width, std::uint32_t current_height,
                 std::uint32_t page_width, std::uint32_t page_height, QWidget* parent = nullptr);

  std::uint32_t NewWidth() const { return selection_.NewWidth(); }
  std::uint32_t NewHeight() const { return selection_.NewHeight(); }

  // OK closes only when both new sizes are above 0.
  void accept() override;
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void SetFieldText(int id, const std::string& text) override;
  void AxisEdited(CRescaleSelection::Axis axis);
  QLineEdit* AxisEdit(CRescaleSelection::Axis axis) const;
  QWidget* CreateScaleAmount();
  QWidget* CreateCurrentSize();
  QWidget* CreateUnits();
  QWidget* CreateButtons();

  CRescaleSelection selection_;
  QLineEdit* x_axis_ = nullptr;
  QLineEdit* y_axis_ = nullptr;
  QLineEdit* current_width_ = nullptr;
  QLineEdit* current_height_ = nullptr;
  QRadioButton* cm_ = nullptr;
  QRadioButton* pages_ = nullptr;
  // Set while the dialog writes an edit: Qt reports those texts as changes too.
  bool updating_ = false;
  // Set once OK or Cancel closes the dialog: losing the focus then re-derives nothing, so the
  // size that OK accepted is the one the caller reads.
  bool finishing_ = false;
};

}  // namespace zarn
