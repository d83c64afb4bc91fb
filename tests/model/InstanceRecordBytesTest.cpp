// The exact bytes of a small project record with values of every stored type, arrays among
// them, and nested children: any change of the stored layout fails here. Also the record read
// back and written again, through archive buffers of several sizes.
#include "model/Instance.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "InstanceFixture.h"
#include "base/DataStream.h"
#include "platform/MemFile.h"
#include "platform/OleDate.h"

namespace zarn {
namespace {

using testing::InstanceFixture;
using testing::TinyDocument;
using Bytes = std::vector<unsigned char>;

constexpr std::uint32_t ArrayType(std::uint32_t element, bool open = true) {
  return (element << SV_ARRAY_SHIFT) | (open ? SV_OPEN : 0);
}

// A file that grows by the least it can, so that an archive storing in place gets a new
// window of it often, and windows end inside values.
Bytes Record(CInstance& instance, int bufferSize, unsigned mode = 0) {
  CMemFile file(1);
  CDataStream stream;
  EXPECT_EQ(stream.OpenFile(&file, CArchive::store | mode, false, bufferSize), ERR_NONE);
  instance.SerializeBinary(stream);
  stream.Close();
  return file.Detach();
}

std::string Hex(const Bytes& bytes) {
  std::string text;
  char digits[3];
  for (unsigned char byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", byte);
    text += digits;
  }
  return text;
}

double Date(int y, int mo, int d, int h, int mi, int s) {
  double date = 0;
  EXPECT_TRUE(OleDateFromFields(y, mo, d, h, mi, s, date));
  return date;
}

class InstanceRecordBytesTest : public InstanceFixture {
 protected:
  InstanceRecordBytesTest() {
    partType = &model.AddType("Part", OBJECT);
    model.AddProperty(*thingType, "label", SV_STRING);
    model.AddProperty(*thingType, "counts", ArrayType(SV_INTEGER));
    model.AddProperty(*thingType, "reals", ArrayType(SV_REAL));
    model.AddProperty(*thingType, "dates", ArrayType(SV_DATE));
    model.AddProperty(*thingType, "flags", ArrayType(SV_BOOL));
    model.AddProperty(*thingType, "code", ArrayType(SV_CHAR, false));
    model.AddProperty(*thingType, "size", SV_INTEGER);
    model.AddProperty(*thingType, "ratio", SV_REAL);
    model.AddProperty(*thingType, "when", SV_DATE);
    model.AddProperty(*thingType, "done", SV_BOOL);
    model.AddProperty(*thingType, "mark", SV_CHAR);
    model.AddProperty(*thingType, "partner", SV_OID);
    Fill();
  }

  // Project "P" holding thing "Alpha" (every value set, a part and a default thing below
  // it) and an empty part.
  void Fill() {
    project->SetName("P");
    CInstance* alpha = Add(thingType, project.get());
    alpha->SetName("Alpha");
    alpha->SetIcon(3);
    alpha->SetVersion(2);
    alpha->GetSlotValue(0)->SetString("hi\xE9");
    CScriptValue& counts = *alpha->GetSlotValue(1);
    counts.Allocate(counts.Type(), 3, 0);
    counts.Integers()[0] = 1;
    counts.Integers()[1] = -2;
    counts.Integers()[2] = 0x7FFFFFFF;
    CScriptValue& reals = *alpha->GetSlotValue(2);
    reals.Allocate(reals.Type(), 2, 0);
    reals.Reals()[0] = 0.5;
    reals.Reals()[1] = -1e300;
    CScriptValue& dates = *alpha->GetSlotValue(3);
    dates.Allocate(dates.Type(), 3, 0);
    dates.Dates()[0] = DateRecord{Date(2021, 3, 14, 15, 9, 26), kDateValid};
    dates.Dates()[1] = DateRecord{0.0, kDateInvalid};
    dates.Dates()[2] = DateRecord{0.0, kDateNull};
    CScriptValue& flags = *alpha->GetSlotValue(4);
    flags.Allocate(flags.Type(), 3, 0);
    flags.Bools()[0] = 1;
    flags.Bools()[1] = 0;
    flags.Bools()[2] = 7;  // any nonzero byte is true and goes out as 1
    CScriptValue& code = *alpha->GetSlotValue(5);
    code.Allocate(code.Type(), 3, 0);
    code.Chars()[0] = 'x';
    code.Chars()[1] = '\0';
    code.Chars()[2] = '\x80';
    alpha->GetSlotValue(6)->SetInteger(-5);
    alpha->GetSlotValue(7)->SetReal(2.25);
    alpha->GetSlotValue(8)->SetDate(DateRecord{Date(1999, 12, 31, 23, 59, 59), kDateValid});
    alpha->GetSlotValue(9)->SetBool(true);
    alpha->GetSlotValue(10)->SetChar('Z');
    alpha->SetSlotOid(11, 0x0A0B0C0D);
    Add(partType, alpha)->SetName("inner");
    Add(thingType, alpha);
    Add(partType, project.get());
  }

