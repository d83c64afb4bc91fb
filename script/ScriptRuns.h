// How many script runs are in progress on this thread: every interpreter's runs count.
#pragma once

namespace zarn {

// The runs in progress on this thread, nested ones included. A run waits for whatever it
// started, so each run counted under code that is not itself a run is suspended in a nested
// loop (a modal form, a dialog, a box) and will return to what it holds.
int ScriptRunsInProgress();

// Counts one run while it lives.
class CScriptRunScope {
 public:
  CScriptRunScope();
  ~CScriptRunScope();
  CScriptRunScope(const CScriptRunScope&) = delete;
  CScriptRunScope& operator=(const CScriptRunScope&) = delete;
};

}  // namespace zarn
