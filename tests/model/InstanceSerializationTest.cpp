// The binary instance record: its bytes, round trips, the property-count gates, import mode,
// and damaged data (unknown types, deep nesting, truncation).
#include "model/Instance.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "InstanceFixture.h"
#include "base/DataStream.h"
#include "model/RecordNesting.h"
#include "platform/Exceptions.h"
#include "platform/MemFile.h"
#include "script/ScriptValueSerialization.h"

namespace zarn {
namespace {

using testing::InstanceFixture;
using testing::TinyDocument;
using Bytes = std::vector<unsigned char>;

// What write puts into a fresh stream.
template <typename Write>
Bytes Stored(Write write) {
  CMemFile file;
  CDataStream stream;
  EXPECT_EQ(stream.OpenFile(&file, CArchive::store, false, 4096), ERR_NONE);
  write(stream);
  stream.Close();
  return file.Detach();
}

Bytes Record(CInstance& instance) {
  return Stored([&](CDataStream& stream) { instance.SerializeBinary(stream); });
}

// A child's type name followed by its record, as a parent stores each child.
Bytes ChildRecord(CInstance& child) {
  return Stored([&](CDataStream& stream) {
    stream.WriteString(child.GetMetaType()->GetTypeName());
    child.SerializeBinary(stream);
  });
}

// A stream loading bytes; without a version set, the data counts as current.
struct Loading {
  explicit Loading(const Bytes& bytes, bool import = false) {
    file.Attach(bytes);
    stream.OpenFile(&file, CArchive::load, import, 4096);
  }
  CMemFile file;
  CDataStream stream;
};

error_t ReadError(CInstance& into, const Bytes& bytes) {
  Loading loading(bytes);
  try {
    into.SerializeBinary(loading.stream);
  } catch (const CzARNPLError& error) {
    return error.code;
  }
  return ERR_NONE;
}

class InstanceRecordTest : public InstanceFixture {
 protected:
  InstanceRecordTest() {
    partType = &model.AddType("Part", OBJECT);
    model.AddProperty(*thingType, "count", SV_INTEGER).GetValue()->SetInteger(1);
    model.AddProperty(*thingType, "label", SV_STRING).GetValue()->SetString("none");
    model.AddProperty(*thingType, "partner", SV_OID).GetValue()->SetOid(partType);
  }

  // A fresh project of the same types to read into.
  std::unique_ptr<TinyDocument> NewProject() {
    return std::make_unique<TinyDocument>(projectType, nullptr, rootLink.get(), &owner);
  }

  // Bytes read into a new project through a stream buffer of bufferSize bytes.
  std::unique_ptr<TinyDocument> ReadThrough(const Bytes& bytes, int bufferSize) {
    auto copy = NewProject();
    ReadThrough(bytes, bufferSize, *copy);
    return copy;
  }
  // The same into `into`, which keeps what was read when the read fails.
  static void ReadThrough(const Bytes& bytes, int bufferSize, CInstance& into) {
    CMemFile file;
    file.Attach(bytes);
    CDataStream stream;
    EXPECT_EQ(stream.OpenFile(&file, CArchive::load, false, bufferSize), ERR_NONE);
    into.SerializeBinary(stream);
  }

  // Reads bytes, a record of project, into a new project: the same bytes come back, and each
  // instance read has the meta type and slot kinds of the one written with its oid. The number
  // of instances so checked.
  int ReadBackWithSlotKinds(const Bytes& bytes) {
    auto copy = NewProject();
    Loading loading(bytes);
    copy->SerializeBinary(loading.stream);
    EXPECT_EQ(Record(*copy), bytes);
    int checked = 0;
    FindInSubtree(copy.get(), [&](CInstance* read) {
      if (read == copy.get()) return false;
      CInstance* written = project->FindByOid(read->GetOid());
      EXPECT_NE(written, nullptr);
      if (written == nullptr) return false;
      EXPECT_EQ(read->GetMetaType(), written->GetMetaType());
      for (int slot = 0; slot < written->GetSlotCount(); ++slot) {
        EXPECT_EQ(read->GetSlotValue(slot)->Type(), written->GetSlotValue(slot)->Type())
            << read->GetMetaType()->GetTypeName() << " " << slot;
        EXPECT_EQ(read->GetSlotValue(slot)->Count(), written->GetSlotValue(slot)->Count());
      }
      ++checked;
      return false;
    });
    return checked;
  }

