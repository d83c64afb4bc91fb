// A started application with a new "Plan" project in which the schema instance classes are
// registered, and descriptions of schema subtrees to compare what was read with what was made.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/ApplicationFixture.h"
#include "model/Relationship.h"
#include "services/DbInstance.h"

namespace zarn::testing {

// Gives tests a project to build schema trees in and a way to compare such trees as text. Describe
// walks a subtree and has DescribeOne print each instance on a line, so equal lists mean equal
// fields, identities and order. The fixture registers the schema classes and makes the project
// before a test body runs, and its helpers then create instances by type name under a given
// parent. ReadAll reads in binary mode, so stored bytes come back unchanged; a file that cannot be
// opened gives an empty string.
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every field of one schema instance, and its identity, as one line.
inline std::string DescribeOne(const CInstance& instance) {
  std::string line = instance.GetMetaType()->GetTypeName() + " oid=" +
                     std::to_string(instance.GetOid()) +
                     " version=" + std::to_string(instance.GetVersion()) + " name=" +
                     instance.GetName() + " icon=" + std::to_string(instance.GetIcon());
  // An instance of none of these four classes, such as an index, gets only the common part above.
  if (const auto* db = dynamic_cast<const CDbInstance*>(&instance)) {
    line += " dbms=" + db->GetDbmsName() + "|" + db->GetDbmsVersion() + "|" + db->GetDbmsUser();
  } else if (const auto* table = dynamic_cast<const CDbTableInstance*>(&instance)) {
    // HasCatalogueName and HasSchemaName print as 0 or 1 before the text, so a name not reported
    // and an empty one give different lines.
    line += " cat=" + std::to_string(table->HasCatalogueName()) + table->GetCatalogueName() +
            " schema=" + std::to_string(table->HasSchemaName()) + table->GetSchemaName() +
            " type=" + table->GetTableTypeName() + " remarks=" + table->GetRemarks() +
            " pk=" + table->GetPrimaryKeyName();
  } else if (const auto* column = dynamic_cast<const CDbColumnInstance*>(&instance)) {
    // Widening to 64 bits lets one helper print negative type ids and sizes above the signed
    // 32-bit range alike; flags print as 0 or 1.
    const auto n = [](std::int64_t number) { return std::to_string(number); };
    line += " seq=" + n(column->GetSequence()) + " type=" + n(column->GetTypeId()) +
            " size=" + n(column->GetSize()) + " digits=" + n(column->GetDigits()) +
            " flags=" + n(column->IsNotNull()) + n(column->IsUnique()) +
            n(column->IsPrimaryKey()) + n(column->IsForeignKey()) +
            " pk_seq=" + n(column->GetPrimaryKeySequence()) +
            " fk_seq=" + n(column->GetForeignKeySequence()) + " rules=" +
            n(column->GetUpdateRule()) + "," + n(column->GetDeleteRule()) +
            " type_name=" + column->GetTypeName() + " remarks=" + column->GetRemarks() +
            " default=" + column->GetDefault();
  } else if (const auto* relationship = dynamic_cast<const CRelationship*>(&instance)) {
    // The target is given by object id, since a pointer would differ once the tree has been read
    // again.
    line += " to=" + std::to_string(relationship->GetTargetOid());
  }
  return line;
}

inline std::vector<std::string> Describe(CInstance& top) {
  std::vector<std::string> lines;
  // The callback returns false for each instance, so nothing counts as found and the walk covers
  // the whole subtree.
  FindInSubtree(&top, [&](CInstance* instance) {
    lines.push_back(DescribeOne(*instance));
    return false;
  });
  return lines;
}

class DbProjectFixture : public ApplicationFixture {
 protected:
  DbProjectFixture() {
    // Comes before the project is made, so that the classes are known by the time Make asks the
    // document for an instance by type name.
    RegisterDbInstanceFactories();
    EXPECT_TRUE(Start());
    EXPECT_TRUE(app->NewProject("Plan", false));
  }

  template <class Made>
  Made* Make(const char* typeName, CInstance* parent, const std::string& name) {
    CInstance* made = nullptr;
    EXPECT_EQ(Document()->CreateInstance(typeName, parent, made, true, false), ERR_NONE);
    // An empty name leaves the default name of the new instance in place.
    if (made != nullptr && !name.empty()) made->SetName(name);
    // Null when creation failed or the instance is of another class than Made.
    return dynamic_cast<Made*>(made);
  }
  CDbInstance* NewDb() { return Make<CDbInstance>("DB", Root(), ""); }
  CDbTableInstance* NewTable(CInstance* db, const std::string& name) {
    return Make<CDbTableInstance>("DB_TABLE", db, name);
  }
  // The parent may be any instance; a test puts a column straight under a database this way.
  CDbColumnInstance* NewColumn(CInstance* table, const std::string& name) {
    return Make<CDbColumnInstance>("DB_COLUMN", table, name);
  }

  static CInstance* FirstChild(CInstance* parent) {
    POSITION position = parent ? parent->GetHeadPosition() : nullptr;
    return position ? parent->GetNextChild(position) : nullptr;
  }
  // The first child of the project root of type "DB"; null when there is none.
  CInstance* ProjectDb() {
    // A failed open or import can leave no project, and the tests then get null here instead of a
    // crash.
    if (Root() == nullptr) return nullptr;
    for (POSITION position = Root()->GetHeadPosition(); position;) {
      CInstance* child = Root()->GetNextChild(position);
      if (child->GetMetaType()->GetTypeName() == "DB") return child;
    }
    return nullptr;
  }
};

}  // namespace zarn::testing
