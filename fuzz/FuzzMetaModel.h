// What the project-reading fuzz targets share about their small meta-models.
#pragma once

#include "FuzzCheck.h"
#include "diagram/Drawable.h"
#include "model/MetaModel.h"
#include "model/MetaType.h"

namespace zarn {

// Nodes as plain drawables, the form the seed corpora were written in (the registration of the
// drawable kinds gives them the node class, which these seeds do not describe).
inline CInstance* MakePlainNode(CMetaType& type, CInstance* parent, CInstance*,
                                IInstanceOwner* owner) {
  return new CDrawable(&type, parent, owner);
}

// A new type named name on base, which every target's model can make.
inline CMetaType* MakeFuzzType(CMetaModel& metaModel, const char* base, const char* name) {
  CMetaType* type = nullptr;
  metaModel.CreateType(base, name, type);
  Check(type != nullptr);
  return type;
}

}  // namespace zarn
