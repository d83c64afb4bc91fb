// Standard dialog forms in the running program offscreen: a test meta-model's URL, LIST,
// FILE_OPEN, FILE_SAVE, COLOUR and FONT forms shown for an instance and answered by real
// input, their exchange and OnOk reaching the instance, and show_list's choice by a double
// click.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QImage>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>

#include "app/ui/RunningProgram.h"
#include "app/ui/Startup.h"
#include "app/zARNWin32Doc.h"
#include "forms/DialogForm.h"
#include "forms/view/StandardDialogWindows.h"
#include "model/Instance.h"
#include "model/MetaModel.h"
#include "model/MetaType.h"
#include "model/define/MetaModelDefinition.h"

namespace zarn {
namespace {

// Meta-model source that the fixture writes to disk and the program loads. In set_form_DX, 'b'
// exchanges both ways, so the dialog starts from the instance and writes back; the forms with 'r'
// are checked here for writing back. Links is a single integer that serves in turn as a counter
// for OnOk, a colour and a font size, so each test uses it for one purpose per thing.
constexpr const char* kDefinition =
    "VAR\n"
    "  OID t, u, o, s, c, f, k;\n"
    "  INTEGER r;\n"
    "BEGIN\n"
    "  t := create_type(\"Thing\", \"OBJECT\");\n"
    "  r := create_property(t, \"Links\", \"int\");\n"
    "  r := property(t, \"Icon\", 2);\n"
    "  u := create_form(\"Link\", \"URL\");\n"
    "  r := set_form_DX(u, \"Url\", \"Name\", 'b');\n"
    "  r := form_property(u, \"OnOk\", \"this.Links := this.Links + 1;\");\n"
    "  o := create_form(\"Pick\", \"FILE_OPEN\");\n"
    "  r := set_form_DX(o, \"File\", \"Name\", 'r');\n"
    "  s := create_form(\"Folder\", \"FILE_SAVE\");\n"
    "  r := form_property(s, \"DirOnly\", 1);\n"
    "  r := set_form_DX(s, \"Path\", \"Name\", 'r');\n"
    "  c := create_form(\"Tint\", \"COLOUR\");\n"
    "  r := set_form_DX(c, \"Colour\", \"Links\", 'b');\n"
    "  f := create_form(\"Letters\", \"FONT\");\n"
    "  r := form_property(f, \"Bold\", 1);\n"
    "  r := form_property(f, \"Size\", 14);\n"
    "  r := set_form_DX(f, \"Size\", \"Links\", 'r');\n"
    "  k := create_form(\"Ink\", \"FONT\");\n"
    "  r := set_form_DX(k, \"Colour\", \"Links\", 'b');\n"
    "END;\n";

// Starts the real program on a temporary folder with one project of three things. Tests look up a
// form with StandardForm, arrange the user's part with WhenModal, then call ShowDialogForm and
// read the instance.
class StandardDialogFormsTest : public ::testing::Test {
 protected:
  StandardDialogFormsTest() {
    // The meta-model and the files must be on disk before the program starts and a project is made
    // from "Test".
    folder.WriteProgram("Test", kDefinition);
    folder.Write("files/README", "no dot in this name");
    folder.Folder("files/sub");
    program = std::make_unique<CProgramShell>(folder.path);
    // Checked with EXPECT because ASSERT cannot be used in a constructor.
    EXPECT_TRUE(program->Start({{}, 0}));
    EXPECT_TRUE(program->Application().NewProject("Test", false));
    document = program->Application().GetCurrentDocument();
    root = document->GetProjectRoot();
    // The order matters to the tests: things[0] is Ann, things[1] is Bob and things[2] is Cy.
    for (const char* name : {"Ann", "Bob", "Cy"}) {
      CInstance* made = nullptr;
      EXPECT_EQ(document->CreateInstance("Thing", root, made, true, false), ERR_NONE);
      made->SetName(name);
      things.push_back(made);
    }
    Settle();
  }

