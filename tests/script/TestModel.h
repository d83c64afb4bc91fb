// A model and a meta-model for script tests: named objects with properties that scripts read
// and write through `.property`, every write and change notification kept as a log line.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "script/ScriptModel.h"

namespace zarn::testing {

class TestModel final : public IScriptModel {
 public:
  struct Object {
    std::string name;
    std::map<std::string, CScriptValue> properties;
  };

  // A new object; its handle is what OID values carry.
  void* AddObject(const std::string& name) {
    objects_.push_back(std::make_unique<Object>());
    objects_.back()->name = name;
    return objects_.back().get();
  }
  Object* Find(void* handle) const {
    for (const auto& object : objects_) {
      if (object.get() == handle) return object.get();
    }
    return nullptr;
  }
  void Set(void* handle, const std::string& name, const CScriptValue& value) {
    Find(handle)->properties[name] = value;
  }

  error_t AccessProperty(void* instance, const char* name, CScriptValue& value,
                         bool set) override {
    Object* object = Find(instance);
    if (object == nullptr) return ERR_ILLEGAL_INSTANCE;
    if (set) {
      object->properties[name] = value;
      Log(object->name + "." + name + " := " + Shown(value));
      return ERR_NONE;
    }
    auto found = object->properties.find(name);
    if (found == object->properties.end()) return ERR_INVALID_PROPERTY_NAME;
    return static_cast<error_t>(value.Copy(found->second));
  }
  error_t NotifyInstanceChanged(void* instance, bool refreshNavigator) override {
    Object* object = Find(instance);
    if (object == nullptr) return ERR_ILLEGAL_INSTANCE;
    Log("changed " + object->name + (refreshNavigator ? " (navigator)" : ""));
    return ERR_NONE;
  }
  error_t StartRemoteCommands(const char* port) override {
    Log(std::string("start server ") + (port != nullptr ? port : "default"));
    return ERR_NONE;
  }
  void StopRemoteCommands() override { Log("stop server"); }

  // A value's text, objects of this model by their names.
  std::string Shown(const CScriptValue& value) const {
    if (value.Type() == SV_OID) {
      if (Object* object = Find(value.GetOid())) return object->name;
      return value.GetOid() == nullptr ? "(null)" : "(no object)";
    }
    return value.ToString();
  }
  void Log(const std::string& line) {
    log.push_back(line);
    if (onLog) onLog(line);
  }

  std::vector<std::string> log;
  // Called with every line as it is logged.
  std::function<void(const std::string&)> onLog;

 private:
  std::vector<std::unique_ptr<Object>> objects_;
};

class TestMetaModel final : public IScriptMetaModel {
 public:
  error_t SetTypeProperty(void* type, const char* name, const CScriptValue& value) override {
    if (type == nullptr) return ERR_ILLEGAL_META_TYPE;
    std::string line = std::string("type property ") + name + " := " + value.ToString();
    log.push_back(line);
    if (onLog) onLog(line);
    return ERR_NONE;
  }

  std::vector<std::string> log;
  std::function<void(const std::string&)> onLog;
};

}  // namespace zarn::testing
