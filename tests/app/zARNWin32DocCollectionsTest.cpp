// The document's collections and iterators: the duplicate rules, deleting collections with
// and without their members, the steps an iterator takes, counting and sorting, and the
// handles a script keeps after the objects behind them are gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DocumentFixture.h"
#include "forms/DialogForm.h"
#include "forms/FormFakes.h"
#include "base/NamedObList.h"
#include "base/ObjectList.h"
#include "base/Tree.h"
#include "model/nav/NavQuery.h"

namespace zarn::testing {
namespace {

using Names = std::vector<std::string>;

class DocumentCollectionsTest : public DocumentFixture {
 protected:
  // Five things under one holder; the project root also holds the help instance.
  DocumentCollectionsTest() {
    root = NewProject();
    IntegerProperty("Thing", "rank");
    holder = AddThing(root, "holder");
    for (const char* name : {"e", "b", "d", "a", "c"}) things.push_back(AddThing(holder, name));
  }

  CTree* Collection(bool allowDuplicates = false) {
    CTree* made = nullptr;
    EXPECT_EQ(document->CreateCollection(made, allowDuplicates), ERR_NONE);
    return made;
  }
  CObjectList* CollectionOfCollections(bool allowDuplicates = false) {
    CObjectList* made = nullptr;
    EXPECT_EQ(document->CreateCollectionOfCollections(made, allowDuplicates), ERR_NONE);
    return made;
  }

  CNavQuery* Iterator(CObject* start, const char* step, const char* sortProperty = nullptr,
                      bool ascending = true) {
    CNavQuery* query = nullptr;
    EXPECT_EQ(document->CreateIterator(start, step, nullptr, sortProperty, ascending, query),
              ERR_NONE)
        << step;
    return query;
  }

  // The names of the instances the iterator still gives; it is deleted afterwards.
  Names Drain(CNavQuery* query) {
    Names names;
    CInstance* next = nullptr;
    while (document->GetNextInstance(query, next) == ERR_NONE) names.push_back(next->GetName());
    EXPECT_EQ(document->DeleteIterator(query), ERR_NONE);
    return names;
  }

  CPropertyDef* IntegerProperty(const char* typeName, const char* name) {
    CPropertyDef* definition = nullptr;
    EXPECT_EQ(Type("OBJECT", typeName)->AddValueProperty(name, SV_INTEGER, false, definition),
              ERR_NONE);
    return definition;
  }
  void SetInteger(CInstance* instance, const char* name, int value) {
    CScriptValue written;
    written.SetInteger(value);
    ASSERT_EQ(document->AccessProperty(instance, name, written, true), ERR_NONE);
  }

