/*
 * Sets up PICTURE types with no defaults of their own, makes their instances through
 * MakeKindInstance and leaves the drawing to each instance.
 */
#include "diagram/MetaPicture.h"

#include "diagram/Drawable.h"
#include "diagram/DrawableKindSeams.h"
#include "model/KindInstanceSeams.h"

namespace zarn {

CMetaPicture::CMetaPicture(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                           CPropertyTable* predefinedTable)
    : CMetaDrawable(std::move(typeName), parentType, metaModel, predefinedTable, PICTURE) {}

CInstance* CMetaPicture::CreateInstance(CInstance* parent, CInstance* home) {
  return MakeKindInstance(*this, parent, home);
}

void CMetaPicture::DrawInstance(CDrawable& drawable, CDC& dc, float zoom, std::int32_t dx,
                                std::int32_t dy) {
  // The cast finds the instance's picture interface; one without it draws nothing and raises no
  // error.
  if (auto* picture = dynamic_cast<IPictureInstance*>(&drawable))
    picture->DrawPicture(dc, zoom, dx, dy);
}

}  // namespace zarn
