// The shape operations of meta-model definitions, made of the shape table and its shapes.
#pragma once

namespace zarn {

// Registers them with SetShapeDefinitions (model/define/MetaModelDefinitionShapes.h) for the
// program's lifetime; until then the TDL builtin "create_shape" gives 85.
void RegisterShapeDefinitions();

}  // namespace zarn
