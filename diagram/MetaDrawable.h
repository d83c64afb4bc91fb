// CMetaDrawable: the base of the meta types of every drawable kind. It holds what a drawable
// type defines for its instances (position, size and limits, flags, colours, attachment, the
// label side, menus, tool tip and scripts), the accessors of the drawable rows, and the five
// operations through which views paint, outline, mark, scale and measure an instance.
// Files: MetaDrawable.cpp (fields, attachment, operations), MetaDrawableAccessors.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "diagram/DrawableType.h"
#include "model/KindAccessors.h"
#include "model/MetaType.h"
#include "model/define/MetaModelDefinitionLinks.h"

namespace zarn {

class CDC;

class CMetaDrawable : public CMetaType, public IDrawableType, public IDrawableTypeDefinition {
 public:
  // With a parent type every field is copied from it (it must be a drawable type of the same
  // kind); without one the fields take the drawable defaults.
  CMetaDrawable(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                CPropertyTable* predefinedTable, int kind);

  // --- Attachment

  // side "top", "bottom", "left" or "right"; anchor "ratio", the side axis's far name
  // ("bottom" or "right") or its near name ("top" or "left"). False, nothing changed, for any
  // other name.
  bool SetAttach(std::string_view side, std::string_view anchor);
  // The name that the attach word masked by sideMask gives (see the cpp for the order).
  void GetAttach(std::uint32_t sideMask, std::string& out) const;
  void SetAttachWord(std::uint32_t word) { f_.attach = word; }

  // --- IDrawableTypeDefinition

  void GetGeometry(int& width, int& height, int& minWidth, int& minHeight, int& maxWidth,
                   int& maxHeight) const override;
  void SetGeometry(int width, int height, int minWidth, int minHeight, int maxWidth,
                   int maxHeight) override;

  // --- IDrawableType

  std::int32_t GetX() const override { return f_.x; }
  std::int32_t GetY() const override { return f_.y; }
  std::int32_t GetWidth() const override { return f_.width; }
  std::int32_t GetHeight() const override { return f_.height; }
  std::int32_t GetMinWidth() const override { return f_.minWidth; }
  std::int32_t GetMinHeight() const override { return f_.minHeight; }
  std::int32_t GetMaxWidth() const override { return f_.maxWidth; }
  std::int32_t GetMaxHeight() const override { return f_.maxHeight; }
  std::int32_t GetSecondDepth() const override { return f_.secondDepth; }
  std::uint32_t GetFg() const override { return f_.fg; }
  std::uint32_t GetBg() const override { return f_.bg; }
  std::int32_t GetSide() const override { return f_.side; }
  CMenuDef* GetDiagramMenu() const override { return f_.diagramMenu; }
  CMenuDef* GetSelectionMenu() const override { return f_.selectionMenu; }
  bool IsSelectable() const override { return f_.selectable != 0; }
  bool IsVisible() const override { return f_.visible != 0; }
  bool IsMoveable() const override { return f_.moveable != 0; }
  bool KeepsRatio() const override { return f_.keepRatio != 0; }
  bool IsResizeable() const override { return f_.resizeable != 0; }
  bool IsAboveParent() const override { return f_.aboveParent != 0; }
  bool IsControlParent() const override { return f_.controlParent != 0; }
  bool IsRestricted() const override { return f_.restrict != 0; }
  bool IsCentreX() const override { return f_.centreX != 0; }
  bool IsCentreY() const override { return f_.centreY != 0; }
  std::uint32_t GetAttachWord() const override { return f_.attach; }
  const std::string& GetToolTip() const override { return f_.toolTip; }
  const std::string& GetOnResize() const override { return f_.onResize; }
  const std::string& GetOnMove() const override { return f_.onMove; }
  const std::string& GetOnRescale() const override { return f_.onRescale; }
  const std::string& GetOnClick() const { return f_.onClick; }
  const std::string& GetOnDblClick() const { return f_.onDblClick; }

  // --- The drawing operations, dispatched on the type for any drawable's class

