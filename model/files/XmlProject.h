// The XML form of a whole project: the file layout around the root instance's element, the
// export through a save dialog into a file that is replaced whole, and the import in two
// steps (the header through an open dialog, then the root element into a new root).
#pragma once

#include <string>

#include "base/zARNPLError.h"

namespace zarn {

class CFile;
class CInstance;
class CLinkRecord;
class CXmlStream;

// The root element of the file.
inline constexpr const char* kXmlProjectElement = "zarn_tandrel";
// What the export's dialog offers and the import's dialog reads.
inline constexpr const char* kXmlExportFilter = "xml File (*.xml)|*.xml||";
inline constexpr const char* kXmlImportFilter = "xml Files (*.xml)|*.xml||";
inline constexpr const char* kXmlImportFailureText = "Unable to import project";
// The dialogs are titled with the commands that open them, not as any save or open.
inline constexpr const char* kXmlExportTitle = "Export Project";
inline constexpr const char* kXmlImportTitle = "Import Project";

// --- Export

// The declaration, the header element with the version triple and root's meta-model, and
// root's element. The stream's exceptions and the records' CzARNPLError pass through.
void WriteProjectXml(CInstance& root, CXmlStream& stream);
// The same for the record's root document; nothing without one.
void WriteProjectXml(CLinkRecord& record, CXmlStream& stream);
// Writes root's project to path so that a failure leaves an existing file whole: 38 when it
// cannot be created, else a CzARNPLError's code, 1 for memory, 105 for file failures. Never
// throws.
error_t WriteProjectXmlFile(CInstance& root, const std::string& path);
// The save dialog (the root's name without ".zarn" proposed), then, under the wait cursor,
// WriteProjectXmlFile. 0 when the dialog is cancelled; 86 for a record without document.
error_t ExportProjectXml(CLinkRecord& record);

// --- Import

// Checks the header, leaving the stream before the root element: 0; 106 for a first tag that
// is no "?xml" declaration of version 1.0, no "zarn_tandrel" element after it, or no
// meta_model in it; 92 for a meta-model name that is no plain folder name; 1 or 105 for
// memory or file failures. Never throws.
error_t ReadProjectXmlHeader(CXmlStream& stream, std::string& metaModelName);
// Opens stream for reading on file (open already) and checks the header; on a failure both
// are closed. ReadProjectXmlHeader's numbers.
error_t OpenProjectXml(CFile& file, CXmlStream& stream, std::string& metaModelName);
// The open dialog, then file opened for reading (deny write) and OpenProjectXml. False when
// cancelled or failed; failures are shown with "Unable to import project" (130 when the file
// cannot be opened). On success the stream stays open before the root element.
bool ImportProjectXmlHeader(CFile& file, CXmlStream& stream, std::string& metaModelName);

// Reads the root element, whose type must be root's, into root, under the wait cursor: 0; a
// CzARNPLError's code (shown in the script error box): 106 for damaged or cut-off data, 185
// and 85 from the children; 1 for memory, 105 for file failures. Never throws. BLOB paths read
// are opened later only beside a project file that a CBlobFolderScope names for the stream.
error_t ReadProjectXmlRoot(CXmlStream& stream, CInstance& root);
// The same into the record's root document; 86 without one.
error_t ReadProjectXmlRoot(CXmlStream& stream, CLinkRecord& record);

}  // namespace zarn
