// The seams through which a running script reaches the model: the project document of a
// program in TML mode and the meta-model that a definition script builds in TDL mode. The
// document and the meta-model implement them; the interpreter knows nothing more of either.
#pragma once

#include "base/zARNPLError.h"
#include "script/ScriptValue.h"

namespace zarn {

// The project document as scripts see it. OID values carry its instances as opaque handles;
// it checks every handle before use.
class IScriptModel {
 public:
  virtual ~IScriptModel() = default;
  // Reads (set false) or writes (set true) the property `name` of `instance`. Returns an
  // error number: 86 for a handle that is no live instance, the property's own errors.
  virtual error_t AccessProperty(void* instance, const char* name, CScriptValue& value,
                                 bool set) = 0;
  // Tells the document's views and forms that `instance` changed.
  virtual error_t NotifyInstanceChanged(void* instance, bool refreshNavigator) = 0;
  // The script message server; `port` null means its default port.
  virtual error_t StartRemoteCommands(const char* port) = 0;
  virtual void StopRemoteCommands() = 0;
};

// The meta-model that a definition script defines into.
class IScriptMetaModel {
 public:
  virtual ~IScriptMetaModel() = default;
  // Sets the type-level property `name` of the meta type `type` (an OID handle).
  virtual error_t SetTypeProperty(void* type, const char* name, const CScriptValue& value) = 0;
};

}  // namespace zarn
