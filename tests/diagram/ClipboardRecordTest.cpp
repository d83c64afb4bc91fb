// The clipboard record: what a copy writes, and a paste that takes all of a record or none.
#include "diagram/ClipboardRecord.h"

#include <gtest/gtest.h>

#include "LinkFixture.h"
#include "app/zARNWin32Doc.h"
#include "base/DataStream.h"
#include "base/SortedPtrSet.h"
#include "platform/MemFile.h"

namespace zarn {
namespace {

using testing::LinkFixture;
using testing::StandInDrawableType;

// A LINK type that makes real links and finds their ends again, as the link meta type does.
class RealLinkType final : public StandInDrawableType {
 public:
  using StandInDrawableType::StandInDrawableType;
  // Passes on the owner member, which has to be set before the first link is made, by a test or by
  // a paste.
  CInstance* CreateInstance(CInstance* parent, CInstance*) override {
    return new CLink(this, parent, owner);
  }
  // The link finds its source and destination before the base class handles the remaining
  // references, with the same flags for both.
  int ResolveReferences(CInstance* instance, int flags) override {
    static_cast<CLink*>(instance)->ResolveEnds(flags);
    return CMetaType::ResolveReferences(instance, flags);
  }
  bool ResolvesEveryInstance() const override { return true; }
  IInstanceOwner* owner = nullptr;
};

class ClipboardRecordTest : public LinkFixture {
 protected:
  // The constructors RealLinkType inherits know nothing of its owner member and leave it null, so
  // it is filled in here, before a test can create a link.
  ClipboardRecordTest()
      : realLinkType("Wire", this, TableOf(LINK), LINK, &owner),
        objectType(AddType("Thing", OBJECT)) {
    realLinkType.owner = &owner;
  }

  // Joins two drawables by a straight line from centre to centre. The link is put into the diagram
  // before its points and ends are set, and a refusal by SetPoints fails the test.
  CLink* AddWire(CDrawable* source, CDrawable* destination) {
    auto* link = new CLink(&realLinkType, diagram.get(), &owner);
    diagram->AddTail(link);
    std::int32_t sx, sy, dx, dy;
    source->GetCentre(sx, sy);
    destination->GetCentre(dx, dy);
    EXPECT_TRUE(link->SetPoints({{sx, sy}, {dx, dy}}, source, destination));
    return link;
  }

  // Takes the same two steps as a real copy: ClipboardEntries reduces the selection to what may be
  // copied, then the record is written from that.
  std::vector<unsigned char> Copy(std::initializer_list<CDrawable*> selected) {
    CSortedPtrSet selection(10);
    for (CDrawable* drawable : selected) selection.Add(drawable);
    return WriteClipboardRecord(*diagram, ClipboardEntries(selection));
  }

  // A record of this diagram's meta-model and type, with the entries that write puts in.
  template <typename Write>
  static std::vector<unsigned char> Crafted(const std::string& metaModel,
                                            const std::string& diagramType, std::int32_t count,
                                            Write write) {
    // Writes the header by hand in the order the reader expects: a string, the entry count, the
    // meta-model and the diagram type. The count is a parameter apart from the entries that write
    // adds, so a test can make the two disagree.
    CMemFile file;
    CDataStream out;
    EXPECT_EQ(out.OpenFile(&file, CArchive::store, false, 4096), ERR_NONE);
    out.WriteString("");
    out.WriteInt(count);
    out.WriteString(metaModel);
    out.WriteString(diagramType);
    write(out);
    // The stream is closed before the bytes are taken, as a storing stream may still hold data in
    // its buffer.
    out.Close();
    return file.Detach();
  }

  // Lets a name lookup during a paste find the link type, which is a member here and not one of
  // the base fixture's types. The cast is needed because a const method has to return a pointer to
  // a type that can be changed.
  CMetaType* FindType(std::string_view name) const override {
    if (name == realLinkType.GetTypeName()) return const_cast<RealLinkType*>(&realLinkType);
    return LinkFixture::FindType(name);
  }

  // Counts direct children of the diagram only; the content of a container is not included.
  int Children() const { return diagram->GetCount(); }

