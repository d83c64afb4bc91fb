// The leaf controls of an open form over Qt widgets.
#include "forms/view/FormControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <algorithm>
#include <memory>

#include "diagram/Dib.h"
#include "forms/FormItem.h"
#include "platform/Bitmap.h"
#include "platform/qt/QtText.h"

namespace zarn {
namespace {

// Wraps Qt widgets as the leaf controls of a form, driven by Win32 style bits. CreateQtControl
// picks a wrapper by the spec's kind; the wrapper makes its widget, sets it up from the style and
// leaves it hidden at its rectangle through Placed. Edits, buttons, notifying statics and lists
// send events out through a ControlReport callback, as the control's id and a FORM_EVENT code;
// scroll and progress bars report nothing. Radio buttons exclude each other only after
// GroupRadioButtons has run over the finished controls, and a button rebuilt for a new style is in
// no group until it runs again.
QRect ToQRect(const CRect& rect) { return {rect.left, rect.top, rect.Width(), rect.Height()}; }

// Reports the focus going to and from a widget and, for a static, its clicks: what Qt gives
// as events rather than signals.
class CReportFilter final : public QObject {
 public:
  // The filter makes itself a child of the watched object, so Qt deletes it with the widget and
  // callers can create it without keeping the pointer.
  CReportFilter(QObject* watched, int id, ControlReport report, bool clicks)
      : QObject(watched), id_(id), report_(std::move(report)), clicks_(clicks) {
    watched->installEventFilter(this);
  }

 protected:
  // clicks_ splits the work: true reports mouse presses and no focus changes, false the reverse.
  // -1 means nothing to report. A double click reaches a static as a press first, so it reports
  // FORM_EVENT_CLICK and then FORM_EVENT_D_CLICK.
  bool eventFilter(QObject* watched, QEvent* event) override {
    int reported = -1;
    switch (event->type()) {
      case QEvent::FocusIn: reported = clicks_ ? -1 : FORM_EVENT_IN_FOCUS; break;
      case QEvent::FocusOut: reported = clicks_ ? -1 : FORM_EVENT_OUT_FOCUS; break;
      case QEvent::MouseButtonPress: reported = clicks_ ? FORM_EVENT_CLICK : -1; break;
      case QEvent::MouseButtonDblClick: reported = clicks_ ? FORM_EVENT_D_CLICK : -1; break;
      default: break;
    }
    if (reported >= 0 && report_) report_(id_, reported);
    // The event is passed on and not swallowed, so the widget still handles the focus change or
    // click itself.
    return QObject::eventFilter(watched, event);
  }

 private:
  int id_;
  ControlReport report_;
  bool clicks_;
};

// Every control starts hidden at its rectangle with the style words it was made with.
template <class Window>
Window* Placed(Window* window, QWidget* widget, const IControlHost::ControlSpec& spec) {
  widget->setGeometry(ToQRect(spec.rect));
  widget->hide();
  // The first argument names the bits to remove, the second those to add; removing all of them
  // first leaves exactly the spec's style. Later code such as CFormButton::Rebuild and
  // GroupRadioButtons reads its decisions from these stored bits.
  window->ModifyStyle(~0u, spec.style, false);
  window->ModifyStyleEx(~0u, spec.exStyle, false);
  return window;
}

// --- The edit -------------------------------------------------------------------------------

class CFormEdit final : public CQtWindow<IEditControl> {
 public:
  // A line edit's own longest text.
  static constexpr int kLongestLine = 32767;