  CMetaType* partType = nullptr;
};

// Project "P": thing "Alpha" with every value set, holding part "inner" and a thing with the
// default values; then a part. The bytes as the element-by-element writer stored them.
const char kProjectRecord[] =
    "01000000"  // oid
    "00000000"  // version
    "0100000050"  // name
    "ffffffff"  // icon
    "02000000"  // children
    "050000005468696e67"  // type Thing
    "02000000"  //   oid
    "02000000"  //   version
    "05000000416c706861"  //   name
    "03000000"  //   icon
    "02000000"  //   children
    "0400000050617274"  //   type Part
    "03000000"  //     oid
    "00000000"  //     version
    "05000000696e6e6572"  //     name
    "ffffffff"  //     icon
    "00000000"  //     children
    "00000000"  //     values
    "050000005468696e67"  //   type Thing
    "04000000"  //     oid
    "00000000"  //     version
    "050000005468696e67"  //     name
    "ffffffff"  //     icon
    "00000000"  //     children
    "0c000000"  //     values: the defaults
    "0100000000"  //       label
    "0100000000000000"  //       counts
    "010000000000000000000000"  //       reals
    "010000006b0700000c0000001e000000000000000000000000000000"  //       dates
    "0100000000"  //       flags
    "0100000000"  //       code
    "00000000"  //       size
    "0000000000000000"  //       ratio
    "6b0700000c0000001e000000000000000000000000000000"  //       when
    "00"  //       done
    "00"  //       mark
    "00000000"  //       partner
    "0c000000"  //   values: twelve slots
    "0400000000e96968"  //     label "hi\xE9": four elements, the NUL first
    "03000000ffffff7ffeffffff01000000"  //     counts {1, -2, 0x7FFFFFFF}, last first
    "020000009c7500883ce437fe000000000000e03f"  //     reals {0.5, -1e300}
    "03000000"  //     dates: three, last first
    "ffffffffffffffffffffffffffffffffffffffffffffffff"  //     null: six -1 fields
    "ffffffffffffffffffffffffffffffffffffffffffffffff"  //     invalid: the same
    "e5070000030000000e0000000f000000090000001a000000"  //     14 March 2021 15:09:26
    "03000000010001"  //     flags {1, 0, 7}: true as 1
    "03000000800078"  //     code {'x', NUL, 0x80}
    "fbffffff"  //     size
    "0000000000000240"  //     ratio
    "cf0700000c0000001f000000170000003b0000003b000000"  //     when
    "01"  //     done
    "5a"  //     mark 'Z'
    "0d0c0b0a"  //     partner: the stored oid
    "0400000050617274"  // type Part
    "05000000"  //   oid
    "00000000"  //   version
    "0400000050617274"  //   name
    "ffffffff"  //   icon
    "00000000"  //   children
    "00000000"  //   values
    "00000000";  // values

Bytes Unhex(const char* text) {
  Bytes bytes;
  for (const char* p = text; p[0] && p[1]; p += 2) {
    unsigned value = 0;
    std::sscanf(p, "%2x", &value);
    bytes.push_back(static_cast<unsigned char>(value));
  }
  return bytes;
}

// The smallest archive buffer, one that splits most values, and the usual one; each with the
// archive's own buffer and, for storing, in place in the memory file's bytes (as undo states
// are written).
struct Archiving {
  int bufferSize;
  unsigned mode;
};
constexpr Archiving kArchivings[] = {{16, 0},
                                     {19, 0},
                                     {4096, 0},
                                     {16, CArchive::inPlace},
                                     {19, CArchive::inPlace},
                                     {4096, CArchive::inPlace}};

TEST_F(InstanceRecordBytesTest, TheRecordKeepsItsLayout) {
  for (const Archiving& a : kArchivings)
    EXPECT_EQ(Hex(Record(*project, a.bufferSize, a.mode)), kProjectRecord)
        << a.bufferSize << " " << a.mode;
}

TEST_F(InstanceRecordBytesTest, TheRecordReadsBackToTheSameBytes) {
  const Bytes bytes = Unhex(kProjectRecord);
  for (const Archiving& a : kArchivings) {
    const int bufferSize = a.bufferSize;
    TinyDocument copy(projectType, nullptr, rootLink.get(), &owner);
    CMemFile file;
    file.Attach(bytes);
    CDataStream stream;
    ASSERT_EQ(stream.OpenFile(&file, CArchive::load, false, bufferSize), ERR_NONE);
    copy.SerializeBinary(stream);
    EXPECT_EQ(file.GetPosition(), bytes.size());
    ASSERT_EQ(copy.GetCount(), 2);
    CInstance* alpha = static_cast<CInstance*>(copy.GetHead());
    EXPECT_STREQ(alpha->GetSlotValue(0)->GetString(), "hi\xE9");
    EXPECT_EQ(alpha->GetSlotValue(1)->Integers()[1], -2);
    EXPECT_EQ(alpha->GetSlotValue(3)->Dates()[1].status, kDateInvalid);
    EXPECT_EQ(alpha->GetSlotValue(4)->Bools()[2], 1);
    EXPECT_EQ(alpha->GetSlotValue(5)->Chars()[2], '\x80');
    EXPECT_EQ(Hex(Record(copy, bufferSize, a.mode)), kProjectRecord) << bufferSize << " " << a.mode;
  }
}

// A record without children or links goes out in one piece, with the type name before it,
// where the buffer's room holds it whole. Written after any number of other bytes, so that the
// room ends at every place in it (or the record opens a new window), it is the record the
// smallest buffer has written piece by piece; alone, and as the child of a record.
TEST_F(InstanceRecordBytesTest, ARecordWithoutChildrenIsTheSameWhereverTheRoomEnds) {
  CMetaType& leafType = model.AddType("Leaf", OBJECT);
  model.AddProperty(leafType, "label", SV_STRING);
  model.AddProperty(leafType, "size", SV_INTEGER);
  model.AddProperty(leafType, "ratio", SV_REAL);
  model.AddProperty(leafType, "counts", ArrayType(SV_INTEGER));
  model.AddProperty(leafType, "when", SV_DATE);
  model.AddProperty(leafType, "mark", SV_CHAR);
  CInstance* leaf = Add(&leafType, project.get());
  leaf->SetName("a leaf of some name");
  leaf->SetIcon(4);
  leaf->GetSlotValue(0)->SetString("a label longer than the widest step of a reversal");
  leaf->GetSlotValue(1)->SetInteger(-17);
  leaf->GetSlotValue(2)->SetReal(0.125);
  CScriptValue& counts = *leaf->GetSlotValue(3);
  counts.Allocate(counts.Type(), 2, 0);
  counts.Integers()[0] = 5;
  counts.Integers()[1] = -6;
  leaf->GetSlotValue(4)->SetDate(DateRecord{Date(2001, 2, 3, 4, 5, 6), kDateValid});
  leaf->GetSlotValue(5)->SetChar('q');
  Add(partType, project.get());  // a leaf of no values after it
  for (CInstance* written : {leaf, static_cast<CInstance*>(project.get())}) {
    const Bytes alone = Record(*written, 16);
    ASSERT_GT(alone.size(), 100u);
    for (unsigned mode : {0u, unsigned{CArchive::inPlace}}) {
      for (std::size_t padding = 0; padding < 300; ++padding) {
        CMemFile file(1);
        CDataStream stream;
        ASSERT_EQ(stream.OpenFile(&file, CArchive::store | mode, false, 256), ERR_NONE);
        const Bytes before(padding, 0xA5);
        if (padding != 0) stream.Write(before.data(), before.size());
        written->SerializeBinary(stream);
        stream.WriteByte(0x5A);  // what follows goes after it
        stream.Close();
        Bytes expected = before;
        expected.insert(expected.end(), alone.begin(), alone.end());
        expected.push_back(0x5A);
        EXPECT_EQ(Hex(file.Detach()), Hex(expected))
            << written->GetName() << ", mode " << mode << ", " << padding << " bytes before";
      }
    }
  }
}

// A record put in one piece copies a short name or type name as one wide copy, whose bytes past
// the name's end what follows must overwrite. Names and type names of every length around that
// width, on records with values after them, make the records that the smallest buffer writes
// piece by piece, whether the archive stores through its buffer or in place.
TEST_F(InstanceRecordBytesTest, ShortNamesPutInOnePieceGiveTheRecordsWrittenPieceByPiece) {
  for (std::size_t typeLength = 1; typeLength <= 20; ++typeLength) {
    std::string typeName;
    for (std::size_t i = 0; i < typeLength; ++i) typeName += static_cast<char>('a' + i);
    CMetaType& type = model.AddType(typeName, OBJECT);
    model.AddProperty(type, "size", SV_INTEGER);
    model.AddProperty(type, "label", SV_STRING);
    for (std::size_t nameLength = 0; nameLength <= 20; ++nameLength) {
      CInstance* leaf = Add(&type, project.get());
      std::string name;
      for (std::size_t i = 0; i < nameLength; ++i) name += static_cast<char>('A' + (i + typeLength) % 26);
      leaf->SetName(name);
      leaf->GetSlotValue(0)->SetInteger(static_cast<std::int32_t>(typeLength * 100 + nameLength));
      leaf->GetSlotValue(1)->SetString(name.c_str());
    }
  }
  const std::string pieceByPiece = Hex(Record(*project, 16));
  for (unsigned mode : {0u, unsigned{CArchive::inPlace}})
    EXPECT_EQ(Hex(Record(*project, 4096, mode)), pieceByPiece) << "mode " << mode;
}

// Names of every length around the short copies' word sizes, each character different, read
// back as they were written whichever way the writer took. Each archiving gets names of its
// own, so that bytes left in reused memory by the one before cannot stand in for them.
TEST_F(InstanceRecordBytesTest, NamesOfAnyLengthReadBack) {
  std::vector<CInstance*> named;
  for (std::size_t length = 0; length <= 40; ++length) named.push_back(Add(partType, project.get()));
  char first = 'A';
  for (const Archiving& a : kArchivings) {
    std::vector<std::string> names;
    for (CInstance* instance : named) {
      std::string name;
      for (std::size_t i = 0; i < names.size(); ++i) name += static_cast<char>(first + i);
      instance->SetName(name);
      names.push_back(name);
    }
    ++first;
    CMemFile file;
    file.Attach(Record(*project, a.bufferSize, a.mode));
    TinyDocument copy(projectType, nullptr, rootLink.get(), &owner);
    CDataStream stream;
    ASSERT_EQ(stream.OpenFile(&file, CArchive::load, false, 4096), ERR_NONE);
    copy.SerializeBinary(stream);
    ASSERT_EQ(copy.GetCount(), 2 + static_cast<int>(names.size()));
    POSITION position = copy.FindIndex(2);
    for (const std::string& name : names) {
      EXPECT_EQ(copy.GetNextChild(position)->GetName(), name)
          << a.bufferSize << " " << a.mode << ", length " << name.size();
    }
  }
}

// Lists of every length up to past the walk's farthest look ahead, each child with a text (the
// last child's the longest), an empty text, a number and a fixed character array, and the last
// child of each list holding a list of its own: every record reads back, none skipped or
// repeated, whatever sibling the walk looks ahead to when it reaches the end of a list and of
// the tree.
TEST_F(InstanceRecordBytesTest, ListsOfEveryLengthReadBackWhole) {
  CMetaType& leafType = model.AddType("Leaf", OBJECT);
  model.AddProperty(leafType, "label", SV_STRING);
  model.AddProperty(leafType, "size", SV_INTEGER);
  model.AddProperty(leafType, "empty", SV_STRING);
  model.AddProperty(leafType, "code", ArrayType(SV_CHAR, false));
  model.AddProperty(leafType, "note", SV_STRING);
  for (int length = 0; length <= 12; ++length) {
    TinyDocument tree(projectType, nullptr, rootLink.get(), &owner);
    const auto fill = [&](CInstance* parent, int count, int base) {
      CInstance* last = nullptr;
      for (int i = 0; i < count; ++i) {
        last = Add(&leafType, parent);
        last->SetName("leaf " + std::to_string(base + i));
        last->GetSlotValue(0)->SetString(std::string(5 + 9 * i, static_cast<char>('a' + i)).c_str());
        last->GetSlotValue(1)->SetInteger(base + i);
        last->GetSlotValue(4)->SetString(std::to_string(base + i).c_str());
      }
      return last;
    };
    CInstance* last = fill(&tree, length, 0);
    if (last != nullptr) fill(last, length, 100);
    for (const Archiving& a : {kArchivings[0], kArchivings[5]}) {
      const Bytes bytes = Record(tree, a.bufferSize, a.mode);
      CMemFile file;
      file.Attach(bytes);
      TinyDocument copy(projectType, nullptr, rootLink.get(), &owner);
      CDataStream stream;
      ASSERT_EQ(stream.OpenFile(&file, CArchive::load, false, 4096), ERR_NONE);
      copy.SerializeBinary(stream);
      EXPECT_EQ(file.GetPosition(), bytes.size());
      ASSERT_EQ(copy.GetCount(), length) << length;
      CInstance* parent = &copy;
      for (int base : {0, 100}) {
        if (length == 0) break;
        POSITION position = parent->GetHeadPosition();
        CInstance* child = nullptr;
        for (int i = 0; i < length; ++i) {
          child = parent->GetNextChild(position);
          EXPECT_EQ(child->GetName(), "leaf " + std::to_string(base + i)) << length;
          EXPECT_EQ(child->GetSlotValue(0)->GetString(),
                    std::string(5 + 9 * i, static_cast<char>('a' + i)))
              << length << " " << i;
          EXPECT_EQ(child->GetSlotValue(1)->GetInteger(), base + i);
          EXPECT_STREQ(child->GetSlotValue(2)->GetString(), "");
          EXPECT_EQ(child->GetSlotValue(4)->GetString(), std::to_string(base + i));
        }
        EXPECT_EQ(child->GetCount(), base == 0 ? length : 0) << length;
        parent = child;
      }
      EXPECT_EQ(Hex(Record(copy, a.bufferSize, a.mode)), Hex(bytes)) << length;
    }
  }
}

}  // namespace
}  // namespace zarn