  // FindForm reports a user-drawn form and a standard one through separate outputs; just the
  // second is wanted. A name that has no standard form records a failure and gives null.
  CObject* StandardForm(const char* name) {
    auto* model = static_cast<CMetaModel*>(root->GetMetaType()->GetMetaModel());
    CObject* user = nullptr;
    CObject* standard = nullptr;
    CMetaModelDefinition(*model).FindForm(name, user, standard);
    EXPECT_NE(standard, nullptr) << name;
    return standard;
  }

  int Links(CInstance* instance) {
    CScriptValue value;
    // The last argument chooses the direction: false reads the property into value, true writes
    // it, as the colour tests do to set a start value.
    EXPECT_EQ(document->AccessProperty(instance, "Links", value, false), ERR_NONE);
    return value.GetInteger();
  }
  static void ClickOk(QDialog& dialog) {
    // findChild searches the whole widget tree, so the button box may sit at any depth. A failed
    // ASSERT leaves this helper, not the test that called it.
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  }

  // Compares the full label and takes the first match. A missing button is recorded as a failure
  // and gives null.
  static QPushButton* Button(QWidget& dialog, const QString& text) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == text) return button;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
  }

  TempFolder folder;
  // Declared after folder, so the program is gone before the folder it runs in. document, root and
  // things are plain pointers that the fixture does not delete.
  std::unique_ptr<CProgramShell> program;
  CzARNWin32Doc* document = nullptr;
  CInstance* root = nullptr;
  std::vector<CInstance*> things;
};

TEST_F(StandardDialogFormsTest, TheUrlDialogShowsTheObjectsValueAndWritesTheTypedUrlBack) {
  CObject* form = StandardForm("Link");
  ASSERT_NE(form, nullptr);
  QString shown, title;
  // Set up before the dialog is shown, because ShowDialogForm does not return until the dialog has
  // been closed. The captured locals are therefore still alive when this runs, and filled in when
  // it returns.
  WhenModal<QDialog>([&](QDialog& dialog) {
    title = dialog.windowTitle();
    auto* field = dialog.findChild<QLineEdit*>("url");
    ASSERT_NE(field, nullptr);
    shown = field->text();
    dialog.grab().save("/tmp/zarn-url-dialog.png");
    // Selecting the old text makes the typing replace "Ann" instead of adding to it.
    field->selectAll();
    QTest::keyClicks(field, "http://example.org/plans");
    QTest::mouseClick(Button(dialog, "Add Link"), Qt::LeftButton);
  });
  ShowDialogForm(*form, things[0]);
  EXPECT_EQ(title, "Enter URL");
  EXPECT_EQ(shown, "Ann");
  EXPECT_EQ(things[0]->GetName(), "http://example.org/plans");
  CScriptValue links;
  ASSERT_EQ(document->AccessProperty(things[0], "Links", links, false), ERR_NONE);
  // A new thing counts from 0, so 1 means that OnOk ran exactly once.
  EXPECT_EQ(links.GetInteger(), 1);

  // Cancel leaves the instance as it was.
  WhenModal<QDialog>([&](QDialog& dialog) {
    // Something is typed before cancelling; with the field untouched, an unchanged name would
    // prove nothing.
    QTest::keyClicks(dialog.findChild<QLineEdit*>("url"), "more");
    QTest::mouseClick(Button(dialog, "Cancel"), Qt::LeftButton);
  });
  ShowDialogForm(*form, things[1]);
  EXPECT_EQ(things[1]->GetName(), "Bob");
}

TEST_F(StandardDialogFormsTest, ShowListAnswersTheRowDoubleClicked) {
  QString title;
  int rows = 0;
  WhenModal<QDialog>([&](QDialog& dialog) {
    title = dialog.windowTitle();
    auto* list = dialog.findChild<QListWidget*>("list");
    ASSERT_NE(list, nullptr);
    rows = list->count();
    // The meta-model has no images of its own: the program's are shown.
    EXPECT_FALSE(list->item(0)->icon().isNull());
    dialog.grab().save("/tmp/zarn-listing-dialog.png");
    // Row 1 is the second thing made, Bob, so an answer that just took the first row would fail.
    QListWidgetItem* item = list->item(1);
    ASSERT_NE(item, nullptr);
    // visualItemRect is in the viewport's coordinates, which is why the clicks go to the viewport
    // and not to the list itself.
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  });
  CInstance* chosen = nullptr;
  ASSERT_EQ(document->ShowList(root, "Choose a thing", "child", "Thing", chosen), ERR_NONE);
  EXPECT_EQ(title, "Choose a thing");
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(chosen, things[1]);

  // Cancelled: no choice.
  WhenModal<QDialog>([&](QDialog& dialog) {
    QTest::mouseClick(Button(dialog, "Cancel"), Qt::LeftButton);
  });
  ASSERT_EQ(document->ShowList(root, "Again", "child", nullptr, chosen), ERR_NONE);
  // chosen still held Bob from the first call, so null shows that cancelling clears it. The call
  // itself counts as a success.
  EXPECT_EQ(chosen, nullptr);
}

