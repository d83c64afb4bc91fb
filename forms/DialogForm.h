// Standard dialog forms: named wrappers a meta-model defines around a common dialog (colour,
// font, file open, file save, URL entry, list selection). A form keeps its design-time
// settings and data exchange; Show runs its dialog for an object, with the exchange and the
// OnCreate and OnOk handlers reading and writing the running dialog through Property.
#pragma once

#include <memory>
#include <string>

#include "base/zARNPLError.h"
#include "forms/FormItem.h"
#include "forms/StandardDialogs.h"
#include "model/define/MetaModelDefinitionForms.h"
#include "platform/Object.h"

namespace zarn {

class CInstance;
class CMetaType;
class CNavQuery;
class CScriptValue;
class IFormDocument;

class CDialogForm : public CObject {
 public:
  static constexpr const char* kToFormFailure = CFormItem::kToFormFailure;
  static constexpr const char* kToRepositoryFailure = CFormItem::kToRepositoryFailure;

  explicit CDialogForm(std::string name);
  ~CDialogForm() override;
  CDialogForm(const CDialogForm&) = delete;
  CDialogForm& operator=(const CDialogForm&) = delete;

  const std::string& GetName() const { return name_; }
  // The dialog while Show runs; null otherwise.
  CStandardDialog* GetRunningDialog() const { return runningDialog_; }

  // Replace one direction of the exchange, as a form item's do; false when memory runs out.
  bool SetToFormDX(const char* formProperty, const char* objectPath, const char* collectionStep,
                   CMetaType* elementType);
  bool SetToRepositoryDX(const char* formProperty, const char* objectPath,
                         const char* collectionStep, CMetaType* elementType);
  void FreeDX(bool toForm, bool toRepository);
  // One direction of the exchange between object and dialog through Property; 0 without that
  // direction's specification, else the first error.
  error_t ExchangeData(CStandardDialog* dialog, CInstance* object, bool toForm);

  void FireOnCreate(CInstance* object);
  void FireOnOk(CInstance* object);
  // Runs text as an event script of object's meta-model, with `root` this form.
  void RunHandler(CInstance* object, const std::string& text);

  // A design-time setting (dialog null) or the running dialog's state: 0, 177 for a name
  // not taken here or a misplaced call, 179 for a value of the wrong type.
  virtual error_t Property(const char* name, CScriptValue& value, const CScriptValue* value2,
                           CStandardDialog* dialog, bool set);
  // Runs the dialog for object; at once when this form's dialog already runs.
  virtual void Show(CInstance* object);

 protected:
  // The kind's dialog, started from the form's settings. May throw std::bad_alloc.
  virtual std::unique_ptr<CStandardDialog> MakeDialog() = 0;
  void SetRunningDialog(CStandardDialog* dialog) { runningDialog_ = dialog; }

 private:
  error_t ExchangeToForm(IFormDocument& document, CStandardDialog& dialog, CInstance& object);
  error_t ExchangeToRepository(IFormDocument& document, CStandardDialog& dialog,
                               CInstance& object);
  // Whether object is still a live instance after the dialog's loop.
  static bool StillLive(CInstance* object);

  CStandardDialog* runningDialog_ = nullptr;
  std::string name_;
  CDataExchange toForm_;
  CDataExchange toRepository_;
  std::string onCreate_;
  std::string onOk_;
};

class CColourDialogForm final : public CDialogForm {
 public:
  using CDialogForm::CDialogForm;
  error_t Property(const char* name, CScriptValue& value, const CScriptValue* value2,
                   CStandardDialog* dialog, bool set) override;

 protected:
  std::unique_ptr<CStandardDialog> MakeDialog() override;

 private:
  COLORREF colour_ = 0;
};

class CFontDialogForm final : public CDialogForm {
 public:
  enum : int { kItalic = 1, kUnderline = 2, kStrikeOut = 4, kBold = 8 };
  static constexpr const char* kDefaultFace = "Arial";

