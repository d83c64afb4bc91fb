/*
 * Builds the rescale dialog's widgets and passes events between them and selection_, which keeps
 * the sizes and decides what the fields show. Typed text goes from an axis edit through AxisEdited
 * to selection_, and selection_ writes fields back through SetFieldText; updating_ keeps those
 * writes from coming round again as typing. Focus leaving an axis edit reaches selection_ through
 * eventFilter until done sets finishing_. The edits must exist before selection_ is given the
 * dialog and asked to show its fields.
 */
#include "diagram/view/RescaleDialog.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/UserInterface.h"
#include "platform/qt/QtText.h"

namespace zarn {
namespace {

// What an axis edit holds: "200.00", the widest size in centimetres, fits.
constexpr int kEditCharacters = 6;

QLineEdit* SizeEdit(int id, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  // The decimal id serves as the object name, so a widget can be looked up by the same number that
  // SetFieldText takes.
  edit->setObjectName(QString::number(id));
  const QFontMetrics metrics(edit->font());
  // Room for eight zeros, two more than the six characters an axis edit accepts, so a full value
  // is not tight against the frame.
  edit->setMinimumWidth(metrics.horizontalAdvance(QString(kEditCharacters + 2, QLatin1Char('0'))));
  return edit;
}

void AxisRows(QGroupBox* group, QLineEdit* x_axis, QLineEdit* y_axis) {
  auto* rows = new QFormLayout(group);
  rows->addRow(QStringLiteral("X-Axis"), x_axis);
  rows->addRow(QStringLiteral("Y-Axis"), y_axis);
}

}  // namespace

CRescaleDialog::CRescaleDialog(std::uint32_t current_width, std::uint32_t current_height,
                               std::uint32_t page_width, std::uint32_t page_height,
                               QWidget* parent)
    : QDialog(parent), selection_(current_width, current_height, page_width, page_height) {
  setObjectName(QString::number(kRescaleDialogId));
  setWindowTitle(QStringLiteral("Rescale Selection"));
  auto* sizes = new QHBoxLayout;
  sizes->addWidget(CreateScaleAmount());
  sizes->addWidget(CreateCurrentSize());
  auto* left = new QVBoxLayout;
  left->addLayout(sizes);
  left->addWidget(CreateUnits());
  auto* whole = new QHBoxLayout(this);
  whole->addLayout(left);
  whole->addWidget(CreateButtons(), 0, Qt::AlignTop);
  // The dialog keeps to its layout's size hint and the user cannot resize it.
  whole->setSizeConstraint(QLayout::SetFixedSize);

  // Comes after the Create calls because SetFieldText writes through the edit pointers, which are
  // null until then.
  selection_.SetFields(this);
  selection_.ShowFields();
  // As a dialog's first edit receives the focus: its whole text, so that typing replaces it.
  x_axis_->setFocus();
  x_axis_->selectAll();
}

QWidget* CRescaleDialog::CreateScaleAmount() {
  auto* group = new QGroupBox(QStringLiteral("Scale Amount"), this);
  x_axis_ = SizeEdit(kRescaleXAxisId, group);
  y_axis_ = SizeEdit(kRescaleYAxisId, group);
  AxisRows(group, x_axis_, y_axis_);
  for (auto axis : {CRescaleSelection::kWidth, CRescaleSelection::kHeight}) {
    QLineEdit* edit = AxisEdit(axis);
    // The limit also cuts text set from code: "1000.00" would end up as "1000.0".
    edit->setMaxLength(kEditCharacters);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, [this, axis] { AxisEdited(axis); });
  }
  return group;
}

QWidget* CRescaleDialog::CreateCurrentSize() {
  auto* group = new QGroupBox(QStringLiteral("Current Size"), this);
  current_width_ = SizeEdit(kRescaleCurrentWidthId, group);
  current_height_ = SizeEdit(kRescaleCurrentHeightId, group);
  // Shown for reference, on the dialog's own colour so that they do not look typed into.
  for (QLineEdit* edit : {current_width_, current_height_}) {
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
  }
  AxisRows(group, current_width_, current_height_);
  return group;
}