  CInstance* root = nullptr;
  CInstance* holder = nullptr;
  std::vector<CInstance*> things;
};

// --- Collections ------------------------------------------------------------------------

TEST_F(DocumentCollectionsTest, DuplicatesAreKeptOnlyWhenAllowed) {
  struct Case {
    bool allowDuplicates;
    int count;
  };
  for (const Case& c : {Case{false, 1}, Case{true, 2}}) {
    CTree* collection = Collection(c.allowDuplicates);
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(document->GetCollectionKind(collection), 1);
    collection->Insert(things[0], true);
    EXPECT_EQ(collection->Insert(things[0], true) != nullptr, c.allowDuplicates);
    EXPECT_EQ(collection->GetCount(), c.count);
    // Removing one element takes one of the equal ones.
    collection->RemoveNode(collection->Find(things[0]));
    EXPECT_EQ(collection->GetCount(), c.count - 1);

    // Collections of collections compare their members element by element.
    CObjectList* outer = CollectionOfCollections(c.allowDuplicates);
    EXPECT_EQ(document->GetCollectionKind(outer), 2);
    CTree* first = Collection();
    CTree* second = Collection();
    first->Insert(things[1], true);
    second->Insert(things[1], true);
    outer->Insert(first, true);
    EXPECT_EQ(outer->Insert(second, true) != nullptr, c.allowDuplicates);
    EXPECT_EQ(outer->GetCount(), c.count);
  }
  int unrelated = 0;
  EXPECT_EQ(document->GetCollectionKind(&unrelated), 0);
  EXPECT_EQ(document->GetCollectionKind(things[0]), 0);
}

TEST_F(DocumentCollectionsTest, DeletingACollectionOfCollectionsDeletesItsMembersOnlyOnRequest) {
  for (const bool deleteMembers : {false, true}) {
    CObjectList* outer = CollectionOfCollections();
    CTree* member = Collection();
    member->Insert(things[0], true);
    outer->Insert(member, true);
    EXPECT_TRUE(document->DeleteCollection(outer, deleteMembers));
    EXPECT_EQ(document->GetCollectionKind(outer), 0);
    EXPECT_EQ(document->GetCollectionKind(member), deleteMembers ? 0 : 1) << deleteMembers;
    EXPECT_FALSE(document->DeleteCollection(outer, deleteMembers));
  }
  // Emptying works the same way, and keeps the collection of collections itself.
  CObjectList* outer = CollectionOfCollections();
  CTree* member = Collection();
  outer->Insert(member, true);
  EXPECT_TRUE(document->RemoveAllElements(outer, true));
  EXPECT_EQ(outer->GetCount(), 0);
  EXPECT_EQ(document->GetCollectionKind(outer), 2);
  EXPECT_EQ(document->GetCollectionKind(member), 0);
  EXPECT_FALSE(document->RemoveAllElements(things[0], false));
}

TEST_F(DocumentCollectionsTest, ADeletedCollectionLeavesEveryCollectionThatHeldIt) {
  CTree* gone = Collection();
  CTree* kept = Collection();
  gone->Insert(things[0], true);
  kept->Insert(things[1], true);
  CObjectList* first = CollectionOfCollections();
  CObjectList* second = CollectionOfCollections(true);
  first->Insert(gone, true);
  second->Insert(gone, true);
  second->Insert(gone, true);
  ASSERT_TRUE(document->DeleteCollection(gone, false));
  EXPECT_EQ(first->GetCount(), 0);
  EXPECT_EQ(second->GetCount(), 0);
  // Inserting compares with what the collections hold: nothing freed may be read (ASan).
  EXPECT_NE(first->Insert(kept, true), nullptr);
  EXPECT_NE(second->Insert(kept, true), nullptr);
}

TEST_F(DocumentCollectionsTest, APurgedInstanceLeavesEveryCollection) {
  CTree* collection = Collection(true);
  CTree* other = Collection();
  CInstance* parent = things[0];
  CInstance* child = AddThing(parent, "child");
  collection->Insert(parent, true);
  collection->Insert(child, true);
  collection->Insert(things[1], true);
  other->Insert(child, true);
  ASSERT_EQ(document->DeleteInstance(parent), ERR_NONE);
  // Parked, not yet freed: still a member.
  EXPECT_EQ(collection->GetCount(), 3);
  document->PurgeDeletedInstances();
  EXPECT_EQ(collection->GetCount(), 1);
  EXPECT_EQ(collection->Find(parent), nullptr);
  EXPECT_EQ(other->GetCount(), 0);
  EXPECT_EQ(Drain(Iterator(collection, "ignored")), (Names{"b"}));
}

// --- Iterators --------------------------------------------------------------------------

TEST_F(DocumentCollectionsTest, IteratorsFollowEachKindOfStep) {
  CInstance* target = things[1];
  Type("LOCAL_REL", "Owns");
  CInstance* relationship = nullptr;
  ASSERT_EQ(document->CreateRelationship(things[0], target, "Owns", relationship), ERR_NONE);
  CInstance* other = nullptr;
  ASSERT_EQ(document->CreateRelationship(things[2], target, "Owns", other), ERR_NONE);
  // A path: the parent, then its children; alternatives: the parent, then the children.
  CMetaType* thingType = plan->FindType("Thing");
  CNamedObList* path = thingType->AddComputedRel("siblings", 0);
  CNamedObList* alternatives = thingType->AddComputedRel("around", 1);
  path->AddTail(new CNavStepSpec(NAV_PARENT, nullptr, nullptr, nullptr, nullptr));
  path->AddTail(new CNavStepSpec(NAV_CHILDREN, nullptr, nullptr, nullptr, nullptr));
  alternatives->AddTail(new CNavStepSpec(NAV_PARENT, nullptr, nullptr, nullptr, nullptr));
  alternatives->AddTail(new CNavStepSpec(NAV_CHILDREN, nullptr, nullptr, nullptr, nullptr));
  CInstance* leaf = AddThing(target, "leaf");

  struct Case {
    CInstance* start;
    const char* step;
    Names names;
  };
  const Names siblings{"e", "b", "d", "a", "c"};
  const Case cases[] = {
      {things[0], "parent", {"holder"}},
      {target, "source", {"e", "d"}},
      {target, "siblings", siblings},
      {target, "around", {"holder", "leaf"}},
      {things[0], "Owns", {"b"}},
      {target, "inverseOwns", {"e", "d"}},
      {leaf, "parent", {"b"}},
  };
  // Sources come in the order of the referrer sets, which is not the order of making.
  const auto sorted = [](Names names) {
    std::sort(names.begin(), names.end());
    return names;
  };
  for (const Case& c : cases)
    EXPECT_EQ(sorted(Drain(Iterator(c.start, c.step))), sorted(c.names)) << c.step;

  // "child" gives every child, relationships among them.
  Names children = Drain(Iterator(things[0], "child"));
  EXPECT_EQ(children.size(), 1u);

  CNavQuery* query = nullptr;
  EXPECT_EQ(document->CreateIterator(things[0], "Nothing", nullptr, nullptr, true, query),
            ERR_UNKNOWN_REL_NAME);
  EXPECT_EQ(query, nullptr);
  EXPECT_EQ(document->CreateIterator(things[0], "Parent", nullptr, nullptr, true, query),
            ERR_UNKNOWN_REL_NAME);
  EXPECT_EQ(document->CreateIterator(document->GetRootLink(), "child", nullptr, nullptr, true,
                                     query),
            ERR_IS_ABS_ROOT);
  int stale = 0;
  EXPECT_EQ(document->CreateIterator(reinterpret_cast<CObject*>(&stale), "child", nullptr,
                                     nullptr, true, query),
            ERR_ILLEGAL_INSTANCE);
}

TEST_F(DocumentCollectionsTest, ACollectionStartWalksItsMembersWhateverTheStep) {
  CTree* collection = Collection();
  collection->Insert(things[3], true);
  collection->Insert(things[1], false);  // at the front
  EXPECT_EQ(Drain(Iterator(collection, "Nothing")), (Names{"b", "a"}));

  // Over a collection of collections the results are the member collections.
  CObjectList* outer = CollectionOfCollections();
  outer->Insert(collection, true);
  CNavQuery* query = Iterator(outer, nullptr);
  CObject* result = nullptr;
  ASSERT_EQ(document->GetNextInstance(query, result), ERR_NONE);
  EXPECT_EQ(result, collection);
  EXPECT_EQ(document->GetNextInstance(query, result), ERR_ILLEGAL_POSITION_ITERATOR);
  EXPECT_EQ(document->DeleteIterator(query), ERR_NONE);
  // Another document's collections are walked too, and when it goes this one's still are.
  {
    CzARNWin32Doc other(application);
    CTree* member = nullptr;
    CObjectList* otherOuter = nullptr;
    ASSERT_EQ(other.CreateCollection(member, false), ERR_NONE);
    ASSERT_EQ(other.CreateCollectionOfCollections(otherOuter, false), ERR_NONE);
    otherOuter->Insert(member, true);
    CNavQuery* otherQuery = nullptr;
    ASSERT_EQ(other.CreateIterator(otherOuter, nullptr, nullptr, nullptr, true, otherQuery),
              ERR_NONE);
    ASSERT_EQ(other.GetNextInstance(otherQuery, result), ERR_NONE);
    EXPECT_EQ(result, member);
  }
  query = Iterator(outer, nullptr);
  ASSERT_EQ(document->GetNextInstance(query, result), ERR_NONE);
  EXPECT_EQ(result, collection);
  EXPECT_EQ(document->DeleteIterator(query), ERR_NONE);
}

TEST_F(DocumentCollectionsTest, CountingGivesTheRestOfAWalkAndAllOfASortedIterator) {
  CNavQuery* walk = Iterator(holder, "child");
  CInstance* next = nullptr;
  ASSERT_EQ(document->GetNextInstance(walk, next), ERR_NONE);
  ASSERT_EQ(document->GetNextInstance(walk, next), ERR_NONE);
  int count = 0;
  ASSERT_EQ(document->CountInstances(walk, count), ERR_NONE);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Drain(walk), (Names{"d", "a", "c"}));

