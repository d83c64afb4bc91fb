/*
 * Wraps the repository dialogs' logic objects in Qt windows that keep almost no state of their
 * own. A control's signal goes to a handler of logic_, and Sync then copies the logic's state back
 * to the controls with their signals blocked, so that the copying is not taken for user input. The
 * open-project and properties windows must be run through exec, which initialises the logic and
 * fills the controls before anything is shown; the locked-project window reads its logic once,
 * while it is built. Closing with OK passes through accept, where the logic has its say.
 * CQtRepositoryDialogs runs each window modally and copies results out only after acceptance.
 */
#include "services/ui/RepositoryDialogWindows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/qt/QtText.h"
#include "platform/qt/RasterDC.h"

namespace zarn {
namespace {

// The name must stay the bare decimal number: the properties dialog turns a radio's object name
// back into its id with toInt.
QString Id(int id) { return QString::number(id); }

// Puts combo in line with state, without notifying anyone.
void SyncCombo(QComboBox& combo, const RepositoryCombo& state) {
  // clear, addItem and setCurrentIndex can all emit currentIndexChanged, whose handlers call the
  // logic and, in the open-project dialog, Sync again. The block ends with this function.
  const QSignalBlocker block(&combo);
  // The items are compared first, so that an unchanged list is not rebuilt at each Sync. The count
  // is checked before the loop, which keeps the index into state.items in range.
  bool same = combo.count() == static_cast<int>(state.items.size());
  for (int i = 0; same && i < combo.count(); ++i) {
    const RepositoryComboItem& item = state.items[static_cast<std::size_t>(i)];
    same = combo.itemText(i) == ToQString(item.text) && combo.itemData(i).toInt() == item.data;
  }
  if (!same) {
    combo.clear();
    for (const RepositoryComboItem& item : state.items)
      combo.addItem(ToQString(item.text), item.data);
  }
  // Set even when the items are the same, as the selection can change alone. After a rebuild it is
  // needed too: Qt selects the first item added to an empty combo, so a state of -1 would
  // otherwise show item 0.
  combo.setCurrentIndex(state.selected);
}

// Order counts: the same rows in another order are different, because a row's position is what the
// logic is given when the user selects it.
bool SameRows(const std::vector<COpenProjectDialog::Row>& a,
              const std::vector<COpenProjectDialog::Row>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].owner != b[i].owner || a[i].projectId != b[i].projectId)
      return false;
  return true;
}

// The id becomes the object name only; what a click does is up to the caller's connect. The button
// has no parent until the layout holding it is installed on a widget.
QPushButton* Button(const char* text, int id) {
  auto* button = new QPushButton(text);
  button->setObjectName(Id(id));
  return button;
}

}  // namespace

void CDropDownCombo::showPopup() {
  // Emitted before the base class opens the list. The connected handler runs at once, within the
  // emit, so the items it puts into the combo are in the list that the user sees.
  emit droppingDown();
  QComboBox::showPopup();
}

// --- Open-project dialog

