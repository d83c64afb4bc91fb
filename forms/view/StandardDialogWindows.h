// The windows of the standard dialog forms: Qt's colour dialog, Qt's font dialog inside ours
// with a text colour, and our "Enter URL" and "Listing Dialog" laid out from their control
// lists; each opens over a dialog object's state and writes the user's choice back into it.
#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

#include "forms/StandardDialogs.h"

class QFontDialog;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace zarn {

class CImageList;

// "Enter URL": "URL path:" over the field, "Add Link" and "Cancel".
class CUrlDialogWindow final : public QDialog {
 public:
  CUrlDialogWindow(CUrlDialog& dialog, QWidget* parent);
  QLineEdit* Field() const { return field_; }
  void accept() override;

 private:
  CUrlDialog& dialog_;
  QLineEdit* field_;
};

// "Listing Dialog": the dialog's rows as an icon list, "OK" and "Cancel"; a double click on a
// row acts as OK.
class CListingDialogWindow final : public QDialog {
 public:
  // images: the small images of the rows; null for none.
  CListingDialogWindow(CListingDialog& dialog, const CImageList* images, QWidget* parent);
  QListWidget* List() const { return list_; }
  void accept() override;

 private:
  void OnDoubleClick(QListWidgetItem* item);

  CListingDialog& dialog_;
  QListWidget* list_;
};

// The font dialog with a text colour: Qt's font dialog, which has none, over a "Colour..."
// button that shows the colour and opens the colour dialog, then "OK" and "Cancel".
class CFontDialogWindow final : public QDialog {
 public:
  CFontDialogWindow(CFontDialog& dialog, QWidget* parent);
  QFontDialog* FontChooser() const { return fonts_; }
  QPushButton* ColourButton() const { return colourButton_; }
  void accept() override;

 private:
  void ChooseColour();
  void ShowColour();

  CFontDialog& dialog_;
  QFontDialog* fonts_;
  QPushButton* colourButton_;
  QColor colour_;
};

// The dialogs the core runs, registered at start-up.
class CQtStandardDialogs final : public IStandardDialogs {
 public:
  // The images of a list whose first instance's meta-model has none.
  using FallbackImages = std::function<const CImageList*()>;

  void SetOwner(QWidget* owner) { owner_ = owner; }
  void SetFallbackImages(FallbackImages images) { fallbackImages_ = std::move(images); }

  bool RunColour(CColourDialog& dialog) override;
  bool RunFont(CFontDialog& dialog) override;
  bool RunUrl(CUrlDialog& dialog) override;
  bool RunListing(CListingDialog& dialog) override;

 private:
  QPointer<QWidget> owner_;
  FallbackImages fallbackImages_;
};

}  // namespace zarn
