// The XML project file: writing the layout around the root element, exporting through the
// save dialog, checking the header of a file to import and reading its root element.
#include "model/files/XmlProject.h"

#include <new>
#include <stdexcept>

#include "base/XmlStream.h"
#include "model/Instance.h"
#include "model/InstanceSeams.h"
#include "model/InstanceXml.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/files/LinkRecord.h"
#include "model/files/ProjectFile.h"
#include "platform/File.h"
#include "platform/Format.h"
#include "platform/OpenFileDialog.h"
#include "platform/SaveFileDialog.h"

namespace zarn {
namespace {

constexpr const char* kXmlExtension = "xml";
constexpr std::string_view kProjectSuffix = ".zarn";

// The name a project file gave its root, as the proposed name of the XML file.
std::string WithoutProjectSuffix(const std::string& name) {
  // The size test comes first because the subtraction is unsigned and would wrap for a name
  // shorter than the suffix. "plan.zarn" has 9 characters, so the compare starts at 4 and "plan"
  // is returned; "plan.ZARN" stays as it is, since case counts.
  if (name.size() >= kProjectSuffix.size() &&
      name.compare(name.size() - kProjectSuffix.size(), kProjectSuffix.size(), kProjectSuffix) ==
          0) {
    return name.substr(0, name.size() - kProjectSuffix.size());
  }
  return name;
}

// Attributes up to the end of the open tag; each name and value goes to take.
template <class Take>
void ReadAttributesOfTag(CXmlStream& stream, Take&& take) {
  std::string name, value;
  // An empty name marks the end of the tag's attributes. A take that throws leaves the loop at
  // once, with the stream still inside the tag.
  for (;;) {
    stream.ReadAttribute(name, value);
    if (name.empty()) return;
    take(name, value);
  }
}

// Assigns metaModelName only after the last check, so a throw on the way leaves the caller's
// string as it was.
void ReadHeader(CXmlStream& stream, std::string& metaModelName) {
  std::string tag;
  stream.ReadTag(tag);
  if (tag != "?xml") throw CzARNPLError(ERR_INVALID_XML);
  // To the end of the declaration: what follows the version ("?") is no attribute of use.
  ReadAttributesOfTag(stream, [](const std::string& name, const std::string& value) {
    if (name == "version" && value != "1.0") throw CzARNPLError(ERR_INVALID_XML);
  });
  stream.ReadTag(tag);
  if (tag != kXmlProjectElement) throw CzARNPLError(ERR_INVALID_XML);
  std::string name;
  // Attributes other than meta_model, the version triple and mm_ver among them, are read past and
  // have no effect on the result.
  ReadAttributesOfTag(stream, [&](const std::string& attribute, const std::string& value) {
    if (attribute == "meta_model") name = XmlUnescape(value);
  });
  if (name.empty()) throw CzARNPLError(ERR_INVALID_XML);
  // The name picks the folder whose scripts run when the project is made.
  if (!IsValidMetaModelName(name)) throw CzARNPLError(ERR_MISSING_META_MODEL);
  metaModelName = std::move(name);
}

void ReadRootElement(CXmlStream& stream, CInstance& root) {
  std::string tag, name, value;
  stream.ReadTag(tag);
  if (tag != "child") throw CzARNPLError(ERR_INVALID_XML);
  // Just one attribute is read here, so metatype must come first in the tag, where WriteProjectXml
  // puts it. The rest of the open tag is left to SerializeXml.
  stream.ReadAttribute(name, value);
  if (name != "metatype" || !StrEqual(XmlUnescape(value), root.GetMetaType()->GetTypeName()))
    throw CzARNPLError(ERR_INVALID_XML);
  CXmlOidScope oids(stream);
  root.SerializeXml(stream);
  // A file cut off inside the root element is no project, though every child read was whole.
  stream.ReadTag(tag);
  if (tag != "/child") throw CzARNPLError(ERR_INVALID_XML);
}

// The stream goes before the file it reads from, and swallowing its exception makes sure that
// Abort is still reached.
void CloseQuietly(CXmlStream& stream, CFile& file) {
  try {
    stream.Close();
  } catch (...) {  // nothing was written, so nothing can be lost
  }
  file.Abort();
}

}  // namespace

// --- Export ----------------------------------------------------------------------------------

void WriteProjectXml(CInstance& root, CXmlStream& stream) {
  IMetaModel* metaModel = root.GetMetaType()->GetMetaModel();
  // Null when the type has no meta-model or one of another class; mm_ver is then written as 0.
  const auto* loaded = dynamic_cast<const CMetaModel*>(metaModel);
  stream.WriteString("<?xml version = \"1.0\"?>\n");
  stream.WriteString(Format("<%s release=\"%i\" major=\"%i\" minor=\"%i\" ", kXmlProjectElement,
                            kProjectFileRelease, kProjectFileMajor, kProjectFileMinor));
  // The escaped name is joined on outside Format, so a percent sign in it is not taken for a
  // conversion. ReadHeader undoes the escaping.
  stream.WriteString("meta_model=\"" + XmlEscapeString(metaModel ? metaModel->GetName() : "") +
                     Format("\" mm_ver=\"%i\">\n", loaded ? loaded->GetVersion() : 0));
  stream.Indent();
  stream.WriteIndent();
  // The open tag is left without its closing bracket, because SerializeXml carries on inside it;
  // the end tag is written here again, as ReadRootElement expects.
  stream.WriteString("<child metatype=\"" + XmlEscapeString(root.GetMetaType()->GetTypeName()) +
                     "\"");
  root.SerializeXml(stream);
  stream.WriteIndent();
  stream.WriteString("</child>\n");
  stream.Outdent();
  stream.WriteString(Format("</%s>\n", kXmlProjectElement));
}

void WriteProjectXml(CLinkRecord& record, CXmlStream& stream) {
  if (CInstance* root = record.GetTargetDocument()) WriteProjectXml(*root, stream);
}

error_t WriteProjectXmlFile(CInstance& root, const std::string& path) {
  return ReplaceFile(path, [&root](CFile& file) {
    CXmlStream stream;
    const error_t opened = stream.Open(&file, CArchive::store);
    // ReplaceFile learns of a failure in this function only through an exception, so the returned
    // number is thrown and comes back as the result.
    if (opened != ERR_NONE) throw CzARNPLError(opened);
    WriteProjectXml(root, stream);
    // Closing belongs inside the write: if it throws, the old file is still in place.
    stream.Close();
  });
}

error_t ExportProjectXml(CLinkRecord& record) {
  CInstance* root = record.GetTargetDocument();
  if (root == nullptr) return ERR_ILLEGAL_INSTANCE;
  SaveFileRequest request;
  request.defaultExtension = kXmlExtension;
  request.fileName = WithoutProjectSuffix(root->GetName());
  request.filter = kXmlExportFilter;
  request.title = kXmlExportTitle;
  request.overwritePrompt = true;
  std::string path;
  // Cancelling gives the same 0 as a finished export, so the result alone does not tell a caller
  // that a file was written.
  if (!SaveFileDialog().Run(request, path)) return ERR_NONE;
  // Set up only after the dialog has closed, so it spans the writing and ends on return.
  CWaitCursorScope wait;
  return WriteProjectXmlFile(*root, path);
}

// --- Import ----------------------------------------------------------------------------------

error_t ReadProjectXmlHeader(CXmlStream& stream, std::string& metaModelName) {
  metaModelName.clear();
  return RunProjectFileWork([&] { ReadHeader(stream, metaModelName); });
}

error_t OpenProjectXml(CFile& file, CXmlStream& stream, std::string& metaModelName) {
  metaModelName.clear();
  error_t result = RunProjectFileWork([&] {
    const error_t opened = stream.Open(&file, CArchive::load);
    if (opened != ERR_NONE) throw CzARNPLError(opened);
  });
  if (result == ERR_NONE) result = ReadProjectXmlHeader(stream, metaModelName);
  // Covers a failed open as well as a refused header. On success both stay open, and file must
  // outlive the reading of the root element that follows.
  if (result != ERR_NONE) CloseQuietly(stream, file);
  return result;
}

bool ImportProjectXmlHeader(CFile& file, CXmlStream& stream, std::string& metaModelName) {
  metaModelName.clear();
  OpenFileRequest request;
  request.defaultExtension = kXmlExtension;
  request.filter = kXmlImportFilter;
  request.title = kXmlImportTitle;
  std::string path;
  if (!OpenFileDialog().Run(request, path)) return false;
  // The file belongs to the caller because the stream goes on reading from it after this function
  // returns.
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
    ShowErrorWithMessage(ERR_FILE_NOT_FOUND, kXmlImportFailureText);
    return false;
  }
  const error_t result = OpenProjectXml(file, stream, metaModelName);
  if (result == ERR_NONE) return true;
  ShowErrorWithMessage(result, kXmlImportFailureText);
  return false;
}

error_t ReadProjectXmlRoot(CXmlStream& stream, CInstance& root) {
  CWaitCursorScope wait;
  return RunProjectFileWork([&] {
    try {
      ReadRootElement(stream, root);
    } catch (const CzARNPLError& error) {
      // Reported here, while the error object still exists; the rethrow then lets
      // RunProjectFileWork turn it into its code. Exhausted memory and file exceptions bypass this
      // handler and are only returned as numbers.
      error.ReportError();
      throw;
    }
  });
}

error_t ReadProjectXmlRoot(CXmlStream& stream, CLinkRecord& record) {
  CInstance* root = record.GetTargetDocument();
  // Tested before the other overload runs, so the stream has not been read when 86 is returned.
  if (root == nullptr) return ERR_ILLEGAL_INSTANCE;
  return ReadProjectXmlRoot(stream, *root);
}

}  // namespace zarn
