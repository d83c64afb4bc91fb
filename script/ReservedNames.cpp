// The tables of reserved names, in registration order.
#include "script/ReservedNames.h"

#include "script/ScriptValue.h"

namespace zarn {

// Holds the fixed vocabulary of the script language as constant tables, plus the mapping from type
// keywords to value type flags. Order is data here: CNameTable numbers names by first appearance,
// so registering a table in sequence gives its entries consecutive ids. That holds only while each
// spelling is new, because LookupOrAdd returns the old id for a duplicate and adds nothing, which
// would leave every later id one lower. Keywords such as REAL and builtins such as "real" can
// coexist because the table compares case-sensitively.
const char* const kKeywordNames[kKeywordCount] = {
    "BEGIN", "END",  "VAR",   "INTEGER", "BOOL",      "TRUE",     "FALSE",  "REAL", "CHAR",
    "OID",   "DATE", "POS",   "FOR",     "TO",        "STEP",     "WHILE",  "DO",   "IF",
    "THEN",  "ELSE", "PROCEDURE", "FUNCTION", "RETURN", "AND", "OR", "NOT",
};

// A slot is the zero-based position in this array, so "create" is slot 29 and "create_type" slot
// 114. Inserting a name in an earlier group moves every slot after it. Keep the count in step too:
// surplus names fail to compile, but missing ones leave null pointers at the end.
const char* const kBuiltinNames[kBuiltinCount] = {
    // General builtins, both modes (slots 0-28).
    "print", "real", "char", "string", "to_upper", "to_lower", "replace", "trim_left",
    "trim_right", "trim", "format", "split", "left", "right", "mid", "abs", "int", "sizeof",
    "assert", "uuid", "remote_commands", "mkdir", "mail", "random", "open", "close",
    "close_all", "output", "input",
    // TML builtins (slots 29-113).
    "create", "clone", "create_rel", "create_embedded", "remove_embedded",
    "create_via_diagram", "add_lb_item", "exec", "spawn", "set_property", "get_property",
    "set_pos", "delete_instance", "delete_children", "open_project", "save_project",
    "close_project", "set_project_mode", "open_url", "set_dt_property", "get_dt_property",
    "set_item_property", "get_item_property", "set_form_property", "get_form_property",
    "set_grid_cell", "get_grid_cell", "instance_valid", "create_iterator", "delete_iterator",
    "pos_valid", "get_next_instance", "count_instances", "get_instance_at", "is_kind_of",
    "intersect", "check_selection", "create_collection", "create_collection_collection",
    "delete_collection", "add_element", "add_all_elements", "remove_element",
    "remove_all_elements", "remove_tail", "all_elements", "contains_element",
    "compare_collections", "create_link_to_project", "create_sub_project",
    "create_sub_project_via_dialog", "link_style", "add_decorator", "set_link_ends",
    "set_link_point", "add_link_point", "get_link_point_x", "get_link_point_y",
    "count_decorators", "remove_decorator", "show_view", "show_form", "show_list",
    "scroll_to", "selection", "delete_form", "update_view", "change_z_order", "phy_to_pix",
    "pix_to_phy", "print_report", "generate_html", "load_image", "save_image",
    "unload_image", "output_diagram", "ui_message", "message", "get_error_str", "now",
    "show_help", "help", "is_null", "null", "db_extract",
    // TDL builtins (slots 114-147).
    "create_type", "create_property", "property", "item_property", "form_property",
    "create_form", "create_form_item", "set_item_DX", "set_form_DX", "set_item_geometry",
    "set_form_geometry", "get_type_id", "create_computed_rel", "add_rel_spec", "create_menu",
    "create_menu_opt", "create_toolbar", "create_toolbar_opt", "create_report", "create_band",
    "set_band_property", "create_band_item", "set_band_item_property", "create_shape",
    "create_sub_shape", "sub_shape_colour", "sub_shape_style", "image", "image_list",
    "version", "set_geometry", "add_link_spec", "set_debug", "set_link_style",
};

// The bound is a literal, so a fifth name does not compile until it is raised.
const char* const kContextNames[4] = {"this", "root", "absolute_root", "error_code"};

// Matches by id, not by text, so the KW_ constants must agree with the ids the keywords receive at
// registration. Ids without a case, such as those of BEGIN or of the lowercase builtin "real",
// give 0.
std::uint32_t TypeOfKeyword(int id) {
  switch (id) {
    case KW_INTEGER: return SV_INTEGER;
    case KW_BOOL: return SV_BOOL;
    case KW_REAL: return SV_REAL;
    case KW_CHAR: return SV_CHAR;
    case KW_OID: return SV_OID;
    case KW_DATE: return SV_DATE;
    case KW_POS: return SV_POS;
    default: return 0;
  }
}

// Each value is written out because it does not follow from the position: 128 stands between 93
// and 94, and numbers such as 99 and 120 are skipped. Reordering entries therefore keeps their
// values but changes the order in which the names are registered.
const PredefinedConstant kPredefinedConstants[kPredefinedConstantCount] = {
    {"RTE_CREATION_ERROR", 85},
    {"RTE_ILLEGAL_INSTANCE", 86},
    {"RTE_ILLEGAL_TYPE", 87},
    {"RTE_INVALID_PARENT", 88},
    {"RTE_INVALID_META_NAME", 89},
    {"RTE_INVALID_MODEL_NAME", 90},
    {"RTE_INVALID_SELECTION", 91},
    {"RTE_MISSING_METAMODEL", 92},
    {"RTE_NON_ROOT_TYPE", 93},
    {"RTE_INVALID_URL_TYPE", 128},
    {"RTE_NON_DRAWABLE_TYPE", 94},
    {"RTE_NON_REL_TYPE", 95},
    {"RTE_NON_TEXT_TYPE", 96},
    {"RTE_IS_ABS_ROOT", 97},
    {"RTE_IS_LOADED_ROOT", 98},
    {"RTE_INVALID_FOREIGN_LINK", 100},
    {"RTE_ALREADY_OPEN", 101},
    {"RTE_REMOTE_REL_CLOSED", 104},
    {"RTE_FILE_ERROR", 105},
    {"RTE_BAD_IMAGE_FORMAT", 107},
    {"RTE_IMAGE_NOT_LOADED", 108},
    {"RTE_UPGRADE_FAIL", 109},
    {"RTE_DOWNGRADE_FAIL", 110},
    {"RTE_CLOSE_ERROR", 111},
    {"RTE_PERMISSION_DENIED", 112},
    {"RTE_INVALID_DIAGRAM", 113},
    {"RTE_NON_LINK_TYPE", 114},
    {"RTE_ILLEGAL_SOURCE_DEST", 115},
    {"RTE_ILLEGAL_SOURCE", 116},
    {"RTE_ILLEGAL_DEST", 117},
    {"RTE_UNKNOWN_REL_NAME", 118},
    {"RTE_ILLEGAL_POSITION_ITERATOR", 119},
    {"RTE_INVALID_INDEX", 121},
    {"RTE_ILLEGAL_FORM_ID", 122},
    {"RTE_INVALID_FORM_VIEW", 123},
    {"RTE_ILLEGAL_DECORATOR", 124},
    {"RTE_SERVER_INSTANCE_MODEL_EXISTS", 193},
};

}  // namespace zarn
