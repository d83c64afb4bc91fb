/*
 * Asks the user for an ODBC data source or a driver with a database file, plus a login, and turns
 * the answer into a connection string. The prompt builds a dialog from the current lists and the
 * previous choice, runs it, and on acceptance keeps the new choice and takes the string. Inside
 * the dialog, the signals for mode, row and file text all end in UpdateState, which derives the
 * enabled controls, the messages and the OK button from the widgets. The password is left out of
 * the remembered choice, and the temporary copies made while building the string are wiped.
 */
#include "services/ui/DataSourceDialog.h"

#include <string.h>

#include <QApplication>
#include <QByteArray>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/OpenFileDialog.h"
#include "platform/UserInterface.h"
#include "platform/qt/QtText.h"

namespace zarn {
namespace {

// A label and its pattern separated by a bar, with a double bar ending the list.
constexpr const char* kDatabaseFilter = "All Files (*.*)|*.*||";

// A driver's name inside braces, which the connection string needs for names with blanks.
std::string BracedName(const std::string& name) {
  std::string braced = "{";
  for (char c : name) {
    braced += c;
    // A closing brace inside the name is doubled so that it does not end the value early: a}b
    // becomes {a}}b}.
    if (c == '}') braced += '}';
  }
  return braced + "}";
}

// Compares the name stored with the item, not the visible text, which for a source may have a
// description added. The first match wins, and without a match the selection stays as it is.
void SelectNamed(QListWidget& list, const std::string& name) {
  for (int row = 0; row < list.count(); ++row) {
    if (list.item(row)->data(Qt::UserRole).toString() == ToQString(name)) {
      list.setCurrentRow(row);
      return;
    }
  }
}

// Gives an empty name when no row is current.
std::string SelectedName(const QListWidget& list) {
  const QListWidgetItem* item = list.currentItem();
  return item ? FromQString(item->data(Qt::UserRole).toString()) : std::string();
}

}  // namespace

CDataSourceDialog::CDataSourceDialog(const std::vector<OdbcSourceEntry>& sources,
                                     const std::vector<OdbcSourceEntry>& drivers,
                                     const DataSourceChoice& last, bool loginRefused,
                                     const std::string& refusal, QWidget* parent)
    : QDialog(parent), sourceEntries_(sources), driverEntries_(drivers) {
  setWindowTitle(tr("Select Data Source"));
  auto* layout = new QVBoxLayout(this);
  if (loginRefused) {
    QString text = tr("The data source refused the login. Check the user name and password.");
    if (!refusal.empty()) text += "\n" + ToQString(refusal);
    auto* refused = new QLabel(text, this);
    refused->setObjectName("loginRefused");
    refused->setWordWrap(true);
    layout->addWidget(refused);
  }

  sourceMode_ = new QRadioButton(tr("&Data source"), this);
  sources_ = new QListWidget(this);
  sources_->setObjectName("sources");
  // Items are added in the order of the entries because ShowSettings uses the row number as an
  // index into them. Sorting or filtering the list would show another entry's attributes.
  for (const OdbcSourceEntry& source : sources) {
    const QString text = source.description.empty()
                             ? ToQString(source.name)
                             : ToQString(source.name) + " (" + ToQString(source.description) +
                                   ")";
    auto* item = new QListWidgetItem(text, sources_);
    item->setData(Qt::UserRole, ToQString(source.name));
  }
  layout->addWidget(sourceMode_);
  layout->addWidget(sources_);

  driverMode_ = new QRadioButton(tr("D&river"), this);
  drivers_ = new QListWidget(this);
  drivers_->setObjectName("drivers");
  for (const OdbcSourceEntry& driver : drivers) {
    auto* item = new QListWidgetItem(ToQString(driver.name), drivers_);
    item->setData(Qt::UserRole, ToQString(driver.name));
  }
  attributes_ = new QLabel(this);
  attributes_->setObjectName("driverAttributes");
  attributes_->setWordWrap(true);
  database_ = new QLineEdit(this);
  database_->setObjectName("database");
  browse_ = new QPushButton(tr("&Browse..."), this);
  auto* fileRow = new QHBoxLayout;
  auto* fileLabel = new QLabel(tr("Database &file:"), this);
  fileLabel->setBuddy(database_);
  fileRow->addWidget(fileLabel);
  fileRow->addWidget(database_, 1);
  fileRow->addWidget(browse_);
  databaseProblem_ = new QLabel(this);
  databaseProblem_->setObjectName("databaseProblem");
  databaseProblem_->setWordWrap(true);
  databaseProblem_->hide();
  layout->addWidget(driverMode_);
  layout->addWidget(drivers_);
  layout->addWidget(attributes_);
  layout->addLayout(fileRow);
  layout->addWidget(databaseProblem_);

  auto* login = new QFormLayout;
  user_ = new QLineEdit(this);
  user_->setObjectName("user");
  password_ = new QLineEdit(this);
  password_->setObjectName("password");
  password_->setEchoMode(QLineEdit::Password);
  login->addRow(tr("&User name:"), user_);
  login->addRow(tr("&Password:"), password_);
  layout->addLayout(login);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(browse_, &QPushButton::clicked, this, &CDataSourceDialog::ChooseDatabaseFile);
  // One connection covers both buttons: radio buttons with the same parent exclude each other, so
  // switching to or from driver mode toggles this one too.
  connect(sourceMode_, &QRadioButton::toggled, this, &CDataSourceDialog::UpdateState);
  connect(database_, &QLineEdit::textChanged, this, &CDataSourceDialog::UpdateState);
  // Picking a row also switches to that list's mode. UpdateState is called as well because
  // setChecked emits nothing when the button is already checked, as when moving between two rows
  // of the same list.
  connect(sources_, &QListWidget::currentRowChanged, this, [this] {
    if (sources_->currentItem()) sourceMode_->setChecked(true);
    UpdateState();
  });
  connect(drivers_, &QListWidget::currentRowChanged, this, [this] {
    if (drivers_->currentItem()) driverMode_->setChecked(true);
    UpdateState();
  });

  (last.useDriver || sources.empty() ? driverMode_ : sourceMode_)->setChecked(true);
  // With no sources and no remembered driver, driver mode is on while this searches the empty
  // source list, so no row gets selected and OK stays disabled until the user picks one.
  SelectNamed(last.useDriver ? *drivers_ : *sources_, last.source);
  database_->setText(ToQString(last.database));
  user_->setText(ToQString(last.user));
  if (loginRefused) password_->setFocus();
  // Needed even though the signals are connected: checking the driver button first does not toggle
  // the source button, and setting an unchanged text emits nothing.
  UpdateState();
  resize(420, 520);
}

CDataSourceDialog::~CDataSourceDialog() {
  // The typed password goes with the dialog.
  password_->clear();
}

// Leaves out the password, so the copy the prompt keeps between dialogs does not hold it. The
// database text is returned in source mode too, which preserves it for the next dialog.
DataSourceChoice CDataSourceDialog::Choice() const {
  DataSourceChoice choice;
  choice.useDriver = driverMode_->isChecked();
  choice.source = SelectedName(choice.useDriver ? *drivers_ : *sources_);
  choice.database = FromQString(database_->text());
  choice.user = FromQString(user_->text());
  return choice;
}

// A driver named My Driver gives DRIVER={My Driver}, followed by the database if one is entered; a
// source gives DSN= and ignores the database text. An empty user or password adds no attribute.
std::string CDataSourceDialog::ConnectionString() const {
  const DataSourceChoice choice = Choice();
  std::string head;
  if (choice.useDriver) {
    head = "DRIVER=" + BracedName(choice.source);
    if (!choice.database.empty()) head += ";Database=" + OdbcDatabaseValue(choice.database);
  } else {
    head = "DSN=" + OdbcAttributeValue(choice.source);
  }
  if (!choice.user.empty()) head += ";UID=" + OdbcAttributeValue(choice.user);
  // The password's bytes are copied once, into a text with room for all, and both are wiped.
  QByteArray typed = password_->text().toUtf8();
  std::string password(typed.constData(), static_cast<std::size_t>(typed.size()));
  // Unlike memset on a buffer that is not read again, explicit_bzero is not optimised away.
  explicit_bzero(typed.data(), static_cast<std::size_t>(typed.size()));
  std::string text;
  // Room for two places per password byte is reserved before the password goes in, because a
  // reallocation would free a buffer still holding part of it. A head of 20 and a password of 8
  // reserve 20 + 6 + 16 + 2 = 44.
  text.reserve(head.size() + 6 + 2 * password.size() + 2);
  text += head;
  if (!password.empty()) {
    text += ";PWD=";
    AppendOdbcAttributeValue(text, password);
  }
  WipeText(password);
  return text;
}

void CDataSourceDialog::ChooseDatabaseFile() {
  std::string chosen;
  OpenFileRequest request;
  request.filter = kDatabaseFilter;
  // Cancelling the file dialog leaves the mode and the database text unchanged.
  if (!OpenFileDialog().Run(request, chosen)) return;
  database_->setText(ToQString(chosen));
  driverMode_->setChecked(true);
  UpdateState();
}

void CDataSourceDialog::ShowSettings() {
  const bool driver = driverMode_->isChecked();
  const std::vector<OdbcSourceEntry>& entries = driver ? driverEntries_ : sourceEntries_;
  const int row = (driver ? drivers_ : sources_)->currentRow();
  QStringList lines;
  // The row is -1 when nothing is selected, and the label is then emptied.
  if (row >= 0 && row < static_cast<int>(entries.size())) {
    for (const std::string& attribute : entries[row].attributes) lines << ToQString(attribute);
  }
  attributes_->setText(lines.join('\n'));
}

// Changes only labels, visibility and enabled states, none of which emits a signal connected here,
// so it does not call itself again.
void CDataSourceDialog::UpdateState() {
  const bool driver = driverMode_->isChecked();
  database_->setEnabled(driver);
  browse_->setEnabled(driver);
  ShowSettings();
  // The file text is checked only in driver mode. An unusable text left in the disabled field must
  // not block OK for a data source, whose string does not contain it.
  const std::string problem =
      driver ? OdbcDatabaseValueProblem(FromQString(database_->text())) : std::string();
  databaseProblem_->setText(ToQString(problem));
  databaseProblem_->setVisible(!problem.empty());
  const QListWidget& list = driver ? *drivers_ : *sources_;
  if (ok_) ok_->setEnabled(list.currentItem() != nullptr && problem.empty());
}

bool CDataSourceDialogPrompt::Choose(bool loginRefused, std::string& connectionString) {
  CDataSourceDialog dialog(ListOdbcDataSources(), ListOdbcDrivers(), last_, loginRefused,
                           loginRefused ? refusal_ : std::string(),
                           QApplication::activeWindow());
  // The refusal text is good for one dialog; clearing it keeps a later refusal from showing an old
  // reason.
  refusal_.clear();
  // Cancelling leaves both the remembered choice and the caller's string as they were.
  if (dialog.exec() != QDialog::Accepted) return false;
  last_ = dialog.Choice();
  // The old string may contain a password, and the assignment below could release its buffer, so
  // it is wiped first.
  WipeText(connectionString);
  connectionString = dialog.ConnectionString();
  return true;
}

void CDataSourceDialogPrompt::ConnectionFailed(const std::string& diagnostic) {
  // A driver may give no diagnostic, and a fixed sentence then stands in so that the box is not
  // blank.
  AppMessageBox(diagnostic.empty() ? "The driver gave no reason for the failed connection."
                                   : diagnostic,
                MB_OK | MB_ICONSTOP);
}

}  // namespace zarn
