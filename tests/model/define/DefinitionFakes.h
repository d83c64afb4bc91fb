// Stand-ins for the layers that build forms, reports, shapes, images and drawable types, for
// the definition operations' tests: small trees that keep what they are told, registered for
// one test at a time, and drawable and link type classes that record their settings.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/MetaModelRegistry.h"
#include "model/MetaType.h"
#include "model/define/MetaModelDefinitionForms.h"
#include "model/define/MetaModelDefinitionLinks.h"
#include "model/define/MetaModelDefinitionShapes.h"

namespace zarn::testing {

// --- Forms ----------------------------------------------------------------------------------

struct FakeExchange {
  // Tells a recorded exchange from an untouched one; recording sets it and nothing here clears it.
  bool set = false;
  std::string property;
  std::string path;
  std::string step;  // "(none)" when not given
  // Borrowed from the exchange spec; null when the spec has no element type.
  CMetaType* elementType = nullptr;
};

// One class for both the form window and the items in it, told apart by kind. A form owns its
// whole tree, so deleting the form invalidates every item handle below it.
struct FakeFormItem : CObject {
  FakeFormItem(std::string itemName, form_item_kind_t itemKind)
      : name(std::move(itemName)), kind(itemKind) {}
  std::string name;
  form_item_kind_t kind;
  // Owned through unique_ptr, so the addresses that tests keep as handles survive growth of the
  // vector.
  std::vector<std::unique_ptr<FakeFormItem>> children;
  // Left, top, right and bottom edges, not a position with a size.
  int box[4] = {};
  std::string text;
  // The two directions are separate records, so a test can see that setting one left the other
  // alone.
  FakeExchange toControl;
  FakeExchange toObject;
};

// Deliberately unrelated to FakeFormItem: it has no children and no box, and a dynamic_cast can
// tell the two form classes apart.
struct FakeDialogForm : CObject {
  FakeDialogForm(std::string formName, standard_form_kind_t formKind)
      : name(std::move(formName)), kind(formKind) {}
  std::string name;
  standard_form_kind_t kind;
  // Script text of the one property that a dialog form accepts.
  std::string onOk;
  FakeExchange toForm;
  FakeExchange toObject;
};

// Holds no state of its own; everything is kept in the objects passed in, so one instance can
// serve several meta-models.
class FakeForms final : public IFormDefinitions {
 public:
  std::unique_ptr<CObject> CreateFormWindow(CMetaModel&, const std::string& name) override;
  std::unique_ptr<CObject> CreateDialogForm(standard_form_kind_t kind,
                                            const std::string& name) override;
  const std::string& GetFormName(const CObject& form) const override;
  void GetDesignBox(const CObject& form, int& left, int& top, int& right,
                    int& bottom) const override;
  // Searches all levels below the container; the first match in depth-first order wins, and null
  // means none.
  CObject* FindItem(const CObject& container, std::string_view name) const override;
  bool ContainsItem(const CObject& container, const void* item) const override;
  int CountDescendants(const CObject& container) const override;
  form_item_kind_t GetItemKind(const CObject& item) const override;
  // The result is not attached to a form; ownership stays with the caller until AddChild.
  std::unique_ptr<CObject> CreateItem(CMetaModel&, form_item_kind_t kind,
                                      const std::string& name) override;
  // Takes over ownership of the item, which the caller must already have released.
  bool AddChild(CObject& container, CObject& item) override;
  void SetGeometry(CObject& item, int x, int y, int width, int height) override;
  // Takes "Text" with a string value only.
  bool SetItemProperty(CObject& item, const char* name, const CScriptValue& value,
                       const CScriptValue* second) override;
  bool SetItemExchange(CObject& item, bool toControl, const DataExchangeSpec& spec) override;
  // "OnOk" with a string; 179 for another value, 177 for another name.
  error_t SetDialogFormProperty(CObject& form, const char* name, const CScriptValue& value,
                                const CScriptValue* second) override;
  bool SetDialogFormExchange(CObject& form, bool toForm, const DataExchangeSpec& spec) override;
};

// --- Reports --------------------------------------------------------------------------------

struct FakeBandItem : CObject {
  explicit FakeBandItem(band_item_kind_t itemKind) : kind(itemKind) {}
  band_item_kind_t kind;
  std::string text;
};

// Child bands and items are kept in separate lists. The class sets no nesting rules and takes
// whatever it is given.
struct FakeBand : CObject {
  explicit FakeBand(band_kind_t bandKind) : kind(bandKind) {}
  band_kind_t kind;
  // Stays 0 until an accepted "Height" is set.
  int height = 0;
  std::vector<std::unique_ptr<FakeBand>> children;
  std::vector<std::unique_ptr<FakeBandItem>> items;
};

struct FakeReport : CObject {
  explicit FakeReport(std::string reportName) : name(std::move(reportName)) {}
  std::string name;
  // Top-level bands only; nested ones are in the children of their parent band.
  std::vector<std::unique_ptr<FakeBand>> bands;
};

// Stateless like FakeForms: reports, bands and items are reached through the handles in each call.
class FakeReports final : public IReportDefinitions {
 public:
  std::unique_ptr<CObject> CreateReport(const std::string& name) override;
  const std::string& GetReportName(const CObject& report) const override;
  bool HasBand(const CObject& report, const void* band) const override;
  CObject* FindItemBand(const CObject& report, const void* item) const override;
  band_kind_t GetBandKind(const CObject& band) const override;
  // A null parent means the top level of the report. The returned band is owned by its parent or
  // by the report.
  CObject* AddBand(CObject& report, band_kind_t kind, CObject* parent) override;
  CObject* AddItem(CObject& band, band_item_kind_t kind) override;
  // "Height" with an INTEGER only.
  bool SetBandProperty(CObject& band, const char* name, const CScriptValue& value) override;
  // "Text" with a string only.
  bool SetBandItemProperty(CObject& item, const char* name, const CScriptValue& value) override;
};

// --- Shapes and images ----------------------------------------------------------------------

struct FakeSubShape : CObject {
  int kind = 0;
  float xOffset = 0;
  float yOffset = 0;
  float widthRatio = 0;
  float heightRatio = 0;
  // Borrowed, may be null, and has to outlive any use through this part.
  CObject* image = nullptr;
  // Set by SetSubShapeColours, so that colours given as 0 differ from colours not given.
  bool coloured = false;
  std::int32_t fill = 0;
  std::int32_t line = 0;
  CObject* pattern = nullptr;
  // The initial -1 means no style was set; 0 would not do, because it is the valid result of NONE
  // with NONE.
  int style = -1;
};

struct FakeShape : CObject {
  std::string name;
  std::int32_t value = 0;
  // Each part belongs to exactly one shape, which is what FindSubShapeOwner relies on.
  std::vector<std::unique_ptr<FakeSubShape>> parts;
};

struct FakeShapeTable : CObject {
  std::vector<std::unique_ptr<FakeShape>> shapes;
};

class FakeShapes final : public IShapeDefinitions {
 public:
  std::unique_ptr<CObject> CreateShapeTable() override;
  // Gives null when the name is already taken in this table.
  CObject* AddShape(CObject& table, const std::string& name, std::int32_t value) override;
  CObject* FindShape(const CObject& table, std::string_view name) const override;
  bool HasShape(const CObject& table, const void* shape) const override;
  CObject* FindSubShapeOwner(const CObject& table, const void* part) const override;
  // RECT1 1, ELLIPSE 11, RBOX1 16.
  bool ParseShapeKind(std::string_view name, int& kind) const override;
  // Lines NONE 0, SOLID 1, DASH 8; fills NONE 0, FILL 0x10.
  bool ParseShapeStyle(const char* line, const char* fill, int& style) const override;
  CObject* AddSubShape(CObject& shape, int kind, float xOffset, float yOffset, float widthRatio,
                       float heightRatio, CObject* image) override;
  void SetSubShapeColours(CObject& part, std::int32_t fill, std::int32_t line,
                          CObject* pattern) override;
  void SetSubShapeStyle(CObject& part, int style) override;
};

struct FakeImage : CObject {
  std::string name;
  // Filled by a load attempt, also by one that fails to open the file.
  std::string path;
  // Width, height and bit count stay 0 until a file is read; a malformed file may fill just the
  // first of them.
  int width = 0;
  int height = 0;
  int bitCount = 0;
};

struct FakeImageList : CObject {
  int width = 0;
  int height = 0;
  int bitCount = 0;
  // The number asked for at creation, kept apart from count, which grows as images are added.
  int initialCount = 0;
  int count = 0;
  // One entry for each AddToImageList call, so a strip that adds three images still adds one mask.
  std::vector<std::uint32_t> masks;
};

// Image files of the fake format: one line "width height bits". A file that cannot be opened
// gives 38, one that does not read as three numbers 107.
class FakeImages final : public IImageDefinitions {
 public:
  std::unique_ptr<CObject> CreateNamedImage(const std::string& name) override;
  const std::string& GetImageName(const CObject& image) const override;
  // The folder must end with a separator, because the image name is appended directly.
  error_t LoadNamedImage(CObject& image, const std::string& folder) override;
  void GetImageFormat(const CObject& image, int& width, int& height,
                      int& bitCount) const override;
  std::unique_ptr<CObject> CreateImageList(int width, int height, int bitCount,
                                           int initialCount) override;
  void GetImageListFormat(const CObject& list, int& width, int& height,
                          int& bitCount) const override;
  bool AddToImageList(CObject& list, const CObject& image, std::uint32_t maskColour) override;

