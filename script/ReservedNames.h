// The reserved names of ZARN-PL and their fixed ids: the 26 keywords, the 148 builtins by
// slot, then this, root, absolute_root and error_code. The interpreter registers them in this
// order, so the token format, the reserved range and the mode ranges of builtins rest on it.
#pragma once

#include <cstdint>

namespace zarn {

// Keyword ids.
enum KeywordId : int {
  KW_BEGIN = 1, KW_END, KW_VAR, KW_INTEGER, KW_BOOL, KW_TRUE, KW_FALSE, KW_REAL, KW_CHAR,
  KW_OID, KW_DATE, KW_POS, KW_FOR, KW_TO, KW_STEP, KW_WHILE, KW_DO, KW_IF, KW_THEN, KW_ELSE,
  KW_PROCEDURE, KW_FUNCTION, KW_RETURN, KW_AND, KW_OR, KW_NOT,
};

inline constexpr int kKeywordCount = 26;
inline constexpr int kBuiltinCount = 148;

// Builtin id = slot + kFirstBuiltinId.
inline constexpr int kFirstBuiltinId = 27;                 // print
inline constexpr int kFirstExpressionBuiltinId = 28;       // real
inline constexpr int kFirstTmlBuiltinId = 56;              // create
inline constexpr int kFirstTdlBuiltinId = 141;             // create_type
inline constexpr int kLastReservedId = 174;                // set_link_style
inline constexpr int kThisId = 175;
inline constexpr int kRootId = 176;
inline constexpr int kAbsoluteRootId = 177;
inline constexpr int kErrorCodeId = 178;

// Names by id - 1 for keywords, by slot for builtins.
extern const char* const kKeywordNames[kKeywordCount];
extern const char* const kBuiltinNames[kBuiltinCount];
// this, root, absolute_root, error_code.
extern const char* const kContextNames[4];

// The type bits of a type keyword, 0 for any other id.
std::uint32_t TypeOfKeyword(int id);

// The run-time error constants that every meta-model's program predefines.
struct PredefinedConstant {
  const char* name;
  std::int32_t value;
};
inline constexpr int kPredefinedConstantCount = 37;
extern const PredefinedConstant kPredefinedConstants[kPredefinedConstantCount];

}  // namespace zarn
