// What the definition operations need of user-defined forms, standard dialog forms and reports,
// whose classes live in the forms layer: the keywords scripts name their kinds by, and one
// handler interface per family that the forms layer registers at start-up.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/zARNPLError.h"
#include "platform/Object.h"
#include "script/ScriptValue.h"

namespace zarn {

class CMetaModel;
class CMetaType;

// The kinds of form items. The form window is made by create_form, the others by
// create_form_item; 0 to 2 hold other items, the rest are leaves.
enum form_item_kind_t : int {
  FORM_ITEM_WINDOW = 0,
  FORM_ITEM_CANVAS = 1,
  FORM_ITEM_SHEET = 2,
  FORM_ITEM_ENTRY = 4,
  FORM_ITEM_BAR = 5,
  FORM_ITEM_BUTTON = 6,
  FORM_ITEM_STATIC = 7,
  FORM_ITEM_PROGRESS = 8,
  FORM_ITEM_LISTBOX = 9,
  FORM_ITEM_COMBOBOX = 10,
  FORM_ITEM_GRID = 11,
};
constexpr bool IsFormContainerKind(int kind) { return kind >= 0 && kind <= FORM_ITEM_SHEET; }
// "CANVAS" ... "GRID", byte for byte; false, out untouched, for any other word.
bool ParseFormItemKind(std::string_view keyword, form_item_kind_t& out);

// The kinds of standard dialog forms, by the kind word of create_form.
enum standard_form_kind_t : int {
  STANDARD_FORM_COLOUR,
  STANDARD_FORM_FILE_OPEN,
  STANDARD_FORM_FILE_SAVE,
  STANDARD_FORM_FONT,
  STANDARD_FORM_LIST,
  STANDARD_FORM_URL,
};
bool ParseStandardFormKind(std::string_view keyword, standard_form_kind_t& out);

enum band_kind_t : int { BAND_SUMMARY = 0, BAND_HEADER = 1, BAND_FOOTER = 2, BAND_CONTENT = 3 };
bool ParseBandKind(std::string_view keyword, band_kind_t& out);

enum band_item_kind_t : int {
  BAND_ITEM_STATIC = 0,
  BAND_ITEM_DATA = 1,
  BAND_ITEM_CALC = 2,
  BAND_ITEM_SYS = 3,
  BAND_ITEM_DIAGRAM = 5,
  BAND_ITEM_TEXTBOX = 6,
};
bool ParseBandItemKind(std::string_view keyword, band_item_kind_t& out);

// One direction of a data exchange as set_item_DX and set_form_DX give it. The texts are the
// script's, valid for the call only: whoever keeps them copies them.
struct DataExchangeSpec {
  const char* property;        // the item's or the form's property
  const char* objectPath;      // a property path of the repository object
  const char* collectionStep;  // null when none
  CMetaType* elementType;      // null when none
};

// The forms layer's side of the form definition operations. Forms and items are the layer's
// objects, held by the meta-model as CObjects. Handles that scripts pass are compared by
// address against what a tree holds and never read before they are found there.
class IFormDefinitions {
 public:
  virtual ~IFormDefinitions() = default;

  // --- Forms. Making one may throw std::bad_alloc.
  virtual std::unique_ptr<CObject> CreateFormWindow(CMetaModel& owner,
                                                    const std::string& name) = 0;
  virtual std::unique_ptr<CObject> CreateDialogForm(standard_form_kind_t kind,
                                                    const std::string& name) = 0;
  // The name of a user form or a standard dialog form.
  virtual const std::string& GetFormName(const CObject& form) const = 0;
  // The design box of a user form, in screen pixels; all 0 when the form was given none.
  virtual void GetDesignBox(const CObject& form, int& left, int& top, int& right,
                            int& bottom) const = 0;

  // --- The item tree below a user form or container
  // The item of that name, depth first in list order; null when none.
  virtual CObject* FindItem(const CObject& container, std::string_view name) const = 0;
  // Whether item lies anywhere below container.
  virtual bool ContainsItem(const CObject& container, const void* item) const = 0;
  // Every leaf below counts 1, every container 1 plus its own count.
  virtual int CountDescendants(const CObject& container) const = 0;
  virtual form_item_kind_t GetItemKind(const CObject& item) const = 0;
  // A new item of a kind other than the window. May throw std::bad_alloc.
  virtual std::unique_ptr<CObject> CreateItem(CMetaModel& owner, form_item_kind_t kind,
                                              const std::string& name) = 0;
  // Appends item, which container then owns; false, nothing added, when memory runs out.
  virtual bool AddChild(CObject& container, CObject& item) = 0;

  // --- Design-time settings of an item (the form window is one too)
  virtual void SetGeometry(CObject& item, int x, int y, int width, int height) = 0;
  // False when the item takes no such property or no value of that type. May throw
  // std::bad_alloc.
  virtual bool SetItemProperty(CObject& item, const char* name, const CScriptValue& value,
                               const CScriptValue* second) = 0;
  // Replaces the exchange from the object to the control (toControl) or back; false when
  // memory runs out.
  virtual bool SetItemExchange(CObject& item, bool toControl, const DataExchangeSpec& spec) = 0;

  // --- Standard dialog forms
  // The form's own answer: 0, 177 or 179.
  virtual error_t SetDialogFormProperty(CObject& form, const char* name,
                                        const CScriptValue& value,
                                        const CScriptValue* second) = 0;
  virtual bool SetDialogFormExchange(CObject& form, bool toForm,
                                     const DataExchangeSpec& spec) = 0;
};

// The forms layer's side of the report definition operations.
class IReportDefinitions {
 public:
  virtual ~IReportDefinitions() = default;

  // May throw std::bad_alloc.
  virtual std::unique_ptr<CObject> CreateReport(const std::string& name) = 0;
  virtual const std::string& GetReportName(const CObject& report) const = 0;
  // Whether band lies anywhere in the report's band tree.
  virtual bool HasBand(const CObject& report, const void* band) const = 0;
  // The band of the report that holds item; null when none.
  virtual CObject* FindItemBand(const CObject& report, const void* item) const = 0;
  virtual band_kind_t GetBandKind(const CObject& band) const = 0;
  // Appended to parent's child bands, or to the report's top bands without one; owned by the
  // report; null when memory runs out.
  virtual CObject* AddBand(CObject& report, band_kind_t kind, CObject* parent) = 0;
  virtual CObject* AddItem(CObject& band, band_item_kind_t kind) = 0;
  // False for a name or value type the band or item does not take. May throw std::bad_alloc.
  virtual bool SetBandProperty(CObject& band, const char* name, const CScriptValue& value) = 0;
  virtual bool SetBandItemProperty(CObject& item, const char* name,
                                   const CScriptValue& value) = 0;
};

// The registered handlers (not owned), or null: until the forms layer registers them, every
// operation that would make a form or a report returns 85.
IFormDefinitions* FormDefinitions();
IFormDefinitions* SetFormDefinitions(IFormDefinitions* handler);
IReportDefinitions* ReportDefinitions();
IReportDefinitions* SetReportDefinitions(IReportDefinitions* handler);

}  // namespace zarn
