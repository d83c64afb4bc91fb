// The type factories of the drawable kinds whose meta-type classes the diagram layer builds.
// Whoever makes a registry for real (the application, the script drivers, tests) calls this
// once on it; until then the type factory refuses those kinds.
#pragma once

namespace zarn {

class CMetaModelRegistry;

// LINK and LISTBOX.
void RegisterDrawableTypeFactories(CMetaModelRegistry& registry);

}  // namespace zarn
