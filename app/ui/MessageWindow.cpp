/*
 * A dock window shows the lines held by its CMessageLines in a list view. The lines call the
 * window back as their view, and it passes appends, changes and clearing to MessageLinesModel,
 * which notifies the list. Caret moves take a separate path through a zero timer, and a double
 * click goes back to the lines to run an action.
 */
#include "app/ui/MessageWindow.h"

#include <QAbstractListModel>
#include <QListView>
#include <QTimer>

#include "platform/qt/QtFonts.h"
#include "platform/qt/QtText.h"

namespace zarn {

// The lines as a list model of uniform rows. It counts the rows it has announced, so that the
// views see the count change only inside the insert and reset notifications.
class MessageLinesModel final : public QAbstractListModel {
 public:
  explicit MessageLinesModel(const CMessageLines& lines) : lines_(lines) {}

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : shownRows_;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || index.row() >= shownRows_) return {};
    const CMessageLines::Line* line = lines_.GetLine(index.row());
    return line ? QVariant(ToQString(line->text)) : QVariant();
  }

  // Announces all rows from the known count up to index: with 3 rows shown, index 3 inserts row 3
  // and makes the count 4. The count has to change between the begin and end calls, as Qt
  // requires.
  void Appended(int index) {
    beginInsertRows({}, shownRows_, index);
    shownRows_ = index + 1;
    endInsertRows();
  }

  void Changed(int index) {
    const QModelIndex changed = this->index(index);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
  }

  void Cleared() {
    beginResetModel();
    shownRows_ = 0;
    endResetModel();
  }

 private:
  const CMessageLines& lines_;
  int shownRows_ = 0;
};

CMessageWindow::CMessageWindow(QWidget* parent)
    : QDockWidget(QStringLiteral("Message Window"), parent),
      model_(std::make_unique<MessageLinesModel>(lines_)),
      list_(new QListView(this)) {
  setObjectName(QStringLiteral("MessageWindow"));
  list_->setObjectName(QString::number(kListId));
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setFont(PointFont("Courier New", 9));
  list_->setModel(model_.get());
  connect(list_, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& index) { lines_.RunLineAction(index.row()); });
  setWidget(list_);
  // Registered last, when the model and list that the callbacks use are set up; the destructor
  // withdraws it first for the same reason.
  lines_.SetView(this);
}

CMessageWindow::~CMessageWindow() {
  lines_.SetView(nullptr);
  // The list goes before the model it shows.
  delete list_;
}

void CMessageWindow::LineAppended(int index) { model_->Appended(index); }

void CMessageWindow::LineChanged(int index) { model_->Changed(index); }

void CMessageWindow::LinesCleared() { model_->Cleared(); }

// The index is ignored because ShowCaret asks the lines for the caret when the timer fires, so a
// burst ends at the latest position.
void CMessageWindow::CaretMoved(int) {
  if (caretPending_) return;
  caretPending_ = true;
  QTimer::singleShot(0, this, &CMessageWindow::ShowCaret);
}

// The caret may be negative by now, and then there is nothing to scroll to. NoUpdate moves the
// current row without changing the user's selection.
void CMessageWindow::ShowCaret() {
  caretPending_ = false;
  const int caret = lines_.GetCaret();
  if (caret < 0) return;
  const QModelIndex index = model_->index(caret);
  list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  list_->scrollTo(index);
}

}  // namespace zarn
