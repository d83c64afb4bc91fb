// Definition operations on user-defined forms, standard dialog forms and reports, with the
// keywords of their kinds and the forms layer's registered handlers.
#include "model/define/MetaModelDefinitionForms.h"

#include <memory>
#include <new>
#include <string>
#include <utility>

#include "model/MetaModel.h"
#include "model/define/MetaModelDefinition.h"

namespace zarn {
namespace {

// Turns the handles and keywords given to definition operations into checked calls on two
// registered handlers, one for forms and one for reports. A handle is first matched by address
// against what the meta-model holds, and only then cast and passed on. The look-ups return null
// while their handler is unregistered, so a successful look-up also proves that the handler
// pointer can be used. New forms and reports go into the meta-model's owning lists, while items
// and bands are owned by the tree they are added to. A std::bad_alloc thrown while something is
// made comes back as an error code.
IFormDefinitions* gForms = nullptr;
IReportDefinitions* gReports = nullptr;

// Building a string_view from a null pointer is undefined, so null becomes an empty view here. The
// view borrows the caller's text and must not outlive it.
std::string_view TextOf(const char* text) { return text != nullptr ? text : ""; }

template <class Kind>
struct Keyword {
  std::string_view word;
  Kind kind;
};

// Linear search by exact, case-sensitive comparison. N is deduced from the array, so a table can
// grow without a separate count to maintain. On a miss out keeps its old value, so callers must
// test the result before using it.
template <class Kind, std::size_t N>
bool ParseKeyword(const Keyword<Kind> (&table)[N], std::string_view word, Kind& out) {
  for (const Keyword<Kind>& entry : table) {
    if (entry.word == word) {
      out = entry.kind;
      return true;
    }
  }
  return false;
}

// FORM_ITEM_WINDOW has no keyword on purpose of the parse: the word for it fails like any unknown
// one, so CreateFormItem can never be asked for a second window.
constexpr Keyword<form_item_kind_t> kFormItemKinds[] = {
    {"CANVAS", FORM_ITEM_CANVAS},     {"SHEET", FORM_ITEM_SHEET},
    {"ENTRY", FORM_ITEM_ENTRY},       {"BAR", FORM_ITEM_BAR},
    {"BUTTON", FORM_ITEM_BUTTON},     {"STATIC", FORM_ITEM_STATIC},
    {"PROGRESS", FORM_ITEM_PROGRESS}, {"LISTBOX", FORM_ITEM_LISTBOX},
    {"COMBOBOX", FORM_ITEM_COMBOBOX}, {"GRID", FORM_ITEM_GRID},
};

constexpr Keyword<standard_form_kind_t> kStandardFormKinds[] = {
    {"COLOUR", STANDARD_FORM_COLOUR}, {"FILE_OPEN", STANDARD_FORM_FILE_OPEN},
    {"FILE_SAVE", STANDARD_FORM_FILE_SAVE}, {"FONT", STANDARD_FORM_FONT},
    {"LIST", STANDARD_FORM_LIST},     {"URL", STANDARD_FORM_URL},
};

constexpr Keyword<band_kind_t> kBandKinds[] = {
    {"CONTENT", BAND_CONTENT}, {"SUMMARY", BAND_SUMMARY},
    {"HEADER", BAND_HEADER},   {"FOOTER", BAND_FOOTER},
};

constexpr Keyword<band_item_kind_t> kBandItemKinds[] = {
    {"STATIC", BAND_ITEM_STATIC}, {"DATA", BAND_ITEM_DATA},       {"CALC", BAND_ITEM_CALC},
    {"SYS", BAND_ITEM_SYS},       {"DIAGRAM", BAND_ITEM_DIAGRAM}, {"TEXTBOX", BAND_ITEM_TEXTBOX},
};

// Appends object to list, which then owns it; false when memory runs out.
bool Adopt(COwningObList& list, std::unique_ptr<CObject>& object) {
  // On failure the unique_ptr still holds the object, so the caller's scope destroys it.
  if (AddTailNoThrow(list, object.get()) == nullptr) return false;
  // Released only once the list holds the pointer; releasing earlier would leak the object if the
  // append failed.
  object.release();
  return true;
}

}  // namespace

bool ParseFormItemKind(std::string_view keyword, form_item_kind_t& out) {
  return ParseKeyword(kFormItemKinds, keyword, out);
}
bool ParseStandardFormKind(std::string_view keyword, standard_form_kind_t& out) {
  return ParseKeyword(kStandardFormKinds, keyword, out);
}
bool ParseBandKind(std::string_view keyword, band_kind_t& out) {
  return ParseKeyword(kBandKinds, keyword, out);
}
bool ParseBandItemKind(std::string_view keyword, band_item_kind_t& out) {
  return ParseKeyword(kBandItemKinds, keyword, out);
}

IFormDefinitions* FormDefinitions() { return gForms; }
IFormDefinitions* SetFormDefinitions(IFormDefinitions* handler) {
  // Hands back the previous handler, so a caller can restore it later. Nothing is deleted, because
  // the pointer is not owned.
  return std::exchange(gForms, handler);
}
IReportDefinitions* ReportDefinitions() { return gReports; }
IReportDefinitions* SetReportDefinitions(IReportDefinitions* handler) {
  return std::exchange(gReports, handler);
}

// --- Look-ups -------------------------------------------------------------------------------

void CMetaModelDefinition::FindForm(std::string_view name, CObject*& userForm,
                                    CObject*& standardForm) const {
  // Both results are cleared first, so they are null on every early return as well.
  userForm = nullptr;
  standardForm = nullptr;
  if (name.empty() || gForms == nullptr) return;
  // Returns the first form in list order whose name equals the one sought, byte for byte. GetNext
  // yields the current element and advances position in the same call.
  auto named = [&](COwningObList& list) -> CObject* {
    for (POSITION position = list.GetHeadPosition(); position != nullptr;) {
      CObject* form = list.GetNext(position);
      if (gForms->GetFormName(*form) == name) return form;
    }
    return nullptr;
  };
  userForm = named(metaModel_.GetUserForms());
  // Standard forms are searched only when no user form matched, so at most one of the two results
  // is non-null.
  if (userForm == nullptr) standardForm = named(metaModel_.GetStandardForms());
}

// Finds the user form whose item tree holds this address. The handle is passed on as a plain
// pointer and is not dereferenced here, so a stale or foreign value simply gives null. Callers
// rely on a non-null result to mean that gForms is set too.
CObject* CMetaModelDefinition::FindFormOfItem(const void* item) const {
  if (item == nullptr || gForms == nullptr) return nullptr;
  COwningObList& forms = metaModel_.GetUserForms();
  for (POSITION position = forms.GetHeadPosition(); position != nullptr;) {
    CObject* form = forms.GetNext(position);
    if (gForms->ContainsItem(*form, item)) return form;
  }
  return nullptr;
}

// Null means either that no report has the name or that no report handler is registered; the two
// cases look the same to the caller.
CObject* CMetaModelDefinition::FindReport(std::string_view name) const {
  if (name.empty() || gReports == nullptr) return nullptr;
  COwningObList& reports = metaModel_.GetReports();
  for (POSITION position = reports.GetHeadPosition(); position != nullptr;) {
    CObject* report = reports.GetNext(position);
    if (gReports->GetReportName(*report) == name) return report;
  }
  return nullptr;
}

// Returns the report whose band tree holds the band, not a parent band. As with form items, a
// non-null result also guarantees that gReports is set.
CObject* CMetaModelDefinition::FindBandOwner(const void* band) const {
  if (band == nullptr || gReports == nullptr) return nullptr;
  COwningObList& reports = metaModel_.GetReports();
  for (POSITION position = reports.GetHeadPosition(); position != nullptr;) {
    CObject* report = reports.GetNext(position);
    if (gReports->HasBand(*report, band)) return report;
  }
  return nullptr;
}

CObject* CMetaModelDefinition::FindBandItemOwner(const void* item) const {
  if (item == nullptr || gReports == nullptr) return nullptr;
  COwningObList& reports = metaModel_.GetReports();
  for (POSITION position = reports.GetHeadPosition(); position != nullptr;) {
    // Unlike FindBandOwner, this returns the band holding the item rather than the report, and
    // stops at the first report that knows the item.
    if (CObject* band = gReports->FindItemBand(*reports.GetNext(position), item)) return band;
  }
  return nullptr;
}

// --- Forms ----------------------------------------------------------------------------------

error_t CMetaModelDefinition::CreateForm(const char* name, const char* kind, CObject*& out) {
  out = nullptr;
  CObject* userForm = nullptr;
  CObject* standardForm = nullptr;
  // User forms and standard forms share one set of names, so a dialog form cannot take the name of
  // an existing user form or the reverse.
  FindForm(TextOf(name), userForm, standardForm);
  if (userForm != nullptr || standardForm != nullptr) return ERR_FORM_NAME_EXISTS;
  if (TextOf(name).empty()) return ERR_ILLEGAL_FORM_NAME;
  standard_form_kind_t standardKind{};
  // A null kind asks for a user form and skips parsing; any other text has to be a standard form
  // keyword such as FONT. An unknown word gives the same error as an empty name.
  if (kind != nullptr && !ParseStandardFormKind(kind, standardKind)) {
    return ERR_ILLEGAL_FORM_NAME;
  }
  if (gForms == nullptr) return ERR_CREATION;
  try {
    // The conversion of name to std::string may itself allocate, which is one reason why the call
    // sits inside the try block.
    std::unique_ptr<CObject> form = kind == nullptr
                                        ? gForms->CreateFormWindow(metaModel_, name)
                                        : gForms->CreateDialogForm(standardKind, name);
    COwningObList& list =
        kind == nullptr ? metaModel_.GetUserForms() : metaModel_.GetStandardForms();
    // The raw pointer is taken before Adopt, because a successful Adopt leaves form empty.
    CObject* made = form.get();
    if (made == nullptr || !Adopt(list, form)) return ERR_CREATION;
    out = made;
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
  return ERR_NONE;
}

error_t CMetaModelDefinition::CreateFormItem(void* form, const char* name, const char* kind,
                                             const char* parentName, CObject*& out) {
  out = nullptr;
  // The casts of the handle do not read it; HasForm has to accept it before it is turned into a
  // reference below.
  if (!metaModel_.HasForm(static_cast<CObject*>(form)) || gForms == nullptr) {
    return ERR_ILLEGAL_DEFINITION_FORM_ID;
  }
  CObject& window = *static_cast<CObject*>(form);
  // Without a parent name the item goes directly below the form window.
  CObject* parent = &window;
  if (!TextOf(parentName).empty()) {
    parent = gForms->FindItem(window, parentName);
    // Only the window, canvases and sheets (kinds 0 to 2) can hold items. A parent named after a
    // button, kind 6, is refused.
    if (parent == nullptr || !IsFormContainerKind(gForms->GetItemKind(*parent))) {
      return ERR_INVALID_PARENT_ITEM;
    }
  }
  if (TextOf(name).empty()) return ERR_ILLEGAL_ITEM_NAME;
  // The search starts at the window and not at the parent, so item names are unique across the
  // whole form.
  if (gForms->FindItem(window, name) != nullptr) return ERR_ITEM_NAME_EXISTS;
  // The limit also counts the whole form, nested containers included. The test runs before the
  // item is added, so a form that already has kMaxFormItems items takes no more.
  if (gForms->CountDescendants(window) >= kMaxFormItems) return ERR_MAXIMUM_ITEMS;
  form_item_kind_t itemKind{};
  if (!ParseFormItemKind(TextOf(kind), itemKind)) return ERR_ILLEGAL_TYPE_NAME;
  // A sheet fits only directly in a canvas. With no parent name, parent is the window, whose kind
  // 0 differs from FORM_ITEM_CANVAS, so SHEET is refused while ENTRY would pass.
  if (itemKind == FORM_ITEM_SHEET && gForms->GetItemKind(*parent) != FORM_ITEM_CANVAS) {
    return ERR_INVALID_PARENT_ITEM;
  }
  try {
    std::unique_ptr<CObject> item = gForms->CreateItem(metaModel_, itemKind, name);
    // AddChild takes a plain reference, so the unique_ptr stays the owner until it succeeds. On
    // false the item was not added and is destroyed on return.
    if (item == nullptr || !gForms->AddChild(*parent, *item)) return ERR_CREATION;
    // The container owns the item from here on; without the release it would be deleted twice.
    out = item.release();
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
  return ERR_NONE;
}

error_t CMetaModelDefinition::SetItemGeometry(void* item, int x, int y, int width, int height) {
  // This look-up also covers the null handler case, which is why gForms is used below without its
  // own test.
  if (FindFormOfItem(item) == nullptr) return ERR_INVALID_ITEM_ID;
  gForms->SetGeometry(*static_cast<CObject*>(item), x, y, width, height);
  return ERR_NONE;
}

error_t CMetaModelDefinition::SetFormGeometry(void* form, int x, int y, int width, int height) {
  if (!metaModel_.HasForm(static_cast<CObject*>(form)) || gForms == nullptr) {
    return ERR_ILLEGAL_DEFINITION_FORM_ID;
  }
  gForms->SetGeometry(*static_cast<CObject*>(form), x, y, width, height);
  return ERR_NONE;
}

namespace {

// Shared by ItemProperty and FormProperty, since a form window takes properties the same way as an
// item. Callers must have checked the handle and that gForms is set. A refused name or value type
// becomes ERR_INVALID_PROPERTY_VALUE, memory exhaustion ERR_CREATION.
error_t SetUserItemProperty(CObject& item, const char* name, const CScriptValue& value,
                            const CScriptValue* second) {
  try {
    return gForms->SetItemProperty(item, name, value, second) ? ERR_NONE
                                                              : ERR_INVALID_PROPERTY_VALUE;
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
}

}  // namespace

error_t CMetaModelDefinition::ItemProperty(void* item, const char* name,
                                           const CScriptValue& value,
                                           const CScriptValue* second) {
  if (FindFormOfItem(item) == nullptr) return ERR_INVALID_ITEM_ID;
  return SetUserItemProperty(*static_cast<CObject*>(item), name, value, second);
}

error_t CMetaModelDefinition::FormProperty(void* form, const char* name,
                                           const CScriptValue& value,
                                           const CScriptValue* second) {
  auto* object = static_cast<CObject*>(form);
  // The handler test comes first in both branches; without a handler every form handle ends in the
  // illegal form error at the bottom.
  if (gForms != nullptr && metaModel_.HasForm(object)) {
    return SetUserItemProperty(*object, name, value, second);
  }
  if (gForms != nullptr && metaModel_.HasStandardForm(object)) {
    try {
      // A dialog form chooses its own error code, which is passed on unchanged, whereas user forms
      // answer only true or false.
      return gForms->SetDialogFormProperty(*object, name, value, second);
    } catch (const std::bad_alloc&) {
      return ERR_CREATION;
    }
  }
  return ERR_ILLEGAL_DEFINITION_FORM_ID;
}

error_t CMetaModelDefinition::ElementType(const char* name, CMetaType*& type) const {
  type = nullptr;
  // A null name means that no element type was given and is a success with a null type. A name
  // that the meta-model does not know is an error, so callers can tell the two apart.
  if (name == nullptr) return ERR_NONE;
  type = metaModel_.FindType(name);
  return type != nullptr ? ERR_NONE : ERR_INVALID_META_NAME;
}

error_t CMetaModelDefinition::SetItemDX(void* item, const char* itemProperty,
                                        const char* objectPath, char direction,
                                        const char* collectionStep, const char* elementType) {
  if (direction != 'c' && direction != 'r' && direction != 'b') return ERR_INVALID_DIRECTION;
  if (FindFormOfItem(item) == nullptr) return ERR_INVALID_ITEM_ID;
  // The spec only borrows the script's texts for the duration of this call. Its element type
  // starts as null and is filled in by the next step.
  DataExchangeSpec spec{itemProperty, objectPath, collectionStep, nullptr};
  if (error_t error = ElementType(elementType, spec.elementType); error != ERR_NONE) {
    return error;
  }
  auto& object = *static_cast<CObject*>(item);
  try {
    // The letter c sets only the exchange to the control, r only the one back, and b both. With b
    // neither this test nor the next one excludes the call, so the handler is called twice with
    // the same spec.
    if (direction != 'r' && !gForms->SetItemExchange(object, true, spec)) return ERR_CREATION;
    if (direction != 'c' && !gForms->SetItemExchange(object, false, spec)) return ERR_CREATION;
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
  return ERR_NONE;
}

error_t CMetaModelDefinition::SetFormDX(void* form, const char* formProperty,
                                        const char* objectPath, char direction,
                                        const char* collectionStep, const char* elementType) {
  // Only standard dialog forms have an exchange of their own; the handle of a user form is refused
  // here, and its items use SetItemDX instead.
  if (!metaModel_.HasStandardForm(static_cast<CObject*>(form)) || gForms == nullptr) {
    return ERR_ILLEGAL_DEFINITION_FORM_ID;
  }
  // Here f stands for the direction to the form, where SetItemDX uses c; r and b work as they do
  // there.
  if (direction != 'f' && direction != 'r' && direction != 'b') return ERR_INVALID_DIRECTION;
  DataExchangeSpec spec{formProperty, objectPath, collectionStep, nullptr};
  if (error_t error = ElementType(elementType, spec.elementType); error != ERR_NONE) {
    return error;
  }
  auto& object = *static_cast<CObject*>(form);
  try {
    if (direction != 'r' && !gForms->SetDialogFormExchange(object, true, spec)) {
      return ERR_CREATION;
    }
    if (direction != 'f' && !gForms->SetDialogFormExchange(object, false, spec)) {
      return ERR_CREATION;
    }
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
  return ERR_NONE;
}

// --- Reports --------------------------------------------------------------------------------

error_t CMetaModelDefinition::CreateReport(const char* name, CObject*& out) {
  out = nullptr;
  // A name already in use gives the same error as a null name, unlike CreateForm, which has a
  // separate code for duplicates.
  if (name == nullptr || FindReport(name) != nullptr) return ERR_ILLEGAL_REPORT_NAME;
  if (gReports == nullptr) return ERR_CREATION;
  try {
    std::unique_ptr<CObject> report = gReports->CreateReport(name);
    CObject* made = report.get();
    // If the list cannot take the report, the unique_ptr still owns it and frees it on return.
    if (made == nullptr || !Adopt(metaModel_.GetReports(), report)) return ERR_CREATION;
    out = made;
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
  return ERR_NONE;
}

error_t CMetaModelDefinition::CreateBand(void* report, const char* kind, void* parentBand,
                                         CObject*& out) {
  out = nullptr;
  auto* owner = static_cast<CObject*>(report);
  // Find compares addresses only, so the handle is not read unless the meta-model's report list
  // contains it.
  if (gReports == nullptr || report == nullptr ||
      metaModel_.GetReports().Find(owner) == nullptr) {
    return ERR_ILLEGAL_REPORT_ID;
  }
  auto* parent = static_cast<CObject*>(parentBand);
  // HasBand must come before GetBandKind, because the short circuit keeps an unknown handle from
  // being read. The parent has to belong to this same report and be a content band.
  if (parent != nullptr &&
      (!gReports->HasBand(*owner, parent) || gReports->GetBandKind(*parent) != BAND_CONTENT)) {
    return ERR_ILLEGAL_BAND_ID;
  }
  band_kind_t bandKind{};
  if (!ParseBandKind(TextOf(kind), bandKind)) return ERR_ILLEGAL_BAND_TYPE;
  // Summaries close a content band; headers and footers belong to the report's pages.
  const bool misplaced = parent == nullptr
                             ? bandKind == BAND_SUMMARY
                             : bandKind == BAND_HEADER || bandKind == BAND_FOOTER;
  // At the top level CONTENT, HEADER and FOOTER pass; inside a content band CONTENT and SUMMARY
  // do. So FOOTER with a parent is refused, and so is SUMMARY without one.
  if (misplaced) return ERR_ILLEGAL_BAND_TYPE;
  try {
    // The report owns the new band, so out is a borrowed pointer and no unique_ptr is involved.
    out = gReports->AddBand(*owner, bandKind, parent);
  } catch (const std::bad_alloc&) {
    // Brings the exception to the same null result that AddBand gives when memory runs out, so one
    // return statement handles both.
    out = nullptr;
  }
  return out != nullptr ? ERR_NONE : ERR_CREATION;
}

error_t CMetaModelDefinition::CreateBandItem(void* band, const char* kind, CObject*& out) {
  out = nullptr;
  // Accepts a band of any report in this meta-model. Success also means that gReports can be used
  // in the rest of the method.
  if (FindBandOwner(band) == nullptr) return ERR_ILLEGAL_BAND_ID;
  auto& owner = *static_cast<CObject*>(band);
  band_item_kind_t itemKind{};
  if (!ParseBandItemKind(TextOf(kind), itemKind)) return ERR_ILLEGAL_BAND_ITEM_TYPE;
  // Aggregates are shown where a group of objects ends.
  if (itemKind == BAND_ITEM_CALC && gReports->GetBandKind(owner) != BAND_SUMMARY) {
    return ERR_ILLEGAL_BAND_ITEM_TYPE;
  }
  try {
    // The band takes the item in and out only refers to it; null or an exception both end as
    // ERR_CREATION.
    out = gReports->AddItem(owner, itemKind);
  } catch (const std::bad_alloc&) {
    out = nullptr;
  }
  return out != nullptr ? ERR_NONE : ERR_CREATION;
}

error_t CMetaModelDefinition::SetBandProperty(void* band, const char* name,
                                              const CScriptValue& value) {
  // The band must be found in some report before its handle is cast and given to the handler.
  if (FindBandOwner(band) == nullptr) return ERR_ILLEGAL_BAND_ID;
  try {
    return gReports->SetBandProperty(*static_cast<CObject*>(band), name, value)
               ? ERR_NONE
               : ERR_INVALID_PROPERTY_VALUE;
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
}

error_t CMetaModelDefinition::SetBandItemProperty(void* item, const char* name,
                                                  const CScriptValue& value) {
  // Only whether a band was found matters here; the band itself is not needed, as the handler
  // works on the item directly.
  if (FindBandItemOwner(item) == nullptr) return ERR_INVALID_ITEM_ID;
  try {
    return gReports->SetBandItemProperty(*static_cast<CObject*>(item), name, value)
               ? ERR_NONE
               : ERR_INVALID_PROPERTY_VALUE;
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
}

}  // namespace zarn