  CMetaType* partType = nullptr;
};

TEST_F(InstanceRecordTest, TheRecordOfAnInstanceWithoutChildrenOrValues) {
  project->SetName("R");
  project->SetVersion(3);
  const Bytes expected = {
      1, 0, 0, 0,                // oid
      3, 0, 0, 0,                // version
      1, 0, 0, 0, 'R',           // name
      0xFF, 0xFF, 0xFF, 0xFF,    // icon -1
      0, 0, 0, 0,                // no children
      0, 0, 0, 0,                // no property values
  };
  EXPECT_EQ(Record(*project), expected);
}

TEST_F(InstanceRecordTest, ChildrenAndValuesFollowInOrder) {
  CInstance* part = Add(partType, project.get());
  part->SetName("P");
  const Bytes expected = {
      1, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 'P', 'r', 'o', 'j', 'e', 'c', 't',
      0xFF, 0xFF, 0xFF, 0xFF,
      1, 0, 0, 0,                                  // one child
      4, 0, 0, 0, 'P', 'a', 'r', 't',              // its type name
      2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'P',     // its record
      0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0,                                  // the project has no values
  };
  EXPECT_EQ(Record(*project), expected);

  CInstance* thing = Add(thingType, project.get());
  thing->GetSlotValue(0)->SetInteger(0x0102);
  thing->SetSlotOid(2, 0x33);
  const Bytes record = Record(*thing);
  const Bytes expectedValues = {
      3, 0, 0, 0,                  // three slots
      2, 1, 0, 0,                  // count
      5, 0, 0, 0, 0, 'e', 'n', 'o', 'n',  // label: its element count, then last first
      0x33, 0, 0, 0,               // partner: the stored oid of an unresolved slot
  };
  ASSERT_GE(record.size(), expectedValues.size());
  EXPECT_EQ(Bytes(record.end() - static_cast<long>(expectedValues.size()), record.end()),
            expectedValues);
  thing->SetSlotOid(2, 0);
  const Bytes unset = Record(*thing);
  EXPECT_EQ(Bytes(unset.end() - 4, unset.end()), (Bytes{0, 0, 0, 0}));
}

TEST_F(InstanceRecordTest, AProjectReadsBackAsItWasWritten) {
  CInstance* a = Add(thingType, project.get());
  a->SetName("Alpha");
  a->SetIcon(5);
  a->SetVersion(9);
  a->GetSlotValue(0)->SetInteger(42);
  a->GetSlotValue(1)->SetString("label text");
  ASSERT_EQ(a->CreatePropertyInstances(), ERR_NONE);
  CInstance* b = Add(thingType, a);
  b->SetName("Beta");
  const Bytes bytes = Record(*project);

  auto copy = NewProject();
  Loading loading(bytes);
  copy->SerializeBinary(loading.stream);
  ASSERT_EQ(copy->GetCount(), 1);
  CInstance* a2 = static_cast<CInstance*>(copy->GetHead());
  EXPECT_EQ(a2->GetName(), "Alpha");
  EXPECT_EQ(a2->GetIcon(), 5);
  EXPECT_EQ(a2->GetVersion(), 9u);
  EXPECT_EQ(a2->GetOid(), a->GetOid());
  EXPECT_EQ(a2->GetOldOid(), 0u);
  EXPECT_EQ(a2->GetSlotValue(0)->GetInteger(), 42);
  EXPECT_STREQ(a2->GetSlotValue(1)->GetString(), "label text");
  ASSERT_EQ(a2->GetCount(), 2);  // the property instance and Beta
  CInstance* b2 = static_cast<CInstance*>(a2->GetTail());
  EXPECT_EQ(b2->GetName(), "Beta");
  EXPECT_EQ(b2->GetOid(), b->GetOid());
  EXPECT_EQ(b2->GetParent(), a2);

  // Instance-valued slots wait for the resolution after the load.
  EXPECT_EQ(a2->GetSlotInstance(2), nullptr);
  EXPECT_EQ(a2->GetSlotOid(2), a->GetSlotInstance(2)->GetOid());
  thingType->ResolveReferences(a2, 1);
  ASSERT_NE(a2->GetSlotInstance(2), nullptr);
  EXPECT_EQ(a2->GetSlotInstance(2), a2->GetHead());
  EXPECT_TRUE(a2->GetSlotInstance(2)->IsReferenced());
  EXPECT_EQ(Record(*copy), bytes);
}

TEST_F(InstanceRecordTest, ARecordReadsTheSameThroughAnyBufferSize) {
  // Type names, names and texts that run past the stream's buffer are read whole, and
  // children of alternating types each get their own type, in their order.
  for (int i = 0; i < 6; ++i) {
    CInstance* child = Add(i % 2 ? partType : thingType, project.get());
    child->SetName("child number " + std::to_string(i));
    const std::string label = "the label of " + std::to_string(i);
    if (i % 2 == 0) child->GetSlotValue(1)->SetString(label.c_str());
  }
  const Bytes bytes = Record(*project);
  for (const int bufferSize : {1, 3, 7, 64, 4096}) {
    SCOPED_TRACE(bufferSize);
    auto copy = ReadThrough(bytes, bufferSize);
    ASSERT_EQ(copy->GetCount(), 6);
    int i = 0;
    for (POSITION position = copy->GetHeadPosition(); position; ++i) {
      CInstance* child = copy->GetNextChild(position);
      EXPECT_EQ(child->GetMetaType(), i % 2 ? partType : thingType);
      EXPECT_EQ(child->GetName(), "child number " + std::to_string(i));
    }
    EXPECT_EQ(Record(*copy), bytes);
  }
}

// Records of a type whose slots are all plain scalars and texts, read through buffers of every
// small size, so that each kind of value at some point runs past the buffer's end: every slot
// must come back whole, in its own place, whichever slot the buffer ends in.
TEST_F(InstanceRecordTest, PlainSlotsReadTheSameWhereverTheBufferEnds) {
  CMetaType& plain = model.AddType("Plain", OBJECT);
  model.AddProperty(plain, "i", SV_INTEGER).GetValue()->SetInteger(5);
  model.AddProperty(plain, "r", SV_REAL).GetValue()->SetReal(0.5);
  model.AddProperty(plain, "s", SV_STRING).GetValue()->SetString("default");
  model.AddProperty(plain, "j", SV_INTEGER);
  model.AddProperty(plain, "t", SV_REAL);
  // Texts of none, of one word and of more than two.
  auto text = [](int i) { return std::string(static_cast<std::size_t>(i * 17), 'a' + i); };
  for (int i = 0; i < 3; ++i) {
    CInstance* child = Add(&plain, project.get());
    child->GetSlotValue(0)->SetInteger(-1000 - i);
    child->GetSlotValue(1)->SetReal(1.0 / (i + 3));
    child->GetSlotValue(2)->SetString(text(i).c_str());
    child->GetSlotValue(3)->SetInteger(0x01020304 * (i + 1));
    child->GetSlotValue(4)->SetReal(-1e300 * (i + 1));
  }
  const Bytes bytes = Record(*project);
  for (int bufferSize = 1; bufferSize <= 48; ++bufferSize) {
    SCOPED_TRACE(bufferSize);
    auto copy = ReadThrough(bytes, bufferSize);
    ASSERT_EQ(copy->GetCount(), 3);
    int i = 0;
    for (POSITION position = copy->GetHeadPosition(); position; ++i) {
      CInstance* child = copy->GetNextChild(position);
      EXPECT_EQ(child->GetSlotValue(0)->GetInteger(), -1000 - i);
      EXPECT_EQ(child->GetSlotValue(1)->GetReal(), 1.0 / (i + 3));
      EXPECT_EQ(child->GetSlotValue(2)->GetString(), text(i));
      EXPECT_EQ(child->GetSlotValue(3)->GetInteger(), 0x01020304 * (i + 1));
      EXPECT_EQ(child->GetSlotValue(4)->GetReal(), -1e300 * (i + 1));
    }
    EXPECT_EQ(Record(*copy), bytes);
  }
}

// Names and texts of every length around the copies' word sizes and the small blocks' largest,
// read as new children and over an instance that held a longer or a shorter name and text:
// each comes back whole, in order, with nothing of what the instance held before.
TEST_F(InstanceRecordTest, NamesAndTextsOfEveryLengthReplaceWhatTheReaderHeld) {
  auto pattern = [](std::size_t n, char first) {
    std::string text(n, ' ');
    for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>(first + i % 23);
    return text;
  };
  const std::size_t lengths[] = {0, 1, 3, 4, 7, 8, 15, 16, 17, 31, 511, 512, 513, 5000};
  for (const std::size_t n : lengths) {
    SCOPED_TRACE(n);
    CInstance* writer = Add(thingType, project.get());
    writer->SetName(pattern(n, 'a'));
    writer->GetSlotValue(1)->SetString(pattern(n, 'A').c_str());
    const Bytes child = ChildRecord(*writer);
    const Bytes record = Record(*writer);
    // After a word read first, so that the stream's buffer holds the record when it starts.
    const Bytes afterWord = Stored([&](CDataStream& stream) {
      stream.WriteInt(7);
      writer->SerializeBinary(stream);
    });

    Loading loading(child);
    CInstance* fresh = project->CreateChildFromArchive(loading.stream, true);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetName(), pattern(n, 'a'));
    EXPECT_EQ(fresh->GetSlotValue(1)->GetString(), pattern(n, 'A'));
    EXPECT_EQ(fresh->GetSlotValue(1)->Count(), n + 1);

    for (const std::size_t held : {std::size_t{0}, n + 1, n + 600}) {
      SCOPED_TRACE(held);
      CInstance* reader = Add(thingType, project.get());
      reader->SetName(pattern(held, 'k'));
      reader->GetSlotValue(1)->SetString(pattern(held, 'K').c_str());
      Loading over(afterWord);
      EXPECT_EQ(over.stream.ReadInt(), 7);
      reader->SerializeBinary(over.stream);
      EXPECT_EQ(reader->GetName(), pattern(n, 'a'));
      EXPECT_EQ(reader->GetSlotValue(1)->GetString(), pattern(n, 'A'));
      EXPECT_EQ(reader->GetSlotValue(1)->Count(), n + 1);
      EXPECT_EQ(Record(*reader), record);
    }
  }
}

TEST_F(InstanceRecordTest, SlotsTheDataPredatesKeepTheirDefaults) {
  CMetaType& older = model.AddType("Older", OBJECT);
  model.AddProperty(older, "a", SV_INTEGER);
  model.AddProperty(older, "b", SV_INTEGER);
  model.AddProperty(older, "c", SV_INTEGER);
  CInstance* writer = Add(&older, project.get());
  writer->GetSlotValue(2)->SetInteger(33);
  const Bytes bytes = Record(*writer);

  model.AddProperty(older, "d", SV_INTEGER).GetValue()->SetInteger(4);
  CInstance* reader = Add(&older, project.get());
  Loading loading(bytes);
  reader->SerializeBinary(loading.stream);
  EXPECT_EQ(reader->GetSlotValue(2)->GetInteger(), 33);
  EXPECT_EQ(reader->GetSlotValue(3)->GetInteger(), 4);

  model.AddProperty(older, "e", SV_OID).GetValue()->SetOid(partType);
  CInstance* strict = Add(&older, project.get());
  EXPECT_EQ(ReadError(*strict, bytes), ERR_INVALID_FILE_FORMAT);
}

// A child read from its record is made without copying the defaults that the read replaces,
// so each slot must still come back with its type: from the record, from its default where
// the record predates the slot, and never half made when the record is cut short.
TEST_F(InstanceRecordTest, AChildRecordBringsBackEverySlotKind) {
  CMetaType& every = model.AddType("Every", OBJECT);
  const std::uint32_t stringRows = SV_STRING | SV_TWO_DIMENSIONS;
  const std::uint32_t kinds[] = {
      SV_INTEGER, SV_REAL, SV_BOOL, SV_CHAR, SV_DATE, SV_STRING,
      SV_INTEGER << SV_ARRAY_SHIFT, SV_REAL << SV_ARRAY_SHIFT, SV_BOOL << SV_ARRAY_SHIFT,
      SV_DATE << SV_ARRAY_SHIFT, stringRows, SV_OID,
  };
  for (std::size_t i = 0; i < std::size(kinds); ++i)
    model.AddProperty(every, "p" + std::to_string(i), kinds[i]);
  ASSERT_EQ(every.GetOwnTable().GetValueSlotCount(), static_cast<int>(std::size(kinds)));
  CPropertyDef* rowsDefault = every.FindProperty("p10");
  ASSERT_EQ(rowsDefault->GetValue()->SetType(stringRows, 2, 0), 0);
  every.FindProperty("p11")->GetValue()->SetOid(partType);

  CInstance* writer = Add(&every, project.get());
  writer->GetSlotValue(0)->SetInteger(-7);
  writer->GetSlotValue(1)->SetReal(2.5);
  writer->GetSlotValue(2)->SetBool(true);
  writer->GetSlotValue(3)->SetChar('q');
  writer->GetSlotValue(4)->SetDate(DateRecord{45000.5, kDateValid});
  writer->GetSlotValue(5)->SetString("written text");
  writer->GetSlotValue(6)->SetInteger(11, 3);
  writer->GetSlotValue(7)->SetReal(-1.25, 2);
  writer->GetSlotValue(8)->SetBool(true, 4);
  writer->GetSlotValue(9)->SetDate(DateRecord{40000.0, kDateValid}, 2);
  writer->SetSlotOid(11, 0x44);
  const Bytes bytes = ChildRecord(*writer);

  Loading loading(bytes);
  CInstance* copy = project->CreateChildFromArchive(loading.stream, true);
  ASSERT_NE(copy, nullptr);
  for (int slot = 0; slot < 11; ++slot)
    EXPECT_EQ(copy->GetSlotValue(slot)->Type(), writer->GetSlotValue(slot)->Type()) << slot;
  EXPECT_STREQ(copy->GetSlotValue(5)->GetString(), "written text");
  EXPECT_EQ(copy->GetSlotValue(6)->Count(), 3u);
  EXPECT_EQ(copy->GetSlotValue(10)->Count(), 2u);  // no stored form: the default's rows
  EXPECT_EQ(copy->GetSlotOid(11), 0x44u);
  EXPECT_EQ(ChildRecord(*copy), bytes);

  // A record written before the array slots existed: they get their defaults.
  CMetaType& grown = model.AddType("Grown", OBJECT);
  model.AddProperty(grown, "n", SV_INTEGER);
  const Bytes old = ChildRecord(*Add(&grown, project.get()));
  model.AddProperty(grown, "s", SV_STRING).GetValue()->SetString("default text");
  model.AddProperty(grown, "a", SV_INTEGER << SV_ARRAY_SHIFT).GetValue()->SetInteger(9, 2);
  Loading oldLoading(old);
  CInstance* upgraded = project->CreateChildFromArchive(oldLoading.stream, true);
  ASSERT_NE(upgraded, nullptr);
  EXPECT_STREQ(upgraded->GetSlotValue(1)->GetString(), "default text");
  EXPECT_EQ(upgraded->GetSlotValue(2)->Type(), SV_INTEGER << SV_ARRAY_SHIFT);
  EXPECT_EQ(upgraded->GetSlotValue(2)->Count(), 2u);
  EXPECT_EQ(upgraded->GetSlotValue(2)->Integers()[0], 9);

  // Cut short inside the string slot: the exception passes and no child is kept.
  const int before = project->GetCount();
  const std::string text = "txet nettirw";  // stored last character first
  const auto cut = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
  ASSERT_NE(cut, bytes.end());
  Loading cutLoading(Bytes(bytes.begin(), cut + 4));
  EXPECT_THROW(project->CreateChildFromArchive(cutLoading.stream, true), CArchiveException);
  EXPECT_EQ(project->GetCount(), before);
}

// A child record that gives its first slots and predates the rest: the slots it gives hold
// what it stored, each later one its own default, whatever the kind, and whatever sibling of
// the same type was read just before.
TEST_F(InstanceRecordTest, AChildRecordGivingSomeSlotsKeepsTheDefaultsOfTheRest) {
  CMetaType& partial = model.AddType("Partial", OBJECT);
  model.AddProperty(partial, "given integer", SV_INTEGER).GetValue()->SetInteger(3);
  model.AddProperty(partial, "given real", SV_REAL).GetValue()->SetReal(0.5);
  model.AddProperty(partial, "given text", SV_STRING).GetValue()->SetString("default");
  CInstance* writer = Add(&partial, project.get());
  writer->GetSlotValue(0)->SetInteger(-12);
  writer->GetSlotValue(1)->SetReal(6.25);
  writer->GetSlotValue(2)->SetString("stored");
  const Bytes one = ChildRecord(*writer);

  struct Later {
    const char* name;
    std::uint32_t type;
    std::function<void(CScriptValue&)> setDefault;
  };
  const Later later[] = {
      {"integer", SV_INTEGER, [](CScriptValue& v) { v.SetInteger(41); }},
      {"real", SV_REAL, [](CScriptValue& v) { v.SetReal(-2.75); }},
      {"bool", SV_BOOL, [](CScriptValue& v) { v.SetBool(true); }},
      {"char", SV_CHAR, [](CScriptValue& v) { v.SetChar('k'); }},
      {"date", SV_DATE, [](CScriptValue& v) { v.SetDate(DateRecord{41000.25, kDateValid}); }},
      {"text", SV_STRING, [](CScriptValue& v) { v.SetString("later default"); }},
      {"integers", SV_INTEGER << SV_ARRAY_SHIFT, [](CScriptValue& v) { v.SetInteger(8, 3); }},
      {"reals", SV_REAL << SV_ARRAY_SHIFT, [](CScriptValue& v) { v.SetReal(1.5, 2); }},
  };
  for (const Later& slot : later)
    slot.setDefault(*model.AddProperty(partial, slot.name, slot.type).GetValue());
  CInstance* defaults = Add(&partial, project.get());
  auto storedForm = [](CScriptValue& value) {
    return Stored([&](CDataStream& stream) { zarn::SerializeBinary(value, stream); });
  };

  // Two records of the type one after another, as siblings are read.
  Bytes two = one;
  two.insert(two.end(), one.begin(), one.end());
  Loading loading(two);
  for (int copyNumber = 0; copyNumber < 2; ++copyNumber) {
    SCOPED_TRACE(copyNumber);
    CInstance* copy = project->CreateChildFromArchive(loading.stream, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSlotValue(0)->Type(), SV_INTEGER);
    EXPECT_EQ(copy->GetSlotValue(0)->GetInteger(), -12);
    EXPECT_EQ(copy->GetSlotValue(1)->Type(), SV_REAL);
    EXPECT_EQ(copy->GetSlotValue(1)->GetReal(), 6.25);
    EXPECT_STREQ(copy->GetSlotValue(2)->GetString(), "stored");
    for (std::size_t i = 0; i < std::size(later); ++i) {
      const int index = 3 + static_cast<int>(i);
      CScriptValue* read = copy->GetSlotValue(index);
      CScriptValue* expected = defaults->GetSlotValue(index);
      EXPECT_EQ(read->Type(), later[i].type) << later[i].name;
      EXPECT_EQ(read->Count(), expected->Count()) << later[i].name;
      EXPECT_EQ(storedForm(*read), storedForm(*expected)) << later[i].name;
    }
  }
}

// Siblings of alternating types and children of other types between a record's start and its
// values: each record's slots must come back with the types of its own type's defaults.
TEST_F(InstanceRecordTest, NestedRecordsOfMixedTypesKeepTheirOwnSlotKinds) {
  CMetaType& texts = model.AddType("Texts", OBJECT);
  model.AddProperty(texts, "s", SV_STRING).GetValue()->SetString("t");
  model.AddProperty(texts, "n", SV_INTEGER << SV_ARRAY_SHIFT).GetValue()->SetInteger(1, 2);
  CMetaType& numbers = model.AddType("Numbers", OBJECT);
  model.AddProperty(numbers, "r", SV_REAL << SV_ARRAY_SHIFT).GetValue()->SetReal(0.5, 3);
  model.AddProperty(numbers, "i", SV_INTEGER).GetValue()->SetInteger(2);
  model.AddProperty(numbers, "d", SV_DATE << SV_ARRAY_SHIFT);

  CInstance* first = Add(&texts, project.get());
  first->GetSlotValue(0)->SetString("first");
  Add(&numbers, first)->GetSlotValue(0)->SetReal(7.5, 1);
  Add(&texts, Add(&numbers, project.get()))->GetSlotValue(1)->SetInteger(4, 5);
  Add(&texts, project.get());
  const Bytes bytes = Record(*project);

  EXPECT_EQ(ReadBackWithSlotKinds(bytes), 5);
}

// Many more child types in one read than any short list of recent ones: each record still
// takes its own type's slots, nested among records of other types.
TEST_F(InstanceRecordTest, ARecordOfManyChildTypesKeepsEachTypesSlotKinds) {
  const value_type_t kinds[] = {SV_INTEGER, SV_STRING, SV_REAL, SV_INTEGER << SV_ARRAY_SHIFT,
                                SV_DATE << SV_ARRAY_SHIFT};
  std::vector<CMetaType*> types;
  for (int t = 0; t < 40; ++t) {
    CMetaType& type = model.AddType("Kind" + std::to_string(t), OBJECT);
    for (int slot = 0; slot <= t % 3; ++slot)
      model.AddProperty(type, "p" + std::to_string(slot), kinds[(t + slot) % 5]);
    types.push_back(&type);
  }
  const int count = static_cast<int>(types.size());
  for (int t = 0; t < count; ++t) Add(types[count - 1 - t], Add(types[t], project.get()));
  for (int t = count - 1; t >= 0; t -= 3) Add(types[t], project.get());
  EXPECT_EQ(ReadBackWithSlotKinds(Record(*project)), 2 * count + (count + 2) / 3);
}

// Siblings of two types whose names have one length and differ in a single character, first,
// middle or last: each record must still make an instance of its own type.
TEST_F(InstanceRecordTest, SiblingTypesWhoseNamesDifferInOneCharacterStayApart) {
  int expected = 0;
  for (const std::size_t length : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 12u, 15u, 16u, 17u, 24u}) {
    for (const std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
      std::string first(length, 'n');
      std::string second = first;
      first[at] = 'a';
      second[at] = 'b';
      first += std::string(1, static_cast<char>('A' + expected % 26));  // unique per case
      second += first.back();
      CMetaType* types[] = {&model.AddType(first, OBJECT), &model.AddType(second, OBJECT)};
      model.AddProperty(*types[0], "n", SV_INTEGER);
      model.AddProperty(*types[1], "s", SV_STRING);
      for (int i = 0; i < 3; ++i) Add(types[i % 2], project.get());
      expected += 3;
    }
  }
  EXPECT_EQ(ReadBackWithSlotKinds(Record(*project)), expected);
}

