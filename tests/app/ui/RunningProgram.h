// The running program offscreen over a folder of its own: the folder, waiting for posted work,
// and answering the modal dialogs that its commands open.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QDockWidget>
#include <QTreeView>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/ui/MainFrame.h"
#include "app/ui/NavigatorBar.h"
#include "platform/qt/CommandRouter.h"
#include "support/qt/Settle.h"

namespace zarn {

using testing::Settle;

// Runs act on the first modal widget of type W once one shows, while the caller's modal call
// waits.
template <class W>
void WhenModal(std::function<void(W&)> act) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (auto* widget = qobject_cast<W*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      act(*widget);
    }
  });
  timer->start();
}

// Answers the next file dialog with path.
inline void ChooseFile(const std::string& path) {
  WhenModal<QFileDialog>([path](QFileDialog& dialog) {
    // Typed as a user would: selecting waits for the dialog's folder to be read.
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(path));
    static_cast<QDialog&>(dialog).accept();
  });
}

// Answers the next file dialog as a user does once in folder: name typed in its name box, then
// a click on its Open or Save button; with a picture path, the dialog as shown is saved there.
inline void TypeFileName(const std::string& folder, const std::string& name,
                         const std::string& picture = {}) {
  WhenModal<QFileDialog>([folder, name, picture](QFileDialog& dialog) {
    auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(buttons, nullptr);
    dialog.setDirectory(QString::fromStdString(folder));
    if (!picture.empty()) dialog.grab().save(QString::fromStdString(picture));
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(name));
    for (QAbstractButton* button : buttons->buttons()) {
      if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
        QTest::mouseClick(button, Qt::LeftButton);
    }
  });
}

// Types the colour as HTML into the colour dialog's field, as a user does.
inline void TypeColour(QColorDialog& dialog, const QString& html) {
  for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
    if (!edit->text().startsWith('#')) continue;
    edit->selectAll();
    QTest::keyClicks(edit, html);
    QTest::keyClick(edit, Qt::Key_Tab);
  }
}

// Opens the menu titled title with a click on window's menu bar, as a user does; its item of
// command id, or null when there is none.
inline QAction* OpenMenuAt(QMainWindow& window, const QString& title, unsigned id) {
  QMenuBar* bar = window.menuBar();
  for (QAction* entry : bar->actions()) {
    if (entry->text() != title || entry->menu() == nullptr) continue;
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(entry).center());
    for (QAction* item : entry->menu()->actions())
      if (CCommandRouter::CommandOf(*item) == id) return item;
  }
  ADD_FAILURE() << "no item " << id << " in " << title.toStdString();
  return nullptr;
}

// Double-clicks the item named name among the top item's children in the Navigator of main, as
// the mouse makes it: a click, then the second press and its release. False when there is none.
inline bool DoubleClickNavigatorItem(CzARNWin32MainFrame& main, const QString& name) {
  auto* navigator = qobject_cast<CNavigatorBar*>(main.NavigatorBar()->widget());
  if (navigator == nullptr) return false;
  QTreeView& tree = *navigator->TreeView();
  const QModelIndex top = tree.model()->index(0, 0);
  QModelIndex item;
  for (int row = 0; row < tree.model()->rowCount(top); ++row) {
    if (tree.model()->index(row, 0, top).data().toString() == name)
      item = tree.model()->index(row, 0, top);
  }
  if (!item.isValid()) return false;
  tree.scrollTo(item);
  QApplication::processEvents();
  const QPoint at = tree.visualRect(item).center();
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, at);
  Settle();
  return true;
}

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/zarn-ui-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    path = pattern;
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
  void Write(const std::string& relative, const std::string& text) const {
    const std::filesystem::path file = path + "/" + relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  // A program folder holding the help pages and one meta-model, name, defined by definition,
  // whose project scripts do nothing.
  void WriteProgram(const std::string& name, const std::string& definition) const {
    Write("MetaModels/" + name + "/Def.tdl", definition);
    Write("MetaModels/" + name + "/OnInit.tml", "BEGIN\nEND;\n");
    Write("MetaModels/" + name + "/OnLoad.tml", "BEGIN\nEND;\n");
    Write("help/startup.htm", "<html><body>Welcome</body></html>");
    Write("help/help.htm", "<html><body>Help</body></html>");
  }
  void Folder(const std::string& relative) const {
    std::filesystem::create_directories(path + "/" + relative);
  }
  std::string path;
};

}  // namespace zarn