  RealLinkType realLinkType;
  // A type of the meta-model that is no drawable type.
  StandInDrawableType& objectType;
};

TEST_F(ClipboardRecordTest, ALinkIsCopiedOnlyWithBothEnds) {
  CDrawable* a = AddBox(nullptr, {0, 0, 100, 100});
  CDrawable* b = AddBox(nullptr, {400, 0, 500, 100});
  CLink* link = AddWire(a, b);
  CSortedPtrSet oneEnd(10);
  oneEnd.Add(a);
  oneEnd.Add(link);
  // The link goes because b is not selected, while a stays: one missing end drops the link and not
  // the whole copy.
  EXPECT_EQ(ClipboardEntries(oneEnd), std::vector<CDrawable*>{a});
  CSortedPtrSet both(10);
  for (CDrawable* d : {static_cast<CDrawable*>(a), b, static_cast<CDrawable*>(link)}) both.Add(d);
  EXPECT_EQ(ClipboardEntries(both).size(), 3u);
}

TEST_F(ClipboardRecordTest, APasteMakesNewShapesWithTheirLinkBetweenThem) {
  CDrawable* a = AddBox(nullptr, {0, 0, 100, 100});
  CDrawable* b = AddBox(nullptr, {400, 0, 500, 100});
  CLink* link = AddWire(a, b);
  const std::vector<unsigned char> record = Copy({a, b, link});
  // A paste can fail in two ways, by an error code or by a refusal text, so success means that
  // both are empty.
  PasteOutcome pasted = ReadClipboardRecord(record, *diagram);
  ASSERT_EQ(pasted.error, ERR_NONE);
  ASSERT_TRUE(pasted.refusal.empty());
  ASSERT_EQ(pasted.pasted.size(), 3u);
  // Three originals and three copies: the paste adds to the diagram and replaces nothing.
  EXPECT_EQ(Children(), 6);
  // What the document's refresh of the diagram does after a paste.
  CzARNWin32Doc::ResolveReferencesTree(diagram.get(), pasted.sameProject);
  // The old oids are cleared only after the references have been resolved; from then on each
  // pasted instance reads 0.
  diagram->ClearOldOids();
  CLink* copy = nullptr;
  std::vector<CInstance*> shapes;
  // The link is picked out by its kind, so the test does not depend on the order in which the
  // entries were written.
  for (CInstance* instance : pasted.pasted) {
    EXPECT_EQ(instance->GetParent(), diagram.get());
    EXPECT_EQ(instance->GetOldOid(), 0u);
    if (instance->GetKind() == LINK)
      copy = static_cast<CLink*>(instance);
    else
      shapes.push_back(instance);
  }
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(shapes.size(), 2u);
  // The copy joins the pasted shapes, not the originals.
  EXPECT_NE(copy->GetLinkSource(), a);
  // Either shape may be the source, as the order is open. Together with the last check, that the
  // two ends differ, this proves that the link joins both copies.
  EXPECT_TRUE(copy->GetLinkSource() == shapes[0] || copy->GetLinkSource() == shapes[1]);
  EXPECT_TRUE(copy->GetLinkDestination() == shapes[0] || copy->GetLinkDestination() == shapes[1]);
  EXPECT_NE(copy->GetLinkSource(), copy->GetLinkDestination());
}

TEST_F(ClipboardRecordTest, ANestedDrawableIsPastedOnceAtItsAbsolutePlace) {
  CDrawable* container = AddBox(nullptr, {1000, 2000, 3000, 4000});
  CDrawable* inner = AddBox(container, {100, 200, 300, 400});
  // The container and its content: the content comes with the container only.
  PasteOutcome both = ReadClipboardRecord(Copy({container, inner}), *diagram);
  // Two drawables are selected but only one entry is pasted. Its single child is the inner box,
  // which would appear twice if it were also written as an entry of its own.
  ASSERT_EQ(both.pasted.size(), 1u);
  EXPECT_EQ(both.pasted[0]->GetCount(), 1);
  // The content alone: a direct child of the diagram where it was drawn.
  PasteOutcome alone = ReadClipboardRecord(Copy({inner}), *diagram);
  ASSERT_EQ(alone.pasted.size(), 1u);
  // The inner box is placed relative to its container, so the container's corner is added: 1000 +
  // 100, 2000 + 200, 1000 + 300 and 2000 + 400.
  EXPECT_EQ(CDrawable::From(alone.pasted[0])->GetRect(), (CIntRect{1100, 2200, 1300, 2400}));
  EXPECT_EQ(alone.pasted[0]->GetParent(), diagram.get());
  // Copying left the original where it was.
  EXPECT_EQ(inner->GetRect(), (CIntRect{100, 200, 300, 400}));
}

TEST_F(ClipboardRecordTest, RecordsOfAnotherModelOrDiagramTypeAreRefused) {
  const struct {
    const char* metaModel;
    const char* diagramType;
    const char* refusal;
  } cases[] = {
      {"Other", "Diagram",
       "The objects on the clipboard can only be pasted to 'Diagram' type diagrams within "
       "'Other' type models"},
      {"Drawables", "<b>Sketch</b>",
       "The objects on the clipboard can only be pasted to '<b>Sketch</b>' type diagrams"},
  };
  CDrawable* box = AddBox(nullptr, {0, 0, 100, 100});
  for (const auto& c : cases) {
    // The entry itself is valid, so a refusal can only come from the names in the header.
    const auto record = Crafted(c.metaModel, c.diagramType, 1, [&](CDataStream& out) {
      out.WriteString("Diagram");
      out.WriteString("Box");
      box->SerializeBinary(out);
    });
    PasteOutcome outcome = ReadClipboardRecord(record, *diagram);
    // The names go into the text unchanged, even when they contain markup. A refusal is not an
    // error: the code stays ERR_NONE and the diagram keeps just the original box.
    EXPECT_EQ(outcome.refusal, c.refusal);
    EXPECT_EQ(outcome.error, ERR_NONE);
    EXPECT_TRUE(outcome.pasted.empty());
    EXPECT_EQ(Children(), 1);
  }
}

TEST_F(ClipboardRecordTest, AFailurePartWayLeavesNothingPasted) {
  CDrawable* box = AddBox(nullptr, {0, 0, 100, 100});
  // An instance of a type that exists but is not drawable. It is never added to the diagram, so
  // the test keeps it and the child count stays at 1.
  auto thing = std::make_unique<CDrawable>(&objectType, diagram.get(), &owner);
  // Writes one entry as the reader expects it: the diagram type, the instance's type name, then
  // its data.
  auto entry = [&](CDataStream& out, const char* type, CInstance& instance) {
    out.WriteString("Diagram");
    out.WriteString(type);
    instance.SerializeBinary(out);
  };
  const struct {
    const char* what;
    std::vector<unsigned char> record;
    error_t error;
  } cases[] = {
      {"a type that is no drawable's",
       Crafted("Drawables", "Diagram", 2,
               [&](CDataStream& out) {
                 // The valid box comes first on purpose. The failure follows when one entry has
                 // already been read, so that entry must not stay behind in the diagram.
                 entry(out, "Box", *box);
                 entry(out, "Thing", *thing);
               }),
       ERR_NON_DRAWABLE_TYPE},
      {"a count beyond the entries",
       Crafted("Drawables", "Diagram", 3, [&](CDataStream& out) { entry(out, "Box", *box); }),
       ERR_FILE},
      {"a negative count", Crafted("Drawables", "Diagram", -1, [](CDataStream&) {}),
       ERR_INVALID_FILE_FORMAT},
      {"an unknown type",
       Crafted("Drawables", "Diagram", 2,
               [&](CDataStream& out) {
                 // No instance data follows the unknown name, since the lookup of the type fails
                 // before any would be read.
                 entry(out, "Box", *box);
                 out.WriteString("Diagram");
                 out.WriteString("Nothing");
               }),
       ERR_UNKNOWN_META_TYPE_NAME},
  };
  for (const auto& c : cases) {
    PasteOutcome outcome = ReadClipboardRecord(c.record, *diagram);
    EXPECT_EQ(outcome.error, c.error) << c.what;
    EXPECT_TRUE(outcome.pasted.empty()) << c.what;
    EXPECT_EQ(Children(), 1) << c.what;
  }
  // The record cut anywhere pastes nothing.
  const std::vector<unsigned char> whole = Copy({box});
  // Tries each shorter length from 0 to one byte less than the whole, so cuts inside the header, a
  // name and the instance data are all covered. The error may differ with the place of the cut, so
  // the test only asks that there is one.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    PasteOutcome outcome = ReadClipboardRecord({whole.begin(), whole.begin() + size}, *diagram);
    EXPECT_NE(outcome.error, ERR_NONE) << size;
    EXPECT_EQ(Children(), 1) << size;
  }
}

}  // namespace
}  // namespace zarn