TEST_F(InstanceRecordTest, MoreStoredValuesThanSlotsIsDamage) {
  CInstance* thing = Add(thingType, project.get());
  CInstance* part = Add(partType, project.get());  // no value slots
  EXPECT_EQ(ReadError(*part, Record(*thing)), ERR_INVALID_FILE_FORMAT);
}

TEST_F(InstanceRecordTest, DataBeforeOneZeroOneHasNoPropertyCount) {
  CMetaType& type = model.AddType("Plain", OBJECT);
  model.AddProperty(type, "n", SV_INTEGER);
  const Bytes bytes = {
      5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // oid 5, version 0, empty name
      0, 0, 0, 0, 0, 0, 0, 0,              // icon 0, no children
      0x2A, 0, 0, 0,                       // the one slot's value, no count before it
  };
  CInstance* instance = Add(&type, project.get());
  Loading loading(bytes);
  loading.stream.SetVersion(1, 0, 0);
  instance->SerializeBinary(loading.stream);
  EXPECT_EQ(instance->GetOid(), 5u);
  EXPECT_EQ(instance->GetSlotValue(0)->GetInteger(), 42);
}

TEST_F(InstanceRecordTest, ImportModeGivesNewOidsAndKeepsTheStoredOnesAsOldOids) {
  CInstance* original = Add(thingType, project.get());
  Add(partType, original);
  const Bytes bytes = ChildRecord(*original);
  std::vector<std::uint32_t> seen;
  for (int round = 0; round < 2; ++round) {
    Loading loading(bytes, true);
    CInstance* copy = project->CreateChildFromArchive(loading.stream, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetOldOid(), original->GetOid());
    EXPECT_EQ(static_cast<CInstance*>(copy->GetHead())->GetOldOid(),
              static_cast<CInstance*>(original->GetHead())->GetOid());
    seen.push_back(copy->GetOid());
  }
  EXPECT_NE(seen[0], original->GetOid());
  EXPECT_NE(seen[1], seen[0]);
  EXPECT_EQ(project->GetCount(), 3);
  project->ClearOldOids();
  EXPECT_EQ(project->FindByOldOid(original->GetOid()), nullptr);
}

