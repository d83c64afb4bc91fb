// NODE types: their defaults, the node's drawing, and the accessors of the NODE rows.
#include "diagram/MetaNode.h"

#include "diagram/Drawable.h"
#include "diagram/DrawableKindSeams.h"
#include "diagram/Shape.h"
#include "model/KindInstanceSeams.h"
#include "model/MetaModel.h"

namespace zarn {
namespace {

INodeInstance* NodeOf(CInstance* instance) { return dynamic_cast<INodeInstance*>(instance); }

// The two masks split the style word into fields that do not overlap, bits 0 to 3 and bits 4 to
// 10, so one can be replaced without touching the other.
constexpr int kLineStyleBits = 0x00F;
constexpr int kFillStyleBits = 0x7F0;

}  // namespace

CMetaNode::CMetaNode(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                     CPropertyTable* predefinedTable)
    : CMetaDrawable(std::move(typeName), parentType, metaModel, predefinedTable, NODE) {
  // Copies the parent's default shape and style together. The shape pointer is shared, as the type
  // does not own it. Without a node parent the NodeFields defaults remain.
  if (const auto* parent = dynamic_cast<const CMetaNode*>(parentType)) node_ = parent->node_;
}

CInstance* CMetaNode::CreateInstance(CInstance* parent, CInstance* home) {
  return MakeKindInstance(*this, parent, home);
}

void CMetaNode::DrawInstance(CDrawable& drawable, CDC& dc, float zoom, std::int32_t dx,
                             std::int32_t dy) {
  // An instance that is no node draws nothing; the outline below behaves the same way.
  if (INodeInstance* node = NodeOf(&drawable)) node->DrawNode(dc, zoom, dx, dy);
}

void CMetaNode::DrawInstanceOutline(CDrawable& drawable, CDC& dc, float zoom,
                                    const CIntRect& rect) {
  if (INodeInstance* node = NodeOf(&drawable)) node->DrawNodeOutline(dc, zoom, rect);
}

error_t CMetaNode::InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                                  CInstance* instance, bool set) {
  using A = PropertyAccessor;
  using M = CMetaNode;
  // Pairs each NODE row's accessor id with its member; other ids are left to CMetaDrawable.
  static constexpr KindAccessor<M> kRows[] = {
      {A::kNodeShape, &M::AccessShape},
      {A::kNodeLineStyle, &M::AccessLineStyle},
      {A::kNodeFillStyle, &M::AccessFillStyle},
      {A::kNodeIsImage, &M::AccessIsImage},
  };
  if (definition.IsBuiltin()) {
    if (const auto member = FindKindAccessor<M>(kRows, definition.GetAccessor()))
      return (this->*member)(value, set, instance);
  }
  return CMetaDrawable::InvokeAccessor(definition, value, instance, set);
}

// Reaches the table through two casts, and gives null if either the meta-model or its shape table
// is of another class, so callers see the same result as for an unknown name.
CShape* CMetaNode::FindShape(const char* name) const {
  const auto* metaModel = dynamic_cast<const CMetaModel*>(GetMetaModel());
  if (metaModel == nullptr) return nullptr;
  const auto* shapes = dynamic_cast<const CShapeTable*>(metaModel->GetShapeTable());
  return shapes ? shapes->FindShape(name) : nullptr;
}

error_t CMetaNode::AccessShape(CScriptValue& value, bool set, CInstance* instance) {
  INodeInstance* node = nullptr;
  // After this line a null node can only mean a call on the type, which the branches below rely
  // on.
  if (instance != nullptr && (node = NodeOf(instance)) == nullptr) return ERR_ILLEGAL_TYPE;
  if (!set) {
    if (node == nullptr) return ERR_NONE;
    const CShape* shape = node->GetShape();
    // A node without a shape reads as empty text, not as an error.
    return PutText(value, shape ? shape->GetName() : std::string());
  }
  // The lookup comes before any change, so an unknown name leaves the old shape in place on the
  // node or the type.
  CShape* shape = FindShape(value.GetString());
  if (shape == nullptr) return ERR_UNKNOWN_SHAPE_NAME;
  if (node)
    node->SetShape(shape);
  else
    node_.shape = shape;
  return ERR_NONE;
}

// The line flag selects the mask, the name function and the parser argument together. Reads are
// answered only for a node; on the type they return ERR_NONE with value untouched.
error_t CMetaNode::AccessStyle(bool line, CScriptValue& value, bool set, CInstance* instance) {
  INodeInstance* node = nullptr;
  if (instance != nullptr && (node = NodeOf(instance)) == nullptr) return ERR_ILLEGAL_TYPE;
  const int bits = line ? kLineStyleBits : kFillStyleBits;
  if (!set) {
    if (node == nullptr) return ERR_NONE;
    std::string name;
    if (line)
      GetLineStyleName(node->GetStyleWord(), name);
    else
      GetFillStyleName(node->GetStyleWord(), name);
    return PutText(value, name);
  }
  const char* name = value.GetString();
  int parsed = 0;
  // The name goes into one argument and null into the other, so only the wanted style is parsed. A
  // failure returns before the style word is touched.
  if (!ParseShapeStyle(line ? name : nullptr, line ? nullptr : name, parsed))
    return ERR_ILLEGAL_STYLE;
  const int word = node ? node->GetStyleWord() : node_.style;
  // Clears the chosen field and fills it from the parsed word, masked so that no other bit slips
  // in. Setting a line style parsed as 0x003 on the word 0x021 gives 0x020 | 0x003 = 0x023, with
  // the fill kept.
  const int changed = (word & ~bits) | (parsed & bits);
  if (node)
    node->SetStyleWord(changed);
  else
    node_.style = changed;
  return ERR_NONE;
}

error_t CMetaNode::AccessLineStyle(CScriptValue& value, bool set, CInstance* instance) {
  return AccessStyle(true, value, set, instance);
}
error_t CMetaNode::AccessFillStyle(CScriptValue& value, bool set, CInstance* instance) {
  return AccessStyle(false, value, set, instance);
}

// Answered by the node alone, so the type has no default for it and scripts cannot set it on a
// node.
error_t CMetaNode::AccessIsImage(CScriptValue& value, bool set, CInstance* instance) {
  if (instance == nullptr) return ERR_NONE;
  if (set) return ERR_SET_CONSTANT_PROPERTY;
  INodeInstance* node = NodeOf(instance);
  if (node == nullptr) return ERR_ILLEGAL_TYPE;
  return PutInteger(value, node->IsImage() ? 1 : 0);
}

}  // namespace zarn
