// The program object: its growing token buffer, the stack of source records with their cut
// rules, error positions turned into script names and lines, and the open-file list.
#include "script/ScriptProgram.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zarn {

namespace {

// Keeps the tokens of several texts back to back in one growing buffer and maps stretches of it to
// script names. Pushing a source notes where its text begins, appended bytes extend the newest
// record, and popping cuts the buffer back to that start. Line markers sit both in the buffer and
// in a sorted position list, from which an error position gets its line number. The list of open
// files is separate and owns its entries until they are closed.
constexpr std::uint32_t kGrowthStep = 2048;
// Zero bytes kept after the end marker, so that a one- or two-byte look-ahead never leaves
// the buffer.
constexpr std::uint32_t kTailPadding = 16;

}  // namespace

CScriptSource::CScriptSource(std::string name, std::uint32_t start)
    : name(std::move(name)), start(start), end(start) {}

CScriptSource::~CScriptSource() = default;

CScriptProgram::CScriptProgram() = default;

CScriptProgram::~CScriptProgram() {
  CloseAllFiles();
  FreeSources();
}

// May replace the buffer, so token pointers fetched earlier are stale after any append. On failure
// the old buffer and its contents stay as they were.
bool CScriptProgram::Reserve(std::uint32_t bytes) {
  if (bytes <= capacity_) return true;
  // Steps of 2048 bytes, at least half the buffer again, so that large texts do not copy
  // the buffer once per step.
  std::uint64_t wanted = std::max<std::uint64_t>(bytes, capacity_ + capacity_ / 2);
  // Rounds up to a whole step: with a capacity of 6144, one byte more asks for 9216 and gets
  // 10240.
  wanted = (wanted + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
  if (wanted > UINT32_MAX - kGrowthStep) return false;
  std::unique_ptr<std::uint8_t[]> grown(new (std::nothrow) std::uint8_t[wanted]);
  if (!grown) return false;
  if (length_ > 0) std::memcpy(grown.get(), buffer_.get(), length_);
  buffer_ = std::move(grown);
  capacity_ = static_cast<std::uint32_t>(wanted);
  return true;
}

bool CScriptProgram::AppendByte(std::uint8_t byte) {
  if (!Reserve(length_ + 1)) return false;
  buffer_[length_++] = byte;
  lastTokenIsEnd_ = false;
  if (!sources_.empty()) ++sources_.back()->end;
  return true;
}

bool CScriptProgram::AppendToken(std::initializer_list<std::uint8_t> bytes) {
  if (!Reserve(length_ + static_cast<std::uint32_t>(bytes.size()))) return false;
  // The room for the whole token is already reserved, so no byte can fail here and leave half a
  // token.
  for (std::uint8_t byte : bytes) AppendByte(byte);
  return true;
}

bool CScriptProgram::AppendLineMarker() {
  try {
    // Recorded before the marker is written, while length_ is still its position; the entry is
    // taken back if the append fails.
    lineMarkers_.push_back(length_);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (AppendToken({kTokenEscape, kTokenLine})) return true;
  lineMarkers_.pop_back();
  return false;
}

const std::uint8_t* CScriptProgram::FinishTokens(std::uint32_t textStart) {
  // An end marker before textStart belongs to an earlier text: with textStart and length_ both 10,
  // 10 < 12 and this text gets its own.
  if (!lastTokenIsEnd_ || length_ < textStart + 2) {
    if (!AppendToken({kTokenEscape, kTokenEnd})) return nullptr;
    // Must follow the append, since AppendByte clears the flag.
    lastTokenIsEnd_ = true;
  }
  if (!Reserve(length_ + kTailPadding)) return nullptr;
  // The padding is not counted in length_, so the next append overwrites it and each finish has to
  // write it anew.
  std::memset(buffer_.get() + length_, 0, kTailPadding);
  return buffer_.get();
}

CScriptSource* CScriptProgram::PushSource(const char* name) {
  try {
    auto source = std::make_unique<CScriptSource>(name != nullptr ? name : "", length_ + 1);
    source->bufferEndedWithEndMarker = lastTokenIsEnd_;
    sources_.push_back(std::move(source));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return sources_.back().get();
}

void CScriptProgram::CutTo(const CScriptSource& source) {
  length_ = source.FirstByte();
  lastTokenIsEnd_ = source.bufferEndedWithEndMarker;
  // Markers of the removed bytes must go too, or the list would lose its ascending order and later
  // line counts would be wrong.
  auto firstCut = std::lower_bound(lineMarkers_.begin(), lineMarkers_.end(), length_);
  lineMarkers_.erase(firstCut, lineMarkers_.end());
}

void CScriptProgram::PopSource() {
  if (!sources_.empty()) PopSource(sources_.back().get());
}

void CScriptProgram::PopSource(CScriptSource* source) {
  if (sources_.empty() || source == nullptr) return;
  if (sources_.back().get() != source) {
    auto found = std::find_if(sources_.begin(), sources_.end(),
                              [source](const auto& held) { return held.get() == source; });
    if (found != sources_.end()) source->dead = true;
    return;
  }
  // With A, B and C pushed and B already dead, popping C cuts C, then B, and stops at the live A.
  do {
    CutTo(*sources_.back());
    sources_.pop_back();
  } while (!sources_.empty() && sources_.back()->dead);
}

void CScriptProgram::FreeSources() { sources_.clear(); }

const CScriptSource* CScriptProgram::SourceAt(std::uint32_t position,
                                              std::uint32_t& line) const {
  line = 0;
  for (auto it = sources_.rbegin(); it != sources_.rend(); ++it) {
    const CScriptSource& source = **it;
    if (source.dead || !source.Holds(position)) continue;
    auto from = std::lower_bound(lineMarkers_.begin(), lineMarkers_.end(), source.FirstByte());
    auto to = std::upper_bound(from, lineMarkers_.end(), position);
    line = 1 + static_cast<std::uint32_t>(to - from);
    return &source;
  }
  return nullptr;
}

int CScriptProgram::ReportError(int code, std::uint32_t position, const char* detail) const {
  std::uint32_t line = 0;
  const CScriptSource* source = SourceAt(position, line);
  if (source == nullptr) return ShowScriptError(code, detail, 0, MB_ICONEXCLAMATION);
  std::string extra = source->name;
  if (detail != nullptr) extra.append("\n").append(detail);
  return ShowScriptError(code, extra.c_str(), line, MB_ICONEXCLAMATION);
}

bool CScriptProgram::AddFile(IOpenFile* file) {
  try {
    openFiles_.emplace_back(file);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CScriptProgram::CloseFile(IOpenFile* file) {
  auto found = std::find_if(openFiles_.begin(), openFiles_.end(),
                            [file](const auto& held) { return held.get() == file; });
  if (found == openFiles_.end()) return false;
  // Taken off the list before Close runs, so the list no longer holds the file during that call.
  std::unique_ptr<IOpenFile> closing = std::move(*found);
  openFiles_.erase(found);
  closing->Close();
  return true;
}

void CScriptProgram::CloseAllFiles() {
  std::vector<std::unique_ptr<IOpenFile>> closing = std::move(openFiles_);
  openFiles_.clear();
  for (auto& file : closing) file->Close();
}

bool CScriptProgram::HasFile(const IOpenFile* file) const {
  return std::any_of(openFiles_.begin(), openFiles_.end(),
                     [file](const auto& held) { return held.get() == file; });
}

}  // namespace zarn