TEST_F(InstanceRecordTest, AChildReadWithoutKeepIsDropped) {
  CInstance* original = Add(partType, project.get());
  Add(partType, original);
  Loading loading(ChildRecord(*original));
  // Inside a read that lists what it keeps, nothing of the dropped child's tree stays listed:
  // it is freed with the child.
  std::vector<CReadOrder::Entry> listed;
  {
    CReadOrderScope order(listed);
    EXPECT_EQ(project->CreateChildFromArchive(loading.stream, false), nullptr);
  }
  EXPECT_TRUE(listed.empty());
  EXPECT_EQ(project->GetCount(), 1);
}

// The pass after a read visits only what the read listed as having references to resolve: an
// instance with an instance-valued slot must be among them, a plain one need not.
TEST_F(InstanceRecordTest, AListedReadSaysWhichInstancesHaveReferencesToResolve) {
  CInstance* thing = Add(thingType, project.get());
  CInstance* part = Add(partType, thing);  // its property instance
  thing->SetSlotOid(2, part->GetOid());
  Loading loading(Record(*project));
  auto copy = NewProject();
  std::vector<CReadOrder::Entry> listed;
  CReadOrder::ReadListed(*copy, loading.stream, listed, 0);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_FALSE(listed[0].resolves);  // the project
  EXPECT_EQ(listed[1].oid, thing->GetOid());
  ASSERT_TRUE(listed[1].resolves);
  EXPECT_EQ(listed[2].oid, part->GetOid());
  EXPECT_FALSE(listed[2].resolves);
  CInstance* thingRead = listed[1].instance;
  thingRead->GetMetaType()->ResolveReferences(thingRead, 0);
  EXPECT_EQ(thingRead->GetSlotInstance(2), listed[2].instance);
}

