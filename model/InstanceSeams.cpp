// The registration slots of the instances' seams and their silent defaults.
#include "model/InstanceSeams.h"

namespace zarn {
namespace {

// Holds one global pointer per seam, which its setter swaps and its getter reads. The observer and
// cursor pointers start at do-nothing objects and never become null, so callers need no check; the
// interpreter pointer can be null.
class SilentInstanceObserver final : public IInstanceObserver {
 public:
  void InstanceRenamed(CInstance&) override {}
  void InstanceIconChanged(CInstance&) override {}
};

class SilentWaitCursor final : public IWaitCursor {
 public:
  void Begin() override {}
  void End() override {}
};

SilentInstanceObserver g_silentObserver;
IInstanceObserver* g_observer = &g_silentObserver;
SilentWaitCursor g_silentCursor;
IWaitCursor* g_cursor = &g_silentCursor;
CScriptInterpreter* g_interpreter = nullptr;

}  // namespace

IInstanceObserver& InstanceObserver() { return *g_observer; }

IInstanceObserver* SetInstanceObserver(IInstanceObserver* observer) {
  // The silent default is reported as null, so passing the result back to this setter restores it.
  IInstanceObserver* previous = g_observer == &g_silentObserver ? nullptr : g_observer;
  g_observer = observer ? observer : &g_silentObserver;
  return previous;
}

IWaitCursor& WaitCursor() { return *g_cursor; }

// Swap only while no CWaitCursorScope lives: its destructor looks the cursor up again, so End
// would reach one that had no Begin.
IWaitCursor* SetWaitCursor(IWaitCursor* cursor) {
  IWaitCursor* previous = g_cursor == &g_silentCursor ? nullptr : g_cursor;
  g_cursor = cursor ? cursor : &g_silentCursor;
  return previous;
}

CScriptInterpreter* EventInterpreter() { return g_interpreter; }

CScriptInterpreter* SetEventInterpreter(CScriptInterpreter* interpreter) {
  CScriptInterpreter* previous = g_interpreter;
  // Null is stored as it is, which lets CEventInterpreterScope put back an empty registration.
  g_interpreter = interpreter;
  return previous;
}

}  // namespace zarn
