// The meta kinds: which class a meta type's instances have, with the keywords that definition
// scripts name them by and the families (documents, relationships, drawables) code tests for.
#pragma once

#include <string_view>

namespace zarn {

// The numbers are stored nowhere but fixed all the same: the predefined tables are indexed by
// them, and 4, 9, 19 and 26 are no kind.
enum meta_kind_t : int {
  PROJECT = 0,
  DIAGRAM = 1,
  TEXTBOX = 2,
  BLOB = 3,
  REMOTE_HETERO_REL = 5,
  REMOTE_HOMO_REL = 6,
  RELATIONSHIP = 7,
  EMBEDDED_REL = 8,
  VALUE = 10,
  TEXT = 11,
  TEXT_TAG = 12,
  RICHTEXT = 13,
  URL = 14,
  OBJECT = 15,
  DB = 16,
  DB_TABLE = 17,
  DB_COLUMN = 18,
  TEXT_DRAWABLE = 20,
  TEXT_AREA = 21,
  PICTURE = 22,
  NODE = 23,
  LINK = 24,
  LISTBOX = 25,
  WIN_BUTTON = 27,
  FORM = 28,
  ANIMATION = 29,
};

// The kind of a keyword ("PROJECT", "NODE", ...), tested in the keyword table's order, exact
// and case-sensitive; false with out untouched for any other word.
bool ParseMetaKind(std::string_view keyword, meta_kind_t& out);

// Documents can be shown in a window of their own and own an oid counter.
constexpr bool IsDocumentKind(int kind) { return kind >= 0 && kind < 4; }
constexpr bool IsRelationshipKind(int kind) { return kind >= 5 && kind <= 8; }
constexpr bool IsRemoteRelationshipKind(int kind) { return kind == 5 || kind == 6; }
constexpr bool IsDrawableKind(int kind) { return kind >= 20; }

}  // namespace zarn
