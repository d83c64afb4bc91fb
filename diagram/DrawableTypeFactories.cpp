#include "diagram/DrawableTypeFactories.h"

#include "diagram/MetaLink.h"
#include "diagram/MetaListBox.h"
#include "model/MetaModelRegistry.h"

namespace zarn {

void RegisterDrawableTypeFactories(CMetaModelRegistry& registry) {
  registry.RegisterTypeFactory(LINK, MakeMetaType<CMetaLink>);
  registry.RegisterTypeFactory(LISTBOX, MakeMetaType<CMetaListBox>);
}

}  // namespace zarn