CQtOpenProjectDialog::CQtOpenProjectDialog(CRARemoteConnection* connection,
                                           const std::string& userName, std::int32_t userId,
                                           bool linkMode, QWidget* parent)
    : QDialog(parent),
      logic_(connection, userName, userId, linkMode),
      list_(new QTreeWidget),
      types_(new QComboBox),
      owners_(new QComboBox),
      versions_(new CDropDownCombo),
      readOnly_(new QCheckBox("Read Only Access")),
      ok_(Button("Open", 1)) {
  list_->setObjectName(Id(COpenProjectDialog::kProjectListId));
  list_->setColumnCount(2);
  list_->setHeaderLabels({"Project Name", "Project Owner"});
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setAllColumnsShowFocus(true);
  list_->setMinimumSize(360, 160);
  // Each column takes half of the list's width; a header click does nothing.
  list_->header()->setSectionResizeMode(QHeaderView::Stretch);
  list_->header()->setSectionsClickable(false);
  types_->setObjectName(Id(COpenProjectDialog::kTypeComboId));
  owners_->setObjectName(Id(COpenProjectDialog::kOwnerComboId));
  versions_->setObjectName(Id(COpenProjectDialog::kVersionComboId));
  readOnly_->setObjectName(Id(COpenProjectDialog::kReadOnlyId));
  QPushButton* cancel = Button("Cancel", 2);
  ok_->setDefault(true);

  auto* group = new QGroupBox("Available Projects");
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(list_);
  auto* filters = new QGridLayout;
  filters->addWidget(new QLabel("Show Projects of Type"), 0, 0);
  filters->addWidget(types_, 0, 1);
  filters->addWidget(new QLabel("Show Projects Owned By"), 1, 0);
  filters->addWidget(owners_, 1, 1);
  filters->addWidget(new QLabel("Version Information"), 2, 0);
  filters->addWidget(versions_, 2, 1);
  groupLayout->addLayout(filters);
  groupLayout->addWidget(readOnly_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Please Select A Project"));
  layout->addWidget(group);
  layout->addLayout(buttons);

  // accept is virtual, so this reaches the override below, and the logic can refuse to close.
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The item's position is passed as the row number, which holds because Sync adds the items in
  // the order of logic_.Rows(). An empty selection is passed as -1.
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    logic_.OnRowSelected(selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.front()));
    Sync();
  });
  // A double click takes the same way as the Open button, through the logic's check.
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
  connect(types_, &QComboBox::currentIndexChanged, this, [this](int index) {
    logic_.OnTypeSelected(index);
    Sync();
  });
  connect(owners_, &QComboBox::currentIndexChanged, this, [this](int index) {
    logic_.OnOwnerSelected(index);
    Sync();
  });
  connect(versions_, &CDropDownCombo::droppingDown, this, [this] {
    logic_.OnVersionDropDown();
    Sync();
  });
  connect(versions_, &QComboBox::currentIndexChanged, this, [this](int index) {
    logic_.OnVersionSelected(index);
    Sync();
  });
  // No Sync here: the box already shows its new state, and the other controls are left as they
  // are.
  connect(readOnly_, &QCheckBox::toggled, this,
          [this](bool checked) { logic_.OnReadOnlyToggled(checked); });
}

int CQtOpenProjectDialog::exec() {
  // Initialises before the first Sync, which would otherwise show the logic's state from before
  // its requests. Showing the window by other means than exec would skip both steps.
  logic_.OnInitDialog();
  Sync();
  return QDialog::exec();
}

void CQtOpenProjectDialog::accept() {
  // A refusal keeps the dialog open, and Sync shows whatever the logic changed while refusing.
  if (logic_.OnOk()) {
    QDialog::accept();
    return;
  }
  Sync();
}

void CQtOpenProjectDialog::Sync() {
  setWindowTitle(ToQString(logic_.Caption()));
  ok_->setText(ToQString(logic_.OkText()));
  readOnly_->setVisible(logic_.IsReadOnlyVisible());
  {
    // setChecked emits toggled on a change, which would come back to the logic as a click by the
    // user.
    const QSignalBlocker block(readOnly_);
    readOnly_->setChecked(logic_.IsReadOnlyChecked());
  }
  readOnly_->setEnabled(logic_.IsReadOnlyEnabled());
  {
    // The block covers the rebuild and the selection below. Without it, clearSelection would emit
    // itemSelectionChanged, the handler would report row -1, and the selection about to be shown
    // would be lost from the logic.
    const QSignalBlocker block(list_);
    // Selecting a row leads here while the tree is still handling the mouse press, so the items
    // are replaced only when the rows differ from those shown. shownRows_ must therefore be
    // updated along with each rebuild.
    if (!SameRows(shownRows_, logic_.Rows())) {
      list_->clear();
      for (const COpenProjectDialog::Row& row : logic_.Rows()) {
        auto* item = new QTreeWidgetItem({ToQString(row.name), ToQString(row.owner)});
        item->setData(0, Qt::UserRole, row.projectId);
        list_->addTopLevelItem(item);
      }
      shownRows_ = logic_.Rows();
    }
    list_->clearSelection();
    // topLevelItem gives null for an index out of range, so a selected row of -1 leaves nothing
    // selected.
    if (QTreeWidgetItem* item = list_->topLevelItem(logic_.SelectedRow())) {
      item->setSelected(true);
      list_->setCurrentItem(item);
    }
  }
  SyncCombo(*types_, logic_.TypeCombo());
  SyncCombo(*owners_, logic_.OwnerCombo());
  SyncCombo(*versions_, logic_.VersionCombo());
}

// --- Project properties dialog

