// CScriptProgram: one script environment (its token buffer as a stack of texts, its global
// scope, the files its scripts opened, and the model or meta-model it works on), with
// CScriptSource, the record that maps a stretch of tokens back to a script name and its lines.
// The tokenizer that fills the buffer is in Tokenizer.cpp.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/zARNPLError.h"
#include "platform/Object.h"
#include "platform/OpenFile.h"
#include "platform/UserInterface.h"
#include "script/ScriptModel.h"
#include "script/ScriptValue.h"
#include "script/SymbolTable.h"

namespace zarn {

class CNameTable;

// Token stream format: a byte of 32 or more is that character; 31 then 252 and 8 bytes is a
// REAL literal, 31 then 253 and 4 bytes an INTEGER literal (both little-endian), 31 254 a line
// marker, 31 255 the end of a program; any other byte b below 32 followed by c is the
// identifier (b << 8) + c.
inline constexpr std::uint8_t kTokenEscape = 31;
inline constexpr std::uint8_t kTokenReal = 252;
inline constexpr std::uint8_t kTokenInteger = 253;
inline constexpr std::uint8_t kTokenLine = 254;
inline constexpr std::uint8_t kTokenEnd = 255;
// Identifier ids are below this; (31 << 8) + 252 and up are the escapes above.
inline constexpr int kFirstNonIdentifier = (kTokenEscape << 8) + kTokenReal;

// One text in the token buffer. Pushed when the buffer held L bytes, it has start = L + 1 and
// its end grows with every byte appended while it is the newest record: its bytes are
// L .. end - 2. A record popped while a newer one stands above it is dead: its bytes stay
// until every record above it has gone.
class CScriptSource {
 public:
  CScriptSource(std::string name, std::uint32_t start);
  virtual ~CScriptSource();

  std::uint32_t FirstByte() const { return start - 1; }
  bool Holds(std::uint32_t position) const { return position >= start - 1 && position <= end; }

  std::string name;
  std::uint32_t start;
  std::uint32_t end;
  bool dead = false;
  // Whether the buffer ended with an end marker when the record was pushed, for the cut.
  bool bufferEndedWithEndMarker = false;
};

class CScriptProgram : public CObject {
 public:
  CScriptProgram();
  ~CScriptProgram() override;
  CScriptProgram(const CScriptProgram&) = delete;
  CScriptProgram& operator=(const CScriptProgram&) = delete;

  CSymbolTable& GlobalScope() { return globalScope_; }
  const CSymbolTable& GlobalScope() const { return globalScope_; }

  // --- Mode: TML while a project document is set as model, TDL otherwise.
  void SetModel(IScriptModel* model) { model_ = model; }
  IScriptModel* GetModel() const { return model_; }
  void SetMetaModel(IScriptMetaModel* metaModel) { metaModel_ = metaModel; }
  IScriptMetaModel* GetMetaModel() const { return metaModel_; }

  // --- Token buffer
  const std::uint8_t* Tokens() const { return buffer_.get(); }
  std::uint32_t Length() const { return length_; }
  // Appends one byte and advances the newest record's end; false without memory.
  bool AppendByte(std::uint8_t byte);
  // Appends the bytes of one token; false (nothing appended) without memory.
  bool AppendToken(std::initializer_list<std::uint8_t> bytes);
  // Appends a line marker and records it for the line count of error positions.
  bool AppendLineMarker();
  // Appends the end marker unless the last token written is one at or after `textStart`
  // (so a text that gave no tokens still gets its own); the buffer, or null without memory.
  const std::uint8_t* FinishTokens(std::uint32_t textStart = 0);
  bool EndsWithEndMarker() const { return lastTokenIsEnd_; }

  // --- Texts in the buffer
  // A new newest record; null without memory. The record stays the program's.
  CScriptSource* PushSource(const char* name);
  // Pops the newest record.
  void PopSource();
  // Pops `source`: when it is the newest its bytes are cut off, together with those of dead
  // records below it; otherwise it is marked dead and its bytes stay for now.
  void PopSource(CScriptSource* source);
  // Deletes every record (the bytes stay).
  void FreeSources();
  const std::vector<std::unique_ptr<CScriptSource>>& Sources() const { return sources_; }

  // Appends the tokens of a NUL-terminated text. PROCEDURE and FUNCTION names are defined in
  // the global scope as they are met; their ids are added to `defined` (also on an error, so
  // that the caller can drop them). On an error the bytes appended so far stay.
  error_t Tokenize(const char* text, CNameTable& names, int lastReservedId, int procedureId,
                   int functionId, std::vector<int>* defined = nullptr);
  // The number lexer, from the digit at text[position]: types value INTEGER or REAL and
  // advances position past the number.
  static error_t ParseNumber(const char* text, std::size_t& position, CScriptValue& value);

  // The script error box for a token position: the newest live record holding it gives the
  // name and the line. `detail`, when given, goes on a line below the name.
  int ReportError(int code, std::uint32_t position, const char* detail = nullptr) const;
  // The record that holds `position` (null when none) and the line within it (0 when none).
  const CScriptSource* SourceAt(std::uint32_t position, std::uint32_t& line) const;

  // --- Open files. AddFile takes `file` over (false without memory: then it stays the
  // caller's). CloseFile closes and deletes a file of the list; false when it is not there.
  bool AddFile(IOpenFile* file);
  bool CloseFile(IOpenFile* file);
  void CloseAllFiles();
  bool HasFile(const IOpenFile* file) const;

 private:
  bool Reserve(std::uint32_t bytes);
  void CutTo(const CScriptSource& source);

  CSymbolTable globalScope_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::uint32_t length_ = 0;
  std::uint32_t capacity_ = 0;
  bool lastTokenIsEnd_ = false;
  // Positions of the line markers in the buffer, ascending.
  std::vector<std::uint32_t> lineMarkers_;
  std::vector<std::unique_ptr<IOpenFile>> openFiles_;
  std::vector<std::unique_ptr<CScriptSource>> sources_;
  IScriptModel* model_ = nullptr;
  IScriptMetaModel* metaModel_ = nullptr;
};

}  // namespace zarn
