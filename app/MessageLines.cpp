#include "app/MessageLines.h"

#include <new>
#include <utility>

#include "model/Instance.h"

namespace zarn {
namespace {

CMessageLines* g_lines = nullptr;

}  // namespace

int CMessageLines::AddMessage(std::string_view text, CInstance* instance, const char* action) {
  try {
    lines_.push_back(Line{std::string(text), instance, {}});
  } catch (const std::bad_alloc&) {
    return LB_ERRSPACE;
  }
  const int index = GetCount() - 1;
  if (action != nullptr) {
    try {
      lines_.back().action = action;
    } catch (const std::bad_alloc&) {
      // The line is worth more than its action.
    }
  }
  if (view_) view_->LineAppended(index);
  MoveCaret(index);
  return 0;
}

void CMessageLines::AppendToLastLine(std::string_view text) {
  if (lines_.empty()) {
    AddMessage(text, nullptr, nullptr);
    return;
  }
  Line& last = lines_.back();
  try {
    last.text.append(text);
  } catch (const std::bad_alloc&) {
    return;
  }
  // The merged line names no single instance any more.
  last.instance = nullptr;
  const int index = GetCount() - 1;
  if (view_) view_->LineChanged(index);
  MoveCaret(index);
}

void CMessageLines::NewLine() { AddMessage({}, nullptr, nullptr); }

void CMessageLines::Clear() {
  lines_.clear();
  caret_ = -1;
  if (view_) view_->LinesCleared();
}

void CMessageLines::ForgetInstance(const CInstance* instance) {
  if (instance == nullptr) return;
  for (Line& line : lines_) {
    if (line.instance == nullptr) continue;
    // A pointer that names no live instance is never followed up its parents.
    if (line.instance == instance || !CInstance::IsValidPointer(line.instance) ||
        line.instance->IsDescendantOf(instance, false))
      line.instance = nullptr;
  }
}

void CMessageLines::RunLineAction(int index) {
  if (index < 0 || index >= GetCount()) return;
  Line& line = lines_[index];
  if (line.instance == nullptr) return;
  if (!CInstance::IsValidPointer(line.instance)) {
    line.instance = nullptr;
    return;
  }
  if (line.action.empty()) return;
  try {
    // The run copies the text first: the action may clear the window, and the line with it.
    line.instance->FireEvent(line.action);
  } catch (...) {
    // A line's action must never take the window down with it.
  }
}

const CMessageLines::Line* CMessageLines::GetLine(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return &lines_[index];
}

void CMessageLines::MoveCaret(int index) {
  caret_ = index;
  if (view_) view_->CaretMoved(index);
}

CMessageLines* MessageWindowLines() { return g_lines; }

CMessageLines* SetMessageWindowLines(CMessageLines* lines) { return std::exchange(g_lines, lines); }

void ForgetMessageLines(const CInstance& instance) {
  if (g_lines) g_lines->ForgetInstance(&instance);
}

void ClearMessageLines() {
  if (g_lines) {
    g_lines->Clear();
  } else {
    MessageSink().Clear();
  }
}

}  // namespace zarn
