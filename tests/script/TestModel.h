// A model and a meta-model for script tests: named objects with properties that scripts read
// and write through `.property`, every write and change notification kept as a log line.
#pragma once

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
      log.push_back(object->name + "." + name + " := " + value.ToString());
      return ERR_NONE;
    }
    auto found = object->properties.find(name);
    if (found == object->properties.end()) return ERR_INVALID_PROPERTY_NAME;
    return static_cast<error_t>(value.Copy(found->second));
  }
  error_t NotifyInstanceChanged(void* instance, bool refreshNavigator) override {
    Object* object = Find(instance);
    if (object == nullptr) return ERR_ILLEGAL_INSTANCE;
    log.push_back("changed " + object->name + (refreshNavigator ? " (navigator)" : ""));
    return ERR_NONE;
  }
  error_t StartRemoteCommands(const char* port) override {
    log.push_back(std::string("start server ") + (port != nullptr ? port : "default"));
    return ERR_NONE;
  }
  void StopRemoteCommands() override { log.push_back("stop server"); }

  std::vector<std::string> log;

 private:
  std::vector<std::unique_ptr<Object>> objects_;
};

class TestMetaModel final : public IScriptMetaModel {
 public:
  error_t SetTypeProperty(void* type, const char* name, const CScriptValue& value) override {
    if (type == nullptr) return ERR_ILLEGAL_META_TYPE;
    log.push_back(std::string("type property ") + name + " := " + value.ToString());
    return ERR_NONE;
  }

  std::vector<std::string> log;
};

}  // namespace zarn::testing
