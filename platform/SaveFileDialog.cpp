// The registration slot of the save-file dialog and its headless default.
#include "platform/SaveFileDialog.h"

namespace zarn {
namespace {

class CancellingDialog final : public ISaveFileDialog {
 public:
  bool Run(const SaveFileRequest&, std::string&) override { return false; }
};

CancellingDialog g_cancelling;
ISaveFileDialog* g_dialog = &g_cancelling;

}  // namespace

ISaveFileDialog& SaveFileDialog() { return *g_dialog; }

ISaveFileDialog* SetSaveFileDialog(ISaveFileDialog* dialog) {
  ISaveFileDialog* previous = g_dialog == &g_cancelling ? nullptr : g_dialog;
  g_dialog = dialog ? dialog : &g_cancelling;
  return previous;
}

}  // namespace zarn
