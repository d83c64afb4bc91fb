// The TML builtins: the functions through which project scripts create, copy, delete and
// change instances, manage linked projects, read and write properties, run texts and programs,
// reach the small utilities (dates, geometry, message boxes, the Message Window), and change
// the links and images of diagrams. Each is a thin handler over one operation of the running
// program's project document; their handlers live in TmlBuiltins*.cpp by theme.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "base/zARNPLError.h"
#include "script/BuiltinTable.h"

namespace zarn {

class CInstance;
class CScriptInterpreter;
class CzARNWin32Doc;

// Each theme's handlers with their builtin names.
std::span<const BuiltinRegistration> InstanceTmlBuiltins();
std::span<const BuiltinRegistration> ProjectTmlBuiltins();
std::span<const BuiltinRegistration> UtilityTmlBuiltins();
// The links of diagrams and the images of nodes and pictures.
std::span<const BuiltinRegistration> DiagramTmlBuiltins();
// Windows and views, drawables at a point or selected, z-order, diagram images and help pages.
std::span<const BuiltinRegistration> ViewTmlBuiltins();
// Position iterators and collections.
std::span<const BuiltinRegistration> CollectionTmlBuiltins();
// User-defined forms, standard dialog forms, lists and reports.
std::span<const BuiltinRegistration> FormTmlBuiltins();

// Fills the TML slots of the interpreter's builtin table that the document's operations serve:
// the one registration that the application and the script test driver make at start-up.
bool RegisterTmlBuiltins(CScriptInterpreter& interpreter);

// The reading of a database schema into a new "DB" instance under parent: 0 on success (out
// the instance, null when the user cancelled), else an error number. The database services
// register it; until then every extraction fails with 187.
using DbMetaDataExtractor = error_t (*)(CzARNWin32Doc& document, CInstance* parent,
                                        CInstance*& out);
error_t ExtractDbMetaData(CzARNWin32Doc& document, CInstance* parent, CInstance*& out);
// Registers extractor (null restores the failing default); returns the previous one.
DbMetaDataExtractor SetDbMetaDataExtractor(DbMetaDataExtractor extractor);

// --- The rules of the utility builtins

// The message box style of ui_message's button set and icon (absent: none).
unsigned UiMessageStyle(std::int32_t buttons, std::optional<std::int32_t> icon);
// The number ui_message answers for the button that closed the box; -1 for none.
std::int32_t UiMessageAnswer(int button);
// Whether the segments (x1, y1)-(x2, y2) and (x3, y3)-(x4, y4) cross or touch.
bool SegmentsIntersect(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

}  // namespace zarn
