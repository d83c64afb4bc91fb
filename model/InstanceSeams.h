// The seams through which instances reach what later layers own: the project document that
// holds them, the document role of document instances, the Navigator's relabel, the wait
// cursor and the application's interpreter. Each later layer implements or registers its side.
#pragma once

#include <cstdint>
#include <string>

#include "base/zARNPLError.h"

namespace zarn {

class CInstance;
class CLinkRecord;
class CScriptInterpreter;

// The project document as the instances it holds see it.
class IInstanceOwner {
 public:
  virtual ~IInstanceOwner() = default;
  // The document's create operation: a new child of parent of the named type, appended to
  // parent's children, with its own property instances; the type's creation event runs when
  // fireCreateEvent is set, and propertyInstance marks the new instance as a property's value.
  virtual error_t CreateInstance(const std::string& typeName, CInstance* parent,
                                 CInstance*& out, bool fireCreateEvent,
                                 bool propertyInstance) = 0;
  // The record of the linked-document registry whose document is topDocument; null when none.
  virtual CLinkRecord* FindLinkRecord(const CInstance* topDocument) const = 0;
};

// What a document instance adds for the instances below it: the oid counter of its tree and
// the state of its window.
class IDocumentRole {
 public:
  virtual ~IDocumentRole() = default;
  // Raises the counter by one and returns it; 0 once the last oid has been handed out.
  virtual std::uint32_t AllocateOid() = 0;
  // The instance through which the open project was entered.
  virtual CInstance* GetHomeDocument() const = 0;
  virtual bool IsModified() const = 0;
  // This document's modified byte only.
  virtual void SetModifiedFlag(bool modified) = 0;
  // Changed since the last undo checkpoint.
  virtual void SetTouched(bool touched) = 0;
  virtual bool IsReadOnly() const = 0;
};

// Told when an instance's label in the Navigator has to change. The Navigator registers
// itself; until then nobody is told.
class IInstanceObserver {
 public:
  virtual ~IInstanceObserver() = default;
  virtual void InstanceRenamed(CInstance& instance) = 0;
  virtual void InstanceIconChanged(CInstance& instance) = 0;
};

IInstanceObserver& InstanceObserver();
// Registers observer (not owned; null restores the silent default); returns the previous one.
IInstanceObserver* SetInstanceObserver(IInstanceObserver* observer);

// The wait cursor over long operations; calls nest. A silent one until the window layer
// registers its own.
class IWaitCursor {
 public:
  virtual ~IWaitCursor() = default;
  virtual void Begin() = 0;
  virtual void End() = 0;
};

IWaitCursor& WaitCursor();
// Registers cursor (not owned; null restores the silent default); returns the previous one.
IWaitCursor* SetWaitCursor(IWaitCursor* cursor);

// Shows the wait cursor while it lives.
class CWaitCursorScope {
 public:
  CWaitCursorScope() { WaitCursor().Begin(); }
  ~CWaitCursorScope() { WaitCursor().End(); }
  CWaitCursorScope(const CWaitCursorScope&) = delete;
  CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;
};

// The interpreter that runs instances' event scripts: the application's, registered at
// start-up (not owned). Null until then.
CScriptInterpreter* EventInterpreter();
CScriptInterpreter* SetEventInterpreter(CScriptInterpreter* interpreter);

// Registers interpreter as the event interpreter for the scope's life, as a test driver or a
// fuzz target does, and puts the previous one back, unless another was registered meanwhile
// (an application started during the scope keeps its own).
class CEventInterpreterScope {
 public:
  explicit CEventInterpreterScope(CScriptInterpreter& interpreter)
      : interpreter_(&interpreter), previous_(SetEventInterpreter(&interpreter)) {}
  ~CEventInterpreterScope() {
    if (EventInterpreter() == interpreter_) SetEventInterpreter(previous_);
  }
  CEventInterpreterScope(const CEventInterpreterScope&) = delete;
  CEventInterpreterScope& operator=(const CEventInterpreterScope&) = delete;

 private:
  CScriptInterpreter* interpreter_;
  CScriptInterpreter* previous_;
};

}  // namespace zarn
