// CMetaDiagram: the meta type of DIAGRAM types: the background colour of new diagrams, and the
// diagram rows (background, the extent of the drawables, the last click in a view).
#pragma once

#include <cstdint>
#include <string>

#include "model/KindInstanceSeams.h"
#include "model/MetaDocumentTypes.h"

namespace zarn {

class CMetaDiagram : public CMetaDocument, public IDiagramTypeDefaults {
 public:
  CMetaDiagram(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
               CPropertyTable* predefinedTable);

  // --- IDiagramTypeDefaults: the Bg of new diagrams.
  std::uint32_t GetBg() const override { return bg_; }

  error_t InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                         CInstance* instance, bool set) override;

 private:
  // Which value of a diagram a read-only row reports.
  enum class Measure { kLeft, kTop, kRight, kBottom, kLastX, kLastY };

  error_t AccessBg(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessLeftX(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessTopY(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessRightX(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessBottomY(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessLastX(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessLastY(CScriptValue& value, bool set, CInstance* instance);
  static error_t AccessMeasure(Measure measure, CScriptValue& value, bool set,
                               CInstance* instance);

  std::uint32_t bg_ = 0xFFFFFF;
};

}  // namespace zarn
