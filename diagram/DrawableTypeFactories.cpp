/*
 * Connects each diagram kind with the classes that represent it, in two tables. The registry
 * passed in learns which meta-type class to build for a kind, and the instance factory slots learn
 * which drawable class to build from such a type. Registering the types ends by filling the
 * instance slots, so one call covers both halves. Some kinds fill their slot through a function of
 * their own, the others through one shared template.
 */
#include "diagram/DrawableTypeFactories.h"

#include "diagram/Animation.h"
#include "diagram/Diagram.h"
#include "diagram/Link.h"
#include "diagram/ListShape.h"
#include "diagram/MetaAnimation.h"
#include "diagram/MetaDiagram.h"
#include "diagram/MetaLink.h"
#include "diagram/MetaListBox.h"
#include "diagram/MetaNode.h"
#include "diagram/MetaPicture.h"
#include "diagram/MetaText.h"
#include "diagram/MetaWindowDrawable.h"
#include "diagram/Node.h"
#include "diagram/Picture.h"
#include "diagram/TextArea.h"
#include "diagram/TextDrawable.h"
#include "diagram/WindowDrawable.h"
#include "model/KindInstanceSeams.h"
#include "model/MetaModelRegistry.h"

namespace zarn {
namespace {

// Serves the classes whose constructor takes type, parent and owner; the third argument has no
// place there and is dropped.
template <typename Drawable>
CInstance* MakeDrawable(CMetaType& type, CInstance* parent, CInstance*, IInstanceOwner* owner) {
  return new Drawable(&type, parent, owner);
}

}  // namespace

void RegisterDrawableInstanceFactories() {
  RegisterDiagramInstances();
  RegisterLinkInstances();
  RegisterListShapeInstances();
  RegisterNodeInstances();
  SetInstanceFactory(PICTURE, &MakeDrawable<CPicture>);
  SetInstanceFactory(TEXT_AREA, &MakeDrawable<CTextArea>);
  SetInstanceFactory(TEXT_DRAWABLE, &MakeDrawable<CTextDrawable>);
  SetInstanceFactory(WIN_BUTTON, &MakeDrawable<CWinButton>);
  SetInstanceFactory(FORM, &MakeDrawable<CFormDrawable>);
  SetInstanceFactory(ANIMATION, &MakeDrawable<CAnimation>);
}

void RegisterDrawableTypeFactories(CMetaModelRegistry& registry) {
  registry.RegisterTypeFactory(DIAGRAM, MakeMetaType<CMetaDiagram>);
  registry.RegisterTypeFactory(LINK, MakeMetaType<CMetaLink>);
  registry.RegisterTypeFactory(LISTBOX, MakeMetaType<CMetaListBox>);
  registry.RegisterTypeFactory(NODE, MakeMetaType<CMetaNode>);
  registry.RegisterTypeFactory(PICTURE, MakeMetaType<CMetaPicture>);
  registry.RegisterTypeFactory(TEXT_AREA, MakeMetaType<CMetaTextArea>);
  registry.RegisterTypeFactory(TEXT_DRAWABLE, MakeMetaType<CMetaTextDrawable>);
  registry.RegisterTypeFactory(WIN_BUTTON, MakeMetaType<CMetaWinButton>);
  registry.RegisterTypeFactory(FORM, MakeMetaType<CMetaForm>);
  registry.RegisterTypeFactory(ANIMATION, MakeMetaType<CMetaAnimation>);
  // Takes no registry, so preparing a second registry sets the same slots to the same functions
  // again.
  RegisterDrawableInstanceFactories();
}

}  // namespace zarn