  // Load attempts, failed ones included; a test can compare it to see whether an image was read
  // again.
  int loads = 0;
};

// --- Drawable and link types ----------------------------------------------------------------

class FakeDrawableType : public CMetaType, public IDrawableTypeDefinition {
 public:
  // The kind can be overridden by a derived class, as FakeLinkType does with LINK.
  FakeDrawableType(const std::string& name, CMetaType* parent, IMetaModel* model,
                   CPropertyTable* table, int kind = 23);
  void GetGeometry(int& width, int& height, int& minWidth, int& minHeight, int& maxWidth,
                   int& maxHeight) const override;
  void SetGeometry(int width, int height, int minWidth, int minHeight, int maxWidth,
                   int maxHeight) override;

  // width, height, min width, min height, max width, max height
  int geometry[6] = {200, 100, 10, 10, 20000, 20000};
};

// Both types are borrowed; a rule does not keep them alive.
struct FakeLinkRule {
  CMetaType* source;
  CMetaType* destination;
  std::string label;
};

// A drawable type with a second, unrelated interface. Getting from a CMetaType pointer to
// ILinkTypeDefinition takes a dynamic_cast, since neither derives from the other.
class FakeLinkType final : public FakeDrawableType, public ILinkTypeDefinition {
 public:
  FakeLinkType(const std::string& name, CMetaType* parent, IMetaModel* model,
               CPropertyTable* table);
  bool AddRule(CMetaType* source, CMetaType* destination, const char* label) override;
  void SetStyles(int line, int sourceEnd, int destinationEnd) override;