TEST_F(InstanceRecordTest, AnUnknownTypeStopsTheReadAndKeepsTheChildrenBefore) {
  Add(partType, project.get())->SetName("first");
  Add(partType, project.get());
  Bytes bytes = Record(*project);
  // Rename the second child's type in the data to a name this meta-model lacks.
  const std::string from = "Part";
  auto where = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
  where = std::search(where + 1, bytes.end(), from.begin(), from.end());
  ASSERT_NE(where, bytes.end());
  std::copy_n("Nope", 4, where);

  auto copy = NewProject();
  EXPECT_EQ(ReadError(*copy, bytes), ERR_UNKNOWN_META_TYPE_NAME);
  ASSERT_EQ(copy->GetCount(), 1);
  EXPECT_EQ(static_cast<CInstance*>(copy->GetHead())->GetName(), "first");
}

TEST_F(InstanceRecordTest, TheHiddenRootLinkTypeIsNoChildType) {
  const Bytes bytes = Stored([&](CDataStream& stream) {
    stream.WriteString(model.GetRootLinkType()->GetTypeName());
    Add(partType, project.get())->SerializeBinary(stream);
  });
  Loading loading(bytes);
  try {
    project->CreateChildFromArchive(loading.stream, true);
    ADD_FAILURE() << "a root link was read as a child";
  } catch (const CzARNPLError& error) {
    EXPECT_EQ(error.code, ERR_UNKNOWN_META_TYPE_NAME);
  }
}

