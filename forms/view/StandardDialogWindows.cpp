/*
 * Runs the standard dialogs as modal Qt windows over state objects supplied by the caller. A
 * window fills its controls from the state object in its constructor and writes back in accept(),
 * so cancelling leaves that object unchanged. The OK button, the Enter key and a double click on a
 * list row all lead to accept(). CQtStandardDialogs builds a window on the stack for a single run
 * and returns true when it was accepted; for the colour dialog, which is Qt's own class, it does
 * the writing back itself.
 */
#include "forms/view/StandardDialogWindows.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/ui/IconMenuDrawing.h"
#include "model/Instance.h"
#include "platform/ScreenScale.h"
#include "platform/qt/QtColour.h"
#include "platform/qt/QtFonts.h"
#include "platform/qt/QtText.h"

namespace zarn {
namespace {

constexpr int kBoldWeight = 700;
constexpr const char* kColourText = "Colour...";
constexpr int kNormalWeight = 400;

// The row of "OK"-like and "Cancel" buttons under a dialog's controls.
QHBoxLayout* ButtonRow(QDialog& dialog, const char* okText, const char* cancelText) {
  auto* row = new QHBoxLayout;
  // The stretch takes the spare width and so pushes both buttons to the right.
  row->addStretch();
  auto* ok = new QPushButton(ToQString(okText), &dialog);
  auto* cancel = new QPushButton(ToQString(cancelText), &dialog);
  ok->setDefault(true);
  // accept is virtual, so the click reaches the window's own override, which stores the choice
  // before closing.
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

int PixelsPerInch() {
  const int pixelsPerInch = GetScreenScale().pixelsPerInchY;
  // The 96 stands in for a missing scale and keeps the divisions in FromQFont away from zero.
  return pixelsPerInch > 0 ? pixelsPerInch : 96;
}

// The chosen font back into the dialog's state; a face shown by a stand-in keeps its own name.
void FromQFont(const QFont& chosen, CFontDialog& dialog) {
  LOGFONT& font = dialog.Font();
  // Qt gives a point size of -1 for a font sized in pixels, which is then converted: 16 pixels at
  // 96 per inch are 16 * 72 / 96 = 12 points.
  const double points =
      chosen.pointSizeF() > 0 ? chosen.pointSizeF() : chosen.pixelSize() * 72.0 / PixelsPerInch();
  // A negative lfHeight means character height rather than cell height in a LOGFONT. At 96 pixels
  // per inch, 12 points give -16.
  font.lfHeight = -static_cast<int>(std::lround(points * PixelsPerInch() / 72.0));
  // Weights are reduced to two values: Qt calls anything above medium bold, so a demi-bold choice
  // comes back as 700 and a medium one as 400.
  font.lfWeight = chosen.bold() ? kBoldWeight : kNormalWeight;
  font.lfItalic = chosen.italic() ? 1 : 0;
  font.lfUnderline = chosen.underline() ? 1 : 0;
  font.lfStrikeOut = chosen.strikeOut() ? 1 : 0;
  if (chosen.family() != ScreenFontFamily(font.lfFaceName))
    SetFaceName(font, FromQString(chosen.family()));
  // The size is kept in tenths of a point, so 10.5 points are stored as 105.
  dialog.SetSize(static_cast<int>(std::lround(points * 10)));
}

}  // namespace

// --- Enter URL ------------------------------------------------------------------------------

CUrlDialogWindow::CUrlDialogWindow(CUrlDialog& dialog, QWidget* parent)
    : QDialog(parent), dialog_(dialog), field_(new QLineEdit(this)) {
  setWindowTitle(ToQString(CUrlDialog::kCaption));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(ToQString(CUrlDialog::kLabel), this);
  label->setBuddy(field_);
  layout->addWidget(label);
  field_->setObjectName("url");
  field_->setMinimumWidth(320);
  field_->setText(ToQString(dialog.GetUrl()));
  layout->addWidget(field_);
  layout->addLayout(ButtonRow(*this, CUrlDialog::kOkText, CUrlDialog::kCancelText));
}

void CUrlDialogWindow::accept() {
  // The text is stored as typed, without trimming or checking; an empty field stores an empty
  // address.
  dialog_.SetUrl(FromQString(field_->text()));
  QDialog::accept();
}

// --- Listing Dialog -------------------------------------------------------------------------

CListingDialogWindow::CListingDialogWindow(CListingDialog& dialog, const CImageList* images,
                                           QWidget* parent)
    : QDialog(parent), dialog_(dialog), list_(new QListWidget(this)) {
  setWindowTitle(ToQString(dialog.GetTitle().empty() ? CListingDialog::kCaption
                                                     : dialog.GetTitle()));
  auto* layout = new QVBoxLayout(this);
  list_->setObjectName("list");
  list_->setViewMode(QListView::ListMode);
  list_->setIconSize(QSize(16, 16));
  list_->setMinimumSize(280, 200);
  // Rows are added in the order of GetItems and not sorted, so a list row number is also the index
  // of its item, which accept relies on.
  for (const CListingDialog::Item& row : dialog.GetItems()) {
    auto* item = new QListWidgetItem(ToQString(row.text), list_);
    if (images != nullptr) {
      const QImage image = ImageListImage(*images, row.image);
      // A row whose image cannot be had keeps its text and goes without an icon.
      if (!image.isNull()) item->setIcon(QIcon(QPixmap::fromImage(image)));
    }
  }
  connect(list_, &QListWidget::itemDoubleClicked, this, &CListingDialogWindow::OnDoubleClick);
  layout->addWidget(list_);
  layout->addLayout(ButtonRow(*this, "OK", "Cancel"));
}

void CListingDialogWindow::OnDoubleClick(QListWidgetItem* item) {
  // A double click that leaves the row unselected, as Ctrl can, does not accept, since accept
  // would then store no selection.
  if (item != nullptr && item->isSelected()) accept();
}

void CListingDialogWindow::accept() {
  const QList<QListWidgetItem*> selected = list_->selectedItems();
  // OK with nothing selected still accepts the dialog, with -1 as the selection; callers have to
  // expect that.
  dialog_.SetSelection(selected.isEmpty() ? -1 : list_->row(selected.front()));
  QDialog::accept();
}

// --- Font and colour ------------------------------------------------------------------------

CFontDialogWindow::CFontDialogWindow(CFontDialog& dialog, QWidget* parent)
    : QDialog(parent),
      dialog_(dialog),
      fonts_(new QFontDialog(LogFontToQFont(dialog.Font()), this)),
      colourButton_(new QPushButton(ToQString(kColourText), this)),
      colour_(ToQColor(dialog.GetColor())) {
  setWindowTitle(fonts_->windowTitle());
  auto* layout = new QVBoxLayout(this);
  // Qt's dialog as a part of this one, its own buttons left out.
  fonts_->setWindowFlags(Qt::Widget);
  // A native font dialog would open as a window of its own and could not sit in this layout.
  fonts_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
  fonts_->setSizeGripEnabled(false);
  // Escape in its fields ends its own run: it ends this window's.
  connect(fonts_, &QDialog::rejected, this, &QDialog::reject);
  // Enter inside the font chooser may end its own run, which would leave this window open with an
  // empty space; accepting here closes both with the choice stored.
  connect(fonts_, &QDialog::accepted, this, &CFontDialogWindow::accept);
  layout->addWidget(fonts_);
  auto* colourRow = new QHBoxLayout;
  colourButton_->setObjectName("colour");
  connect(colourButton_, &QPushButton::clicked, this, &CFontDialogWindow::ChooseColour);
  colourRow->addWidget(colourButton_);
  colourRow->addStretch();
  layout->addLayout(colourRow);
  layout->addLayout(ButtonRow(*this, "OK", "Cancel"));
  ShowColour();
}

void CFontDialogWindow::ChooseColour() {
  QColorDialog window(colour_, this);
  // Cancelling keeps the earlier colour. A new one stays in colour_ until accept, so cancelling
  // the font window drops it as well.
  if (window.exec() != QDialog::Accepted) return;
  colour_ = window.selectedColor();
  ShowColour();
}

// The button's swatch is the colour chosen so far.
void CFontDialogWindow::ShowColour() {
  QPixmap swatch(24, 12);
  swatch.fill(colour_);
  colourButton_->setIcon(QIcon(swatch));
  // The icon size is set to the swatch's 24 by 12, as the style's default size could shrink it.
  colourButton_->setIconSize(swatch.size());
}

void CFontDialogWindow::accept() {
  FromQFont(fonts_->currentFont(), dialog_);
  dialog_.SetColor(ToColourRef(colour_));
  QDialog::accept();
}

// --- The registered dialogs -----------------------------------------------------------------

bool CQtStandardDialogs::RunColour(CColourDialog& dialog) {
  // owner_ turns null when the owner widget is destroyed; the dialog then opens without a parent.
  QColorDialog window(ToQColor(dialog.GetColor()), owner_.data());
  if (window.exec() != QDialog::Accepted) return false;
  dialog.SetColor(ToColourRef(window.selectedColor()));
  return true;
}

bool CQtStandardDialogs::RunFont(CFontDialog& dialog) {
  CFontDialogWindow window(dialog, owner_.data());
  return window.exec() == QDialog::Accepted;
}

bool CQtStandardDialogs::RunUrl(CUrlDialog& dialog) {
  CUrlDialogWindow window(dialog, owner_.data());
  return window.exec() == QDialog::Accepted;
}

bool CQtStandardDialogs::RunListing(CListingDialog& dialog) {
  // The first instance's meta-model's images, else the program's own.
  const CImageList* images = nullptr;
  const auto& rows = dialog.GetItems();
  // The first row alone decides the images for the whole list, and its instance pointer is checked
  // before it is dereferenced.
  if (!rows.empty() && CInstance::IsValidPointer(rows.front().instance))
    images = MetaModelImages(*rows.front().instance);
  // Also reached when the meta-model has no images. With no fallback registered, images stays null
  // and the rows show text alone.
  if (images == nullptr && fallbackImages_) images = fallbackImages_();
  CListingDialogWindow window(dialog, images, owner_.data());
  return window.exec() == QDialog::Accepted;
}

}  // namespace zarn