  // MakeWidget creates one of two widget kinds, and the casts then leave exactly one of line_ and
  // plain_ set; the other methods choose their branch by which one that is.
  CFormEdit(QWidget* parent, IControlWindow* parentWindow, const IControlHost::ControlSpec& spec,
          ControlReport report)
      : CQtWindow(MakeWidget(parent, spec), parentWindow, spec.id, true),
        line_(qobject_cast<QLineEdit*>(Widget())),
        plain_(qobject_cast<QPlainTextEdit*>(Widget())),
        report_(std::move(report)) {
    if (line_ != nullptr) {
      line_->setText(ToQString(spec.text));
      line_->setReadOnly((spec.style & ES_READONLY) != 0);
      // Connected after the initial text is in, so creating the control reports no update.
      QObject::connect(line_, &QLineEdit::textChanged, line_, [this] { Changed(); });
    } else {
      plain_->setPlainText(ShownLines(spec.text));
      plain_->setReadOnly((spec.style & ES_READONLY) != 0);
      plain_->setLineWrapMode((spec.style & ES_AUTOHSCROLL) != 0 ? QPlainTextEdit::NoWrap
                                                                 : QPlainTextEdit::WidgetWidth);
      plain_->setVerticalScrollBarPolicy((spec.style & WS_VSCROLL) != 0 ? Qt::ScrollBarAlwaysOn
                                                                       : Qt::ScrollBarAlwaysOff);
      plain_->setHorizontalScrollBarPolicy(
          (spec.style & WS_HSCROLL) != 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
      QObject::connect(plain_, &QPlainTextEdit::textChanged, plain_, [this] { Changed(); });
    }
    new CReportFilter(Widget(), spec.id, report_, false);
    Placed(this, Widget(), spec);
  }

  // A multi-line edit hands over and takes its lines ended by CR LF, as stored texts and the
  // text drawables have them; Qt's own lines end with a bare LF.
  std::string GetWindowText() const override {
    if (plain_ == nullptr) return FromQString(Text());
    QString text = Text();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return FromQString(text);
  }
  // Signals are not blocked here: a new text set by the program goes through Changed, which clips
  // a multi-line text and reports FORM_EVENT_CONTROL_UPDATE just as typing does.
  void SetWindowText(const std::string& text) override {
    if (line_ != nullptr) line_->setText(ToQString(text));
    if (plain_ != nullptr) plain_->setPlainText(ShownLines(text));
  }
  // Qt draws its own mask; the character is what scripts read back.
  void SetPasswordChar(char mask) override {
    password_ = mask;
    if (line_ != nullptr) line_->setEchoMode(mask != '\0' ? QLineEdit::Password : QLineEdit::Normal);
  }
  char GetPasswordChar() const override { return password_; }
  void SetLimitText(int limit) override {
    // Kept as given, so that GetLimitText answers 0 after a limit of 0 and not the length the
    // widget was set to.
    limit_ = limit;
    // 0 or less: as long as the widget allows, as the control treats it.
    if (line_ != nullptr) line_->setMaxLength(limit > 0 ? limit : kLongestLine);
    if (plain_ != nullptr) Clip();
  }
  int GetLimitText() const override { return limit_; }
  void SetReadOnly(bool readOnly) override {
    const std::uint32_t bit = ES_READONLY;
    // The stored style bit follows the widget's state, so a later GetStyle agrees with what the
    // user can do: true adds ES_READONLY, false removes it.
    ModifyStyle(readOnly ? 0 : bit, readOnly ? bit : 0, false);
    if (line_ != nullptr) line_->setReadOnly(readOnly);
    if (plain_ != nullptr) plain_->setReadOnly(readOnly);
  }
  void GetSel(int& start, int& end) const override {
    start = end = 0;
    if (line_ != nullptr) {
      // QLineEdit answers -1 as the selection's start when nothing is selected, so the cursor's
      // position stands in and start equals end.
      start = line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition();
      end = line_->hasSelectedText() ? line_->selectionEnd() : start;
    } else if (plain_ != nullptr) {
      const QTextCursor cursor = plain_->textCursor();
      start = cursor.selectionStart();
      end = cursor.selectionEnd();
    }
  }
  void SetSel(int start, int end) override {
    const int size = static_cast<int>(Text().size());
    // Both ends are brought into the text before use: on "abcd", 2 and 9 become 2 and 4, which
    // selects "cd". An end before the start is kept, as both widgets can select backwards.
    start = std::clamp(start, 0, size);
    end = std::clamp(end, 0, size);
    if (line_ != nullptr) line_->setSelection(start, end - start);
    if (plain_ != nullptr) {
      QTextCursor cursor = plain_->textCursor();
      // The first call moves anchor and cursor together; the second moves the cursor alone, and
      // the text between them becomes the selection.
      cursor.setPosition(start);
      cursor.setPosition(end, QTextCursor::KeepAnchor);
      plain_->setTextCursor(cursor);
    }
  }
  // Maps by QString's Unicode rules and reads nothing from the widget, so it works on any text
  // handed in.
  std::string CaseMapped(const std::string& text, bool upper) const override {
    const QString shown = ToQString(text);
    return FromQString(upper ? shown.toUpper() : shown.toLower());
  }

 private:
  // CR LF, and a CR on its own, as Qt's line end.
  static QString ShownLines(const std::string& text) {
    QString shown = ToQString(text);
    // The pair has to go first: were the lone CR replaced before it, each CR LF would turn into
    // two line ends. "a\r\nb\rc" becomes "a\nb\nc".
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
  }
  // Static because it runs while the base class is being constructed, before this class's own
  // members exist.
  static QWidget* MakeWidget(QWidget* parent, const IControlHost::ControlSpec& spec) {
    if ((spec.style & ES_MULTILINE) != 0) return new QPlainTextEdit(parent);
    return new QLineEdit(parent);
  }
  QString Text() const {
    if (line_ != nullptr) return line_->text();
    return plain_ != nullptr ? plain_->toPlainText() : QString();
  }
  // A plain-text edit has no limit of its own: what goes past it is taken off again.
  void Clip() {
    // Counts in Qt's text, where a line end is one character: "ab\ncd" has size 5 and passes a
    // limit of 5.
    if (limit_ <= 0 || plain_->toPlainText().size() <= limit_) return;
    // Without the blocker, setPlainText would emit textChanged and call Changed again from inside
    // itself. Text clipped by SetLimitText also goes unreported because of it.
    const QSignalBlocker blocker(plain_);
    plain_->setPlainText(plain_->toPlainText().left(limit_));
    // setPlainText puts the cursor at the start; a user typing past the limit would otherwise be
    // thrown back to the top.
    plain_->moveCursor(QTextCursor::End);
  }
  void Changed() {
    // Clipping comes before the report, so whoever reads the text in answer to it gets the text
    // within the limit.
    if (plain_ != nullptr) Clip();
    if (report_) report_(GetDlgCtrlID(), FORM_EVENT_CONTROL_UPDATE);
  }

  // QPointers turn null when Qt deletes the widget, after which the tests in the methods skip the
  // work and Text answers an empty string.
  QPointer<QLineEdit> line_;
  QPointer<QPlainTextEdit> plain_;
  ControlReport report_;
  char password_ = '\0';
  int limit_ = 0;
};

// --- Buttons --------------------------------------------------------------------------------

class CFormButton final : public CQtWindow<IButtonControl> {
 public:
  // The control's own widget is a plain container, and the visible button is a child in its
  // layout. A change of style can thus swap the button for another kind while the container, with
  // its place and id, stays the same.
  CFormButton(QWidget* parent, IControlWindow* parentWindow, const IControlHost::ControlSpec& spec,
            ControlReport report, std::function<void()> restyled)
      : CQtWindow(new QWidget(parent), parentWindow, spec.id, true),
        text_(ToQString(spec.text)),
        report_(std::move(report)),
        restyled_(std::move(restyled)) {
    auto* layout = new QHBoxLayout(Widget());
    layout->setContentsMargins(0, 0, 0, 0);
    // Must come before Rebuild, which reads the button's kind from the style stored here; the
    // layout above must exist by then too.
    Placed(this, Widget(), spec);
    Rebuild();
  }

