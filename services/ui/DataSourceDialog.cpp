#include "services/ui/DataSourceDialog.h"

#include <QApplication>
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
#include "platform/qt/QtText.h"

namespace zarn {
namespace {

constexpr const char* kDatabaseFilter = "All Files (*.*)|*.*||";

// A driver's name inside braces, which the connection string needs for names with blanks.
std::string BracedName(const std::string& name) {
  std::string braced = "{";
  for (char c : name) {
    braced += c;
    if (c == '}') braced += '}';
  }
  return braced + "}";
}

void SelectNamed(QListWidget& list, const std::string& name) {
  for (int row = 0; row < list.count(); ++row) {
    if (list.item(row)->data(Qt::UserRole).toString() == ToQString(name)) {
      list.setCurrentRow(row);
      return;
    }
  }
}

std::string SelectedName(const QListWidget& list) {
  const QListWidgetItem* item = list.currentItem();
  return item ? FromQString(item->data(Qt::UserRole).toString()) : std::string();
}

}  // namespace

CDataSourceDialog::CDataSourceDialog(const std::vector<OdbcSourceEntry>& sources,
                                     const std::vector<OdbcSourceEntry>& drivers,
                                     const DataSourceChoice& last, bool loginRefused,
                                     QWidget* parent)
    : QDialog(parent), driverEntries_(drivers) {
  setWindowTitle(tr("Select Data Source"));
  auto* layout = new QVBoxLayout(this);
  if (loginRefused) {
    auto* refused = new QLabel(tr("The data source refused the login. Check the user name and "
                                  "password."),
                               this);
    refused->setObjectName("loginRefused");
    refused->setWordWrap(true);
    layout->addWidget(refused);
  }

  sourceMode_ = new QRadioButton(tr("&Data source"), this);
  sources_ = new QListWidget(this);
  sources_->setObjectName("sources");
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
  layout->addWidget(driverMode_);
  layout->addWidget(drivers_);
  layout->addWidget(attributes_);
  layout->addLayout(fileRow);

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
  connect(sourceMode_, &QRadioButton::toggled, this, &CDataSourceDialog::UpdateState);
  connect(sources_, &QListWidget::currentRowChanged, this, [this] {
    if (sources_->currentItem()) sourceMode_->setChecked(true);
    UpdateState();
  });
  connect(drivers_, &QListWidget::currentRowChanged, this, [this] {
    if (drivers_->currentItem()) driverMode_->setChecked(true);
    ShowDriverAttributes();
    UpdateState();
  });

  (last.useDriver || sources.empty() ? driverMode_ : sourceMode_)->setChecked(true);
  SelectNamed(last.useDriver ? *drivers_ : *sources_, last.source);
  database_->setText(ToQString(last.database));
  user_->setText(ToQString(last.user));
  if (loginRefused) password_->setFocus();
  UpdateState();
  resize(420, 520);
}

CDataSourceDialog::~CDataSourceDialog() {
  // The typed password goes with the dialog.
  password_->clear();
}

DataSourceChoice CDataSourceDialog::Choice() const {
  DataSourceChoice choice;
  choice.useDriver = driverMode_->isChecked();
  choice.source = SelectedName(choice.useDriver ? *drivers_ : *sources_);
  choice.database = FromQString(database_->text());
  choice.user = FromQString(user_->text());
  return choice;
}

std::string CDataSourceDialog::ConnectionString() const {
  const DataSourceChoice choice = Choice();
  std::string text;
  if (choice.useDriver) {
    text = "DRIVER=" + BracedName(choice.source);
    if (!choice.database.empty()) text += ";Database=" + OdbcAttributeValue(choice.database);
  } else {
    text = "DSN=" + OdbcAttributeValue(choice.source);
  }
  if (!choice.user.empty()) text += ";UID=" + OdbcAttributeValue(choice.user);
  const std::string password = FromQString(password_->text());
  if (!password.empty()) text += ";PWD=" + OdbcAttributeValue(password);
  return text;
}

void CDataSourceDialog::ChooseDatabaseFile() {
  std::string chosen;
  if (!OpenFileDialog().Run({"", kDatabaseFilter, ""}, chosen)) return;
  database_->setText(ToQString(chosen));
  driverMode_->setChecked(true);
  UpdateState();
}

void CDataSourceDialog::ShowDriverAttributes() {
  const int row = drivers_->currentRow();
  QStringList lines;
  if (row >= 0 && row < static_cast<int>(driverEntries_.size())) {
    for (const std::string& attribute : driverEntries_[row].attributes)
      lines << ToQString(attribute);
  }
  attributes_->setText(lines.join('\n'));
}

void CDataSourceDialog::UpdateState() {
  const bool driver = driverMode_->isChecked();
  database_->setEnabled(driver);
  browse_->setEnabled(driver);
  const QListWidget& list = driver ? *drivers_ : *sources_;
  if (ok_) ok_->setEnabled(list.currentItem() != nullptr);
}

bool CDataSourceDialogPrompt::Choose(bool loginRefused, std::string& connectionString) {
  CDataSourceDialog dialog(ListOdbcDataSources(), ListOdbcDrivers(), last_, loginRefused,
                           QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) return false;
  last_ = dialog.Choice();
  connectionString = dialog.ConnectionString();
  return true;
}

}  // namespace zarn
