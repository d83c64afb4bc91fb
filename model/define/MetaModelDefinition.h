// CMetaModelDefinition: the definition operations through which the TDL builtins build a
// meta-model while its definition script runs. Files: MetaModelDefinitionTypes.cpp, ...Menus,
// ...Forms (forms, reports), ...Shapes (shapes, images), ...Links (drawables, link rules).
#pragma once

#include <cstdint>
#include <string_view>

#include "base/zARNPLError.h"
#include "script/ScriptValue.h"

namespace zarn {

class CMenuDef;
class CMetaModel;
class CMetaType;
class CNamedObList;
class CObject;

// The mask colour of an icon strip when the script gives none: magenta.
inline constexpr std::uint32_t kDefaultImageMask = 0xFF00FF;
// The most items a user form holds below its window: their control ids fill one block.
inline constexpr int kMaxFormItems = 1024;

// The definition operations of one meta-model. Each checks its arguments in a fixed order (the
// first failure gives the result and changes nothing), builds through the class that owns the
// thing built and returns an error number, 0 for success; none throws. Script handles are
// accepted only after a membership test on this meta-model's own lists; "out" handles are null
// whenever the result is not 0.
class CMetaModelDefinition {
 public:
  explicit CMetaModelDefinition(CMetaModel& metaModel) : metaModel_(metaModel) {}

  // --- Properties of meta types
  // valueType: a value-type name ("int", "string[]", ...; not "oid") or the name of a type of
  // this meta-model, which makes an instance-valued property of that type, never constant.
  error_t CreateProperty(void* type, const char* name, const char* valueType, bool constant);
  error_t SetTypeProperty(void* type, const char* name, const CScriptValue& value);

  // --- Computed relationships: a path (flag 0) or alternatives (other flags) of steps
  error_t CreateComputedRel(void* type, const char* name, int flag, CNamedObList*& out);
  // A step "parent", "child", "source", a relationship type's name or its inverse name.
  error_t AddRelSpec(void* computedRel, const char* name, void* filter);
  // A step that runs another computed relationship.
  error_t AddComputedRelSpec(void* computedRel, void* other, void* filter);

  // --- Menus and toolbars. readOnly set means the option is grayed on read-only objects.
  error_t CreateMenu(const char* name, CMenuDef*& out);
  error_t AddMenuOption(void* menu, const char* text, const char* handler, bool readOnly,
                        const char* precondition, int image);
  error_t AddSubMenuOption(void* menu, const char* text, void* subMenu, bool readOnly,
                           const char* precondition, int image);
  error_t AddSeparator(void* definition, bool isMenu);
  error_t CreateToolbar(const char* name, CMenuDef*& out);
  error_t AddToolbarOption(void* toolbar, int image, const char* toolTip, const char* handler,
                           bool readOnly, const char* precondition);

  // --- Forms. kind null makes a user form, else a standard dialog form of that kind word.
  error_t CreateForm(const char* name, const char* kind, CObject*& out);
  // parentName null or empty: the item goes directly under the form window.
  error_t CreateFormItem(void* form, const char* name, const char* kind, const char* parentName,
                         CObject*& out);
  error_t SetItemGeometry(void* item, int x, int y, int width, int height);
  error_t SetFormGeometry(void* form, int x, int y, int width, int height);
  // second: null when the script gave none.
  error_t ItemProperty(void* item, const char* name, const CScriptValue& value,
                       const CScriptValue* second);
  error_t FormProperty(void* form, const char* name, const CScriptValue& value,
                       const CScriptValue* second);
  // direction 'c' (object to control), 'r' (control to object) or 'b' (both).
  error_t SetItemDX(void* item, const char* itemProperty, const char* objectPath, char direction,
                    const char* collectionStep, const char* elementType);
  // direction 'f' (object to form), 'r' (form to object) or 'b' (both).
  error_t SetFormDX(void* form, const char* formProperty, const char* objectPath, char direction,
                    const char* collectionStep, const char* elementType);

  // --- Reports
  error_t CreateReport(const char* name, CObject*& out);
  error_t CreateBand(void* report, const char* kind, void* parentBand, CObject*& out);
  error_t CreateBandItem(void* band, const char* kind, CObject*& out);
  error_t SetBandProperty(void* band, const char* name, const CScriptValue& value);
  error_t SetBandItemProperty(void* item, const char* name, const CScriptValue& value);

  // --- Shapes and images
  error_t CreateShape(const char* name, std::int32_t value, CObject*& out);
  // name: a figure kind, or the name of a named image of this meta-model.
  error_t CreateSubShape(void* shape, const char* name, float widthRatio, float heightRatio,
                         float xOffset, float yOffset, CObject*& out);
  error_t SetSubShapeColour(void* part, std::int32_t first, std::int32_t second,
                            const char* image);
  error_t SetSubShapeStyle(void* part, const char* lineStyle, const char* fillStyle);
  // An image already loaded under that name is handed back without reading it again.
  error_t LoadImage(const char* file, CObject*& out);
  // Adds the image, cut into cells imageWidth wide, to the meta-model's icon list.
  error_t LoadImageList(CObject* image, int imageWidth, std::uint32_t maskColour);

  // --- Drawable types and links. A negative minimum or maximum keeps the type's own.
  error_t SetGeometry(void* type, int width, int height, int minWidth, int minHeight,
                      int maxWidth, int maxHeight);
  // source, destination: null for any type.
  error_t AddLinkSpec(void* linkType, void* source, void* destination, const char* label);
  error_t SetLinkStyle(void* linkType, const char* lineStyle, const char* sourceEndStyle,
                       const char* destinationEndStyle, bool sourceFilled,
                       bool destinationFilled);

  // --- Look-ups over what the later layers keep in the meta-model (exact names; null for an
  // empty name or none)
  // The user form of that name, else the standard dialog form.
  void FindForm(std::string_view name, CObject*& userForm, CObject*& standardForm) const;
  CObject* FindReport(std::string_view name) const;
  CObject* FindBandOwner(const void* band) const;
  CObject* FindBandItemOwner(const void* item) const;
  CObject* FindShape(std::string_view name) const;
  CObject* FindSubShapeOwner(const void* part) const;
  CObject* FindImage(std::string_view name) const;
  // The user form whose item tree holds item.
  CObject* FindFormOfItem(const void* item) const;

 private:
  CMetaType* DefinableType(void* handle) const;
  CNamedObList* OwnedComputedRel(void* handle) const;
  error_t CheckFilter(void* filter, CMetaType*& type) const;
  error_t AppendStep(CNamedObList& computedRel, int kind, CMetaType* filter,
                     CNamedObList* nested, CMetaType* relationshipType);
  error_t CreateDefinition(bool isMenu, const char* name, CMenuDef*& out);
  error_t ElementType(const char* name, CMetaType*& type) const;
  error_t AddImageToList(CObject& image, int imageWidth, std::uint32_t maskColour);

  CMetaModel& metaModel_;
};

}  // namespace zarn