CQtProjectPropertiesDialog::CQtProjectPropertiesDialog(CRARemoteConnection* connection,
                                                       std::int32_t userId,
                                                       const CReferenceKey& key, QWidget* parent)
    : QDialog(parent), logic_(connection, userId, key), name_(new QLineEdit),
      groups_(new QComboBox) {
  setWindowTitle("Project Properties");
  name_->setObjectName(Id(CProjectPropertiesDialog::kNameId));
  name_->setReadOnly(true);
  groups_->setObjectName(Id(CProjectPropertiesDialog::kGroupComboId));

  auto* form = new QGridLayout;
  form->addWidget(new QLabel("Project Name"), 0, 0);
  form->addWidget(name_, 0, 1);
  form->addWidget(new QLabel("Work Group"), 1, 0);
  form->addWidget(groups_, 1, 1);

  auto* access = new QGroupBox("Access Permissions");
  auto* grid = new QGridLayout(access);
  const char* columns[4] = {"None", "Read", "Read/Write", "Read/Write/Delete"};
  for (int column = 0; column < 4; ++column)
    grid->addWidget(new QLabel(columns[column]), 0, column + 1, Qt::AlignCenter);
  const char* rowNames[3] = {"Owner", "Group", "Public"};
  const int* rows[3] = {CProjectPropertiesDialog::kOwnerRow, CProjectPropertiesDialog::kGroupRow,
                        CProjectPropertiesDialog::kPublicRow};
  for (int row = 0; row < 3; ++row) {
    grid->addWidget(new QLabel(rowNames[row]), row + 1, 0);
    // Each row gets a group of its own. The radios share one parent widget, and without groups Qt
    // would treat them all as one exclusive set: choosing a right for Public would clear the one
    // for Owner.
    auto* exclusive = new QButtonGroup(this);
    for (int column = 0; column < 4; ++column) {
      const int id = rows[row][column];
      // An id of 0 marks a right that the row does not offer. Its cell stays empty, and the later
      // radios keep their places under their headings.
      if (id == 0) continue;
      auto* radio = new QRadioButton;
      radio->setObjectName(Id(id));
      exclusive->addButton(radio);
      grid->addWidget(radio, row + 1, column + 1, Qt::AlignCenter);
      // One choice toggles two radios. Going from Read to None, Read reports false, which is
      // ignored, and None reports true, which calls Check with its id. The id is captured by
      // value, as the loop variable is gone by then.
      connect(radio, &QRadioButton::toggled, this, [this, id](bool on) {
        if (on) logic_.Check(id);
      });
      radios_.push_back(radio);
    }
  }
  QPushButton* ok = Button("OK", 1);
  QPushButton* cancel = Button("Cancel", 2);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(groups_, &QComboBox::currentIndexChanged, this,
          [this](int index) { logic_.OnGroupSelected(index); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(access);
  layout->addLayout(buttons);
}

int CQtProjectPropertiesDialog::exec() {
  logic_.OnInitDialog();
  Sync();
  return QDialog::exec();
}

void CQtProjectPropertiesDialog::accept() {
  // Unlike the open-project dialog, this one closes even when the logic says no, but as rejected,
  // so EditProjectProperties returns false and leaves the caller's permissions alone.
  if (logic_.OnOk())
    QDialog::accept();
  else
    QDialog::reject();
}

void CQtProjectPropertiesDialog::Sync() {
  name_->setText(ToQString(logic_.GetProjectName()));
  SyncCombo(*groups_, logic_.GroupCombo());
  groups_->setEnabled(logic_.IsEditable());
  for (QRadioButton* radio : radios_) {
    // Blocked so that showing the logic's choice does not send it back through Check.
    const QSignalBlocker block(radio);
    radio->setChecked(logic_.IsChecked(radio->objectName().toInt()));
    radio->setEnabled(logic_.IsEditable());
  }
}

// --- Locked-project dialog

CPictureFrame::CPictureFrame(CProjectLockedDialog& logic, QWidget* parent)
    : QFrame(parent), logic_(logic) {
  setObjectName(Id(CProjectLockedDialog::kPictureId));
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setMinimumSize(96, 96);
}

void CPictureFrame::paintEvent(QPaintEvent* event) {
  // The base class draws the border first. Without an image nothing more is painted, and the label
  // placed inside the frame remains to be seen.
  QFrame::paintEvent(event);
  if (!logic_.HasImage()) return;
  const QRect area = contentsRect();
  // The picture is painted off screen, in coordinates that start at 0, and then moved inside the
  // border. With a border of one pixel, a frame of 96 by 96 has an area of 94 by 94 at (1, 1).
  QImage image(area.size(), QImage::Format_RGB32);
  // A new QImage has undefined pixels, so the window colour is laid down for the parts that the
  // picture does not cover.
  image.fill(palette().color(QPalette::Window));
  CRasterDC dc(image);
  if (!logic_.PaintPicture(dc, {0, 0, area.width(), area.height()})) return;
  QPainter(this).drawImage(area.topLeft(), image);
}

CQtProjectLockedDialog::CQtProjectLockedDialog(CDib* picture, const std::string& title,
                                               const std::string& holder, bool okOnly,
                                               QWidget* parent)
    : QDialog(parent), logic_(picture, title, holder, okOnly) {
  setWindowTitle(ToQString(logic_.Caption()));
  auto* frame = new CPictureFrame(logic_, this);
  auto* noImage = new QLabel("No Image Available", frame);
  noImage->setObjectName(Id(1036));
  noImage->setAlignment(Qt::AlignCenter);
  auto* frameLayout = new QVBoxLayout(frame);
  frameLayout->addWidget(noImage);
  noImage->setVisible(logic_.IsNoImageVisible());

  auto* holderText = new QLabel(ToQString(logic_.Holder()));
  holderText->setObjectName(Id(CProjectLockedDialog::kHolderId));
  // QLabel guesses the format by default; as plain text, a holder's name with angle brackets
  // appears as it is written.
  holderText->setTextFormat(Qt::PlainText);
  auto* question = new QLabel("Open In Read-Only Mode ?");
  question->setObjectName(Id(1034));
  auto* unable = new QLabel("Unable To Lock For Edit");
  unable->setObjectName(Id(1035));
  question->setVisible(logic_.IsChoiceVisible());
  unable->setVisible(logic_.IsUnableToLockVisible());

  // One button serves both forms of the dialog: the logic supplies its text, and No is hidden when
  // there is no choice to make.
  QPushButton* yes = Button(logic_.YesText(), 1);
  QPushButton* no = Button("No", 2);
  yes->setDefault(true);
  no->setVisible(logic_.IsChoiceVisible());
  connect(yes, &QPushButton::clicked, this, &QDialog::accept);
  connect(no, &QPushButton::clicked, this, &QDialog::reject);

  auto* text = new QVBoxLayout;
  text->addWidget(new QLabel("Project Is Currently Locked By:"));
  text->addWidget(holderText);
  text->addStretch();
  text->addWidget(unable);
  text->addWidget(question);
  auto* top = new QHBoxLayout;
  top->addWidget(frame);
  top->addLayout(text);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(yes);
  buttons->addWidget(no);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
}

void CQtProjectLockedDialog::accept() {
  // The logic is told before the window closes, and it cannot keep the dialog open.
  logic_.OnOk();
  QDialog::accept();
}

// --- The client's dialogs

bool CQtRepositoryDialogs::ChooseProjectToLink(CRARemoteConnection& connection,
                                               const std::string& userName, std::int32_t userId,
                                               RepositoryProjectChoice& choice) {
  CQtOpenProjectDialog dialog(&connection, userName, userId, true, parent_);
  // On cancel, choice keeps what the caller put in it. After acceptance, the values must be copied
  // out here, as the logic ends with the dialog on return.
  if (dialog.exec() != QDialog::Accepted) return false;
  const COpenProjectDialog& logic = dialog.Logic();
  choice.projectId = logic.GetProjectId();
  choice.name = logic.GetProjectName();
  choice.projectType = logic.GetProjectType();
  choice.rootTypeName = logic.GetRootTypeName();
  choice.versionId = logic.GetVersionId();
  choice.edit = logic.IsEdit();
  choice.chosen = logic.IsChosen();
  return true;
}

bool CQtRepositoryDialogs::EditProjectProperties(CRARemoteConnection& connection,
                                                 std::int32_t userId, const CReferenceKey& key,
                                                 RepositoryPermissions& permissions) {
  CQtProjectPropertiesDialog dialog(&connection, userId, key, parent_);
  if (dialog.exec() != QDialog::Accepted) return false;
  const CProjectPropertiesDialog& logic = dialog.Logic();
  permissions.groupId = logic.GetGroupId();
  permissions.ownerPermissions = logic.GetOwnerPermissions();
  permissions.groupPermissions = logic.GetGroupPermissions();
  permissions.publicPermissions = logic.GetPublicPermissions();
  return true;
}

void CQtRepositoryDialogs::ShowProjectLocked(CDib* picture, const std::string& title,
                                             const std::string& holder) {
  // The okOnly argument is true, so this is a notice: the result of exec is not used, and nothing
  // goes back to the caller.
  CQtProjectLockedDialog dialog(picture, title, holder, true, parent_);
  dialog.exec();
}

}  // namespace zarn
