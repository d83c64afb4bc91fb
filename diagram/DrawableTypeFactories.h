// The type factories of the kinds whose meta-type classes the diagram layer builds: DIAGRAM and
// the drawable kinds.
// Whoever makes a registry for real (the application, the script drivers, tests) calls this
// once on it; until then the type factory refuses those kinds.
#pragma once

namespace zarn {

class CMetaModelRegistry;

// DIAGRAM, LINK, LISTBOX, NODE, PICTURE, TEXT_AREA, TEXT_DRAWABLE, WIN_BUTTON, FORM and
// ANIMATION, and the instance factories of the kinds whose instance classes are built.
void RegisterDrawableTypeFactories(CMetaModelRegistry& registry);
// The instance factories (KindInstanceSeams.h) of every kind whose instance class is built:
// DIAGRAM (with the stacking of new drawables), LINK (with the document's reader of link ends),
// LISTBOX (with the list-item appender), NODE, PICTURE, TEXT_AREA and TEXT_DRAWABLE.
void RegisterDrawableInstanceFactories();

}  // namespace zarn