  std::string GetWindowText() const override { return FromQString(text_); }
  void SetWindowText(const std::string& text) override {
    // Kept apart from the inner widget because Rebuild gives this text to the next one it makes.
    text_ = ToQString(text);
    if (auto* button = qobject_cast<QAbstractButton*>(inner_.data())) button->setText(text_);
    if (auto* box = qobject_cast<QGroupBox*>(inner_.data())) box->setTitle(text_);
  }
  // Answers Win32's check states: 0 unchecked, 1 checked, 2 indeterminate. A radio button gives 0
  // or 1; push buttons and group boxes give 0.
  int GetCheck() const override {
    if (auto* check = qobject_cast<QCheckBox*>(inner_.data())) {
      const Qt::CheckState state = check->checkState();
      return state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0;
    }
    if (auto* radio = qobject_cast<QRadioButton*>(inner_.data())) return radio->isChecked();
    return 0;
  }
  void SetCheck(int state) override {
    auto* button = qobject_cast<QAbstractButton*>(inner_.data());
    // Ignores the call when the inner widget is gone or cannot be checked, as with a push button
    // or a group box.
    if (button == nullptr || !button->isCheckable()) return;
    const QSignalBlocker blocker(button);
    if (auto* check = qobject_cast<QCheckBox*>(button)) {
      check->setCheckState(state == 2 ? Qt::PartiallyChecked : state != 0 ? Qt::Checked
                                                                           : Qt::Unchecked);
    } else if (auto* group = button->group(); group != nullptr && state == 0) {
      // An exclusive group keeps one checked; it lets this one go.
      group->setExclusive(false);
      button->setChecked(false);
      group->setExclusive(true);
    } else {
      // A radio button has no third state, so 2 checks it just as 1 does.
      button->setChecked(state != 0);
    }
  }
  void SetButtonStyle(std::uint32_t type, bool redraw) override {
    // Read before ModifyStyle overwrites the type; afterwards the old kind could no longer be
    // told.
    const bool wasPush = IsPush(GetStyle());
    ModifyStyle(BS_TYPEMASK, type & BS_TYPEMASK, false);
    auto* push = qobject_cast<QPushButton*>(inner_.data());
    if (wasPush && IsPush(type) && push != nullptr) {
      // The default style only changes the frame: the button, perhaps focused or being
      // pressed, stays.
      push->setDefault((type & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    } else {
      Rebuild();
      // A rebuilt radio button is a new object in no QButtonGroup, so the callback tells the
      // creator that the buttons have changed.
      if (restyled_) restyled_();
    }
    if (redraw && Widget() != nullptr) Widget()->update();
  }
  QAbstractButton* Button() const { return qobject_cast<QAbstractButton*>(inner_.data()); }

 private:
  static bool IsPush(std::uint32_t style) {
    // The type is a number in the masked bits, not a set of flags, so it is compared as a whole.
    const std::uint32_t type = style & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
  }
  // The inner widget of the style's kind in place of the old one.
  void Rebuild() {
    QWidget* outer = Widget();
    if (outer == nullptr) return;
    // Deleting the old button also takes it out of the layout and out of its button group. On the
    // first call there is none, and the delete does nothing.
    delete inner_.data();
    QWidget* inner = nullptr;
    switch (GetStyle() & BS_TYPEMASK) {
      case BS_AUTOCHECKBOX: inner = new QCheckBox(text_, outer); break;
      case BS_AUTORADIOBUTTON: {
        auto* radio = new QRadioButton(text_, outer);
        // The host groups radio buttons by their runs.
        radio->setAutoExclusive(false);
        inner = radio;
        break;
      }
      case BS_GROUPBOX: inner = new QGroupBox(text_, outer); break;
      // A type without a case of its own becomes a push button; of these, only BS_DEFPUSHBUTTON is
      // marked as the default.
      default: {
        auto* push = new QPushButton(text_, outer);
        push->setDefault((GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        inner = push;
      }
    }
    if (auto* button = qobject_cast<QAbstractButton*>(inner)) {
      // clicked is emitted for the user's clicks and not by setChecked, so SetCheck reports
      // nothing. The button is the connection's context, so the connection ends when Rebuild
      // deletes it.
      QObject::connect(button, &QAbstractButton::clicked, button, [this] {
        if (report_) report_(GetDlgCtrlID(), FORM_EVENT_CLICK);
      });
    } else {
      // A group box lets clicks through to what lies under it.
      outer->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    outer->layout()->addWidget(inner);
    // The focus given to the control goes to the button it shows.
    outer->setFocusProxy(inner);
    inner_ = inner;
  }

  QString text_;
  QPointer<QWidget> inner_;
  ControlReport report_;
  std::function<void()> restyled_;
};

// --- Statics, bars and progress -------------------------------------------------------------

class CQtStatic final : public CQtWindow<IStaticControl> {
 public:
  CQtStatic(QWidget* parent, IControlWindow* parentWindow, const IControlHost::ControlSpec& spec,
            ControlReport report)
      : CQtWindow(new QLabel(parent), parentWindow, spec.id, true),
        label_(static_cast<QLabel*>(Widget())) {
    // As in Win32, a static without SS_NOTIFY keeps its clicks to itself: no filter is installed
    // and nothing is reported.
    if ((spec.style & SS_NOTIFY) != 0) new CReportFilter(label_, spec.id, std::move(report), true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setWordWrap(true);
    if ((spec.style & SS_TYPEMASK) == SS_LEFT) label_->setText(ToQString(spec.text));
    Placed(this, label_, spec);
  }
  std::string GetWindowText() const override { return FromQString(text_); }
  void SetWindowText(const std::string& text) override {
    text_ = ToQString(text);
    // A static of another type keeps the text for GetWindowText but does not show it.
    if (Widget() != nullptr && (GetStyle() & SS_TYPEMASK) == SS_LEFT) label_->setText(text_);
  }
  void SetBitmap(const CDib* bitmap) override {
    if (Widget() == nullptr) return;
    // A null bitmap and one without a device bitmap are treated alike: the picture is taken away.
    const CBitmap* device = bitmap != nullptr ? bitmap->GetDeviceBitmap() : nullptr;
    if (device == nullptr) {
      label_->setPixmap({});
      return;
    }
    const std::vector<std::uint32_t> pixels = device->GetPixels();
    QImage image(device->GetWidth(), device->GetHeight(), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
      // The source holds one 32-bit value per pixel with no gap between rows: at width 3, row 2
      // starts at value 6. The target row is asked of QImage each time, and the cast before the
      // multiplication keeps the offset from overflowing an int.
      std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width(), image.width(),
                  reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
    }
    label_->setPixmap(QPixmap::fromImage(image));
  }

 private:
  // A plain pointer, which does not turn null when Qt deletes the label; the methods that use it
  // test Widget() first.
  QLabel* label_;
  QString text_;
};

class CFormProgress final : public CQtWindow<IProgressControl> {
 public:
  CFormProgress(QWidget* parent, IControlWindow* parentWindow, const IControlHost::ControlSpec& spec)
      : CQtWindow(new QProgressBar(parent), parentWindow, spec.id, true),
        bar_(static_cast<QProgressBar*>(Widget())) {
    bar_->setTextVisible(false);
    Placed(this, bar_, spec);
  }
  std::string GetWindowText() const override { return {}; }
  void SetWindowText(const std::string&) override {}
  // When high is below low, Qt makes low the only legal value, so the bounds SetPos clamps to are
  // never reversed.
  void SetRange(int low, int high) override {
    if (Widget() != nullptr) bar_->setRange(low, high);
  }
  void SetPos(int position) override {
    // QProgressBar ignores a value outside its range, so the position is clamped first: with a
    // range of 0 to 100, 130 fills the bar instead of leaving it where it was.
    if (Widget() != nullptr) bar_->setValue(std::clamp(position, bar_->minimum(), bar_->maximum()));
  }
  int GetPos() const override { return Widget() != nullptr ? bar_->value() : 0; }

 private:
  QProgressBar* bar_;
};

// --- Lists ----------------------------------------------------------------------------------

// Win32's order of sorted entries: letter case ignored.
bool SortsBefore(const QString& left, const QString& right) {
  return QString::compare(left, right, Qt::CaseInsensitive) < 0;
}

// What a list box and a combo box share: the texts and data in the widget, the sorted place
// of a new entry, and the searches.
template <class List>
class CQtList : public CQtWindow<IListControl> {
 public:
  CQtList(List* widget, IControlWindow* parentWindow, const IControlHost::ControlSpec& spec,
          bool sorted)
      : CQtWindow(widget, parentWindow, spec.id, true), list_(widget), sorted_(sorted) {}

  int GetCount() const override { return Alive() ? list_->count() : 0; }
  int AddString(const std::string& text) override {
    if (!Alive()) return -1;
    const QString entry = ToQString(text);
    int at = list_->count();
    // Walks from the top to the first entry that sorts after the new one, so equal entries keep
    // their order of arrival. Adding "banana" to "apple", "Banana", "cherry" passes the first two
    // and lands at 2.
    if (sorted_) {
      at = 0;
      while (at < list_->count() && !SortsBefore(entry, Text(at))) ++at;
    }
    return Insert(at, entry);
  }
  int InsertString(int index, const std::string& text) override {
    if (!Alive()) return -1;
    // The sorted style is not consulted here: the caller's index stands, and one outside the list,
    // such as -1, appends.
    return Insert(index < 0 || index > list_->count() ? list_->count() : index, ToQString(text));
  }
  std::string GetText(int index) const override { return FromQString(Text(index)); }
  void* GetItemData(int index) const override {
    // The pointer is stored as an integer in a variant. An entry without data, or an index without
    // an entry, gives an empty variant, which converts to 0 and so to null.
    return reinterpret_cast<void*>(Data(index).toULongLong());
  }
  int FindString(int start, const std::string& text) const override {
    const QString wanted = ToQString(text);
    return Find(start, [&](const QString& entry) {
      return entry.startsWith(wanted, Qt::CaseInsensitive);
    });
  }
  int FindStringExact(int start, const std::string& text) const override {
    const QString wanted = ToQString(text);
    return Find(start, [&](const QString& entry) {
      return QString::compare(entry, wanted, Qt::CaseInsensitive) == 0;
    });
  }

 protected:
  // list_ is a plain pointer that does not turn null when Qt deletes the widget; this asks the
  // window instead.
  bool Alive() const { return CQtWindow::Widget() != nullptr; }
  // The steps for which the two Qt classes need different calls. Text and Data answer an empty
  // string and an empty variant for an index that has no entry.
  virtual QString Text(int index) const = 0;
  virtual QVariant Data(int index) const = 0;
  virtual int Insert(int index, const QString& text) = 0;

  List* list_;

 private:
  template <class Match>
  int Find(int start, Match match) const {
    // With no entries the loop never runs, so the remainder below is not taken by 0.
    const int count = GetCount();
    for (int step = 1; step <= count; ++step) {
      // The search begins after start, wraps round and tries start itself last: with 3 entries,
      // start 1 visits 2, 0, 1. A negative start counts as -1 and visits 0, 1, 2.
      const int index = ((start < 0 ? -1 : start) + step) % count;
      if (match(Text(index))) return index;
    }
    return -1;
  }
  bool sorted_;
};

class CFormListBox final : public CQtList<QListWidget> {
 public:
  CFormListBox(QWidget* parent, IControlWindow* parentWindow, const IControlHost::ControlSpec& spec,
             ControlReport report)
      : CQtList(new QListWidget(parent), parentWindow, spec, (spec.style & LBS_SORT) != 0),
        multi_((spec.style & LBS_MULTIPLESEL) != 0) {
    list_->setSelectionMode(multi_ ? QAbstractItemView::MultiSelection
                                   : QAbstractItemView::SingleSelection);
    list_->setVerticalScrollBarPolicy((spec.style & WS_VSCROLL) != 0 ? Qt::ScrollBarAsNeeded
                                                                     : Qt::ScrollBarAlwaysOff);
    list_->setHorizontalScrollBarPolicy((spec.style & WS_HSCROLL) != 0 ? Qt::ScrollBarAsNeeded
                                                                       : Qt::ScrollBarAlwaysOff);
    // Only the user's selections report; the program's are made with signals blocked.
    QObject::connect(list_, &QListWidget::itemSelectionChanged, list_,
                     [this, report, id = spec.id] {
                       if (report) report(id, FORM_EVENT_CLICK);
                     });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, list_, [report, id = spec.id] {
      if (report) report(id, FORM_EVENT_D_CLICK);
    });
    new CReportFilter(list_, spec.id, report, false);
    Placed(this, list_, spec);
  }
  std::string GetWindowText() const override { return {}; }
  void SetWindowText(const std::string&) override {}
  void DeleteString(int index) override {
    if (!Alive() || index < 0 || index >= list_->count()) return;
    const QSignalBlocker blocker(list_);
    // takeItem only detaches the row and leaves it to the caller to delete. The blocker is there
    // because removing a selected row changes the selection, which would be reported as a click.
    delete list_->takeItem(index);
  }
  void ResetContent() override {
    if (!Alive()) return;
    const QSignalBlocker blocker(list_);
    list_->clear();
  }
  void SetItemData(int index, void* data) override {
    if (QListWidgetItem* item = Alive() ? list_->item(index) : nullptr)
      item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<qulonglong>(data)));
  }
  int GetCurSel() const override {
    // A single selection is undefined for a multiple-selection box, so -1 is answered there;
    // GetSelCount does the opposite.
    if (!Alive() || multi_) return -1;
    // Asks for the selected rows and not for Qt's current row, since a row can be current without
    // being selected.
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    return selected.isEmpty() ? -1 : list_->row(selected.front());
  }
  void SetCurSel(int index) override {
    if (!Alive() || multi_) return;
    const QSignalBlocker blocker(list_);
    // Cleared first, so an index without a row, such as -1, leaves the list with no selection.
    list_->clearSelection();
    if (QListWidgetItem* item = list_->item(index)) {
      item->setSelected(true);
      list_->setCurrentItem(item);
    }
  }
  int GetSelCount() const override {
    return Alive() && multi_ ? static_cast<int>(list_->selectedItems().size()) : -1;
  }
  bool IsSelected(int index) const override {
    QListWidgetItem* item = Alive() ? list_->item(index) : nullptr;
    return item != nullptr && item->isSelected();
  }
  void SetSel(int index, bool selected) override {
    const QSignalBlocker blocker(list_);
    if (QListWidgetItem* item = Alive() ? list_->item(index) : nullptr)
      item->setSelected(selected);
  }

 private:
  QString Text(int index) const override {
    QListWidgetItem* item = Alive() ? list_->item(index) : nullptr;
    return item != nullptr ? item->text() : QString();
  }
  QVariant Data(int index) const override {
    QListWidgetItem* item = Alive() ? list_->item(index) : nullptr;
    return item != nullptr ? item->data(Qt::UserRole) : QVariant();
  }
  int Insert(int index, const QString& text) override {
    const QSignalBlocker blocker(list_);
    // AddString and InsertString have already brought the index into range, so it is also the row
    // the entry really gets.
    list_->insertItem(index, text);
    return index;
  }
  bool multi_;
};

class CFormComboBox final : public CQtList<QComboBox> {
 public:
  CFormComboBox(QWidget* parent, IControlWindow* parentWindow,
              const IControlHost::ControlSpec& spec, ControlReport report)
      : CQtList(new QComboBox(parent), parentWindow, spec, (spec.style & CBS_SORT) != 0) {
    // CBS_DROPDOWNLIST is 3 and contains the bit of CBS_DROPDOWN, 2, so both low bits are
    // compared; testing the bit alone would make a pure list editable as well.
    const bool editable = (spec.style & 0x3) == CBS_DROPDOWN;
    list_->setEditable(editable);
    // Otherwise Qt would add the typed text to the entries when the user presses Enter.
    list_->setInsertPolicy(QComboBox::NoInsert);
    list_->setCurrentIndex(-1);
    if (editable) list_->setEditText(ToQString(spec.text));
    // activated is emitted for the user's choice, even of the entry already chosen, and not by
    // setCurrentIndex, so SetCurSel reports no click.
    QObject::connect(list_, &QComboBox::activated, list_, [report, id = spec.id] {
      if (report) report(id, FORM_EVENT_CLICK);
    });
    if (editable) {
      QObject::connect(list_, &QComboBox::editTextChanged, list_, [report, id = spec.id] {
        if (report) report(id, FORM_EVENT_CONTROL_UPDATE);
      });
    }
    new CReportFilter(list_, spec.id, report, false);
    Placed(this, list_, spec);
  }
  // The edit field's text, or the selected entry's.
  std::string GetWindowText() const override {
    return Alive() ? FromQString(list_->currentText()) : std::string();
  }
  void SetWindowText(const std::string& text) override {
    // Without an edit field there is nothing to write to; the shown entry is changed by SetCurSel
    // instead.
    if (Alive() && list_->isEditable()) list_->setEditText(ToQString(text));
  }
  void DeleteString(int index) override {
    if (!Alive()) return;
    const QSignalBlocker blocker(list_);
    // Asked before the removal, because Qt then moves the current index to a neighbouring entry.
    const bool wasCurrent = list_->currentIndex() == index;
    list_->removeItem(index);
    // A deleted selection leaves none, as the control does.
    if (wasCurrent) list_->setCurrentIndex(-1);
  }
  void ResetContent() override {
    if (!Alive()) return;
    const QSignalBlocker blocker(list_);
    list_->clear();
  }
  void SetItemData(int index, void* data) override {
    if (Alive() && index >= 0 && index < list_->count())
      list_->setItemData(index, QVariant::fromValue(reinterpret_cast<qulonglong>(data)));
  }
  int GetCurSel() const override { return Alive() ? list_->currentIndex() : -1; }
  void SetCurSel(int index) override {
    if (!Alive()) return;
    const QSignalBlocker blocker(list_);
    list_->setCurrentIndex(index >= 0 && index < list_->count() ? index : -1);
  }
  int GetSelCount() const override { return GetCurSel() >= 0 ? 1 : 0; }
  // The first test keeps -1 from counting as selected when the combo box has no selection.
  bool IsSelected(int index) const override { return index >= 0 && index == GetCurSel(); }
  void SetSel(int index, bool selected) override { SetCurSel(selected ? index : -1); }

 private:
  QString Text(int index) const override { return Alive() ? list_->itemText(index) : QString(); }
  QVariant Data(int index) const override { return Alive() ? list_->itemData(index) : QVariant(); }
  int Insert(int index, const QString& text) override {
    const QSignalBlocker blocker(list_);
    // Read before the insertion changes it. If an entry was chosen, Qt keeps that entry current:
    // with 1 chosen, inserting at 0 makes the current index 2.
    const int current = list_->currentIndex();
    list_->insertItem(index, text);
    // Inserting into an empty combo box selects nothing.
    if (current < 0) list_->setCurrentIndex(-1);
    return index;
  }
};

}  // namespace

// Returns null for a kind without a case. The widget becomes a child of parent, and restyled is
// used by buttons alone.
IControlWindow* CreateQtControl(QWidget* parent, IControlWindow* parentWindow,
                                const IControlHost::ControlSpec& spec, ControlReport report,
                                std::function<void()> restyled) {
  switch (spec.kind) {
    case IControlHost::EDIT: return new CFormEdit(parent, parentWindow, spec, std::move(report));
    case IControlHost::BUTTON:
      return new CFormButton(parent, parentWindow, spec, std::move(report), std::move(restyled));
    case IControlHost::STATIC:
      return new CQtStatic(parent, parentWindow, spec, std::move(report));
    case IControlHost::SCROLLBAR: {
      auto* bar = new QScrollBar(Qt::Horizontal, parent);
      // A scroll bar needs nothing beyond the common window, so the base template is used directly
      // and Placed is called here instead of in a constructor.
      auto* window = new CQtWindow<IControlWindow>(bar, parentWindow, spec.id, true);
      return Placed(window, bar, spec);
    }
    case IControlHost::PROGRESS: return new CFormProgress(parent, parentWindow, spec);
    case IControlHost::LISTBOX:
      return new CFormListBox(parent, parentWindow, spec, std::move(report));
    case IControlHost::COMBOBOX:
      return new CFormComboBox(parent, parentWindow, spec, std::move(report));
  }
  return nullptr;
}

// Controls must be non-null and in the form's order, as a run is made of neighbours. If A and C
// carry WS_GROUP, the radio buttons A, B, C, D form the groups A, B and C, D.
void GroupRadioButtons(const std::vector<IControlWindow*>& controls) {
  QButtonGroup* run = nullptr;
  for (IControlWindow* control : controls) {
    // Tested before the kind, so any control with WS_GROUP ends the run, not only a radio button.
    // Other controls without it are passed over and the run goes on behind them.
    if ((control->GetStyle() & WS_GROUP) != 0) run = nullptr;
    auto* button = dynamic_cast<CFormButton*>(control);
    QAbstractButton* radio = button != nullptr ? button->Button() : nullptr;
    if (radio == nullptr || (control->GetStyle() & BS_TYPEMASK) != BS_AUTORADIOBUTTON) continue;
    if (run == nullptr) {
      // The run's group goes with the first button's outer widget.
      run = new QButtonGroup(button->Widget());
      run->setExclusive(true);
    }
    // On a repeated call the button may still be in its earlier group; it leaves that one before
    // it joins the new run.
    if (radio->group() != nullptr) radio->group()->removeButton(radio);
    run->addButton(radio);
  }
}

}  // namespace zarn
