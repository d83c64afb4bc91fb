// The clipboard's registration slot and the process's own clipboard.
#include "platform/Clipboard.h"

namespace zarn {
namespace {

CProcessClipboard g_processClipboard;
// Starts at the process's own clipboard and is never set to null, so Clipboard can dereference it
// unchecked.
IClipboard* g_clipboard = &g_processClipboard;

}  // namespace

std::optional<std::vector<unsigned char>> CProcessClipboard::GetData(const std::string& format) {
  const auto found = source_.GetFormats().find(format);
  if (found == source_.GetFormats().end()) return std::nullopt;
  return found->second;
}

IClipboard& Clipboard() { return *g_clipboard; }

IClipboard* SetClipboard(IClipboard* clipboard) {
  // The process's own clipboard is reported as null, so handing the result back to SetClipboard
  // restores the earlier state.
  IClipboard* previous = g_clipboard == &g_processClipboard ? nullptr : g_clipboard;
  g_clipboard = clipboard ? clipboard : &g_processClipboard;
  return previous;
}

}  // namespace zarn
