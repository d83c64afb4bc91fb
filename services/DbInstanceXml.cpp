// The XML forms of the schema instances: their attributes before the instance's own, numbers
// as unsigned decimals, flags as 0 or 1. Reading takes them by name in any order and passes
// over names it does not know.
#include <cstdint>
#include <span>
#include <string>

#include "base/XmlStream.h"
#include "model/InstanceXml.h"
#include "services/DbInstance.h"

namespace zarn {
namespace {

// The cast maps a negative number to its value modulo 2^32: type code -9 is written as 4294967287,
// and ReadField turns it back.
void WriteNumber(CXmlStream& stream, const char* name, std::int32_t number) {
  WriteXmlUnsigned(stream, name, static_cast<std::uint32_t>(number));
}
void WriteFlag(CXmlStream& stream, const char* name, bool flag) {
  WriteXmlUnsigned(stream, name, flag ? 1 : 0);
}

// Numbers are stored unsigned: a negative code comes back modulo 2^32.
std::uint32_t ReadUnsigned(const CXmlStream& stream, const std::string& name,
                           const std::string& value) {
  // Starts at 0, so a scan that stores nothing yields 0.
  std::uint32_t number = 0;
  ScanXmlCheckedUnsigned(stream, name.c_str(), value, number);
  return number;
}

// The attribute names of one class, each with the field that it fills.
template <class Owner>
struct XmlFields {
  // Pointers to members let one ReadField serve all three classes. The fields are private, so the
  // tables that name them must stand inside member functions of the class; ReadField can then use
  // the pointers without access of its own.
  struct Text {
    const char* name;
    std::string Owner::*field;
  };
  struct Flag {
    const char* name;
    bool Owner::*field;
  };
  struct Number {
    const char* name;
    // Signed fields only: a std::uint32_t member does not fit this pointer type, which is why the
    // column's size is read separately.
    std::int32_t Owner::*field;
  };
};

// Stores value into the field of owner named name; false when no field has that name.
template <class Owner>
bool ReadField(Owner& owner, const CXmlStream& stream, const std::string& name,
               const std::string& value, std::span<const typename XmlFields<Owner>::Text> texts,
               std::span<const typename XmlFields<Owner>::Flag> flags = {},
               std::span<const typename XmlFields<Owner>::Number> numbers = {}) {
  // The three lists are searched in turn and the first match wins, so a name should stand in only
  // one list of a class.
  for (const auto& text : texts) {
    if (name == text.name) {
      // Only texts are unescaped; flags and numbers go through the unsigned scan instead.
      owner.*text.field = XmlUnescape(value);
      return true;
    }
  }
  for (const auto& flag : flags) {
    if (name == flag.name) {
      // Any nonzero number counts as true, though WriteFlag writes only 0 and 1.
      owner.*flag.field = ReadUnsigned(stream, name, value) != 0;
      return true;
    }
  }
  for (const auto& number : numbers) {
    if (name == number.name) {
      // Undoes the cast in WriteNumber: 4294967287 becomes -9 again.
      owner.*number.field = static_cast<std::int32_t>(ReadUnsigned(stream, name, value));
      return true;
    }
  }
  // The callers below drop this result, which is how an unknown name is passed over without an
  // error.
  return false;
}

}  // namespace

// --- CDbInstance -------------------------------------------------------------------------------

void CDbInstance::SerializeXml(CXmlStream& stream) {
  // Only storing needs work here; when loading, the values arrive one attribute at a time through
  // ReadXmlClassAttribute.
  if (stream.IsStoring()) {
    WriteXmlAttribute(stream, "dbms_name", dbmsName_);
    WriteXmlAttribute(stream, "dbms_ver", dbmsVersion_);
    WriteXmlAttribute(stream, "dbms_user", dbmsUser_);
  }
  // Must come last: the base writes the instance's body, and XML allows no attributes of an
  // element after its content has begun.
  CInstance::SerializeXml(stream);
}

void CDbInstance::ReadXmlClassAttribute(const CXmlStream& stream, const std::string& name,
                                        const std::string& value) {
  using F = XmlFields<CDbInstance>;
  // These names must match the ones SerializeXml writes; a name changed on one side only would be
  // skipped on loading and its field left as it was.
  static const F::Text kTexts[] = {
      {"dbms_name", &CDbInstance::dbmsName_},
      {"dbms_ver", &CDbInstance::dbmsVersion_},
      {"dbms_user", &CDbInstance::dbmsUser_},
  };
  ReadField<CDbInstance>(*this, stream, name, value, kTexts);
}

// --- CDbTableInstance --------------------------------------------------------------------------

void CDbTableInstance::SerializeXml(CXmlStream& stream) {
  if (stream.IsStoring()) {
    // Written apart from the names, so that an empty catalog that was reported differs from one
    // that was not.
    WriteFlag(stream, "cat_set", catalogSet_);
    WriteFlag(stream, "schema_set", schemaSet_);
    WriteXmlAttribute(stream, "cat_name", catalogName_);
    WriteXmlAttribute(stream, "schema_name", schemaName_);
    WriteXmlAttribute(stream, "type_name", typeName_);
    WriteXmlAttribute(stream, "remarks", remarks_);
    WriteXmlAttribute(stream, "pk_name", primaryKeyName_);
  }
  CInstance::SerializeXml(stream);
}

void CDbTableInstance::ReadXmlClassAttribute(const CXmlStream& stream, const std::string& name,
                                             const std::string& value) {
  using F = XmlFields<CDbTableInstance>;
  // Values go straight into the fields, not through SetCatalogueName or SetSchemaName, so reading
  // cat_name does not raise catalogSet_; only cat_set decides it, and the order of the attributes
  // does not matter.
  static const F::Text kTexts[] = {
      {"cat_name", &CDbTableInstance::catalogName_},
      {"schema_name", &CDbTableInstance::schemaName_},
      {"type_name", &CDbTableInstance::typeName_},
      {"remarks", &CDbTableInstance::remarks_},
      {"pk_name", &CDbTableInstance::primaryKeyName_},
  };
  static const F::Flag kFlags[] = {
      {"cat_set", &CDbTableInstance::catalogSet_},
      {"schema_set", &CDbTableInstance::schemaSet_},
  };
  ReadField<CDbTableInstance>(*this, stream, name, value, kTexts, kFlags);
}

// --- CDbColumnInstance -------------------------------------------------------------------------

void CDbColumnInstance::SerializeXml(CXmlStream& stream) {
  if (stream.IsStoring()) {
    WriteNumber(stream, "seq", sequence_);
    WriteNumber(stream, "type_id", typeId_);
    // Already unsigned, so it is written without the cast in WriteNumber.
    WriteXmlUnsigned(stream, "size", size_);
    WriteNumber(stream, "digits", digits_);
    WriteFlag(stream, "not_null", notNull_);
    WriteFlag(stream, "unique", unique_);
    WriteFlag(stream, "pk", primaryKey_);
    // Without the attribute, a newly made column keeps its default sequence 0 on loading.
    if (primaryKey_) WriteNumber(stream, "pk_seq", primaryKeySequence_);
    WriteFlag(stream, "fk", foreignKey_);
    // For a column that is no foreign key, the rules stay at kNoRule in a newly made instance, and
    // no 4294967295 appears in the XML for them.
    if (foreignKey_) {
      WriteNumber(stream, "fk_seq", foreignKeySequence_);
      WriteNumber(stream, "fk_update", updateRule_);
      WriteNumber(stream, "fk_delete", deleteRule_);
    }
    WriteXmlAttribute(stream, "type_name", typeName_);
    WriteXmlAttribute(stream, "remarks", remarks_);
    WriteXmlAttribute(stream, "default", default_);
  }
  CInstance::SerializeXml(stream);
}

void CDbColumnInstance::ReadXmlClassAttribute(const CXmlStream& stream, const std::string& name,
                                              const std::string& value) {
  using F = XmlFields<CDbColumnInstance>;
  static const F::Text kTexts[] = {
      {"type_name", &CDbColumnInstance::typeName_},
      {"remarks", &CDbColumnInstance::remarks_},
      {"default", &CDbColumnInstance::default_},
  };
  static const F::Flag kFlags[] = {
      {"not_null", &CDbColumnInstance::notNull_},
      {"unique", &CDbColumnInstance::unique_},
      {"pk", &CDbColumnInstance::primaryKey_},
      {"fk", &CDbColumnInstance::foreignKey_},
  };
  // All of these pass through the signed cast, which type_id needs for its negative codes.
  static const F::Number kNumbers[] = {
      {"seq", &CDbColumnInstance::sequence_},
      {"type_id", &CDbColumnInstance::typeId_},
      {"digits", &CDbColumnInstance::digits_},
      {"pk_seq", &CDbColumnInstance::primaryKeySequence_},
      {"fk_seq", &CDbColumnInstance::foreignKeySequence_},
      {"fk_update", &CDbColumnInstance::updateRule_},
      {"fk_delete", &CDbColumnInstance::deleteRule_},
  };
  // size_ is unsigned and cannot stand in kNumbers, so it is taken here before the tables are
  // searched.
  if (name == "size") {
    size_ = ReadUnsigned(stream, name, value);
    return;
  }
  ReadField<CDbColumnInstance>(*this, stream, name, value, kTexts, kFlags, kNumbers);
}

}  // namespace zarn