// The record of a project holding a chain of depth parts, each inside the one before, built
// by hand: no tree that deep can be made.
Bytes ChainRecord(int depth) {
  Bytes head, tail;
  auto dword = [](Bytes& bytes, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back((value >> shift) & 0xFF);
  };
  for (int level = 0; level <= depth; ++level) {
    dword(head, static_cast<std::uint32_t>(level + 1));  // oid
    dword(head, 0);                                      // version
    dword(head, 0);                                      // an empty name
    dword(head, 0xFFFFFFFF);                             // icon
    dword(head, level < depth ? 1 : 0);                  // children
    if (level < depth) {
      dword(head, 4);
      head.insert(head.end(), {'P', 'a', 'r', 't'});
    }
    dword(tail, 0);  // each record's values, after its child
  }
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST_F(InstanceRecordTest, NestingIsBoundedWhenRead) {
  struct Case {
    int depth;
    error_t expected;
  };
  const Case cases[] = {{CInstance::kMaxDepth, ERR_NONE},
                        {CInstance::kMaxDepth + 1, ERR_INVALID_FILE_FORMAT}};
  for (const Case& c : cases) {
    auto copy = NewProject();
    EXPECT_EQ(ReadError(*copy, ChainRecord(c.depth)), c.expected) << c.depth;
  }
}

// The error a writer of instance's record raises; 0 when it writes.
error_t WriteError(CInstance& instance) {
  try {
    Record(instance);
  } catch (const CzARNPLError& error) {
    return error.code;
  }
  return ERR_NONE;
}

TEST_F(InstanceRecordTest, NothingIsMadeOrWrittenDeeperThanAReaderGoes) {
  CInstance* tip = project.get();
  for (int level = 0; level < CInstance::kMaxDepth; ++level) tip = Add(partType, tip);
  EXPECT_EQ(partType->CreateInstance(tip, tip->GetHomeDocument()), nullptr);
  try {
    CInstance below(partType, tip, &owner);
    ADD_FAILURE() << "made below the deepest level";
  } catch (const CzARNPLError& error) {
    EXPECT_EQ(error.code, ERR_CREATION);
  }
  auto copy = NewProject();
  EXPECT_EQ(ReadError(*copy, Record(*project)), ERR_NONE);

  // A subtree hung below the deepest instance, as a move would, goes one level too deep.
  CInstance* extra = Add(partType, project.get());
  project->RemoveAt(project->Find(extra));
  tip->AddTail(extra);
  EXPECT_EQ(WriteError(*project), ERR_INVALID_FILE_FORMAT);
  // A refused write leaves no depth behind for the next one.
  tip->RemoveTail();
  delete extra;
  EXPECT_EQ(WriteError(*project), ERR_NONE);
}

// Runs work on a thread whose stack is small, as a program's main thread may have.
void OnSmallStack(const std::function<void()>& work) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 1 << 20), 0);
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)),
            0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attributes);
}

TEST_F(InstanceRecordTest, TreesAtTheLimitAreWrittenReadAndFreedOnASmallStack) {
  CInstance* tip = project.get();
  for (int level = 0; level < CInstance::kMaxDepth; ++level) tip = Add(partType, tip);
  // Freeing never recurses on a tree's depth: a far deeper nesting of lists goes as well.
  CInstance* deep = Add(partType, project.get());
  project->RemoveAt(project->Find(deep));
  CInstance* last = deep;
  for (int level = 0; level < 20000; ++level) {
    CInstance* next = Add(partType, project.get());
    project->RemoveAt(project->Find(next));
    last->AddTail(next);
    last = next;
  }
  error_t read = ERR_MEMORY;
  OnSmallStack([&] {
    auto copy = NewProject();
    read = ReadError(*copy, Record(*project));
    copy.reset();
    project.reset();
    delete deep;
  });
  EXPECT_EQ(read, ERR_NONE);
}

TEST_F(InstanceRecordTest, TruncatedDataRaisesTheArchivesException) {
  Add(partType, project.get())->SetName("whole");
  Add(partType, project.get())->SetName("cut short");
  Bytes bytes = Record(*project);
  bytes.resize(bytes.size() - 10);
  auto copy = NewProject();
  Loading loading(bytes);
  EXPECT_THROW(copy->SerializeBinary(loading.stream), CArchiveException);
  ASSERT_EQ(copy->GetCount(), 1);
  EXPECT_EQ(static_cast<CInstance*>(copy->GetHead())->GetName(), "whole");
}