  CNavQuery* sorted = Iterator(holder, "child", "Name");
  ASSERT_EQ(document->GetNextInstance(sorted, next), ERR_NONE);
  ASSERT_EQ(document->CountInstances(sorted, count), ERR_NONE);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(Drain(sorted), (Names{"b", "c", "d", "e"}));

  CNavQuery* ended = Iterator(things[0], "child");
  bool valid = true;
  EXPECT_EQ(document->IsPositionValid(ended, valid), ERR_NONE);
  EXPECT_FALSE(valid);
  EXPECT_EQ(document->CountInstances(ended, count), ERR_ILLEGAL_POSITION_ITERATOR);
  EXPECT_EQ(document->DeleteIterator(ended), ERR_NONE);
}

TEST_F(DocumentCollectionsTest, SortingIsStableInBothDirectionsAndRefusesMixedTypes) {
  const int ranks[] = {2, 1, 2, 1, 3};  // e b d a c
  for (std::size_t i = 0; i < things.size(); ++i) SetInteger(things[i], "rank", ranks[i]);
  EXPECT_EQ(Drain(Iterator(holder, "child", "rank")), (Names{"b", "a", "e", "d", "c"}));
  EXPECT_EQ(Drain(Iterator(holder, "child", "rank", false)), (Names{"c", "e", "d", "b", "a"}));

  CNavQuery* query = Iterator(holder, "child");
  EXPECT_EQ(document->SortIterator(query, "Name", false), ERR_NONE);
  EXPECT_EQ(Drain(query), (Names{"e", "d", "c", "b", "a"}));

  // "rank" is a STRING on the other type: the values cannot be compared.
  CPropertyDef* definition = nullptr;
  ASSERT_EQ(Type("OBJECT", "Other")->AddValueProperty("rank", SV_STRING, false, definition),
            ERR_NONE);
  Add("Other", holder, "z");
  CNavQuery* mixed = nullptr;
  EXPECT_EQ(document->CreateIterator(holder, "child", nullptr, "rank", true, mixed),
            ERR_INVALID_ITERATOR_PROPERTY);
  EXPECT_EQ(mixed, nullptr);
  EXPECT_EQ(document->CreateIterator(holder, "child", nullptr, "missing", true, mixed),
            ERR_INVALID_ITERATOR_PROPERTY);
  // Sorting nothing is no error.
  CNavQuery* empty = Iterator(things[0], "child", "rank");
  bool valid = true;
  EXPECT_EQ(document->IsPositionValid(empty, valid), ERR_NONE);
  EXPECT_FALSE(valid);
  EXPECT_EQ(document->DeleteIterator(empty), ERR_NONE);
}

// Dates by day number; 0 a date nobody set, -1 one that is not valid.
constexpr int kNullDate = 0, kInvalidDate = -1;

CScriptValue Date(int day) {
  CScriptValue value;
  const std::int32_t status = day == kNullDate ? kDateNull
                              : day == kInvalidDate ? kDateInvalid
                                                    : kDateValid;
  value.SetDate(DateRecord{day > 0 ? static_cast<double>(day) : 0.0, status});
  return value;
}

class DocumentDateSortTest : public DocumentCollectionsTest {
 protected:
  DocumentDateSortTest() {
    CPropertyDef* definition = nullptr;
    EXPECT_EQ(Type("OBJECT", "Thing")->AddValueProperty("when", SV_DATE, false, definition),
              ERR_NONE);
    // Made after the property, so that they hold it.
    dated = AddThing(root, "dated");
    for (const char* name : {"e", "b", "d", "a", "c"}) datedThings.push_back(AddThing(dated, name));
  }
  void SetDate(CInstance* instance, int day) {
    CScriptValue written = Date(day);
    ASSERT_EQ(document->AccessProperty(instance, "when", written, true), ERR_NONE);
  }

