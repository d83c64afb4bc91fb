// The TML builtins over the links of diagrams and the images of nodes and pictures: each
// fetches its arguments, runs one document operation and puts its status into `error_code`.
#include "app/TmlBuiltins.h"
#include "app/TmlBuiltinsSupport.h"

namespace zarn {
namespace {

using namespace tml;

// --- Links: a successful change repaints the link; the Navigator is not refreshed.

// link_style (link, line style, source-end style, target-end style [, source flag, target flag])
void LinkStyle(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCountOf(arguments, {4, 6});
  std::size_t position = 0;
  CInstance* link = AsInstance(interpreter.GetArgOid(arguments, position));
  const char* line = interpreter.GetArgString(arguments, position);
  const char* source = interpreter.GetArgString(arguments, position);
  const char* target = interpreter.GetArgString(arguments, position);
  const std::int32_t sourceFlag = OptionalInt(interpreter, arguments, position, 0);
  const std::int32_t targetFlag = OptionalInt(interpreter, arguments, position, 0);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  CzARNWin32Doc& document = Document(interpreter);
  const error_t status =
      document.SetLinkStyle(link, line, source, target, sourceFlag != 0, targetFlag != 0);
  SetStatusResult(interpreter, result, status);
  NotifyOnSuccess(document, status, link, false);
}

// add_decorator (link, style, flags [, length [, width [, gap]]]): a missing size is -1, which
// the decorator replaces by its default.
void AddDecorator(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 3, 6);
  std::size_t position = 0;
  CInstance* link = AsInstance(interpreter.GetArgOid(arguments, position));
  const char* style = interpreter.GetArgString(arguments, position);
  const std::int32_t flags = interpreter.GetArgInt(arguments, position);
  const std::int32_t length = OptionalInt(interpreter, arguments, position, -1);
  const std::int32_t width = OptionalInt(interpreter, arguments, position, -1);
  const std::int32_t gap = OptionalInt(interpreter, arguments, position, -1);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  CzARNWin32Doc& document = Document(interpreter);
  const error_t status = document.AddDecorator(link, flags, style, length, width, gap);
  SetStatusResult(interpreter, result, status);
  NotifyOnSuccess(document, status, link, false);
}

// set_link_ends (link, source, target)
void SetLinkEnds(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 3);
  std::size_t position = 0;
  CInstance* link = AsInstance(interpreter.GetArgOid(arguments, position));
  CInstance* source = AsInstance(interpreter.GetArgOid(arguments, position));
  CInstance* target = AsInstance(interpreter.GetArgOid(arguments, position));
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  CzARNWin32Doc& document = Document(interpreter);
  const error_t status = document.SetLinkEnds(link, source, target);
  SetStatusResult(interpreter, result, status);
  NotifyOnSuccess(document, status, link, false);
}

// set_link_point (link, point number, x, y) and add_link_point (link, index, x, y)
template <error_t (CzARNWin32Doc::*kOperation)(CInstance*, int, std::int32_t, std::int32_t)>
void LinkPoint(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 4);
  std::size_t position = 0;
  CInstance* link = AsInstance(interpreter.GetArgOid(arguments, position));
  const std::int32_t number = interpreter.GetArgInt(arguments, position);
  const std::int32_t x = interpreter.GetArgInt(arguments, position);
  const std::int32_t y = interpreter.GetArgInt(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  CzARNWin32Doc& document = Document(interpreter);
  const error_t status = (document.*kOperation)(link, number, x, y);
  SetStatusResult(interpreter, result, status);
  NotifyOnSuccess(document, status, link, false);
}

// get_link_point_x and get_link_point_y (link, index [, distance]): the coordinate, 0 on
// failure.
template <bool kY>
void GetLinkPoint(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2, 3);
  std::size_t position = 0;
  CInstance* link = AsInstance(interpreter.GetArgOid(arguments, position));
  const std::int32_t index = interpreter.GetArgInt(arguments, position);
  const std::int32_t distance = OptionalInt(interpreter, arguments, position, 0);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  std::int32_t x = 0, y = 0;
  const error_t status = Document(interpreter).GetLinkPoint(link, index, x, y, distance);
  SetCountResult(interpreter, result, status, kY ? y : x);
}

// count_decorators (link, style, flags): changes nothing, tells no one.
void CountDecorators(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 3);
  std::size_t position = 0;
  CInstance* link = AsInstance(interpreter.GetArgOid(arguments, position));
  const char* style = interpreter.GetArgString(arguments, position);
  const std::int32_t flags = interpreter.GetArgInt(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  int count = 0;
  const error_t status = Document(interpreter).CountDecorators(link, flags, style, count);
  SetCountResult(interpreter, result, status, count);
}

// remove_decorator (link [, style, flags]): 1 when a decorator went; without a style every
// decorator of both ends goes. The link is repainted only when something went.
void RemoveDecorator(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCountOf(arguments, {1, 3});
  std::size_t position = 0;
  CInstance* link = AsInstance(interpreter.GetArgOid(arguments, position));
  const char* style = OptionalString(interpreter, arguments, position);
  const std::int32_t flags = OptionalInt(interpreter, arguments, position, 0);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  CzARNWin32Doc& document = Document(interpreter);
  bool removed = false;
  const error_t status = document.RemoveDecorator(link, flags, style, removed);
  SetCountResult(interpreter, result, status, removed ? 1 : 0);
  if (removed) NotifyOnSuccess(document, status, link, false);
}

// --- Images of nodes and pictures: the document tells the views itself.

// load_image and save_image (node or picture, file)
template <error_t (CzARNWin32Doc::*kOperation)(CInstance*, const std::string&)>
void ImageFile(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2);
  std::size_t position = 0;
  CInstance* instance = AsInstance(interpreter.GetArgOid(arguments, position));
  const char* file = interpreter.GetArgString(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  SetStatusResult(interpreter, result, (Document(interpreter).*kOperation)(instance, file));
}

// unload_image (node or picture)
void UnloadImage(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  CInstance* instance = AsInstance(interpreter.GetArgOid(arguments, position));
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  SetStatusResult(interpreter, result, Document(interpreter).UnloadImage(instance));
}

constexpr BuiltinRegistration kDiagramBuiltins[] = {
    {"link_style", &LinkStyle},
    {"add_decorator", &AddDecorator},
    {"set_link_ends", &SetLinkEnds},
    {"set_link_point", &LinkPoint<&CzARNWin32Doc::SetLinkPoint>},
    {"add_link_point", &LinkPoint<&CzARNWin32Doc::AddLinkPoint>},
    {"get_link_point_x", &GetLinkPoint<false>},
    {"get_link_point_y", &GetLinkPoint<true>},
    {"count_decorators", &CountDecorators},
    {"remove_decorator", &RemoveDecorator},
    {"load_image", &ImageFile<&CzARNWin32Doc::LoadImage>},
    {"save_image", &ImageFile<&CzARNWin32Doc::SaveImage>},
    {"unload_image", &UnloadImage},
};

}  // namespace

std::span<const BuiltinRegistration> DiagramTmlBuiltins() { return kDiagramBuiltins; }

}  // namespace zarn
