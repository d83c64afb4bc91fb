// The shape table, shapes and parts behind the meta-model's shape operations.
#include "diagram/ShapeDefinitions.h"

#include <memory>

#include "diagram/NamedImage.h"
#include "diagram/Shape.h"
#include "model/define/MetaModelDefinitionShapes.h"

namespace zarn {
namespace {

// Objects handed in as tables, shapes and parts are those this handler made; the look-ups by
// address compare pointers and read nothing before they have found them.
class CShapeDefinitions final : public IShapeDefinitions {
 public:
  // Each call makes a new table, and ownership passes to the caller.
  std::unique_ptr<CObject> CreateShapeTable() override { return std::make_unique<CShapeTable>(); }

  // Gives back the shape held by the new node, not the node. The result is null when table is of
  // another class or when it makes no node.
  CObject* AddShape(CObject& table, const std::string& name, std::int32_t value) override {
    auto* shapes = dynamic_cast<CShapeTable*>(&table);
    if (shapes == nullptr) return nullptr;
    CTreeNode* node = shapes->AddShape(name, value);
    return node != nullptr ? node->item : nullptr;
  }

  CObject* FindShape(const CObject& table, std::string_view name) const override {
    const auto* shapes = dynamic_cast<const CShapeTable*>(&table);
    return shapes != nullptr ? shapes->FindShape(name) : nullptr;
  }

  bool HasShape(const CObject& table, const void* shape) const override {
    return Held(table, shape) != nullptr;
  }

  // Searches shape by shape and returns the shape whose part list contains the address. A null
  // part or a table of another class gives null, as does a part found in none of the lists.
  CObject* FindSubShapeOwner(const CObject& table, const void* part) const override {
    const auto* shapes = dynamic_cast<const CShapeTable*>(&table);
    if (shapes == nullptr || part == nullptr) return nullptr;
    // The loop has no step of its own, because GetNext returns the current item and moves node on.
    for (CTreeNode* node = shapes->GetFirstPosition(); node != nullptr;) {
      // The cast is unchecked, so the table's items must be CShape objects.
      auto* shape = static_cast<CShape*>(shapes->GetNext(node));
      const CObList& parts = shape->GetParts();
      for (POSITION position = parts.GetHeadPosition(); position != nullptr;) {
        if (parts.GetNext(position) == part) return shape;
      }
    }
    return nullptr;
  }

  bool ParseShapeKind(std::string_view name, int& kind) const override {
    // The zarn:: prefix picks the free function. Without it the name would find this member, which
    // would call itself without end.
    return zarn::ParseShapeKind(name, kind);
  }

  bool ParseShapeStyle(const char* line, const char* fill, int& style) const override {
    return zarn::ParseShapeStyle(line, fill, style);
  }

  CObject* AddSubShape(CObject& shape, int kind, float xOffset, float yOffset, float widthRatio,
                       float heightRatio, CObject* image) override {
    auto* owner = dynamic_cast<CShape*>(&shape);
    if (owner == nullptr) return nullptr;
    auto part = std::make_unique<CSubShape>(kind, xOffset, yOffset, widthRatio, heightRatio);
    // A null image, or one that is not a CNamedImage, becomes null here, and the part is still
    // added.
    part->SetImage(dynamic_cast<CNamedImage*>(image));
    // The unique_ptr keeps the part until the shape accepts it. A refusal deletes the part on
    // return, and release() after acceptance stops this function from deleting what the shape now
    // holds.
    if (!owner->AddSubShape(part.get())) return nullptr;
    return part.release();
  }

  void SetSubShapeColours(CObject& part, std::int32_t fill, std::int32_t line,
                          CObject* pattern) override {
    if (auto* sub = dynamic_cast<CSubShape*>(&part)) {
      sub->SetColours(static_cast<COLORREF>(fill), static_cast<COLORREF>(line),
                      dynamic_cast<CNamedImage*>(pattern));
    }
  }

  void SetSubShapeStyle(CObject& part, int style) override {
    if (auto* sub = dynamic_cast<CSubShape*>(&part)) sub->SetStyle(style);
  }

 private:
  // The comparison uses the CObject address, so callers must pass the pointer as a CObject and not
  // as some other base.
  static const CObject* Held(const CObject& table, const void* shape) {
    const auto* shapes = dynamic_cast<const CShapeTable*>(&table);
    if (shapes == nullptr || shape == nullptr) return nullptr;
    for (CTreeNode* node = shapes->GetFirstPosition(); node != nullptr;) {
      const CObject* held = shapes->GetNext(node);
      if (held == shape) return held;
    }
    return nullptr;
  }
};

}  // namespace

void RegisterShapeDefinitions() {
  // The static object is made on the first call and reused by later ones, so the registered
  // pointer stays valid until the program's statics are destroyed.
  static CShapeDefinitions definitions;
  SetShapeDefinitions(&definitions);
}

}  // namespace zarn