TEST_F(StandardDialogFormsTest, TheFileFormsListEveryFileAndPickAFileOrAFolder) {
  const std::string files = folder.path + "/files";
  bool listed = false;
  QStringList filters;
  WhenModal<QFileDialog>([&](QFileDialog& dialog) {
    filters = dialog.nameFilters();
    dialog.setDirectory(QString::fromStdString(files));
    // "listView", "fileNameEdit" and "fileTypeCombo" are object names inside Qt's own file dialog;
    // a native dialog of the platform would have no such children.
    auto* view = dialog.findChild<QListView*>("listView");
    ASSERT_NE(view, nullptr);
    // The folder is read in the background; "*.*" must not hide a name without a dot.
    QTRY_VERIFY_WITH_TIMEOUT(view->model()->rowCount(view->rootIndex()) >= 2, 5000);
    // Looks for one exact match from the first row below the folder shown. Finding README proves
    // that the filter lets a name without a dot through.
    const QModelIndexList found = view->model()->match(
        view->model()->index(0, 0, view->rootIndex()), Qt::DisplayRole, "README", 1,
        Qt::MatchExactly);
    listed = !found.isEmpty();
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    QTest::keyClicks(name, "README");
    QTest::keyClick(name, Qt::Key_Return);
  });
  ShowDialogForm(*StandardForm("Pick"), things[0]);
  EXPECT_EQ(filters, QStringList{"All Files (*)"});
  EXPECT_TRUE(listed);
  // The File value is the bare name without its folder, unlike the Path value of the folder form
  // below.
  EXPECT_EQ(things[0]->GetName(), "README");

  QString title;
  WhenModal<QFileDialog>([&](QFileDialog& dialog) {
    title = dialog.windowTitle();
    // The form's DirOnly property turns the save dialog into a folder chooser, where file types
    // have no meaning and their box is hidden.
    EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
    auto* types = dialog.findChild<QWidget*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    // isHidden() is true for a widget hidden explicitly, whereas a test for visibility would also
    // fail if merely the parent were not shown.
    EXPECT_TRUE(types->isHidden());
    dialog.setDirectory(QString::fromStdString(files));
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    // Clears any name already in the field, so that "sub" is all it holds.
    name->clear();
    QTest::keyClicks(name, "sub");
    dialog.grab().save("/tmp/zarn-folder-dialog.png");
    QTest::keyClick(name, Qt::Key_Return);
  });
  ShowDialogForm(*StandardForm("Folder"), things[1]);
  EXPECT_EQ(title, "Select Folder");
  // A folder is answered with its full path and a closing slash.
  EXPECT_EQ(things[1]->GetName(), files + "/sub/");
}

