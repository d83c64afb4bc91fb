// Writing and reading the diagram clipboard record through the data stream over memory.
#include "diagram/ClipboardRecord.h"

#include <memory>

#include "base/DataStream.h"
#include "base/SortedPtrSet.h"
#include "diagram/Diagram.h"
#include "diagram/Drawable.h"
#include "model/MetaKind.h"
#include "model/MetaType.h"
#include "model/files/LinkRecord.h"
#include "model/files/ProjectFile.h"
#include "platform/MemFile.h"

namespace zarn {
namespace {

// Turns selected drawables into a block of bytes and back into children of a diagram. The writer
// puts down a header (project identity, entry count, meta-model name, diagram type name) and then,
// for each entry, its parent's type name, its own type name and its binary form. The reader has to
// take the fields in that same order. It compares both header names with the target diagram before
// it creates anything, and at the end either stacks all new children on top or deletes them.
constexpr std::size_t kGrowBytes = 1024;
constexpr int kStreamBuffer = 4096;

// Find gives an index, so 0 is a hit and a negative result means not selected. A link with a
// missing end never counts.
bool EndsSelected(const CDrawable& link, const CSortedPtrSet& selection) {
  CInstance* source = link.GetLinkSource();
  CInstance* destination = link.GetLinkDestination();
  return source != nullptr && destination != nullptr && selection.Find(source) >= 0 &&
         selection.Find(destination) >= 0;
}

// Writes drawable's record with its absolute position, the relative one put back after.
void WriteAtAbsolutePosition(CDataStream& stream, CDrawable& drawable) {
  // An entry becomes a direct child of the target diagram, where a position relative to its old
  // parent would mean nothing. A drawable at 10 inside a parent at 100 is therefore written at
  // 110.
  const CIntRect relative = drawable.GetRect();
  drawable.SetRect(drawable.GetAbsoluteRect());
  try {
    drawable.SerializeBinary(stream);
  } catch (...) {
    // Without this a failed write would leave the user's drawable at its absolute position inside
    // its parent.
    drawable.SetRect(relative);
    throw;
  }
  drawable.SetRect(relative);
}

}  // namespace

std::vector<CDrawable*> ClipboardEntries(const CSortedPtrSet& selection) {
  std::vector<CDrawable*> entries;
  for (CDrawable* drawable : CDiagram::OutermostSelected(selection)) {
    // Only outermost drawables get this far, so a link nested in a selected drawable is not tested
    // for its ends.
    if (drawable->GetKind() != LINK || EndsSelected(*drawable, selection))
      entries.push_back(drawable);
  }
  return entries;
}

std::string DiagramTypeDisplayName(const CDiagram& diagram) {
  const CMetaType& type = *diagram.GetMetaType();
  return type.GetPrettyName().empty() ? type.GetTypeName() : type.GetPrettyName();
}

std::string ProjectIdentity(const CInstance& instance) {
  const CLinkRecord* record = instance.GetLinkRecord();
  return record != nullptr ? record->GetGuidString() : std::string();
}

std::vector<unsigned char> WriteClipboardRecord(CDiagram& diagram,
                                                const std::vector<CDrawable*>& entries) {
  CMemFile file(kGrowBytes);
  {
    CDataStream stream;
    stream.OpenFile(&file, CArchive::store, false, kStreamBuffer);
    stream.WriteString(ProjectIdentity(diagram));
    stream.WriteInt(static_cast<std::int32_t>(entries.size()));
    IMetaModel* metaModel = diagram.GetMetaType()->GetMetaModel();
    stream.WriteString(metaModel != nullptr ? metaModel->GetName() : std::string());
    stream.WriteString(DiagramTypeDisplayName(diagram));
    for (CDrawable* drawable : entries) {
      CInstance* parent = drawable->GetParent();
      stream.WriteString(parent != nullptr ? parent->GetMetaType()->GetTypeName() : std::string());
      stream.WriteString(drawable->GetMetaType()->GetTypeName());
      WriteAtAbsolutePosition(stream, *drawable);
    }
    // The stream works on file through a pointer, so it is closed and destroyed before Detach
    // takes the bytes.
    stream.Close();
  }
  return file.Detach();
}

PasteOutcome ReadClipboardRecord(const std::vector<unsigned char>& record, CDiagram& diagram) {
  PasteOutcome outcome;
  CMemFile file;
  file.Attach(record);
  const IMetaModel* metaModel = diagram.GetMetaType()->GetMetaModel();
  const std::string ownMetaModel = metaModel != nullptr ? metaModel->GetName() : std::string();
  outcome.error = RunProjectFileWork([&] {
    CDataStream stream;
    stream.OpenFile(&file, CArchive::load, true, kStreamBuffer);
    std::string identity, recordMetaModel, recordType, parentType;
    stream.ReadString(identity);
    outcome.sameProject = identity == ProjectIdentity(diagram);
    const std::int32_t count = stream.ReadInt();
    stream.ReadString(recordMetaModel);
    stream.ReadString(recordType);
    const std::string prefix = "The objects on the clipboard can only be pasted to '" +
                               recordType + "' type diagrams";
    if (recordMetaModel != ownMetaModel) {
      // A refusal returns normally and leaves error at ERR_NONE, which is why the code after the
      // lambda tests both.
      outcome.refusal = prefix + " within '" + recordMetaModel + "' type models";
      return;
    }
    if (recordType != DiagramTypeDisplayName(diagram)) {
      outcome.refusal = prefix;
      return;
    }
    // A count of 0 is accepted and gives an empty paste; StackOnTop then has nothing to do.
    if (count < 0) throw CzARNPLError(ERR_INVALID_FILE_FORMAT);
    for (std::int32_t i = 0; i < count; ++i) {
      // Read only to move past it: the parent's type plays no part in the paste.
      stream.ReadString(parentType);
      CInstance* child = diagram.CreateChildFromArchive(stream, true);
      // Recorded before its kind is checked, so that a child of the wrong kind is also removed by
      // the cleanup below.
      outcome.pasted.push_back(child);
      if (!IsDrawableKind(child->GetKind())) throw CzARNPLError(ERR_NON_DRAWABLE_TYPE);
    }
    stream.Close();
  });
  if (outcome.error != ERR_NONE || !outcome.refusal.empty()) {
    // Nothing of a failed paste stays: the next paste would select and move it.
    for (auto it = outcome.pasted.rbegin(); it != outcome.pasted.rend(); ++it) {
      // Going backwards meets the newest child first, while it is still the tail. If the diagram
      // held A and the paste added B and C, C is unhooked and deleted, then B, and A stays.
      if (diagram.GetTail() == *it) diagram.RemoveTail();
      delete *it;
    }
    outcome.pasted.clear();
  } else {
    diagram.StackOnTop(outcome.pasted);
  }
  return outcome;
}

}  // namespace zarn
