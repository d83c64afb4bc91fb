// DIAGRAM types: the background default and the accessors of the diagram rows.
#include "diagram/MetaDiagram.h"

#include <utility>

#include "diagram/Diagram.h"
#include "model/KindAccessors.h"

namespace zarn {

// Answers script reads and writes of the diagram properties and holds the background colour that
// new diagrams start with. InvokeAccessor finds a built-in property's member function in a table
// and leaves the rest to CMetaDocument. A null instance addresses the type itself, so AccessBg
// then works on bg_; a given instance must be a CDiagram. The six read-only accessors just name a
// Measure and share AccessMeasure, which asks the diagram for its extent or its last click.
CMetaDiagram::CMetaDiagram(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                           CPropertyTable* predefinedTable)
    : CMetaDocument(std::move(typeName), parentType, metaModel, predefinedTable, DIAGRAM) {
  // Copied once, at construction: a later change of the parent type's colour does not reach this
  // type. With a null parent or one of another kind the cast yields null and the default 0xFFFFFF
  // stays.
  if (const auto* parent = dynamic_cast<const CMetaDiagram*>(parentType)) bg_ = parent->bg_;
}

error_t CMetaDiagram::InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                                     CInstance* instance, bool set) {
  using A = PropertyAccessor;
  using M = CMetaDiagram;
  static constexpr KindAccessor<M> kRows[] = {
      {A::kDiagramBg, &M::AccessBg},         {A::kDiagramLeftX, &M::AccessLeftX},
      {A::kDiagramTopY, &M::AccessTopY},     {A::kDiagramRightX, &M::AccessRightX},
      {A::kDiagramBottomY, &M::AccessBottomY}, {A::kDiagramLastX, &M::AccessLastX},
      {A::kDiagramLastY, &M::AccessLastY},
  };
  if (definition.IsBuiltin()) {
    if (const auto member = FindKindAccessor<M>(kRows, definition.GetAccessor()))
      return (this->*member)(value, set, instance);
  }
  return CMetaDocument::InvokeAccessor(definition, value, instance, set);
}

error_t CMetaDiagram::AccessBg(CScriptValue& value, bool set, CInstance* instance) {
  CDiagram* diagram = nullptr;
  // The cast is tried only for a given instance, so past this check a null diagram can only mean
  // that the type itself is addressed.
  if (instance != nullptr && (diagram = CDiagram::From(instance)) == nullptr)
    return ERR_ILLEGAL_TYPE;
  if (!set)
    return PutInteger(value, static_cast<std::int32_t>(diagram ? diagram->GetBackgroundColour()
                                                               : bg_));
  // Script integers are signed, so the colour is cast both ways with its bits kept: 0xFFFFFF reads
  // as 16777215.
  const auto colour = static_cast<std::uint32_t>(value.GetInteger());
  if (diagram)
    diagram->SetBackgroundColour(colour);
  else
    bg_ = colour;
  return ERR_NONE;
}

// The extent is measured anew at every read, over the drawables the diagram holds then.
error_t CMetaDiagram::AccessMeasure(Measure measure, CScriptValue& value, bool set,
                                    CInstance* instance) {
  if (instance == nullptr) return ERR_NONE;  // nothing is kept on the type
  CDiagram* diagram = CDiagram::From(instance);
  if (diagram == nullptr) return ERR_ILLEGAL_TYPE;
  // Tested after the type check, so writing to an instance that is no diagram gives
  // ERR_ILLEGAL_TYPE, not this error.
  if (set) return ERR_SET_CONSTANT_PROPERTY;
  std::int32_t x = 0, y = 0;
  CIntRect extent;
  // Fetches only what the row needs: reading the last click does not measure the drawables.
  if (measure == Measure::kLastX || measure == Measure::kLastY)
    diagram->GetLastClick(x, y);
  else
    diagram->GetExtent(extent);
  switch (measure) {
    case Measure::kLeft: return PutInteger(value, extent.left);
    case Measure::kTop: return PutInteger(value, extent.top);
    case Measure::kRight: return PutInteger(value, extent.right);
    case Measure::kBottom: return PutInteger(value, extent.bottom);
    case Measure::kLastX: return PutInteger(value, x);
    case Measure::kLastY: return PutInteger(value, y);
  }
  return ERR_NONE;
}

error_t CMetaDiagram::AccessLeftX(CScriptValue& value, bool set, CInstance* instance) {
  return AccessMeasure(Measure::kLeft, value, set, instance);
}
error_t CMetaDiagram::AccessTopY(CScriptValue& value, bool set, CInstance* instance) {
  return AccessMeasure(Measure::kTop, value, set, instance);
}
error_t CMetaDiagram::AccessRightX(CScriptValue& value, bool set, CInstance* instance) {
  return AccessMeasure(Measure::kRight, value, set, instance);
}
error_t CMetaDiagram::AccessBottomY(CScriptValue& value, bool set, CInstance* instance) {
  return AccessMeasure(Measure::kBottom, value, set, instance);
}
error_t CMetaDiagram::AccessLastX(CScriptValue& value, bool set, CInstance* instance) {
  return AccessMeasure(Measure::kLastX, value, set, instance);
}
error_t CMetaDiagram::AccessLastY(CScriptValue& value, bool set, CInstance* instance) {
  return AccessMeasure(Measure::kLastY, value, set, instance);
}

}  // namespace zarn
