// Diagrams: construction, the stacking of new drawables, the walks over their drawables, the
// stored forms and the registration of the instance factory.
#include "diagram/Diagram.h"

#include <algorithm>

#include "base/DataStream.h"
#include "base/SortedPtrSet.h"
#include "base/XmlStream.h"
#include "diagram/Drawable.h"
#include "model/InstanceXml.h"

namespace zarn {
namespace {

// Collects a diagram's drawables, gives new ones their place in front, and stores and loads the
// diagram. The stacking functions take the highest z1 in use and continue above it: a single new
// drawable gets the next value, while a pasted group is lifted as a whole with its inner order
// kept. The stored forms renumber before writing and after reading, so z values are consecutive
// both in the file and in a freshly loaded diagram.
std::uint32_t BackgroundOf(const CMetaType* type) {
  const auto* defaults = dynamic_cast<const IDiagramTypeDefaults*>(type);
  return defaults ? defaults->GetBg() : CDiagram::kDefaultBackground;
}

// A parent comes before its children. A child that is no drawable is left out together with
// everything below it.
void AppendWithDescendants(CDrawable* drawable, std::vector<CDrawable*>& out) {
  out.push_back(drawable);
  for (POSITION pos = drawable->GetHeadPosition(); pos;) {
    if (CDrawable* child = CDrawable::From(drawable->GetNextChild(pos)))
      AppendWithDescendants(child, out);
  }
}

CInstance* MakeDiagram(CMetaType& type, CInstance* parent, CInstance* home,
                       IInstanceOwner* owner) {
  return new CDiagram(&type, parent, home, owner);
}

}  // namespace

void CDiagram::StackNewDrawable(CInstance& instance, CInstance& parent) {
  CDrawable* drawable = CDrawable::From(&instance);
  // The search starts at the parent because the new drawable is not yet a child of the diagram.
  CDiagram* diagram = Enclosing(&parent);
  if (drawable == nullptr || diagram == nullptr) return;
  // Set past the stamp: the drawable joins the diagram next (or is deleted, which bumps it),
  // so the new highest is this value.
  drawable->z1_ = Saturate(static_cast<std::int64_t>(diagram->GetZExtreme(false)) + 1);
  // Records the new maximum, so the next new drawable can build on it.
  diagram->KnowHighestZ(drawable->z1_);
}

void CDiagram::StackOnTop(const std::vector<CInstance*>& children) {
  std::vector<CDrawable*> lifted;
  for (CInstance* child : children) {
    if (CDrawable* drawable = CDrawable::From(child)) AppendWithDescendants(drawable, lifted);
  }
  if (lifted.empty()) return;
  // A copy sorted by address serves the binary search below, while lifted itself keeps the order
  // of the walk.
  std::vector<CDrawable*> sortedLifted = lifted;
  std::sort(sortedLifted.begin(), sortedLifted.end());
  std::int64_t highest = 0;
  // Tells "no other drawable yet" from a highest value of 0. If the others hold -5 and -8, the
  // result must be -5; with no others it stays 0 and the lifted ones start at 1.
  bool any = false;
  for (const CDrawable* drawable : AllDrawables()) {
    if (std::binary_search(sortedLifted.begin(), sortedLifted.end(), drawable)) continue;
    highest = any ? std::max<std::int64_t>(highest, drawable->GetZ1()) : drawable->GetZ1();
    any = true;
  }
  // Equal values stay equal, as in a renumbering, so a copied pair drawn together stays so.
  std::vector<std::int32_t> values;
  values.reserve(lifted.size());
  // The old values are collected before any is changed, since each rank is looked up in this list.
  // With 7 the highest elsewhere and lifted values 4, 9, 9, the list becomes 4, 9, the ranks are
  // 0, 1, 1 and the new values 8, 9, 9.
  for (const CDrawable* drawable : lifted) values.push_back(drawable->GetZ1());
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  for (CDrawable* drawable : lifted) {
    const auto rank = std::lower_bound(values.begin(), values.end(), drawable->GetZ1());
    drawable->SetZ1(Saturate(highest + 1 + (rank - values.begin())));
  }
}

CDiagram::CDiagram(CMetaType* metaType, CInstance* parent, CInstance* home,
                   IInstanceOwner* owner)
    : CDocumentInstance(metaType, parent, home, owner), background_(BackgroundOf(metaType)) {}

CDiagram::~CDiagram() = default;

CDiagram* CDiagram::From(CInstance* instance) { return dynamic_cast<CDiagram*>(instance); }

CDiagram* CDiagram::Enclosing(CInstance* instance) {
  return instance ? From(instance->GetEnclosingDocument()) : nullptr;
}

std::vector<CDrawable*> CDiagram::AllDrawables() const {
  std::vector<CDrawable*> drawables;
  for (CDrawable* drawable : TopLevelDrawables()) AppendWithDescendants(drawable, drawables);
  return drawables;
}

std::vector<CDrawable*> CDiagram::TopLevelDrawables() const {
  std::vector<CDrawable*> drawables;
  for (POSITION pos = GetHeadPosition(); pos;) {
    if (CDrawable* drawable = CDrawable::From(GetNextChild(pos))) drawables.push_back(drawable);
  }
  return drawables;
}

std::vector<CDrawable*> CDiagram::OutermostSelected(const CSortedPtrSet& selection) {
  std::vector<CDrawable*> outermost;
  // GetPrev moves index down itself, so the loop has no step of its own. An empty selection starts
  // at -1 and gives an empty result.
  for (int index = selection.GetSize() - 1; index >= 0;) {
    CDrawable* drawable = dynamic_cast<CDrawable*>(selection.GetPrev(index));
    if (drawable != nullptr && !drawable->HasAncestorIn(selection))
      outermost.push_back(drawable);
  }
  return outermost;
}

// --- Stored forms --------------------------------------------------------------------------

void CDiagram::SerializeBinary(CDataStream& stream) {
  if (stream.IsStoring()) {
    // Done before the document part is written, so that the drawables go out with their new
    // values.
    RenumberZ();
    CDocumentInstance::SerializeBinary(stream);
    stream.WriteInt(static_cast<std::int32_t>(background_));
    return;
  }
  CDocumentInstance::SerializeBinary(stream);
  // The drawables exist only once the document part has been read, so renumbering has to wait
  // until here. It turns whatever values the record held, such as 5, 5, 90, into 0, 0, 1.
  RenumberZ();
  background_ = stream.ReadDword();
}

void CDiagram::SerializeXml(CXmlStream& stream) {
  if (stream.IsStoring()) {
    RenumberZ();
    // The colour comes first here but last in the binary form; in both, loading follows the order
    // of storing.
    WriteXmlUnsigned(stream, "bg_colour", background_);
    CDocumentInstance::SerializeXml(stream);
    return;
  }
  ReadXmlCheckedUnsigned(stream, "bg_colour", background_);
  CDocumentInstance::SerializeXml(stream);
  RenumberZ();
}

void RegisterDiagramInstances() {
  SetInstanceFactory(DIAGRAM, &MakeDiagram);
}

}  // namespace zarn
