// CMetaEmbeddedRel: the meta type of EMBEDDED_REL types, relationships embedded in runs of
// text: the font, size, colour and style word that new runs take, and the accessors of the
// run rows.
#pragma once

#include <cstdint>
#include <string>

#include "model/ContentInstances.h"
#include "model/MetaRelationshipTypes.h"

namespace zarn {

class CMetaEmbeddedRel : public CMetaRelationship, public IEmbeddedRelTypeDefaults {
 public:
  CMetaEmbeddedRel(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                   CPropertyTable* predefinedTable);

  // --- IEmbeddedRelTypeDefaults: a new run takes all four, the style word with its set marks.
  const std::string& GetDefaultFont() const override { return font_; }
  std::int32_t GetDefaultStyle() const override { return style_; }
  std::int32_t GetDefaultFontSize() const override { return fontSize_; }
  std::uint32_t GetDefaultColour() const override { return colour_; }

  // An embedded run stays when its target goes: it runs no OnRefDelete and keeps the target's
  // oid; it only forgets the pointer to the instance that is about to be freed.
  void FireRefDelete(CInstance* relationship) override;
  error_t InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                         CInstance* instance, bool set) override;

 private:
  error_t AccessStart(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessEnd(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessFont(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessFontSize(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessFg(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessBold(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessUnderline(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessItalic(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessStrike(CScriptValue& value, bool set, CInstance* instance);
  // One bit of the style word, of the run or of the type.
  error_t AccessStyleBit(std::int32_t bit, CScriptValue& value, bool set, CInstance* instance);
  // A run position, which the type does not keep.
  static error_t AccessPosition(bool start, CScriptValue& value, bool set, CInstance* instance);

  std::string font_ = "Arial";
  std::int32_t style_ = 0;
  std::int32_t fontSize_ = 120;  // tenths of a point
  std::uint32_t colour_ = 0;
};

}  // namespace zarn