// A record cut anywhere from its first text's count to its last byte, read from the buffer in
// place or across its ends: the read stops with the archive's exception, never reading past
// the bytes there are, and the child whole before the cut stays as it was read.
TEST_F(InstanceRecordTest, ARecordCutInsideItsTextsRaisesTheArchivesException) {
  CMetaType& plain = model.AddType("Plain", OBJECT);
  model.AddProperty(plain, "i", SV_INTEGER);
  model.AddProperty(plain, "s", SV_STRING);
  model.AddProperty(plain, "t", SV_STRING);
  model.AddProperty(plain, "r", SV_REAL);
  CInstance* whole = Add(&plain, project.get());
  whole->SetName("whole");
  whole->GetSlotValue(1)->SetString("kept");
  CInstance* cut = Add(&plain, project.get());
  cut->GetSlotValue(0)->SetInteger(9);
  cut->GetSlotValue(1)->SetString("a text of some length");
  cut->GetSlotValue(2)->SetString("x");
  cut->GetSlotValue(3)->SetReal(2.5);
  const Bytes bytes = Record(*project);
  const Bytes cutValues = Stored([&](CDataStream& stream) {
    stream.WriteInt(4);
    stream.WriteInt(9);
    SerializeBinary(*cut->GetSlotValue(1), stream);
    SerializeBinary(*cut->GetSlotValue(2), stream);
    stream.WriteDouble(2.5);
  });
  // The project's own value count follows the children.
  const std::size_t valuesEnd = bytes.size() - 4;
  const std::size_t firstText = valuesEnd - cutValues.size() + 8;
  for (const int bufferSize : {4096, 7, 16}) {
    for (std::size_t length = firstText; length < bytes.size(); ++length) {
      SCOPED_TRACE(::testing::Message() << bufferSize << " " << length);
      const Bytes shortened(bytes.begin(), bytes.begin() + static_cast<long>(length));
      auto copy = NewProject();
      EXPECT_THROW(ReadThrough(shortened, bufferSize, *copy), CArchiveException);
      ASSERT_GE(copy->GetCount(), 1);
      CInstance* first = static_cast<CInstance*>(copy->GetHead());
      EXPECT_EQ(first->GetName(), "whole");
      EXPECT_STREQ(first->GetSlotValue(1)->GetString(), "kept");
    }
  }
}

// Texts a read made, set afterwards to longer and shorter texts, each ten times over: the
// instance then writes and reads back what it holds, and the values before and after are
// untouched.
TEST_F(InstanceRecordTest, TextsReadAndThenChangedWriteAndReadBackWhatTheyHold) {
  CMetaType& plain = model.AddType("Plain", OBJECT);
  model.AddProperty(plain, "i", SV_INTEGER);
  model.AddProperty(plain, "s", SV_STRING);
  model.AddProperty(plain, "t", SV_STRING);
  for (int i = 0; i < 3; ++i) {
    CInstance* child = Add(&plain, project.get());
    child->GetSlotValue(0)->SetInteger(i);
    child->GetSlotValue(1)->SetString(std::string(static_cast<std::size_t>(5 + i), 's').c_str());
    child->GetSlotValue(2)->SetString("t");
  }
  const Bytes bytes = Record(*project);
  const struct {
    const char* what;
    std::size_t length;
  } cases[] = {{"empty", 0}, {"shorter", 2}, {"one longer", 6}, {"far longer", 700}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto read = NewProject();
    ReadThrough(bytes, 4096, *read);
    ASSERT_EQ(read->GetCount(), 3);
    POSITION position = read->GetHeadPosition();
    read->GetNextChild(position);
    CInstance* middle = read->GetNextChild(position);
    std::string text;
    for (int round = 0; round < 10; ++round) {
      text = std::string(c.length + static_cast<std::size_t>(round), static_cast<char>('a' + round));
      middle->GetSlotValue(1)->SetString(text.c_str());
    }
    const Bytes changed = Record(*read);
    auto again = NewProject();
    ReadThrough(changed, 4096, *again);
    EXPECT_EQ(Record(*again), changed);
    ASSERT_EQ(again->GetCount(), 3);
    int i = 0;
    for (POSITION position = again->GetHeadPosition(); position; ++i) {
      CInstance* child = again->GetNextChild(position);
      EXPECT_EQ(child->GetSlotValue(0)->GetInteger(), i);
      const std::string expected =
          i == 1 ? text : std::string(static_cast<std::size_t>(5 + i), 's');
      EXPECT_EQ(child->GetSlotValue(1)->GetString(), expected);
      EXPECT_EQ(child->GetSlotValue(1)->Count(), expected.size() + 1);
      EXPECT_STREQ(child->GetSlotValue(2)->GetString(), "t");
    }
  }
}

// The instances a read makes keep their values with them: those values must live exactly as
// long as their instance, keep the slot count their type had when they were read, and the
// blocks a freed tree gives back must serve the next read whatever their sizes.
TEST_F(InstanceRecordTest, ValuesReadKeepTheSlotCountOfTheirTypeAtTheRead) {
  CMetaType& grows = model.AddType("Grows", OBJECT);
  model.AddProperty(grows, "n", SV_INTEGER);
  model.AddProperty(grows, "s", SV_STRING);
  CInstance* writer = Add(&grows, project.get());
  writer->GetSlotValue(0)->SetInteger(-5);
  writer->GetSlotValue(1)->SetString("read before the type grew");
  const Bytes bytes = ChildRecord(*writer);

  Loading before(bytes);
  CInstance* early = project->CreateChildFromArchive(before.stream, true);
  ASSERT_NE(early, nullptr);
  model.AddProperty(grows, "t", SV_STRING).GetValue()->SetString("grown default");
  Loading after(bytes);
  CInstance* late = project->CreateChildFromArchive(after.stream, true);
  ASSERT_NE(late, nullptr);

  EXPECT_EQ(early->GetSlotCount(), 2);
  EXPECT_EQ(early->GetSlotValue(2), nullptr);
  EXPECT_EQ(ChildRecord(*early), bytes);
  ASSERT_EQ(late->GetSlotCount(), 3);
  EXPECT_STREQ(late->GetSlotValue(2)->GetString(), "grown default");
  for (CInstance* read : {early, late}) {
    EXPECT_EQ(read->GetSlotValue(0)->GetInteger(), -5);
    EXPECT_STREQ(read->GetSlotValue(1)->GetString(), "read before the type grew");
    // A longer text takes a block of its own in place of the one read, beside the slots.
    read->GetSlotValue(1)->SetString(std::string(600, 'x').c_str());
  }
  for (CInstance* read : {early, late}) {
    EXPECT_EQ(read->GetSlotValue(0)->GetInteger(), -5);
    EXPECT_EQ(std::string(read->GetSlotValue(1)->GetString()), std::string(600, 'x'));
  }
  EXPECT_STREQ(late->GetSlotValue(2)->GetString(), "grown default");
}

