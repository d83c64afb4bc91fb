// The meta types of the two text kinds: CMetaTextArea (TEXT_AREA) and CMetaTextDrawable
// (TEXT_DRAWABLE, rotated text of several lines), with the defaults and the accessors of the
// rows they share kept once in TextTypeDefaults.
#pragma once

#include <cstdint>
#include <string>

#include "diagram/MetaDrawable.h"

namespace zarn {

// What both text kinds give new instances, and the accessors of their shared rows.
struct TextTypeDefaults {
  enum class Row { kFontSize, kFontPointSize, kFont, kBold, kUnderline, kItalic, kStrike,
                   kOpaque, kBlankText, kText };

  std::string text;
  std::string blankText;  // drawn while an instance's text is empty
  std::string font = "Arial";
  std::int32_t fontSize = 35;  // 0.1 mm
  int style = 0;               // the style bits of DrawableKindSeams.h

  // The row's accessor (value, set flag, instance or null); 87 for an instance that is no text.
  error_t Access(Row row, CScriptValue& value, bool set, CInstance* instance);
};

// A size in points as 0.1 mm: points times 3.52777777, truncated toward zero and saturated.
std::int32_t PointsToTenthMillimetres(std::int32_t points);

class CMetaTextArea : public CMetaDrawable {
 public:
  CMetaTextArea(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                CPropertyTable* predefinedTable);

  const TextTypeDefaults& GetTextDefaults() const { return text_; }

  CInstance* CreateInstance(CInstance* parent, CInstance* home) override;
  void DrawInstance(CDrawable& drawable, CDC& dc, float zoom, std::int32_t dx,
                    std::int32_t dy) override;
  void ScaleInstance(CDrawable& drawable, float zoom, std::int32_t x, std::int32_t y) override;
  error_t InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                         CInstance* instance, bool set) override;

 private:
  TextTypeDefaults text_;
};

class CMetaTextDrawable : public CMetaDrawable {
 public:
  CMetaTextDrawable(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                    CPropertyTable* predefinedTable);

  const TextTypeDefaults& GetTextDefaults() const { return text_; }
  std::int32_t GetDefaultAngle() const { return textDrawable_.angle; }
  // Never below 1.
  std::int32_t GetLineCount() const { return textDrawable_.lineCount; }
  bool MayRotate() const { return textDrawable_.rotation != 0; }

  CInstance* CreateInstance(CInstance* parent, CInstance* home) override;
  void DrawInstance(CDrawable& drawable, CDC& dc, float zoom, std::int32_t dx,
                    std::int32_t dy) override;
  void DrawInstanceOutline(CDrawable& drawable, CDC& dc, float zoom,
                           const CIntRect& rect) override;
  void DrawInstanceSelection(CDrawable& drawable, CDC& dc, float zoom, bool full) override;
  void ScaleInstance(CDrawable& drawable, float zoom, std::int32_t x, std::int32_t y) override;
  error_t InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                         CInstance* instance, bool set) override;

 private:
  error_t AccessAngle(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessLineCount(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessRotation(CScriptValue& value, bool set, CInstance* instance);

  TextTypeDefaults text_;
  struct TextDrawableFields {
    std::int32_t angle = 0;  // degrees
    std::int32_t lineCount = 1;
    // New types do not rotate until their meta-model allows it.
    unsigned char rotation = 0;
  };
  TextDrawableFields textDrawable_;
};

}  // namespace zarn
