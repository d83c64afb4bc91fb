// CMetaNode: the meta type of NODE types: the default shape and style word of new nodes, the
// accessors of the NODE rows, and the node's drawing.
#pragma once

#include "diagram/MetaDrawable.h"

namespace zarn {

class CShape;

class CMetaNode : public CMetaDrawable {
 public:
  CMetaNode(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
            CPropertyTable* predefinedTable);

  // Null when the type has none; owned by the meta-model's shape table.
  CShape* GetDefaultShape() const { return node_.shape; }
  // Bits 0 to 3 the line style, bits 4 to 10 the fill style.
  int GetDefaultStyle() const { return node_.style; }

  // The shape of that name in the meta-model's shape table; null when there is none.
  CShape* FindShape(const char* name) const;

  CInstance* CreateInstance(CInstance* parent, CInstance* home) override;
  void DrawInstance(CDrawable& drawable, CDC& dc, float zoom, std::int32_t dx,
                    std::int32_t dy) override;
  void DrawInstanceOutline(CDrawable& drawable, CDC& dc, float zoom,
                           const CIntRect& rect) override;
  error_t InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                         CInstance* instance, bool set) override;

 private:
  error_t AccessShape(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessLineStyle(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessFillStyle(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessIsImage(CScriptValue& value, bool set, CInstance* instance);
  // One of the two style fields of the style word, by name.
  error_t AccessStyle(bool line, CScriptValue& value, bool set, CInstance* instance);

  struct NodeFields {
    CShape* shape = nullptr;
    int style = 1;  // solid line, no fill
  };
  NodeFields node_;
};

}  // namespace zarn
