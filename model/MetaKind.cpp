// The keyword table of the meta kinds.
#include "model/MetaKind.h"

#include <algorithm>
#include <iterator>

namespace zarn {
namespace {

// One row ties a keyword to its kind; keywords are unique in the table, so at most one row can
// match.
struct KindKeyword {
  const char* keyword;
  meta_kind_t kind;
};

// In the order in which definition scripts' keywords are tested.
constexpr KindKeyword kKindKeywords[] = {
    {"PROJECT", PROJECT},
    {"DIAGRAM", DIAGRAM},
    {"TEXTBOX", TEXTBOX},
    {"BLOB", BLOB},
    {"REMOTE_HETERO_REL", REMOTE_HETERO_REL},
    {"REMOTE_HOMO_REL", REMOTE_HOMO_REL},
    {"RELATIONSHIP", RELATIONSHIP},
    {"EMBEDDED_REL", EMBEDDED_REL},
    {"TEXT_DRAWABLE", TEXT_DRAWABLE},
    {"TEXT_AREA", TEXT_AREA},
    {"TEXT", TEXT},
    {"TEXT_TAG", TEXT_TAG},
    {"RICHTEXT", RICHTEXT},
    {"PICTURE", PICTURE},
    {"ANIMATION", ANIMATION},
    {"NODE", NODE},
    {"LINK", LINK},
    {"LISTBOX", LISTBOX},
    {"VALUE", VALUE},
    {"URL", URL},
    {"WIN_BUTTON", WIN_BUTTON},
    {"FORM", FORM},
    {"OBJECT", OBJECT},
    {"DB", DB},
    {"DB_TABLE", DB_TABLE},
    {"DB_COLUMN", DB_COLUMN},
};

}  // namespace

bool ParseMetaKind(std::string_view keyword, meta_kind_t& out) {
  // The comparison covers the whole word, so "TEXT" does not match the earlier "TEXTBOX" row, nor
  // "DB_TABLE" the "DB" row.
  const auto* found =
      std::find_if(std::begin(kKindKeywords), std::end(kKindKeywords),
                   [&](const KindKeyword& entry) { return keyword == entry.keyword; });
  // Leaving before the assignment keeps the caller's value. CMetaModel::CreateType reads false as
  // a sign that the word may name an existing type.
  if (found == std::end(kKindKeywords)) return false;
  out = found->kind;
  return true;
}

}  // namespace zarn
