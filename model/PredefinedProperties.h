// The fixed data of the built-in properties: the 30 predefined tables with their parents, the
// kinds that use them, and every row (name, value-type name, read-only flag, accessor id).
#pragma once

#include <span>

#include "model/PropertyAccessor.h"

namespace zarn {

// The predefined tables by index. Several exist only as parents, or only so that a kind has a
// table of its own to inherit through.
enum PredefinedTable : int {
  kRootTable = 0,
  kDocumentTable = 1,
  kProjectTable = 2,
  kDiagramTable = 3,
  kTextBoxTable = 4,
  kBlobTable = 5,
  kTextTable = 6,
  kTextTagTable = 7,
  kDrawableTable = 8,
  kNodeTable = 9,
  kLinkTable = 10,
  kListBoxTable = 11,
  kPictureTable = 12,
  kAnimationTable = 13,
  kTextDrawableTable = 14,
  kTextAreaTable = 15,
  kWindowControlTable = 16,
  kButtonTable = 17,
  kFormTable = 18,
  kRelationshipTable = 19,
  kRemoteRelationshipTable = 20,
  kRemoteSameModelTable = 21,
  kRemoteOtherModelTable = 22,
  kEmbeddedRelTable = 23,
  kUrlTable = 24,
  kRichTextTable = 25,
  kValueTable = 26,
  kDatabaseTable = 27,
  kDbTableTable = 28,
  kDbColumnTable = 29,
  kPredefinedTableCount = 30
};

// One built-in property of a predefined table.
struct PredefinedProperty {
  PredefinedTable table;
  const char* name;
  const char* valueType;  // a value-type name, "oid" included
  bool readOnly;
  PropertyAccessor accessor;
};

// Every row, table by table in index order, each table's rows in their fixed order.
std::span<const PredefinedProperty> PredefinedProperties();

// The table that `table` falls through to; -1 for the root table (and for an index out of range).
int PredefinedTableParent(int table);

// The table of the types of meta kind `kind` (the numbers of meta_kind_t); -1 for a number that
// is no kind.
int PredefinedTableOfKind(int kind);

}  // namespace zarn