QWidget* CRescaleDialog::CreateUnits() {
  auto* group = new QGroupBox(QStringLiteral("Units"), this);
  cm_ = new QRadioButton(QStringLiteral("cm"), group);
  cm_->setObjectName(QString::number(kRescaleCmId));
  pages_ = new QRadioButton(QStringLiteral("Pages"), group);
  pages_->setObjectName(QString::number(kRescalePagesId));
  // selection_ is built in the initializer list, so it can already answer here although it has no
  // fields yet.
  pages_->setEnabled(selection_.PagesAvailable());
  (selection_.InPages() ? pages_ : cm_)->setChecked(true);
  auto* row = new QHBoxLayout(group);
  row->addWidget(cm_);
  row->addWidget(pages_);
  row->addStretch();
  // clicked follows the user's action and not setChecked, so the initial choice above triggers no
  // SetUnit. Both buttons read pages_, whose state is already updated when the signal arrives.
  for (QRadioButton* button : {cm_, pages_})
    connect(button, &QRadioButton::clicked, this, [this] { selection_.SetUnit(pages_->isChecked()); });
  return group;
}

QWidget* CRescaleDialog::CreateButtons() {
  auto* buttons = new QWidget(this);
  auto* ok = new QPushButton(QStringLiteral("OK"), buttons);
  ok->setObjectName(QString::number(IDOK));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), buttons);
  cancel->setObjectName(QString::number(IDCANCEL));
  auto* column = new QVBoxLayout(buttons);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(ok);
  column->addWidget(cancel);
  connect(ok, &QPushButton::clicked, this, &CRescaleDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &CRescaleDialog::reject);
  return buttons;
}

void CRescaleDialog::accept() {
  // When selection_ refuses, nothing is closed and the user can correct the sizes. Otherwise
  // QDialog::accept goes on to done.
  if (selection_.Accept()) QDialog::accept();
}

void CRescaleDialog::done(int result) {
  // Must precede QDialog::done: hiding the dialog takes the focus from the edit, and eventFilter
  // would otherwise call AxisLeft after the sizes were accepted. Reject passes through here as
  // well.
  finishing_ = true;
  QDialog::done(result);
}

void CRescaleDialog::showEvent(QShowEvent* event) {
  // A dialog object shown a second time needs its focus handling back.
  finishing_ = false;
  QDialog::showEvent(event);
}

bool CRescaleDialog::eventFilter(QObject* watched, QEvent* event) {
  // A context menu of the edit takes no focus from the dialog's point of view.
  if (event->type() == QEvent::FocusOut && !finishing_ &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
    if (watched == x_axis_) selection_.AxisLeft(CRescaleSelection::kWidth);
    if (watched == y_axis_) selection_.AxisLeft(CRescaleSelection::kHeight);
  }
  // The event is only observed, so the edit still gets its own FocusOut handling.
  return QDialog::eventFilter(watched, event);
}

void CRescaleDialog::SetFieldText(int id, const std::string& text) {
  QLineEdit* edit = id == kRescaleXAxisId        ? x_axis_
                    : id == kRescaleYAxisId      ? y_axis_
                    : id == kRescaleCurrentWidthId ? current_width_
                                                   : current_height_;
  // setText emits textChanged before it returns, so AxisEdited runs while the flag is set and
  // leaves at once. The earlier value is restored rather than false, so that a nested write does
  // not end the outer one's protection.
  const bool was_updating = updating_;
  updating_ = true;
  edit->setText(ToQString(text));
  updating_ = was_updating;
}

void CRescaleDialog::AxisEdited(CRescaleSelection::Axis axis) {
  if (updating_) return;
  QLineEdit* edit = AxisEdit(axis);
  selection_.AxisTextChanged(axis, FromQString(edit->text()));
  // QLineEdit keeps the caret in view as it moves.
  edit->end(false);
}

QLineEdit* CRescaleDialog::AxisEdit(CRescaleSelection::Axis axis) const {
  return axis == CRescaleSelection::kWidth ? x_axis_ : y_axis_;
}

}  // namespace zarn