  CInstance* dated = nullptr;
  std::vector<CInstance*> datedThings;
};

// A date that is not valid compares false both ways, so the sort never moves it and nothing
// crosses it: the dates between such ones are sorted among themselves.
TEST_F(DocumentDateSortTest, DatesThatAreNotValidStayWhereTheWalkPutThem) {
  struct Case {
    int days[5];  // e b d a c
    bool ascending;
    Names order;
  } cases[] = {
      {{5, 4, kInvalidDate, 2, 1}, true, {"b", "e", "d", "c", "a"}},
      {{1, 2, kNullDate, 4, 5}, false, {"b", "e", "d", "c", "a"}},
      {{kInvalidDate, 3, 2, 1, kNullDate}, true, {"e", "a", "d", "b", "c"}},
      {{2, 2, kNullDate, 1, 1}, true, {"e", "b", "d", "a", "c"}},
      {{3, kNullDate, 1, kNullDate, 2}, true, {"e", "b", "d", "a", "c"}},
      {{kNullDate, kNullDate, kNullDate, kNullDate, kNullDate}, false, {"e", "b", "d", "a", "c"}},
      {{4, 4, 1, 4, 1}, false, {"e", "b", "a", "d", "c"}},
  };
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < datedThings.size(); ++i) SetDate(datedThings[i], c.days[i]);
    EXPECT_EQ(Drain(Iterator(dated, "child", "when", c.ascending)), c.order)
        << c.days[0] << " " << c.days[1] << " " << c.days[2] << " " << c.days[3] << " "
        << c.days[4] << (c.ascending ? " ascending" : " descending");
  }
}

