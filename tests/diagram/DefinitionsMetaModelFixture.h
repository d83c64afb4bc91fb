// The diagram layer's test meta-model "Definitions" (tests/diagram/data) loaded end to end:
// the definition builtins, the diagram layer's type factories and shape operations, and the
// diagram instances, so a test can make diagrams of its types.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "diagram/Diagram.h"
#include "diagram/DrawableTypeFactories.h"
#include "diagram/ShapeDefinitions.h"
#include "model/KindInstanceSeams.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/define/MetaModelDefinitionShapes.h"
#include "model/define/TdlBuiltins.h"
#include "script/GeneralBuiltins.h"
#include "script/ScriptInterpreter.h"
#include "support/RecordingSinks.h"
#include "support/RecordingUserInterface.h"

namespace zarn::testing {

class DefinitionsMetaModelFixture : public ::testing::Test {
 protected:
  DefinitionsMetaModelFixture()
      : previousShapes_(ShapeDefinitions()), previousDiagrams_(GetInstanceFactory(DIAGRAM)) {
    RegisterShapeDefinitions();
    RegisterDiagramInstances();
  }
  ~DefinitionsMetaModelFixture() override {
    SetInstanceFactory(DIAGRAM, previousDiagrams_);
    SetShapeDefinitions(previousShapes_);
  }

  void SetUp() override {
    ASSERT_TRUE(RegisterGeneralBuiltins(interpreter));
    ASSERT_TRUE(RegisterTdlBuiltins(interpreter));
    RegisterDrawableTypeFactories(registry);
    registry.SetMetaModelsFolder(
        (std::filesystem::path(__FILE__).parent_path() / "data" / "MetaModels").string());
    bool created = false;
    loaded = registry.CreateMetaModel("Definitions", created);
    ASSERT_NE(loaded, nullptr) << (ui.boxes.empty() ? "" : ui.boxes.front().text);
    ASSERT_TRUE(created);
  }

  // The loaded type of that name and class; fails the test when there is none.
  template <typename Type = CMetaType>
  Type& TypeOf(const char* name) {
    auto* type = dynamic_cast<Type*>(loaded->FindType(name));
    EXPECT_NE(type, nullptr) << name;
    return *type;
  }

  RecordingUserInterface ui;
  RecordingStandardOutput out;
  CScriptInterpreter interpreter;
  CMetaModelRegistry registry{&interpreter};
  CMetaModel* loaded = nullptr;

 private:
  IShapeDefinitions* previousShapes_;
  InstanceFactory previousDiagrams_;
};

}  // namespace zarn::testing
