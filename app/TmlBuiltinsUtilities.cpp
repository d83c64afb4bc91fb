// set_dt_property, get_dt_property, intersect, phy_to_pix, pix_to_phy, ui_message, message,
// get_error_str and now: the utilities that need no instance.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "app/MessageLines.h"
#include "app/TmlBuiltins.h"
#include "app/TmlBuiltinsSupport.h"
#include "app/zARNWin32App.h"
#include "model/Instance.h"
#include "platform/OleDate.h"
#include "platform/OutputSinks.h"
#include "platform/ScreenScale.h"
#include "platform/UserInterface.h"

namespace zarn {

unsigned UiMessageStyle(std::int32_t buttons, std::optional<std::int32_t> icon) {
  unsigned style = MB_ABORTRETRYIGNORE;
  switch (buttons) {
    case 1: style = MB_OK; break;
    case 2: style = MB_OKCANCEL; break;
    case 3: style = MB_RETRYCANCEL; break;
    case 4: style = MB_YESNO; break;
    case 5: style = MB_YESNOCANCEL; break;
  }
  if (!icon) return style;
  switch (*icon) {
    case 1: style |= MB_ICONINFORMATION; break;
    case 2: style |= MB_ICONQUESTION; break;
    case 3: style |= MB_ICONSTOP; break;
    default: style |= MB_ICONEXCLAMATION; break;
  }
  return style;
}

std::int32_t UiMessageAnswer(int button) {
  switch (button) {
    case IDOK: return 6;
    case IDCANCEL: return 1;
    case IDABORT: return 0;
    case IDRETRY: return 5;
    case IDIGNORE: return 2;
    case IDYES: return 4;
    case IDNO: return 3;
  }
  return -1;
}

bool SegmentsIntersect(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  const int d1 = GetTurnDirection(x1, y1, x2, y2, x3, y3);
  const int d2 = GetTurnDirection(x1, y1, x2, y2, x4, y4);
  const int d3 = GetTurnDirection(x3, y3, x4, y4, x1, y1);
  const int d4 = GetTurnDirection(x3, y3, x4, y4, x2, y2);
  return (d1 * d2 < 0 && d3 * d4 < 0) || d1 * d2 * d3 * d4 == 0;
}

namespace {

using namespace tml;

// The parts of a date that scripts name, in the order of DateFields.
enum class DatePart { Year, Month, Day, Hour, Minute, Second, None };

DatePart DatePartOf(const char* name) {
  static constexpr const char* kNames[] = {"year", "month", "day", "hour", "minute", "second"};
  for (int part = 0; part < 6; ++part) {
    if (std::string_view(name) == kNames[part]) return static_cast<DatePart>(part);
  }
  return DatePart::None;
}

int* FieldOf(DateFields& fields, DatePart part) {
  int* const fieldsInOrder[] = {&fields.year, &fields.month,  &fields.day,
                                &fields.hour, &fields.minute, &fields.second};
  return fieldsInOrder[static_cast<int>(part)];
}

// A converted value within INTEGER range (a huge argument saturates instead of overflowing).
std::int32_t Clamped(double value) {
  constexpr double kLeast = std::numeric_limits<std::int32_t>::min();
  constexpr double kMost = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(value, kLeast, kMost));
}

// set_dt_property (date, part, value): the date rebuilt with that part replaced, so a day that
// the new month lacks gives an invalid date.
void SetDtProperty(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 3);
  std::size_t position = 0;
  const DateRecord* date = interpreter.GetArgDate(arguments, position);
  const char* partName = interpreter.GetArgString(arguments, position);
  const std::int32_t value = interpreter.GetArgInt(arguments, position);
  if (CheckOnly(interpreter, result, SV_DATE)) return;
  DateRecord changed = *date;
  const DatePart part = DatePartOf(partName);
  DateFields fields;
  if (part == DatePart::None) {
    interpreter.SetErrorCode(ERR_INVALID_PROPERTY_VALUE);
  } else if (changed.status == kDateValid) {
    changed.status = kDateInvalid;
    if (OleDateToFields(date->date, fields)) {
      *FieldOf(fields, part) = value;
      double rebuilt = 0.0;
      if (OleDateFromFields(fields.year, fields.month, fields.day, fields.hour, fields.minute,
                            fields.second, rebuilt)) {
        changed = DateRecord{rebuilt, kDateValid};
      }
    }
  }
  Require(result.SetDate(changed));
}

// get_dt_property (date, part): -1 for a date that is not valid.
void GetDtProperty(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2);
  std::size_t position = 0;
  const DateRecord* date = interpreter.GetArgDate(arguments, position);
  const char* partName = interpreter.GetArgString(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  const DatePart part = DatePartOf(partName);
  std::int32_t value = -1;
  DateFields fields;
  if (part == DatePart::None) {
    value = 0;
    interpreter.SetErrorCode(ERR_INVALID_PROPERTY_VALUE);
  } else if (date->status == kDateValid && OleDateToFields(date->date, fields)) {
    value = *FieldOf(fields, part);
  }
  Require(result.SetInteger(value));
}