  void DrawInstance(CDrawable& drawable, CDC& dc, float zoom, std::int32_t dx,
                    std::int32_t dy) override;
  void DrawInstanceOutline(CDrawable& drawable, CDC& dc, float zoom,
                           const CIntRect& rect) override;
  void DrawInstanceSelection(CDrawable& drawable, CDC& dc, float zoom, bool full) override;
  void ScaleInstance(CDrawable& drawable, float zoom, std::int32_t x, std::int32_t y) override;
  void AddInstanceExtent(CDrawable& drawable, CIntRect& rect) override;

  error_t InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                         CInstance* instance, bool set) override;

 protected:
  // Colours a kind sets in place of the drawable defaults.
  void SetDefaultColours(std::uint32_t fg, std::uint32_t bg) {
    f_.fg = fg;
    f_.bg = bg;
  }
  // For a kind whose new instances the mouse may not select, move or resize until a script
  // says otherwise.
  void ClearMouseFlags() { f_.selectable = f_.moveable = f_.resizeable = 0; }
  // The drawable an instance is; null (the caller gives 87) for another class.
  static CDrawable* DrawableOf(CInstance* instance);

 private:
  error_t AccessOnMove(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessOnResize(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessOnRescale(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessOnClick(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessOnDblClick(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessToolTip(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessDiagramMenu(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessSelectionMenu(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessAboveParent(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessControlParent(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessRestrict(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessCentreX(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessCentreY(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessFg(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessBg(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessSelectable(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessVisible(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessMoveable(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessKeepRatio(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessResizeable(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessSide(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessMinWidth(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessMinHeight(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessMaxWidth(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessMaxHeight(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessX(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessY(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessWidth(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessHeight(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessAbsX(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessAbsY(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessZ(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessAttachTop(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessAttachBottom(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessAttachLeft(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessAttachRight(CScriptValue& value, bool set, CInstance* instance);

  // The shapes those accessors share.
  error_t AccessMenu(CMenuDef*& typeMenu, CMenuDef* (CDrawable::*get)() const,
                     void (CDrawable::*put)(CMenuDef*), CScriptValue& value, bool set,
                     CInstance* instance);
  error_t AccessColour(std::uint32_t& typeColour, bool foreground, CScriptValue& value,
                       bool set, CInstance* instance);
  static error_t AccessFlagBit(unsigned char& typeFlag, std::uint8_t bit, CScriptValue& value,
                               bool set, CInstance* instance);
  error_t AccessLimit(std::int32_t& typeLimit, int which, CScriptValue& value, bool set,
                      CInstance* instance);
  error_t AccessAttach(std::string_view side, std::uint32_t mask, CScriptValue& value, bool set,
                       CInstance* instance);
  // The document's position operation on the instance with the rectangle that changes.
  enum class Coordinate { kX, kY, kWidth, kHeight, kAbsX, kAbsY };
  error_t AccessPosition(std::int32_t* typeField, Coordinate which, CScriptValue& value,
                         bool set, CInstance* instance);

  // The fields in one record, so a derived type copies its parent's whole.
  struct Fields {
    std::string onResize;
    std::string onMove;
    std::string onRescale;
    std::string onClick;
    std::string onDblClick;
    std::string toolTip;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t minWidth = 0;
    std::int32_t minHeight = 0;
    std::int32_t maxWidth = 20000;
    std::int32_t maxHeight = 20000;
    std::uint32_t attach = kAttachDefault;
    unsigned char selectable = 1;
    std::int32_t side = 2;
    unsigned char visible = 1;
    unsigned char moveable = 1;
    unsigned char keepRatio = 0;
    unsigned char resizeable = 1;
    unsigned char aboveParent = 0;
    unsigned char controlParent = 0;
    CMenuDef* diagramMenu = nullptr;
    CMenuDef* selectionMenu = nullptr;
    unsigned char restrict = 0;
    unsigned char centreX = 0;
    unsigned char centreY = 0;
    std::int32_t width = 300;
    std::int32_t height = 300;
    std::int32_t secondDepth = 0;
    std::uint32_t fg = 0xFFFFFF;
    std::uint32_t bg = 0;
  };
  Fields f_;
};

}  // namespace zarn
