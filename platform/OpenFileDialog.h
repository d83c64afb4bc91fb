// The open-file dialog as the core asks for it (XML files to import, among others): what the dialog shows
// and the path chosen. The window layer registers its dialog; tests script one.
#pragma once

#include <string>

namespace zarn {

// One open dialog.
struct OpenFileRequest {
  std::string defaultExtension;  // without the dot; added to a typed name that has none
  std::string filter;            // "description|pattern||" pairs, as "xml Files (*.xml)|*.xml||"
  std::string initialFolder;     // empty: the dialog's own choice
  std::string fileName;          // the name proposed; empty for none
  std::string title;             // empty: the dialog's own
};

class IOpenFileDialog {
 public:
  virtual ~IOpenFileDialog() = default;
  // Shows the dialog; true with the chosen path, false when it was cancelled.
  virtual bool Run(const OpenFileRequest& request, std::string& chosenPath) = 0;
};

// The registered dialog; until one is registered every dialog is cancelled.
IOpenFileDialog& OpenFileDialog();
// Registers dialog (not owned; null restores the default); returns the previous one.
IOpenFileDialog* SetOpenFileDialog(IOpenFileDialog* dialog);

}  // namespace zarn