  // In the order they were added, with duplicates kept.
  std::vector<FakeLinkRule> rules;
  // Line, source end, destination end.
  int styles[3] = {1, 0, 0};
};

// Registers the fakes for the lifetime of the object and puts the previous handlers back.
class DefinitionLayers {
 public:
  // Registers the addresses of the member fakes, so the object has to stay in place while it is
  // registered.
  DefinitionLayers();
  ~DefinitionLayers();
  // A copy would hold the same previous handlers and put them back a second time, possibly while
  // the first object is still in use.
  DefinitionLayers(const DefinitionLayers&) = delete;
  DefinitionLayers& operator=(const DefinitionLayers&) = delete;

  // The NODE and LINK kinds made of the fake classes.
  static void RegisterDrawableKinds(CMetaModelRegistry& registry);

  // The four fakes are declared before the saved pointers. Members are initialised in declaration
  // order, so each fake is complete before its address is registered.
  FakeForms forms;
  FakeReports reports;
  FakeShapes shapes;
  FakeImages images;

 private:
  // Handlers that were registered before this object; kept only to be put back, not owned.
  IFormDefinitions* previousForms_;
  IReportDefinitions* previousReports_;
  IShapeDefinitions* previousShapes_;
  IImageDefinitions* previousImages_;
};

}  // namespace zarn::testing
