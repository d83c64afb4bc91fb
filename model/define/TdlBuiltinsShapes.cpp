// The TDL builtins of shapes and images: named shapes and their parts with colours and
// styles, named images and the icon list.
#include <limits>

#include "model/define/TdlBuiltins.h"
#include "model/define/TdlBuiltinsSupport.h"

namespace zarn {
namespace {

using namespace tdl;

// The number in single precision. One beyond the float range becomes an infinity, which no
// ratio check accepts, instead of a conversion without a defined result.
float ToSingle(double number) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (number > kLargest) return std::numeric_limits<float>::infinity();
  if (number < -kLargest) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(number);
}

// create_shape (name, flag)
void CreateShape(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2);
  std::size_t position = 0;
  const char* name = interpreter.GetArgString(arguments, position);
  const std::int32_t flag = interpreter.GetArgInt(arguments, position);
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CObject* shape = nullptr;
  const error_t status = Definition(interpreter).CreateShape(name, flag != 0 ? 1 : 0, shape);
  SetHandleResult(interpreter, result, status, shape);
}

// create_sub_shape (shape, kind or image name, [width ratio, height ratio, [x offset,
// y offset]]): omitted numbers are 0, given ones are taken in single precision.
void CreateSubShape(CScriptInterpreter& interpreter, CArgList& arguments,
                    CScriptValue& result) {
  RequireCountOf(arguments, {2, 4, 6});
  std::size_t position = 0;
  void* shape = interpreter.GetArgOid(arguments, position);
  const char* name = interpreter.GetArgString(arguments, position);
  float numbers[4] = {};
  for (float& number : numbers) {
    if (position >= arguments.size()) break;
    number = ToSingle(interpreter.GetArgReal(arguments, position));
  }
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CObject* part = nullptr;
  const error_t status = Definition(interpreter).CreateSubShape(
      shape, name, numbers[0], numbers[1], numbers[2], numbers[3], part);
  SetHandleResult(interpreter, result, status, part);
}

// sub_shape_colour (part, first colour, second colour, [pattern image name])
void SubShapeColour(CScriptInterpreter& interpreter, CArgList& arguments,
                    CScriptValue& result) {
  RequireCount(arguments, 3, 4);
  std::size_t position = 0;
  void* part = interpreter.GetArgOid(arguments, position);
  const std::int32_t first = interpreter.GetArgInt(arguments, position);
  const std::int32_t second = interpreter.GetArgInt(arguments, position);
  const char* image = OptionalString(interpreter, arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  SetStatusResult(interpreter, result,
                  Definition(interpreter).SetSubShapeColour(part, first, second, image));
}

// sub_shape_style (part, line style, fill style)
void SubShapeStyle(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 3);
  std::size_t position = 0;
  void* part = interpreter.GetArgOid(arguments, position);
  const char* line = interpreter.GetArgString(arguments, position);
  const char* fill = interpreter.GetArgString(arguments, position);
  if (CheckOnly(interpreter, result, SV_INTEGER)) return;
  SetStatusResult(interpreter, result, Definition(interpreter).SetSubShapeStyle(part, line, fill));
}

// image (file name)
void Image(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 1);
  std::size_t position = 0;
  const char* file = interpreter.GetArgString(arguments, position);
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CObject* image = nullptr;
  const error_t status = Definition(interpreter).LoadImage(file, image);
  SetHandleResult(interpreter, result, status, image);
}

// image_list (file name, image width, [mask colour]): the image, added to the icon list.
void ImageList(CScriptInterpreter& interpreter, CArgList& arguments, CScriptValue& result) {
  RequireCount(arguments, 2, 3);
  std::size_t position = 0;
  const char* file = interpreter.GetArgString(arguments, position);
  const std::int32_t width = interpreter.GetArgInt(arguments, position);
  const auto mask = static_cast<std::uint32_t>(
      OptionalInt(interpreter, arguments, position, static_cast<std::int32_t>(kDefaultImageMask)));
  if (CheckOnly(interpreter, result, SV_OID)) return;
  CMetaModelDefinition definition = Definition(interpreter);
  CObject* image = nullptr;
  error_t status = definition.LoadImage(file, image);
  if (status == ERR_NONE) status = definition.LoadImageList(image, width, mask);
  SetHandleResult(interpreter, result, status, image);
}

constexpr BuiltinRegistration kShapeBuiltins[] = {
    {"create_shape", &CreateShape},
    {"create_sub_shape", &CreateSubShape},
    {"sub_shape_colour", &SubShapeColour},
    {"sub_shape_style", &SubShapeStyle},
    {"image", &Image},
    {"image_list", &ImageList},
};

}  // namespace

std::span<const BuiltinRegistration> ShapeTdlBuiltins() { return kShapeBuiltins; }

}  // namespace zarn