// The order of the bubble sort over the walk, exchanging neighbours that compare true.
Names BubbleSorted(std::vector<std::pair<std::string, CScriptValue>> walk, bool ascending) {
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (std::size_t j = 0; j + 1 < walk.size(); ++j) {
      CScriptValue left;
      EXPECT_EQ(left.Copy(walk[j].second), ERR_NONE);
      EXPECT_EQ(ascending ? left.Greater(walk[j + 1].second) : left.Less(walk[j + 1].second),
                ERR_NONE);
      if (!left.IsTrue()) continue;
      std::swap(walk[j], walk[j + 1]);
      exchanged = true;
    }
  }
  Names names;
  for (const auto& [name, value] : walk) names.push_back(name);
  return names;
}

TEST_F(DocumentDateSortTest, ManyDatesWithGapsComeInTheBubbleSortsOrder) {
  std::vector<std::pair<std::string, CScriptValue>> walk;
  CInstance* many = AddThing(root, "many");
  unsigned seed = 7;
  for (int k = 0; k < 300; ++k) {
    seed = seed * 1103515245u + 12345u;
    const unsigned draw = (seed >> 16) % 16;
    const int day = draw < 3 ? kNullDate : draw < 5 ? kInvalidDate : static_cast<int>(draw % 9) + 1;
    CInstance* thing = AddThing(many, "t" + std::to_string(k));
    SetDate(thing, day);
    walk.emplace_back(thing->GetName(), Date(day));
  }
  for (const bool ascending : {true, false}) {
    EXPECT_EQ(Drain(Iterator(many, "child", "when", ascending)), BubbleSorted(walk, ascending))
        << (ascending ? "ascending" : "descending");
  }
}

TEST_F(DocumentDateSortTest, ADateBesideAnotherTypeIsNoOrder) {
  CPropertyDef* definition = nullptr;
  ASSERT_EQ(Type("OBJECT", "Other")->AddValueProperty("when", SV_INTEGER, false, definition),
            ERR_NONE);
  for (CInstance* thing : datedThings) SetDate(thing, kInvalidDate);
  CInstance* other = Add("Other", dated, "z");
  CScriptValue number;
  number.SetInteger(1);
  ASSERT_EQ(document->AccessProperty(other, "when", number, true), ERR_NONE);
  CNavQuery* mixed = nullptr;
  EXPECT_EQ(document->CreateIterator(dated, "child", nullptr, "when", true, mixed),
            ERR_INVALID_ITERATOR_PROPERTY);
  EXPECT_EQ(mixed, nullptr);
  CNavQuery* query = Iterator(dated, "child");
  EXPECT_EQ(document->SortIterator(query, "when", false), ERR_INVALID_ITERATOR_PROPERTY);
  EXPECT_EQ(document->DeleteIterator(query), ERR_NONE);
}

