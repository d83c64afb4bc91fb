// The property tables and dialogs of the COLOUR, FONT, FILE_OPEN, FILE_SAVE and URL standard
// dialog forms. Without a running dialog a set is the definition's; with one, the dialog's
// state is set or read.
#include <new>
#include <string>
#include <string_view>

#include "forms/DialogForm.h"
#include "platform/Saturate.h"
#include "platform/ScreenScale.h"
#include "script/ScriptValue.h"

namespace zarn {
namespace {

constexpr int kNormalWeight = 400;
constexpr int kBoldWeight = 700;

// A null name becomes an empty key, which matches no property and so ends as an invalid name;
// building a string_view from null would be undefined. The view points into the caller's text.
std::string_view NameOf(const char* name) { return name != nullptr ? name : ""; }

// Tests the exact type, with no conversion: a string holding "12" is not an integer here.
bool IsInteger(const CScriptValue& value) { return value.Type() == SV_INTEGER; }

error_t SetText(CScriptValue& value, const std::string& text) {
  value.SetString(text.c_str());
  // SetString's outcome is judged by the value's type afterwards: if it does not hold a string,
  // the copy is reported as ERR_CREATION.
  return value.IsString() ? ERR_NONE : static_cast<error_t>(ERR_CREATION);
}

error_t SetNumber(CScriptValue& value, int number) {
  value.SetInteger(number);
  return ERR_NONE;
}

// Copies a string value into target: 179 for another type.
error_t TakeText(const CScriptValue& value, std::string& target) {
  // On a wrong type the target keeps its old text.
  if (!value.IsString()) return ERR_INVALID_PROPERTY_TYPE;
  try {
    target = value.GetString();
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
  return ERR_NONE;
}

// "Colour" of a COLOUR or FONT form: read from the running dialog, set into it or, without
// one, into the definition's colour; wrongType for a value that is no INTEGER.
template <class Dialog>
error_t AccessColour(CScriptValue& value, Dialog* running, COLORREF& definition, bool set,
                     error_t wrongType) {
  // A definition's colour can be set but not read back: a get needs a running dialog.
  if (!set) return running ? SetNumber(value, static_cast<int>(running->GetColor()))
                           : static_cast<error_t>(ERR_INVALID_PROPERTY_NAME);
  if (!IsInteger(value)) return wrongType;
  // The integer is taken over as it is, without a range check.
  const auto colour = static_cast<COLORREF>(value.GetInteger());
  if (running) {
    running->SetColor(colour);
  } else {
    definition = colour;
  }
  return ERR_NONE;
}

// -(points x pixels per inch / 72), rounded as MulDiv rounds; 0 without a screen scale.
int FontHeight(int points) {
  const int pixelsPerInch = GetScreenScale().pixelsPerInchY;
  // The minus sign follows the LOGFONT convention that a negative height measures the characters
  // and not the line cell. At 96 pixels per inch, 12 points give -(12 x 96 / 72) = -16, and 10
  // points give 13.33, rounded to -13.
  return pixelsPerInch > 0 ? -MulDivRound(points, pixelsPerInch, 72) : 0;
}

}  // namespace

// --- COLOUR ---------------------------------------------------------------------------------

std::unique_ptr<CStandardDialog> CColourDialogForm::MakeDialog() {
  return std::make_unique<CColourDialog>(colour_);
}

error_t CColourDialogForm::Property(const char* name, CScriptValue& value,
                                    const CScriptValue* value2, CStandardDialog* dialog,
                                    bool set) {
  if (NameOf(name) != "Colour") return CDialogForm::Property(name, value, value2, dialog, set);
  // The cast relies on the dialog being the one this class's MakeDialog built; a null dialog stays
  // null and selects the definition.
  return AccessColour(value, static_cast<CColourDialog*>(dialog), colour_, set,
                      ERR_INVALID_PROPERTY_TYPE);
}

// --- FONT -----------------------------------------------------------------------------------

LOGFONT CFontDialogForm::StartingFont() const {
  LOGFONT font;
  font.lfHeight = FontHeight(size_);
  // style_ is a set of bits: 9 is kBold (8) plus kItalic (1), which gives weight 700 with lfItalic
  // 1 and the other two flags 0.
  font.lfWeight = (style_ & kBold) ? kBoldWeight : kNormalWeight;
  font.lfItalic = (style_ & kItalic) ? 1 : 0;
  font.lfUnderline = (style_ & kUnderline) ? 1 : 0;
  font.lfStrikeOut = (style_ & kStrikeOut) ? 1 : 0;
  SetFaceName(font, face_);
  return font;
}

std::unique_ptr<CStandardDialog> CFontDialogForm::MakeDialog() {
  // A LOGFONT has no colour member, so the colour travels beside it.
  return std::make_unique<CFontDialog>(StartingFont(), colour_);
}

namespace {

// Ties a property name to the two places its state can live: a bit of style_ in the definition,
// and a LOGFONT member in the running dialog.
struct FontFlag {
  std::string_view name;
  int styleBit;
  std::uint8_t LOGFONT::*field;  // null: the weight
};

// Bold has no member of its own because LOGFONT expresses it as a weight; code using the table
// must test field for null before applying it.
constexpr FontFlag kFontFlags[] = {
    {"Bold", CFontDialogForm::kBold, nullptr},
    {"Underline", CFontDialogForm::kUnderline, &LOGFONT::lfUnderline},
    {"Italic", CFontDialogForm::kItalic, &LOGFONT::lfItalic},
    {"Strike", CFontDialogForm::kStrikeOut, &LOGFONT::lfStrikeOut},
};

// The match is exact and case-sensitive. The result points into the static table, or is null when
// the name is no style flag.
const FontFlag* FindFontFlag(std::string_view name) {
  for (const FontFlag& flag : kFontFlags)
    if (flag.name == name) return &flag;
  return nullptr;
}

}  // namespace

error_t CFontDialogForm::Property(const char* name, CScriptValue& value,
                                  const CScriptValue* value2, CStandardDialog* dialog, bool set) {
  const std::string_view key = NameOf(name);
  auto* running = static_cast<CFontDialog*>(dialog);
  const FontFlag* flag = FindFontFlag(key);
  const bool known = flag != nullptr || key == "Size" || key == "Colour" || key == "Color" ||
                     key == "Font";
  // OnCreate, OnOk and unknown names are left to the base class, before the checks that concern
  // font properties.
  if (!known) return CDialogForm::Property(name, value, value2, dialog, set);
  // Every get below uses running without testing it and depends on this return.
  if (!set && running == nullptr) return ERR_INVALID_PROPERTY_NAME;

  if (key == "Font") {
    if (!set) return SetText(value, running->Font().lfFaceName);
    // A font name of another type is ignored and reported as success, unlike the other properties
    // here.
    if (!value.IsString()) return ERR_NONE;
    if (running) {
      SetFaceName(running->Font(), value.GetString());
      return ERR_NONE;
    }
    return TakeText(value, face_);
  }
  if (key == "Size") {
    // Integer division drops the remainder: a GetSize of 120 reads as 12, and so does 125.
    if (!set) return SetNumber(value, running->GetSize() / 10);
    if (!IsInteger(value)) return ERR_INVALID_PROPERTY_NAME;
    if (running == nullptr) {
      // The definition stores points; StartingFont turns them into a height when a dialog is made.
      // A running dialog has its height set directly, but only with a known screen scale, since
      // FontHeight would otherwise give 0. Without one the set changes nothing and still succeeds.
      size_ = value.GetInteger();
    } else if (GetScreenScale().pixelsPerInchY > 0) {
      running->Font().lfHeight = FontHeight(value.GetInteger());
    }
    return ERR_NONE;
  }
  // A wrong type is 177 here, unlike COLOUR's.
  if (key == "Colour" || key == "Color")
    return AccessColour(value, running, colour_, set, ERR_INVALID_PROPERTY_NAME);
  // Bold, Underline, Italic, Strike.
  if (!set) {
    const LOGFONT& font = running->Font();
    // Bold reads as on only at exactly 700; a weight of 600 or 800 reads as 0.
    const bool on = flag->field ? font.*(flag->field) != 0 : font.lfWeight == kBoldWeight;
    return SetNumber(value, on ? 1 : 0);
  }
  if (!IsInteger(value)) return ERR_INVALID_PROPERTY_TYPE;
  const bool on = value.GetInteger() != 0;
  if (running == nullptr) {
    // Only the named bit changes: with style_ 5 (italic and strike-out), Bold on gives 5 | 8 = 13,
    // and Italic off then gives 13 & ~1 = 12.
    style_ = on ? (style_ | flag->styleBit) : (style_ & ~flag->styleBit);
  } else if (flag->field) {
    running->Font().*(flag->field) = on ? 1 : 0;
  } else {
    // Turning bold off sets 400, whatever the weight was before.
    running->Font().lfWeight = on ? kBoldWeight : kNormalWeight;
  }
  return ERR_NONE;
}

// --- FILE_OPEN and FILE_SAVE ----------------------------------------------------------------

std::unique_ptr<CStandardDialog> CFileOpenDialogForm::MakeDialog() {
  return std::make_unique<CFileDialog>(true, filter_, defaultExtension_, fileName_);
}

error_t CFileOpenDialogForm::Property(const char* name, CScriptValue& value,
                                      const CScriptValue* value2, CStandardDialog* dialog,
                                      bool set) {
  const std::string_view key = NameOf(name);
  auto* running = static_cast<CFileDialog*>(dialog);
  if (key == "File") {
    if (!set) return running ? SetText(value, running->GetFileName())
                             : static_cast<error_t>(ERR_INVALID_PROPERTY_NAME);
    if (!value.IsString()) return ERR_INVALID_PROPERTY_TYPE;
    // With a dialog running, the name goes to that dialog and fileName_ keeps the definition's
    // value.
    if (running == nullptr) return TakeText(value, fileName_);
    running->SetFileName(value.GetString());
    return ERR_NONE;
  }
  if (key == "Path") {
    // The path is a result of the dialog, so it can only be read, and only while one runs.
    if (set || running == nullptr) return ERR_INVALID_PROPERTY_NAME;
    return SetText(value, running->GetPathName());
  }
  if (key == "Ext") {
    if (!set) return running ? SetText(value, running->GetFileExt())
                             : static_cast<error_t>(ERR_INVALID_PROPERTY_NAME);
    // Unlike File, the extension is stored in the definition even while a dialog runs, so later
    // runs start with it. It is stored first because the dialog is then given the stored text; a
    // failed copy returns before the dialog is touched.
    if (const error_t error = TakeText(value, defaultExtension_); error != ERR_NONE)
      return error;
    if (running) running->SetDefaultExtension(defaultExtension_);
    return ERR_NONE;
  }
  if (key == "Filter") {
    if (!set) return ERR_INVALID_PROPERTY_NAME;
    // Stored in the definition whether or not a dialog runs; MakeDialog passes it on when it
    // builds one.
    return TakeText(value, filter_);
  }
  return CDialogForm::Property(name, value, value2, dialog, set);
}

std::unique_ptr<CStandardDialog> CFileSaveDialogForm::MakeDialog() {
  // In folder mode a fixed placeholder replaces fileName_. Property hides it again from scripts
  // when they read File, Ext or Path.
  return std::make_unique<CFolderDialog>(dirOnly_ != 0, filter_, defaultExtension_,
                                         dirOnly_ ? std::string(kFolderModeFileName)
                                                  : fileName_);
}

error_t CFileSaveDialogForm::Property(const char* name, CScriptValue& value,
                                      const CScriptValue* value2, CStandardDialog* dialog,
                                      bool set) {
  const std::string_view key = NameOf(name);
  if (key == "DirOnly") {
    if (!set) return ERR_INVALID_PROPERTY_NAME;
    if (!IsInteger(value)) return ERR_INVALID_PROPERTY_TYPE;
    // Any non-zero integer, including a negative one, turns folder mode on.
    dirOnly_ = value.GetInteger() != 0 ? 1 : 0;
    return ERR_NONE;
  }
  auto* running = static_cast<CFileDialog*>(dialog);
  // Folder mode changes only what a running dialog's File, Ext and Path read as; sets and other
  // names go on to the FILE_OPEN handling.
  if (!set && running != nullptr && dirOnly_) {
    if (key == "File" || key == "Ext") return SetText(value, "");
    if (key == "Path") {
      // The chosen folder: the path without its file-name part, ending in the separator.
      const std::string& path = running->GetPathName();
      const std::size_t slash = path.find_last_of('/');
      // For "/home/data/dummy" the last slash is at index 10, so the first 11 characters,
      // "/home/data/", are returned. A path without a slash gives an empty string.
      return SetText(value, slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
    }
  }
  return CFileOpenDialogForm::Property(name, value, value2, dialog, set);
}

// --- URL ------------------------------------------------------------------------------------

std::unique_ptr<CStandardDialog> CUrlDialogForm::MakeDialog() {
  // The form has no settings of its own to start the dialog from.
  return std::make_unique<CUrlDialog>();
}

error_t CUrlDialogForm::Property(const char* name, CScriptValue& value,
                                 const CScriptValue* value2, CStandardDialog* dialog, bool set) {
  if (NameOf(name) != "Url") return CDialogForm::Property(name, value, value2, dialog, set);
  auto* running = static_cast<CUrlDialog*>(dialog);
  // Without a dialog there is nowhere to keep a URL: a set of any type succeeds and is dropped,
  // while a get fails.
  if (running == nullptr) return set ? ERR_NONE : static_cast<error_t>(ERR_INVALID_PROPERTY_NAME);
  if (!set) return SetText(value, running->GetUrl());
  if (!value.IsString()) return ERR_INVALID_PROPERTY_TYPE;
  try {
    running->SetUrl(value.GetString());
  } catch (const std::bad_alloc&) {
    // Running out of memory becomes an error code, so the exception does not leave through the
    // script call.
    return ERR_CREATION;
  }
  return ERR_NONE;
}

}  // namespace zarn
