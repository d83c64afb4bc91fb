// The save-file dialog as the model asks for it (project and XML files): what the dialog
// shows and the path chosen. The window layer registers its dialog; tests script one.
#pragma once

#include <string>

namespace zarn {

// One save dialog.
struct SaveFileRequest {
  std::string defaultExtension;  // without the dot; added to a chosen name that has none
  std::string fileName;          // the name proposed
  std::string filter;            // "description|pattern||" pairs, as "zARN Files (*.zarn)|*.zarn||"
  std::string initialFolder;     // empty: the dialog's own choice
  bool overwritePrompt = true;   // asks before an existing file is chosen
  bool hideReadOnly = true;      // no read-only check box
  std::string title;             // empty: the dialog's own
  // Only folders are shown and chosen; the path answered is the chosen folder joined with
  // fileName.
  bool folderMode = false;
};

class ISaveFileDialog {
 public:
  virtual ~ISaveFileDialog() = default;
  // Shows the dialog; true with the chosen path, false when it was cancelled.
  virtual bool Run(const SaveFileRequest& request, std::string& chosenPath) = 0;
};

// The registered dialog; until one is registered every dialog is cancelled.
ISaveFileDialog& SaveFileDialog();
// Registers dialog (not owned; null restores the default); returns the previous one.
ISaveFileDialog* SetSaveFileDialog(ISaveFileDialog* dialog);

}  // namespace zarn
