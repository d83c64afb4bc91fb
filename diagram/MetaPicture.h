// CMetaPicture: the meta type of PICTURE types, whose instances draw their own picture.
#pragma once

#include "diagram/MetaDrawable.h"

namespace zarn {

class CMetaPicture : public CMetaDrawable {
 public:
  CMetaPicture(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
               CPropertyTable* predefinedTable);

  CInstance* CreateInstance(CInstance* parent, CInstance* home) override;
  void DrawInstance(CDrawable& drawable, CDC& dc, float zoom, std::int32_t dx,
                    std::int32_t dy) override;
};

}  // namespace zarn
