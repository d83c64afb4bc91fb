// The choice of an ODBC data source for schema extraction, in place of the driver manager's
// prompt that unixODBC does not offer: a named data source, or a driver with a database file,
// and an optional user and password. The password is kept in memory only, and the connection
// string made from the choice is handed to the extraction, never shown.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "services/OdbcExtract.h"
#include "services/OdbcLayer.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace zarn {

// What the user chose, the password apart; kept between the questions of one extraction.
struct DataSourceChoice {
  bool useDriver = false;
  std::string source;    // a data source name, or a driver name
  std::string database;  // the database file of a driver
  std::string user;
};

class CDataSourceDialog : public QDialog {
  Q_OBJECT

 public:
  // sources and drivers as the driver manager lists them; loginRefused shows why the user is
  // asked again, with the driver's text of the refusal.
  CDataSourceDialog(const std::vector<OdbcSourceEntry>& sources,
                    const std::vector<OdbcSourceEntry>& drivers, const DataSourceChoice& last,
                    bool loginRefused, const std::string& refusal = {},
                    QWidget* parent = nullptr);
  ~CDataSourceDialog() override;

  DataSourceChoice Choice() const;
  // The connection string of the choice with the password typed; its values braced so that
  // none can add attributes, but for the database file's, which the dialog refuses when it
  // cannot go unbraced.
  std::string ConnectionString() const;

  QListWidget* Sources() const { return sources_; }
  QListWidget* Drivers() const { return drivers_; }
  QLineEdit* Database() const { return database_; }
  QPushButton* Browse() const { return browse_; }
  QLineEdit* User() const { return user_; }
  QLineEdit* Password() const { return password_; }
  QRadioButton* SourceMode() const { return sourceMode_; }
  QRadioButton* DriverMode() const { return driverMode_; }

 private:
  void ChooseDatabaseFile();
  // The settings of the selected data source or driver, whichever the mode takes.
  void ShowSettings();
  void UpdateState();

  std::vector<OdbcSourceEntry> sourceEntries_;
  std::vector<OdbcSourceEntry> driverEntries_;
  QRadioButton* sourceMode_;
  QRadioButton* driverMode_;
  QListWidget* sources_;
  QListWidget* drivers_;
  QLabel* attributes_;
  QLineEdit* database_;
  QLabel* databaseProblem_;
  QPushButton* browse_;
  QLineEdit* user_;
  QLineEdit* password_;
  QPushButton* ok_ = nullptr;
};

// The prompt the window layer registers: the dialog over the active window, filled with the
// last choice and the driver's text when the login was refused; any other failed connection
// shows the driver's text in a box.
class CDataSourceDialogPrompt final : public IDataSourcePrompt {
 public:
  bool Choose(bool loginRefused, std::string& connectionString) override;
  void LoginRefused(const std::string& diagnostic) override { refusal_ = diagnostic; }
  void ConnectionFailed(const std::string& diagnostic) override;

 private:
  DataSourceChoice last_;
  std::string refusal_;
};

}  // namespace zarn
