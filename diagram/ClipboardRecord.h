// The diagram clipboard record: the project's identity, the meta-model and diagram type it came
// from, and the copied drawables in their binary forms at absolute positions. The record is
// outside input when read: only drawable types of the diagram's meta-model are pasted, and a
// paste that fails part-way leaves the diagram as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/zARNPLError.h"

namespace zarn {

class CDiagram;
class CDrawable;
class CInstance;
class CSortedPtrSet;

// The caption of the boxes that refuse a paste.
inline constexpr const char* kPasteAbortedCaption = "Paste aborted";

// The selected drawables a copy writes: from the end of the selection, those not inside another
// selected drawable, a link only when both its ends are selected.
std::vector<CDrawable*> ClipboardEntries(const CSortedPtrSet& selection);

// The type's PrettyName when set, else its name.
std::string DiagramTypeDisplayName(const CDiagram& diagram);
// The text form of the GUID of the link record of the project that holds instance; empty when
// it has none.
std::string ProjectIdentity(const CInstance& instance);

// The record of entries (ClipboardEntries) of diagram. Raises what an instance's binary form
// raises; the drawables are left as they were.
std::vector<unsigned char> WriteClipboardRecord(CDiagram& diagram,
                                                const std::vector<CDrawable*>& entries);

struct PasteOutcome {
  // A box text that refuses the paste (caption kPasteAbortedCaption); the diagram unchanged.
  std::string refusal;
  // An error reading the record (the script error box's); the diagram unchanged.
  error_t error = ERR_NONE;
  // The record came from the project that holds the diagram.
  bool sameProject = false;
  // The entries read, direct children of the diagram, their old oids still set.
  std::vector<CInstance*> pasted;
};

// Reads a record into diagram, all or nothing: a refusal or an error removes whatever it had
// created. Entries whose type is no drawable type of the diagram's meta-model give 94. The
// entries read lie in front of everything the diagram held, in the order they were copied in.
PasteOutcome ReadClipboardRecord(const std::vector<unsigned char>& record, CDiagram& diagram);

}  // namespace zarn
