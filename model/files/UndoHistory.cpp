// The undo states: writing the root's record into a new memory file, the slot shifts of a
// full history, and reading a neighbouring state into a fresh root.
#include "model/files/UndoHistory.h"

#include <algorithm>

#include "base/DataStream.h"
#include "model/Blob.h"
#include "model/Instance.h"
#include "model/RecordNesting.h"
#include "model/files/ProjectFile.h"

namespace zarn {

CUndoHistory::CUndoHistory() = default;

CUndoHistory::~CUndoHistory() { Clear(); }

void CUndoHistory::Clear() {
  for (auto& slot : slots_) slot.reset();
  spare_.reset();
  count_ = 0;
  lastError_ = ERR_NONE;
}

bool CUndoHistory::SaveState(CInstance& root, const std::string& projectFilePath) {
  // The state is complete before any slot moves, so a failed write changes nothing.
  std::unique_ptr<CMemFile> file = std::move(spare_);
  lastError_ = RunProjectFileWork([&] {
    if (file != nullptr)
      file->SetLength(0);  // what it held is no part of the new state
    else
      file = std::make_unique<CMemFile>(kGrowBytes);
    // A state is mostly about as large as the one before it: room for that and a little more
    // at once spares the growth steps and the copies they make of a large state.
    if (count_ > 0) {
      const std::uint64_t last = slots_[count_ - 1]->GetLength();
      try {
        file->Reserve(last + last / 16);
      } catch (const CMemoryException&) {
        // Only a head start: the write grows the file as far as it needs.
      }
    }
    CDataStream stream;
    stream.OpenFile(file.get(), CArchive::store | CArchive::inPlace, false, kBufferSize);
    CBlobFolderScope blobFolder(stream, projectFilePath, BlobMissingFile::kWriteEmpty);
    root.SerializeBinary(stream);
    stream.Close();
  });
  // A failed write may have grown the file far past any state: it is not kept.
  if (lastError_ != ERR_NONE) return false;
  const auto drop = [this](std::unique_ptr<CMemFile>& slot) {
    if (spare_ == nullptr)
      spare_ = std::move(slot);
    else
      slot.reset();
  };
  if (count_ == kSlotCount) {
    std::rotate(slots_.begin(), slots_.begin() + 1, slots_.end());
    drop(slots_.back());
    count_ = kSlotCount - 1;
  }
  slots_[count_] = std::move(file);
  ++count_;
  for (int slot = count_; slot < kSlotCount; ++slot) drop(slots_[slot]);
  return true;
}

bool CUndoHistory::Undo(CInstance& root, const std::string& projectFilePath,
                        std::vector<COidIndex::Entry>* walkOrder) {
  lastError_ = ERR_NONE;
  if (walkOrder != nullptr) walkOrder->clear();
  if (count_ <= 1) return false;
  if (!ReadState(count_ - 2, root, projectFilePath, walkOrder)) return false;
  --count_;
  return true;
}

bool CUndoHistory::Redo(CInstance& root, const std::string& projectFilePath,
                        std::vector<COidIndex::Entry>* walkOrder) {
  lastError_ = ERR_NONE;
  if (walkOrder != nullptr) walkOrder->clear();
  if (!CanRedo()) return false;
  if (!ReadState(count_, root, projectFilePath, walkOrder)) return false;
  ++count_;
  return true;
}

bool CUndoHistory::CanRedo() const { return count_ < kSlotCount && slots_[count_] != nullptr; }

bool CUndoHistory::HasState(int slot) const {
  return slot >= 0 && slot < kSlotCount && slots_[slot] != nullptr;
}

std::uint64_t CUndoHistory::GetStateSize(int slot) const {
  return HasState(slot) ? slots_[slot]->GetLength() : 0;
}

bool CUndoHistory::ReadState(int slot, CInstance& root, const std::string& projectFilePath,
                             std::vector<COidIndex::Entry>* walkOrder) {
  CMemFile& file = *slots_[slot];
  // Plain reading: the stored oids are taken as they are. A BLOB read without the project's
  // folder would lose its file, and the next save would write the state's bytes in place of
  // the file's newer ones; with it, a BLOB file changes only once its bytes are all read.
  lastError_ = RunProjectFileWork([&] {
    file.SeekToBegin();
    CDataStream stream;
    stream.OpenFile(&file, CArchive::load, false, kBufferSize);
    CBlobFolderScope blobFolder(stream, projectFilePath);
    if (walkOrder != nullptr)
      CReadOrder::ReadListed(root, stream, *walkOrder, file.GetLength());
    else
      root.SerializeBinary(stream);
    stream.Close();
  });
  if (lastError_ != ERR_NONE && walkOrder != nullptr) walkOrder->clear();
  return lastError_ == ERR_NONE;
}

}  // namespace zarn