// intersect (x1, y1, x2, y2, x3, y3, x4, y4)
void Intersect(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 8);
  std::size_t position = 0;
  int c[8];
  for (int& coordinate : c) coordinate = interpreter.GetArgInt(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  Require(result.SetInteger(SegmentsIntersect(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7])));
}

// phy_to_pix (value, vertical): value × millimetres / pixels of the display, truncated. Scripts
// rely on this form, which converts pixels to millimetres despite its name.
void PhyToPix(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2);
  std::size_t position = 0;
  const std::int64_t value = interpreter.GetArgInt(arguments, position);
  const bool vertical = interpreter.GetArgInt(arguments, position) != 0;
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  const ScreenScale scale = GetScreenScale();
  const std::int64_t millimetres = vertical ? scale.heightMillimetres : scale.widthMillimetres;
  const std::int64_t pixels = vertical ? scale.heightPixels : scale.widthPixels;
  // No pixels: 0 rather than a division by zero.
  const std::int64_t converted = pixels == 0 ? 0 : value * millimetres / pixels;
  Require(result.SetInteger(Clamped(static_cast<double>(converted))));
}

// pix_to_phy (pixels, vertical): pixels / DPI × 256.4102564, truncated; scripts rely on the
// factor as it stands.
void PixToPhy(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2);
  std::size_t position = 0;
  const std::int32_t pixels = interpreter.GetArgInt(arguments, position);
  const bool vertical = interpreter.GetArgInt(arguments, position) != 0;
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  const ScreenScale scale = GetScreenScale();
  const int perInch = vertical ? scale.pixelsPerInchY : scale.pixelsPerInchX;
  const double converted = perInch == 0 ? 0.0 : pixels / double(perInch) * 256.4102564;
  Require(result.SetInteger(Clamped(std::trunc(converted))));
}

// ui_message (text, buttons [, icon]): the pressed button in the script's numbering.
void UiMessage(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2, 3);
  std::size_t position = 0;
  const char* text = interpreter.GetArgString(arguments, position);
  const std::int32_t buttons = interpreter.GetArgInt(arguments, position);
  // Only an absent icon shows none: 0 is one of the values that mean the exclamation mark.
  std::optional<std::int32_t> icon;
  if (arguments.size() == 3) icon = interpreter.GetArgInt(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  const std::int32_t answer =
      UiMessageAnswer(AppMessageBox(text, UiMessageStyle(buttons, icon)));
  // A box that could not be shown answers no button.
  if (answer < 0) interpreter.SetErrorCode(ERR_CREATION);
  Require(result.SetInteger(answer < 0 ? 0 : answer));
}

// message (), message (text) or message (text, instance, action): a line of the Message
// Window that may lead back to an instance, or no lines at all without arguments. Without the
// window's lines (no window) the text goes to the message sink alone.
void Message(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCountOf(arguments, {0, 1, 3});
  std::size_t position = 0;
  const char* text = OptionalString(interpreter, arguments, position);
  void* instance = arguments.size() == 3 ? interpreter.GetArgOid(arguments, position) : nullptr;
  const char* action = OptionalString(interpreter, arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  // A line keeps its instance only while the document can tell it of the deletion.
  if (ValidateInstance(Document(interpreter).GetStore(), instance, 255) != ERR_NONE) {
    instance = nullptr;
  }
  // What a script writes is meant to be read, so a hidden Message Window comes up first.
  if (CzARNWin32App* application = CzARNWin32App::Current())
    application->ShowBar(BAR_MESSAGE_WINDOW);
  CMessageLines* lines = MessageWindowLines();
  if (text == nullptr) {
    if (lines != nullptr) lines->Clear();
    else MessageSink().Clear();
  } else if (lines != nullptr) {
    lines->AddMessage(text, AsInstance(instance), action);
  } else {
    MessageSink().AppendToLastLine(text);
    MessageSink().NewLine();
  }
  Require(result.SetInteger(1));
}

// get_error_str (error number)
void GetErrorStr(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  const std::int32_t code = interpreter.GetArgInt(arguments, position);
  if (CheckOnly(interpreter, result, SV_STRING)) return;
  builtins::SetStringResult(result, GetErrorText(code));
}

// now ()
void Now(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 0);
  if (CheckOnly(interpreter, result, SV_DATE)) return;
  Require(result.SetDate(DateRecord{OleDateNow(), kDateValid}));
}

constexpr BuiltinRegistration kUtilityBuiltins[] = {
    {"set_dt_property", &SetDtProperty},
    {"get_dt_property", &GetDtProperty},
    {"intersect", &Intersect},
    {"phy_to_pix", &PhyToPix},
    {"pix_to_phy", &PixToPhy},
    {"ui_message", &UiMessage},
    {"message", &Message},
    {"get_error_str", &GetErrorStr},
    {"now", &Now},
};

}  // namespace

std::span<const BuiltinRegistration> UtilityTmlBuiltins() { return kUtilityBuiltins; }

}  // namespace zarn
