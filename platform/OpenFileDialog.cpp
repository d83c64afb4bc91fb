// The registration slot of the open-file dialog and its headless default.
#include "platform/OpenFileDialog.h"

namespace zarn {
namespace {

class CancellingDialog final : public IOpenFileDialog {
 public:
  bool Run(const OpenFileRequest&, std::string&) override { return false; }
};

CancellingDialog g_cancelling;
IOpenFileDialog* g_dialog = &g_cancelling;

}  // namespace

IOpenFileDialog& OpenFileDialog() { return *g_dialog; }

IOpenFileDialog* SetOpenFileDialog(IOpenFileDialog* dialog) {
  IOpenFileDialog* previous = g_dialog == &g_cancelling ? nullptr : g_dialog;
  g_dialog = dialog ? dialog : &g_cancelling;
  return previous;
}

}  // namespace zarn
