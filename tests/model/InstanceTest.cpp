// Instances: identity rules, property reads and writes, property instances, tree queries,
// back-references, reachability and the live-instance check.
#include "model/Instance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "InstanceFixture.h"
#include "platform/SmallBlocks.h"

namespace zarn {
namespace {

using testing::InstanceFixture;
using testing::RecordingInstanceObserver;
using testing::RecordingRefNotifier;
using testing::TinyDocument;
using testing::TinyRelationship;

CScriptValue Text(const char* text) {
  CScriptValue value;
  value.SetString(text);
  return value;
}

CScriptValue Integer(std::int32_t number) {
  CScriptValue value;
  value.SetInteger(number);
  return value;
}

// --- Identity ------------------------------------------------------------------------------

class InstanceIdentityTest : public InstanceFixture {};

TEST_F(InstanceIdentityTest, OidsComeFromTheTopDocumentAtAnyDepthAndAreNeverReused) {
  // The project takes the first number and each Add here takes the next one, whatever the depth or
  // kind of the parent.
  EXPECT_EQ(project->GetOid(), 1u);
  CInstance* a = Add(thingType, project.get());
  CInstance* b = Add(thingType, a);
  CInstance* diagram = Add(diagramType, b);  // a nested document counts nothing of its own
  EXPECT_EQ(a->GetOid(), 2u);
  EXPECT_EQ(b->GetOid(), 3u);
  EXPECT_EQ(diagram->GetOid(), 4u);
  CInstance* inDiagram = Add(thingType, diagram);
  EXPECT_EQ(inDiagram->GetOid(), 5u);

  // b gives up its place in a's list before it is freed. It held oid 3, and six instances have
  // been numbered so far if the next is counted too, so that one gets 6 and the freed 3 is not
  // handed out again.
  a->RemoveAt(a->Find(b));
  delete b;
  EXPECT_EQ(Add(thingType, project.get())->GetOid(), 6u);
}

TEST_F(InstanceIdentityTest, AnInstanceWithoutParentIsOneAndARootLinkZero) {
  EXPECT_EQ(rootLink->GetOid(), 0u);
  // Constructed directly on the stack with a null parent, so no child list holds it and it goes at
  // the end of the scope.
  CInstance loose(thingType, nullptr, &owner);
  EXPECT_EQ(loose.GetOid(), 1u);
}

TEST_F(InstanceIdentityTest, NothingIsMadeBelowARootLinkOrAnInstanceThatCountsNoOids) {
  // The factory reports the refusal by returning null. The constructor further down has no return
  // value and throws CzARNPLError with ERR_CREATION for the same situation, so both ways in are
  // tried.
  EXPECT_EQ(thingType->CreateInstance(rootLink.get(), project.get()), nullptr);
  CInstance loose(thingType, nullptr, &owner);
  EXPECT_EQ(thingType->CreateInstance(&loose, project.get()), nullptr);
  try {
    CInstance below(thingType, &loose, &owner);
    // Reached only when the constructor does not throw. Without it the test would pass silently in
    // that case.
    ADD_FAILURE() << "made below an instance that is no document";
  } catch (const CzARNPLError& error) {
    EXPECT_EQ(error.code, ERR_CREATION);
  }
}

TEST_F(InstanceIdentityTest, ANewInstanceStartsFromItsType) {
  // The type is furnished before the Add below, because the new instance is expected to start from
  // these defaults. No action menu is set, which is why that one reads as null.
  CMenuDef* tree = model.AddMenu("Tree");
  thingType->SetDefaultName("A thing");
  thingType->SetIcon(4);
  thingType->SetTreeMenu(tree);
  model.AddProperty(*thingType, "count", SV_INTEGER).GetValue()->SetInteger(7);
  CInstance* thing = Add(thingType, project.get());
  EXPECT_EQ(thing->GetName(), "A thing");
  EXPECT_EQ(thing->GetIcon(), 4);
  EXPECT_EQ(thing->GetTreeMenu(), tree);
  EXPECT_EQ(thing->GetActionMenu(), nullptr);
  EXPECT_EQ(thing->GetVersion(), 0u);
  EXPECT_EQ(thing->GetOldOid(), 0u);
  EXPECT_FALSE(thing->IsBusy() || thing->IsDeleted() || thing->IsReferenced());
  EXPECT_EQ(thing->GetOwner(), &owner);
  // An ASSERT, since the next line reads slot 0 and must not run if the slot is absent.
  ASSERT_EQ(thing->GetSlotCount(), 1);
  EXPECT_EQ(thing->GetSlotValue(0)->GetInteger(), 7);
  EXPECT_EQ(thing->GetParent(), project.get());
  // The parent is the project while the home document is the root link, so the two calls answer
  // different questions about the same instance.
  EXPECT_EQ(thing->GetHomeDocument(), rootLink.get());
}

TEST_F(InstanceIdentityTest, OnlyLiveInstancesAreValidPointers) {
  CInstance* thing = Add(thingType, project.get());
  // The address of an int and that of a type object are both real and not null, yet neither is an
  // instance, so a plain null check could not pass this test.
  int onStack = 0;
  EXPECT_TRUE(CInstance::IsValidPointer(thing));
  EXPECT_TRUE(CInstance::IsValidPointer(project.get()));
  EXPECT_FALSE(CInstance::IsValidPointer(nullptr));
  EXPECT_FALSE(CInstance::IsValidPointer(&onStack));
  EXPECT_FALSE(CInstance::IsValidPointer(thingType));
  project->RemoveAt(project->Find(thing));
  delete thing;
  EXPECT_FALSE(CInstance::IsValidPointer(thing));
}

// Enough instances to grow the registry several times, freed in a scattered order so that
// entries of one probe run leave from its middle: every survivor must still be found.
TEST_F(InstanceIdentityTest, LiveInstancesStayFoundWhileOthersComeAndGo) {
  std::vector<CInstance*> things;
  for (int i = 0; i < 5000; ++i) things.push_back(Add(thingType, project.get()));
  std::vector<bool> live(things.size(), true);
  for (std::size_t step = 0; step < things.size(); step += 3) {
    // 7919 is prime and shares no factor with 5000, so different steps give different indexes.
    // Steps 0, 3 and 6 free entries 0, 3757 and 2514, and the 1667 steps free 1667 things.
    const std::size_t at = (step * 7919) % things.size();
    // Guards against freeing an entry twice should the sizes be changed so that an index repeats.
    if (!live[at]) continue;
    project->RemoveAt(project->Find(things[at]));
    delete things[at];
    live[at] = false;
  }
  // Made after the frees, so some take freed addresses again.
  for (int i = 0; i < 1000; ++i) {
    things.push_back(Add(thingType, project.get()));
    live.push_back(true);
  }
  int wrong = 0;
  for (std::size_t i = 0; i < things.size(); ++i) {
    // Dead entries are not asked about, because a freed address may by now belong to one of the
    // 1000 newer things and then rightly counts as valid.
    if (live[i] && !CInstance::IsValidPointer(things[i])) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  // Ties the project's child list to the bookkeeping: 5000 made, 1667 freed and 1000 made again
  // leave 4333 on both sides.
  EXPECT_EQ(project->GetCount(), static_cast<int>(std::count(live.begin(), live.end(), true)));
}

// Liveness is exactly the set of instances made and not yet freed, whatever lies at an
// address later: instances made again where others were freed, whole regions of the
// registry emptied and filled again, freed blocks taken by other small objects, and
// addresses inside a live instance.
TEST_F(InstanceIdentityTest, OnlyInstancesMadeAndNotYetFreedAreLiveAtAnyAddress) {
  std::vector<CInstance*> made;
  // live holds the addresses that must answer yes at the moment, seen all that were ever handed
  // out. Nothing is erased from seen, so freed addresses go on being tested after every phase.
  std::set<const void*> live{project.get(), rootLink.get()}, seen{live};
  auto make = [&](int count) {
    for (int i = 0; i < count; ++i) {
      made.push_back(Add(thingType, project.get()));
      live.insert(made.back());
      seen.insert(made.back());
    }
  };
  auto free = [&](std::size_t at) {
    project->RemoveAt(project->Find(made[at]));
    live.erase(made[at]);
    delete made[at];
    // The last entry fills the gap, so made stays dense and an index taken modulo its size picks
    // an unfreed instance. The order gets scrambled, which does not matter here.
    made[at] = made.back();
    made.pop_back();
  };
  auto check = [&](const char* when) {
    int wrong = 0;
    for (const void* address : seen) {
      for (const std::size_t offset : {0, 1, 8, 16, 64}) {
        const void* at = static_cast<const char*>(address) + offset;
        // The expected answer comes from the live set and is not simply false for the shifted
        // addresses, since an offset such as 64 may land on the start of a neighbouring live
        // instance.
        if (CInstance::IsValidPointer(at) != (live.count(at) != 0)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << when;
  };
  make(6000);
  // The modulus shrinks with made on each round, which scatters the frees. 4000 of the 6000 go and
  // 2000 stay.
  for (std::size_t step = 0; step < 4000; ++step) free((step * 7919) % made.size());
  check("after scattered frees");
  make(3000);
  check("after making again where others were freed");
  // Runs 5000 rounds, for the 2000 left over and the 3000 just made. The empty test comes before
  // the modulo, so there is no division by zero at the end.
  for (std::size_t step = 0; !made.empty(); ++step) free(step * 7919 % made.size());
  check("after freeing every one");
  std::vector<std::pair<void*, std::size_t>> blocks;
  // Takes 100 blocks of each size in steps of 16 bytes, so that blocks once used by instances are
  // likely to be among them whatever size an instance has.
  for (std::size_t bytes = 16; bytes <= kLargestSmallBlock; bytes += 16) {
    for (int i = 0; i < 100; ++i) {
      blocks.emplace_back(AllocateSmallBlock(bytes), bytes);
      // The fill overwrites what an instance may have left in the block, so an answer read from
      // leftover bytes would come out differently from one taken from the registry.
      std::memset(blocks.back().first, 0xA5, bytes);
    }
  }
  check("with the freed blocks taken by other objects");
  // The size has to be given back along with the block, which is why each block was stored as a
  // pair with its byte count.
  for (const auto& [block, bytes] : blocks) FreeSmallBlock(block, bytes);
  make(2000);
  check("after making more");
}

TEST(StrEqualTest, ComparesBytesCaseSensitively) {
  EXPECT_TRUE(StrEqual("Name", "Name"));
  EXPECT_FALSE(StrEqual("Name", "name"));
  EXPECT_FALSE(StrEqual("Name", "Name "));
  EXPECT_TRUE(StrEqual("", ""));
  // The explicit length of 3 keeps the zero byte inside the string. A comparison that stopped at
  // the first zero would see "a" on both sides and call them equal.
  EXPECT_FALSE(StrEqual(std::string("a\0b", 3), "a"));
}

// --- Properties ----------------------------------------------------------------------------

class InstancePropertyTest : public InstanceFixture {
 protected:
  InstancePropertyTest() {
    // The order of these calls fixes the slot numbers the tests use: count is 0, list is 2 and
    // partner is 3. The constant limit takes no slot, so adding or moving a property here shifts
    // the numbers below.
    model.AddProperty(*thingType, "count", SV_INTEGER).GetValue()->SetInteger(3);
    model.AddProperty(*thingType, "limit", SV_INTEGER, true).GetValue()->SetInteger(10);
    // An array type is the element type shifted by SV_ARRAY_SHIFT. The value's SetType fixes the
    // length at three elements, and writes are checked against that.
    model.AddProperty(*thingType, "triple", SV_INTEGER << SV_ARRAY_SHIFT)
        .GetValue()
        ->SetType(SV_INTEGER << SV_ARRAY_SHIFT, 3, 0);
    model.AddProperty(*thingType, "list", SV_OPEN | (SV_INTEGER << SV_ARRAY_SHIFT));
    // Instance-valued: its default names the type its instance is made of.
    partType = &model.AddType("Part", OBJECT);
    model.AddProperty(*thingType, "partner", SV_OID).GetValue()->SetOid(partType);
    // Made last, because an instance gets its slots from the properties its type has at that
    // moment.
    thing = Add(thingType, project.get());
  }

  CMetaType* partType = nullptr;
  CInstance* thing = nullptr;
  RecordingInstanceObserver observer;
};

TEST_F(InstancePropertyTest, WritesAreCheckedByNameConstancyAndShape) {
  // four and three differ in nothing but their element count, so the declared length of triple
  // alone decides between them. The open list has no fixed length, and 40 elements are accepted.
  CScriptValue four(SV_INTEGER << SV_ARRAY_SHIFT, 4, 0);
  CScriptValue three(SV_INTEGER << SV_ARRAY_SHIFT, 3, 0);
  CScriptValue longList(SV_OPEN | (SV_INTEGER << SV_ARRAY_SHIFT), 40, 0);
  CScriptValue real;
  real.SetReal(1.5);
  struct Case {
    const char* name;
    CScriptValue value;
    error_t expected;
  };
  // The cases run in this order on one and the same thing, so the checks after the loop see their
  // combined effect: count takes 8, and the unknown value written to it later succeeds but leaves
  // the 8 in place.
  const Case cases[] = {
      {"missing", Integer(1), ERR_INVALID_PROPERTY_NAME},
      {"count", real, ERR_INVALID_PROPERTY_TYPE},
      {"count", Integer(8), ERR_NONE},
      {"triple", four, ERR_INVALID_PROPERTY_TYPE},
      {"triple", three, ERR_NONE},
      {"list", longList, ERR_NONE},
      {"limit", Integer(1), ERR_SET_CONSTANT_PROPERTY},
      {"partner", Integer(1), ERR_SET_CONSTANT_PROPERTY},
      {"OnCreate", Text("x;"), ERR_SET_CONSTANT_PROPERTY},
      {"Version", Integer(5), ERR_SET_CONSTANT_PROPERTY},
      {"Name", Integer(5), ERR_INVALID_PROPERTY_TYPE},
      {"Name", CScriptValue(SV_UNKNOWN), ERR_NONE},
      {"count", CScriptValue(SV_UNKNOWN), ERR_NONE},
      {"TreeMenu", Text("Nowhere"), ERR_UNKNOWN_MENU_NAME},
      {"PrettyName", Text("Ignored"), ERR_NONE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(thing->SetPropertyValue(c.name, c.value), c.expected) << c.name;
  }
  EXPECT_EQ(thing->GetSlotValue(0)->GetInteger(), 8);
  EXPECT_EQ(thing->GetSlotValue(2)->Count(), 40u);
  EXPECT_EQ(thing->GetName(), "Thing");  // the unknown value changed nothing
  // The write to PrettyName was answered with ERR_NONE but did not reach the type.
  EXPECT_EQ(thingType->GetPrettyName(), "");
  EXPECT_EQ(thing->GetVersion(), 0u);  // writing is no change notification
  // The observer is a member and so exists before the constructor body makes the thing. The empty
  // log therefore covers the making as well as the writes.
  EXPECT_TRUE(observer.log.empty());
}

TEST_F(InstancePropertyTest, ReadsComeFromSlotsConstantsAndAccessors) {
  CInstance* child = Add(thingType, thing);
  thing->SetName("Parent thing");
  // One value object receives every read in this test, so a read has to replace both the type and
  // the content the previous one left.
  CScriptValue value;
  ASSERT_EQ(thing->GetPropertyValue("count", value), ERR_NONE);
  EXPECT_EQ(value.GetInteger(), 3);
  ASSERT_EQ(thing->GetPropertyValue("limit", value), ERR_NONE);
  EXPECT_EQ(value.GetInteger(), 10);
  ASSERT_EQ(thing->GetPropertyValue("partner", value), ERR_NONE);
  EXPECT_EQ(value.Type(), SV_OID);
  EXPECT_EQ(value.GetOid(), nullptr);  // no property instance yet: none, not the type
  EXPECT_EQ(thing->GetPropertyValue("nothing", value), ERR_INVALID_PROPERTY_NAME);

  struct TextCase {
    CInstance* instance;
    const char* name;
    std::string expected;
  };
  // The type name is "Thing" although the parent instance was renamed. Properties with nothing
  // set, such as OnCreate, read as an empty string and not as an error.
  const TextCase texts[] = {
      {thing, "Name", "Parent thing"},
      {child, "Type", "Thing"},
      {child, "Model", "TinyModel"},
      {child, "OnCreate", ""},
      {child, "ActionMenu", ""},
      {child, "PrettyName", ""},
  };
  for (const TextCase& c : texts) {
    // Stops at a failed read, because value would still hold the result of the case before it.
    ASSERT_EQ(c.instance->GetPropertyValue(c.name, value), ERR_NONE) << c.name;
    EXPECT_EQ(value.GetString(), c.expected) << c.name;
  }
  struct HandleCase {
    CInstance* instance;
    const char* name;
    const void* expected;
  };
  // A missing parent is no error: the project reads as an SV_OID value holding null, with
  // ERR_NONE.
  const HandleCase handles[] = {
      {child, "Parent", thing},
      {child, "Root", project.get()},
      {child, "LoadedRoot", project.get()},
      {project.get(), "Parent", nullptr},
  };
  for (const HandleCase& c : handles) {
    ASSERT_EQ(c.instance->GetPropertyValue(c.name, value), ERR_NONE) << c.name;
    EXPECT_EQ(value.Type(), SV_OID) << c.name;
    EXPECT_EQ(value.GetOid(), c.expected) << c.name;
  }
  // Must come before the number table, which expects BeingDeleted to be 1 for the thing and 0 for
  // its child. The notice marks the instance it is called on, does not spread to children, and
  // leaves the thing readable.
  thing->NotifyDeleted();
  struct NumberCase {
    CInstance* instance;
    const char* name;
    int expected;
  };
  const NumberCase numbers[] = {
      {thing, "BeingDeleted", 1}, {child, "BeingDeleted", 0}, {child, "InTree", 1},
      {child, "Delete", 1},       {child, "Icon", -1},         {child, "IsProperty", 0},
      {child, "Version", 0},      {child, "Modified", 0},
  };
  for (const NumberCase& c : numbers) {
    ASSERT_EQ(c.instance->GetPropertyValue(c.name, value), ERR_NONE) << c.name;
    EXPECT_EQ(value.GetInteger(), c.expected) << c.name;
  }
}

// Name works on the other instances of these tests, but on the root link both directions give the
// same code as a property that does not exist.
TEST_F(InstancePropertyTest, TheRootLinkFindsNoBuiltInProperty) {
  CScriptValue value;
  EXPECT_EQ(rootLink->GetPropertyValue("Name", value), ERR_INVALID_PROPERTY_NAME);
  EXPECT_EQ(rootLink->SetPropertyValue("Name", Text("x")), ERR_INVALID_PROPERTY_NAME);
}

TEST_F(InstancePropertyTest, NameIconAndMenusWrittenOnAnInstanceStayOnIt) {
  // Added first because ActionMenu is written as a menu name that must be known to the model. An
  // unregistered name gives ERR_UNKNOWN_MENU_NAME.
  CMenuDef* menu = model.AddMenu("Actions");
  ASSERT_EQ(thing->SetPropertyValue("Name", Text("Renamed")), ERR_NONE);
  ASSERT_EQ(thing->SetPropertyValue("Icon", Integer(12)), ERR_NONE);
  ASSERT_EQ(thing->SetPropertyValue("ActionMenu", Text("Actions")), ERR_NONE);
  EXPECT_EQ(thing->GetName(), "Renamed");
  EXPECT_EQ(thing->GetIcon(), 12);
  EXPECT_EQ(thing->GetActionMenu(), menu);
  // The type keeps its own menu and default name, so instances made later are not affected by
  // writes to this one.
  EXPECT_EQ(thingType->GetActionMenu(), nullptr);
  EXPECT_EQ(thingType->GetDefaultName(), "Thing");
  CScriptValue value;
  ASSERT_EQ(thing->GetPropertyValue("ActionMenu", value), ERR_NONE);
  // The property reads back as the menu's name, while GetActionMenu returns the menu itself.
  EXPECT_STREQ(value.GetString(), "Actions");
  // The name and icon changes are reported in the order they were written. The menu change leaves
  // no entry.
  EXPECT_EQ(observer.log, (std::vector<std::string>{"name Renamed", "icon 12"}));
}

TEST_F(InstancePropertyTest, PropertyInstancesAreMadeThroughTheOwnerDocument) {
  ASSERT_EQ(thing->CreatePropertyInstances(), ERR_NONE);
  // One request and no more, since partner is the one instance-valued property among those
  // declared.
  EXPECT_EQ(owner.log, (std::vector<std::string>{"create Part property event"}));
  CInstance* partner = thing->GetSlotInstance(3);
  ASSERT_NE(partner, nullptr);
  EXPECT_EQ(partner->GetParent(), thing);
  EXPECT_EQ(partner->GetMetaType(), partType);
  // The slot goes on naming its declared type after it has been given an instance, so the two can
  // be asked for separately.
  EXPECT_EQ(thing->GetSlotDeclaredType(3), partType);
  EXPECT_TRUE(partner->IsReferenced());
  CScriptValue value;
  ASSERT_EQ(thing->GetPropertyValue("partner", value), ERR_NONE);
  EXPECT_EQ(value.GetOid(), partner);
  ASSERT_EQ(partner->GetPropertyValue("IsProperty", value), ERR_NONE);
  EXPECT_EQ(value.GetInteger(), 1);
  EXPECT_EQ(thing->GetSlotOid(3), partner->GetOid());
}

TEST_F(InstancePropertyTest, PropertyInstancesFailWithTheOwnersErrorOrWithoutOwner) {
  // The owner's code has to come back unchanged, and the slot must stay empty after the failure.
  owner.failWith = ERR_INVALID_META_NAME;
  EXPECT_EQ(thing->CreatePropertyInstances(), ERR_INVALID_META_NAME);
  EXPECT_EQ(thing->GetSlotInstance(3), nullptr);
  // The orphan needs a document above it, since construction below a plain instance throws. That
  // leaves the null owner as the reason for ERR_CREATION. Declared first, the root also outlives
  // the orphan.
  TinyDocument orphanRoot(projectType, nullptr, nullptr, nullptr);
  CInstance orphan(thingType, &orphanRoot, nullptr);
  EXPECT_EQ(orphan.CreatePropertyInstances(), ERR_CREATION);
}

TEST_F(InstancePropertyTest, StoredOidsResolveInTheSubtreeOrReadAsNone) {
  CInstance* inside = Add(thingType, thing);
  CInstance* outside = Add(thingType, project.get());
  // This stores a bare number. A separate resolve step turns it into an instance, and does so only
  // if the number is found below the thing that owns the slot.
  thing->SetSlotOid(3, outside->GetOid());
  thing->ResolvePropertyReferences(1);
  EXPECT_EQ(thing->GetSlotInstance(3), nullptr);  // not below the owner: stays unresolved
  // The stored number survives the failed attempt, although reading the property gives null.
  EXPECT_EQ(thing->GetSlotOid(3), outside->GetOid());
  CScriptValue value;
  ASSERT_EQ(thing->GetPropertyValue("partner", value), ERR_NONE);
  EXPECT_EQ(value.GetOid(), nullptr);

  thing->SetSlotOid(3, inside->GetOid());
  // The same resolving, this time started from the type with the thing passed in.
  EXPECT_EQ(thingType->ResolveReferences(thing, 1), 0);
  EXPECT_EQ(thing->GetSlotInstance(3), inside);
  EXPECT_TRUE(inside->IsReferenced());

  inside->SetOldOid(77);
  // No instance here has 77 as its current oid, it is merely the old oid of inside. The resolve
  // call with 2 finds it by that.
  thing->SetSlotOid(3, 77);
  thing->ResolvePropertyReferences(2);
  EXPECT_EQ(thing->GetSlotInstance(3), inside);

  // The test does not touch slot 3 itself, so deleting the instance must be enough to make the
  // next read give null.
  thing->RemoveAt(thing->Find(inside));
  delete inside;
  ASSERT_EQ(thing->GetPropertyValue("partner", value), ERR_NONE);
  EXPECT_EQ(value.GetOid(), nullptr);  // never a stale handle
}

// --- Tree queries --------------------------------------------------------------------------

class InstanceTreeTest : public InstanceFixture {
 protected:
  // Builds project > folder > item and diagram, with shape below diagram. The relationship uses
  // hangs below item and targets shape, and note lies below uses. Walks thus meet a nested
  // document on one branch and a relationship on the other.
  InstanceTreeTest() {
    folder = Add(thingType, project.get());
    item = Add(thingType, folder);
    diagram = Add(diagramType, folder);
    shape = Add(thingType, diagram);
    uses = AddRelationship(relationshipType, item, shape);
    note = Add(thingType, uses);
  }

  CInstance* folder = nullptr;
  CInstance* item = nullptr;
  CInstance* diagram = nullptr;
  CInstance* shape = nullptr;
  TinyRelationship* uses = nullptr;
  CInstance* note = nullptr;
};

TEST_F(InstanceTreeTest, DescendantsAndAncestors) {
  EXPECT_TRUE(project->HasDescendant(shape));
  EXPECT_TRUE(folder->HasDescendant(note));
  // An instance is not its own descendant, in contrast to Contains, which counts the instance
  // itself.
  EXPECT_FALSE(folder->HasDescendant(folder));
  EXPECT_FALSE(item->HasDescendant(folder));

  // With true the walk upwards ends at the first document it meets, and that document still
  // counts. From shape it gets as far as diagram and no further, while false goes on up to the
  // project.
  EXPECT_TRUE(shape->IsDescendantOf(project.get(), false));
  EXPECT_FALSE(shape->IsDescendantOf(project.get(), true));  // the diagram ends the walk
  EXPECT_TRUE(shape->IsDescendantOf(diagram, true));
  EXPECT_FALSE(diagram->IsDescendantOf(folder, true));  // a document answers at once
  EXPECT_TRUE(diagram->IsDescendantOf(folder, false));
  EXPECT_FALSE(shape->IsDescendantOf(shape, false));

  EXPECT_TRUE(shape->HasAncestorOfKind(PROJECT, false));
  EXPECT_FALSE(shape->HasAncestorOfKind(PROJECT, true));
  EXPECT_TRUE(shape->HasAncestorOfKind(DIAGRAM, true));
  // The way up from note meets the relationship before any document, so the limit does not matter.
  EXPECT_TRUE(note->HasAncestorOfKind(RELATIONSHIP, true));
  EXPECT_FALSE(item->HasAncestorOfKind(DIAGRAM, false));
}

TEST_F(InstanceTreeTest, ContainsDoesNotEnterDocumentsOrRelationships) {
  EXPECT_TRUE(folder->Contains(folder));
  EXPECT_TRUE(folder->Contains(item));
  EXPECT_FALSE(folder->Contains(diagram));
  EXPECT_FALSE(folder->Contains(shape));
  EXPECT_FALSE(folder->Contains(uses));
  // note is a plain thing, but it lies below a relationship and the search does not go in there.
  EXPECT_FALSE(folder->Contains(note));
  // Starting at a document is allowed. It is documents met further down that stop the search.
  EXPECT_TRUE(diagram->Contains(shape));
}

TEST_F(InstanceTreeTest, DocumentsAboveAnInstance) {
  // Enclosing means the nearest document and top the outermost one: for shape these are diagram
  // and project, for item both are the project.
  EXPECT_EQ(shape->GetEnclosingDocument(), diagram);
  EXPECT_EQ(item->GetEnclosingDocument(), project.get());
  EXPECT_EQ(rootLink->GetEnclosingDocument(), nullptr);
  EXPECT_EQ(shape->GetTopDocument(), project.get());
  EXPECT_EQ(rootLink->GetTopDocument(), nullptr);
  // The root link has no enclosing and no top document, yet it is its own home document.
  EXPECT_EQ(rootLink->GetHomeDocument(), rootLink.get());
  EXPECT_EQ(item->GetHomeDocument(), rootLink.get());
  EXPECT_TRUE(project->IsTopLevelDocument());
  EXPECT_FALSE(diagram->IsTopLevelDocument());
  EXPECT_FALSE(rootLink->IsTopLevelDocument());
  EXPECT_TRUE(uses->IsRelationship());
  EXPECT_FALSE(uses->IsRemoteRelationship());
  EXPECT_EQ(item->GetLinkRecord(), nullptr);
}

TEST_F(InstanceTreeTest, ModifiedAndReadOnlyAreTheTopDocuments) {
  EXPECT_FALSE(shape->IsDocumentModified());
  // Called two documents deep: the mark goes past diagram and lands on the project.
  shape->SetDocumentModified(true);
  EXPECT_TRUE(project->modified);
  EXPECT_TRUE(project->touched);
  EXPECT_TRUE(shape->IsDocumentModified());
  // The cast is unchecked and relies on diagramType instances being TinyDocument objects.
  EXPECT_FALSE(static_cast<TinyDocument*>(diagram)->modified);
  // Reset so that the next check can show that clearing the modified state does not touch the
  // document. The earlier true would hide that.
  project->touched = false;
  item->SetDocumentModified(false);
  EXPECT_FALSE(project->modified);
  EXPECT_FALSE(project->touched);
  project->readOnly = true;
  EXPECT_TRUE(note->IsDocumentReadOnly());
  rootLink->SetDocumentModified(true);  // no top document: nothing to mark
  EXPECT_FALSE(rootLink->IsDocumentModified());
  EXPECT_FALSE(rootLink->IsDocumentReadOnly());
}

TEST_F(InstanceTreeTest, FindingByOidAndOldOidIsDepthFirst) {
  EXPECT_EQ(project->FindByOid(shape->GetOid()), shape);
  EXPECT_EQ(project->FindByOid(1), project.get());
  EXPECT_EQ(project->FindByOid(999), nullptr);
  // The search covers the receiver and what is below it, and item lies outside diagram.
  EXPECT_EQ(diagram->FindByOid(item->GetOid()), nullptr);
  // item and note share 40 on purpose, to show which of two matches is returned.
  item->SetOldOid(40);
  note->SetOldOid(40);
  shape->SetOldOid(41);
  EXPECT_EQ(project->FindByOldOid(40), item);  // item comes first in the walk
  EXPECT_EQ(project->FindByOldOid(41), shape);
  project->ClearOldOids();
  EXPECT_EQ(project->FindByOldOid(40), nullptr);
  // note lies below a relationship, so clearing has to go through relationships as well.
  EXPECT_EQ(note->GetOldOid(), 0u);
}

// --- Places among children ----------------------------------------------------------------

// An instance is listed among its parent's children, moved between parents, listed twice,
// deleted before or after its place goes, and removed while a walk stands on it: every list
// keeps its order both ways, its count, and the positions of the others.
class InstanceChildListTest : public InstanceFixture {
 protected:
  // Two new parents below the project, the first with five children.
  void Make() {
    first = Add(thingType, project.get());
    second = Add(thingType, project.get());
    // Make runs once per case. The parents of earlier cases stay below the project, and each case
    // works on two fresh ones.
    things.clear();
    for (int i = 0; i < 5; ++i) things.push_back(Add(thingType, first));
  }

  // The children in list order; walking back from the tail and counting must agree.
  static std::vector<const void*> ChildrenOf(const CInstance& parent) {
    // Addresses are collected as const void* and merely compared, since in the deletion test an
    // entry may stand for a child that has already been freed.
    std::vector<const void*> forward, backward;
    // GetNext returns the child and moves position on by reference, so the loop has no step of its
    // own.
    for (POSITION position = parent.GetHeadPosition(); position;)
      forward.push_back(parent.GetNext(position));
    for (POSITION position = parent.GetTailPosition(); position;)
      backward.push_back(parent.GetPrev(position));
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(static_cast<int>(forward.size()), parent.GetCount());
    return forward;
  }
  std::vector<const void*> Things(std::initializer_list<int> indexes) const {
    std::vector<const void*> named;
    for (const int index : indexes) named.push_back(things[index]);
    return named;
  }
  // Instances that take blocks just given back, so that a place freed too early is reused.
  void MakeMore() {
    for (int i = 0; i < 20; ++i) Add(thingType, second);
  }

  CInstance* first = nullptr;
  CInstance* second = nullptr;
  std::vector<CInstance*> things;
};

TEST_F(InstanceChildListTest, MovesBetweenParentsKeepEveryListWhole) {
  struct Case {
    const char* name;
    // The lambdas below capture nothing, which lets them convert to this plain function pointer.
    // All they need comes in as arguments.
    void (*move)(CInstance& first, CInstance& second, const std::vector<CInstance*>& things);
    std::vector<int> inFirst, inSecond;
  };
  const Case cases[] = {
      {"moved after leaving",
       [](CInstance& a, CInstance& b, const std::vector<CInstance*>& t) {
         a.RemoveAt(a.Find(t[2]));
         b.AddTail(t[2]);
       },
       {0, 1, 3, 4}, {2}},
      {"listed in the other before leaving",
       [](CInstance& a, CInstance& b, const std::vector<CInstance*>& t) {
         b.AddTail(t[2]);
         a.RemoveAt(a.Find(t[2]));
       },
       {0, 1, 3, 4}, {2}},
      {"moved there and back to the front",
       [](CInstance& a, CInstance& b, const std::vector<CInstance*>& t) {
         a.RemoveAt(a.Find(t[2]));
         b.AddTail(t[2]);
         b.RemoveAt(b.Find(t[2]));
         a.AddHead(t[2]);
       },
       {2, 0, 1, 3, 4}, {}},
      {"listed twice in the other, then once left there",
       [](CInstance& a, CInstance& b, const std::vector<CInstance*>& t) {
         b.AddTail(t[2]);
         b.InsertBefore(b.GetHeadPosition(), t[2]);
         a.RemoveAt(a.Find(t[2]));
         b.RemoveAt(b.GetHeadPosition());
       },
       {0, 1, 3, 4}, {2}},
      {"moved before a sibling found by position",
       [](CInstance& a, CInstance&, const std::vector<CInstance*>& t) {
         a.RemoveAt(a.Find(t[4]));
         a.InsertBefore(a.Find(t[1]), t[4]);
       },
       {0, 4, 1, 2, 3}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make();
    // Taken before the move. No case moves things[0], so its position must still lead to it after
    // its neighbours have left or returned.
    const POSITION atFirst = first->Find(things[0]);
    c.move(*first, *second, things);
    MakeMore();
    std::vector<const void*> inFirst, inSecond;
    for (const int i : c.inFirst) inFirst.push_back(things[i]);
    for (const int i : c.inSecond) inSecond.push_back(things[i]);
    std::vector<const void*> listed = ChildrenOf(*second);
    // MakeMore adds behind the moved children, so these come first. Taking the smaller size keeps
    // resize from padding a short list with nulls, and a missing entry shows up as a mismatch.
    listed.resize(std::min(listed.size(), inSecond.size()));  // without those MakeMore added
    EXPECT_EQ(ChildrenOf(*first), inFirst);
    EXPECT_EQ(listed, inSecond);
    EXPECT_EQ(first->GetAt(atFirst), things[0]);
  }
}

TEST_F(InstanceChildListTest, AChildDeletedWhileListedKeepsItsPlaceUntilThePlaceGoes) {
  struct Case {
    const char* name;
    int deleted;
    // Gets the freed child as a bare address: it may be searched for in the list but not used as
    // an object.
    void (*unlist)(CInstance& parent, const void* deleted);
    std::vector<int> left;
  };
  const Case cases[] = {
      {"removed at its position", 2,
       [](CInstance& parent, const void* d) {
         parent.RemoveAt(parent.Find(static_cast<const CObject*>(d)));
       },
       {0, 1, 3, 4}},
      {"removed as the head", 0, [](CInstance& parent, const void*) { parent.RemoveHead(); },
       {1, 2, 3, 4}},
      {"removed as the tail", 4, [](CInstance& parent, const void*) { parent.RemoveTail(); },
       {0, 1, 2, 3}},
      {"forgotten with the rest", 2, [](CInstance& parent, const void*) { parent.RemoveAll(); },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make();
    CInstance* const deleted = things[c.deleted];
    // Deleted while still listed, the reverse of the order the other tests use.
    delete deleted;
    EXPECT_FALSE(CInstance::IsValidPointer(deleted));
    MakeMore();
    // Includes the freed child, so the parent must still report five entries in their old order.
    std::vector<const void*> all;
    for (CInstance* thing : things) all.push_back(thing);
    EXPECT_EQ(ChildrenOf(*first), all);  // the place, and the walk past it, stay
    c.unlist(*first, deleted);
    MakeMore();
    std::vector<const void*> left;
    for (const int i : c.left) left.push_back(things[i]);
    EXPECT_EQ(ChildrenOf(*first), left);
    // RemoveAll made the parent forget the other four without freeing them, so the test frees them
    // itself and skips the one already gone.
    if (c.left.empty()) {
      for (CInstance* thing : things) {
        if (thing != deleted) delete thing;
      }
    }
  }
}

TEST_F(InstanceChildListTest, TheChildAWalkStandsOnMayLeaveTheList) {
  struct Case {
    const char* name;
    bool deleteIt;
  };
  for (const Case& c : {Case{"moved to another parent", false}, Case{"deleted", true}}) {
    SCOPED_TRACE(c.name);
    Make();
    int index = 0;
    for (POSITION position = first->GetHeadPosition(); position; ++index) {
      // GetNextChild moves position to the following child, so the current place is saved first.
      // When that place is removed, the walk already stands on the next one.
      const POSITION current = position;
      CInstance* child = first->GetNextChild(position);
      // The children at 1 and 3 leave and those at 0, 2 and 4 stay. index is stepped in the loop
      // header, so it counts the skipped ones too and ends at 5.
      if (index % 2 == 0) continue;
      first->RemoveAt(current);
      if (c.deleteIt)
        delete child;
      else
        second->AddTail(child);
      MakeMore();
    }
    EXPECT_EQ(index, 5);
    EXPECT_EQ(ChildrenOf(*first), Things({0, 2, 4}));
    if (!c.deleteIt) {
      const std::vector<const void*> listed = ChildrenOf(*second);
      ASSERT_EQ(listed.size(), 2u + 2 * 20);  // each moved child, then those MakeMore added
      EXPECT_EQ(listed[0], things[1]);
      // Entry 0 is the first moved child and 1 to 20 are the instances MakeMore added after it,
      // which puts the second moved child at 21.
      EXPECT_EQ(listed[21], things[3]);
    }
  }
}

// --- Reachability --------------------------------------------------------------------------

class InstanceReachTest : public InstanceFixture {};

TEST_F(InstanceReachTest, LinkedDocumentsAreReachedThroughChildrenAndTargets) {
  TinyDocument other(projectType, nullptr, rootLink.get(), &owner);
  TinyDocument third(projectType, nullptr, rootLink.get(), &owner);
  CInstance* a = Add(thingType, project.get());
  CInstance* b = Add(thingType, project.get());
  AddRelationship(relationshipType, a, b);
  auto* link = AddRelationship(remoteType, b, nullptr);
  // A remote relationship is made with a null target. Its way on is the linked document set here.
  link->linkedDocument = &other;

  CObList path;
  EXPECT_TRUE(a->Reaches(&other, path));  // a -> relationship -> b -> remote link
  // A successful search leaves the way it took in path, ending with the link that leads to the
  // document.
  EXPECT_EQ(path.GetTail(), link);
  // Emptied before reuse, so that the check after the failed search speaks for that search alone.
  path.RemoveAll();
  EXPECT_FALSE(project->Reaches(&third, path));
  EXPECT_TRUE(path.IsEmpty());
  EXPECT_FALSE(project->Reaches(nullptr, path));
}

TEST_F(InstanceReachTest, CyclesOfRelationshipsEnd) {
  TinyDocument other(projectType, nullptr, rootLink.get(), &owner);
  CInstance* a = Add(thingType, project.get());
  CInstance* b = Add(thingType, project.get());
  AddRelationship(relationshipType, a, b);
  // The second relationship closes the loop from b back to a. A walk that did not remember where
  // it had been would not end.
  AddRelationship(relationshipType, b, a);
  CObList path;
  EXPECT_FALSE(a->Reaches(&other, path));
  EXPECT_TRUE(path.IsEmpty());
}

TEST_F(InstanceReachTest, ManyRelationshipsIntoTheSameSubtreeDoNotMultiplyTheWork) {
  // Forty layers of two relationships each: following every path would take 2^40 steps.
  TinyDocument other(projectType, nullptr, rootLink.get(), &owner);
  // One thing here and 40 below give 41 layers, joined by 80 relationships.
  std::vector<CInstance*> layer{Add(thingType, project.get())};
  for (int i = 0; i < 40; ++i) layer.push_back(Add(thingType, project.get()));
  for (std::size_t i = 0; i + 1 < layer.size(); ++i) {
    AddRelationship(relationshipType, layer[i], layer[i + 1]);
    AddRelationship(relationshipType, layer[i], layer[i + 1]);
  }
  const auto start = std::chrono::steady_clock::now();
  CObList path;
  // The search that finds nothing comes first, because it cannot stop early and must exhaust the
  // whole graph.
  EXPECT_FALSE(layer.front()->Reaches(&other, path));
  auto* link = AddRelationship(remoteType, layer.back(), nullptr);
  link->linkedDocument = &other;
  EXPECT_TRUE(layer.front()->Reaches(&other, path));
  // A coarse limit is enough: visiting each instance once takes a few hundred steps at most,
  // against roughly 10^12 for every path. steady_clock is not moved by changes to the system time.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// --- Back-references -----------------------------------------------------------------------

class InstanceReferrerTest : public InstanceFixture {
 protected:
  RecordingRefNotifier notifier;
};

TEST_F(InstanceReferrerTest, ActiveReferrersHearOfChangesAndDeletion) {
  CInstance* target = Add(thingType, project.get());
  CInstance* first = AddRelationship(relationshipType, project.get(), target);
  CInstance* second = AddRelationship(relationshipType, project.get(), target);
  first->SetName("first");
  second->SetName("second");
  ASSERT_TRUE(target->AddReferrer(first));
  ASSERT_TRUE(target->AddReferrer(second));
  ASSERT_TRUE(target->AddReferrer(first));  // already there: stays one entry
  // Makes second inactive, so the change below is reported to first alone.
  target->RemoveReferrer(second);

  EXPECT_EQ(target->NotifyChanged(), 0);
  // NotifyChanged is what raises the version, whereas plain property writes leave it at 0.
  EXPECT_EQ(target->GetVersion(), 1u);
  EXPECT_EQ(notifier.log, (std::vector<std::string>{"update first"}));

  ASSERT_TRUE(target->AddReferrer(second));  // active again
  notifier.log.clear();
  target->NotifyDeleted();
  EXPECT_TRUE(target->IsDeleted());
  EXPECT_EQ(notifier.log, (std::vector<std::string>{"delete first", "delete second"}));
  // The deletion notice also empties the referrer list.
  EXPECT_EQ(target->GetReferrers().GetCount(), 0);
}

TEST_F(InstanceReferrerTest, AnInstanceDeletedInsideItsOwnNoticeIsFreedWhenTheNoticeEnds) {
  // Both kinds of notice get a round with fresh instances, deletion first and then change.
  for (const bool deletion : {true, false}) {
    CInstance* target = Add(thingType, project.get());
    auto* first = AddRelationship(relationshipType, project.get(), target);
    auto* second = AddRelationship(relationshipType, project.get(), target);
    first->SetName("first");
    second->SetName("second");
    ASSERT_TRUE(target->AddReferrer(first));
    ASSERT_TRUE(target->AddReferrer(second));
    notifier.log.clear();
    // The first referrer's handler deletes the target, as a script may.
    notifier.onNotice = [&](CInstance* relationship) {
      if (deletion) static_cast<TinyRelationship*>(relationship)->target = nullptr;
      // The target is deleted in the first referrer's notice alone. Without this return the second
      // notice would delete it again.
      if (relationship != first) return;
      project->RemoveAt(project->Find(target));
      delete target;
      // Freeing is put off while the notice is still running, so the target counts as live here
      // and the second referrer can still be told.
      EXPECT_TRUE(CInstance::IsValidPointer(target));
    };
    if (deletion)
      target->NotifyDeleted();
    else
      EXPECT_EQ(target->NotifyChanged(), 0);
    // The handler holds references to variables of this round, so it is taken off before they go
    // out of scope.
    notifier.onNotice = nullptr;
    const char* notice = deletion ? "delete " : "update ";
    EXPECT_EQ(notifier.log, (std::vector<std::string>{std::string(notice) + "first",
                                                      std::string(notice) + "second"}));
    EXPECT_FALSE(CInstance::IsValidPointer(target)) << notice;
    // In the change round the handler leaves both targets alone and the log holds nothing but two
    // updates, so it is the freeing of the target that clears them, without a delete notice.
    EXPECT_EQ(first->target, nullptr) << notice;
    EXPECT_EQ(second->target, nullptr) << notice;
  }
}

}  // namespace
}  // namespace zarn