TEST_F(InstanceRecordTest, DefaultsFoundBeforeTheTypeGrewAreNotTakenForItsSlots) {
  CMetaType& grows = model.AddType("Grows", OBJECT);
  model.AddProperty(grows, "n", SV_INTEGER).GetValue()->SetInteger(7);
  model.AddProperty(grows, "s", SV_STRING).GetValue()->SetString("first");
  // The defaults as a read finds them, with every slot given whole by the record.
  CInstance::RecordDefaults stale;
  stale.values.resize(2);
  ASSERT_EQ(grows.FindDefaultValues(stale.values), 2);
  model.AddProperty(grows, "t", SV_STRING).GetValue()->SetString("grown");

  CInstance::LeaveNextSlotsToRecord(&stale);
  CInstance* made = grows.CreateInstance(project.get(), project.get());
  CInstance::LeaveNextSlotsToRecord(nullptr);
  ASSERT_NE(made, nullptr);
  project->AddTail(made);
  // The list is not this type's any more: every slot is made and takes its default.
  ASSERT_EQ(made->GetSlotCount(), 3);
  EXPECT_EQ(made->GetSlotValue(0)->GetInteger(), 7);
  EXPECT_STREQ(made->GetSlotValue(1)->GetString(), "first");
  EXPECT_STREQ(made->GetSlotValue(2)->GetString(), "grown");
}

TEST_F(InstanceRecordTest, TreesOfEverySlotKindReadAlikeIntoTheBlocksOfFreedTrees) {
  CMetaType& every = model.AddType("Every", OBJECT);
  const std::uint32_t kinds[] = {
      SV_INTEGER, SV_REAL, SV_BOOL, SV_CHAR, SV_DATE, SV_STRING, SV_INTEGER << SV_ARRAY_SHIFT,
      SV_REAL << SV_ARRAY_SHIFT, SV_DATE << SV_ARRAY_SHIFT, SV_STRING | SV_TWO_DIMENSIONS,
  };
  for (std::size_t i = 0; i < std::size(kinds); ++i)
    model.AddProperty(every, "p" + std::to_string(i), kinds[i]);
  CMetaType& plain = model.AddType("Plain", OBJECT);
  model.AddProperty(plain, "n", SV_INTEGER);
  model.AddProperty(plain, "s", SV_STRING).GetValue()->SetString("plain default");
  model.AddProperty(plain, "r", SV_REAL);
  // A type of many slots, whose values do not fit behind its instances.
  CMetaType& wide = model.AddType("Wide", OBJECT);
  for (int i = 0; i < 16; ++i) model.AddProperty(wide, "w" + std::to_string(i), SV_STRING);
  for (int i = 0; i < 40; ++i) {
    CInstance* parent = Add(i % 3 == 0 ? &every : i % 3 == 1 ? &wide : &plain, project.get());
    parent->SetName("parent " + std::to_string(i));
    const std::string text(static_cast<std::size_t>(i * 7), static_cast<char>('a' + i % 26));
    parent->GetSlotValue(i % 3 == 0 ? 5 : 1)->SetString(text.c_str());
    if (i % 3 == 0) {
      parent->GetSlotValue(6)->SetInteger(i, 1 + i % 4);
      parent->GetSlotValue(8)->SetDate(DateRecord{40000.0 + i, kDateValid}, 2);
    }
    Add(i % 2 == 0 ? partType : &every, parent)->SetName("child " + std::to_string(i));
  }
  const Bytes bytes = Record(*project);
  // Each read after the first is made of the blocks the one before it gave back.
  for (int read = 0; read < 3; ++read) EXPECT_EQ(ReadBackWithSlotKinds(bytes), 80) << read;
}

// A damaged record met amid many others ends the read with the children before it, each whole
// and linked, and nothing made for the damaged one stays held once the tree is freed.
TEST_F(InstanceRecordTest, ADamagedRecordAmidABulkReadLeavesNothingHeldOrHalfLinked) {
  CMetaType& odd = model.AddType("Odd", OBJECT);
  model.AddProperty(odd, "n", SV_INTEGER);
  model.AddProperty(odd, "o", SV_STRING);
  for (int i = 0; i < 30; ++i) {
    CInstance* thing = Add(i == 15 ? &odd : thingType, project.get());
    thing->GetSlotValue(1)->SetString(("text of child " + std::to_string(i)).c_str());
    Add(partType, thing);
  }
  const Bytes whole = Record(*project);
  auto offsetOf = [&](const std::string& text) {
    return static_cast<std::size_t>(std::search(whole.begin(), whole.end(), text.begin(),
                                                text.end()) - whole.begin());
  };
  struct Damage {
    const char* what;
    std::function<Bytes()> make;
    error_t error;  // ERR_NONE: the archive's exception
  };
  const Damage damages[] = {
      {"an unknown type",
       [&] {
         Bytes bytes = whole;
         std::copy_n("Oxd", 3, bytes.begin() + static_cast<std::ptrdiff_t>(offsetOf("Odd")));
         return bytes;
       },
       ERR_UNKNOWN_META_TYPE_NAME},
      {"cut in a text",
       [&] {
         return Bytes(whole.begin(),
                      whole.begin() + static_cast<std::ptrdiff_t>(offsetOf("51 dlihc")));
       },
       ERR_NONE},
      {"more values than slots",
       [&] {
         Bytes bytes = whole;
         // The odd child's values: their count, its integer, then its text's element count
         // and elements, last (the terminator) first.
         const std::size_t count = offsetOf("51 dlihc fo txet") - 13;
         EXPECT_EQ(bytes[count], 2);
         bytes[count] = 9;
         return bytes;
       },
       ERR_INVALID_FILE_FORMAT},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    const std::size_t held = ValueMemoryInUse();
    {
      auto copy = NewProject();
      Loading loading(damage.make());
      error_t error = ERR_MEMORY;
      try {
        copy->SerializeBinary(loading.stream);
      } catch (const CzARNPLError& raised) {
        error = raised.code;
      } catch (const CArchiveException&) {
        error = ERR_NONE;
      }
      EXPECT_EQ(error, damage.error);
      ASSERT_EQ(copy->GetCount(), 15);
      int forward = 0;
      for (POSITION at = copy->GetHeadPosition(); at != nullptr; ++forward) {
        CInstance* child = copy->GetNextChild(at);
        EXPECT_TRUE(CInstance::IsValidPointer(child));
        EXPECT_EQ(child->GetParent(), copy.get());
        EXPECT_STREQ(child->GetSlotValue(1)->GetString(),
                     ("text of child " + std::to_string(forward)).c_str());
        EXPECT_EQ(child->GetCount(), 1);
      }
      int backward = 0;
      for (POSITION at = copy->GetTailPosition(); at != nullptr; ++backward) copy->GetPrev(at);
      EXPECT_EQ(forward, 15);
      EXPECT_EQ(backward, 15);
    }
    EXPECT_EQ(ValueMemoryInUse(), held);
  }
}

}  // namespace
}  // namespace zarn
