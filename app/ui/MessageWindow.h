// CMessageWindow: the dock bar titled "Message Window" along the bottom of the main window, a
// list over the Message Window's lines whose caret follows the newest line; a double click runs
// the line's action on its instance.
#pragma once

#include <QDockWidget>
#include <memory>
#include <string_view>

#include "app/MessageLines.h"

class QListView;

namespace zarn {

class CInstance;
class MessageLinesModel;

class CMessageWindow final : public QDockWidget, private IMessageLinesView {
  Q_OBJECT

 public:
  // The child id of the list, kept as its object name.
  static constexpr int kListId = 0x8000;

  explicit CMessageWindow(QWidget* parent = nullptr);
  ~CMessageWindow() override;

  // The lines shown; what the program registers for writers.
  CMessageLines& Lines() { return lines_; }
  QListView* List() const { return list_; }

  int AddMessage(std::string_view text, CInstance* instance, const char* action) {
    return lines_.AddMessage(text, instance, action);
  }
  void AppendToLastLine(std::string_view text) { lines_.AppendToLastLine(text); }
  void Clear() { lines_.Clear(); }
  void ForgetInstance(const CInstance* instance) { lines_.ForgetInstance(instance); }

 private:
  void LineAppended(int index) override;
  void LineChanged(int index) override;
  void LinesCleared() override;
  void CaretMoved(int index) override;
  void ShowCaret();

  CMessageLines lines_;
  std::unique_ptr<MessageLinesModel> model_;
  QListView* list_;
  // The caret is shown once per turn of the event loop: a burst of lines lays the list out
  // once, not once per line.
  bool caretPending_ = false;
};

}  // namespace zarn