TEST_F(DocumentCollectionsTest, AnIteratorHandleIsCheckedBeforeEveryUse) {
  CNavQuery* query = Iterator(holder, "child");
  ASSERT_EQ(document->DeleteIterator(query), ERR_NONE);
  // The handle now names freed memory: every operation must refuse it unread (ASan).
  CObject* result = nullptr;
  CInstance* instance = nullptr;
  int count = 0;
  bool valid = false;
  EXPECT_EQ(document->GetNextInstance(query, result), ERR_ILLEGAL_POSITION_ITERATOR);
  EXPECT_EQ(document->GetNextInstance(query, instance), ERR_ILLEGAL_POSITION_ITERATOR);
  EXPECT_EQ(document->CountInstances(query, count), ERR_ILLEGAL_POSITION_ITERATOR);
  EXPECT_EQ(document->IsPositionValid(query, valid), ERR_ILLEGAL_POSITION_ITERATOR);
  EXPECT_EQ(document->SortIterator(query, "Name", true), ERR_ILLEGAL_POSITION_ITERATOR);
  EXPECT_EQ(document->DeleteIterator(query), ERR_ILLEGAL_POSITION_ITERATOR);
  EXPECT_EQ(document->DeleteIterator(nullptr), ERR_ILLEGAL_POSITION_ITERATOR);
}

// --- Lists ------------------------------------------------------------------------------

TEST_F(DocumentCollectionsTest, AListChecksItsStartAndTypeBeforeItOpens) {
  CInstance* chosen = things[0];
  EXPECT_EQ(document->ShowList(document->GetRootLink(), "T", "child", nullptr, chosen),
            ERR_IS_ABS_ROOT);
  EXPECT_EQ(chosen, nullptr);
  int stale = 0;
  EXPECT_EQ(document->ShowList(reinterpret_cast<CObject*>(&stale), "T", "child", nullptr, chosen),
            ERR_ILLEGAL_INSTANCE);
  EXPECT_EQ(document->ShowList(holder, "T", "child", "Nothing", chosen), ERR_INVALID_META_NAME);
  EXPECT_EQ(document->ShowList(holder, "T", "Nothing", nullptr, chosen), ERR_UNKNOWN_REL_NAME);
}

TEST_F(DocumentCollectionsTest, AListOffersTheStepsResultsOfTheTypeAndAnswersTheChoice) {
  FakeDialogs dialogs;
  Type("OBJECT", "Other");
  Add("Other", holder, "z");  // not a Thing: left out
  dialogs.selection = 2;
  CInstance* chosen = nullptr;
  ASSERT_EQ(document->ShowList(holder, "Pick", "child", "Thing", chosen), ERR_NONE);
  EXPECT_EQ(chosen, things[2]);
  EXPECT_EQ(dialogs.listings, (std::vector<std::string>{"Pick"}));
  Names rows;
  for (const CListingDialog::Item& row : dialogs.rows) rows.push_back(row.text);
  EXPECT_EQ(rows, (Names{"e", "b", "d", "a", "c"}));

  // A collection start lists its members, whatever the step; cancelled, none is chosen.
  CTree* collection = Collection();
  collection->Insert(things[4], true);
  dialogs.selection = 0;
  ASSERT_EQ(document->ShowList(collection, "", "ignored", nullptr, chosen), ERR_NONE);
  EXPECT_EQ(chosen, things[4]);
  EXPECT_EQ(dialogs.listings.back(), CListDialogForm::kDefaultTitle);
  dialogs.answer = false;
  ASSERT_EQ(document->ShowList(collection, "", "ignored", nullptr, chosen), ERR_NONE);
  EXPECT_EQ(chosen, nullptr);
}

}  // namespace
}  // namespace zarn::testing
