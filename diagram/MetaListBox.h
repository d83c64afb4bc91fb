// CMetaListBox: the meta type of LISTBOX types: the defaults of new list shapes (options,
// colours, font), the accessors of the LISTBOX rows, and the list shape's drawing.
#pragma once

#include <cstdint>
#include <string>

#include "diagram/MetaDrawable.h"

namespace zarn {

class CMetaListBox : public CMetaDrawable {
 public:
  // Without a parent type the drawable colours are swapped: dark text on a white list.
  CMetaListBox(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
               CPropertyTable* predefinedTable);

  bool HasBorder() const { return list_.border != 0; }
  bool HasVScroll() const { return list_.vScroll != 0; }
  bool IsSorted() const { return list_.sort != 0; }
  std::uint32_t GetBarColour() const { return list_.barColour; }
  std::uint32_t GetSelectionColour() const { return list_.selectionColour; }
  const std::string& GetFontName() const { return list_.font; }
  // In tenths of a point.
  std::int32_t GetFontSize() const { return list_.fontSize; }

  CInstance* CreateInstance(CInstance* parent, CInstance* home) override;
  void DrawInstance(CDrawable& drawable, CDC& dc, float zoom, std::int32_t dx,
                    std::int32_t dy) override;
  error_t InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                         CInstance* instance, bool set) override;

 private:
  error_t AccessSelection(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessOption(unsigned char& typeFlag, std::uint8_t bit, CScriptValue& value, bool set,
                       CInstance* instance);
  error_t AccessBorder(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessVScroll(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessSort(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessFont(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessFontSize(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessColour(std::uint32_t& typeColour, bool bar, CScriptValue& value, bool set,
                       CInstance* instance);
  error_t AccessBarCol(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessSelCol(CScriptValue& value, bool set, CInstance* instance);

  struct ListFields {
    unsigned char border = 1;
    unsigned char vScroll = 1;
    unsigned char sort = 0;
    std::uint32_t barColour = 0xC0C0C0;
    std::uint32_t selectionColour = 0xC00000;
    std::string font = "Arial";
    std::int32_t fontSize = 100;
  };
  ListFields list_;
};

}  // namespace zarn
