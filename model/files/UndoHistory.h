// CUndoHistory: the states of one project kept for undo and redo, each the project root's
// binary instance record held in a memory file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/zARNPLError.h"
#include "model/OidIndex.h"
#include "platform/MemFile.h"
#include "platform/Object.h"

namespace zarn {

class CInstance;

// Up to seven states of a project root: slots 0 to count - 1 hold the current state (the last
// one) and those before it, the slots from count up the states a redo can bring back. A state
// carries no file header, so it always reads back as data of the current version. The project
// in use is never touched: a state is only ever read into a fresh root of the caller's.
class CUndoHistory : public CObject {
 public:
  static constexpr int kSlotCount = 7;
  // Growth of a state's memory file and the archive buffer over it.
  static constexpr std::size_t kGrowBytes = 8192;
  static constexpr int kBufferSize = 4096;

  CUndoHistory();
  // Deletes every state (Clear).
  ~CUndoHistory() override;
  CUndoHistory(const CUndoHistory&) = delete;
  CUndoHistory& operator=(const CUndoHistory&) = delete;

  // Deletes every state, and the bytes kept for the next one; nothing to undo or redo
  // afterwards.
  void Clear();
  // Stores root's state as the current one; the oldest goes when all seven slots are taken,
  // and every redo state goes. false, the history exactly as it was, when writing fails.
  // projectFilePath is the open project's file (empty while it has none), whose folder a
  // script's relative BLOB path means. A BLOB whose file cannot be read goes into the state
  // empty, which reading the state leaves alone: one missing file must not end the checkpoints.
  bool SaveState(CInstance& root, const std::string& projectFilePath = std::string());
  // Reads the state before the current one into root, a new empty instance of the project's
  // root type, and makes it current. false when there is none, or when reading fails; the
  // history then stays as it was and root may be partly filled (the caller discards it).
  // projectFilePath is the open project's file (empty while it has none): a state is the
  // project's own data, so its BLOBs keep their files beside that file as a read of it does.
  // walkOrder, when given, gets the tree read in pre-order with its oids, as a project file's
  // read gives it (empty after a failure).
  bool Undo(CInstance& root, const std::string& projectFilePath,
            std::vector<COidIndex::Entry>* walkOrder = nullptr);
  // The same with the state after the current one.
  bool Redo(CInstance& root, const std::string& projectFilePath,
            std::vector<COidIndex::Entry>* walkOrder = nullptr);
  // Whether a state after the current one is kept.
  bool CanRedo() const;

  // The number of valid states, the current one included.
  int GetCount() const { return count_; }
  bool HasState(int slot) const;
  // The bytes of the state in slot; 0 for an empty slot.
  std::uint64_t GetStateSize(int slot) const;
  // Why the last SaveState, Undo or Redo failed: 1 when memory ran out, 105 for a file or
  // archive failure (damaged or truncated data), or the code of a model error. 0 after a
  // success and after a step refused because there was no state to take.
  error_t GetLastError() const { return lastError_; }

 private:
  bool ReadState(int slot, CInstance& root, const std::string& projectFilePath,
                 std::vector<COidIndex::Entry>* walkOrder);

  std::array<std::unique_ptr<CMemFile>, kSlotCount> slots_;
  // The memory file of a dropped state, which the next state is written into: its pages are
  // already the process's, so a large state is written without a fault on each of them.
  std::unique_ptr<CMemFile> spare_;
  int count_ = 0;
  error_t lastError_ = ERR_NONE;
};

}  // namespace zarn
