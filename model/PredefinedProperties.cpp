// The rows of the predefined property tables and the tables' parents and kinds. The order of
// rows within a table is the order in which they are registered.
#include "model/PredefinedProperties.h"

#include <array>

namespace zarn {
namespace {

using A = PropertyAccessor;
// These two names fill the fourth field of a row, PredefinedProperty::readOnly, so true is the
// restricting value and false the permissive one. The rows are positional aggregates with no field
// names, and a bare true or false there would be easy to read the wrong way round. The flag
// restricts setting only: a kRO row still carries an accessor id like the others, for instance
// "Parent" with A::kParent.
constexpr bool kRO = true;   // instances cannot set it
// A settable property. The flag is independent of the value type: "string" and "int" occur with
// both flags, while every "oid" row in the table below is kRO, so no built-in property here lets
// an instance be pointed at another by assigning an oid to it.
constexpr bool kRW = false;

// Each row joins a table, a name, a value-type name, the read-only flag and the accessor id to
// dispatch on. Keep rows grouped by table in ascending table index, as PredefinedProperties()
// promises, and add a row at the place within its group where it is to be registered. A name may
// recur in unrelated tables with an id of its own: "Bg" is kDiagramBg for diagrams and kDrawableBg
// for drawables. All ids share one enum type, so an id copied from the wrong group still compiles.
// The type text must be spelt exactly as ParseValueTypeName knows it, and "oid" parses only where
// the caller allows it.
constexpr PredefinedProperty kRows[] = {
    {kRootTable, "Name", "string", kRW, A::kName},
    {kRootTable, "PrettyName", "string", kRW, A::kPrettyName},
    {kRootTable, "Root", "oid", kRO, A::kRoot},
    {kRootTable, "LoadedRoot", "oid", kRO, A::kLoadedRoot},
    {kRootTable, "Parent", "oid", kRO, A::kParent},
    {kRootTable, "Type", "string", kRO, A::kType},
    {kRootTable, "AppHelpUrl", "string", kRO, A::kAppHelpUrl},
    {kRootTable, "BeingDeleted", "int", kRO, A::kBeingDeleted},
    {kRootTable, "Model", "string", kRO, A::kModel},
    {kRootTable, "InTree", "int", kRO, A::kInTree},
    {kRootTable, "Modified", "int", kRO, A::kModified},
    {kRootTable, "Version", "int", kRO, A::kVersion},
    {kRootTable, "Delete", "int", kRO, A::kDelete},
    {kRootTable, "OnCreate", "string", kRO, A::kOnCreate},
    {kRootTable, "OnDelete", "string", kRO, A::kOnDelete},
    {kRootTable, "OnUpdate", "string", kRO, A::kOnUpdate},
    {kRootTable, "OnPaste", "string", kRO, A::kOnPaste},
    {kRootTable, "HelpUrl", "string", kRO, A::kHelpUrl},
    {kRootTable, "Icon", "int", kRW, A::kIcon},
    {kRootTable, "ActionMenu", "string", kRW, A::kActionMenu},
    {kRootTable, "TreeMenu", "string", kRW, A::kTreeMenu},
    {kRootTable, "IsProperty", "int", kRO, A::kIsProperty},

    {kDocumentTable, "Resize", "int", kRO, A::kDocumentResize},
    {kDocumentTable, "Caption", "int", kRO, A::kDocumentCaption},
    {kDocumentTable, "SysMenu", "int", kRO, A::kDocumentSysMenu},
    {kDocumentTable, "Help", "int", kRO, A::kDocumentHelp},
    {kDocumentTable, "MinMax", "int", kRO, A::kDocumentMinMax},
    {kDocumentTable, "RootMenu", "string", kRO, A::kDocumentRootMenu},
    {kDocumentTable, "RootToolBar", "string", kRO, A::kDocumentRootToolBar},
    {kDocumentTable, "OnClick", "string", kRO, A::kDocumentOnClick},
    {kDocumentTable, "OnDblClick", "string", kRO, A::kDocumentOnDblClick},

    {kDiagramTable, "Bg", "int", kRW, A::kDiagramBg},
    {kDiagramTable, "LeftX", "int", kRO, A::kDiagramLeftX},
    {kDiagramTable, "TopY", "int", kRO, A::kDiagramTopY},
    {kDiagramTable, "RightX", "int", kRO, A::kDiagramRightX},
    {kDiagramTable, "BottomY", "int", kRO, A::kDiagramBottomY},
    {kDiagramTable, "LastX", "int", kRO, A::kDiagramLastX},
    {kDiagramTable, "LastY", "int", kRO, A::kDiagramLastY},

    {kTextBoxTable, "Font", "string", kRW, A::kTextBoxFont},
    {kTextBoxTable, "Url", "string", kRW, A::kTextBoxUrl},
    {kTextBoxTable, "Body", "string", kRW, A::kTextBoxBody},
    {kTextBoxTable, "Title", "string", kRW, A::kTextBoxTitle},
    {kTextBoxTable, "Script", "string", kRW, A::kTextBoxScript},

    {kBlobTable, "FilePath", "string", kRW, A::kBlobFilePath},

    {kTextTable, "Text", "string", kRW, A::kTextText},
    {kTextTable, "Size", "int", kRO, A::kTextSize},

    {kTextTagTable, "Text", "string", kRW, A::kTextTagText},
    {kTextTagTable, "Size", "int", kRO, A::kTextTagSize},
    {kTextTagTable, "Visible", "int", kRW, A::kTextTagVisible},

    {kDrawableTable, "OnMove", "string", kRO, A::kDrawableOnMove},
    {kDrawableTable, "OnResize", "string", kRO, A::kDrawableOnResize},
    {kDrawableTable, "OnRescale", "string", kRO, A::kDrawableOnRescale},
    {kDrawableTable, "OnClick", "string", kRO, A::kDrawableOnClick},
    {kDrawableTable, "OnDblClick", "string", kRO, A::kDrawableOnDblClick},
    {kDrawableTable, "ToolTip", "string", kRW, A::kDrawableToolTip},
    {kDrawableTable, "DiagramMenu", "string", kRW, A::kDrawableDiagramMenu},
    {kDrawableTable, "SelectionMenu", "string", kRW, A::kDrawableSelectionMenu},
    {kDrawableTable, "AboveParent", "int", kRO, A::kDrawableAboveParent},
    {kDrawableTable, "ControlParent", "int", kRO, A::kDrawableControlParent},
    {kDrawableTable, "Restrict", "int", kRO, A::kDrawableRestrict},
    {kDrawableTable, "Fg", "int", kRW, A::kDrawableFg},
    {kDrawableTable, "Bg", "int", kRW, A::kDrawableBg},
    {kDrawableTable, "KeepRatio", "int", kRW, A::kDrawableKeepRatio},
    {kDrawableTable, "Resizeable", "int", kRW, A::kDrawableResizeable},
    {kDrawableTable, "Moveable", "int", kRW, A::kDrawableMoveable},
    {kDrawableTable, "Selectable", "int", kRW, A::kDrawableSelectable},
    {kDrawableTable, "Visible", "int", kRW, A::kDrawableVisible},
    {kDrawableTable, "Side", "char", kRW, A::kDrawableSide},
    {kDrawableTable, "MaxHeight", "int", kRW, A::kDrawableMaxHeight},
    {kDrawableTable, "MinHeight", "int", kRW, A::kDrawableMinHeight},
    {kDrawableTable, "MaxWidth", "int", kRW, A::kDrawableMaxWidth},
    {kDrawableTable, "MinWidth", "int", kRW, A::kDrawableMinWidth},
    {kDrawableTable, "Width", "int", kRW, A::kDrawableWidth},
    {kDrawableTable, "Height", "int", kRW, A::kDrawableHeight},
    {kDrawableTable, "X", "int", kRW, A::kDrawableX},
    {kDrawableTable, "Y", "int", kRW, A::kDrawableY},
    {kDrawableTable, "Z", "int", kRO, A::kDrawableZ},
    {kDrawableTable, "AttachTop", "string", kRO, A::kDrawableAttachTop},
    {kDrawableTable, "AbsX", "int", kRW, A::kDrawableAbsX},
    {kDrawableTable, "AbsY", "int", kRW, A::kDrawableAbsY},
    {kDrawableTable, "AttachBottom", "string", kRO, A::kDrawableAttachBottom},
    {kDrawableTable, "AttachLeft", "string", kRO, A::kDrawableAttachLeft},
    {kDrawableTable, "AttachRight", "string", kRO, A::kDrawableAttachRight},
    {kDrawableTable, "CentreX", "int", kRO, A::kDrawableCentreX},
    {kDrawableTable, "CentreY", "int", kRO, A::kDrawableCentreY},

    {kNodeTable, "Shape", "string", kRW, A::kNodeShape},
    {kNodeTable, "LineStyle", "string", kRW, A::kNodeLineStyle},
    {kNodeTable, "FillStyle", "string", kRW, A::kNodeFillStyle},
    {kNodeTable, "IsImage", "int", kRO, A::kNodeIsImage},

    {kLinkTable, "SStick", "int", kRW, A::kLinkSStick},
    {kLinkTable, "DStick", "int", kRW, A::kLinkDStick},
    {kLinkTable, "SRestrict", "int", kRW, A::kLinkSRestrict},
    {kLinkTable, "DRestrict", "int", kRW, A::kLinkDRestrict},
    {kLinkTable, "Points", "int", kRO, A::kLinkPoints},
    {kLinkTable, "Source", "oid", kRO, A::kLinkSource},
    {kLinkTable, "Dest", "oid", kRO, A::kLinkDest},
    {kLinkTable, "XEnd", "int", kRO, A::kLinkXEnd},
    {kLinkTable, "YEnd", "int", kRO, A::kLinkYEnd},
    {kLinkTable, "XStart", "int", kRO, A::kLinkXStart},
    {kLinkTable, "YStart", "int", kRO, A::kLinkYStart},
    {kLinkTable, "XLabStart", "int", kRO, A::kLinkXLabStart},
    {kLinkTable, "YLabStart", "int", kRO, A::kLinkYLabStart},
    {kLinkTable, "XLabEnd", "int", kRO, A::kLinkXLabEnd},
    {kLinkTable, "YLabEnd", "int", kRO, A::kLinkYLabEnd},
    {kLinkTable, "XLabMid", "int", kRO, A::kLinkXLabMid},
    {kLinkTable, "YLabMid", "int", kRO, A::kLinkYLabMid},
    {kLinkTable, "Recursive", "int", kRO, A::kLinkRecursive},
    {kLinkTable, "LineWidth", "int", kRW, A::kLinkLineWidth},

    // Selection is registered as a string although reading it gives the selected item's oid.
    {kListBoxTable, "Selection", "string", kRO, A::kListBoxSelection},
    {kListBoxTable, "VScroll", "int", kRW, A::kListBoxVScroll},
    {kListBoxTable, "Border", "int", kRW, A::kListBoxBorder},
    {kListBoxTable, "Font", "string", kRW, A::kListBoxFont},
    {kListBoxTable, "FontSize", "int", kRW, A::kListBoxFontSize},
    {kListBoxTable, "BarCol", "int", kRW, A::kListBoxBarCol},
    {kListBoxTable, "SelCol", "int", kRW, A::kListBoxSelCol},
    {kListBoxTable, "Sort", "int", kRW, A::kListBoxSort},

    {kAnimationTable, "Loop", "int", kRW, A::kAnimationLoop},
    {kAnimationTable, "Animation", "string", kRO, A::kAnimationAnimation},

    {kTextDrawableTable, "FontSize", "int", kRW, A::kTextDrawableFontSize},
    {kTextDrawableTable, "FontPointSize", "int", kRW, A::kTextDrawableFontPointSize},
    {kTextDrawableTable, "Font", "string", kRW, A::kTextDrawableFont},
    {kTextDrawableTable, "Rotation", "int", kRO, A::kTextDrawableRotation},
    {kTextDrawableTable, "Bold", "int", kRW, A::kTextDrawableBold},
    {kTextDrawableTable, "Underline", "int", kRW, A::kTextDrawableUnderline},
    {kTextDrawableTable, "Italic", "int", kRW, A::kTextDrawableItalic},
    {kTextDrawableTable, "Strike", "int", kRW, A::kTextDrawableStrike},
    {kTextDrawableTable, "Opaque", "int", kRW, A::kTextDrawableOpaque},
    {kTextDrawableTable, "Angle", "int", kRW, A::kTextDrawableAngle},
    {kTextDrawableTable, "BlankText", "string", kRO, A::kTextDrawableBlankText},
    {kTextDrawableTable, "LineCount", "int", kRO, A::kTextDrawableLineCount},
    {kTextDrawableTable, "Text", "string", kRW, A::kTextDrawableText},

    {kTextAreaTable, "FontSize", "int", kRW, A::kTextAreaFontSize},
    {kTextAreaTable, "FontPointSize", "int", kRW, A::kTextAreaFontPointSize},
    {kTextAreaTable, "Font", "string", kRW, A::kTextAreaFont},
    {kTextAreaTable, "Bold", "int", kRW, A::kTextAreaBold},
    {kTextAreaTable, "Underline", "int", kRW, A::kTextAreaUnderline},
    {kTextAreaTable, "Italic", "int", kRW, A::kTextAreaItalic},
    {kTextAreaTable, "Strike", "int", kRW, A::kTextAreaStrike},
    {kTextAreaTable, "Opaque", "int", kRW, A::kTextAreaOpaque},
    {kTextAreaTable, "BlankText", "string", kRO, A::kTextAreaBlankText},
    {kTextAreaTable, "Text", "string", kRW, A::kTextAreaText},

    {kFormTable, "Form", "oid", kRO, A::kFormForm},

    {kRelationshipTable, "Instance", "oid", kRO, A::kRelationshipInstance},
    {kRelationshipTable, "OnRefDelete", "string", kRO, A::kRelationshipOnRefDelete},
    {kRelationshipTable, "OnRefUpdate", "string", kRO, A::kRelationshipOnRefUpdate},

    {kRemoteRelationshipTable, "AutoLoad", "int", kRO, A::kRemoteRelationshipAutoLoad},

    {kEmbeddedRelTable, "Start", "int", kRW, A::kEmbeddedRelStart},
    {kEmbeddedRelTable, "End", "int", kRW, A::kEmbeddedRelEnd},
    {kEmbeddedRelTable, "Font", "string", kRW, A::kEmbeddedRelFont},
    {kEmbeddedRelTable, "FontSize", "int", kRW, A::kEmbeddedRelFontSize},
    {kEmbeddedRelTable, "Fg", "int", kRW, A::kEmbeddedRelFg},
    {kEmbeddedRelTable, "Bold", "int", kRW, A::kEmbeddedRelBold},
    {kEmbeddedRelTable, "Underline", "int", kRW, A::kEmbeddedRelUnderline},
    {kEmbeddedRelTable, "Italic", "int", kRW, A::kEmbeddedRelItalic},
    {kEmbeddedRelTable, "Strike", "int", kRW, A::kEmbeddedRelStrike},

    {kUrlTable, "UrlType", "string", kRW, A::kUrlUrlType},
    {kUrlTable, "Url", "string", kRW, A::kUrlUrl},
    {kUrlTable, "Valid", "int", kRO, A::kUrlValid},

    {kValueTable, "ValueType", "string", kRO, A::kValueValueType},

    {kDatabaseTable, "DBMSName", "string", kRO, A::kDatabaseDBMSName},
    {kDatabaseTable, "DBMSVersion", "string", kRO, A::kDatabaseDBMSVersion},
    {kDatabaseTable, "UserName", "string", kRO, A::kDatabaseUserName},

    {kDbTableTable, "CatalogueName", "string", kRO, A::kDbTableCatalogueName},
    {kDbTableTable, "SchemaName", "string", kRO, A::kDbTableSchemaName},
    {kDbTableTable, "TypeName", "string", kRO, A::kDbTableTypeName},
    {kDbTableTable, "Remarks", "string", kRO, A::kDbTableRemarks},
    {kDbTableTable, "PKName", "string", kRO, A::kDbTablePKName},

    {kDbColumnTable, "SeqNo", "int", kRO, A::kDbColumnSeqNo},
    {kDbColumnTable, "Size", "int", kRO, A::kDbColumnSize},
    {kDbColumnTable, "Digits", "int", kRO, A::kDbColumnDigits},
    {kDbColumnTable, "NotNull", "int", kRO, A::kDbColumnNotNull},
    {kDbColumnTable, "Unique", "int", kRO, A::kDbColumnUnique},
    {kDbColumnTable, "PK", "int", kRO, A::kDbColumnPK},
    {kDbColumnTable, "PKSeqNo", "int", kRO, A::kDbColumnPKSeqNo},
    {kDbColumnTable, "FK", "int", kRO, A::kDbColumnFK},
    {kDbColumnTable, "FKInstance", "oid", kRO, A::kDbColumnFKInstance},
    {kDbColumnTable, "FKSeqNo", "int", kRO, A::kDbColumnFKSeqNo},
    {kDbColumnTable, "DataType", "string", kRO, A::kDbColumnDataType},
    {kDbColumnTable, "Remarks", "string", kRO, A::kDbColumnRemarks},
    {kDbColumnTable, "Default", "string", kRO, A::kDbColumnDefault},
    {kDbColumnTable, "UpdateRule", "string", kRO, A::kDbColumnUpdateRule},
    {kDbColumnTable, "DeleteRule", "string", kRO, A::kDbColumnDeleteRule},
};

// The parent of each table, by position, so the entries must stay in the order of the
// PredefinedTable enum; the trailing names are only comments and nothing checks them. An entry too
// many fails to compile, but one too few does not: the array is padded with 0, which is
// kRootTable, and the tables after the gap take their neighbour's parent. Each parent has a lower
// index than its child, so climbing from a table ends at the root and cannot loop. For example,
// button 17 leads to window control 16, then drawable 8, then root 0, then -1.
constexpr std::array<int, kPredefinedTableCount> kParents = {
    -1,                              // root
    kRootTable,                      // document
    kDocumentTable,                  // project
    kDocumentTable,                  // diagram
    kDocumentTable,                  // text box
    kDocumentTable,                  // blob
    kRootTable,                      // text
    kRootTable,                      // text tag
    kRootTable,                      // drawable
    kDrawableTable,                  // node
    kDrawableTable,                  // link
    kDrawableTable,                  // list box
    kDrawableTable,                  // picture
    kDrawableTable,                  // animation
    kDrawableTable,                  // text drawable
    kDrawableTable,                  // text area
    kDrawableTable,                  // window control
    kWindowControlTable,             // button
    kWindowControlTable,             // form
    kRootTable,                      // relationship
    kRelationshipTable,              // remote relationship
    kRemoteRelationshipTable,        // remote same-model relationship
    kRemoteRelationshipTable,        // remote other-model relationship
    kRelationshipTable,              // embedded relationship
    kRootTable,                      // URL
    kRootTable,                      // rich text
    kRootTable,                      // value
    kRootTable,                      // database
    kRootTable,                      // database table
    kRootTable,                      // database column
};

// Indexed by kind number; the numbers 4, 9, 19 and 26 are no kind.
constexpr std::array<int, 30> kTableOfKind = {
    kProjectTable,           // 0 PROJECT
    kDiagramTable,           // 1 DIAGRAM
    kTextBoxTable,           // 2 TEXTBOX
    kBlobTable,              // 3 BLOB
    -1,                      // 4
    kRemoteOtherModelTable,  // 5 REMOTE_HETERO_REL
    kRemoteSameModelTable,   // 6 REMOTE_HOMO_REL
    kRelationshipTable,      // 7 RELATIONSHIP
    kEmbeddedRelTable,       // 8 EMBEDDED_REL
    -1,                      // 9
    kValueTable,             // 10 VALUE
    kTextTable,              // 11 TEXT
    kTextTagTable,           // 12 TEXT_TAG
    kRichTextTable,          // 13 RICHTEXT
    kUrlTable,               // 14 URL
    kRootTable,              // 15 OBJECT
    kDatabaseTable,          // 16 DB
    kDbTableTable,           // 17 DB_TABLE
    kDbColumnTable,          // 18 DB_COLUMN
    -1,                      // 19
    kTextDrawableTable,      // 20 TEXT_DRAWABLE
    kTextAreaTable,          // 21 TEXT_AREA
    kPictureTable,           // 22 PICTURE
    kNodeTable,              // 23 NODE
    kLinkTable,              // 24 LINK
    kListBoxTable,           // 25 LISTBOX
    -1,                      // 26
    kButtonTable,            // 27 WIN_BUTTON
    kFormTable,              // 28 FORM
    kAnimationTable,         // 29 ANIMATION
};

}  // namespace

// The span views the constant array itself and takes its length from it, so adding a row needs no
// count to be changed, and the view stays valid for the whole run of the program. It is one flat
// list over all tables, and a caller that wants one table's rows has to select them by the table
// field. Seven tables have no rows at all: project, picture, window control, button, the two
// remote model relationships and rich text. Finding nothing for one of them is therefore normal,
// and its properties come from its ancestors through PredefinedTableParent.
std::span<const PredefinedProperty> PredefinedProperties() { return kRows; }

// One step of the climb from a table to the root; a caller repeats it until the result is
// negative. The end must be tested as below 0 and not as 0, because 0 is the root table, which has
// rows of its own still to be looked at. The range check comes before the cast, since a negative
// index turned into std::size_t would become a huge one. It also makes the end of the climb
// stable: passing the root's -1 back in gives -1 again. The parameter is a plain int so that such
// a result can be fed straight back without a cast to the enum.
int PredefinedTableParent(int table) {
  if (table < 0 || table >= kPredefinedTableCount) return -1;
  return kParents[static_cast<std::size_t>(table)];
}

// The entry point for a type whose kind is known: it gives the first table to search, and
// PredefinedTableParent gives the rest. Kind numbers and table indices are separate numberings
// that must not be mixed: kind 23 is a node and maps to table 9, whereas table 23 is the embedded
// relationship. Kind 27 gives button 17, whose climb then passes 16, 8 and 0. A result of 0 is
// valid, as kind 15 uses the root table directly, so only a negative result means no kind. That -1
// has two sources: the stored entries for the unused numbers, such as 4, and the range check for
// numbers such as -1 or 30. The bound is the size of kTableOfKind and not kPredefinedTableCount;
// both are 30 now, but a new table does not imply a new kind. Document, drawable, window control
// and remote relationship are returned for no kind and are reached only as parents.
int PredefinedTableOfKind(int kind) {
  if (kind < 0 || kind >= static_cast<int>(kTableOfKind.size())) return -1;
  return kTableOfKind[static_cast<std::size_t>(kind)];
}

}  // namespace zarn
