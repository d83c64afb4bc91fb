// The application as a project document of a benchmark sees it: the registry it was given.
#pragma once

#include <string>

#include "app/DocumentSeams.h"
#include "model/MetaModelRegistry.h"

namespace zarn::bench {

class BenchApplication final : public IProjectApplication {
 public:
  explicit BenchApplication(CMetaModelRegistry& registry) : registry_(registry) {}
  CMetaModelRegistry& GetMetaModelRegistry() override { return registry_; }
  std::string GetDefaultFolder() const override { return {}; }
  void ClearDefaultFolder() override {}

 private:
  CMetaModelRegistry& registry_;
};

}  // namespace zarn::bench
