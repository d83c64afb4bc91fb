// The document's reports: printed and previewed through the main window's report view, or
// written as HTML.
#include "app/zARNWin32Doc.h"

#include "forms/Report.h"
#include "model/Instance.h"
#include "model/MetaModel.h"
#include "model/MetaType.h"
#include "model/define/MetaModelDefinition.h"

namespace zarn {

// Finds a report by name in the metamodel of an instance's type, then hands it with the instance
// to the report window or to the HTML export. Both operations start with FindInstanceReport, and
// out is non-null exactly when it returns ERR_NONE.
error_t CzARNWin32Doc::FindInstanceReport(CInstance* instance, const char* reportName,
                                          CReport*& out) {
  out = nullptr;
  // Whatever reason the validation gives, the caller sees ERR_ILLEGAL_INSTANCE.
  if (ValidateInstance(store_, instance, 255) != ERR_NONE) return ERR_ILLEGAL_INSTANCE;
  auto* metaModel = dynamic_cast<CMetaModel*>(instance->GetMetaType()->GetMetaModel());
  if (metaModel == nullptr || reportName == nullptr) return ERR_ILLEGAL_REPORT_ID;
  out = dynamic_cast<CReport*>(CMetaModelDefinition(*metaModel).FindReport(reportName));
  return out != nullptr ? ERR_NONE : ERR_ILLEGAL_REPORT_ID;
}

error_t CzARNWin32Doc::PrintReport(CInstance* instance, const char* reportName, bool preview) {
  CReport* report = nullptr;
  if (const error_t error = FindInstanceReport(instance, reportName, report); error != ERR_NONE)
    return error;
  // Without a report window nothing is printed and the answer is still ERR_NONE: errors come only
  // from finding the report.
  if (IReportWindow* window = ReportWindow()) window->PrintReport(*report, *instance, preview);
  return ERR_NONE;
}

error_t CzARNWin32Doc::GenerateHtml(CInstance* instance, const char* reportName,
                                    const std::string& path) {
  CReport* report = nullptr;
  if (const error_t error = FindInstanceReport(instance, reportName, report); error != ERR_NONE)
    return error;
  return report->ExportHtml(instance, path);
}

}  // namespace zarn
