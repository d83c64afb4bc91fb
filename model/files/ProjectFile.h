// The binary project file: its header (magic, version triple, reserved word, meta-model name
// and version) and the writer of a whole project; the error numbers of failed file work.
#pragma once

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/zARNPLError.h"
#include "model/OidIndex.h"
#include "platform/Exceptions.h"

namespace zarn {

class CDataStream;
class CFile;
class CInstance;

inline constexpr char kProjectFileMagic[4] = {'z', 'A', 'R', 'N'};
// The version triple written; files of a later triple are refused.
inline constexpr int kProjectFileRelease = 1;
inline constexpr int kProjectFileMajor = 1;
inline constexpr int kProjectFileMinor = 1;
inline constexpr const char* kProjectFileExtension = "zarn";
// The archive buffer of project files.
inline constexpr int kProjectFileBufferSize = 4096;

// Writes the header for root's meta-model, then root's instance record. The stream's
// exceptions and the records' CzARNPLError pass through.
void WriteProject(CInstance& root, CDataStream& stream);

// Reads the header up to the root's record and keeps the file's triple in the stream: 0, 131
// for a wrong magic, 132 for a later triple, a CzARNPLError's code, 1 when memory runs out,
// 105 for a file or archive failure. The name comes back empty and the version 0 unless read.
// Never throws.
error_t ReadProjectHeader(CDataStream& stream, std::string& metaModelName,
                          int& metaModelVersion);

// Reads a whole project file from file into root (of the root type the caller chose): the
// header, then root's record, with BLOBs allowed beside the file when it has a path.
// ReadProjectHeader's numbers; the record's are those of RunProjectFileWork. Never throws.
error_t ReadProject(CFile& file, CInstance& root);
// The same for the bytes of the project file at projectFilePath (none when empty), wherever
// file holds them.
error_t ReadProject(CFile& file, CInstance& root, const std::string& projectFilePath);
// ReadProject(file, root), also giving the tree's instances with their oids in the walk order
// of a resolution pass (each instance before its children, children in order), which the
// check for repeated oids makes anyway; empty unless the read succeeds.
error_t ReadProject(CFile& file, CInstance& root, std::vector<COidIndex::Entry>& walkOrder);

// Runs work and turns what it throws into the file operations' error numbers: a CzARNPLError's
// code, 1 for exhausted memory, 105 for file, archive or other library failures.
template <class Work>
error_t RunProjectFileWork(Work&& work) noexcept {
  try {
    work();
    return ERR_NONE;
  } catch (const CzARNPLError& error) {
    return error.code;
  } catch (const std::bad_alloc&) {
    return ERR_MEMORY;
  } catch (const CException&) {
    return ERR_FILE;
  } catch (const std::exception&) {
    // Damaged data must end as an error of the system, whatever the library raised.
    return ERR_FILE;
  }
}

// Replaces the file at path (links followed) with what write puts into the file it is given,
// through CFileReplacement: a failure of write leaves the old file whole. 38 when the target
// is no plain file or can be neither written nor created, else RunProjectFileWork's numbers
// for write and for putting the bytes in place (105 when that fails).
error_t ReplaceFile(const std::string& path, const std::function<void(CFile&)>& write);

}  // namespace zarn
