// The image operations of meta-model definitions, made of named images and the icon list.
#pragma once

namespace zarn {

// Registers them with SetImageDefinitions (model/define/MetaModelDefinitionShapes.h) for the
// program's lifetime; until then the TDL builtins "image" and "image_list" give 85.
void RegisterImageDefinitions();

}  // namespace zarn