  using CDialogForm::CDialogForm;
  error_t Property(const char* name, CScriptValue& value, const CScriptValue* value2,
                   CStandardDialog* dialog, bool set) override;
  // The font the dialog starts with: the height from the screen's pixels per inch.
  LOGFONT StartingFont() const;

 protected:
  std::unique_ptr<CStandardDialog> MakeDialog() override;

 private:
  int style_ = 0;
  int size_ = 12;
  std::string face_ = kDefaultFace;
  COLORREF colour_ = 0;
};

// FILE_OPEN and (CFileSaveDialogForm) FILE_SAVE.
class CFileOpenDialogForm : public CDialogForm {
 public:
  static constexpr const char* kDefaultFilter = "All Files (*.*)|*.*||";

  using CDialogForm::CDialogForm;
  error_t Property(const char* name, CScriptValue& value, const CScriptValue* value2,
                   CStandardDialog* dialog, bool set) override;

 protected:
  std::unique_ptr<CStandardDialog> MakeDialog() override;

  std::string filter_ = kDefaultFilter;
  std::string defaultExtension_;
  std::string fileName_;
};

class CFileSaveDialogForm final : public CFileOpenDialogForm {
 public:
  static constexpr const char* kFolderModeFileName = "dummy";

  using CFileOpenDialogForm::CFileOpenDialogForm;
  error_t Property(const char* name, CScriptValue& value, const CScriptValue* value2,
                   CStandardDialog* dialog, bool set) override;

 protected:
  std::unique_ptr<CStandardDialog> MakeDialog() override;

 private:
  unsigned char dirOnly_ = 0;
};

class CUrlDialogForm final : public CDialogForm {
 public:
  using CDialogForm::CDialogForm;
  error_t Property(const char* name, CScriptValue& value, const CScriptValue* value2,
                   CStandardDialog* dialog, bool set) override;

 protected:
  std::unique_ptr<CStandardDialog> MakeDialog() override;
};

// LIST: a choice among the results of a navigation query.
class CListDialogForm final : public CDialogForm {
 public:
  static constexpr const char* kDefaultTitle = "Make Your Selection";
  static constexpr const char* kFillFailure = "Data eXchange to List Dialogue failed";
  static constexpr const char* kSelectionFormName = "List";

  // An empty title is the default one.
  explicit CListDialogForm(std::string name, const std::string& title = {});
  error_t Property(const char* name, CScriptValue& value, const CScriptValue* value2,
                   CStandardDialog* dialog, bool set) override;
  // The listing dialog without a query: an empty list, no exchange, no handler.
  void Show(CInstance* object) override;

  const std::string& GetTitle() const { return title_; }
  // The user's choice among query's results (taken through document); null when the user
  // chose none, the chosen instance went meanwhile, or a selection already runs.
  CInstance* RunSelection(IFormDocument& document, CNavQuery* query);
  // The dialog's rows: its title and one row per result, while a selection runs.
  void FillList(CListingDialog& dialog);
  // The listing dialog's OK: the instance of the row chosen.
  void SetResult(CInstance* result) { result_ = result; }

 protected:
  std::unique_ptr<CStandardDialog> MakeDialog() override;

 private:
  // Runs the listing dialog, recorded as the running one.
  void RunListing();

  std::string title_;
  IFormDocument* document_ = nullptr;
  CInstance* object_ = nullptr;
  CNavQuery* query_ = nullptr;
  CInstance* result_ = nullptr;
};

// A new standard dialog form of the kind. May throw std::bad_alloc.
std::unique_ptr<CDialogForm> CreateDialogForm(standard_form_kind_t kind, const std::string& name);
// The standard dialog form at form; null for any other object.
CDialogForm* AsDialogForm(CObject* form);

// What the document calls for a standard dialog form that FindForm found: show_form runs it
// for object; set/get_form_property reach its running dialog (123 while it runs none, as for
// an object that is no standard form), else the form's Property.
void ShowDialogForm(CObject& form, CInstance* object);
error_t AccessDialogFormProperty(CObject& form, const char* name, CScriptValue& value,
                                 const CScriptValue* extra, bool set);

}  // namespace zarn
