// A fixture for the definition operations: a meta-model over a registry whose NODE and LINK
// kinds are the fake drawable classes, its definition operations, a second meta-model for
// foreign handles, and the fake layers registered.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "DefinitionFakes.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/define/MetaModelDefinition.h"
#include "script/ScriptInterpreter.h"
#include "support/RecordingUserInterface.h"
#include "support/ScriptValues.h"

namespace zarn::testing {

class DefinitionFixture : public ::testing::Test {
 protected:
  DefinitionFixture() { DefinitionLayers::RegisterDrawableKinds(registry); }

  // A new type of this meta-model; fails the test when it cannot be made.
  CMetaType* Type(const char* name, const char* base, CMetaModel* in = nullptr) {
    CMetaType* type = nullptr;
    EXPECT_EQ((in != nullptr ? *in : model).CreateType(base, name, type), ERR_NONE) << name;
    return type;
  }

  RecordingUserInterface ui;
  CScriptInterpreter interpreter;
  CMetaModelRegistry registry{&interpreter};
  DefinitionLayers layers;
  CMetaModel model{"Test", registry, &interpreter};
  CMetaModel other{"Other", registry, &interpreter};
  CMetaModelDefinition definition{model};
};

}  // namespace zarn::testing