TEST_F(StandardDialogFormsTest, TheColourAndFontDialogsStartFromTheFormAndAnswerTheChoice) {
  CScriptValue start;
  start.SetInteger(0x0000FF);  // red, as the device context's colours are stored
  ASSERT_EQ(document->AccessProperty(things[0], "Links", start, true), ERR_NONE);
  QColor shown;
  WhenModal<QColorDialog>([&](QColorDialog& dialog) {
    shown = dialog.currentColor();
    TypeColour(dialog, "#0000ff");
    ClickOk(dialog);
  });
  ShowDialogForm(*StandardForm("Tint"), things[0]);
  EXPECT_EQ(shown, QColor(255, 0, 0));
  // The instance stores blue in the high byte and red in the low one, while "#0000ff" is written
  // red first. The typed blue therefore reads back as 0xFF0000, and the start value 0x0000FF was
  // red.
  EXPECT_EQ(Links(things[0]), 0xFF0000);  // blue

  QFont startFont;
  WhenModal<QDialog>([&](QDialog& dialog) {
    // The font window is the program's own dialog with Qt's font chooser inside it, so the font is
    // read and set through FontChooser().
    auto* window = dynamic_cast<CFontDialogWindow*>(&dialog);
    ASSERT_NE(window, nullptr);
    startFont = window->FontChooser()->currentFont();
    // Changing a copy of the offered font alters the size alone and keeps the family and the bold
    // style.
    QFont chosen = startFont;
    chosen.setPointSize(20);
    window->FontChooser()->setCurrentFont(chosen);
    QTest::mouseClick(Button(dialog, "OK"), Qt::LeftButton);
  });
  ShowDialogForm(*StandardForm("Letters"), things[1]);
  EXPECT_TRUE(startFont.bold());
  EXPECT_EQ(startFont.family(), "Liberation Sans");
  // The form itself says 14, so 20 can only have come from the choice made in the dialog.
  EXPECT_EQ(Links(things[1]), 20);
}

// The font dialog's colour starts from the form's Colour, the object's by the exchange; the
// colour the user picks through its button is what "Colour" reads after OK.
TEST_F(StandardDialogFormsTest, TheFontDialogsColourButtonPicksTheColourThatTheFormReadsBack) {
  CScriptValue start;
  start.SetInteger(0x0000FF);  // red
  ASSERT_EQ(document->AccessProperty(things[2], "Links", start, true), ERR_NONE);
  QColor offered;
  QImage before;
  QImage after;
  // Draws the button's icon at the size it is shown and turns it into an image whose pixels can be
  // compared.
  auto swatch = [](QPushButton& button) {
    return button.icon().pixmap(button.iconSize()).toImage();
  };
  auto pick = [&](bool ok) {
    WhenModal<QDialog>([&, ok](QDialog& dialog) {
      auto* window = dynamic_cast<CFontDialogWindow*>(&dialog);
      ASSERT_NE(window, nullptr);
      before = swatch(*window->ColourButton());
      // The handler for the inner dialog is set up before the click that opens it, since that
      // click does not return until the colour dialog is closed. The swatch read right after it
      // already shows the new colour.
      WhenModal<QColorDialog>([&](QColorDialog& colours) {
        offered = colours.currentColor();
        TypeColour(colours, "#0000ff");
        ClickOk(colours);
      });
      QTest::mouseClick(window->ColourButton(), Qt::LeftButton);
      after = swatch(*window->ColourButton());
      dialog.grab().save("/tmp/zarn-font-dialog.png");
      if (ok) {
        QTest::mouseClick(Button(dialog, "OK"), Qt::LeftButton);
        return;
      }
      // Escape in a field of Qt's part ends the whole window.
      auto* field = window->FontChooser()->findChild<QLineEdit*>();
      ASSERT_NE(field, nullptr);
      field->setFocus();
      QTest::keyClick(field, Qt::Key_Escape);
    });
    ShowDialogForm(*StandardForm("Ink"), things[2]);
  };
  // The cancelled run comes first: a blue that was picked but not confirmed must leave the
  // instance red, which is also the start value the second run needs.
  pick(false);
  EXPECT_EQ(Links(things[2]), 0x0000FF) << "cancelled: nothing read back";
  // Neither the font window nor the colour dialog is left open after Escape.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  pick(true);
  // The second run has overwritten offered, before and after, so these checks describe that run:
  // it again starts from red, because the first one wrote nothing back.
  EXPECT_EQ(offered, QColor(255, 0, 0));
  EXPECT_EQ(before.pixelColor(0, 0), QColor(255, 0, 0));
  EXPECT_EQ(after.pixelColor(0, 0), QColor(0, 0, 255));
  EXPECT_EQ(Links(things[2]), 0xFF0000);  // blue
}

}  // namespace
}  // namespace zarn
