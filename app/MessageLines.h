// CMessageLines: the lines of the Message Window (text, instance, action text), the caret on
// them and the run of a line's action. The window shows them; scripts, traces and database
// extraction write them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/OutputSinks.h"

namespace zarn {

class CInstance;

// What AddMessage answers when a line cannot be stored: the list box's out-of-space code.
inline constexpr int LB_ERRSPACE = -2;

// The window over the lines: told of every change so that it can show it.
class IMessageLinesView {
 public:
  virtual ~IMessageLinesView() = default;
  virtual void LineAppended(int index) = 0;
  virtual void LineChanged(int index) = 0;
  virtual void LinesCleared() = 0;
  // The caret moved to index; the window scrolls it into view.
  virtual void CaretMoved(int index) = 0;
};

// The lines in the order written. A line's instance is held by pointer only while the document
// can tell about its deletion (ForgetInstance when it is parked); it is checked against the
// live instances before its action runs, so a line left pointing at a freed instance is inert.
// Trace writes reach the lines as IMessageSink, the project document through the registered
// lines (ForgetMessageLines, ClearMessageLines).
class CMessageLines final : public IMessageSink {
 public:
  struct Line {
    std::string text;
    CInstance* instance = nullptr;
    std::string action;
  };

  CMessageLines() = default;
  CMessageLines(const CMessageLines&) = delete;
  CMessageLines& operator=(const CMessageLines&) = delete;

  // Not owned; null for none.
  void SetView(IMessageLinesView* view) { view_ = view; }

  // Appends a line with instance and action (null for none) and moves the caret to it: 0, or
  // LB_ERRSPACE with nothing added when the line cannot be stored. A line whose action cannot
  // be stored stays, without an action.
  int AddMessage(std::string_view text, CInstance* instance, const char* action);
  // The last line becomes its text followed by text and keeps no instance; on an empty list a
  // first line with the text. The caret moves to it. Without memory the line stays as it was.
  void AppendToLastLine(std::string_view text) override;
  // A trace's new line: an empty line without instance or action.
  void NewLine() override;
  void Clear() override;
  // Every line whose instance is instance, lies below it or is no longer live stops pointing
  // at it.
  void ForgetInstance(const CInstance* instance);

  // Runs the action of line index on its instance (as the instance's event handler), when the
  // line has a live instance and a non-empty action; anything the run throws is swallowed.
  void RunLineAction(int index);

  int GetCount() const { return static_cast<int>(lines_.size()); }
  // Null when index is out of range.
  const Line* GetLine(int index) const;
  // The line the caret is on; -1 on an empty list.
  int GetCaret() const { return caret_; }

 private:
  void MoveCaret(int index);

  std::vector<Line> lines_;
  int caret_ = -1;
  IMessageLinesView* view_ = nullptr;
};

// The program's Message Window lines, for the writers that give a line an instance and an
// action (the message builtin, database extraction). The window registers its lines at
// start-up; until then there are none and such lines are dropped.
CMessageLines* MessageWindowLines();
// Registers lines (not owned; null for none) and returns the previous ones.
CMessageLines* SetMessageWindowLines(CMessageLines* lines);

// What the project document asks of the registered lines: those that point at instance, or at
// anything below it, stop pointing at it; and every line goes. Without registered lines no line
// points at an instance, and clearing empties the message sink.
void ForgetMessageLines(const CInstance& instance);
void ClearMessageLines();

}  // namespace zarn
