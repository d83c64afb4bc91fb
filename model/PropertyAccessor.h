// The ids that name the operations reading and writing built-in properties. Each row of the
// predefined property tables carries one; the meta-type classes give each id its meaning.
#pragma once

#include <cstdint>

namespace zarn {

// Opaque to the tables that hold it: the meta type of the instance concerned dispatches on it
// with (value, set flag, instance or none). kNone names no operation. Grouped by the
// predefined table whose row names the property; a name that several tables define has one id
// per table, as each kind implements its own.
enum class PropertyAccessor : std::uint16_t {
  kNone = 0,

  // Every meta type.
  kName,
  kPrettyName,
  kRoot,
  kLoadedRoot,
  kParent,
  kType,
  kAppHelpUrl,
  kBeingDeleted,
  kModel,
  kInTree,
  kModified,
  kVersion,
  kDelete,
  kOnCreate,
  kOnDelete,
  kOnUpdate,
  kOnPaste,
  kHelpUrl,
  kIcon,
  kActionMenu,
  kTreeMenu,
  kIsProperty,

  // Documents.
  kDocumentResize,
  kDocumentCaption,
  kDocumentSysMenu,
  kDocumentHelp,
  kDocumentMinMax,
  kDocumentRootMenu,
  kDocumentRootToolBar,
  kDocumentOnClick,
  kDocumentOnDblClick,

  // Diagrams.
  kDiagramBg,
  kDiagramLeftX,
  kDiagramTopY,
  kDiagramRightX,
  kDiagramBottomY,
  kDiagramLastX,
  kDiagramLastY,

  // Text boxes.
  kTextBoxFont,
  kTextBoxUrl,
  kTextBoxBody,
  kTextBoxTitle,
  kTextBoxScript,

  // Blobs.
  kBlobFilePath,

  // Texts.
  kTextText,
  kTextSize,

  // Text tags.
  kTextTagText,
  kTextTagSize,
  kTextTagVisible,

  // Every drawable.
  kDrawableOnMove,
  kDrawableOnResize,
  kDrawableOnRescale,
  kDrawableOnClick,
  kDrawableOnDblClick,
  kDrawableToolTip,
  kDrawableDiagramMenu,
  kDrawableSelectionMenu,
  kDrawableAboveParent,
  kDrawableControlParent,
  kDrawableRestrict,
  kDrawableFg,
  kDrawableBg,
  kDrawableKeepRatio,
  kDrawableResizeable,
  kDrawableMoveable,
  kDrawableSelectable,
  kDrawableVisible,
  kDrawableSide,
  kDrawableMaxHeight,
  kDrawableMinHeight,
  kDrawableMaxWidth,
  kDrawableMinWidth,
  kDrawableWidth,
  kDrawableHeight,
  kDrawableX,
  kDrawableY,
  kDrawableZ,
  kDrawableAttachTop,
  kDrawableAbsX,
  kDrawableAbsY,
  kDrawableAttachBottom,
  kDrawableAttachLeft,
  kDrawableAttachRight,
  kDrawableCentreX,
  kDrawableCentreY,

  // Nodes.
  kNodeShape,
  kNodeLineStyle,
  kNodeFillStyle,
  kNodeIsImage,

  // Links.
  kLinkSStick,
  kLinkDStick,
  kLinkSRestrict,
  kLinkDRestrict,
  kLinkPoints,
  kLinkSource,
  kLinkDest,
  kLinkXEnd,
  kLinkYEnd,
  kLinkXStart,
  kLinkYStart,
  kLinkXLabStart,
  kLinkYLabStart,
  kLinkXLabEnd,
  kLinkYLabEnd,
  kLinkXLabMid,
  kLinkYLabMid,
  kLinkRecursive,
  kLinkLineWidth,

  // List boxes.
  kListBoxSelection,
  kListBoxVScroll,
  kListBoxBorder,
  kListBoxFont,
  kListBoxFontSize,
  kListBoxBarCol,
  kListBoxSelCol,
  kListBoxSort,

  // Animations.
  kAnimationLoop,
  kAnimationAnimation,

  // Text drawables.
  kTextDrawableFontSize,
  kTextDrawableFontPointSize,
  kTextDrawableFont,
  kTextDrawableRotation,
  kTextDrawableBold,
  kTextDrawableUnderline,
  kTextDrawableItalic,
  kTextDrawableStrike,
  kTextDrawableOpaque,
  kTextDrawableAngle,
  kTextDrawableBlankText,
  kTextDrawableLineCount,
  kTextDrawableText,

  // Text areas.
  kTextAreaFontSize,
  kTextAreaFontPointSize,
  kTextAreaFont,
  kTextAreaBold,
  kTextAreaUnderline,
  kTextAreaItalic,
  kTextAreaStrike,
  kTextAreaOpaque,
  kTextAreaBlankText,
  kTextAreaText,

  // Forms.
  kFormForm,

  // Every relationship.
  kRelationshipInstance,
  kRelationshipOnRefDelete,
  kRelationshipOnRefUpdate,

  // Remote relationships.
  kRemoteRelationshipAutoLoad,

  // Embedded relationships.
  kEmbeddedRelStart,
  kEmbeddedRelEnd,
  kEmbeddedRelFont,
  kEmbeddedRelFontSize,
  kEmbeddedRelFg,
  kEmbeddedRelBold,
  kEmbeddedRelUnderline,
  kEmbeddedRelItalic,
  kEmbeddedRelStrike,

  // URLs.
  kUrlUrlType,
  kUrlUrl,
  kUrlValid,

  // Values.
  kValueValueType,

  // Databases.
  kDatabaseDBMSName,
  kDatabaseDBMSVersion,
  kDatabaseUserName,

  // Database tables.
  kDbTableCatalogueName,
  kDbTableSchemaName,
  kDbTableTypeName,
  kDbTableRemarks,
  kDbTablePKName,

  // Database columns.
  kDbColumnSeqNo,
  kDbColumnSize,
  kDbColumnDigits,
  kDbColumnNotNull,
  kDbColumnUnique,
  kDbColumnPK,
  kDbColumnPKSeqNo,
  kDbColumnFK,
  kDbColumnFKInstance,
  kDbColumnFKSeqNo,
  kDbColumnDataType,
  kDbColumnRemarks,
  kDbColumnDefault,
  kDbColumnUpdateRule,
  kDbColumnDeleteRule,

  kCount  // one past the last id
};

}  // namespace zarn
